// The bar as a real window under the test display (1280 x 1024): class and
// styles, docking at both edges, floating, transparency, z-order, title, the
// shell's and the tray icon's notifications, the width drag and auto-hide.
#include <gtest/gtest.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/XML.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "CommandManager.h"
#include "GeneralSettings.h"
#include "MainWnd.h"
#include "MainWndImpl.h"
#include "SettingsFiles.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "Startup.h"
#include "TranslatorImpl.h"
#include "XmlNode.h"
#include "pmtest.h"
#include "menu_pick.h"
#include "pmtest_host.h"

namespace {

RECT WindowRect(HWND w)
{
    RECT r = {};
    GetWindowRect(w, &r);
    return r;
}

std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Drops what a destroyed bar posted (its quit message) so later tests pump normally.
void DrainQuit()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Whether window a lies above window b in the z-order.
bool IsAbove(HWND a, HWND b)
{
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == a)
            return true;
        if (w == b)
            return false;
    }
    return false;
}

// Pumps like pmtest::Pump and counts the auto-hide polls the bar received.
int AutoHidePollsWhilePumping(HWND bar, DWORD ms)
{
    int polls = 0;
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == bar && msg.wParam == kAutoHideTimer)
                ++polls;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
    return polls;
}

class MainWindow : public testing::Test, protected pmtest::HostServices {
protected:
    void SetUp() override
    {
        // What the process entry does at start-up.
        g_pSetLayeredWindowAttributes = reinterpret_cast<SetLayeredWindowAttributesProc>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("User32.dll"), "SetLayeredWindowAttributes")));
        ASSERT_TRUE(LoadServices(pmtest::ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name())));
        Set(TRAY_ICON, 0);
        Set(MONITOR, -1);

        boxes.clear();
        SetMessageBoxHandler([this](CMessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
        animations.clear();
        SetAnimateHandler([this](const CAnimateRequest& r) {
            animations.push_back(r.flags);
            // What the animation would leave behind, at once.
            ShowWindow(r.window, (r.flags & AW_HIDE) ? SW_HIDE : SW_SHOWNA);
            return TRUE;
        });
    }

    void TearDown() override
    {
        Close();
        SetMessageBoxHandler(MessageBoxHandler());
        SetAnimateHandler(AnimateHandler());
    }

    void Set(int param, int value) { settings->SetInt(static_cast<EGlobalParam>(param), value); }
    int Get(int param)
    {
        int v = 0;
        settings->GetInt(static_cast<EGlobalParam>(param), &v);
        return v;
    }
    void SetText(int param, const std::string& value)
    {
        settings->SetString(static_cast<EGlobalParam>(param), comkit::Bstr(value));
    }

    HWND Open()
    {
        impl = CMainWnd::Impl::New();
        EXPECT_TRUE(impl);
        if (!impl)
            return nullptr;
        impl->Init(nullptr, settings.Get(), skins.Get(), translator.Get(), commands.Get(), nullptr, folder, false);
        bar = impl->Create(nullptr, configPath, configRoot, nullptr);
        pmtest::Pump(50);
        return bar;
    }

    // A bar 160 pixels wide that hides to a strip of the given width after short
    // delays, without animation, opened with the cursor away from the edges.
    HWND OpenAutoHidden(int stripWidth)
    {
        Set(WINDOW_WIDTH, 160);
        Set(AUTOHIDE, 1);
        Set(AUTOHIDE_WIDTH, stripWidth);
        Set(AUTOHIDE_HIDE_DELAY, 100);
        Set(AUTOHIDE_SHOW_DELAY, 100);
        Set(AUTOHIDE_ANIMATION, 0);
        SetCursorPos(300, 500);
        return Open();
    }

    void Close()
    {
        if (bar && IsWindow(bar))
            DestroyWindow(bar);
        bar = nullptr;
        if (impl)
            impl->ReleaseObject();
        impl = nullptr;
        DrainQuit();
    }

    bool Command(const char* name) { return impl->OnCommand(name); }

    CMainWnd::Impl* impl = nullptr;
    HWND bar = nullptr;
    std::vector<std::string> boxes;
    std::vector<DWORD> animations;
};

}  // namespace

TEST_F(MainWindow, ClassStylesAndShownWithoutActivation)
{
    struct { int onTop; bool topmost; } cases[] = {{1, true}, {0, false}, {-1, false}};
    for (auto& c : cases) {
        // Another window has the focus; the bar must not take it.
        HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 200, 100,
                                     nullptr, nullptr, nullptr, nullptr);
        SetForegroundWindow(other);
        pmtest::Pump(50);
        Set(ALWAYS_ON_TOP, c.onTop);
        ASSERT_TRUE(Open());
        char name[64] = {};
        GetClassNameA(bar, name, sizeof(name));
        EXPECT_STREQ("PelmoraWndv10", name);
        EXPECT_EQ(bar, FindWindowA("PelmoraWndv10", nullptr));
        EXPECT_TRUE(GetClassLongA(bar, GCL_STYLE) & CS_GLOBALCLASS);
        const LONG style = GetWindowLongA(bar, GWL_STYLE);
        const LONG ex = GetWindowLongA(bar, GWL_EXSTYLE);
        EXPECT_TRUE(style & WS_POPUP);
        EXPECT_TRUE(style & WS_CLIPCHILDREN);
        EXPECT_FALSE(style & WS_CAPTION);
        EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
        EXPECT_EQ(c.topmost, (ex & WS_EX_TOPMOST) != 0) << c.onTop;
        EXPECT_TRUE(IsWindowVisible(bar));
        EXPECT_NE(bar, GetForegroundWindow()) << c.onTop;
        EXPECT_NE(bar, GetActiveWindow()) << c.onTop;
        EXPECT_TRUE(impl->IsCreated());
        Close();
        DestroyWindow(other);
    }
}

TEST_F(MainWindow, DocksAtBothEdgesAtTheWindowWidth)
{
    struct { int edge; int width; RECT expected; } cases[] = {
        {1, 160, {1120, 0, 1280, 1024}},
        {0, 160, {0, 0, 160, 1024}},
        {1, 230, {1050, 0, 1280, 1024}},
        {0, 90, {0, 0, 90, 1024}},
    };
    for (auto& c : cases) {
        Set(SCREEN_EDGE, c.edge);
        Set(WINDOW_WIDTH, c.width);
        ASSERT_TRUE(Open());
        EXPECT_EQ(RectText(c.expected), RectText(WindowRect(bar))) << c.edge << " " << c.width;
        // Docked: no title unless forced.
        char title[32] = "x";
        GetWindowTextA(bar, title, sizeof(title));
        EXPECT_STREQ("", title);
        Close();
    }
}

