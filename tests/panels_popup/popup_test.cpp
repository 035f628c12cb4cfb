// The popup window with real hosted panels of the popup test plug-in: its
// styles and replies, opacity and hover, the grip and the zones, dragging with
// snapping, resizing, click-through, first placement and the cascade, the
// commands, saving, both ways of drawing and the settings dialog.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <cstring>
#include <pmcontrols/pmcontrols.h>
#include <thread>
#include "PopupSettingsDlg.h"
#include "UndockedPanel.h"
#include "popup_support.h"
#include "pmtest.h"

using namespace popuptest;

namespace {

const char kRed[] = "<panel class='redpanel'/>";
// The offscreen item sits in the panel's own panelsettings, not in the popup's settings. The tests
// that read GetPicture() host this panel, because they need a popup that draws itself into a
// picture.
const char kOffScreenKids[] =
    "<panel class='redkidspanel'><panelsettings><item name='offscreen' value='1'/></panelsettings></panel>";

// An own element with these settings items ("name", value).
std::string Own(const std::vector<std::pair<std::string, int>>& items)
{
    // Names go into the XML unescaped, so they must not contain quotes or markup. An empty list
    // gives an empty settings element.
    std::string xml = "<panel class='popup'><settings>";
    for (auto& i : items)
        xml += "<item name='" + i.first + "' value='" + std::to_string(i.second) + "'/>";
    return xml + "</settings></panel>";
}

// Puts the four placement items in front of the extra ones. The list is taken by value, so the
// insertion does not touch the caller's list.
std::string Placed(int x, int y, int w, int h, std::vector<std::pair<std::string, int>> more = {})
{
    more.insert(more.begin(), {{"x", x}, {"y", y}, {"width", w}, {"height", h}});
    return Own(more);
}

RECT WindowRect(HWND w)
{
    RECT r = {0, 0, 0, 0};
    GetWindowRect(w, &r);
    return r;
}

// Stays 0 when the call fails, which it also does for a layered window drawn with
// UpdateLayeredWindow. The tests therefore ask this only of popups that host the plain red panel.
BYTE LayeredAlpha(HWND w)
{
    BYTE alpha = 0;
    COLORREF key = 0;
    DWORD flags = 0;
    GetLayeredWindowAttributes(w, &key, &alpha, &flags);
    return alpha;
}

// Goes by where the window is now, so a test that needs the edges of the popup's monitor must ask
// after the popup has been placed.
RECT Monitor(HWND w)
{
    return popuppanel::MonitorRectOf(WindowRect(w));
}

// Puts the cursor at a point of the popup's client area and lets it notice.
void HoverAt(CPopupPanel::Impl* impl, int x, int y)
{
    // This moves the real cursor. Calling UpdateHoverState directly makes the result available at
    // once, without waiting for a hover tick.
    POINT p = {x, y};
    ClientToScreen(impl->GetHwnd(), &p);
    SetCursorPos(p.x, p.y);
    impl->UpdateHoverState();
}

// Parks the cursor two pixels inside the bottom-right corner of the popup's monitor, so a popup
// under test must not cover that corner.
void HoverAway(CPopupPanel::Impl* impl)
{
    const RECT m = Monitor(impl->GetHwnd());
    SetCursorPos(m.right - 2, m.bottom - 2);
    impl->UpdateHoverState();
}

// SendMessage returns after the popup has handled the message, so its effect can be checked on the
// next line. The drag tests pass 0, 0 for moves because the popup follows the cursor set by
// SetCursorPos, not these coordinates.
LRESULT Send(HWND w, UINT msg, int x, int y, WPARAM wParam = MK_LBUTTON)
{
    return SendMessageA(w, msg, wParam, MAKELPARAM(x, y));
}

// Alt as the popup sees it (the keyboard itself is left alone).
bool g_alt = false;
bool TestAlt() { return g_alt; }
// The replacement function is shared by the whole process, so each Alt(true) needs a matching
// Alt(false) or the held key would carry over into later steps and tests.
void Alt(bool down)
{
    g_alt = down;
    popuppanel::SetAltStateFunction(down ? TestAlt : nullptr);
}

using paneltest::UpdateUI;

// The enabled and checked answers for a command of the popup.
std::pair<bool, bool> Update(CPopupPanel::Impl* impl, const std::string& command)
{
    // The popup must claim the command, so a misspelt name fails here instead of passing as a
    // disabled, unchecked one.
    auto ui = Make<UpdateUI>();
    EXPECT_TRUE(impl->OnUpdateCommand(command, pm::CUpdateUIPtr(static_cast<IUpdateUI*>(ui.Get()))));
    return {ui->enabled, ui->checked};
}

}  // namespace

