// The options sheet and its pages as real windows: the bar's "options" command,
// each page's controls from the settings and its apply, the preview, the skin
// list and editor, the About page and the plug-ins dialog. A thread timer plays
// the user inside the modal loops.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <pmcontrols/pmcontrols.h>
#include <pmutils/GridCtrl.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <pmutils/XML.h>
#include <algorithm>
#include <functional>
#include "AboutPage.h"
#include "CommandManager.h"
#include "DisplayList.h"
#include "GeneralSettings.h"
#include "MainWnd.h"
#include "MainWndImpl.h"
#include "OptionsPages.h"
#include "PageControls.h"
#include "PanelsManager.h"
#include "PluginsDlg.h"
#include "ShellOpen.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "Startup.h"
#include "TranslatorImpl.h"
#include "XmlNode.h"
#include "fakes.h"
#include "pmtest.h"
#include "pmtest_host.h"
#include "pmtest_user.h"

namespace {

using pmtest::FindDialog;
using pmtest::User;

// Selecting a page makes the sheet create its window if it has not been shown before, so the
// handle asked for next belongs to a live dialog. The index counts from 0.
HWND Page(HWND sheet, int index)
{
    SendMessageA(sheet, PSM_SETCURSEL, WPARAM(index), 0);
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

std::string Text(HWND window, int id)
{
    char text[4096] = "";
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
}

// CB_GETLBTEXT takes no buffer size, so entries must be shorter than 512 characters. For an index
// outside the list the buffer stays empty.
std::string ComboText(HWND page, int id, int index)
{
    char text[512] = "";
    SendDlgItemMessageA(page, id, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// Sends the notification a control would send itself. Messages such as CB_SETCURSEL change a
// control without telling its parent, so a test has to do it. The page has dealt with the command
// when this returns.
void Command(HWND page, int id, int code)
{
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// Writes each call down as text in the order of arrival, so one comparison checks which calls
// came, with which values and in which sequence.
class Callback : public CPropCallback {
public:
    void ApplyWindowSettings() override { calls.push_back("apply"); }
    void SettingsChanged(int changes) override { calls.push_back("changed " + std::to_string(changes)); }
    void Redraw() override { calls.push_back("redraw"); }
    void ChangeSkin(const std::string& name) override { calls.push_back("skin " + name); }
    std::vector<std::string> calls;
};

class OptionsSheet : public testing::Test {
protected:
    void SetUp() override
    {
        // The window classes of the controls must be registered before a dialog that uses them is
        // created; otherwise the creation of the dialog fails.
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
        InitializeIControls();
        skin::SetInstallFolder(pmtest::InstallDir());
        // The folder carries the name of the running test, so tests do not find each other's
        // files.
        folder = pmtest::ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(S_OK, CTranslatorImpl::Create(translator.ReleaseAndGetAddressOf()));
        // Init tells the translator where the language files are, so it has to come before
        // SetLanguage.
        translator->Init(folder, pmtest::InstallDir() + "\\languages");
        std::string error;
        ASSERT_TRUE(translator->SetLanguage("english", false, error)) << error;
        // A counted object held by a plain pointer: TearDown gives the reference back with
        // Release, and nothing may delete it directly.
        settings = new fakes::Settings;
        boxes.clear();
        // Every message box is answered with OK and only its text is kept, so none can stop a test
        // by waiting for a user. The handler holds this fixture, so TearDown must take it out.
        SetMessageBoxHandler([this](CMessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(MessageBoxHandler());
        settings->Release();
    }
    // Set and Get reach into the map directly and work on text, so a test sees exactly what a page
    // stored, such as "0" for an emptied number.
    void Set(int p, const std::string& v) { settings->values[EGlobalParam(p)] = v; }
    std::string Get(int p) { return settings->values[EGlobalParam(p)]; }
    ITranslator* Translator() { return translator.Get(); }

    // Runs a sheet of one page while the user acts on it.
    void RunSheet(const PROPSHEETPAGEA& page, std::function<bool(HWND sheet, HWND page)> act)
    {
        // The user has to exist before the sheet runs, because RunPropertySheet returns only after
        // the sheet is closed. The function is called again as long as it returns false, here
        // until the window is found. An act must therefore press a button that closes the sheet
        // before it returns true.
        User user([&]() {
            HWND sheet = FindDialog("Test sheet");
            return sheet && act(sheet, Page(sheet, 0));
        });
        const PROPSHEETPAGEA* pages[] = {&page};
        options::RunPropertySheet(nullptr, "Test sheet", pages, 1);
        // Fails if the sheet ended without the user having finished, in which case the checks
        // inside act may never have run.
        EXPECT_TRUE(User::Done());
    }

    std::string folder;
    comkit::ComPtr<CTranslatorImpl> translator;
    fakes::Settings* settings = nullptr;
    std::vector<std::string> boxes;
};

const int kApplyButton = 0x3021;  // the sheet's Apply button

// The press is posted, not sent. The sheet closes only after the running callback has returned, so
// its windows do not vanish while the callback still uses them.
void Press(HWND sheet, int button)
{
    PostMessageA(sheet, PSM_PRESSBUTTON, WPARAM(button), 0);
}

TEST_F(OptionsSheet, GeneralPageLeavesTheLanguageAloneAndPreviewsAlerts)
{
    Set(LANGUAGE, "english");
    Set(SHOW_DETAILS, "0");
    Set(ALERT_DURATION, "7");
    Set(ALERT_ANIMATION, "1");
    Set(DETAILS_SHOW_DELAY, "600");
    auto* alerts = new fakes::AlertManager;
    Callback callback;
    {
        CGeneralPage general(&callback, settings, translator.Get(), alerts);
        RunSheet(general.Page(), [&](HWND sheet, HWND page) {
            // Until the list is dropped down it holds the current language alone. The next test
            // opens it and finds the rest.
            EXPECT_EQ(SendDlgItemMessageA(page, 209, CB_GETCOUNT, 0, 0), 1);
            EXPECT_EQ(ComboText(page, 209, 0), "english by Vantorq");
            EXPECT_EQ(SendDlgItemMessageA(page, 209, CB_GETCURSEL, 0, 0), 0);
            // The slider shows the stored ALERT_DURATION of 7, and the selection below it the
            // ALERT_ANIMATION of 1.
            EXPECT_EQ(SendDlgItemMessageA(page, 306, TBM_GETPOS, 0, 0), 7);
            EXPECT_EQ(SendDlgItemMessageA(page, 211, CB_GETCURSEL, 0, 0), 1);
            EXPECT_EQ(ComboText(page, 211, 2), "Blend");
            pmtest::SaveScreenshot(folder + "\\general.png", sheet);
            Press(sheet, PSBTN_OK);
            return true;
        });
    }
    EXPECT_EQ(Get(LANGUAGE), "english");
    EXPECT_EQ(Get(DETAILS_SHOW_DELAY), "600");
    EXPECT_TRUE(callback.calls.empty());  // no language change: nothing to tell

    {
        CGeneralPage general(&callback, settings, translator.Get(), alerts);
        RunSheet(general.Page(), [&](HWND sheet, HWND page) {
            // TBM_SETPOS sends no notification, so the 12 can reach the settings only if the
            // preview command reads the slider itself.
            SendDlgItemMessageA(page, 306, TBM_SETPOS, TRUE, 12);
            // Changed as a counterpart to the slider: after Cancel SHOW_DETAILS still reads 0,
            // while the alert values are kept.
            CheckDlgButton(page, 241, BST_CHECKED);
            Command(page, 313, BN_CLICKED);
            Press(sheet, PSBTN_CANCEL);
            return true;
        });
    }
    EXPECT_EQ(alerts->shown, 1);
    EXPECT_EQ(alerts->shownText, "This is how alerts look.");
    EXPECT_EQ(alerts->icon, 59);
    // Preview wrote the alert values at once; Cancel kept them, and nothing else.
    EXPECT_EQ(Get(ALERT_DURATION), "12");
    EXPECT_EQ(Get(ALERT_ANIMATION), "1");
    EXPECT_EQ(Get(SHOW_DETAILS), "0");
    // The test owns the reference that came with new, and returns it after the last check that
    // reads the object.
    alerts->Release();
}

TEST_F(OptionsSheet, GeneralPageListsEveryLanguageOnTheFirstDropDown)
{
    Set(LANGUAGE, "english");
    Callback callback;
    const std::vector<CLanguageInfo> languages = translator->GetLanguages();
    ASSERT_FALSE(languages.empty());
    CGeneralPage general(&callback, settings, translator.Get(), nullptr);
    RunSheet(general.Page(), [&](HWND sheet, HWND page) {
        Command(page, 209, CBN_DROPDOWN);
        EXPECT_EQ(SendDlgItemMessageA(page, 209, CB_GETCOUNT, 0, 0), LRESULT(languages.size()));
        const int selected = int(SendDlgItemMessageA(page, 209, CB_GETCURSEL, 0, 0));
        EXPECT_GE(selected, 0);
        // The item data, not the row, carries the index into the list of languages, so the rows
        // may stand in any order. The range is checked before the index is used.
        const LRESULT index = SendDlgItemMessageA(page, 209, CB_GETITEMDATA, WPARAM(selected), 0);
        EXPECT_TRUE(index >= 0 && size_t(index) < languages.size() &&
                    EqualNoCase(languages[size_t(index)].name, "english"));
        // A second drop-down does not fill it again.
        Command(page, 209, CBN_DROPDOWN);
        EXPECT_EQ(SendDlgItemMessageA(page, 209, CB_GETCOUNT, 0, 0), LRESULT(languages.size()));
        // Choosing marks the page changed: Apply becomes available.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, kApplyButton)));
        // The notification alone marks the page as changed, even though the same language is still
        // selected. That is why OK then writes "english" again.
        Command(page, 209, CBN_SELCHANGE);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, kApplyButton)));
        Press(sheet, PSBTN_OK);
        return true;
    });
    EXPECT_TRUE(EqualNoCase(Get(LANGUAGE), "english"));
}

TEST_F(OptionsSheet, AppearancePageShowsAndAppliesItsSettings)
{
    comkit::ComPtr<CSkinsManagerImpl> skins;
    ASSERT_EQ(S_OK, CSkinsManagerImpl::Create(skins.ReleaseAndGetAddressOf()));
    // Kept apart from the fixture's settings, so what the skin manager stores cannot be mistaken
    // for something the page wrote.
    auto* real = new fakes::Settings;  // the skin manager's own settings
    skins->Init(real, folder);
    std::string error;
    ASSERT_TRUE(skins->SetSkin("blue", error)) << error;
    // No skin of this name is installed. The page has to show it nevertheless, or OK would
    // silently replace the user's choice with another skin.
    Set(SKIN_NAME, "gone");
    Set(ALWAYS_ON_TOP, "5");
    Set(TRANSPARENCY, "30");
    Set(SCREEN_EDGE, "1");
    Set(MONITOR, "-1");
    Set(ADDINS, "addins.example.invalid/pelmora/");
    // A plain window is enough for the bar, because the test needs only its handle, which must
    // turn up in the editor's command line.
    HWND bar = CreateWindowExA(0, "STATIC", "bar", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    const std::string record = folder + "\\editor.txt";
    // A child process inherits the environment, so the variable has to be set before the skin
    // editor is started. It names the file in which the started program leaves its command line.
    SetEnvironmentVariableA("PMTEST_STUB_RECORD", record.c_str());
    Callback callback;
    {
        // The last argument is false here and the transparency slider is disabled; the next test
        // passes true and finds it enabled. Even when disabled it shows the stored 30, and OK
        // keeps that value.
        CAppearancePage appearance(&callback, settings, skins.Get(), Translator(), bar, folder, false);
        RunSheet(appearance.Page(), [&](HWND sheet, HWND page) {
            EXPECT_TRUE(options::IsChecked(page, 217));
            EXPECT_TRUE(options::IsChecked(page, 215));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 242)));
            EXPECT_EQ(SendDlgItemMessageA(page, 242, TBM_GETPOS, 0, 0), 30);
            EXPECT_EQ(Text(page, 4025),
                      "<a href=\"http://addins.example.invalid/pelmora/\">Get more skins...</a>");
            // The display list.
            const std::vector<CDisplayEntry> displays = MonitorListEntries(EnumerateDisplayDevices(), -1);
            // The expected entries are built from the displays of the machine at hand, so the test
            // holds for any number of monitors.
            EXPECT_EQ(SendDlgItemMessageA(page, 210, CB_GETCOUNT, 0, 0), LRESULT(displays.size()));
            for (size_t i = 0; i < displays.size(); ++i)
                EXPECT_EQ(ComboText(page, 210, int(i)), displays[i].text);
            // The missing skin is listed last and selected.
            Command(page, 208, CBN_DROPDOWN);
            // The list is filled by the drop-down, so it is counted only after that command. At
            // least one installed skin and the missing one must be there.
            const int count = int(SendDlgItemMessageA(page, 208, CB_GETCOUNT, 0, 0));
            EXPECT_GE(count, 2);
            EXPECT_EQ(ComboText(page, 208, count - 1), "gone");
            EXPECT_EQ(SendDlgItemMessageA(page, 208, CB_GETCURSEL, 0, 0), count - 1);
            // More than the page accepts: the 40 typed here is stored as 15.
            SetDlgItemTextA(page, 310, "40");
            Command(page, 335, BN_CLICKED);  // Test: the selected skin is shown
            Command(page, 313, BN_CLICKED);  // the skin editor
            pmtest::SaveScreenshot(folder + "\\appearance.png", sheet);
            Press(sheet, PSBTN_OK);
            return true;
        });
    }
    // Any nonzero value ticks the box, and a ticked box is stored as 1, so the 5 from above does
    // not survive.
    EXPECT_EQ(Get(ALWAYS_ON_TOP), "1");
    EXPECT_EQ(Get(AUTOHIDE_WIDTH), "15");
    EXPECT_EQ(Get(TRANSPARENCY), "30");
    EXPECT_EQ(Get(SCREEN_EDGE), "1");
    EXPECT_EQ(Get(SKIN_NAME), "gone");
    // The skin comes first because the Test command acts at once. The other two calls belong to
    // the apply that OK brings about.
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"skin gone", "apply", "redraw"}));
    // The editor is a separate process, so the test waits for its file, up to 200 times 50 ms or
    // ten seconds. The file can exist before its line is complete, hence the short rest after the
    // loop.
    for (int i = 0; i < 200 && !pmtest::FileExists(record); ++i)
        Sleep(50);
    Sleep(100);
    const std::string line = pmtest::ReadText(record);
    // Only the end is compared, since the line begins with the path of the started program, which
    // depends on the machine.
    EXPECT_TRUE(cpp::endsWith(line, " -hwnd " + std::to_string(INT_PTR(bar)) + " -config \"" + folder +
                                        "\" \"gone\""))
        << line;
    // Cleared so that programs started by later tests do not write into this file.
    SetEnvironmentVariableA("PMTEST_STUB_RECORD", nullptr);
    DestroyWindow(bar);
    real->Release();
}

