// The bar with real panels of the tile test plug-in in its root panel: closing
// saves them while their windows exist and only then takes the windows down,
// and skin changes and other settings changes reach every panel in order.
#include <gtest/gtest.h>
#include <pmutils/Paths.h>
#include <pmutils/XML.h>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "MainWnd.h"
#include "MainWndImpl.h"
#include "PanelsManager.h"
#include "Startup.h"
#include "XmlNode.h"
#include "menu_pick.h"
#include "panels_support.h"
#include "pmtest.h"
#include "pmtest_host.h"

namespace {

// Takes every pending WM_QUIT off the thread's queue. The closing test calls it before each
// ending, so the quit message it finds afterwards can only come from that ending.
void DrainQuit()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// The lines of a text file.
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(pmtest::ReadText(path));
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at '\n' only, so a CRLF file leaves '\r' at the end of each line and the
        // exact comparisons in IndexOf and CountOf would miss.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Where a line is in a list (the size when it is not there).
size_t IndexOf(const std::vector<std::string>& lines, const std::string& line)
{
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Where the first line holding the text is (the size when none does).
size_t IndexHolding(const std::vector<std::string>& lines, const std::string& text)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos)
            return i;
    return lines.size();
}

// Counts whole-line matches only; a line that merely contains the text is left to IndexHolding.
size_t CountOf(const std::vector<std::string>& lines, const std::string& line)
{
    return size_t(std::count(lines.begin(), lines.end(), line));
}

// Stages an installation whose plug-in registers two panels and writes what it is told to a
// ".told" file beside its DLL. The tests check the bar by reading that file, so it is deleted
// wherever a count has to start afresh.
class BarWithPanels : public testing::Test, protected pmtest::HostServices {
protected:
    // Also called from inside the closing test to build a new bar, so it must work on folders and
    // files that an earlier run left behind. The settings file is written before it is opened as
    // the user's node, and the host gets its services in Init before the window is created.
    void SetUp() override
    {
        g_pSetLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesProc>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("User32.dll"), "SetLayeredWindowAttributes")));
        folders.reset(new paneltest::Folders(testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_TRUE(LoadServices(folders->config));
        settings->SetInt(TRAY_ICON, 0);
        settings->SetInt(MONITOR, -1);
        createDirectories(folders->install + "\\plugins\\probe");
        dll = folders->install + "\\plugins\\probe\\probe.dll";
        // A bar made again in the same test finds the plug-in still loaded.
        if (!fileExists(dll))
            ASSERT_TRUE(CopyFileA((pmtest::TestBinDir() + "\\pmtile_plugin.dll").c_str(), dll.c_str(), FALSE));
        // Old lines would break the checks at the end of SetUp, which expect exactly one "Create"
        // line for each panel.
        DeleteFileA((dll + ".told").c_str());
        folders->Descriptor("install\\plugins\\probe", "probe",
                            "<plugin compatible='75' path='probe.dll' register='alphapanel;betapanel'/>");
        // The classes must match the names registered in the descriptor above. Their order,
        // alphapanel before betapanel, is the one the saved layout is compared with later.
        ASSERT_TRUE(pmtest::WriteText(getSettingsFile(folders->config),
                                      "<?xml version=\"1.0\"?>\n<config><settings/><pelmora>"
                                      "<panel class=\"alphapanel\"/><panel class=\"betapanel\"/></pelmora></config>"));
        std::string error;
        ASSERT_TRUE(OpenXmlNode(user.Out(), getSettingsFile(folders->config), error)) << error;
        panels = std::make_shared<CPanelsManager>(static_cast<ITranslator*>(translator.Get()), folders->install,
                                                  folders->config, false);
        ASSERT_EQ(S_OK, comkit::Object<CMainWnd>::Create(&host));
        host->Init(settings.Get(), skins.Get(), translator.Get(), commands.Get(), panels, folders->config, false);
        ASSERT_TRUE(host->GetImpl());
        impl = host->GetImpl();
        bar = impl->Create(host, configPath, configRoot, user.get());
        ASSERT_TRUE(bar);
        pmtest::Pump(50);
        ASSERT_EQ(1u, CountOf(Lines(Told()), "Create alphapanel")) << pmtest::ReadText(Told());
        ASSERT_EQ(1u, CountOf(Lines(Told()), "Create betapanel"));
    }

    // Runs at the end of each test and also between the cases of the closing test. The window goes
    // first, then the host's objects, and last any quit message that the window posted.
    void TearDown() override
    {
        if (bar && IsWindow(bar))
            DestroyWindow(bar);
        // The host stays null when SetUp stops early. Once it is set, panels is set too, because
        // SetUp makes the panels manager first. Shutdown closes the panel objects, so it comes
        // before the manager's Unload.
        if (host) {
            host->Shutdown();
            panels->Unload();
            host->Release();
        }
        DrainQuit();
    }

    std::string Told() const { return dll + ".told"; }
    // What the panels were told of settings and events since the last call.
    std::vector<std::string> TakeNotifications()
    {
        // Only lines with one of the two prefixes are returned, in file order. Deleting the file
        // afterwards also drops the others, such as "Create" or "Save" lines.
        std::vector<std::string> out;
        for (const std::string& line : Lines(Told()))
            if (line.compare(0, 9, "Settings ") == 0 || line.compare(0, 6, "Event ") == 0)
                out.push_back(line);
        DeleteFileA(Told().c_str());
        return out;
    }

    paneltest::BoxRecorder boxes;
    std::unique_ptr<paneltest::Folders> folders;
    std::string dll;
    pm::CXmlNodePtr user;
    // Shared with the host through Init; the fixture's own reference lets TearDown call Unload
    // after the host has shut down.
    std::shared_ptr<CPanelsManager> panels;
    comkit::Object<CMainWnd>* host = nullptr;
    // Borrowed from the host and never released here; SetUp fetches it again for each new host.
    CMainWnd::Impl* impl = nullptr;
    // Null tells the closing test that the last case used up its bar and a new one is needed.
    HWND bar = nullptr;
};

}  // namespace