TEST(PopupWindow, StylesClassAndReplies)
{
    Rig rig("popup-styles");
    ASSERT_TRUE(rig.MakePopup("", kRed));
    HWND w = rig.hwnd();
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    EXPECT_STREQ("class CPopupPanel", name);
    const LONG style = GetWindowLongA(w, GWL_STYLE), ex = GetWindowLongA(w, GWL_EXSTYLE);
    // The mask also holds the caption and child bits, so equality proves that they are absent as
    // well as that the other two are set.
    EXPECT_EQ(WS_POPUP | WS_CLIPCHILDREN, style & (WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_CHILD));
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST) << "always on top by default";
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(nullptr, GetWindow(w, GW_OWNER));
    EXPECT_EQ(1, SendMessageA(w, RegisterWindowMessageA("PelmoraIsUndockedPanel"), 0, 0));
    // The message that asks for a repaint. With no control named in wParam there is nothing to do,
    // and the answer is 0.
    EXPECT_EQ(0, SendMessageA(w, WM_USER + 1, 0, 0));
    // The hosted panel is a child, marked undocked, and found as undocked by its controls.
    HWND panel = rig.impl()->GetHosted()->GetHwnd();
    EXPECT_EQ(w, GetParent(panel));
    EXPECT_EQ(w, pm::GetUndockedPanelWindow(panel));
    comkit::ComPtr<IPanelConfig> config;
    config.Attach(rig.impl()->GetHosted()->GetConfig());
    BOOL undocked = FALSE;
    config->IsUndocked(&undocked);
    EXPECT_EQ(VARIANT_TRUE, undocked);

    ASSERT_TRUE(rig.MakePopup(Own({{"alwaysOnTop", 0}}), kRed));
    EXPECT_FALSE(GetWindowLongA(rig.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // A class that cannot be created shows nothing.
    EXPECT_FALSE(rig.MakePopup("", "<panel class='gonepanel'/>"));
    EXPECT_FALSE(rig.MakePopup("", "<panel/>"));
}

TEST(PopupWindow, RepaintRequestsAreTakenOnlyFromTheOwnThreadForOwnControls)
{
    Rig rig("popup-invalidate");
    ASSERT_TRUE(rig.MakePopup("", kRed));
    HWND w = rig.hwnd();
    HWND panel = rig.impl()->GetHosted()->GetHwnd();
    HWND stranger = CreateWindowExA(0, pmtest::RegisterWindowClass("PopupStranger"), "", WS_POPUP | WS_VISIBLE, 0,
                                    0, 50, 50, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    RECT part = {1, 1, 5, 5}, update;
    // Fills update as a side effect, so the checks on update below refer to the latest call. FALSE
    // keeps GetUpdateRect from sending an erase message.
    auto pending = [&](HWND window) { return GetUpdateRect(window, &update, FALSE) != FALSE; };

    // Clears what is still waiting to be painted, so that a pending area afterwards can only come
    // from the request.
    ValidateRect(panel, nullptr);
    SendMessageA(w, WM_USER + 1, reinterpret_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(&part));
    EXPECT_TRUE(pending(panel)) << "a control of the popup asking from its thread";
    EXPECT_EQ(1, update.left);
    EXPECT_EQ(5, update.right);

    ValidateRect(panel, nullptr);
    volatile bool sent = false;
    // The sender blocks inside SendMessage until the popup's thread handles the message. This
    // thread must therefore pump before it joins; joining first would leave both waiting for each
    // other.
    std::thread other([&] {
        SendMessageA(w, WM_USER + 1, reinterpret_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(&part));
        sent = true;
    });
    for (int i = 0; i < 500 && !sent; ++i)
        Pump(10);  // the message is handled here, sent from the other thread
    other.join();
    ASSERT_TRUE(sent);
    EXPECT_FALSE(pending(panel)) << "another thread's pointer is never read";

    ValidateRect(stranger, nullptr);
    // A null rectangle cannot be the reason for the refusal: the window is not a child of the
    // popup, and that alone must stop the request.
    SendMessageA(w, WM_USER + 1, reinterpret_cast<WPARAM>(stranger), 0);
    EXPECT_FALSE(pending(stranger)) << "a window outside the popup";
    DestroyWindow(stranger);

    // A posted request with an address this process cannot read repaints the
    // whole control instead of reading it.
    ValidateRect(panel, nullptr);
    // The lowest 64 KB of a Windows process are never mapped, so 0x10 is certain to be unreadable.
    // Posting also separates the request from its sender, which no longer waits while the address
    // is used.
    PostMessageA(w, WM_USER + 1, reinterpret_cast<WPARAM>(panel), 0x10);
    MSG posted;
    ASSERT_TRUE(PeekMessageA(&posted, w, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    DispatchMessageA(&posted);  // only that message: a paint would validate the control again
    ASSERT_TRUE(pending(panel));
    RECT client;
    GetClientRect(panel, &client);
    // update was filled by the pending call just above. It must equal the whole client area, since
    // no smaller part could be read.
    EXPECT_TRUE(EqualRect(&client, &update));
    RECT read = {};
    EXPECT_TRUE(popuppanel::ReadRect(reinterpret_cast<LPARAM>(&part), read));
    EXPECT_TRUE(EqualRect(&part, &read));
    EXPECT_FALSE(popuppanel::ReadRect(0, read));
    EXPECT_FALSE(popuppanel::ReadRect(0x10, read));
}

TEST(PopupWindow, OpacityIsBoostedWhileTheMouseIsOverThePopup)
{
    // 128 rises to 192, while 200 stops at 255, the highest opacity a layered window can have, so
    // the second case covers the upper limit.
    struct { int alpha, boosted; } cases[] = {{128, 192}, {200, 255}};
    for (auto& c : cases) {
        Rig rig("popup-alpha");
        ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 160, 100, {{"alpha", c.alpha}}), kRed));
        CPopupPanel::Impl* impl = rig.impl();
        HWND panel = impl->GetHosted()->GetHwnd();
        // The real cursor may be anywhere when the test starts, so it is moved away first to get
        // the resting opacity.
        HoverAway(impl);
        EXPECT_EQ(c.alpha, LayeredAlpha(rig.hwnd()));
        HoverAt(impl, 80, 50);
        EXPECT_EQ(c.boosted, LayeredAlpha(rig.hwnd())) << c.alpha;
        EXPECT_TRUE(impl->IsInside());
        // The plug-in leaves the last event it received as a property on the panel window. A
        // property holds a handle, hence the cast back to a number.
        EXPECT_EQ(PE_MOUSEHOVER, reinterpret_cast<INT_PTR>(GetPropA(panel, "PopupTestEvent")));
        HoverAway(impl);
        EXPECT_EQ(c.alpha, LayeredAlpha(rig.hwnd())) << "back after the mouse left";
        EXPECT_EQ(PE_MOUSELEAVE, reinterpret_cast<INT_PTR>(GetPropA(panel, "PopupTestEvent")));
    }
    // Without the boost the opacity stays.
    Rig rig("popup-noboost");
    ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 160, 100, {{"alpha", 90}, {"boostAlpha", 0}}), kRed));
    HoverAt(rig.impl(), 80, 50);
    EXPECT_EQ(90, LayeredAlpha(rig.hwnd()));
}