TEST_F(MainWindow, TitleRule)
{
    struct { int edge, force; const char* title; } cases[] = {
        {1, 0, ""}, {1, 1, "Pelmora"}, {0, 5, "Pelmora"}, {2, 0, "Pelmora"}, {2, 1, "Pelmora"},
    };
    for (auto& c : cases) {
        Set(SCREEN_EDGE, c.edge);
        Set(FORCE_WINDOW_TITLE, c.force);
        ASSERT_TRUE(Open());
        char title[32] = "x";
        GetWindowTextA(bar, title, sizeof(title));
        EXPECT_STREQ(c.title, title) << c.edge << " " << c.force;
        Close();
    }
}

TEST_F(MainWindow, FloatsAtTheSavedRectangleAndLocksItsFrame)
{
    Set(SCREEN_EDGE, 2);
    Set(LOCK_WINDOW, 0);
    SetText(WINDOW_POS, "300,200,520,900");
    ASSERT_TRUE(Open());
    EXPECT_EQ("300,200,520,900", RectText(WindowRect(bar)));
    const DWORD frame = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;
    EXPECT_EQ(frame, GetWindowLongA(bar, GWL_STYLE) & frame);

    EXPECT_TRUE(Command("lockWindow"));
    EXPECT_EQ(1, Get(LOCK_WINDOW));
    EXPECT_EQ(0u, GetWindowLongA(bar, GWL_STYLE) & frame);
    EXPECT_EQ("300,200,520,900", RectText(WindowRect(bar)));
    EXPECT_TRUE(Command("lockWindow"));
    EXPECT_EQ(frame, GetWindowLongA(bar, GWL_STYLE) & frame);

    // The rectangle is stored when the window goes.
    MoveWindow(bar, 310, 220, 240, 500, TRUE);
    Close();
    EXPECT_EQ("310,220,550,720", RectText(settings->GetWindowPos()));

    // A tiny or lost rectangle is made usable (frameless, so the system's
    // smallest captioned window does not get in the way).
    Set(LOCK_WINDOW, 1);
    SetText(WINDOW_POS, "1270,1015,1290,1020");
    ASSERT_TRUE(Open());
    EXPECT_EQ("1180,824,1280,1024", RectText(WindowRect(bar)));
}

TEST_F(MainWindow, TheLayoutFillsTheClientArea)
{
    // Docked and framed or frameless floating, the panel area reaches the
    // client area's bottom and is no wider than it.
    struct { int edge, lock; } cases[] = {{1, 0}, {0, 0}, {2, 0}, {2, 1}};
    for (auto& c : cases) {
        Set(SCREEN_EDGE, c.edge);
        Set(LOCK_WINDOW, c.lock);
        SetText(WINDOW_POS, "300,200,520,900");
        ASSERT_TRUE(Open());
        RECT client;
        GetClientRect(bar, &client);
        const appbar::Place& panel = impl->GetLayout().panel;
        ASSERT_TRUE(panel.visible) << c.edge << " " << c.lock;
        EXPECT_EQ(client.bottom, panel.y + panel.cy) << c.edge << " " << c.lock;
        EXPECT_GE(client.right, panel.x + panel.cx) << c.edge << " " << c.lock;
        EXPECT_LE(client.right - 10, panel.x + panel.cx) << c.edge << " " << c.lock;
        Close();
    }
}

TEST_F(MainWindow, LockWindowLeavesADockedFrameAlone)
{
    Set(SCREEN_EDGE, 1);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Command("lockWindow"));
    EXPECT_EQ(1, Get(LOCK_WINDOW));
    EXPECT_EQ(0u, GetWindowLongA(bar, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_SYSMENU));
}

TEST_F(MainWindow, TransparencyIsReadBackFromTheLayeredWindow)
{
    ASSERT_TRUE(Open());
    EXPECT_FALSE(GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_LAYERED);
    struct { int transparency; bool layered; BYTE alpha; } cases[] = {
        {50, true, 127}, {100, true, 0}, {10, true, 229}, {0, false, 0}, {250, true, 0}, {-40, false, 0},
    };
    for (auto& c : cases) {
        Set(TRANSPARENCY, c.transparency);
        impl->ApplyWindowSettings();
        const bool layered = (GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
        EXPECT_EQ(c.layered, layered) << c.transparency;
        if (layered) {
            BYTE alpha = 1;
            DWORD flags = 0;
            COLORREF key = 1;
            ASSERT_TRUE(GetLayeredWindowAttributes(bar, &key, &alpha, &flags));
            EXPECT_EQ(c.alpha, alpha) << c.transparency;
            EXPECT_TRUE(flags & LWA_ALPHA);
        }
    }
}

TEST_F(MainWindow, WithoutTheLayeredWindowFunctionTheBarStaysOpaque)
{
    g_pSetLayeredWindowAttributes = nullptr;
    Set(TRANSPARENCY, 50);
    ASSERT_TRUE(Open());
    EXPECT_FALSE(GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_LAYERED);
}

TEST_F(MainWindow, ZOrderAfterTheOptions)
{
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 900, 100, 300, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    Set(ALWAYS_ON_TOP, 1);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(IsAbove(bar, other));

    // Plain: leaves the top-most band but is not sent below everything.
    Set(ALWAYS_ON_TOP, 0);
    impl->ApplyWindowSettings();
    EXPECT_FALSE(GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsAbove(bar, other));

    Set(ALWAYS_ON_TOP, -1);
    impl->ApplyWindowSettings();
    EXPECT_TRUE(IsAbove(other, bar));
    // At the bottom the bar keeps to the work area.
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.bottom, WindowRect(bar).bottom);

    Set(ALWAYS_ON_TOP, 1);
    impl->ApplyWindowSettings();
    EXPECT_TRUE(GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    DestroyWindow(other);
}

TEST_F(MainWindow, ShellNotifications)
{
    Set(ALWAYS_ON_TOP, 1);
    Set(WINDOW_WIDTH, 160);
    ASSERT_TRUE(Open());
    HWND game = CreateWindowExA(0, "STATIC", "fullscreen", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024, nullptr,
                                nullptr, nullptr, nullptr);
    SetForegroundWindow(game);
    pmtest::Pump(50);

    // A full-screen window opens: the bar goes behind it.
    SendMessageA(bar, WM_USER + 100, ABN_FULLSCREENAPP, 1);
    EXPECT_FALSE(GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsAbove(game, bar));
    // It closes: the bar is on top again.
    SendMessageA(bar, WM_USER + 100, ABN_FULLSCREENAPP, 0);
    EXPECT_TRUE(GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_TOPMOST);
    DestroyWindow(game);

    // The shell moved the bars around: it docks again at its current width.
    MoveWindow(bar, 400, 300, 120, 200, TRUE);
    SendMessageA(bar, WM_USER + 100, ABN_POSCHANGED, 0);
    EXPECT_EQ("1160,0,1280,1024", RectText(WindowRect(bar)));

    // Unknown notifications change nothing.
    SendMessageA(bar, WM_USER + 100, 77, 0);
    EXPECT_EQ("1160,0,1280,1024", RectText(WindowRect(bar)));
}

TEST_F(MainWindow, AFullScreenDesktopGoesRightBehindTheBar)
{
    // When the desktop itself is in front, the bar is not sent to the bottom:
    // the desktop window is put right behind it.
    pmtest::RegisterWindowClass("WorkerW");
    Set(ALWAYS_ON_TOP, 0);
    ASSERT_TRUE(Open());
    HWND desktop = CreateWindowExA(0, "WorkerW", "", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_TRUE(desktop);
    SetForegroundWindow(desktop);
    pmtest::Pump(50);
    ASSERT_EQ(desktop, GetForegroundWindow());
    ASSERT_TRUE(IsAbove(desktop, bar));

    SendMessageA(bar, WM_USER + 100, ABN_FULLSCREENAPP, 1);
    EXPECT_TRUE(IsAbove(bar, desktop));
    EXPECT_EQ(desktop, GetWindow(bar, GW_HWNDNEXT));
    EXPECT_EQ("1120,0,1280,1024", RectText(WindowRect(bar)));
    DestroyWindow(desktop);
    UnregisterClassA("WorkerW", GetModuleHandleA(nullptr));
}

namespace {

// Reads the first item of the menu that is open and closes it.
UINT g_firstItem = 0;
int g_menusSeen = 0;
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup)
        return;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, 0x01E1 /* MN_GETHMENU */, 0, 0));
    if (menu) {
        g_firstItem = GetMenuItemID(menu, 0);
        ++g_menusSeen;
    }
    EndMenu();
    KillTimer(nullptr, id);
}

}  // namespace