TEST_F(BarWithPanels, ClosingSavesThePanelsOnceWhileTheirWindowsExist)
{
    // However the bar ends, the layout is written while the panels' windows
    // still exist, and once.
    enum How { kExit, kClose, kWmClose, kDestroy };
    struct Case { const char* what; How how; bool logged; } cases[] = {
        {"exit", kExit, true},
        {"close", kClose, true},
        {"WM_CLOSE", kWmClose, false},
        {"DestroyWindow", kDestroy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case uses the bar from SetUp, later ones build their own. The old host was
        // already shut down at the end of its case, so Shutdown runs twice on it. Clearing the
        // pointer after its release keeps a SetUp that fails early from leaving it to be released
        // again.
        if (!bar) {
            TearDown();
            host = nullptr;
            SetUp();
        }
        // Drops the "Create" lines from SetUp, so everything read below was written during this
        // ending.
        DeleteFileA(Told().c_str());
        paneltest::LogCapture log;
        DrainQuit();
        switch (c.how) {
        case kExit: EXPECT_TRUE(impl->OnCommand("exit")); break;
        case kClose: EXPECT_TRUE(impl->OnCommand("close")); break;
        // Sent rather than posted: the window procedure has finished when the call returns, so the
        // window can be checked at once without pumping.
        case kWmClose: SendMessageA(bar, WM_CLOSE, 0, 0); break;
        case kDestroy: DestroyWindow(bar); break;
        }
        EXPECT_FALSE(IsWindow(bar));
        MSG quit;
        EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));

        const std::vector<std::string> told = Lines(Told());
        // A missing line has the index told.size(), so min still finds the other panel's line, and
        // the next check fails only if both are missing. With the lines Save alpha, Save beta,
        // Destroy alpha, Destroy beta, firstDestroy is 2 and the saves are at 0 and 1; a missing
        // save would give 4 and fail.
        const size_t firstDestroy = std::min(IndexOf(told, "Destroy alphapanel"), IndexOf(told, "Destroy betapanel"));
        ASSERT_LT(firstDestroy, told.size()) << pmtest::ReadText(Told());
        EXPECT_EQ(1u, CountOf(told, "Save alphapanel")) << pmtest::ReadText(Told());
        EXPECT_EQ(1u, CountOf(told, "Save betapanel"));
        EXPECT_LT(IndexOf(told, "Save alphapanel"), firstDestroy);
        EXPECT_LT(IndexOf(told, "Save betapanel"), firstDestroy);

        // The commands say so in the log; the window's own end does not.
        EXPECT_EQ(c.logged, IndexHolding(log.Lines(), "OnClosePelmora") < log.Lines().size());

        CXMLFile saved;
        int status = 0;
        std::string error;
        ASSERT_TRUE(saved.Load(getSettingsFile(folders->config), status, error)) << error;
        // Reads the layout back from disk. Children other than "panel" are skipped, and a panel
        // without a class gives an empty string, which fails the comparison.
        EXPECT_EQ((std::vector<std::string>{"alphapanel", "betapanel"}), [&] {
            std::vector<std::string> classes;
            IXmlElementPtr layout = saved.get("pelmora");
            for (size_t i = 0; layout && i < layout->getChildCount(); ++i)
                if (layout->getChild(i)->getNameA() == "panel")
                    classes.push_back(layout->getChild(i)->getAttrDefA("class", ""));
            return classes;
        }());

        // The panel objects are closed when the host lets its window object go.
        EXPECT_EQ(0u, CountOf(Lines(Told()), "Close alphapanel"));
        host->Shutdown();
        EXPECT_EQ(1u, CountOf(Lines(Told()), "Close alphapanel"));
        EXPECT_EQ(1u, CountOf(Lines(Told()), "Close betapanel"));
        bar = nullptr;
    }
}

