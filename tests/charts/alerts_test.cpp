// Alerts: where they appear, when they are held back, their timers, flashing
// and clicks, and that every alert window frees itself. Real top-most windows
// at the screen's corner, driven by messages.
#include <gtest/gtest.h>
#include <comkit/comkit.h>
#include <pmutils/MessageBox.h>
#include <set>
#include <vector>
#include "AlertWindow.h"
#include "AlertsManager.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "chart_fakes.h"
#include "pmfakecom.h"
#include "pmtest.h"
#include "skin_support.h"

using namespace charttest;
using comkit::ComPtr;

namespace {

// ------------------------------------------------------------------ rules

TEST(AlertRules, PositionAboveTheTaskBarAtTheRightEdge)
{
    // The margin counts once to the right and once below: x is 1024 - 200 - 10 = 814 and y is 738
    // - 80 - 10 = 648. The width comes from the whole screen, the bottom from the work area, so a
    // task bar at the bottom lifts the alert.
    struct Row {
        int screenWidth, workBottom, width, height, margin;
        LONG x, y;
    } rows[] = {
        {1024, 738, 200, 80, 10, 814, 648},  // 1024 x 768 with a 30 pixel task bar
        {1024, 768, 200, 80, 10, 814, 678},  // no task bar at the bottom
        {1024, 738, 200, 80, 0, 824, 658},
        {800, 600, 250, 90, 5, 545, 505},
    };
    for (const Row& r : rows) {
        POINT p = alerts::Position(r.screenWidth, r.workBottom, r.width, r.height, r.margin);
        EXPECT_EQ(r.x, p.x) << r.screenWidth << " " << r.workBottom;
        EXPECT_EQ(r.y, p.y) << r.screenWidth << " " << r.workBottom;
    }
}

TEST(AlertRules, FullScreenWindowsAndTemporaryModesHoldAlertsBack)
{
    const SIZE screen = {1024, 768};
    // "larger" sticks out by 4 pixels on each side, as a maximised window's borders do, so
    // covering the screen must not be tested by equality. "wide" ends at 700 of 768 and does not
    // cover it.
    const RECT full = {0, 0, 1024, 768}, larger = {-4, -4, 1028, 772}, small = {100, 100, 600, 500},
               wide = {0, 0, 1024, 700};
    // A missing alert or a temporary video mode always holds back, even with alerts allowed in
    // full screen. A window in front holds back when it covers the screen in both directions, is
    // not the desktop and full screen is not allowed.
    struct Row {
        const char* what;
        bool hasAlert, temporary, desktop;
        RECT front;
        bool allow;
        bool shown;
    } rows[] = {
        {"an ordinary window in front", true, false, false, small, false, true},
        {"no alert", false, false, false, small, false, false},
        {"a temporary video mode", true, true, false, small, true, false},
        {"a film player over the whole screen", true, false, false, full, false, false},
        {"a maximised window larger than the screen", true, false, false, larger, false, false},
        {"full screen, alerts allowed there", true, false, false, full, true, true},
        {"a window as wide but not as high", true, false, false, wide, false, true},
        {"the desktop clicked", true, false, true, full, false, true},
    };
    for (const Row& r : rows) {
        alerts::Scene s;
        s.hasAlert = r.hasAlert;
        s.temporaryVideoMode = r.temporary;
        s.foregroundIsDesktop = r.desktop;
        s.foreground = r.front;
        s.screen = screen;
        s.allowInFullScreen = r.allow;
        EXPECT_EQ(r.shown, alerts::MayShow(s)) << r.what;
    }
}

TEST(AlertRules, TheDesktopIsNoFullScreenWindow)
{
    // Windows may report no foreground window at all; null therefore counts as the desktop and
    // does not hold an alert back.
    EXPECT_TRUE(alerts::IsShellDesktop(nullptr));
    EXPECT_TRUE(alerts::IsShellDesktop(GetDesktopWindow()));
    // The desktop is known by its class name, so plain windows registered under the shell's names
    // are enough for the test.
    struct Row {
        const char* cls;
        bool desktop;
    } rows[] = {{"Progman", true}, {"WorkerW", true}, {"PelmoraFilmPlayer", false}};
    for (const Row& r : rows) {
        HWND w = CreateWindowExA(0, pmtest::RegisterWindowClass(r.cls), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(w) << r.cls;
        EXPECT_EQ(r.desktop, alerts::IsShellDesktop(w)) << r.cls;
        DestroyWindow(w);
    }
}

// ------------------------------------------------------------------ windows

class FakeAlert : public pmtest::FakeDispatch<IAlert> {
public:
    // The text is a newly allocated BSTR which, by COM's rules, the caller has to free.
    STDMETHODIMP GetText(BSTR* text) override
    {
        *text = SysAllocString(L"You have 3 new messages");
        return S_OK;
    }
    STDMETHODIMP GetIcon(INT* item) override
    {
        *item = seMailAlert;
        return S_OK;
    }
    STDMETHODIMP OnClick() override
    {
        // Counted before the callback runs, so a click arriving from inside the callback would
        // raise the count as well.
        ++clicks;
        if (onClick) onClick();
        return S_OK;
    }
    int clicks = 0;
    std::function<void()> onClick;
};

// Pumps messages until the condition holds or the time is up, since the timers under test fire
// only while messages are handled. The unsigned subtraction stays right when the tick count wraps:
// from 0xFFFFFFF0 to 0x10 are 32 ms. The last call catches a condition met during the final pump.
bool WaitFor(const std::function<bool()>& done, DWORD ms = 10000)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
        if (done()) return true;
        pmtest::Pump(20);
    }
    return done();
}