TEST_F(OptionsSheet, ASkinThatCannotBeLoadedIsNotKept)
{
    createDirectories(folder + "\\skins\\broken");
    // The folder and the file have matching names, so the skin is listed, but its tag is never
    // closed and loading it must fail.
    ASSERT_TRUE(pmtest::WriteText(folder + "\\skins\\broken\\broken.xml", "<skin name=\"broken\""));
    comkit::ComPtr<CSkinsManagerImpl> skins;
    ASSERT_EQ(S_OK, CSkinsManagerImpl::Create(skins.ReleaseAndGetAddressOf()));
    auto* own = new fakes::Settings;
    skins->Init(own, folder);
    std::string error;
    ASSERT_TRUE(skins->SetSkin("blue", error)) << error;
    Set(SKIN_NAME, "blue");
    Callback callback;
    {
        CAppearancePage appearance(&callback, settings, skins.Get(), Translator(), nullptr, folder, true);
        RunSheet(appearance.Page(), [&](HWND sheet, HWND page) {
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 242)));
            Command(page, 208, CBN_DROPDOWN);
            const int count = int(SendDlgItemMessageA(page, 208, CB_GETCOUNT, 0, 0));
            // The skin is looked for by its text because its place in the list is not fixed. The
            // check after the loop catches the case where it was not listed and the selection
            // never moved.
            for (int i = 0; i < count; ++i)
                if (ComboText(page, 208, i) == "broken")
                    SendDlgItemMessageA(page, 208, CB_SETCURSEL, WPARAM(i), 0);
            EXPECT_EQ(ComboText(page, 208, int(SendDlgItemMessageA(page, 208, CB_GETCURSEL, 0, 0))), "broken");
            Press(sheet, PSBTN_OK);
            return true;
        });
    }
    // Both the stored name and the skin in use must still be blue. If only one of them went back,
    // the next start would show something else than the present run.
    EXPECT_EQ(Get(SKIN_NAME), "blue");
    EXPECT_EQ(skins->GetCurrentSkin().first, "blue");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].find("Cannot load skin.\n"), 0u) << boxes[0];
    // Compared with the test before, the last two calls are new: there the stored skin was left as
    // it was, here another one was chosen and refused.
    EXPECT_EQ(callback.calls, (std::vector<std::string>{"apply", "redraw", "changed 2", "redraw"}));
    own->Release();
}

