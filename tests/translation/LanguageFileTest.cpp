// Language files: keys, escapes, lazy reading, English fallback, plug-in
// sections and the translation cache.
#include <gtest/gtest.h>
#include "pmtest.h"
#include "TranslationFixture.h"

#include "LanguageXml.h"
#include "Translation.h"
#include "TranslationManager.h"

using trtest::LanguagesOf;
using trtest::SettingsOf;

// Checks the translation classes within this process, from small text helpers up to
// CTranslationManager. The text tests run tables of input and expected output through
// UnescapeText, CMessageId and CDialogInfo. The fixture tests work on scratch folders: they
// prepare files, build a manager with NewManager, choose a language with SetLanguage and then look
// at texts, at what has been read so far and at the boxes gathered since SetUp. Order matters
// there, because Init reads the cache, and the cached ids decide which messages are read at load
// and which wait for a lookup.
TEST(TranslationText, EscapesUnfoldOnlyKnownPairs)
{
    // Texts are folded pair by pair from the left. In the fourth case the input is a, two
    // backslashes, n, b: the backslashes fold into one and the n stays a letter. In the seventh,
    // three backslashes and an n give one backslash and a line break. An unknown pair or a lone
    // backslash at the end is kept.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\nb", "a\nb"},     {"a\\rb", "a\rb"},     {"a\\tb", "a\tb"},   {"a\\\\nb", "a\\nb"},
        {"a\\xb", "a\\xb"},    {"end\\", "end\\"},    {"\\\\\\n", "\\\n"}, {"", ""},
        {"100%", "100%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnescapeText(c.in), c.out) << c.in;
        // The wide version must agree with the narrow one on the same table.
        EXPECT_EQ(UnescapeTextW(AnsiToWide(c.in)), AnsiToWide(c.out)) << c.in;
    }
}

TEST(TranslationText, MessageIdsReadLikeAStreamExtraction)
{
    // Leading blanks and a plus sign vanish, and reading stops at the first character that is no
    // digit, so "12abc" is the number 12. A text that does not begin with a number keeps its exact
    // form as a key.
    const struct {
        const char* text;
        bool number;
        const char* form;
    } cases[] = {
        {"12", true, "12"},    {" 12", true, "12"},   {"12abc", true, "12"}, {"-3", true, "-3"},
        {"+7", true, "7"},     {"abc", false, "abc"}, {"", false, ""},       {"a12", false, "a12"},
        {"99999999999", false, "99999999999"},  // does not fit: a text key
    };
    for (const auto& c : cases) {
        CMessageId id(c.text);
        EXPECT_EQ(id.IsNumber(), c.number) << c.text;
        EXPECT_EQ(id.ToString(), c.form) << c.text;
    }
    EXPECT_EQ(CMessageId("12"), CMessageId(" 12"));
    // The leading zero does not mean octal, which would give 10, and the trailing x is ignored.
    EXPECT_EQ(CMessageId("12"), CMessageId("012x")) << "012x is the number 12";
    EXPECT_FALSE(CMessageId("12") == CMessageId("twelve"));
    EXPECT_TRUE(CMessageId("999") < CMessageId("a")) << "numbers sort before texts";
    EXPECT_FALSE(CMessageId("Abc") == CMessageId("abc")) << "texts compare case-sensitively";
}

TEST(TranslationText, SymbolicItemsGetKeysFrom65535)
{
    // One CDialogInfo serves all the calls, so the order counts. Numeric ids are their own keys
    // and do not move the symbolic counter: B gets 65536 although 1001 came between. The empty id
    // gives 0 and uses up no key either, so "-5" gets 65537.
    CDialogInfo info;
    EXPECT_EQ(info.AddItemKey("A"), 65535);
    EXPECT_EQ(info.AddItemKey("1001"), 1001);
    EXPECT_EQ(info.AddItemKey("B"), 65536);
    EXPECT_EQ(info.AddItemKey(""), 0);
    EXPECT_EQ(info.AddItemKey("-5"), 65537) << "a sign is not a digit";
    EXPECT_EQ(info.KeyText(65536), "B");
    EXPECT_EQ(info.KeyText(1001), "1001");
}