TEST(PopupWindow, GripSitsOnTheSideAwayFromTheMonitorEdgesAndThePanelBetweenTheBars)
{
    Rig rig("popup-grip");
    ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 160, 100), kRed));
    CPopupPanel::Impl* impl = rig.impl();
    HWND w = rig.hwnd();
    const RECT m = Monitor(w);
    // The popup is 160 x 100 and the grip 32 x 12, so at the right it spans 160 - 32 = 128 to 160
    // and at the bottom 100 - 12 = 88 to 100. An x of m.right - 170 leaves a gap of 10 pixels to
    // the monitor edge, as m.top + 10 does at the top.
    struct { int x, y; RECT grip; } cases[] = {
        {300, 300, {128, 0, 160, 12}},                      // band at the top, grip at the right
        {300, m.top + 10, {128, 88, 160, 100}},             // against the top: band at the bottom
        {m.right - 170, 300, {0, 0, 32, 12}},               // near the right edge: grip at the left
        {m.right - 170, m.top, {0, 88, 32, 100}},
    };
    for (auto& c : cases) {
        // The move notifications are sent before SetWindowPos returns, so the grip and the panel
        // can be measured straight away without pumping messages.
        SetWindowPos(w, nullptr, c.x, c.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const RECT g = impl->GetGripRect();
        EXPECT_TRUE(EqualRect(&c.grip, &g)) << c.x << "," << c.y << ": " << g.left << "," << g.top;
        // The panel lies inside the content area, 8 pixels in from the bars.
        RECT p = WindowRect(impl->GetHosted()->GetHwnd());
        // A RECT is two points in a row, so both corners are converted from screen to client
        // coordinates in one call.
        MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&p), 2);
        const RECT expected = impl->GetPanelRect();
        EXPECT_TRUE(EqualRect(&expected, &p));
        EXPECT_EQ(8, p.left);
        // With the band at the top the panel starts at 12 + 8 = 20. With the band at the bottom
        // only the 8 pixels remain.
        EXPECT_EQ(c.grip.top == 0 ? 20 : 8, p.top);
    }
}

TEST(PopupWindow, ZonesAndBarsFollowTheLockWhileTheGripStillMoves)
{
    Rig rig("popup-zones");
    ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 160, 100), kOffScreenKids));
    CPopupPanel::Impl* impl = rig.impl();
    ASSERT_TRUE(impl->IsOffScreen());
    // Content (0, 12, 160, 100), frame (2, 14, 158, 98): the top-left bar lies at (2, 14).
    HoverAt(impl, 80, 50);
    EXPECT_TRUE(impl->IsNear());
    // Zone 0 is the top-left corner. The right side is 7: x = 157 lies just inside the frame's
    // right edge at 158, and y = 56 is the middle of its height, (14 + 98) / 2. The corner resize
    // test uses 2, the bottom-right corner.
    EXPECT_EQ(0, impl->HitTestZone(POINT{3, 15}));
    EXPECT_EQ(7, impl->HitTestZone(POINT{157, 56}));
    EXPECT_EQ(popupgeo::kHitGrip, impl->HitTestZone(POINT{140, 6}));
    EXPECT_GT(PixelAt(impl->GetPicture(), 3, 15).a, 0) << "the bars are drawn while the mouse is near";
    EXPECT_GT(PixelAt(impl->GetPicture(), 144, 6).a, 0) << "the grip is drawn";

    // Changing the number alone tells the popup nothing; the notification that follows makes it
    // apply the lock to its zones and draw its picture again.
    rig.settings->ints[LOCK_UNDOCKED] = 1;
    rig.popup->SettingsChanged(SC_POPUPS);
    EXPECT_EQ(popupgeo::kHitNone, impl->HitTestZone(POINT{3, 15}));
    EXPECT_EQ(popupgeo::kHitNone, impl->HitTestZone(POINT{157, 56}));
    EXPECT_EQ(popupgeo::kHitGrip, impl->HitTestZone(POINT{140, 6}));
    EXPECT_EQ(0, PixelAt(impl->GetPicture(), 3, 15).a) << "no bars while locked";
    EXPECT_GT(PixelAt(impl->GetPicture(), 144, 6).a, 0);

    HoverAway(impl);
    // The same point answered as the grip a moment ago. The zones depend on the hover state, not
    // just on the point passed in.
    EXPECT_EQ(popupgeo::kHitNone, impl->HitTestZone(POINT{140, 6})) << "nothing answers while the mouse is away";
    EXPECT_EQ(0, PixelAt(impl->GetPicture(), 144, 6).a);
}