// Runs one change after another on the same bar and compares the exact lines the panels were told,
// so a missing, extra or reordered notification fails.
TEST_F(BarWithPanels, SkinAndSettingsChangesReachEveryPanelInOrder)
{
    const std::string ocean = pmtest::Fixture("skin\\ocean\\ocean.xml");
    const std::vector<std::string> skinTold = {"Settings alphapanel 2", "Settings betapanel 2"};
    // Both panels get their settings change before either gets the event: withTest(1) is the two
    // "Settings" lines, then "Event alphapanel 8 1" and "Event betapanel 8 1".
    auto withTest = [&](int value) {
        std::vector<std::string> lines = skinTold;
        lines.push_back("Event alphapanel 8 " + std::to_string(value));
        lines.push_back("Event betapanel 8 " + std::to_string(value));
        return lines;
    };
    // The order of the cases matters: the preview is ended before a skin is set for good, and the
    // missing package skin comes after ocean to show that it does not replace the name in the
    // settings. A missing skin still notifies both panels, but also shows one message box. The 5
    // in the last case is the two flags passed, combined.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> told;
        size_t boxes;
    } cases[] = {
        {"preview", [&] { impl->ChangeSkin(ocean); }, withTest(1), 0},
        {"preview of a missing skin", [&] { impl->ChangeSkin("no such skin"); }, withTest(1), 1},
        {"end of the preview", [&] { impl->ReloadSkin(); }, withTest(0), 0},
        {"a package's skin", [&] { impl->SetSkin(ocean); }, skinTold, 0},
        {"a package's missing skin", [&] { impl->SetSkin("no such skin"); }, skinTold, 1},
        {"language and transparency", [&] { impl->SettingsChanged(SC_LANGUAGE | SC_TRANSPARENCY); },
         {"Settings alphapanel 5", "Settings betapanel 5"}, 0},
    };
    // Discards what the panels were told while the bar was being created.
    TakeNotifications();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.boxes.clear();
        c.act();
        // A preview ends by itself through this timer; if it fired later, its notifications would
        // be counted in another case. Where no timer is running the call has no effect.
        KillTimer(bar, kSkinPreviewTimer);
        EXPECT_EQ(c.told, TakeNotifications());
        EXPECT_EQ(c.boxes, boxes.boxes.size());
    }
    // The package's skin is the one the settings name from now on.
    EXPECT_EQ("ocean", pm::CGlobalSettingsPtr(settings.Get()).GetString(SKIN_NAME));
}