// ------------------------------------------------------------------ reading

class LanguageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder goes by the name of the running test, which keeps the files of different
        // tests apart.
        scratch = trtest::PrepareFolders(::testing::UnitTest::GetInstance()->current_test_info()->name());
        trtest::StartCollectingBoxes();
    }
    // A manager over the scratch folders, initialised (cache read, English loaded).
    std::unique_ptr<CTranslationManager> NewManager()
    {
        auto m = std::make_unique<CTranslationManager>(SettingsOf(scratch), LanguagesOf(scratch));
        m->Init();
        return m;
    }
    // Has to be called before NewManager, since Init reads this file. The ids go into the XML as
    // they are, so they must not hold quotes or markup.
    void WriteCache(const std::vector<std::string>& ids)
    {
        std::string xml = "<?xml version=\"1.0\"?><root><messages>";
        for (const std::string& id : ids)
            xml += "<msg id=\"" + id + "\"/>";
        pmtest::WriteText(SettingsOf(scratch) + "\\translation.cache", xml + "</messages></root>");
    }
    std::string scratch;
};

TEST_F(LanguageFiles, EachTextFallsBackToEnglishThenToItsKey)
{
    auto m = NewManager();
    std::string error;
    ASSERT_TRUE(m->SetLanguage("german", false, error)) << error;

    EXPECT_EQ(m->TranslateCommand("open"), L"\u00d6ffnen");
    EXPECT_EQ(m->TranslateCommand("exit"), L"Exit") << "missing in German";
    EXPECT_EQ(m->TranslateCommand("blank"), L"Blank in English") << "empty in German";
    // A key that no language knows comes back unchanged for commands and messages, whereas an
    // unknown dialog gets the caption "ERROR" below.
    EXPECT_EQ(m->TranslateCommand("nowhere"), L"nowhere") << "in no language";

    EXPECT_EQ(m->Msg("1"), L"Eins");
    EXPECT_EQ(m->Msg("5"), L"Only English");
    EXPECT_EQ(m->Msg("155"), L"155");
    EXPECT_EQ(m->Msg("perfmon"), L"Performance");
    EXPECT_EQ(m->Msg("3"), L"Zeile eins\nZeile zwei") << "escape gives a line break";
    // XML turns a line break inside an attribute value into a blank, so only the escape can carry
    // a real one.
    EXPECT_EQ(m->Msg("4"), L"Echter Umbruch") << "a real line break gives a blank";
    EXPECT_EQ(m->Msg(" 2"), L"Von %2 bis %1") << "ids are read as numbers";

    EXPECT_EQ(m->GetDialogInfo("Sample").caption.Get(), L"Beispiel");
    EXPECT_EQ(m->GetDialogInfo("EnglishOnly").caption.Get(), L"Only in English");
    EXPECT_EQ(m->GetDialogInfo("Nowhere").caption.Get(), L"ERROR");
}

