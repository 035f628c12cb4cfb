// The translator object: ITranslator as plug-ins and scripts call it, the
// start-up language chain and the runners of the translators' tools.
#include <gtest/gtest.h>
#include "pmtest.h"
#include "TranslationFixture.h"

#include <pmutils/Log.h>
#include <pmutils/Time.h>

#include "TranslationTools.h"
#include "TranslatorImpl.h"

#include <sstream>

using comkit::Bstr;
using trtest::LanguagesOf;
using trtest::SettingsOf;

namespace {

// A script dialog that records what TranslateDialog2 tells it.
class CRecordingDialog : public comkit::Dispatch<IDialogTranslator> {
public:
    COMKIT_BEGIN_MAP(CRecordingDialog)
        COMKIT_INTERFACE(IDialogTranslator)
        COMKIT_INTERFACE_AS(IDispatch, IDialogTranslator)
    COMKIT_END_MAP()
    STDMETHODIMP SetCaption(BSTR text) override
    {
        // The caption is recorded in the same "name=text" form as a control, so one list shows
        // both the texts and the order of the calls.
        calls.push_back(L"caption=" + comkit::ToWideString(text));
        return S_OK;
    }
    STDMETHODIMP SetControl(BSTR id, BSTR text) override
    {
        calls.push_back(comkit::ToWideString(id) + L"=" + comkit::ToWideString(text));
        return S_OK;
    }
    std::vector<std::wstring> calls;
};

class Translator : public ::testing::Test {
protected:
    // The object is only created here. Init is left to the tests, because one of them checks how
    // it behaves without it.
    void SetUp() override
    {
        scratch = trtest::PrepareFolders(::testing::UnitTest::GetInstance()->current_test_info()->name());
        trtest::StartCollectingBoxes();
        ASSERT_EQ(CTranslatorImpl::Create(&impl), S_OK);
        translator.Attach(QueryTranslator(impl->Identity()));
        ASSERT_TRUE(translator);
    }
    void TearDown() override
    {
        // The interface pointer is dropped before the object's own reference, so it never outlives
        // the object. The null check covers a Create that failed, since this method runs even
        // then.
        translator.Reset();
        if (impl)
            impl->Identity()->Release();
    }
    // Init must come first: without it SetLanguage returns false. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void InitGerman()
    {
        impl->Init(SettingsOf(scratch), LanguagesOf(scratch));
        std::string error;
        ASSERT_TRUE(impl->SetLanguage("german", false, error)) << error;
    }
    // Serves the methods that take one string and return one. A failed call is reported together
    // with its argument, and the test goes on.
    std::wstring Call(HRESULT (STDMETHODCALLTYPE ITranslator::*method)(BSTR, BSTR*), const char* arg)
    {
        Bstr out;
        EXPECT_EQ((translator.Get()->*method)(Bstr(arg), out.Out()), S_OK) << arg;
        return out.Wide();
    }

    std::string scratch;
    CTranslatorImpl* impl = nullptr;
    comkit::ComPtr<ITranslator> translator;
};

}  // namespace