namespace {

// The shown children of the bar of a window class, from the top of the bar down.
std::vector<HWND> ShownChildren(HWND bar, const char* windowClass)
{
    std::vector<HWND> found;
    for (HWND c = GetWindow(bar, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char name[64] = "";
        GetClassNameA(c, name, sizeof name);
        if (lstrcmpA(name, windowClass) == 0 && IsWindowVisible(c))
            found.push_back(c);
    }
    // GetWindow walks the children in z-order, which says nothing about their position, so they
    // are sorted by their top edge on the screen.
    std::sort(found.begin(), found.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    return found;
}

// The messages are sent, so a menu opened by the click runs its own loop inside this call, and
// Click returns only when that menu has closed.
void Click(HWND window)
{
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

}  // namespace

TEST_F(BarWithPanels, StartButtonCaptionAndScrollButtonsAnswerClicks)
{
    // The scroll buttons have the same window class but are hidden while everything fits, so only
    // the start button is found.
    const std::vector<HWND> buttons = ShownChildren(bar, "class CSkinButtonImpl");
    const std::vector<HWND> captions = ShownChildren(bar, "class CTextOutputImpl");
    ASSERT_EQ(1u, buttons.size()) << "only the start button: nothing to scroll yet";
    ASSERT_FALSE(captions.empty());
    RECT start;
    GetWindowRect(buttons[0], &start);
    INT toggle = 0, hide = 0;
    commands->GetCommandId(comkit::Bstr("togglepelmora"), &toggle);
    commands->GetCommandId(comkit::Bstr("hidepelmora"), &hide);

    // The start menu: the bar's menu for its auto-hide state, below the button.
    struct Case { const char* what; HWND clicked; int autohide; INT offered; } cases[] = {
        {"start button", buttons[0], 0, hide},
        {"start caption", captions[0], 0, hide},
        {"start button, auto-hiding", buttons[0], 1, toggle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The value is only stored, without applying the window settings; the menu has to follow
        // it at the moment of the click.
        settings->SetInt(AUTOHIDE, c.autohide);
        MenuPick pick;
        pick.manager = commands.Get();
        // The timer must run before the click, because Click blocks while the menu is open and
        // only the timer can then read and close it.
        const UINT_PTR timer = pick.Start();
        Click(c.clicked);
        MenuPick::Stop(timer);
        ASSERT_TRUE(pick.shown);
        EXPECT_EQ(1, pick.count) << "one click, one menu";
        EXPECT_NE(pick.ids.end(), std::find(pick.ids.begin(), pick.ids.end(), c.offered));
        EXPECT_EQ(start.bottom, pick.where.top);
    }
    settings->SetInt(AUTOHIDE, 0);

    // Enough panels to scroll: the scroll buttons move the root panel by 50
    // pixels, never above its top.
    comkit::ComPtr<IGroupPanel> group = impl->RootGroup();
    ASSERT_TRUE(group);
    // The panels are added first and laid out once by ArrangePanels, which brings up the scroll
    // buttons.
    for (int i = 0; i < 30; ++i)
        group->AddPanel("alphapanel");
    impl->ArrangePanels();
    const std::vector<HWND> all = ShownChildren(bar, "class CSkinButtonImpl");
    ASSERT_EQ(3u, all.size()) << "the start button and the two scroll buttons";
    // Sorted from the top, all[0] is the start button, all[1] scrolls up and all[2] down. Each
    // position builds on the one before: 0 to 50 to 100, back to 50 and 0, and a further click up
    // stays at 0.
    struct Scroll { HWND button; int pos; } scrolls[] = {{all[2], 50}, {all[2], 100}, {all[1], 50}, {all[1], 0}, {all[1], 0}};
    for (const Scroll& s : scrolls) {
        Click(s.button);
        EXPECT_EQ(s.pos, impl->GetRootWrapper()->GetScrollPos());
    }
}