TEST_F(LanguageFiles, TextsAreReadOnlyWhenAskedForFiveAtATime)
{
    // The cache makes reading lazy: with one id listed, the others wait for a lookup. With no
    // cache at all, every message would be read at load and the counts below would not hold.
    WriteCache({"1"});
    auto m = NewManager();
    std::string error;
    ASSERT_TRUE(m->SetLanguage("german", false, error)) << error;
    CTranslation& de = m->GetCurrent();

    // Only the cached message is read at load; commands and dialogs are keys only.
    EXPECT_TRUE(de.FindMessage(CMessageId("1"))->IsRead());
    for (int id = 2; id <= 110; ++id) {
        const CWideText* t = de.FindMessage(CMessageId(std::to_string(id)));
        // Not every number in this range has to exist in the file, hence the null test.
        EXPECT_TRUE(!t || !t->IsRead()) << id;
    }
    EXPECT_FALSE(de.FindCommand("open")->IsRead());
    EXPECT_FALSE(de.FindDialog("Sample")->textsRead);
    EXPECT_EQ(de.FetchCount(), 0);

    // Asking for 100 reads 100 to 104 with one reopening of the file.
    EXPECT_EQ(m->Msg("100"), L"m100");
    EXPECT_EQ(de.FetchCount(), 1);
    // For 100 to 104 IsRead must be true and for 105 to 110 false, which pins the block at five.
    for (int id = 100; id <= 110; ++id)
        EXPECT_EQ(de.FindMessage(CMessageId(std::to_string(id)))->IsRead(), id <= 104) << id;
    EXPECT_EQ(m->Msg("104"), L"m104");
    EXPECT_EQ(de.FetchCount(), 1);

    // 107 is still unread: the file is read again, so a change made since shows.
    std::string text = pmtest::ReadText(LanguagesOf(scratch) + "german.xml");
    // The file changes while 105 to 110 are still unread and 100 to 104 are already in memory.
    text.replace(text.find("m107"), 4, "changed");
    pmtest::WriteText(LanguagesOf(scratch) + "german.xml", text);
    // Asking for 105 fetches 105 to 109 in the second reading, so 107 arrives with the changed
    // text and needs no third.
    EXPECT_EQ(m->Msg("105"), L"m105");
    EXPECT_EQ(de.FetchCount(), 2);
    EXPECT_EQ(m->Msg("107"), L"changed");
    EXPECT_EQ(m->Msg("103"), L"m103") << "read before the change";

    // Dialog texts arrive with their first lookup.
    EXPECT_EQ(m->GetDialogInfo("Sample").items.at(1001).Get(), L"Erstes");
    EXPECT_TRUE(de.FindDialog("Sample")->textsRead);
}

TEST_F(LanguageFiles, LazyReadingFindsNumbersWrittenWithBlanksOrZeros)
{
    // Only message 1 is read at load, so the lookups below must find their entries in the file by
    // number although the attributes say "012" and " 13".
    WriteCache({"1"});
    pmtest::WriteText(LanguagesOf(scratch) + "ids.xml",
                      "<root><commands/><dialogs/><messages><msg id=\"1\" val=\"a\"/><msg id=\"012\" val=\"twelve\"/>"
                      "<msg id=\" 13\" val=\"thirteen\"/><msg id=\"5\" val=\"\"/></messages></root>");
    auto m = NewManager();
    std::string error;
    ASSERT_TRUE(m->SetLanguage("ids", false, error)) << error;
    EXPECT_EQ(m->Msg("12"), L"twelve");
    EXPECT_EQ(m->Msg("13"), L"thirteen");
    EXPECT_EQ(m->Msg("5"), L"Only English") << "an empty text falls back to English";
}

TEST_F(LanguageFiles, WithoutCacheEveryMessageIsReadAtLoad)
{
    auto m = NewManager();
    std::string error;
    ASSERT_TRUE(m->SetLanguage("german", false, error)) << error;
    // With no ids from an earlier run to go by, nothing is left for a later fetch.
    for (const auto& e : m->GetCurrent().Messages())
        EXPECT_TRUE(e.second.IsRead()) << e.first.ToString();
}

