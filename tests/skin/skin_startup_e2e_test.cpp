// The skin chain of start-up, seen from outside: the real pelmora.exe started from
// a private copy of the installation with skins that do not load.
#include <gtest/gtest.h>
#include "pmtest_e2e.h"

using namespace pmtest;

namespace {

// The closing skin tag meets an element that is still open, so the text is not well-formed XML and
// fails before any skin content matters.
const char* kBrokenXml = "<skin><element name=\"panel\"></skin>";

// A settings folder whose settings name the skin.
std::string SettingsFor(const std::string& folder, const std::string& skin)
{
    // The folder returned is the one to pass after -config, and the tests later read the saved
    // skin name back from its settings.xml.
    std::string settings = folder + "\\settings";
    CreateDirectoryA(settings.c_str(), nullptr);
    WriteText(settings + "\\settings.xml", "<?xml version=\"1.0\"?><config><settings><item name=\"skin\" value=\"" +
                                               skin + "\"/><item name=\"build\" value=\"75\"/></settings></config>");
    return settings;
}

// Writes name\name.xml below the given root. The directory results are ignored because the root
// may exist already. A failed write ends this helper and marks the test as failed, but the calling
// test goes on.
void AddSkin(const std::string& skinsRoot, const std::string& name, const std::string& xml)
{
    CreateDirectoryA(skinsRoot.c_str(), nullptr);
    CreateDirectoryA((skinsRoot + "\\" + name).c_str(), nullptr);
    ASSERT_TRUE(WriteText(skinsRoot + "\\" + name + "\\" + name + ".xml", xml));
}

std::string Replace(std::string s, const std::string& what, const std::string& with)
{
    // The search goes on after the inserted text, so a replacement that contains the searched
    // words is not replaced again. The searched text must not be empty, as it would then be found
    // at every position and the loop would not end.
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

}  // namespace

TEST(SkinStartup, ABrokenSkinGivesWayToTheThemeChoiceWithoutAMessage)
{
    std::string folder = StageInstallation("skin-chain-theme");
    std::string settings = SettingsFor(folder, "broken");
    // The broken skin goes below the settings folder and leaves the installation's own skins as
    // they were staged.
    AddSkin(settings + "\\skins", "broken", kBrokenXml);
    Child child;
    // The quotes keep a settings path with spaces together as one argument.
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
    // The bar shows, so no message stopped the start.
    ProcessResult bar = Probe("window PelmoraWndv10 30000");
    EXPECT_EQ(bar.exitCode, 0u) << bar.output;
    // The process is brought to its end before the settings file is read, so the check sees what
    // the program left behind.
    EXPECT_EQ(RunToEnd(child), 0u);
    // The theme table's default replaced the skin that failed.
    EXPECT_NE(ReadText(settings + "\\settings.xml").find("name=\"skin\" value=\"blue\""), std::string::npos)
        << ReadText(settings + "\\settings.xml");
}

TEST(SkinStartup, WhenTheThemeChoiceFailsTooTheUserIsToldAndBlueLoads)
{
    std::string folder = StageInstallation("skin-chain-message");
    // Every skin the theme table can choose is broken.
    std::string config = ReadText(folder + "\\pelmora.xml");
    // Limits the replacement to the skins section, so the same attribute elsewhere in the file
    // stays as it is. Both marks are checked first, because substr throws when it is given npos as
    // a start.
    size_t from = config.find("<skins>"), to = config.find("</skins>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    config = config.substr(0, from) + Replace(config.substr(from, to - from), "name=\"blue\"", "name=\"broken\"") +
             config.substr(to);
    ASSERT_TRUE(WriteText(folder + "\\pelmora.xml", config));
    // The name now in the theme table has to exist as a broken file here, so that the second try
    // fails on its content.
    AddSkin(folder + "\\skins", "broken", kBrokenXml);
    // No skin called missing is created, so the first try fails as well and the start goes on to
    // the theme table.
    std::string settings = SettingsFor(folder, "missing");

    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
    // The start waits on the message box, so it has to be answered before the bar can be expected.
    ProcessResult box = AnswerBox(child, 30000);
    EXPECT_EQ(box.exitCode, 0u) << box.output;
    EXPECT_NE(box.output.find("text=Cannot load skin."), std::string::npos) << box.output;
    EXPECT_NE(box.output.find("broken.xml"), std::string::npos) << "the loader's message of the last try: " << box.output;
    ProcessResult bar = Probe("window PelmoraWndv10 30000");
    EXPECT_EQ(bar.exitCode, 0u) << bar.output;
    EXPECT_EQ(RunToEnd(child), 0u);
    // The skins section no longer contains name="blue", so this value cannot have come from the
    // theme choice and shows the step after it.
    EXPECT_NE(ReadText(settings + "\\settings.xml").find("name=\"skin\" value=\"blue\""), std::string::npos)
        << ReadText(settings + "\\settings.xml");
}

TEST(SkinStartup, WithoutAUsableDefaultSkinTheProgramEndsAfterOneMessage)
{
    std::string folder = StageInstallation("skin-chain-noblue");
    // Overwrites the staged default itself. The settings name it too, so the first choice and the
    // last resort are the same broken file.
    ASSERT_TRUE(WriteText(folder + "\\skins\\blue\\blue.xml", kBrokenXml));
    std::string settings = SettingsFor(folder, "blue");
    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
    ProcessResult box = AnswerBox(child, 30000);
    EXPECT_EQ(box.exitCode, 0u) << box.output;
    EXPECT_NE(box.output.find("text=Cannot load skin."), std::string::npos) << box.output;
    // The words tell this message from the one in the test before, after which the program still
    // starts.
    EXPECT_NE(box.output.find("default skin"), std::string::npos) << box.output;
    // Once the box is answered, the program has to end by itself and never show its bar.
    EXPECT_TRUE(EndedWithoutBar(child, 30000));
}
