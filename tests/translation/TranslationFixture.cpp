/*
 * Builds the scratch folders of the translation tests and replaces real message boxes with a list.
 * StartCollectingBoxes empties that list and installs a handler, which appends each request and
 * answers it at once. The list is shared by the whole process, so a test starts collecting before
 * it acts.
 */
#include "TranslationFixture.h"
#include "pmtest.h"
#include <pmutils/MessageBox.h>

namespace trtest {

namespace {
std::vector<Box> g_boxes;

int CollectBox(CMessageBoxRequest& box)
{
    g_boxes.push_back({box.text, box.caption, box.type, box.owner});
    return IDOK;
}
}  // namespace

bool CopyFixture(const std::string& relative, const std::string& target)
{
    return CopyFileA(pmtest::Fixture(relative).c_str(), target.c_str(), FALSE) != FALSE;
}

std::string LanguagesOf(const std::string& scratch) { return scratch + "\\languages\\"; }
std::string SettingsOf(const std::string& scratch) { return scratch + "\\settings"; }

std::string PrepareFolders(const std::string& name)
{
    const std::string scratch = pmtest::ScratchDir(name);
    CreateDirectoryA((scratch + "\\languages").c_str(), nullptr);
    CreateDirectoryA((scratch + "\\settings").c_str(), nullptr);
    CopyFixture("translation\\languages\\english.xml", LanguagesOf(scratch) + "english.xml");
    CopyFixture("translation\\languages\\german.xml", LanguagesOf(scratch) + "german.xml");
    return scratch;
}

void StartCollectingBoxes()
{
    g_boxes.clear();
    SetMessageBoxHandler(CollectBox);
}

std::vector<Box> TakeBoxes()
{
    // Swapping with an empty list clears the shared one in the same step, so no box is returned
    // twice.
    std::vector<Box> boxes;
    boxes.swap(g_boxes);
    return boxes;
}

}  // namespace trtest