TEST_F(LanguageFiles, CacheListsTheIdsAskedForAndNextStartReadsThem)
{
    {
        // The block ends this manager before the next is made, so the second can learn the ids
        // only from the file, as a new program start would.
        auto m = NewManager();
        std::string error;
        ASSERT_TRUE(m->SetLanguage("german", false, error));
        EXPECT_TRUE(m->CachedMessageIds().empty());
        m->Msg("2");
        m->Msg("perfmon");
        m->Msg("103");
        m->Msg("2");
        // Flushing writes the cache file and also stops the collecting, so a test must ask for its
        // messages before this call.
        m->FlushTranslationCache();
        EXPECT_FALSE(m->IsCollecting());
        m->Msg("5");  // after the flush: not recorded

        CLanguageElement root;
        ASSERT_TRUE(LoadLanguageDocument(m->CachePath(), root, error)) << error;
        std::vector<std::string> ids;
        for (const CLanguageElement& msg : root.Child("messages").Children()) {
            EXPECT_EQ(msg.Tag(), "msg");
            ids.push_back(msg.AttributeA("id"));
        }
        // The ids are in text order, "103" before "2", and not in the order asked. The repeated 2
        // appears once, and 5 came too late.
        EXPECT_EQ(ids, (std::vector<std::string>{"103", "2", "perfmon"}));
    }

    auto m = NewManager();
    EXPECT_EQ(m->CachedMessageIds().size(), 3u);
    std::string error;
    ASSERT_TRUE(m->SetLanguage("german", false, error));
    const CTranslation& de = m->GetCurrent();
    EXPECT_TRUE(de.FindMessage(CMessageId("2"))->IsRead());
    EXPECT_TRUE(de.FindMessage(CMessageId("103"))->IsRead());
    // Messages 1 and 110 were not asked for in the first run, so they stay unread at load.
    EXPECT_FALSE(de.FindMessage(CMessageId("1"))->IsRead());
    EXPECT_FALSE(de.FindMessage(CMessageId("110"))->IsRead());

    // A language chosen after the flush reads all its messages at once.
    m->FlushTranslationCache();
    // A copy under another name makes a language that this manager has not loaded yet; choosing
    // German again would not show how a fresh load behaves.
    trtest::CopyFixture("translation\\languages\\german.xml", LanguagesOf(scratch) + "deutsch.xml");
    ASSERT_TRUE(m->SetLanguage("deutsch", false, error));
    EXPECT_TRUE(m->GetCurrent().FindMessage(CMessageId("110"))->IsRead());
}

TEST_F(LanguageFiles, UnreadableCacheIsTreatedAsEmpty)
{
    pmtest::WriteText(SettingsOf(scratch) + "\\translation.cache", "<root><messages><msg id=");
    auto m = NewManager();
    EXPECT_TRUE(m->CachedMessageIds().empty());
    // No usable cache has the same effect as none: all of English is read at load, message 5
    // included.
    EXPECT_TRUE(m->GetEnglish().FindMessage(CMessageId("5"))->IsRead());
}

TEST_F(LanguageFiles, BrokenOrIncompleteFilesAreNotLoaded)
{
    trtest::CopyFixture("translation\\broken.xml", LanguagesOf(scratch) + "broken.xml");
    trtest::CopyFixture("translation\\nomessages.xml", LanguagesOf(scratch) + "nomessages.xml");
    auto m = NewManager();
    std::string error;
    ASSERT_TRUE(m->SetLanguage("german", false, error));

    // Cleared before each try, so that a text found in it comes from this call.
    error.clear();
    EXPECT_FALSE(m->SetLanguage("broken", false, error));
    EXPECT_NE(error.find("broken.xml"), std::string::npos) << error;
    EXPECT_EQ(m->CurrentName(), "german");

    error.clear();
    EXPECT_FALSE(m->SetLanguage("nomessages", false, error));
    EXPECT_FALSE(error.empty()) << "a missing section is explained";
    EXPECT_EQ(m->CurrentName(), "german");
    // The failed calls must leave the old language's texts in use as well as its name.
    EXPECT_EQ(m->Msg("1"), L"Eins");

    EXPECT_FALSE(m->SetLanguage("missing", false, error));
    EXPECT_EQ(m->CurrentName(), "german");
}