class AlertWindows : public testing::Test {
protected:
    void SetUp() override
    {
        skins = MakeSkins();
        Look icon;
        // The paint test's rectangles follow from this icon size.
        icon.imageSize = SIZE{32, 24};
        SetLook(skins, seMailAlert, icon);
        // Starting values that a test may change before calling Show. A duration of 20 keeps the
        // alert open while a test looks at it, and allowing full screen keeps the result
        // independent of what else is in front.
        values = {{ALERT_WIDTH, 200}, {ALERT_HEIGHT, 80},   {ALERT_MARGIN, 10}, {ALERT_DURATION, 20},
                  {ALERT_ANIMATION, 0}, {ALERT_FLASH, 0}, {ALERT_IN_FULLSCREEN, 1}};
        owner = CreateWindowExA(0, pmtest::RegisterWindowClass("PelmoraAlertOwner"), "owner", WS_POPUP, 0, 0, 10, 10,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(owner);
        // Starts with one reference, the fixture's own. A count of 1 later on means that no window
        // holds the alert any more.
        alert = new FakeAlert;
        // Records the requested animation instead of playing it, and answers with animateAnswer as
        // if the system had succeeded or failed.
        previous = SetAnimateHandler([this](const CAnimateRequest& r) {
            animations.push_back(r);
            return animateAnswer;
        });
    }
    void TearDown() override
    {
        // Put back first, as the handler uses this fixture and must not be called once it is gone.
        SetAnimateHandler(previous);
        // Many tests have closed their window already, hence the check. The windows go before the
        // alert and the skins, which they use.
        for (HWND w : shown)
            if (IsWindow(w)) DestroyWindow(w);
        if (IsWindow(owner)) DestroyWindow(owner);
        alert->Release();
        AsManager(skins)->Release();
    }
    // Builds the settings from the values as they stand now, so changes must be made before the
    // call. The test's reference to them is dropped at once; a window that needs them longer has
    // to hold its own.
    HWND Show()
    {
        IGlobalSettings* settings = MakeSettings(values);
        HWND w = CAlertWindow::Show(owner, settings, AsManager(skins), alert);
        settings->Release();
        if (w) shown.push_back(w);
        return w;
    }
    // Gives null once the window has gone, which the tests use as a sign that the handle is no
    // longer tied to an object.
    static CAlertWindow* Object(HWND w) { return KWindowClass<CAlertWindow>::Find(w); }
    // What the window paints now.
    void Print(HWND w)
    {
        // Clearing the log first makes the counts afterwards those of a single painting. The
        // window paints into a bitmap on request, so it does not matter whether something covers
        // it on screen.
        LogOf(skins).Clear();
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made from the screen's DC, because a new memory DC holds a monochrome bitmap. The size
        // is that of the fixture's alert.
        HBITMAP bmp = CreateCompatibleBitmap(screen, 200, 80);
        HGDIOBJ old = SelectObject(dc, bmp);
        SendMessageA(w, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
        // GDI does not delete a bitmap that is still selected, so the old one goes back in first.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }

    FakeSkins* skins = nullptr;
    std::map<int, int> values;
    HWND owner = nullptr;
    FakeAlert* alert = nullptr;
    std::vector<HWND> shown;
    std::vector<CAnimateRequest> animations;
    BOOL animateAnswer = TRUE;
    AnimateHandler previous;
};

TEST_F(AlertWindows, AppearsAboveTheTaskBarAsATopMostToolWindow)
{
    HWND w = Show();
    ASSERT_TRUE(w);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT r;
    GetWindowRect(w, &r);
    // 210 is the width of 200 plus the margin of 10; the 90 below is the height of 80 plus the
    // same margin.
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN) - 210, r.left);
    EXPECT_EQ(work.bottom - 90, r.top);
    EXPECT_EQ(200, r.right - r.left);
    EXPECT_EQ(80, r.bottom - r.top);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(owner, GetWindow(w, GW_OWNER));
    const LONG ex = GetWindowLongA(w, GWL_EXSTYLE), style = GetWindowLongA(w, GWL_STYLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_TRUE(style & WS_POPUP);
    char name[64] = {0};
    GetClassNameA(w, name, sizeof name);
    // CountAlert further down finds alerts by this very name, so the two have to change together.
    EXPECT_STREQ("class CAlertWindow", name);
    EXPECT_EQ(LoadCursor(nullptr, IDC_HAND), HCURSOR(GetClassLongPtrA(w, GCLP_HCURSOR)));
    EXPECT_TRUE(animations.empty());  // animation 0 just shows it
    // The alert is kept until the window goes.
    EXPECT_EQ(2u, alert->refs);
}

TEST_F(AlertWindows, PaintsIconAndTextAndFlashesTheIconOnly)
{
    values[ALERT_FLASH] = 1;
    HWND w = Show();
    ASSERT_TRUE(w);
    Print(w);
    auto icons = LogOf(skins).Of("fill", seMailAlert);
    ASSERT_EQ(1u, icons.size());
    // The icon starts 10 pixels in from the left and the top, so with 32 by 24 pixels it ends at
    // 42 and 34.
    EXPECT_EQ(10, icons[0].rect.left);
    EXPECT_EQ(10, icons[0].rect.top);
    EXPECT_EQ(42, icons[0].rect.right);
    EXPECT_EQ(34, icons[0].rect.bottom);
    auto texts = LogOf(skins).Of("multiline", seAlert);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(L"You have 3 new messages", texts[0].text);
    EXPECT_EQ(44, texts[0].rect.top);  // below the icon: its height and 20
    EXPECT_EQ(200, texts[0].rect.right);
    auto back = LogOf(skins).Of("rect", seAlert);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(Normal, back[0].state);

    // Every second the icon goes or comes back; the text stays.
    CAlertWindow* a = Object(w);
    ASSERT_TRUE(a && a->IsFlashOn());
    // Waits for the change instead of sleeping for a fixed time, so a slow machine delays the test
    // but does not fail it.
    ASSERT_TRUE(WaitFor([&] { return !Object(w)->IsFlashOn(); }));
    Print(w);
    EXPECT_TRUE(LogOf(skins).Of("fill", seMailAlert).empty());
    EXPECT_EQ(1u, LogOf(skins).Of("multiline", seAlert).size());
    ASSERT_TRUE(WaitFor([&] { return Object(w)->IsFlashOn(); }));
    Print(w);
    EXPECT_EQ(1u, LogOf(skins).Of("fill", seMailAlert).size());
}

TEST_F(AlertWindows, WithoutFlashingThereIsNoFlashTimer)
{
    HWND w = Show();
    ASSERT_TRUE(w);
    // KillTimer succeeds just for a timer that exists, which makes it a way to ask. It also stops
    // the timer, so this check has to come last.
    EXPECT_FALSE(KillTimer(w, CAlertWindow::kFlashTimer));
    EXPECT_TRUE(KillTimer(w, CAlertWindow::kDurationTimer));
}

TEST_F(AlertWindows, HoverShowsTheHoverLook)
{
    HWND w = Show();
    ASSERT_TRUE(w);
    // The messages are sent and the queue is not pumped in between, so the place of the real mouse
    // pointer does not disturb the hover state.
    SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_TRUE(Object(w)->IsHovered());
    Print(w);
    ASSERT_EQ(1u, LogOf(skins).Of("rect", seAlert).size());
    EXPECT_EQ(Hover, LogOf(skins).Of("rect", seAlert)[0].state);
    EXPECT_EQ(Hover, LogOf(skins).Of("multiline", seAlert)[0].state);
    SendMessageA(w, WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(Object(w)->IsHovered());
}

TEST_F(AlertWindows, ClosesAfterItsDurationAndFreesItself)
{
    values[ALERT_DURATION] = 1;
    HWND w = Show();
    ASSERT_TRUE(w);
    EXPECT_TRUE(IsWindow(w));
    // Nothing but the pumping inside WaitFor makes the duration timer fire.
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
    EXPECT_EQ(nullptr, Object(w));
    EXPECT_EQ(1u, alert->refs);  // the window object let go of the alert
    EXPECT_EQ(0, alert->clicks);
}

TEST_F(AlertWindows, LeftClickCallsOnClickOnceThenCloses)
{
    HWND w = Show();
    ASSERT_TRUE(w);
    // A second click from inside OnClick (a message box pumping messages, say) is not another click.
    alert->onClick = [&] { SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, 0); };
    // Both clicks are in the queue before the first is handled. With the one sent from inside
    // OnClick that makes three, of which one may count.
    PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(w); }));
    // Gives a leftover click the chance to arrive before the count is checked.
    pmtest::Pump(100);
    EXPECT_EQ(1, alert->clicks);
    EXPECT_EQ(1u, alert->refs);
}