TEST_F(OptionsSheet, InternetPageShowsThePeriodAndKeepsThePasswordCoded)
{
    // The page offers a check box and not a number of days: 14 shows as ticked and is stored as 7.
    Set(CHECK_FOR_UPDATES, "14");
    Set(INTERNET_CONNECTION, "2");
    Set(INTERNET_PROXY_PORT, "8080");
    // Put only into the coded map, so finding "pw" on the page proves that it was read through
    // GetCodedString.
    settings->coded[INTERNET_PASSWORD] = "pw";
    CInternetPage internet(settings, Translator());
    RunSheet(internet.Page(), [&](HWND sheet, HWND page) {
        EXPECT_TRUE(options::IsChecked(page, 219));
        EXPECT_TRUE(options::IsChecked(page, 282));
        EXPECT_EQ(Text(page, 285), "8080");
        EXPECT_EQ(Text(page, 287), "pw");
        // The style hides the characters on the screen only; within the same process the text can
        // still be read, as the line above does.
        EXPECT_TRUE(GetWindowLongA(GetDlgItem(page, 287), GWL_STYLE) & ES_PASSWORD);
        SetDlgItemTextA(page, 284, "proxy.example.invalid");
        // An empty port is stored as 0, not as an empty text.
        SetDlgItemTextA(page, 285, "");
        SetDlgItemTextA(page, 287, "new secret");
        // Typing does not mark the page changed; its texts are still applied.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, kApplyButton)));
        pmtest::SaveScreenshot(folder + "\\internet.png", sheet);
        Press(sheet, PSBTN_OK);
        return true;
    });
    EXPECT_EQ(Get(CHECK_FOR_UPDATES), "7");
    EXPECT_EQ(Get(INTERNET_PROXY), "proxy.example.invalid");
    EXPECT_EQ(Get(INTERNET_PROXY_PORT), "0");
    EXPECT_EQ(settings->coded[INTERNET_PASSWORD], "new secret");
    // The map is asked with count because Get would add an empty entry for the password and so
    // spoil the check.
    EXPECT_EQ(settings->values.count(INTERNET_PASSWORD), 0u);
}