TEST_F(LanguageFiles, EachOfTheThreeSectionsIsNeededButNotInAPluginSection)
{
    const std::string sections[] = {"<commands><command name=\"open\" caption=\"Auf\"/></commands>",
                                    "<dialogs><dialog id=\"Sample\" caption=\"Probe\"/></dialogs>",
                                    "<messages><msg id=\"1\" val=\"Uno\"/></messages>"};
    auto m = NewManager();
    std::string error;
    ASSERT_TRUE(m->SetLanguage("german", false, error));
    // Each round leaves out one section: round 0 writes dialogs and messages only. A new file name
    // for every round keeps an earlier result from standing in for this one.
    for (int missing = 0; missing < 3; ++missing) {
        std::string xml = "<root>";
        for (int s = 0; s < 3; ++s)
            if (s != missing)
                xml += sections[s];
        const std::string name = "lacks" + std::to_string(missing);
        pmtest::WriteText(LanguagesOf(scratch) + name + ".xml", xml + "</root>");
        EXPECT_FALSE(m->SetLanguage(name, false, error)) << xml;
        EXPECT_EQ(m->CurrentName(), "german") << xml;
    }

    // A plug-in's section may bring one table only; it is merged all the same.
    const std::string plugin = scratch + "\\partial.pmplugin";
    pmtest::WriteText(plugin, "<plugin><lang name=\"german\"><messages><msg id=\"partial\" val=\"Teil\"/>"
                              "</messages></lang></plugin>");
    // German is the current language here, so the section is merged at once and the next lookup
    // can already find it.
    m->RegisterPluginTranslation("german", plugin);
    EXPECT_EQ(m->Msg("partial"), L"Teil");
}

TEST_F(LanguageFiles, WithoutEnglishLookupsGiveKeysAndError)
{
    // Must happen before NewManager, because Init loads English. No other language is chosen, so
    // the lookups have nothing to fall back on.
    DeleteFileA((LanguagesOf(scratch) + "english.xml").c_str());
    auto m = NewManager();
    EXPECT_EQ(m->TranslateCommand("open"), L"open");
    EXPECT_EQ(m->Msg("5"), L"5");
    EXPECT_EQ(m->GetDialogInfo("Sample").caption.Get(), L"ERROR");
}

TEST_F(LanguageFiles, AbsolutePathLoadsThatVeryFile)
{
    // A file named like a loaded language but elsewhere, with other texts.
    const std::string other = scratch + "\\elsewhere";
    CreateDirectoryA(other.c_str(), nullptr);
    std::string text = pmtest::ReadText(LanguagesOf(scratch) + "english.xml");
    // The quotes belong to the search text, which makes six characters to replace and keeps a
    // longer value that merely contains Exit from matching.
    text.replace(text.find("\"Exit\""), 6, "\"Leave\"");
    pmtest::WriteText(other + "\\english.xml", text);

    auto m = NewManager();
    std::string error;
    ASSERT_TRUE(m->SetLanguage(other + "\\english.xml", false, error)) << error;
    EXPECT_EQ(m->TranslateCommand("exit"), L"Leave");
    // For a path, the language's name is the whole path as given, which tells it from the loaded
    // "english".
    EXPECT_EQ(m->GetCurrentLanguage().name, other + "\\english.xml");
    EXPECT_EQ(m->GetCurrentLanguage().author, "Team");
    EXPECT_EQ(m->GetEnglish().Path(), LanguagesOf(scratch) + "english.xml") << "the fallback stays";

    error.clear();
    EXPECT_FALSE(m->SetLanguage(other + "\\german.xml", false, error)) << "no such file";
    EXPECT_FALSE(error.empty());
    // The failed call has not replaced the language loaded by path.
    EXPECT_EQ(m->TranslateCommand("exit"), L"Leave");
}

