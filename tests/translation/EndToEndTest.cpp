// The translation switches and the language chain of the real program, run on
// a private copy of the staged installation that holds further languages.
#include <gtest/gtest.h>
#include "pmtest_e2e.h"

#include "LanguageXml.h"
#include "TranslationTools.h"

using namespace pmtest;

namespace {

// Runs the built program as a child process, answers its message box and judges the run by the box
// text, the exit codes, the log and the files left behind. Each test stages its own folder and
// writes language or settings files into it before StartPelmora. AnswerBox then deals with the
// box, and RunToEnd waits for the end, which must come before the tests open what the program
// writes. LogHas looks only through the lines that LogLinesOf gives for the child's process id.
bool LogHas(DWORD pid, const std::string& text)
{
    for (const std::string& line : LogLinesOf(pid))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace

TEST(TranslationEndToEnd, DumpCheckAndUpdateSwitches)
{
    const std::string folder = StageInstallation("translation-switches");
    const std::string settings = folder + "\\settings";
    // German knows one English message, and one that English lacks.
    WriteText(folder + "\\languages\\german.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<root author=\"Test\" id=\"de\" lid=\"DEU\"><commands/><dialogs/><messages>"
              "<msg id=\"33\" val=\"Pelmora-Optionen\"/><msg id=\"77777\" val=\"alt\"/></messages></root>");

    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\" -dump -check -update"));
    const ProcessResult probe = AnswerBox(child, 60000);
    EXPECT_EQ(probe.exitCode, 0u) << probe.output;
    const std::string& box = probe.output;
    // German's command section is empty and its only shared message is 33. So autofit and message
    // 4 count as missing, 77777 as redundant, and 33 must not be named at all.
    EXPECT_NE(box.find("text=german: Cannot find command autofit\n"), std::string::npos) << box;
    EXPECT_NE(box.find("german: Cannot find message 4\n"), std::string::npos) << box;
    EXPECT_NE(box.find("german: Redundant message 77777\n"), std::string::npos) << box;
    EXPECT_EQ(box.find("german: Cannot find message 33\n"), std::string::npos) << box;
    EXPECT_EQ(RunToEnd(child), 0u);

    // "update": German's ".new" file holds English's messages in English's order.
    auto updated = ReadCompleteTranslation(folder + "\\languages\\german.new");
    auto english = ReadCompleteTranslation(folder + "\\languages\\english.xml");
    ASSERT_TRUE(updated);
    ASSERT_TRUE(english);
    // An assertion, not an expectation, because the loop below uses one index for both lists.
    ASSERT_EQ(updated->MessageOrder().size(), english->MessageOrder().size());
    for (size_t i = 0; i < english->MessageOrder().size(); ++i) {
        EXPECT_EQ(updated->MessageOrder()[i].key, english->MessageOrder()[i].key);
        // German brought only 33 from English's set, so each other message is marked new and 33
        // alone is not.
        EXPECT_EQ(updated->MessageOrder()[i].isNew, english->MessageOrder()[i].key != "33");
    }
    EXPECT_EQ(updated->FindMessage(CMessageId("33"))->Get(), L"Pelmora-Optionen");
    EXPECT_FALSE(updated->FindMessage(CMessageId("77777")));
    // English is the model for the update and gets no ".new" file of its own.
    EXPECT_FALSE(FileExists(folder + "\\languages\\english.new"));

    // "dump" wrote the texts to the log; the cache was written at the end.
    EXPECT_TRUE(LogHas(child.pid, "Dumping translation file"));
    EXPECT_TRUE(LogHas(child.pid, "Pelmora Options")) << "English message 33";
    CLanguageElement cache;
    std::string error;
    ASSERT_TRUE(LoadLanguageDocument(settings + "\\translation.cache", cache, error)) << error;
    EXPECT_EQ(cache.Child("messages").IsNull(), false);
}

TEST(TranslationEndToEnd, BrokenLanguageFallsBackToEnglishWithAMessage)
{
    const std::string folder = StageInstallation("translation-broken");
    const std::string settings = folder + "\\settings";
    CreateDirectoryA(settings.c_str(), nullptr);
    WriteText(settings + "\\settings.xml",
              "<?xml version=\"1.0\"?><config><settings><item name=\"lang\" value=\"broken\"/></settings></config>");
    // The file breaks off inside an attribute value, so no XML parser can accept it, and the
    // settings above name it as the language to load.
    WriteText(folder + "\\languages\\broken.xml", "<root><commands><command name=\"x\" caption=\"");

    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
    const ProcessResult probe = AnswerBox(child, 60000);
    // This is the code of the helper that answered the box; the program's own exit code comes from
    // RunToEnd.
    EXPECT_EQ(probe.exitCode, 0u) << probe.output;
    const std::string& box = probe.output;
    EXPECT_NE(box.find("text=Cannot load language.\n"), std::string::npos) << box;
    EXPECT_NE(box.find("broken.xml"), std::string::npos) << box;
    EXPECT_EQ(RunToEnd(child), 0u);
    EXPECT_TRUE(LogHas(child.pid, "End of main"));
    // The bar ran in English and saved that choice.
    CLanguageElement saved;
    std::string error;
    ASSERT_TRUE(LoadLanguageDocument(settings + "\\settings.xml", saved, error)) << error;
    std::string language;
    // Without a "lang" item the string stays empty, and the comparison below fails.
    for (const CLanguageElement& item : saved.Child("settings").Children())
        if (item.AttributeA("name") == "lang")
            language = item.AttributeA("value");
    EXPECT_EQ(language, "english");
}