TEST_F(OptionsSheet, AboutPageShowsTheVersionAndLinks)
{
    Set(SUPPORT, "support@example.invalid");
    Set(HOMEPAGE, "www.example.invalid/pelmora/");
    Set(FORUMS, "forums.example.invalid/pelmora/");
    CAboutPage about(settings, Translator(), nullptr, folder);
    RunSheet(about.Page(), [&](HWND sheet, HWND page) {
        EXPECT_EQ(Text(page, 241), "Pelmora");
        // The exact text is compared, so this line and the one in the test of the options command
        // must change with each new version or build.
        EXPECT_EQ(Text(page, 244), "Version 1.04 build 75");
        EXPECT_EQ(Text(page, 243), about::kNoticeLine);
        const std::string links = Text(page, 246);
        EXPECT_NE(links.find("<a href=\"mailto:support@example.invalid\">support@example.invalid</a>"),
                  std::string::npos)
            << links;
        EXPECT_NE(links.find("<a href=\"http://forums.example.invalid/pelmora/\">"), std::string::npos);
        EXPECT_NE(links.find("Pelmora is free for your personal use."), std::string::npos);
        // Without a plug-in list the plug-ins command is offered disabled.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, about::kPlugins)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, about::kCheckForUpdate)));
        pmtest::SaveScreenshot(folder + "\\about.png", sheet);
        Press(sheet, PSBTN_OK);
        return true;
    });
}