TEST(PopupWindow, DraggingTheGripSnapsWithin24PixelsAndTheEndStoresTheRectangleAndSaves)
{
    Rig rig("popup-drag");
    ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 160, 100), kRed));
    CPopupPanel::Impl* impl = rig.impl();
    HWND w = rig.hwnd();
    const RECT m = Monitor(w);
    // The popup has to notice the mouse before the button goes down, because the grip answers only
    // while the mouse is near.
    HoverAt(impl, 140, 6);
    Send(w, WM_LBUTTONDOWN, 140, 6);
    ASSERT_TRUE(impl->IsDragging());
    EXPECT_EQ(w, GetCapture());
    // Each row gives the left edge the cursor asks for, whether Alt is held, and the edge
    // expected. At 24 pixels from the monitor edge the popup snaps to it, at 25 it stays where it
    // is, and Alt switches the snapping off at 24.
    struct { int left; bool alt; int result; } steps[] = {
        {m.left + 24, false, m.left}, {m.left + 25, false, m.left + 25}, {m.left + 24, true, m.left + 24},
        {m.left + 60, false, m.left + 60},
    };
    for (auto& s : steps) {
        if (s.alt)
            Alt(true);
        // The grip was taken at (140, 6), and that offset is kept during the drag. A cursor at
        // (s.left + 140, 406) therefore asks for a popup at (s.left, 400).
        SetCursorPos(s.left + 140, 406);
        Send(w, WM_MOUSEMOVE, 0, 0);
        if (s.alt)
            Alt(false);
        EXPECT_EQ(s.result, WindowRect(w).left) << s.left << (s.alt ? " with Alt" : "");
        EXPECT_EQ(400, WindowRect(w).top);
    }
    EXPECT_EQ(0, rig.pelmora->saves);
    Send(w, WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(impl->IsDragging());
    EXPECT_NE(w, GetCapture());
    // Letting go of the capture sends WM_CAPTURECHANGED, which also ends a drag. Exactly one save
    // shows that the button and the lost capture do not both store the result.
    EXPECT_EQ(1, rig.pelmora->saves);
    EXPECT_EQ(m.left + 60, impl->Settings().GetInt(CPopupSettings::kX));
    EXPECT_EQ(400, impl->Settings().GetInt(CPopupSettings::kY));
    EXPECT_EQ(160, impl->Settings().GetInt(CPopupSettings::kWidth));

    // Losing the capture ends a drag the same way.
    HoverAt(impl, 140, 6);
    Send(w, WM_LBUTTONDOWN, 140, 6);
    ASSERT_TRUE(impl->IsDragging());
    SetCursorPos(m.left + 200 + 140, 506);
    Send(w, WM_MOUSEMOVE, 0, 0);
    // Windows sends WM_CAPTURECHANGED within this call, so the drag is over when it returns and no
    // button message is needed.
    ReleaseCapture();
    EXPECT_FALSE(impl->IsDragging());
    EXPECT_EQ(2, rig.pelmora->saves);
    EXPECT_EQ(m.left + 200, impl->Settings().GetInt(CPopupSettings::kX));
}