TEST_F(Translator, InterfaceHandsOutTranslatedTexts)
{
    InitGerman();
    EXPECT_EQ(Call(&ITranslator::TranslateCommand, "open"), L"\u00d6ffnen");
    // An unknown command or message gives back its key, so the user still sees something. An
    // unknown dialog has no such fallback and gives "ERROR".
    EXPECT_EQ(Call(&ITranslator::TranslateCommand, "nowhere"), L"nowhere");
    EXPECT_EQ(Call(&ITranslator::Msg, "155"), L"155");
    // The file holds a backslash and an "n" here; the interface hands out a real line break.
    EXPECT_EQ(Call(&ITranslator::Msg, "3"), L"Zeile eins\nZeile zwei");
    EXPECT_EQ(Call(&ITranslator::GetDialogCaption, "Sample"), L"Beispiel");
    EXPECT_EQ(Call(&ITranslator::GetDialogCaption, "Nowhere"), L"ERROR");

    Bstr text;
    ASSERT_EQ(translator->TranslateControl(Bstr("Sample"), Bstr("footer"), text.Out()), S_OK);
    EXPECT_EQ(text.Wide(), L"Footer\ttext");
    // On failure the output must keep the very pointer it had, so addresses are compared and not
    // texts. The string is freed through its own variable, whatever the call did to the other one.
    BSTR untouched = SysAllocString(L"as before");
    BSTR out = untouched;
    EXPECT_EQ(translator->TranslateControl(Bstr("Sample"), Bstr("nothing"), &out), E_FAIL);
    EXPECT_EQ(out, untouched);
    SysFreeString(untouched);

    // Scripts reach the same methods by name.
    DISPID id = 0;
    // GetIDsOfNames takes a pointer to non-const text although it only reads the name, hence the
    // cast.
    LPOLESTR name = const_cast<LPOLESTR>(L"Msg");
    ASSERT_EQ(translator->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    comkit::Variant arg(L"1"), result;
    // One positional argument and no named ones. A script passes the message id as a string, just
    // as a direct caller does.
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    ASSERT_EQ(translator->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    // A variant's fields share their memory, so the string may be read only once the type is known
    // to be VT_BSTR.
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"Eins");
}

TEST_F(Translator, MenusAndDialogsThroughTheInterface)
{
    InitGerman();
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 50001, "close");
    // The interface declares the menu as the marshalling type wireHMENU, so a plain menu handle
    // has to be cast.
    EXPECT_EQ(translator->TranslateMenu(reinterpret_cast<wireHMENU>(menu)), S_OK);
    wchar_t text[64] = L"";
    GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"Schlie\u00dfen");
    DestroyMenu(menu);

    // Check mode is switched on only now, for the dialog; it makes TranslateDialog show its report
    // in a message box.
    impl->SetCheckMode(true);
    HWND dialog = CreateWindowExA(0, "#32770", "x", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExA(0, "STATIC", "s", WS_CHILD, 0, 0, 50, 20, dialog, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
    // The window travels as an INT. Window handles have only 32 significant bits, so nothing is
    // lost on 64-bit Windows.
    EXPECT_EQ(translator->TranslateDialog(static_cast<INT>(reinterpret_cast<INT_PTR>(dialog)), Bstr("Sample")), S_OK);
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Beispiel");
    // The dialog has a single control, 1001, which is found. The other German items of Sample have
    // no control here, and they make up the one box.
    const auto boxes = trtest::TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "the check switch reports the redundant texts";
    EXPECT_EQ(boxes[0].caption, "Sample");
    DestroyWindow(dialog);
    EXPECT_EQ(translator->TranslateDialog(0, Bstr("Sample")), S_OK) << "no window: nothing happens";
}

TEST_F(Translator, ScriptDialogGetsEachSymbolicControlInEnglishOrder)
{
    InitGerman();
    comkit::Object<CRecordingDialog>* dialog = nullptr;
    ASSERT_EQ(comkit::Object<CRecordingDialog>::Create(&dialog), S_OK);
    EXPECT_EQ(translator->TranslateDialog2(dialog, Bstr("Sample")), S_OK);
    // The caption comes first, then the symbolic items only; numbered ones such as 1001 are not
    // passed on. "footer" exists only in English and is filled in from there.
    EXPECT_EQ(dialog->calls, (std::vector<std::wstring>{L"caption=Beispiel", L"title=Titel", L"hint=Hinweis",
                                                        L"footer=Footer\ttext"}));
    dialog->calls.clear();
    EXPECT_EQ(translator->TranslateDialog2(dialog, Bstr("Nowhere")), S_OK);
    // An unknown dialog is no error for the caller: the script gets "ERROR" as its caption and no
    // controls.
    EXPECT_EQ(dialog->calls, (std::vector<std::wstring>{L"caption=ERROR"}));
    dialog->Release();
}

TEST_F(Translator, DateWordsAreTextsNeverFormats)
{
    // These texts hold printf and strftime style codes. If one were ever used as a format, it
    // would read arguments that are not there or come out changed.
    pmtest::WriteText(LanguagesOf(scratch) + "dates.xml",
                      "<root><commands/><dialogs/><messages>"
                      "<msg id=\"96\" val=\"Heute %s%n %d\"/><msg id=\"97\" val=\"Gestern %%\"/>"
                      "<msg id=\"98\" val=\"Morgen\"/></messages></root>");
    impl->Init(SettingsOf(scratch), LanguagesOf(scratch));
    std::string error;
    ASSERT_TRUE(impl->SetLanguage("dates", false, error)) << error;

    SYSTEMTIME now;
    GetLocalTime(&now);
    Bstr text;
    // For today's date the result is message 96 itself, character for character.
    ASSERT_EQ(translator->Date2string(&now, Bstr(""), DHS_DATE_ONLY, text.Out()), S_OK);
    EXPECT_EQ(text.Wide(), L"Heute %s%n %d");

    // A format of its own: the flags are not looked at.
    SYSTEMTIME t = {};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    t.wHour = 14;
    t.wMinute = 7;
    // The format asks for date and time while the flag asks for the time only, and the format
    // wins.
    ASSERT_EQ(translator->Date2string(&t, Bstr("yyyy-MM-dd HH:mm"), DHS_TIME_ONLY, text.Out()), S_OK);
    EXPECT_EQ(text.Wide(), L"2024-03-05 14:07");
    ASSERT_EQ(translator->Date2string(&t, Bstr(""), DHS_TIME_ONLY, text.Out()), S_OK);
    // Only the absence of the year is checked, because the time's own form depends on the user's
    // regional settings.
    EXPECT_EQ(text.Wide().find(L"2024"), std::wstring::npos) << "flags apply without a format";
    EXPECT_EQ(translator->Date2string(nullptr, Bstr(""), 0, text.Out()), E_POINTER);
}

TEST_F(Translator, StartupFallsBackToEnglishWithAMessage)
{
    trtest::CopyFixture("translation\\broken.xml", LanguagesOf(scratch) + "broken.xml");
    impl->Init(SettingsOf(scratch), LanguagesOf(scratch));
    // The name goes in as the wanted language and comes back as the one really loaded, so the
    // caller can see that a fallback took place.
    std::string language = "broken";
    EXPECT_TRUE(SetStartupLanguage(*impl, language, false));
    EXPECT_EQ(language, "english");
    EXPECT_EQ(impl->GetCurrentLanguage().name, "english");
    EXPECT_EQ(impl->GetCurrentLanguage().author, "Team");
    const auto boxes = trtest::TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // A search that may match only at position 0 is a test for the beginning. The reader's reason
    // follows after that first line.
    EXPECT_EQ(boxes[0].text.rfind("Cannot load language.\n", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("broken.xml"), std::string::npos) << "the reader's reason";
    EXPECT_EQ(boxes[0].caption, "Pelmora");
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONERROR));
    EXPECT_EQ(Call(&ITranslator::Msg, "1"), L"One");

    // A language that loads needs no message.
    language = "german";
    EXPECT_TRUE(SetStartupLanguage(*impl, language, false));
    EXPECT_EQ(language, "german");
    EXPECT_TRUE(trtest::TakeBoxes().empty());

    // Without a readable English the chain fails after the one message.
    DeleteFileA((LanguagesOf(scratch) + "english.xml").c_str());
    // Init runs again on the changed folder, so the chain starts afresh and not with what was
    // loaded above.
    impl->Init(SettingsOf(scratch), LanguagesOf(scratch));
    language = "broken";
    EXPECT_FALSE(SetStartupLanguage(*impl, language, false));
    // Both languages fail, yet there is one box. The failure of English itself shows only in the
    // return value.
    EXPECT_EQ(trtest::TakeBoxes().size(), 1u);
}