TEST_F(MainWindow, TrayIconClicksAndMenus)
{
    Set(TRAY_ICON, 1);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(impl->IsTrayIconShown());

    // A click on the icon of a visible bar hides it, the next one brings it back docked.
    SendMessageA(bar, WM_USER + 101, 1, WM_LBUTTONDOWN);
    EXPECT_FALSE(IsWindowVisible(bar));
    SendMessageA(bar, WM_USER + 101, 1, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ("1120,0,1280,1024", RectText(WindowRect(bar)));
    EXPECT_EQ(0, Get(AUTOHIDE));

    // Other mouse messages do nothing.
    SendMessageA(bar, WM_USER + 101, 1, WM_MOUSEMOVE);
    EXPECT_TRUE(IsWindowVisible(bar));

    // The context menu: "trayicon2" (minimize first) while visible, "trayicon1" (restore first) hidden.
    INT minimize = 0, restore = 0;
    commands->GetCommandId(comkit::Bstr("minimize"), &minimize);
    commands->GetCommandId(comkit::Bstr("restore"), &restore);
    ASSERT_NE(0, minimize);
    ASSERT_NE(0, restore);
    g_menusSeen = 0;
    SetTimer(nullptr, 0, 200, CloseMenu);
    SendMessageA(bar, WM_USER + 101, 1, WM_CONTEXTMENU);
    EXPECT_EQ(1, g_menusSeen);
    EXPECT_EQ(static_cast<UINT>(minimize), g_firstItem);
    EXPECT_TRUE(IsWindowVisible(bar));  // nothing chosen

    impl->OnCommand("minimize");
    EXPECT_FALSE(IsWindowVisible(bar));
    SetTimer(nullptr, 0, 200, CloseMenu);
    SendMessageA(bar, WM_USER + 101, 1, WM_CONTEXTMENU);
    EXPECT_EQ(2, g_menusSeen);
    EXPECT_EQ(static_cast<UINT>(restore), g_firstItem);

    // Switching the icon off removes it.
    Set(TRAY_ICON, 0);
    impl->ApplyWindowSettings();
    EXPECT_FALSE(impl->IsTrayIconShown());
}

TEST_F(MainWindow, BarCommandsWaitForTheEndOfCreation)
{
    impl = CMainWnd::Impl::New();
    ASSERT_TRUE(impl);
    impl->Init(nullptr, settings.Get(), skins.Get(), translator.Get(), commands.Get(), nullptr, folder, false);
    EXPECT_FALSE(impl->IsCreated());
    // Nothing is there yet to click on; the commands that need the bar do nothing.
    EXPECT_TRUE(impl->OnCommand("togglepelmora"));
    EXPECT_EQ(0, Get(AUTOHIDE));
    EXPECT_TRUE(impl->OnCommand("hidepelmora"));
    EXPECT_EQ(0, Get(AUTOHIDE));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindow, WidthDragIsClamped)
{
    Set(WINDOW_WIDTH, 160);
    ASSERT_TRUE(Open());
    struct { int x; int width; } cases[] = {{1000, 280}, {1279, 20}, {1300, 20}, {100, 640}, {1100, 180}};
    for (auto& c : cases) {
        SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 300));
        ASSERT_TRUE(impl->IsDragging());
        SetCursorPos(c.x, 500);
        SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2, 300));
        EXPECT_EQ(c.width, Get(WINDOW_WIDTH)) << c.x;
        SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(2, 300));
        EXPECT_FALSE(impl->IsDragging());
        EXPECT_EQ(c.width, Get(WINDOW_WIDTH)) << c.x;
        EXPECT_EQ(c.width, WindowRect(bar).right - WindowRect(bar).left) << c.x;
        EXPECT_EQ(1280, WindowRect(bar).right);
    }
    // Away from the grip nothing starts.
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 300));
    EXPECT_FALSE(impl->IsDragging());
}

TEST_F(MainWindow, AutoHideCommandsAndThePolling)
{
    ASSERT_TRUE(OpenAutoHidden(3));
    // It starts expanded at its width.
    EXPECT_TRUE(impl->IsShown());
    EXPECT_EQ("1120,0,1280,1024", RectText(WindowRect(bar)));

    // Expanded and auto-hidden: "togglepelmora" keeps it shown and docked at its width.
    EXPECT_TRUE(Command("togglepelmora"));
    EXPECT_EQ(0, Get(AUTOHIDE));
    EXPECT_TRUE(impl->IsShown());
    EXPECT_EQ("1120,0,1280,1024", RectText(WindowRect(bar)));
    EXPECT_TRUE(boxes.empty());

    // "hidepelmora" collapses to the strip and explains it.
    EXPECT_TRUE(Command("hidepelmora"));
    EXPECT_EQ(1, Get(AUTOHIDE));
    EXPECT_FALSE(impl->IsShown());
    EXPECT_EQ("1277,0,1280,1024", RectText(WindowRect(bar)));
    EXPECT_EQ(1u, boxes.size());
    EXPECT_TRUE(animations.empty());  // animation 0: no animation whatever the speed

    // The cursor rests on the strip: the bar expands; it leaves: the bar collapses.
    SetCursorPos(1279, 500);
    pmtest::Pump(600);
    EXPECT_TRUE(impl->IsShown());
    EXPECT_EQ(160, WindowRect(bar).right - WindowRect(bar).left);
    SetCursorPos(300, 500);
    pmtest::Pump(600);
    EXPECT_FALSE(impl->IsShown());
    EXPECT_EQ(3, WindowRect(bar).right - WindowRect(bar).left);

    // Collapsed: "togglepelmora" switches auto-hide off and expands.
    EXPECT_TRUE(Command("togglepelmora"));
    EXPECT_EQ(0, Get(AUTOHIDE));
    EXPECT_TRUE(impl->IsShown());
    EXPECT_EQ("1120,0,1280,1024", RectText(WindowRect(bar)));
}