TEST(PopupWindow, CornerResizeNormalisesKeepsTenPixelsAndAPanelThatIsNeverEmpty)
{
    Rig rig("popup-resize");
    ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 160, 100), kOffScreenKids));
    CPopupPanel::Impl* impl = rig.impl();
    HWND w = rig.hwnd();
    // The bottom-right corner: frame (2, 14, 158, 98).
    HoverAt(impl, 157, 97);
    ASSERT_EQ(2, impl->HitTestZone(POINT{157, 97}));
    Send(w, WM_LBUTTONDOWN, 157, 97);
    ASSERT_TRUE(impl->IsDragging());
    // The top-left corner at (300, 300) stays fixed and the dragged corner goes to the cursor
    // itself. At (250, 200) the corners swap, so the rectangle is put in order. At (302, 303) both
    // sides are too short and grow from the fixed corner to 310.
    struct { POINT cursor; RECT result; } steps[] = {
        {{460, 460}, {300, 300, 460, 460}},
        {{250, 200}, {250, 200, 300, 300}},   // past the opposite corner
        {{305, 500}, {300, 300, 310, 500}},   // 5 wide becomes 10
        {{302, 303}, {300, 300, 310, 310}},
    };
    for (auto& s : steps) {
        SetCursorPos(s.cursor.x, s.cursor.y);
        Send(w, WM_MOUSEMOVE, 0, 0);
        const RECT r = WindowRect(w);
        EXPECT_TRUE(EqualRect(&s.result, &r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // Smaller than its frame, the popup still gives its panel a pixel and draws a picture.
        RECT panel;
        // A client rectangle starts at 0, 0, so right and bottom are the panel's width and height.
        GetClientRect(impl->GetHosted()->GetHwnd(), &panel);
        EXPECT_GE(panel.right, 1);
        EXPECT_GE(panel.bottom, 1);
        EXPECT_EQ(r.right - r.left, impl->GetPicture().width);
        EXPECT_EQ(r.bottom - r.top, impl->GetPicture().height);
    }
    Send(w, WM_LBUTTONUP, 0, 0);
    // The last step left the popup at the least size in both directions, and that is what gets
    // stored, not the 2 x 3 the cursor asked for.
    EXPECT_EQ(10, impl->Settings().GetInt(CPopupSettings::kWidth));
    EXPECT_EQ(10, impl->Settings().GetInt(CPopupSettings::kHeight));
    EXPECT_EQ(1, rig.pelmora->saves);
}

TEST(PopupWindow, ClicksOnThePanelPassThroughUnlessAltIsHeldAndTheFrameStaysUsable)
{
    Rig rig("popup-through");
    // This window spans (250, 250) to (550, 450) and so surrounds the popup at (300, 300) to (460,
    // 400). Whatever passes through the popup lands on it.
    HWND below = CreateWindowExA(0, pmtest::RegisterWindowClass("PopupBelow"), "", WS_POPUP | WS_VISIBLE, 250,
                                 250, 300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 160, 100), kRed));
    CPopupPanel::Impl* impl = rig.impl();
    HWND w = rig.hwnd();
    HWND panel = impl->GetHosted()->GetHwnd();
    // On a layered window this style makes Windows skip the whole popup when it looks for the
    // window under the mouse. The popup must therefore take it off wherever it wants a click
    // itself.
    auto through = [&] { return (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0; };
    // In screen coordinates, this is the point (80, 60) of the popup's client area, inside the
    // panel.
    const POINT middle = {380, 360};

    HoverAt(impl, 80, 60);
    EXPECT_TRUE(through());
    EXPECT_EQ(below, WindowFromPoint(middle)) << "the click goes to the window below";
    Alt(true);
    // The style changes only when the hover state is worked out, so a change of Alt needs another
    // pass even though the mouse has not moved.
    impl->UpdateHoverState();
    EXPECT_FALSE(through()) << "with Alt held the panel takes the click";
    EXPECT_EQ(panel, WindowFromPoint(middle));
    Alt(false);
    impl->UpdateHoverState();
    EXPECT_TRUE(through());
    HoverAt(impl, 140, 6);
    EXPECT_FALSE(through()) << "the grip stays usable without Alt";

    // "clickthrough" turns it off (from the next hover tick on) and shows its state.
    EXPECT_TRUE(Update(impl, "clickthrough").second);
    EXPECT_TRUE(impl->OnCommand("clickthrough"));
    EXPECT_FALSE(Update(impl, "clickthrough").second);
    HoverAt(impl, 80, 60);
    EXPECT_FALSE(through());
    EXPECT_EQ(panel, WindowFromPoint(middle));
    EXPECT_TRUE(impl->OnCommand("clickthrough"));
    EXPECT_TRUE(Update(impl, "clickthrough").second);
    EXPECT_EQ(0, rig.pelmora->saves) << "the toggle saves nothing";
    DestroyWindow(below);
}

TEST(PopupWindow, NewPopupsArePlacedAroundTheirPanelAndCascade)
{
    Rig rig("popup-place");
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // The first two popups take the cascade down to 100 + 88 + 68 = 256, so the screen has to be
    // clearly higher than that for the positions below to hold.
    ASSERT_GT(cy, 400);
    // A 150 x 60 ticket with bars 4 thick and a grip 12 high: 166 x 88 at the cascade point.
    ASSERT_TRUE(rig.MakePopup("", "<panel class='ticketpanel'/>"));
    RECT r = WindowRect(rig.hwnd());
    EXPECT_EQ(100, r.left);
    EXPECT_EQ(100, r.top);
    // The frame adds 8 pixels on each side, 150 + 16 = 166, and the height also gets the band of
    // the grip, 60 + 16 + 12 = 88.
    EXPECT_EQ(166, r.right - r.left);
    EXPECT_EQ(88, r.bottom - r.top);
    EXPECT_EQ(166, rig.impl()->Settings().GetInt(CPopupSettings::kWidth)) << "the first place is stored";
    // A plain panel: 100 wide, its fit height (40) high, then the frame.
    ASSERT_TRUE(rig.MakePopup(Own({{"width", -1}}), kRed));
    r = WindowRect(rig.hwnd());
    // The cascade moves right by half the width of the popup before and down by its full height,
    // here to (183, 188). A stored width of -1 counts as not placed yet, so this popup takes part
    // in it.
    EXPECT_EQ(100 + 166 / 2, r.left);
    EXPECT_EQ(100 + 88, r.top);
    EXPECT_EQ(116, r.right - r.left);
    EXPECT_EQ(68, r.bottom - r.top);
    // A saved rectangle comes back as it was and leaves the cascade point alone.
    ASSERT_TRUE(rig.MakePopup(Placed(40, 50, 230, 120), kRed));
    r = WindowRect(rig.hwnd());
    EXPECT_EQ(40, r.left);
    EXPECT_EQ(50, r.top);
    EXPECT_EQ(230, r.right - r.left);
    EXPECT_EQ(120, r.bottom - r.top);
    EXPECT_EQ(100 + 166 / 2 + 116 / 2, GetPopupCascadePoint().x);
    EXPECT_EQ(100 + 88 + 68, GetPopupCascadePoint().y);
    // Near the bottom of the screen the cascade starts again.
    SetPopupCascadePoint(POINT{100, cy - 150});
    ASSERT_TRUE(rig.MakePopup("", kRed));
    EXPECT_EQ(cy - 150, WindowRect(rig.hwnd()).top);
    EXPECT_EQ(100, GetPopupCascadePoint().x);
    EXPECT_EQ(100, GetPopupCascadePoint().y);
    (void)cx;
}