TEST_F(Translator, WithoutInitLookupsGiveKeys)
{
    // Before Init lookups answer as they do for unknown keys, and functions that can fail do so
    // without a crash.
    EXPECT_EQ(Call(&ITranslator::Msg, "7"), L"7");
    EXPECT_EQ(Call(&ITranslator::TranslateCommand, "open"), L"open");
    Bstr text;
    EXPECT_EQ(translator->TranslateControl(Bstr("Sample"), Bstr("title"), text.Out()), E_FAIL);
    std::string error;
    EXPECT_FALSE(impl->SetLanguage("german", false, error));
    impl->FlushTranslationCache();  // nothing to write, no crash
}

TEST_F(Translator, ToolRunnersWorkOnTheLanguagesFolder)
{
    InitGerman();
    std::ostringstream report;
    impl->CheckTranslations(report);
    // Only the first line is compared here; it shows that the runner used the right folder and
    // wrote to the given stream.
    EXPECT_EQ(report.str().rfind("german: Cannot find command exit\r\n", 0), 0u) << report.str();

    impl->UpdateTranslations();
    EXPECT_TRUE(pmtest::FileExists(LanguagesOf(scratch) + "german.new"));

    const std::string log = scratch + "\\dump.log";
    CLog::redirect(log);
    // No file is named: the runner dumps the language set by InitGerman.
    impl->DumpTranslation();
    CLog::redirect(CLog::path());
    const std::string dumped = pmtest::ReadText(log);
    EXPECT_NE(dumped.find("Dumping translation file"), std::string::npos);
    EXPECT_NE(dumped.find("m110"), std::string::npos) << "the whole German file, read completely";

    // The cache is written where the settings folder says.
    impl->FlushTranslationCache();
    EXPECT_TRUE(pmtest::FileExists(SettingsOf(scratch) + "\\translation.cache"));
}

TEST_F(Translator, SwitchesRunInOrderAndShowTheCheckReport)
{
    InitGerman();
    const std::string log = scratch + "\\switches.log";
    CLog::redirect(log);
    RunTranslationSwitches(*impl, true, true, true);
    CLog::redirect(CLog::path());

    EXPECT_NE(pmtest::ReadText(log).find("Dumping translation file"), std::string::npos);
    const auto boxes = trtest::TakeBoxes();
    // Three tools ran, but only the check shows a box; the dump goes to the log and the update to
    // a file.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Pelmora");
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONINFORMATION));
    EXPECT_NE(boxes[0].text.find("german: Redundant message 110\r\n"), std::string::npos) << boxes[0].text;
    auto updated = ReadCompleteTranslation(LanguagesOf(scratch) + "german.new");
    ASSERT_TRUE(updated);
    // Seven are 1 to 6 and "perfmon". German's own 9 and 100 to 110 are not carried over.
    EXPECT_EQ(updated->MessageOrder().size(), 7u) << "English's seven messages";

    // Nothing to report: no box; no switch: nothing at all.
    DeleteFileA((LanguagesOf(scratch) + "german.xml").c_str());
    // The file from the first run must go as well, or its absence at the end would prove nothing
    // about the second run. With German deleted only English is left, which gives no report and no
    // ".new" file.
    DeleteFileA((LanguagesOf(scratch) + "german.new").c_str());
    RunTranslationSwitches(*impl, false, true, true);
    EXPECT_TRUE(trtest::TakeBoxes().empty());
    EXPECT_FALSE(pmtest::FileExists(LanguagesOf(scratch) + "german.new"));
}