TEST_F(MainWindow, TheAutoHidePollRunsOnlyWhileADockedBarAutoHides)
{
    // Every way auto-hide is switched on or off starts or stops the 100 ms poll;
    // a bar without auto-hide, or floating, is never woken by it.
    Set(WINDOW_WIDTH, 160);
    Set(AUTOHIDE_ANIMATION, 0);
    Set(AUTOHIDE_HIDE_DELAY, 100000);
    SetText(WINDOW_POS, "300,200,520,900");
    ASSERT_TRUE(Open());
    EXPECT_EQ(0, AutoHidePollsWhilePumping(bar, 600)) << "at start-up";
    struct Step {
        const char* what;
        int edge;       // -1: a command, else the edge applied through the options
        int autoHide;   // with the options
        bool polling;
    } steps[] = {
        {"autohide", -1, 0, true},
        {"autohide", -1, 0, false},
        {"hidepelmora", -1, 0, true},
        {"togglepelmora", -1, 0, false},
        {"togglepelmora", -1, 0, true},
        {"restore", -1, 0, false},
        {"options: auto-hide on", 1, 1, true},
        {"options: floating", 2, 1, false},
        {"options: docked again", 0, 1, true},
        {"options: auto-hide off", 0, 0, false},
    };
    for (const Step& s : steps) {
        if (s.edge < 0) {
            EXPECT_TRUE(Command(s.what)) << s.what;
        } else {
            Set(SCREEN_EDGE, s.edge);
            Set(AUTOHIDE, s.autoHide);
            impl->ApplyWindowSettings();
        }
        const int polls = AutoHidePollsWhilePumping(bar, 600);
        if (s.polling)
            EXPECT_GT(polls, 0) << s.what;
        else
            EXPECT_EQ(0, polls) << s.what;
    }

    // Opened auto-hidden, the bar polls from the start.
    Close();
    ASSERT_TRUE(OpenAutoHidden(3));
    EXPECT_GT(AutoHidePollsWhilePumping(bar, 600), 0);
}

TEST_F(MainWindow, AStripOfNoWidthStillExpandsAtTheEdgePixel)
{
    ASSERT_TRUE(OpenAutoHidden(0));
    EXPECT_TRUE(Command("hidepelmora"));
    ASSERT_FALSE(impl->IsShown());
    EXPECT_EQ(0, WindowRect(bar).right - WindowRect(bar).left);
    SetCursorPos(1279, 500);
    pmtest::Pump(600);
    EXPECT_TRUE(impl->IsShown());
    EXPECT_EQ("1120,0,1280,1024", RectText(WindowRect(bar)));
}

TEST_F(MainWindow, AHeldMouseButtonKeepsTheStripCollapsed)
{
    ASSERT_TRUE(OpenAutoHidden(3));
    EXPECT_TRUE(Command("hidepelmora"));
    ASSERT_FALSE(impl->IsShown());

    SetCursorPos(1279, 500);
    INPUT press = {};
    press.type = INPUT_MOUSE;
    press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &press, sizeof(press));
    pmtest::Pump(600);
    const bool held = GetAsyncKeyState(VK_LBUTTON) < 0;
    const bool shownWhileHeld = impl->IsShown();
    INPUT release = press;
    release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &release, sizeof(release));
    ASSERT_TRUE(held) << "the button press did not arrive";
    EXPECT_FALSE(shownWhileHeld);
    EXPECT_EQ(3, WindowRect(bar).right - WindowRect(bar).left);

    // Released over the strip, it expands as usual.
    pmtest::Pump(600);
    EXPECT_TRUE(impl->IsShown());
}

TEST_F(MainWindow, OptionsThatEndAutoHideShowACollapsedBar)
{
    // A collapsed bar whose options switch auto-hide off, or make it float, is
    // shown again: laid out and resizable, not stuck as collapsed.
    struct { int edge; int autoHide; const char* rect; } cases[] = {
        {1, 0, "1120,0,1280,1024"}, {2, 1, "300,200,520,900"}};
    for (auto& c : cases) {
        Set(SCREEN_EDGE, 1);
        Set(WINDOW_WIDTH, 160);
        Set(AUTOHIDE_WIDTH, 3);
        Set(AUTOHIDE_ANIMATION, 0);
        Set(AUTOHIDE_HIDE_DELAY, 100000);
        SetText(WINDOW_POS, "300,200,520,900");
        ASSERT_TRUE(Open());
        EXPECT_TRUE(Command("hidepelmora"));
        ASSERT_FALSE(impl->IsShown());
        Set(SCREEN_EDGE, c.edge);
        Set(AUTOHIDE, c.autoHide);
        impl->ApplyWindowSettings();
        EXPECT_TRUE(impl->IsShown()) << c.edge;
        EXPECT_EQ(c.rect, RectText(WindowRect(bar))) << c.edge;
        EXPECT_EQ(c.edge != 2, impl->CanResizeBar()) << c.edge;
        Close();
    }
}

TEST_F(MainWindow, AnimationsSlideOrBlendTowardsTheEdge)
{
    // Collapsing moves away from the screen's middle, expanding towards it.
    const DWORD toRight = AW_HOR_POSITIVE, toLeft = AW_HOR_NEGATIVE;
    struct { int edge, animation; DWORD collapse, expand; } cases[] = {
        {1, 1, AW_SLIDE | AW_HIDE | toRight, AW_SLIDE | AW_ACTIVATE | toLeft},
        {0, 1, AW_SLIDE | AW_HIDE | toLeft, AW_SLIDE | AW_ACTIVATE | toRight},
        {1, 2, AW_BLEND | AW_HIDE | toRight, AW_BLEND | AW_ACTIVATE | toLeft},
        {0, 2, AW_BLEND | AW_HIDE | toLeft, AW_BLEND | AW_ACTIVATE | toRight},
    };
    for (auto& c : cases) {
        Set(SCREEN_EDGE, c.edge);
        Set(AUTOHIDE, 0);
        Set(AUTOHIDE_ANIMATION, c.animation);
        Set(AUTOHIDE_ANIMATION_SPEED, 150);
        ASSERT_TRUE(Open());
        animations.clear();
        EXPECT_TRUE(Command("hidepelmora"));
        EXPECT_TRUE(IsWindowVisible(bar));
        EXPECT_TRUE(Command("togglepelmora"));  // collapsed: auto-hide off, expanded
        EXPECT_TRUE(IsWindowVisible(bar));
        ASSERT_EQ(2u, animations.size()) << c.edge << " " << c.animation;
        EXPECT_EQ(c.collapse, animations[0]) << c.edge << " " << c.animation;
        EXPECT_EQ(c.expand, animations[1]) << c.edge << " " << c.animation;
        Close();
    }
}