TEST_F(AlertWindows, RightClickClosesWithoutOnClick)
{
    HWND w = Show();
    ASSERT_TRUE(w);
    // Sent, so the window has been closed by the time the call returns and no waiting is needed.
    SendMessageA(w, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(0, alert->clicks);
    EXPECT_EQ(1u, alert->refs);
}

TEST_F(AlertWindows, AClosingOwnerTakesItsAlertsAlong)
{
    HWND w = Show();
    ASSERT_TRUE(w);
    // Windows destroys owned windows along with their owner. TearDown checks the owner's handle
    // because of cases like this one.
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(1u, alert->refs);
}

TEST_F(AlertWindows, AnimationsSlideOrBlendInAndOut)
{
    // The value 1 slides and 2 blends. The way out adds AW_HIDE and turns the direction round from
    // the way in.
    struct Row {
        int animation;
        DWORD in, out;
    } rows[] = {
        {1, AW_SLIDE | AW_VER_NEGATIVE, AW_SLIDE | AW_HIDE | AW_VER_POSITIVE},
        {2, AW_BLEND | AW_VER_NEGATIVE, AW_BLEND | AW_HIDE | AW_VER_POSITIVE},
    };
    for (const Row& r : rows) {
        values[ALERT_ANIMATION] = r.animation;
        values[ALERT_ANIMATION_SPEED] = 250;
        // Emptied for each row, so that entry 0 is the opening and entry 1 the closing of this
        // window.
        animations.clear();
        animateAnswer = TRUE;
        HWND w = Show();
        ASSERT_TRUE(w);
        ASSERT_EQ(1u, animations.size());
        EXPECT_EQ(r.in, animations[0].flags) << r.animation;
        EXPECT_EQ(250u, animations[0].time);
        EXPECT_EQ(w, animations[0].window);
        SendMessageA(w, WM_RBUTTONUP, 0, 0);
        ASSERT_EQ(2u, animations.size());
        EXPECT_EQ(r.out, animations[1].flags) << r.animation;
        EXPECT_FALSE(IsWindow(w));
    }
    // An animation the system cannot run still shows the alert.
    animateAnswer = FALSE;
    // The animation value is still 2 from the last row, so an animation is asked for and refused.
    // The window must become visible all the same.
    HWND w = Show();
    ASSERT_TRUE(w);
    EXPECT_TRUE(IsWindowVisible(w));
}

TEST_F(AlertWindows, AWindowThatCannotBeMadeFreesItsObject)
{
    // Creating a window with an invalid owner fails after the window's object has been made, which
    // is the case wanted here.
    owner = HWND(INT_PTR(0x7FFF0123));  // no such window
    EXPECT_EQ(nullptr, Show());
    // Back to the fixture's own reference: the object that got no window has let go of the alert.
    EXPECT_EQ(1u, alert->refs);
    owner = nullptr;
}

// ------------------------------------------------------------------ manager

BOOL CALLBACK CountAlert(HWND w, LPARAM p)
{
    // Called for each top-level window of the thread, with p pointing to the counter. Hidden
    // windows do not count, and TRUE keeps the enumeration going.
    char name[64] = {0};
    GetClassNameA(w, name, sizeof name);
    if (lstrcmpA(name, "class CAlertWindow") == 0 && IsWindowVisible(w)) ++*reinterpret_cast<int*>(p);
    return TRUE;
}

TEST_F(AlertWindows, ManagerShowsAlertsOnlyWhenItMay)
{
    CAlertsManagerImpl* m = nullptr;
    ASSERT_EQ(S_OK, CAlertsManagerImpl::Create(&m));
    auto countAlerts = [] {
        int n = 0;
        EnumThreadWindows(GetCurrentThreadId(), CountAlert, LPARAM(&n));
        return n;
    };
    // The counts below are compared with this one, so an alert already open on the thread does not
    // upset them.
    const int before = countAlerts();
    // Before Init there is nothing to show it with; null alerts never show.
    EXPECT_EQ(S_OK, m->ShowAlert(INT(INT_PTR(owner)), alert));
    EXPECT_EQ(before, countAlerts());
    IGlobalSettings* settings = MakeSettings(values);
    m->Init(settings, AsManager(skins));
    EXPECT_EQ(S_OK, m->ShowAlert(INT(INT_PTR(owner)), nullptr));
    EXPECT_EQ(before, countAlerts());
    EXPECT_EQ(S_OK, m->ShowAlert(INT(INT_PTR(owner)), alert));
    EXPECT_EQ(before + 1, countAlerts());
    // The same alert may be shown in a second window while the first is open; each window takes
    // its own reference.
    m->ShowAlertInternal(owner, alert);  // several at once
    EXPECT_EQ(before + 2, countAlerts());
    // A window covering the whole screen in front holds them back unless allowed.
    HWND film = CreateWindowExA(WS_EX_TOPMOST, pmtest::RegisterWindowClass("PelmoraFilmPlayer"), "film",
                                WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(film);
    pmtest::Pump(100);
    // Windows may refuse to bring a window to the front. The rule can be tested only if it did,
    // and otherwise the test fails openly instead of passing unseen.
    if (GetForegroundWindow() == film) {
        // Changed after Init, so the manager has to read the setting at the time of each alert and
        // not keep an early copy.
        settings->SetInt(ALERT_IN_FULLSCREEN, 0);
        m->ShowAlertInternal(owner, alert);
        EXPECT_EQ(before + 2, countAlerts());
        settings->SetInt(ALERT_IN_FULLSCREEN, 1);
        m->ShowAlertInternal(owner, alert);
        EXPECT_EQ(before + 3, countAlerts());
    } else {
        ADD_FAILURE() << "the full-screen window did not come to the front";
    }
    DestroyWindow(film);
    settings->Release();
    // The manager goes while three alerts are still open; they must not depend on it.
    m->Release();
    DestroyWindow(owner);  // the open alerts go with their owner
    EXPECT_EQ(before, countAlerts());
    // All three windows have given their references back.
    EXPECT_EQ(1u, alert->refs);
}

// ------------------------------------------------------------------ the blue skin

TEST(AlertPicture, AnAlertInTheBlueSkin)
{
    CSkinsManagerImpl* skins = LoadBlueSkins();
    ASSERT_TRUE(skins);
    IGlobalSettings* settings =
        MakeSettings({{ALERT_WIDTH, 250}, {ALERT_HEIGHT, 90}, {ALERT_MARGIN, 10}, {ALERT_DURATION, 20}});
    FakeAlert* alert = new FakeAlert;
    // There is no owner here to close the alert, so the right click at the end has to do it.
    HWND w = CAlertWindow::Show(nullptr, settings, skins, alert);
    ASSERT_TRUE(w);
    UpdateWindow(w);
    // Lets the window finish drawing, as both the picture and the colours are taken from the real
    // screen.
    pmtest::Pump(300);
    const std::string png = pmtest::BuildDir() + "\\tests\\alert_blue.png";
    EXPECT_TRUE(pmtest::SaveScreenshot(png, w));
    EXPECT_TRUE(pmtest::FileExists(png));
    // The picture holds the gradient, the icon and the text: many colours.
    RECT r;
    GetWindowRect(w, &r);
    HDC screen = GetDC(nullptr);
    std::set<COLORREF> colours;
    // Every second pixel in both directions gives 125 x 45 = 5625 samples for 250 by 90, enough to
    // find the colours with fewer slow GetPixel calls.
    for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) colours.insert(GetPixel(screen, x, y));
    ReleaseDC(nullptr, screen);
    // An unpainted or plainly filled window would show just a few colours.
    EXPECT_GT(colours.size(), 20u);
    SendMessageA(w, WM_RBUTTONUP, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    alert->Release();
    settings->Release();
    skins->Release();
}

}  // namespace