TEST(PopupWindow, APopupSavedOffEveryMonitorIsBroughtOntoTheNearestAtCreation)
{
    Rig rig("popup-offscreen-monitor");
    ASSERT_TRUE(rig.MakePopup(Placed(20000, 50, 120, 70), kRed));
    const RECT r = WindowRect(rig.hwnd());
    const RECT m = Monitor(rig.hwnd());
    // The popup is moved just far enough to fit: its right edge meets the monitor's, 120 pixels
    // from its left one, while the y of 50 was already inside and stays.
    EXPECT_EQ(m.right - 120, r.left);
    EXPECT_EQ(50, r.top);
    EXPECT_EQ(120, r.right - r.left) << "the size is kept";
    EXPECT_EQ(m.right - 120, rig.impl()->Settings().GetInt(CPopupSettings::kX)) << "and the new place stored";
    // At a display change nothing moves while the popup is on a monitor...
    SendMessageA(rig.hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(m.right, m.bottom));
    EXPECT_EQ(r.left, WindowRect(rig.hwnd()).left);
    // ...and one left below every monitor comes back, keeping its size.
    SetWindowPos(rig.hwnd(), nullptr, 40, m.bottom + 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The popup has just been put 500 pixels below the monitor, and this message makes it check
    // its place again.
    SendMessageA(rig.hwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(m.right, m.bottom));
    const RECT back = WindowRect(rig.hwnd());
    EXPECT_EQ(40, back.left);
    // The height is 70, so the bottom edge lands on the monitor's bottom. The x of 40 needed no
    // change.
    EXPECT_EQ(m.bottom - 70, back.top);
    EXPECT_EQ(m.bottom - 70, rig.impl()->Settings().GetInt(CPopupSettings::kY));
}

TEST(PopupWindow, OffScreenDrawingKeepsThePanelHiddenAndShowsItsChildWindows)
{
    Rig rig("popup-picture");
    ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 116, 68), kOffScreenKids));
    CPopupPanel::Impl* impl = rig.impl();
    HWND panel = impl->GetHosted()->GetHwnd();
    HoverAway(impl);
    // The panel appears only as part of the popup's picture. Were its window shown as well, it
    // would be on screen a second time, so moving and resizing must not bring it back either.
    EXPECT_FALSE(IsWindowVisible(panel));
    SetWindowPos(rig.hwnd(), nullptr, 340, 320, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(IsWindowVisible(panel)) << "a moved popup keeps its panel hidden";
    SetWindowPos(rig.hwnd(), nullptr, 0, 0, 130, 80, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(IsWindowVisible(panel));
    EXPECT_EQ(130, impl->GetPicture().width) << "a resized popup draws its picture again";
    // Panel (8, 20, 122, 72); its green child covers (12, 24, 28, 40).
    const Argb red = PixelAt(impl->GetPicture(), 60, 60), green = PixelAt(impl->GetPicture(), 20, 32),
               outside = PixelAt(impl->GetPicture(), 2, 40);
    // The point (60, 60) lies in the panel clear of the child, so the panel's own colour must show
    // there fully opaque.
    EXPECT_EQ(255, red.a);
    EXPECT_EQ(220, red.r);
    EXPECT_EQ(30, red.g);
    EXPECT_EQ(255, green.a);
    EXPECT_EQ(200, green.g) << "the child window is in the picture";
    EXPECT_EQ(30, green.r);
    EXPECT_EQ(0, outside.a) << "no frame while the mouse is away";
    // A click on the panel area reaches the panel window.
    Send(rig.hwnd(), WM_LBUTTONDOWN, 60, 60);
    Send(rig.hwnd(), WM_LBUTTONUP, 60, 60);
    // Windows gives no mouse input to a hidden window, so the click can arrive only if the popup
    // passes it on. The panel counts clicks in this property.
    EXPECT_EQ(1, reinterpret_cast<INT_PTR>(GetPropA(panel, "TestClicks")));
    EXPECT_TRUE(pmtest::SaveScreenshot(pmtest::BuildDir() + "\\popup-window.png"));
}

TEST(PopupWindow, CommandsAndSaving)
{
    Rig rig("popup-commands");
    // 321 is the id of this popup; the callback gets it back when the popup asks to be removed.
    ASSERT_TRUE(rig.MakePopup(Placed(200, 200, 160, 100, {{"alpha", 77}}), kRed, 321));
    CPopupPanel::Impl* impl = rig.impl();
    EXPECT_FALSE(Update(impl, "panelproperties").first) << "a panel without properties";
    EXPECT_TRUE(Update(impl, "popupproperties").first);
    EXPECT_TRUE(Update(impl, "dock").first);
    EXPECT_TRUE(Update(impl, "closepopup").first);
    EXPECT_FALSE(impl->OnCommand("undock")) << "not a command of the popup";

    // Ticks reach the hosted panel.
    BOOL changed = FALSE;
    rig.popup->Tick(VARIANT_TRUE, &changed);
    EXPECT_EQ(1, reinterpret_cast<INT_PTR>(GetPropA(impl->GetHosted()->GetHwnd(), "PopupTestTicks")));

    // Saved form: the settings, then the hosted panel's own element.
    const std::string saved = rig.SaveText();
    EXPECT_NE(std::string::npos, saved.find("<item name=\"alpha\" value=\"77\"/>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<item name=\"x\" value=\"200\"/>")) << saved;
    const size_t settings = saved.find("<settings>"), inner = saved.find("<panel class=\"redpanel\">");
    ASSERT_NE(std::string::npos, inner) << saved;
    EXPECT_LT(settings, inner);
    EXPECT_NE(std::string::npos, saved.find("<own/>")) << saved;
    // For files that leave the machine only the plain items are written.
    const std::string plain = rig.SaveText(true);
    // The position belongs to this machine and is left out, while the opacity is still written.
    EXPECT_EQ(std::string::npos, plain.find("name=\"x\"")) << plain;
    EXPECT_NE(std::string::npos, plain.find("name=\"alpha\"")) << plain;

    // "dock" hands the panel over and goes only when the bar took it.
    rig.callback.dockAnswer = false;
    EXPECT_TRUE(impl->OnCommand("dock"));
    ASSERT_EQ(1u, rig.callback.docked.size());
    EXPECT_NE(std::string::npos, rig.callback.docked[0].find("class=\"redpanel\"")) << rig.callback.docked[0];
    EXPECT_TRUE(rig.callback.removed.empty()) << "the bar could not take it: the popup stays";
    rig.callback.dockAnswer = true;
    EXPECT_TRUE(impl->OnCommand("dock"));
    EXPECT_EQ(std::vector<int>{321}, rig.callback.removed);
    EXPECT_TRUE(impl->OnCommand("closepopup"));
    // The callback only records the id and leaves the popup standing, so the next command still
    // works and 321 arrives a second time.
    EXPECT_EQ((std::vector<int>{321, 321}), rig.callback.removed);

    // A panel with properties: shown over the popup, then the place is stored and saved.
    ASSERT_TRUE(rig.MakePopup(Placed(220, 210, 160, 100), "<panel class='propspanel'/>"));
    // The rig answers for the popup made last, so the pointer has to be fetched again.
    impl = rig.impl();
    EXPECT_TRUE(Update(impl, "panelproperties").first);
    // Moving the window this way is no drag and stores nothing by itself, so the 230 found below
    // must have been stored by the properties command.
    SetWindowPos(rig.hwnd(), nullptr, 230, 215, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(impl->OnCommand("panelproperties"));
    EXPECT_EQ(1, reinterpret_cast<INT_PTR>(GetPropA(rig.hwnd(), "PopupTestProperties")));
    EXPECT_EQ(230, impl->Settings().GetInt(CPopupSettings::kX));
    // One save in the whole test: docking, closing and asking for the saved form cause none.
    EXPECT_EQ(1, rig.pelmora->saves);

    // Closing the popup destroys its window and closes the hosted panel.
    HWND w = rig.hwnd(), panel = impl->GetHosted()->GetHwnd();
    rig.popup->Close();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(panel));
}

namespace {

// Runs the settings dialog of the popup; act is called once the dialog shows.
BOOL CALLBACK FindDialog(HWND w, LPARAM out)
{
    char name[16] = "";
    GetClassNameA(w, name, sizeof name);
    // "#32770" is the window class of standard dialogs. A longer class name is cut to fit the
    // buffer and still cannot match. The visibility test keeps act from running on a dialog that
    // is still being set up.
    if (strcmp(name, "#32770") == 0 && IsWindowVisible(w)) {
        *reinterpret_cast<HWND*>(out) = w;
        return FALSE;
    }
    return TRUE;
}

// The command opens a modal dialog and returns only when it closes, so the test acts from a timer
// that the dialog's own message loop dispatches. A timer callback has no parameter for an object,
// hence the static pointer, which allows one run at a time. act must close the dialog, or Run does
// not return.
struct DialogRun {
    static DialogRun* current;
    std::function<void(HWND)> act;
    bool acted = false;
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        HWND dialog = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
        if (!dialog || !current || current->acted)
            return;
        // Set before act runs, because act sends messages to the dialog and another tick arriving
        // meanwhile must not start it again.
        current->acted = true;
        KillTimer(nullptr, id);
        current->act(dialog);
    }
    void Run(CPopupPanel::Impl* impl)
    {
        current = this;
        // Without a window the id passed in is ignored, and only the returned one can stop the
        // timer.
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, Tick);
        EXPECT_TRUE(impl->OnCommand("popupproperties"));
        // Normally the tick has stopped the timer already; this covers a command that returned
        // without showing a dialog.
        KillTimer(nullptr, timer);
        current = nullptr;
        EXPECT_TRUE(acted) << "the dialog never showed";
    }
};
DialogRun* DialogRun::current = nullptr;