TEST_F(MainWindow, AMinimizedAutoHiddenBarStaysHidden)
{
    // Hidden to the tray while auto-hidden: the polling neither collapses nor
    // expands it (either would show it again), whatever the cursor does.
    Set(AUTOHIDE, 1);
    Set(AUTOHIDE_WIDTH, 0);
    Set(AUTOHIDE_ANIMATION, 1);
    Set(AUTOHIDE_HIDE_DELAY, 100);
    Set(AUTOHIDE_SHOW_DELAY, 100);
    SetCursorPos(300, 500);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Command("minimize"));
    pmtest::Pump(500);
    EXPECT_FALSE(IsWindowVisible(bar));
    EXPECT_TRUE(animations.empty());
    SetCursorPos(1279, 500);
    pmtest::Pump(500);
    EXPECT_FALSE(IsWindowVisible(bar));
    EXPECT_TRUE(animations.empty());
}

TEST_F(MainWindow, AutoHideCommandsDoNothingOnAFloatingBar)
{
    Set(SCREEN_EDGE, 2);
    SetText(WINDOW_POS, "300,200,520,900");
    ASSERT_TRUE(Open());
    for (const char* name : {"togglepelmora", "hidepelmora", "autohide"}) {
        EXPECT_TRUE(Command(name));
        EXPECT_EQ(0, Get(AUTOHIDE)) << name;
        EXPECT_EQ("300,200,520,900", RectText(WindowRect(bar))) << name;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindow, BackgroundCoversTheWholeClientArea)
{
    // Docked at either edge and floating, no pixel is left as it was.
    for (int edge : {0, 1, 2}) {
        Set(SCREEN_EDGE, edge);
        SetText(WINDOW_POS, "300,200,520,900");
        ASSERT_TRUE(Open());
        RECT client;
        GetClientRect(bar, &client);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = SelectObject(dc, bitmap);
        HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &client, magenta);
        DeleteObject(magenta);
        SendMessageA(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        int untouched = 0;
        for (int y = 0; y < client.bottom; y += 7)
            for (int x = 0; x < client.right; x += 3)
                if (GetPixel(dc, x, y) == RGB(255, 0, 255))
                    ++untouched;
        EXPECT_EQ(0, untouched) << "edge " << edge;
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        Close();
    }
}

TEST_F(MainWindow, SavingKeepsTheLayoutTheBarCouldNotLoad)
{
    const std::string file = getSettingsFile(folder);
    const std::string previous =
        "<?xml version=\"1.0\"?>\n<config><settings><item name=\"windowWidth\" value=\"150\"/></settings>"
        "<pelmora><panel class=\"clock\"/></pelmora><popups><popup><panel class=\"notes\"/></popup></popups></config>";
    ASSERT_TRUE(pmtest::WriteText(file, previous));
    Set(WINDOW_WIDTH, 210);
    ASSERT_TRUE(Open());
    impl->SaveConfiguration();

    CXMLFile saved;
    int status = 0;
    std::string error;
    ASSERT_TRUE(saved.Load(file, status, error)) << error;
    IXmlElementPtr width = saved.get("settings/item[@name=windowWidth]");
    ASSERT_TRUE(width);
    std::wstring value;
    EXPECT_TRUE(width->getAttr(L"value", value));
    EXPECT_EQ(L"210", value);
    IXmlElementPtr build = saved.get("settings/item[@name=build]");
    ASSERT_TRUE(build);
    EXPECT_TRUE(build->getAttr(L"value", value));
    EXPECT_EQ(L"75", value);
    EXPECT_TRUE(saved.get("pelmora/panel[@class=clock]"));
    EXPECT_TRUE(saved.get("popups/popup/panel[@class=notes]"));
    // The previous file went to the backup; no temporary file stays behind.
    EXPECT_EQ(previous, pmtest::ReadText(getSettingsBakFile(folder)));
    EXPECT_EQ(2u, glob(folder + "\\*").size());

    // Closing the bar saves as well.
    Set(WINDOW_WIDTH, 222);
    Close();
    ASSERT_TRUE(saved.Load(file, status, error)) << error;
    ASSERT_TRUE(saved.get("settings/item[@name=windowWidth]"));
    saved.get("settings/item[@name=windowWidth]")->getAttr(L"value", value);
    EXPECT_EQ(L"222", value);
    EXPECT_TRUE(saved.get("pelmora/panel[@class=clock]"));
}

TEST_F(MainWindow, EndOfSessionStoresTheFloatingRectangleAndSaves)
{
    Set(SCREEN_EDGE, 2);
    SetText(WINDOW_POS, "300,200,520,900");
    ASSERT_TRUE(Open());
    MoveWindow(bar, 320, 240, 230, 610, TRUE);
    DeleteFileA(getSettingsFile(folder).c_str());
    SendMessageA(bar, WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ("320,240,550,850", RectText(settings->GetWindowPos()));
    CXMLFile saved;
    int status = 0;
    std::string error;
    ASSERT_TRUE(saved.Load(getSettingsFile(folder), status, error)) << error;
    EXPECT_TRUE(saved.get("settings/item[@name=windowpos]"));
    // Only that: the bar goes on running.
    EXPECT_TRUE(IsWindow(bar));
    EXPECT_TRUE(impl->IsCreated());
}

TEST_F(MainWindow, DisplayChanges)
{
    // A display number that no longer exists falls back to the default display.
    Set(SCREEN_EDGE, 2);
    SetText(WINDOW_POS, "300,200,520,900");
    Set(MONITOR, 7);
    ASSERT_TRUE(Open());
    MoveWindow(bar, 3000, 2000, 220, 700, TRUE);
    SendMessageA(bar, WM_DISPLAYCHANGE, 24, MAKELPARAM(1280, 1024));
    EXPECT_EQ(-1, Get(MONITOR));
    // The floating bar is brought back onto the screen.
    EXPECT_EQ("1060,324,1280,1024", RectText(WindowRect(bar)));
    EXPECT_EQ(1280, impl->GetMonitorWidth());
    Close();

    // A docked bar docks again at its current width.
    Set(SCREEN_EDGE, 0);
    Set(MONITOR, 1);
    ASSERT_TRUE(Open());
    MoveWindow(bar, 200, 100, 140, 300, TRUE);
    SendMessageA(bar, WM_DISPLAYCHANGE, 24, MAKELPARAM(1280, 1024));
    EXPECT_EQ(1, Get(MONITOR));
    EXPECT_EQ("0,0,140,1024", RectText(WindowRect(bar)));
}

TEST_F(MainWindow, SkinPreviewEndsAfterFiveSeconds)
{
    SetText(SKIN_NAME, "blue");
    ASSERT_TRUE(Open());
    impl->ChangeSkin("no such skin");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find("Cannot load skin.\n")) << boxes[0];
    EXPECT_EQ("blue", skins->GetCurrentSkin().first);

    impl->ChangeSkin(pmtest::Fixture("skin\\ocean\\ocean.xml"));
    EXPECT_EQ(1u, boxes.size());
    EXPECT_NE("blue", skins->GetCurrentSkin().first);
    pmtest::Pump(4000);
    EXPECT_NE("blue", skins->GetCurrentSkin().first);
    pmtest::Pump(1600);
    EXPECT_EQ("blue", skins->GetCurrentSkin().first);
}

TEST_F(MainWindow, MadeByTheHostObjectAndReachedThroughTheCommandManager)
{
    comkit::Object<CMainWnd>* host = nullptr;
    ASSERT_EQ(S_OK, comkit::Object<CMainWnd>::Create(&host));
    host->Init(settings.Get(), skins.Get(), translator.Get(), commands.Get(), nullptr, folder, false);
    ASSERT_TRUE(host->GetImpl());
    bar = host->GetImpl()->Create(host, configPath, configRoot, nullptr);
    ASSERT_TRUE(bar);
    EXPECT_EQ("1120,0,1280,1024", RectText(WindowRect(bar)));

    // The host's command target is the window's group "main".
    comkit::ComPtr<ICommandTarget> target;
    ASSERT_EQ(S_OK, host->QueryInterface(__uuidof(ICommandTarget), reinterpret_cast<void**>(target.GetAddressOf())));
    EXPECT_EQ(S_OK, target->OnCommand(comkit::Bstr("lockWindow")));
    EXPECT_EQ(1, Get(LOCK_WINDOW));
    EXPECT_EQ(E_FAIL, target->OnCommand(comkit::Bstr("LockWindow")));

    // A hot key or menu choice arrives as a command id with no target of its own.
    INT autohide = 0;
    commands->GetCommandId(comkit::Bstr("autohide"), &autohide);
    ASSERT_NE(0, autohide);
    SendMessageA(bar, WM_HOTKEY, autohide, 0);
    EXPECT_EQ(1, Get(AUTOHIDE));

    DestroyWindow(bar);
    bar = nullptr;
    host->Shutdown();
    host->Release();
    DrainQuit();
}

namespace {

// State of the item of a named command in a menu: -1 when it is not there,
// else 1 (enabled) + 2 (checked).
int ItemState(ICommandManager* manager, HMENU menu, const char* name)
{
    INT id = 0;
    manager->GetCommandId(comkit::Bstr(name), &id);
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE;
    if (!id || !GetMenuItemInfoA(menu, id, FALSE, &info))
        return -1;
    return ((info.fState & MFS_DISABLED) ? 0 : 1) + ((info.fState & MFS_CHECKED) ? 2 : 0);
}

}  // namespace

TEST_F(MainWindow, ExitDestroysTheBarAndEndsTheLoop)
{
    Set(TRAY_ICON, 1);
    ASSERT_TRUE(Open());
    DrainQuit();
    EXPECT_TRUE(Command("exit"));
    EXPECT_FALSE(IsWindow(bar));
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_FALSE(impl->IsTrayIconShown());
    EXPECT_TRUE(pmtest::FileExists(getSettingsFile(folder)));
    // The group "main" is gone from the command manager with the window.
    INT autohide = 0;
    commands->GetCommandId(comkit::Bstr("autohide"), &autohide);
    commands->DispatchCommand(nullptr, nullptr, autohide);
    EXPECT_EQ(0, Get(AUTOHIDE));
    bar = nullptr;
}

namespace {

// Where the shell would let another bar sit at the right edge: the right end
// of its answer shows how much the bar under test has reserved.
int FreeRightEdgeForAnotherBar()
{
    HWND other = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    APPBARDATA data = {};
    data.cbSize = 36;
    data.hWnd = other;
    SHAppBarMessage(ABM_NEW, &data);
    data.uEdge = ABE_RIGHT;
    data.rc = {1000, 0, 1280, 1024};
    SHAppBarMessage(ABM_QUERYPOS, &data);
    SHAppBarMessage(ABM_REMOVE, &data);
    DestroyWindow(other);
    return data.rc.right;
}

}  // namespace

TEST_F(MainWindow, ReservedScreenSpace)
{
    Set(WINDOW_WIDTH, 160);
    Set(AUTOHIDE_WIDTH, 3);
    Set(AUTOHIDE_ANIMATION, 0);
    ASSERT_TRUE(Open());
    EXPECT_EQ(1120, FreeRightEdgeForAnotherBar());  // docked: the whole width
    Close();
    EXPECT_EQ(1280, FreeRightEdgeForAnotherBar());  // closed: nothing

    Set(AUTOHIDE, 1);
    SetCursorPos(1200, 500);
    ASSERT_TRUE(Open());
    EXPECT_EQ("1120,0,1280,1024", RectText(WindowRect(bar)));
    EXPECT_EQ(1280, FreeRightEdgeForAnotherBar());  // auto-hidden and expanded: nothing yet
    EXPECT_TRUE(Command("hidepelmora"));
    EXPECT_EQ(1277, FreeRightEdgeForAnotherBar());  // collapsed: the strip
    EXPECT_TRUE(Command("minimize"));
    EXPECT_EQ(1280, FreeRightEdgeForAnotherBar());  // hidden: given up
    EXPECT_TRUE(Command("restore"));
    EXPECT_EQ(0, Get(AUTOHIDE));
    EXPECT_EQ(1120, FreeRightEdgeForAnotherBar());  // restored without auto-hide
}

TEST_F(MainWindow, OptionsAppliedToAHiddenBarReserveNothing)
{
    // Hidden to the tray, the options are applied from the tray menu: the bar
    // stays hidden and keeps no strip of the screen until it is restored.
    Set(WINDOW_WIDTH, 160);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(Command("minimize"));
    Set(WINDOW_WIDTH, 200);
    impl->ApplyWindowSettings();
    EXPECT_FALSE(IsWindowVisible(bar));
    EXPECT_EQ(1280, FreeRightEdgeForAnotherBar());
    EXPECT_TRUE(Command("restore"));
    EXPECT_TRUE(IsWindowVisible(bar));
    EXPECT_EQ("1080,0,1280,1024", RectText(WindowRect(bar)));
    EXPECT_EQ(1080, FreeRightEdgeForAnotherBar());
}

TEST_F(MainWindow, WidthAndPositionFromTheSettingsFileAreMadeUsableAtLoad)
{
    // What a settings file may hold, read through the store as at start-up.
    struct Case {
        const char* edge;
        const char* width;
        const char* pos;
        const char* rect;    // the bar's rectangle on the 1280 x 1024 screen
        int storedWidth;     // the width the next save writes
    } cases[] = {
        {"1", "0", "", "1260,0,1280,1024", 20},
        {"1", "-1", "", "1260,0,1280,1024", 20},
        {"1", "", "", "1260,0,1280,1024", 20},
        {"1", "abc", "", "1260,0,1280,1024", 20},
        {"1", "2147483647", "", "640,0,1280,1024", 640},
        {"0", "2147483647", "", "0,0,640,1024", 640},
        {"1", "180", "", "1100,0,1280,1024", 180},
        {"2", "180", "0,0,2147483647,2147483647", "0,0,1280,1024", 180},
        {"2", "180", "-2147483647,-2147483647,2147483647,2147483647", "0,0,1280,1024", 180},
        {"2", "180", "-2147483649,0,300,400", "100,100,200,600", 180},  // not a number: the fallback
        {"2", "180", "2147483547,2147483547,2147483647,2147483647", "1180,824,1280,1024", 180},
        {"2", "180", "300,200,520,900", "300,200,520,900", 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edge) + " " + c.width + " " + c.pos);
        std::string text = "<config><settings><item name=\"screenEdge\" value=\"" + std::string(c.edge) +
                           "\"/><item name=\"windowWidth\" value=\"" + c.width + "\"/><item name=\"lockWindow\" "
                           "value=\"1\"/><item name=\"trayIcon\" value=\"0\"/><item name=\"monitor\" value=\"-1\"/>";
        if (*c.pos) text += "<item name=\"windowpos\" value=\"" + std::string(c.pos) + "\"/>";
        text += "</settings></config>";
        ASSERT_TRUE(pmtest::WriteText(folder + "\\user.xml", text));
        pm::CXmlNodePtr user;
        std::string error;
        ASSERT_TRUE(OpenXmlNode(user.Out(), folder + "\\user.xml", error)) << error;
        settings->Load(configRoot.GetNode("settings/"), user.GetNode("settings/"));
        ASSERT_TRUE(Open());
        EXPECT_EQ(c.rect, RectText(WindowRect(bar)));
        EXPECT_EQ(c.storedWidth, Get(WINDOW_WIDTH));
        Close();
    }
}