TEST_F(LanguageFiles, PluginSectionsAddTextsWithoutReplacingAny)
{
    const std::string plugin = scratch + "\\sample.pmplugin";
    ASSERT_TRUE(trtest::CopyFixture("translation\\sample.pmplugin", plugin));
    auto m = NewManager();
    // Registered before German is chosen: English merges at once, German later.
    m->RegisterPluginTranslation("english", plugin);
    m->RegisterPluginTranslation("german", plugin);
    m->RegisterPluginTranslation("german", "");  // no file for this language: ignored
    EXPECT_EQ(m->TranslateCommand("sample.refresh"), L"Refresh");
    EXPECT_EQ(m->Msg("sample"), L"Sample plug-in");

    std::string error;
    ASSERT_TRUE(m->SetLanguage("german", false, error));
    EXPECT_EQ(m->TranslateCommand("sample.refresh"), L"Auffrischen");
    EXPECT_EQ(m->Msg("sample"), L"Beispiel-Plugin");
    // The plug-in file brings dialogs as well, and at() would throw if the item had not been
    // merged.
    EXPECT_EQ(m->GetDialogInfo("SampleSettings").items.at(10).Get(), L"Zehn");
    EXPECT_EQ(m->TranslateCommand("open"), L"\u00d6ffnen") << "the language file's own entry wins";
    EXPECT_EQ(m->Msg("1"), L"Eins");

    // Away and back again: merged a second time, the same texts are found.
    ASSERT_TRUE(m->SetLanguage("english", false, error));
    EXPECT_EQ(m->Msg("1"), L"One");
    ASSERT_TRUE(m->SetLanguage("german", false, error));
    EXPECT_EQ(m->TranslateCommand("sample.refresh"), L"Auffrischen");
    EXPECT_EQ(m->TranslateCommand("open"), L"\u00d6ffnen");
    // Neither the merges nor the empty path may have raised a message.
    EXPECT_TRUE(trtest::TakeBoxes().empty());
}

TEST_F(LanguageFiles, UnreadablePluginFileIsReportedEachTimeItIsMerged)
{
    const std::string plugin = scratch + "\\bad.pmplugin";
    pmtest::WriteText(plugin, "<plugin><lang name=");
    auto m = NewManager();
    m->RegisterPluginTranslation("german", plugin);
    EXPECT_TRUE(trtest::TakeBoxes().empty()) << "German is not loaded yet";
    m->RegisterPluginTranslation("english", plugin);
    std::string error;
    ASSERT_TRUE(m->SetLanguage("german", false, error));
    const auto boxes = trtest::TakeBoxes();
    // One box comes from registering for English, which is already loaded, and one from choosing
    // German, when its pending section is merged.
    ASSERT_EQ(boxes.size(), 2u);
    // rfind with position 0 tests for a prefix; the parser's own wording after it is left open.
    EXPECT_EQ(boxes[0].text.rfind("Cannot load " + plugin + "\nError: ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Pelmora");
    // The mask cuts the icon out of the type, so the choice of buttons does not matter.
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
}

TEST_F(LanguageFiles, LanguageListReadsRootAttributesOnce)
{
    auto m = NewManager();
    auto list = m->GetLanguages();
    ASSERT_EQ(list.size(), 2u);
    // Sorted by name, because the test does not rely on the order in which the languages are
    // listed.
    std::sort(list.begin(), list.end(), [](const CLanguageInfo& a, const CLanguageInfo& b) { return a.name < b.name; });
    EXPECT_EQ(list[0].name, "english");
    EXPECT_EQ(list[0].id, "en");
    EXPECT_EQ(list[0].lid, "ENU");
    EXPECT_EQ(list[1].name, "german");
    EXPECT_EQ(list[1].lid, "DEU");

    // Kept: a language added later does not show.
    trtest::CopyFixture("translation\\languages\\german.xml", LanguagesOf(scratch) + "deutsch.xml");
    // Three language files are on disk by now, so a count of two shows that the list was not built
    // anew.
    EXPECT_EQ(m->GetLanguages().size(), 2u);
}