class FakePlugins : public CPluginList {
public:
    size_t Count() const override { return plugins.size(); }
    CPluginRecord Get(size_t index) const override { return plugins[index]; }
    // Applies the change and notes its index, so a test can tell a call that changed nothing from
    // no call at all.
    void SetEnabled(size_t index, bool enabled) override
    {
        plugins[index].enabled = enabled;
        changes.push_back(index);
    }
    std::vector<CPluginRecord> plugins;
    std::vector<size_t> changes;
};

// The enabled flag is left at the default of CPluginRecord. A later check expects it to be true
// for a plug-in nobody unchecked.
CPluginRecord Plugin(const char* name, const char* author, const char* email, const char* home)
{
    CPluginRecord p;
    p.name = name;
    p.author = author;
    p.email = email;
    p.homePage = home;
    p.description = std::string("About ") + name;
    p.path = std::string("C:\\plugins\\") + name + ".pmplugin";
    return p;
}

TEST_F(OptionsSheet, PluginsDialogHidesTheHostAndCancelStillDisables)
{
    FakePlugins list;
    // The first entry is the host itself, which the dialog must not list. The row data are indices
    // into this list and not row numbers, so the two rows carry 1 and 2.
    list.plugins = {Plugin("pelmora", "Vantorq", "", ""),
                    Plugin("Weather", "Ann & Bo", "ann@example.invalid", "https://weather.example.invalid/"),
                    Plugin("Notes", "Cy", "", "http://notes.example.invalid/")};
    CPluginsDlg dialog(Translator(), &list);
    std::vector<LPARAM> rows;
    User user([&]() {
        HWND w = FindDialog("Plug-ins");
        if (!w)
            return false;
        CGridCtrl grid(GetDlgItem(w, 331));
        for (auto it = grid.GetRows(GCNR_FIRST); it != CGridCtrl::RowIterator::End(); it.Next())
            rows.push_back(grid.GetRowData(*it));
        // The selected row's details.
        const int selected = grid.GetNextRow(GCNR_FIRSTSELECTED, 0);
        EXPECT_NE(selected, 0);
        if (selected) {
            const CPluginRecord shown = list.plugins[size_t(grid.GetRowData(selected))];
            EXPECT_EQ(Text(w, 332), CPluginsDlg::AuthorText(shown));
            EXPECT_EQ(Text(w, 248), CPluginsDlg::HomePageText(shown));
            EXPECT_EQ(Text(w, 249), shown.description);
        }
        // Uncheck "Notes", then Cancel.
        int columns[2] = {0, 0};
        // Yields the identifiers of the columns, which the calls on single cells need. The check
        // box sits in the first one.
        grid.GetColumns(2, columns);
        for (auto it = grid.GetRows(GCNR_FIRST); it != CGridCtrl::RowIterator::End(); it.Next())
            if (grid.GetRowData(*it) == 2)
                grid.SetCheck(*it, columns[0], false);
        // Posted, so the dialog ends only after this callback has returned.
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    // Cancel ends the dialog, yet the result is 1 and Notes is disabled: unchecking a row counts
    // as soon as it is done and is not taken back.
    EXPECT_EQ(dialog.DoModal(nullptr), 1);
    EXPECT_EQ(rows, (std::vector<LPARAM>{1, 2}));
    EXPECT_EQ(list.changes, (std::vector<size_t>{2}));
    EXPECT_FALSE(list.plugins[2].enabled);
    EXPECT_TRUE(list.plugins[1].enabled);
    EXPECT_EQ(boxes, (std::vector<std::string>{"The changes take effect when Pelmora starts again."}));
}

// The user of an About page: presses its plug-ins command, lets play act in
// the plug-ins dialog once and ends it with OK, then closes the sheet with OK.
struct PluginsDialogUser {
    const char* sheetCaption;
    int aboutIndex;
    std::function<void(HWND dialog)> play;
    // These two flags are the findings for the test to read afterwards. dialogSeen also steers the
    // steps below.
    bool commandEnabled = false;
    bool dialogSeen = false;
    int step = 0;

    // Runs once for each tick and does one step at a time. The first tick that finds the sheet
    // posts the command, the following ones wait for the dialog and answer it with OK, and when it
    // is gone again the sheet is closed. Only that last step returns true.
    bool operator()()
    {
        HWND sheet = FindDialog(sheetCaption);
        if (!sheet)
            return false;
        if (step == 0) {
            HWND about = Page(sheet, aboutIndex);
            commandEnabled = IsWindowEnabled(GetDlgItem(about, about::kPlugins)) != FALSE;
            // Has to be posted. The command opens a modal dialog, so a sent message would not
            // return before the dialog is closed, and this function, which closes it, would never
            // get its next turn.
            PostMessageA(about, WM_COMMAND, MAKEWPARAM(about::kPlugins, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(about, about::kPlugins)));
            step = 1;
            return false;
        }
        if (HWND dialog = FindDialog("Plug-ins")) {
            // The dialog may still be there at the next tick, since OK is only posted. The flag
            // keeps play from acting on it twice.
            if (!dialogSeen && play)
                play(dialog);
            dialogSeen = true;
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            return false;
        }
        // The command is on its way but the dialog is not open yet. Without this wait the sheet
        // would be closed too early.
        if (!dialogSeen)
            return false;
        Press(sheet, PSBTN_OK);
        return true;
    }
};

TEST_F(OptionsSheet, AboutPageOpensThePluginsDialog)
{
    FakePlugins list;
    list.plugins = {Plugin("Weather", "Ann", "", "https://weather.example.invalid/")};
    CAboutPage about(settings, Translator(), &list, folder);
    PluginsDialogUser player = {"Test sheet", 0, nullptr};
    // Passed by reference, because the test reads the flags from player afterwards. A copy would
    // keep them to itself.
    User user(std::ref(player));
    // The sheet gets pointers to the page's data, so the page object has to outlive the call.
    // RunSheet is not used here, since it brings its own user.
    const PROPSHEETPAGEA* pages[] = {&about.Page()};
    options::RunPropertySheet(nullptr, "Test sheet", pages, 1);
    EXPECT_TRUE(User::Done());
    EXPECT_TRUE(player.commandEnabled);
    EXPECT_TRUE(player.dialogSeen);
    EXPECT_TRUE(list.changes.empty());  // nothing unchecked: nothing changed, no message
    EXPECT_TRUE(boxes.empty());
}

// The bar's "options" command with the real services.
class OptionsCommand : public testing::Test, protected pmtest::HostServices {
protected:
    void SetUp() override
    {
        g_pSetLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesProc>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("User32.dll"), "SetLayeredWindowAttributes")));
        InitializeIControls();
        ASSERT_TRUE(LoadServices(pmtest::ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name())));
        // Both settings are written before the bar is created, so it starts without a tray icon
        // and without a check for updates.
        settings->SetInt(TRAY_ICON, 0);
        settings->SetInt(CHECK_FOR_UPDATES, 0);
        impl = CMainWnd::Impl::New();
        impl->Init(nullptr, settings.Get(), skins.Get(), translator.Get(), commands.Get(), nullptr, folder, false);
        bar = impl->Create(nullptr, configPath, configRoot, nullptr);
        ASSERT_TRUE(bar);
        // Lets the messages posted while the bar was created be handled before a test begins.
        pmtest::Pump(50);
    }
    void TearDown() override
    {
        // TearDown also runs when an ASSERT has ended SetUp early, so each part may be missing.
        // The window goes first, because its procedure may still need the object behind it.
        if (bar && IsWindow(bar))
            DestroyWindow(bar);
        if (impl)
            impl->ReleaseObject();
        MSG msg;
        // A WM_QUIT left in the queue of the thread would end the first message loop of the next
        // test at once.
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    CMainWnd::Impl* impl = nullptr;
    HWND bar = nullptr;
};