TEST_F(MainWindow, SavingWritesItsPartsInOrderAndALockedFileStaysAsItWas)
{
    const std::string file = getSettingsFile(folder);
    const std::string backup = getSettingsBakFile(folder);
    const std::string first = "<?xml version=\"1.0\"?>\n<config><pelmora><panel class=\"clock\"/></pelmora></config>";
    ASSERT_TRUE(pmtest::WriteText(file, first));
    ASSERT_TRUE(Open());
    impl->SaveConfiguration();
    CXMLFile saved;
    int status = 0;
    std::string error;
    ASSERT_TRUE(saved.Load(file, status, error)) << error;
    std::vector<std::string> parts;
    for (size_t i = 0; i < saved.getRoot()->getChildCount(); ++i) parts.push_back(saved.getRoot()->getChild(i)->getNameA());
    EXPECT_EQ((std::vector<std::string>{"settings", "pelmora", "popups"}), parts);
    EXPECT_EQ(first, pmtest::ReadText(backup)) << "the backup is the file before this save";

    // A settings file another program holds open: the save fails, the file and
    // the backup stay as they were and no temporary file is left behind.
    const std::string before = pmtest::ReadText(file);
    const std::string backupBefore = pmtest::ReadText(backup);
    HANDLE lock = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    Set(WINDOW_WIDTH, 199);
    impl->SaveConfiguration();
    CloseHandle(lock);
    EXPECT_EQ(before, pmtest::ReadText(file));
    EXPECT_EQ(backupBefore, pmtest::ReadText(backup));
    EXPECT_EQ(2u, glob(folder + "\\*").size()) << "only the settings file and its backup";
}