void Click(HWND dialog, int id)
{
    SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

void SetColour(HWND dialog, COLORREF colour)
{
    // WM_USER puts the colour into the button without telling the dialog, so the WM_COMMAND that a
    // user's choice would cause is sent after it. WM_USER + 1 reads the colour back.
    SendMessageA(GetDlgItem(dialog, popupdlg::kTextColour), WM_USER, 0, static_cast<LPARAM>(colour));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(popupdlg::kTextColour, 0),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, popupdlg::kTextColour)));
}

}  // namespace

TEST(PopupSettingsDialog, ChangesShowAtOnceAndCancelPutsEverythingBack)
{
    InitializeIControls();
    Rig rig("popup-dialog");
    ASSERT_TRUE(rig.MakePopup(Placed(600, 300, 160, 100), kOffScreenKids));
    // The first popup stays alive when the second is made, but the rig then answers for the
    // second, so the pointer is kept here.
    CPopupPanel::Impl* other = rig.impl();
    ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 160, 100), kRed));
    CPopupPanel::Impl* impl = rig.impl();
    HWND w = rig.hwnd();
    HoverAway(impl);
    HoverAway(other);
    // Taken after both popups have settled with the mouse away, so that a higher count during the
    // dialog comes from the colour change and not from hovering.
    const int otherRedraws = other->GetRedrawCount();
    DialogRun run;
    BYTE liveAlpha = 0;
    // The -1 start values cannot be mistaken for the expected 0 if act never runs.
    int liveTop = -1, liveThrough = -1, liveColour = 0, otherDuring = 0;
    bool trackbarAtAlpha = false, topChecked = false;
    run.act = [&](HWND dialog) {
        HWND bar = GetDlgItem(dialog, popupdlg::kTransparency);
        trackbarAtAlpha = SendMessageA(bar, TBM_GETPOS, 0, 0) == 128 && SendMessageA(bar, TBM_GETRANGEMIN, 0, 0) == 10 &&
                          SendMessageA(bar, TBM_GETRANGEMAX, 0, 0) == 255;
        topChecked = IsDlgButtonChecked(dialog, popupdlg::kAlwaysOnTop) == BST_CHECKED;
        SendMessageA(bar, TBM_SETPOS, TRUE, 60);
        // TBM_SETPOS moves the thumb without notifying the parent, so the scroll message is sent
        // by hand.
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 60), reinterpret_cast<LPARAM>(bar));
        liveAlpha = LayeredAlpha(w);
        Click(dialog, popupdlg::kAlwaysOnTop);
        Click(dialog, popupdlg::kClickThrough);
        liveTop = impl->Settings().GetInt(CPopupSettings::kAlwaysOnTop);
        liveThrough = impl->Settings().GetInt(CPopupSettings::kClickThrough);
        SetColour(dialog, RGB(1, 2, 3));
        liveColour = rig.settings->ints[UNDOCKED_TEXT_COLOR];
        otherDuring = other->GetRedrawCount();
        // Posted, not sent, so the dialog closes only after act has returned. The live values are
        // copied out before this because Cancel puts the old ones back.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    run.Run(impl);
    EXPECT_TRUE(trackbarAtAlpha) << "the trackbar runs from 10 to 255 and starts at the opacity";
    EXPECT_TRUE(topChecked);
    EXPECT_EQ(60, liveAlpha) << "the opacity changes while the trackbar moves";
    EXPECT_EQ(0, liveTop);
    EXPECT_EQ(0, liveThrough);
    EXPECT_EQ(static_cast<int>(RGB(1, 2, 3)), liveColour);
    EXPECT_GT(otherDuring, otherRedraws) << "a new text colour redraws every popup";
    // Cancel: everything as it was, shown, and saved all the same.
    EXPECT_EQ(128, impl->Settings().GetInt(CPopupSettings::kAlpha));
    EXPECT_EQ(1, impl->Settings().GetInt(CPopupSettings::kAlwaysOnTop));
    EXPECT_EQ(1, impl->Settings().GetInt(CPopupSettings::kClickThrough));
    EXPECT_EQ(-1, rig.settings->ints[UNDOCKED_TEXT_COLOR]);
    EXPECT_EQ(128, LayeredAlpha(w));
    EXPECT_TRUE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(1, rig.pelmora->saves);
    EXPECT_NE(rig.translator->dialogs.end(),
              std::find(rig.translator->dialogs.begin(), rig.translator->dialogs.end(), "PopupSettings"));
}

