// The translators' tools: "check" against English, ".new" files of "update",
// and "dump" into the log.
#include <gtest/gtest.h>
#include "pmtest.h"
#include "TranslationFixture.h"

#include <pmutils/Log.h>

#include "LanguageXml.h"
#include "TranslationTools.h"

#include <sstream>

using trtest::LanguagesOf;

TEST(TranslationTools, PlaceholderSets)
{
    // Placeholders count from zero, so "%1" gives 0 and "%10" gives 9. A percent sign that starts
    // no valid placeholder gives -1, as in "a % b" and "%0". A doubled sign is taken as a pair
    // first, so "%%1" leaves a plain "1" and an empty set.
    const struct {
        const wchar_t* text;
        std::set<int> set;
    } cases[] = {
        {L"From %1 to %2", {0, 1}},
        {L"%2 then %1", {0, 1}},
        {L"100%% sure, %%1 too", {}},
        {L"a % b", {-1}},
        {L"%0", {-1}},
        {L"%10 and %1%", {9, 0, -1}},
        {L"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollectPlaceholders(c.text), c.set) << c.text;
}

class TranslationToolsFolder : public ::testing::Test {
protected:
    // The scratch folder is asked for under the running test's name, which keeps the tests of this
    // fixture off each other's files. The languages path ends in a backslash, so file names are
    // appended directly.
    void SetUp() override
    {
        scratch = trtest::PrepareFolders(::testing::UnitTest::GetInstance()->current_test_info()->name());
        languages = LanguagesOf(scratch);
    }
    // Reads the folder as it is at the moment of the call, so a test changes its files first. The
    // stream is new each time, and a second call returns only its own lines.
    std::string Check()
    {
        std::ostringstream report;
        CheckLanguageFiles(languages, report);
        return report.str();
    }
    std::string scratch;
    std::string languages;
};

TEST_F(TranslationToolsFolder, CheckReportsMissingRedundantAndDifferentEntries)
{
    trtest::CopyFixture("translation\\broken.xml", languages + "broken.xml");  // left out silently
    // The whole text is compared, so order counts: commands, dialogs, messages, and in each
    // section English's entries before the redundant ones. Dialogs do not follow the file:
    // EnglishOnly is reported before Sample, though English lists Sample first.
    std::string expected =
        "german: Cannot find command exit\r\n"
        "german: Redundant command obsolete\r\n"
        "german: Cannot find dialog EnglishOnly\r\n"
        "german: Incomplete dialog info Sample\r\n"
        "german: Redundant dialog GermanOnly\r\n"
        "german: Cannot find message 5\r\n"
        "german: Different set of parameters in 6\r\n"
        "german: Cannot find message perfmon\r\n"
        "german: Redundant message 9\r\n";
    // Message 9 stands before 100 to 110, an order that sorting the ids as text would turn round.
    for (int id = 100; id <= 110; ++id)
        expected += "german: Redundant message " + std::to_string(id) + "\r\n";
    EXPECT_EQ(Check(), expected);
}

TEST_F(TranslationToolsFolder, CheckOfOneMissingAndOneExtraMessageGivesTwoLines)
{
    pmtest::WriteText(languages + "english.xml",
                      "<root><commands/><dialogs><dialog id=\"D\"><item id=\"a\"/><item id=\"1\"/></dialog></dialogs>"
                      "<messages><msg id=\"1\" val=\"%1 of %2\"/><msg id=\"2\" val=\"x\"/></messages></root>");
    // German has the same dialog items and placeholders as English, only in another order. "%2 von
    // %1" and "%1 of %2" both give {0, 1}, so neither difference may be reported. What remains is
    // message 2 missing and message 3 extra.
    pmtest::WriteText(languages + "german.xml",
                      "<root><commands/><dialogs><dialog id=\"D\"><item id=\"1\"/><item id=\"a\"/></dialog></dialogs>"
                      "<messages><msg id=\"1\" val=\"%2 von %1\"/><msg id=\"3\" val=\"y\"/></messages></root>");
    // French has item "1", but "b" where English has "a", which makes the dialog incomplete. "%1
    // de" gives {0} against English's {0, 1}.
    pmtest::WriteText(languages + "french.xml",
                      "<root><commands/><dialogs><dialog id=\"D\"><item id=\"b\"/><item id=\"1\"/></dialog></dialogs>"
                      "<messages><msg id=\"1\" val=\"%1 de\"/><msg id=\"2\" val=\"x\"/></messages></root>");
    EXPECT_EQ(Check(),
              "french: Incomplete dialog info D\r\n"  // a symbolic item of another name
              "french: Different set of parameters in 1\r\n"
              "german: Cannot find message 2\r\n"
              "german: Redundant message 3\r\n");
}

TEST_F(TranslationToolsFolder, OnlyEnglishGivesNoReportAndNoFiles)
{
    DeleteFileA((languages + "german.xml").c_str());
    EXPECT_EQ(Check(), "");
    // English is the yardstick: it is not compared with itself and gets no ".new" file.
    UpdateLanguageFiles(languages);
    EXPECT_TRUE(pmtest::ReadText(languages + "english.new").empty());
    EXPECT_TRUE(pmtest::ReadText(languages + "german.new").empty());
}

TEST_F(TranslationToolsFolder, WithoutEnglishEveryEntryIsRedundant)
{
    // A missing English file counts as an empty one, not as an error, so German entries can be
    // redundant but none can be missing.
    DeleteFileA((languages + "english.xml").c_str());
    const std::string report = Check();
    EXPECT_NE(report.find("german: Redundant command open\r\n"), std::string::npos);
    EXPECT_NE(report.find("german: Redundant dialog Sample\r\n"), std::string::npos);
    EXPECT_NE(report.find("german: Redundant message 110\r\n"), std::string::npos);
    EXPECT_EQ(report.find("Cannot find"), std::string::npos);

    // The update keeps only entries that English has. With no English the new file is still
    // readable, but its three sections are empty.
    UpdateLanguageFiles(languages);
    auto updated = ReadCompleteTranslation(languages + "german.new");
    ASSERT_TRUE(updated);
    EXPECT_TRUE(updated->Commands().empty());
    EXPECT_TRUE(updated->Dialogs().empty());
    EXPECT_TRUE(updated->Messages().empty());
}

TEST_F(TranslationToolsFolder, UpdateWritesEnglishOrderWithTheLanguagesTexts)
{
    // A leftover ".new" file must be replaced as a whole; were this text kept, the file would not
    // load as XML below.
    pmtest::WriteText(languages + "german.new", "stale");
    trtest::CopyFixture("translation\\broken.xml", languages + "broken.xml");
    UpdateLanguageFiles(languages);
    EXPECT_FALSE(pmtest::FileExists(languages + "broken.new"));

    // The raw text is searched, not the tree, so these letters may appear neither as an attribute
    // name nor inside any caption or message.
    const std::string raw = pmtest::ReadText(languages + "german.new");
    EXPECT_EQ(raw.find("lid"), std::string::npos) << raw;
    CLanguageElement root;
    std::string error;
    ASSERT_TRUE(LoadLanguageDocument(languages + "german.new", root, error)) << error;
    EXPECT_EQ(root.Tag(), "root");
    // The root's attributes come from the language's own file and are not replaced by English's.
    EXPECT_EQ(root.AttributeW("author"), L"\u00dcbersetzer");
    EXPECT_EQ(root.AttributeA("id"), "de");
    std::vector<std::string> sections;
    for (const CLanguageElement& s : root.Children())
        sections.push_back(s.Tag());
    EXPECT_EQ(sections, (std::vector<std::string>{"commands", "dialogs", "messages"}));

    // Every entry as (tag, key, text, thisisnew) in file order.
    auto entries = [&](const char* section, const char* key, const char* text) {
        std::vector<std::tuple<std::string, std::string, std::wstring, std::string>> list;
        // An entry without the flag yields "-", which keeps it apart from one flagged "1".
        for (const CLanguageElement& e : root.Child(section).Children())
            list.emplace_back(e.Tag(), e.AttributeA(key), e.AttributeW(text), e.AttributeA("thisisnew", "-"));
        return list;
    };
    using E = std::tuple<std::string, std::string, std::wstring, std::string>;
    // The flag has two sources. "exit" gets it because its text was taken from English, while
    // "close" has a German text and is not missing in the check report, so its flag was in the
    // German file already. "blank" stays empty and unflagged, since an empty entry still counts as
    // present. "obsolete" is dropped because English lacks it.
    EXPECT_EQ(entries("commands", "name", "caption"),
              (std::vector<E>{E{"command", "close", L"Schlie\u00dfen", "1"}, E{"command", "open", L"\u00d6ffnen", "-"},
                              E{"command", "Panels", L"Felder", "-"}, E{"command", "exit", L"Exit", "1"},
                              E{"command", "blank", L"", "-"}}));
    EXPECT_EQ(entries("dialogs", "id", "caption"),
              (std::vector<E>{E{"dialog", "Sample", L"Beispiel", "-"}, E{"dialog", "EnglishOnly", L"Only in English", "1"}}));
    // Texts are copied in their escaped form: message 3 still holds a backslash and an "n", not a
    // line break. Messages 9 and 100 to 110 are gone, as English has none of them.
    EXPECT_EQ(entries("messages", "id", "val"),
              (std::vector<E>{E{"msg", "1", L"Eins", "1"}, E{"msg", "2", L"Von %2 bis %1", "-"},
                              E{"msg", "3", L"Zeile eins\\nZeile zwei", "-"}, E{"msg", "4", L"Echter Umbruch", "-"},
                              E{"msg", "5", L"Only English", "1"}, E{"msg", "6", L"Hundert %1 sicher", "-"},
                              E{"msg", "perfmon", L"Performance", "1"}}));

    // Dialog items follow English's item order; symbolic items match by name.
    std::vector<E> sample, englishOnly;
    // Items of any dialog other than Sample land in the second list, so an unexpected third dialog
    // with items would show up there.
    for (const CLanguageElement& d : root.Child("dialogs").Children())
        for (const CLanguageElement& i : d.Children())
            (d.AttributeA("id") == "Sample" ? sample : englishOnly)
                .emplace_back(i.Tag(), i.AttributeA("id"), i.AttributeW("text"), i.AttributeA("thisisnew", "-"));
    // Item 1002 is missing in German and comes flagged from English, whereas "title" brings its
    // flag along with its German text.
    EXPECT_EQ(sample, (std::vector<E>{E{"item", "1001", L"Erstes", "-"}, E{"item", "1002", L"Second\\tafter a tab", "1"},
                                      E{"item", "1", L"OK", "-"}, E{"item", "title", L"Titel", "1"},
                                      E{"item", "hint", L"Hinweis", "-"}, E{"item", "footer", L"Footer\\ttext", "1"}}));
    EXPECT_EQ(englishOnly, (std::vector<E>{E{"item", "7", L"Seven", "-"}})) << "items of a new dialog carry no flag";

    // The ".new" file is a complete language file again.
    CopyFileA((languages + "german.new").c_str(), (languages + "neu.xml").c_str(), FALSE);
    // The old German file would add its own lines to the report, so it has to go before the copy
    // is checked.
    DeleteFileA((languages + "german.xml").c_str());
    DeleteFileA((languages + "broken.xml").c_str());
    EXPECT_EQ(Check(), "neu: Different set of parameters in 6\r\n") << "the only difference the update cannot mend";
}

TEST_F(TranslationToolsFolder, DumpWritesEveryTextToTheLog)
{
    const std::string log = scratch + "\\dump.log";
    CLog::redirect(log);
    DumpLanguageFile(languages + "german.xml");
    // The log is switched back before the dump is read, so later output does not end up in this
    // test's file.
    CLog::redirect(CLog::path());
    const std::string text = pmtest::ReadText(log);
    EXPECT_NE(text.find("Translation.cpp"), std::string::npos) << text;
    EXPECT_NE(text.find("Dumping translation file"), std::string::npos) << text;
    for (const char* t : {"Felder", "Beispiel", "Erstes", "Hinweis", "Nicht im Fenster", "Nur Deutsch", "m110"})
        EXPECT_NE(text.find(t), std::string::npos) << t;
    // Commands, then dialogs with their controls, then messages.
    EXPECT_LT(text.find("Felder"), text.find("Beispiel"));
    // A text that is not found gives npos, the largest value, and would pass on the right-hand
    // side. These comparisons therefore rely on the loop above, which has checked that each text
    // is there.
    EXPECT_LT(text.find("Erstes"), text.find("m110"));
}