namespace {

// A help file in the installation folder while it lives.
struct HelpFile {
    HelpFile() : path(pathAddBackslash(getInstallDir()) + "pelmora.chm") { pmtest::WriteText(path, "ITSF"); }
    ~HelpFile() { DeleteFileA(path.c_str()); }
    std::string path;
};

}  // namespace

TEST_F(MainWindow, MenuItemsFollowTheBarsState)
{
    // Every command of the group "main", in one menu of its own.
    const char* names[] = {"togglepelmora", "hidepelmora", "autohide", "options", "close",      "restore",
                           "minimize",      "exit",        "lockWindow", "newpanel", "help", "lockpopups"};
    const int n = int(sizeof names / sizeof names[0]);
    // ItemState of each command: -1 removed, else 1 enabled + 2 checked.
    struct Case {
        int edge, autohide, lock;
        bool helpFile;
        int states[12];
    } cases[] = {
        {1, 0, 0, false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1}},
        {1, 1, 1, false, {1, 1, 3, 1, 1, 1, 1, 1, 3, 1, -1, -1}},
        {0, 0, 1, true, {1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, -1}},
        {2, 0, 0, true, {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, -1}},   // floating: no hiding at an edge
        {2, 1, 1, false, {0, 0, 2, 1, 1, 1, 1, 1, 3, 1, -1, -1}},  // still shows auto-hide's state
    };
    DeleteFileA((pathAddBackslash(getInstallDir()) + "pelmora.chm").c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE("edge " + std::to_string(c.edge) + " autohide " + std::to_string(c.autohide) + " lock " +
                     std::to_string(c.lock) + " help " + std::to_string(c.helpFile));
        std::unique_ptr<HelpFile> help(c.helpFile ? new HelpFile : nullptr);
        Set(SCREEN_EDGE, c.edge);
        Set(AUTOHIDE, c.autohide);
        Set(LOCK_WINDOW, c.lock);
        SetText(WINDOW_POS, "300,200,520,900");
        ASSERT_TRUE(Open());
        HMENU menu = CreatePopupMenu();
        for (const char* name : names) {
            INT id = 0;
            commands->GetCommandId(comkit::Bstr(name), &id);
            ASSERT_GT(id, 0) << name;
            AppendMenuA(menu, MF_STRING, id, name);
        }
        commands->UpdateMenu(nullptr, nullptr, reinterpret_cast<wireHMENU>(menu));
        // The bar's own menu, made up from the configuration, follows the same rules.
        HMENU bars = CreatePopupMenu();
        commands->AppendMenu(reinterpret_cast<wireHMENU>(bars), comkit::Bstr("pelmora1"));
        commands->UpdateMenu(nullptr, nullptr, reinterpret_cast<wireHMENU>(bars));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(c.states[i], ItemState(commands.Get(), menu, names[i])) << names[i];
            if (ItemState(commands.Get(), bars, names[i]) != -1 || c.states[i] == -1)
                EXPECT_EQ(c.states[i], ItemState(commands.Get(), bars, names[i])) << names[i] << " in pelmora1";
        }
        for (const char* name : {"togglepelmora", "autohide", "lockWindow", "options", "newpanel", "close"})
            EXPECT_NE(-1, ItemState(commands.Get(), bars, name)) << name << " in pelmora1";
        DestroyMenu(bars);
        DestroyMenu(menu);
        Close();
    }
}