TEST(PopupSettingsDialog, OkKeepsTheChangesAndTheSkinsOwnTextColourIsStoredAsDefault)
{
    InitializeIControls();
    Rig rig("popup-dialog-ok");
    // Starts from a colour other than the default, so the -1 at the end can only come from the
    // dialog.
    rig.settings->ints[UNDOCKED_TEXT_COLOR] = static_cast<int>(RGB(9, 9, 9));
    ASSERT_TRUE(rig.MakePopup(Placed(300, 300, 160, 100), kRed));
    CPopupPanel::Impl* impl = rig.impl();
    HWND w = rig.hwnd();
    HoverAway(impl);
    DialogRun run;
    COLORREF shown = 0, skin = 0;
    run.act = [&](HWND dialog) {
        shown = static_cast<COLORREF>(SendMessageA(GetDlgItem(dialog, popupdlg::kTextColour), WM_USER + 1, 0, 0));
        // A second dialog object, never shown, works out the text colour the skin itself would
        // use.
        skin = CPopupSettingsDlg(impl->GetPelmora(), impl->Settings(), impl).SkinTextColour();
        HWND bar = GetDlgItem(dialog, popupdlg::kTransparency);
        SendMessageA(bar, TBM_SETPOS, TRUE, 200);
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 200), reinterpret_cast<LPARAM>(bar));
        Click(dialog, popupdlg::kAlwaysOnTop);
        Click(dialog, popupdlg::kBoostBackground);
        // Choosing exactly the skin's colour is stored as -1 and not as the colour value, so the
        // text goes on following the skin.
        SetColour(dialog, skin);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    };
    run.Run(impl);
    EXPECT_EQ(RGB(9, 9, 9), shown & 0xFFFFFF) << "the stored colour is shown";
    EXPECT_EQ(200, impl->Settings().GetInt(CPopupSettings::kAlpha));
    EXPECT_EQ(200, LayeredAlpha(w));
    EXPECT_EQ(0, impl->Settings().GetInt(CPopupSettings::kAlwaysOnTop));
    EXPECT_FALSE(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(1, impl->Settings().GetInt(CPopupSettings::kBoostBackground));
    EXPECT_EQ(-1, rig.settings->ints[UNDOCKED_TEXT_COLOR]) << "the skin's own colour is stored as the default";
    EXPECT_EQ(1, rig.pelmora->saves);
}
