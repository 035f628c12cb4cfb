#include "TranslationFixture.h"
#include "pmtest.h"
#include "TranslationLog.h"

namespace trtest {

namespace {
std::vector<Box> g_boxes;

int CollectBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    g_boxes.push_back({text, caption, type, owner});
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
    SetTranslationBoxHook(CollectBox);
}

std::vector<Box> TakeBoxes()
{
    std::vector<Box> boxes;
    boxes.swap(g_boxes);
    return boxes;
}

}  // namespace trtest