TEST_F(MainWindow, ShowMenuTranslatesUpdatesAndDispatchesTheChoice)
{
    Set(LOCK_WINDOW, 0);
    ASSERT_TRUE(Open());
    INT lockId = 0, helpId = 0;
    commands->GetCommandId(comkit::Bstr("lockWindow"), &lockId);
    commands->GetCommandId(comkit::Bstr("help"), &helpId);
    comkit::Bstr translated;
    translator->TranslateCommand(comkit::Bstr("lockWindow"), translated.Out());
    const std::string lockText = comkit::ToAnsi(translated);
    ASSERT_FALSE(lockText.empty());

    struct Case {
        const char* pick;   // empty: nothing chosen
        bool enabled;       // whether the bar is enabled
        bool shown;
        int lock;           // LOCK_WINDOW afterwards
    } cases[] = {
        {"lockWindow", true, true, 1},
        {"", true, true, 1},              // Escape: nothing is dispatched
        {"lockWindow", true, true, 0},    // chosen again: unlocked
        {"lockWindow", false, false, 0},  // a disabled bar shows no menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pick) + (c.enabled ? " enabled" : " disabled"));
        MenuPick pick;
        pick.manager = commands.Get();
        pick.pick = c.pick;
        EnableWindow(bar, c.enabled);
        const UINT_PTR timer = pick.Start();
        impl->ShowMenu("pelmora2", POINT{1150, 300});
        MenuPick::Stop(timer);
        EnableWindow(bar, TRUE);
        EXPECT_EQ(c.shown, pick.shown);
        EXPECT_EQ(c.lock, Get(LOCK_WINDOW));
        if (!c.shown)
            continue;
        // Updated (no help file: no help item), translated, with the command images.
        EXPECT_EQ(pick.ids.end(), std::find(pick.ids.begin(), pick.ids.end(), helpId));
        const auto lock = std::find(pick.ids.begin(), pick.ids.end(), lockId);
        ASSERT_NE(pick.ids.end(), lock);
        EXPECT_EQ(lockText, pick.texts[lock - pick.ids.begin()]);
        EXPECT_TRUE(pick.withImages);
        // The menu is gone once the choice is made.
        EXPECT_FALSE(IsMenu(pick.menu));
    }
}

TEST_F(MainWindow, AFailedTemporaryWriteLeavesTheSettingsFileAlone)
{
    const std::string file = getSettingsFile(folder);
    const std::string backup = getSettingsBakFile(folder);
    const std::string first = "<?xml version=\"1.0\"?>\n<config><pelmora><panel class=\"clock\"/></pelmora></config>";
    const std::string older = "<?xml version=\"1.0\"?>\n<config><pelmora/></config>";
    ASSERT_TRUE(pmtest::WriteText(file, first));
    ASSERT_TRUE(pmtest::WriteText(backup, older));
    ASSERT_TRUE(Open());
    // A disk that fills up half-way through the temporary file.
    const SettingsTempWriter previous = SetSettingsTempWriter([](HANDLE h, const std::string& content) {
        DWORD written = 0;
        WriteFile(h, content.data(), DWORD(content.size() / 2), &written, nullptr);
        SetLastError(ERROR_DISK_FULL);
        return false;
    });
    Set(WINDOW_WIDTH, 199);
    impl->SaveConfiguration();
    SetSettingsTempWriter(previous);
    EXPECT_EQ(first, pmtest::ReadText(file));
    EXPECT_EQ(older, pmtest::ReadText(backup));
    EXPECT_EQ(2u, glob(folder + "\\*").size()) << "no temporary file is left";

    // The next save that can write goes through as usual.
    impl->SaveConfiguration();
    EXPECT_NE(std::string::npos, pmtest::ReadText(file).find("value=\"199\""));
    EXPECT_EQ(first, pmtest::ReadText(backup));
}

TEST_F(MainWindow, TheTilePanelsCallbacksFollowTheBarsState)
{
    // A group may start a width drag of the bar only on a docked bar that is
    // not collapsed at its edge; it offers one only when the bar is not locked
    // either.
    struct Case {
        const char* what;
        int edge, lock;
        bool collapsed;
        bool canResize, drags;
    } cases[] = {
        {"docked right", 1, 0, false, true, true},
        {"docked left", 0, 0, false, true, true},
        {"locked", 1, 1, false, false, true},
        {"floating", 2, 0, false, false, false},
        {"collapsed", 1, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(SCREEN_EDGE, c.edge);
        Set(LOCK_WINDOW, c.lock);
        Set(AUTOHIDE, 0);
        Set(AUTOHIDE_ANIMATION, 0);
        Set(AUTOHIDE_HIDE_DELAY, 100000);
        SetText(WINDOW_POS, "300,200,520,900");
        ASSERT_TRUE(Open());
        if (c.collapsed) {
            EXPECT_TRUE(Command("hidepelmora"));
            ASSERT_FALSE(impl->IsShown());
        }
        EXPECT_EQ(c.canResize, impl->CanResizeBar());
        impl->BeginBarResize();
        EXPECT_EQ(c.drags, impl->IsDragging());
        EXPECT_EQ(c.drags, GetCapture() == bar);
        ReleaseCapture();
        EXPECT_FALSE(impl->IsDragging()) << "losing the mouse ends the drag";
        Close();
    }

    // Before its window exists the bar offers no drag; captions get the
    // process id only when the bar was asked to show it.
    for (bool showId : {false, true}) {
        CMainWnd::Impl* other = CMainWnd::Impl::New();
        ASSERT_TRUE(other);
        other->Init(nullptr, settings.Get(), skins.Get(), translator.Get(), nullptr, nullptr, folder, showId);
        EXPECT_FALSE(other->CanResizeBar());
        std::string text = "Clock";
        other->DecorateCaption(text);
        EXPECT_EQ(showId ? "Clock " + std::to_string(GetCurrentProcessId()) : std::string("Clock"), text);
        other->ReleaseObject();
    }
}