TEST_F(OptionsCommand, OpensTheFourPagesAndSavesAfterOkAndCancel)
{
    const std::string settingsFile = getSettingsFile(folder);
    for (int button : {PSBTN_OK, PSBTN_CANCEL}) {
        // Removed in each round, so the file found at the end was written by this round and is not
        // left over from the one before.
        DeleteFileA(settingsFile.c_str());
        std::vector<std::string> tabs;
        std::string version;
        HWND owner = nullptr;
        User user([&]() {
            HWND sheet = FindDialog("Pelmora Options");
            if (!sheet)
                return false;
            // Taken while the sheet exists; the handle is compared with the bar after the sheet
            // has closed.
            owner = GetWindow(sheet, GW_OWNER);
            HWND tab = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
            const int count = int(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char text[64] = "";
                TCITEMA item = {};
                item.mask = TCIF_TEXT;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                SendMessageA(tab, TCM_GETITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
                tabs.push_back(text);
            }
            // Page 3 is the last of the four. Selecting it creates its window, without which there
            // would be no version text to read.
            version = Text(Page(sheet, 3), 244);
            Press(sheet, button);
            return true;
        });
        // Returns only after the sheet is closed, so all that the user collected is complete for
        // the checks that follow.
        EXPECT_TRUE(impl->OnCommand("options"));
        EXPECT_TRUE(User::Done());
        EXPECT_EQ(tabs, (std::vector<std::string>{"General", "Appearance", "Internet", "About"})) << button;
        EXPECT_EQ(version, "Version 1.04 build 75");
        EXPECT_EQ(owner, bar);
        EXPECT_TRUE(pmtest::FileExists(settingsFile)) << button;
    }
}

TEST_F(OptionsCommand, ASkinPreviewWithoutAnAlertManagerIsOnlyLogged)
{
    const std::string log = folder + "\\pelmora.log";
    // The log goes to a file in the test's own folder for this one call and back to its usual path
    // before anything is checked, so a failure cannot leave it redirected.
    CLog::redirect(log);
    impl->ChangeSkin("blue");
    CLog::redirect(CLog::path());
    EXPECT_NE(pmtest::ReadText(log).find("Preview alert not shown: no alert manager"), std::string::npos);
    EXPECT_TRUE(IsWindow(bar));
}

// The bar's "options" command over a real panels manager with the test plug-ins.
class OptionsWithPlugins : public testing::Test, protected pmtest::HostServices {
protected:
    void SetUp() override
    {
        InitializeIControls();
        ASSERT_TRUE(LoadServices(pmtest::ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name())));
        settings->SetInt(TRAY_ICON, 0);
        settings->SetInt(CHECK_FOR_UPDATES, 0);
        // This descriptor has a full info block, while the next gives only an author and a class
        // name. Both forms have to appear in the list.
        AddPlugin("weather", "<plugin compatible='75' path='weather.dll'><info author='Ann' email='ann@example.invalid' "
                             "homepage='https://weather.example.invalid/' description='Rain or shine'>"
                             "<panel class='weatherpanel' caption='Weather'/></info></plugin>");
        AddPlugin("notes", "<plugin compatible='75' path='notes.dll' register='notepanel' out-author='Cy'/>");
        panels = std::make_shared<CPanelsManager>(static_cast<ITranslator*>(translator.Get()), folder + "\\install",
                                                  folder, false);
        // The window is created through the host object, so the panels manager passed to Init is
        // the one the options sheet shows.
        ASSERT_EQ(S_OK, comkit::Object<CMainWnd>::Create(&host));
        host->Init(settings.Get(), skins.Get(), translator.Get(), commands.Get(), panels, folder, false);
        bar = host->GetImpl()->Create(host, configPath, configRoot, nullptr);
        ASSERT_TRUE(bar);
        pmtest::Pump(50);
        SetMessageBoxHandler([this](CMessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(MessageBoxHandler());
        if (bar && IsWindow(bar))
            DestroyWindow(bar);
        // The order matters: the window is gone before the host shuts down, the plug-ins are
        // unloaded after that, and the reference to the host is given back last.
        if (host)
            host->Shutdown();
        if (panels && panels->GetPluginCount())
            panels->Unload();
        if (host)
            host->Release();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    // Builds one folder per plug-in from the same test library, copied under the name that the
    // path in the descriptor gives. Descriptor, library and folder share the name, which the check
    // of the paths relies on.
    void AddPlugin(const std::string& name, const std::string& descriptor)
    {
        const std::string dir = folder + "\\plugins\\" + name;
        createDirectories(dir);
        CopyFileA((pmtest::TestBinDir() + "\\pmtest_plugin.dll").c_str(), (dir + "\\" + name + ".dll").c_str(), FALSE);
        pmtest::WriteText(dir + "\\" + name + ".pmplugin", descriptor);
    }

    std::shared_ptr<CPanelsManager> panels;
    comkit::Object<CMainWnd>* host = nullptr;
    HWND bar = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(OptionsWithPlugins, TheAboutPageListsThePluginsAndAnUncheckedOneIsDisabledAtTheNextStart)
{
    std::vector<std::string> names, paths;
    std::string author, homePage, description;
    PluginsDialogUser player = {"Pelmora Options", 3, [&](HWND dialog) {
        HWND gridWindow = GetDlgItem(dialog, 331);
        CGridCtrl grid(gridWindow);
        int columns[2] = {0, 0};
        grid.GetColumns(2, columns);
        for (auto it = grid.GetRows(GCNR_FIRST); it != CGridCtrl::RowIterator::End(); it.Next()) {
            // The row data are indices of the manager, so the plug-in of a row is found even if
            // the rows stand in another order.
            const CPluginWrapperPtr plugin = panels->GetPlugin(int(grid.GetRowData(*it)));
            names.push_back(plugin ? plugin->GetName() : "?");
            paths.push_back(grid.GetItemText(*it, columns[1]));
            if (names.back() == "weather") {
                // The row with the caret is deselected first, so weather is the only selected row
                // and the details below can belong to no other.
                grid.SelectRow(grid.GetCaretRow(), false);
                grid.SelectRow(*it, true);
                // The dialog learns of a new selection from this notification, so the test sends
                // it and the details are up to date before they are read.
                NMHDR changed = {gridWindow, 331, UINT(GCN_SELCHANGED)};
                SendMessageA(dialog, WM_NOTIFY, 331, reinterpret_cast<LPARAM>(&changed));
            }
            if (names.back() == "notes")
                grid.SetCheck(*it, columns[0], false);
        }
        // Read after the loop, when weather is selected wherever its row stands.
        author = Text(dialog, 332);
        homePage = Text(dialog, 248);
        description = Text(dialog, 249);
        pmtest::SaveScreenshot(folder + "\\plugins.png", dialog);
    }};
    User user(std::ref(player));
    EXPECT_TRUE(host->GetImpl()->OnCommand("options"));
    EXPECT_TRUE(User::Done());
    EXPECT_TRUE(player.commandEnabled);
    ASSERT_TRUE(player.dialogSeen);

    // Every plug-in of the manager but the host's own entry, with its descriptor.
    std::string listed;
    // Serves only the message of a failed count, which then names the plug-ins that were found.
    for (int i = 0; i < panels->GetPluginCount(); ++i)
        listed += panels->GetPlugin(i)->GetPath() + ";";
    ASSERT_EQ(panels->GetPluginCount(), 3) << listed;
    // The host's entry is last here, while the list of the fake has it first, so leaving it out
    // cannot depend on its position.
    EXPECT_EQ(panels->GetPlugin(2)->GetName(), "pelmora");
    // The order of the rows is not promised, so the names are compared sorted. The paths are
    // compared with the unsorted names because both were collected row by row.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"notes", "weather"}));
    for (size_t i = 0; i < names.size() && i < paths.size(); ++i)
        EXPECT_EQ(paths[i], folder + "\\plugins\\" + names[i] + "\\" + names[i] + ".pmplugin");
    EXPECT_EQ(author, "Ann <a href=\"mailto:ann@example.invalid\">(ann@example.invalid)</a>");
    EXPECT_EQ(homePage, "<a href=\"https://weather.example.invalid/\">https://weather.example.invalid/</a>");
    EXPECT_EQ(description, "Rain or shine");
    EXPECT_EQ(boxes, (std::vector<std::string>{"The changes take effect when Pelmora starts again."}));

    // Nothing is unloaded now; the next start skips the unchecked plug-in.
    for (int i = 0; i < panels->GetPluginCount(); ++i)
        EXPECT_EQ(panels->GetPlugin(i)->IsEnabled(), panels->GetPlugin(i)->GetName() != "notes") << i;
    // The class of the unchecked plug-in can still be found, so panels in use keep working until
    // the program ends.
    EXPECT_TRUE(panels->FindClass("notepanel"));
    panels->Unload();
    // The file has one line, the name, a dot and 75, closed with a carriage return and a line
    // feed. weather stayed checked and must not appear.
    EXPECT_EQ(pmtest::ReadText(folder + "\\plugins.disabled"), "notes.75\r\n");
}

}  // namespace
