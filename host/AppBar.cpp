/*
 * Keeps the bar at a screen edge or floating, and shows, hides and sizes it. The functions of the
 * appbar namespace compute rectangles, delays and layout from plain values; the window methods
 * read the settings, call them and apply the results through the shell and the window manager.
 * Nearly every docked move runs through SetBarWidth or DockAt into PlaceAtEdge, which asks the
 * shell for a position and then moves the window itself. m_shown tells expanded from collapsed and
 * must be set before SetBarWidth, and a change of the auto-hide setting must be followed by
 * UpdateAutoHidePolling.
 */
#include "AppBar.h"
#include <pmutils/Display.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <algorithm>
#include <string>
#include "GeneralSettings.h"
#include "MainWndImpl.h"
#include "ServicePtr.h"
#include "Startup.h"

namespace appbar {

// The setting's 2 means floating, while the shell's own 2 is ABE_RIGHT, so the raw setting must
// not be passed to the shell as an edge.
int DockEdgeOf(int screenEdge)
{
    if (screenEdge == 0)
        return kEdgeLeft;
    if (screenEdge == 2)
        return kEdgeFloating;
    return kEdgeRight;
}

int ClampTransparency(int transparency)
{
    return std::min(100, std::max(0, transparency));
}

// Clamping first keeps the result within a byte: 0 gives 255 (opaque), 50 gives (25500 - 12750) /
// 100 = 127, and 100 gives 0.
BYTE TransparencyAlpha(int transparency)
{
    return static_cast<BYTE>((25500 - ClampTransparency(transparency) * 255) / 100);
}

RECT EdgeRect(int edge, int width, const RECT& monitor, const RECT& workArea, int alwaysOnTop)
{
    RECT r = monitor;
    if (alwaysOnTop == -1) {
        r.top = workArea.top;
        r.bottom = workArea.bottom;
    }
    // On a monitor from 0 to 1920 a bar of 200 spans 0 to 200 at the left edge and 1720 to 1920 at
    // the right one.
    if (edge == kEdgeLeft)
        r.right = r.left + width;
    else
        r.left = r.right - width;
    return r;
}

// The shell may push the docked side inwards past other bars, so the opposite side is recomputed
// from it. A right bar of 200 whose right side comes back as 1880 gets left 1680.
RECT RestoreWidthAtEdge(int edge, const RECT& answer, int width)
{
    RECT r = answer;
    switch (edge) {
    case ABE_LEFT: r.right = r.left + width; break;
    case ABE_TOP: r.bottom = r.top + width; break;
    case ABE_RIGHT: r.left = r.right - width; break;
    case ABE_BOTTOM: r.top = r.bottom - width; break;
    }
    return r;
}

RECT ClampFloatingRectTo(const RECT& rect, const RECT& monitor)
{
    RECT r = rect;
    // The leading 0LL makes the subtraction 64 bits wide; with stored coordinates near the ends of
    // the integer range a plain int difference would overflow.
    const long long mw = std::max<long long>(kMinFloatingWidth, 0LL + monitor.right - monitor.left);
    const long long mh = std::max<long long>(kMinFloatingHeight, 0LL + monitor.bottom - monitor.top);
    int w = int(std::min(mw, std::max<long long>(kMinFloatingWidth, 0LL + r.right - r.left)));
    int h = int(std::min(mh, std::max<long long>(kMinFloatingHeight, 0LL + r.bottom - r.top)));
    // The size is settled first, then the corner is pulled in from the left and top, then from the
    // right and bottom. On a 1920 wide monitor a window 300 wide at 1910 lies beyond 1900 and
    // moves to 1620, while one at 1850 stays and may hang over the edge.
    if (r.left < monitor.left)
        r.left = monitor.left;
    if (r.top < monitor.top)
        r.top = monitor.top;
    if (r.top >= monitor.bottom - 20)
        r.top = monitor.bottom - h;
    if (r.left >= monitor.right - 20)
        r.left = monitor.right - w;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

bool InDragZone(int x, int clientWidth)
{
    return (x >= 0 && x <= 5) || (x >= clientWidth - 5 && x <= clientWidth);
}

int ClampBarWidth(int width, const RECT& monitor)
{
    // The upper bound is itself at least kMinDragWidth, so on a very narrow monitor the two bounds
    // cannot cross. A monitor of 1920 allows 20 to 960.
    int most = std::max(kMinDragWidth, static_cast<int>((monitor.right - monitor.left) / 2));
    return std::min(most, std::max(kMinDragWidth, width));
}

// With a right edge at 1920 and the cursor at 1700 the width is 220. A cursor past the dock edge
// gives a negative distance, which the clamp turns into 20.
int DragWidthAt(int edge, int cursorX, const RECT& monitor)
{
    return ClampBarWidth(edge == kEdgeRight ? monitor.right - cursorX : cursorX - monitor.left, monitor);
}

// Places are stacked from the top: start row, scroll-up button, panel, scroll-down button. Places
// not assigned here keep visible false.
LayoutResult LayoutBar(const LayoutInput& in)
{
    LayoutResult out;
    int W = in.width, H = in.height, x = 0;
    int leftMargin = in.backgroundLeftMargin + 1;
    int rightMargin = in.backgroundRightMargin + 1;
    if (in.edge == kEdgeLeft) {
        // The border lies on the side facing the screen, so the margins are mirrored for a left
        // bar. With width 200, border 4 and margins 2 and 3, a right bar has its content at 4 + 3
        // = 7 and a left bar at 4; both get a content width of 196 - 7 = 189.
        std::swap(leftMargin, rightMargin);
        W -= in.border;
    } else if (in.edge == kEdgeRight) {
        x = in.border;
        W -= in.border;
    }
    const int contentLeft = x + leftMargin;
    const int contentWidth = std::max(0, W - rightMargin - leftMargin);

    const int startHeight = std::max<int>(in.startButton.cy, in.captionFitHeight);
    int top = 0;
    if (in.showStart) {
        out.startButton = {true, contentLeft + in.startLeftOffset, in.startTopOffset, (int)in.startButton.cx,
                           startHeight};
        out.caption = {true, contentLeft + in.startLeftOffset + (int)in.startButton.cx, in.startTopOffset,
                       std::max(0, contentWidth - (int)in.startButton.cx), startHeight};
        top = in.startTopOffset + startHeight;
    }

    // The test uses the height left before scroll buttons take their share. With H 600, top 30 and
    // a fit height of 700, scrolling is on; two buttons of 16 then leave the panel 600 - 46 - 16 =
    // 538. An empty fitHeight turns scrolling off.
    const bool scroll = in.fitHeight && (H - top) < in.fitHeight(W);
    if (scroll) {
        out.scrollUp = {true, contentLeft, top, contentWidth, in.scrollUpHeight};
        top += in.scrollUpHeight;
    }
    const int panelHeight = std::max(0, H - top - (scroll ? in.scrollDownHeight : 0));
    // The panel takes the whole width inside the border, without the margins that the scroll
    // buttons keep.
    out.panel = {true, x, top, std::max(0, W), panelHeight};
    if (scroll)
        out.scrollDown = {true, contentLeft, top + panelHeight, contentWidth, in.scrollDownHeight};
    return out;
}

RECT AutoHideProbeRect(const RECT& window, bool shown, int edge)
{
    RECT r = window;
    // The shift keeps the cursor in the top 50 pixels of the edge from opening a collapsed bar.
    if (!shown) {
        r.top += 50;
        r.bottom += 50;
    }
    // PtInRect leaves out the right side of a rectangle, so one of zero width would contain no
    // point at all.
    if (r.right == r.left) {
        if (edge == kEdgeLeft)
            r.right += 1;
        else
            r.left -= 1;
    }
    return r;
}

// The state must live on between polls, as a moment is recorded only when inside changes. A fresh
// state has left at 0, so a shown bar that the cursor has not yet touched usually collapses on its
// first poll.
AutoHideAction StepAutoHide(AutoHideState& state, bool insideNow, bool shown, DWORD now, int showDelay,
                            int hideDelay)
{
    if (insideNow && !state.inside)
        state.entered = now;
    else if (!insideNow && state.inside)
        state.left = now;
    state.inside = insideNow;
    // Tick counts wrap; their difference does not.
    if (insideNow && !shown && static_cast<long long>(showDelay) < static_cast<long long>(now - state.entered))
        return ahExpand;
    if (!insideNow && shown && static_cast<long long>(hideDelay) < static_cast<long long>(now - state.left))
        return ahCollapse;
    return ahNone;
}

// With thresholds 5 and 30 the first trim comes on tick 300 and the next one 1800 ticks later.
// While the threshold is 0 or less the minutes keep adding up, so enabling it later can trim at
// the next full minute.
bool AdvanceTick(TickState& state, int initThreshold, int cleanupThreshold, bool* minute)
{
    state.ticks += 1;
    const bool full = state.ticks >= 60;
    if (minute)
        *minute = full;
    bool trim = false;
    if (full) {
        state.minutes += 1;
        const int threshold = state.cleanup ? cleanupThreshold : initThreshold;
        if (threshold > 0 && state.minutes >= threshold) {
            trim = true;
            state.minutes = 0;
            state.cleanup = true;
        }
        state.ticks = 0;
    }
    return trim;
}

}  // namespace appbar

// ==================================================================== the bar on the screen
// Docking through the shell's application-bar messages, floating, auto-hide,
// the width drag, z-order, transparency, title and the tray icon.


APPBARDATA appbar::AppBarData(HWND window)
{
    APPBARDATA data = {};
    data.cbSize = 36;
    data.hWnd = window;
    return data;
}

namespace {

// Walks up the parents so that a window of another process hosted inside one of ours still counts
// as ours. A null window gives false.
bool BelongsToThisProcess(HWND window)
{
    const DWORD self = GetCurrentProcessId();
    for (HWND w = window; w; w = GetParent(w)) {
        DWORD process = 0;
        GetWindowThreadProcessId(w, &process);
        if (process == self)
            return true;
    }
    return false;
}

// Whether a details window is open; the details windows come with the skinned controls.
bool DetailsDisplayed()
{
    return false;
}

const DWORD kFrameBits = WS_CAPTION | WS_THICKFRAME | WS_SYSMENU;  // 0x00CC0000

}  // namespace

int CMainWnd::Impl::GetDockEdge() const
{
    return appbar::DockEdgeOf(Setting(SCREEN_EDGE));
}

// The setting counts displays from 1 and skips mirroring drivers: with a mirror listed second,
// number 2 is the third device. The result is kept until the number changes or OnDisplayChange
// clears m_monitorCached.
HMONITOR CMainWnd::Impl::GetMonitor()
{
    const int number = Setting(MONITOR);
    if (m_monitorCached && number == m_monitorNumber)
        return m_monitor;
    HMONITOR found = nullptr;
    if (number != -1) {
        DISPLAY_DEVICEA device = {};
        device.cb = sizeof(device);
        int count = 0;
        for (DWORD index = 0; EnumDisplayDevicesA(nullptr, index, &device, 0); ++index, device.cb = sizeof(device)) {
            if (device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)
                continue;
            if (++count != number)
                continue;
            DEVMODEA mode = {};
            mode.dmSize = sizeof(mode);
            // A display without a current mode may still have a stored one, and the position is
            // needed to find its monitor handle.
            if (!EnumDisplaySettingsExA(device.DeviceName, ENUM_CURRENT_SETTINGS, &mode, 0))
                EnumDisplaySettingsExA(device.DeviceName, ENUM_REGISTRY_SETTINGS, &mode, 0);
            if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
                POINT origin = {mode.dmPosition.x, mode.dmPosition.y};
                // MONITOR_DEFAULTTONULL makes a position on no monitor come back as null, so the
                // fallback below decides and not the nearest monitor.
                found = MonitorFromPoint(origin, MONITOR_DEFAULTTONULL);
            }
            break;
        }
    }
    // Reached for -1, for a number beyond the last display and for a display that is not part of
    // the desktop.
    if (!found)
        found = GetDefaultDisplay();
    m_monitor = found;
    m_monitorNumber = number;
    m_monitorCached = true;
    return m_monitor;
}

RECT CMainWnd::Impl::MonitorRect()
{
    return GetScreenRect(GetMonitor());
}

// Removing reports true whatever the shell answers; adding reports the shell's answer. A removed
// bar gives its reserved space back.
bool CMainWnd::Impl::RegisterAppBar(HWND window, bool enable)
{
    APPBARDATA data = appbar::AppBarData(window);
    if (!enable) {
        SHAppBarMessage(ABM_REMOVE, &data);
        return true;
    }
    data.uCallbackMessage = appbar::kAppBarMessage;
    return SHAppBarMessage(ABM_NEW, &data) != 0;
}

RECT CMainWnd::Impl::GetAppBarRect(int edge, int width, HMONITOR monitor, int alwaysOnTop)
{
    const RECT screen = GetScreenRect(monitor);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    RECT work = screen;
    // If the query fails, the full screen stands in for the work area, so the rectangle is still
    // usable.
    if (GetMonitorInfoA(monitor, &info))
        work = info.rcWork;
    return appbar::EdgeRect(edge, width, screen, work, alwaysOnTop);
}

// Asks without reserving anything: the proposed rectangle goes to the shell, which may shift it,
// and the width is then put back. PlaceAtEdge does the reserving.
RECT CMainWnd::Impl::QueryAppBarPos(int edge, int width, HMONITOR monitor, int alwaysOnTop)
{
    APPBARDATA data = appbar::AppBarData(m_hWnd);
    data.uEdge = edge;
    data.rc = GetAppBarRect(edge, width, monitor, alwaysOnTop);
    SHAppBarMessage(ABM_QUERYPOS, &data);
    return appbar::RestoreWidthAtEdge(edge, data.rc, width);
}

namespace {

// The animation of a move; false when the settings ask for none.
bool AnimationOf(int setting, DWORD& type)
{
    // Any other setting leaves type untouched, and PlaceAtEdge then moves the bar without
    // animation.
    if (setting == 1)
        type = AW_SLIDE;
    else if (setting == 2)
        type = AW_BLEND;
    else
        return false;
    return true;
}

}  // namespace

void CMainWnd::Impl::DockAt(int width, bool animate, bool expand)
{
    PlaceAtEdge(width, animate, expand, true);
}

void CMainWnd::Impl::ResizeAutoHidden(int width, bool animate, bool expand)
{
    PlaceAtEdge(width, animate, expand, false);
}

// Moves the docked bar to its edge at the width, sliding or fading as the
// settings say; reserve also gives the shell the new position to keep free.
void CMainWnd::Impl::PlaceAtEdge(int width, bool animate, bool expand, bool reserve)
{
    const int edge = GetDockEdge();
    if (!m_hWnd || !appbar::IsDocked(edge))
        return;
    DWORD type = 0;
    if (!AnimationOf(Setting(AUTOHIDE_ANIMATION), type))
        animate = false;
    const DWORD time = static_cast<DWORD>(std::max(0, Setting(AUTOHIDE_ANIMATION_SPEED)));
    const int onTop = Setting(ALWAYS_ON_TOP);
    const RECT rect = QueryAppBarPos(edge, width, GetMonitor(), onTop);
    // A bar kept at the bottom reserves no space. Callers that only overlay the desktop pass
    // reserve as false, so other windows are not rearranged.
    if (reserve && onTop != -1) {
        APPBARDATA data = appbar::AppBarData(m_hWnd);
        data.uEdge = edge;
        data.rc = rect;
        SHAppBarMessage(ABM_SETPOS, &data);
    }
    const bool left = edge == appbar::kEdgeLeft;
    // To expand, the bar is hidden, moved and then animated in at its new size. To collapse, it is
    // animated out first, moved while hidden and shown again as a strip. It slides towards its
    // edge when hiding and away from it when appearing.
    if (animate && expand)
        ::ShowWindow(m_hWnd, SW_HIDE);
    else if (animate)
        AnimateWindowSeam(m_hWnd, time, type | AW_HIDE | (left ? AW_HOR_NEGATIVE : AW_HOR_POSITIVE));
    // The shell reserves the space; the bar is placed by us (not every shell moves it).
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    if (animate && expand) {
        AnimateWindowSeam(m_hWnd, time, type | AW_ACTIVATE | (left ? AW_HOR_POSITIVE : AW_HOR_NEGATIVE));
        // The fade works on the window's alpha, so the configured transparency is set again
        // afterwards.
        if (type == AW_BLEND)
            ApplyTransparency();
    } else if (animate) {
        ::ShowWindow(m_hWnd, SW_SHOWNA);
    }
}

// Without auto-hide the space is reserved at the given width. An expanded auto-hiding bar is only
// resized over the desktop. A collapsed one ignores the given width and docks at AUTOHIDE_WIDTH.
void CMainWnd::Impl::SetBarWidth(int width, bool animate, bool expand)
{
    if (!Setting(AUTOHIDE))
        DockAt(width, animate, expand);
    else if (m_shown)
        ResizeAutoHidden(width, animate, expand);
    else
        DockAt(Setting(AUTOHIDE_WIDTH), animate, expand);
}

void CMainWnd::Impl::Collapse()
{
    // Set before SetBarWidth, which reads it to choose the strip's width.
    m_shown = false;
    SetBarWidth(Setting(WINDOW_WIDTH), true, false);
    // The root panel hears of it through its wrapper (PE_PELMORAHIDDEN).
}

void CMainWnd::Impl::Expand()
{
    m_shown = true;
    SetBarWidth(Setting(WINDOW_WIDTH), true, true);
    // The panels are laid out after the move because they depend on the bar's new size.
    ArrangePanels();
    // The root panel hears of it through its wrapper (PE_PELMORADISPLAYED).
}

void CMainWnd::Impl::CheckAutoHide()
{
    if (!Setting(AUTOHIDE) || !IsDocked() || !m_hWnd)
        return;
    // A bar hidden by "minimize" stays hidden: collapsing or expanding it would
    // show it again at the edge it gave up.
    if (!::IsWindowVisible(m_hWnd))
        return;
    // The early returns skip StepAutoHide entirely, so its recorded moments stay as they were and
    // the delays go on running meanwhile.
    if (!CanChangeHoverSelection(m_hWnd) || DetailsDisplayed())
        return;
    // A held mouse button may be a drag, and moving the bar then would disturb it. The sign bit of
    // the result means that the button is down.
    if (GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0 || GetAsyncKeyState(VK_MBUTTON) < 0)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    const RECT probe = appbar::AutoHideProbeRect(window, m_shown, GetDockEdge());
    // A strip of no width has no window of ours under the cursor: its edge pixel counts.
    const bool inside =
        PtInRect(&probe, cursor) && (window.right == window.left || BelongsToThisProcess(WindowFromPoint(cursor)));
    switch (appbar::StepAutoHide(m_autoHide, inside, m_shown, GetTickCount(), Setting(AUTOHIDE_SHOW_DELAY),
                                 Setting(AUTOHIDE_HIDE_DELAY))) {
    case appbar::ahExpand:
        Expand();
        break;
    case appbar::ahCollapse:
        Collapse();
        break;
    default:
        break;
    }
}

// The poll wakes the program ten times a second: it runs only while there is
// something to poll for, so that an idle bar without auto-hide sleeps.
void CMainWnd::Impl::UpdateAutoHidePolling()
{
    if (!m_hWnd)
        return;
    // Setting a timer with an id already in use replaces it, so repeated calls do not add timers.
    if (Setting(AUTOHIDE) && IsDocked())
        ::SetTimer(m_hWnd, kAutoHideTimer, 100, nullptr);
    else
        ::KillTimer(m_hWnd, kAutoHideTimer);
}

// The frame changes on screen only after a SetWindowPos with SWP_FRAMECHANGED, which the callers
// issue themselves.
void CMainWnd::Impl::ApplyWindowStyle()
{
    if (!m_hWnd)
        return;
    LONG style = GetWindowLongA(m_hWnd, GWL_STYLE);
    if (Setting(LOCK_WINDOW))
        style &= ~kFrameBits;
    else
        style |= kFrameBits;
    SetWindowLongA(m_hWnd, GWL_STYLE, style);
}

void CMainWnd::Impl::UpdateWindowTitle()
{
    if (m_hWnd)
        ::SetWindowTextA(m_hWnd, (!IsDocked() || Setting(FORCE_WINDOW_TITLE) != 0) ? "Pelmora" : "");
}

void CMainWnd::Impl::ApplyTransparency()
{
    SetLayeredWindowAttributesProc layered = g_pSetLayeredWindowAttributes;
    // The function pointer is null where the system offers no layered windows; the bar then stays
    // opaque.
    if (!layered || !m_hWnd)
        return;
    const int transparency = appbar::ClampTransparency(Setting(TRANSPARENCY));
    LONG exStyle = GetWindowLongA(m_hWnd, GWL_EXSTYLE);
    if (transparency != 0) {
        // The style has to be set before the alpha, because the call fails on a window that is not
        // layered.
        SetWindowLongA(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        layered(m_hWnd, 0, appbar::TransparencyAlpha(transparency), LWA_ALPHA);
    } else {
        SetWindowLongA(m_hWnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
    }
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMainWnd::Impl::AddTrayIcon()
{
    NOTIFYICONDATAA data = {};
    data.cbSize = 488;
    data.hWnd = m_hWnd;
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = appbar::kTrayMessage;
    HICON icon = static_cast<HICON>(
        LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(246), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    // The stock icon is shared and must not be destroyed, so the cleanup at the end tests icon and
    // not data.hIcon.
    data.hIcon = icon ? icon : LoadIconA(nullptr, IDI_APPLICATION);
    lstrcpynA(data.szTip, "Pelmora", sizeof(data.szTip));
    if (!Shell_NotifyIconA(NIM_ADD, &data))
        PMLOG << "The notification area refused the icon" << std::endl;
    // Must follow NIM_ADD. With this version a right click arrives as WM_CONTEXTMENU, which
    // OnTrayNotify relies on.
    data.uVersion = NOTIFYICON_VERSION;
    Shell_NotifyIconA(NIM_SETVERSION, &data);
    if (icon)
        DestroyIcon(icon);
}

void CMainWnd::Impl::RemoveTrayIcon()
{
    NOTIFYICONDATAA data = {};
    data.cbSize = 488;
    data.hWnd = m_hWnd;
    // The window and this id together identify the icon and must match those used in AddTrayIcon.
    data.uID = 1;
    Shell_NotifyIconA(NIM_DELETE, &data);
}

void CMainWnd::Impl::UpdateTrayIcon()
{
    const bool wanted = Setting(TRAY_ICON) != 0;
    if (wanted && !m_trayIconShown) {
        AddTrayIcon();
        m_trayIconShown = true;
    } else if (!wanted && m_trayIconShown) {
        RemoveTrayIcon();
        m_trayIconShown = false;
    }
}

// Moves the window as well as correcting the rectangle. The bounds are those of the configured
// monitor, so a rectangle on another one is pulled over to it.
void CMainWnd::Impl::ClampFloatingRect(const RECT& rect)
{
    const RECT r = appbar::ClampFloatingRectTo(rect, MonitorRect());
    if (m_hWnd)
        ::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOACTIVATE | SWP_NOZORDER);
}

void CMainWnd::Impl::RedockAtCurrentWidth()
{
    if (!m_created || !m_hWnd)
        return;
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    // Takes the width from the window and not from the setting, so a collapsed strip stays a
    // strip.
    DockAt(window.right - window.left, false, true);
}

// Brings the window in line with the settings and may be called again after any change of them.
// Size and docking come first, then z-order and transparency, and the panels are arranged once the
// size is final.
void CMainWnd::Impl::ApplyWindowSettings()
{
    if (!m_hWnd)
        return;
    // Only a docked, auto-hidden bar is ever collapsed: a bar that now floats or
    // no longer auto-hides is shown at its width and laid out again.
    if (!IsDocked() || !Setting(AUTOHIDE))
        m_shown = true;
    // The corrected width is stored before it is used, so later readers of the setting see it too:
    // on a 1920 wide monitor 0 becomes 20 and 5000 becomes 960.
    SetSetting(WINDOW_WIDTH, appbar::ClampBarWidth(Setting(WINDOW_WIDTH), MonitorRect()));
    if (!IsDocked()) {
        ApplyWindowStyle();
        RegisterAppBar(m_hWnd, false);
        // A floating bar has just given up its reserved space. Without a settings object it gets a
        // fixed starting rectangle.
        ClampFloatingRect(m_settings ? m_settings->GetWindowPos() : RECT{100, 100, 200, 600});
    } else {
        // A docked bar has no frame whatever LOCK_WINDOW says; ApplyWindowStyle puts the frame
        // back when an unlocked bar floats.
        SetWindowLongA(m_hWnd, GWL_STYLE, GetWindowLongA(m_hWnd, GWL_STYLE) & ~kFrameBits);
        RegisterAppBar(m_hWnd, false);
        // A bar hidden to the tray reserves nothing; "restore" docks it again.
        if (::IsWindowVisible(m_hWnd)) {
            RegisterAppBar(m_hWnd, true);
            SetBarWidth(Setting(WINDOW_WIDTH), false, true);
        }
    }
    UpdateAutoHidePolling();
    UpdateWindowTitle();
    // On top, at the bottom, or plain: a plain bar leaves the top-most band and
    // stays in the ordinary order, as at start-up.
    const int onTop = Setting(ALWAYS_ON_TOP);
    HWND after = onTop == 1 ? HWND_TOPMOST : onTop == -1 ? HWND_BOTTOM : HWND_NOTOPMOST;
    ::SetWindowPos(m_hWnd, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ApplyTransparency();
    ArrangePanels();
    UpdateTrayIcon();
}

void CMainWnd::Impl::OnAppBarNotify(WPARAM code, LPARAM param)
{
    // Another bar or the taskbar has changed, so the position is negotiated again.
    if (code == ABN_POSCHANGED) {
        RedockAtCurrentWidth();
    } else if (code == ABN_FULLSCREENAPP) {
        // A nonzero param means that a full-screen window opened, and the bar drops to the bottom.
        // Zero means that it closed, and the bar goes back on top only if the setting asks for it
        // and the top-most style was lost.
        if (param) {
            HWND foreground = GetForegroundWindow();
            char name[64] = {};
            if (foreground)
                GetClassNameA(foreground, name, sizeof(name));
            const std::string cls = name;
            // Windows of these classes are not treated as a full-screen program: the bar keeps its
            // place and the window is put behind it. Without a foreground window the name is empty
            // and the bar drops.
            if (cls != "WorkerW" && cls != "WorkerA") {
                ::SetWindowPos(m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                APPBARDATA data = appbar::AppBarData(m_hWnd);
                SHAppBarMessage(ABM_ACTIVATE, &data);
            } else {
                ::SetWindowPos(foreground, m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
        } else if (Setting(ALWAYS_ON_TOP) == 1 && !(GetWindowLongA(m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
            ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
}

void CMainWnd::Impl::OnTrayNotify(LPARAM message)
{
    if (!m_created)
        return;
    const bool visible = ::IsWindowVisible(m_hWnd) != FALSE;
    switch (LOWORD(message)) {
    case WM_LBUTTONDOWN:
    // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of a button-down, so
    // a double click toggles twice and ends where it began.
    case WM_LBUTTONDBLCLK:
        if (visible)
            OnMinimize();
        else
            OnRestore();
        break;
    case WM_CONTEXTMENU: {
        POINT cursor;
        GetCursorPos(&cursor);
        ShowMenu(visible ? "trayicon2" : "trayicon1", cursor);
        break;
    }
    }
}

void CMainWnd::Impl::OnDisplayChange()
{
    // Monitor handles may change with the display setup, so the cached one is dropped before
    // GetMonitor runs.
    m_monitorCached = false;
    const int number = Setting(MONITOR);
    HMONITOR monitor = GetMonitor();
    // The default display is returned both when the number names it and when the number names
    // nothing usable. The loop tells the two apart, so a valid choice of the default display is
    // not reset.
    if (number != -1 && monitor == GetDefaultDisplay()) {
        // Check whether the number still names a display of its own.
        int count = 0;
        bool exists = false;
        DISPLAY_DEVICEA device = {};
        device.cb = sizeof(device);
        for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &device, 0); ++i, device.cb = sizeof(device))
            if (!(device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) && ++count == number &&
                (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
                exists = true;
        if (!exists) {
            SetSetting(MONITOR, -1);
            // Keeps the cached number equal to the new setting, so the default display just found
            // remains valid for MonitorRect.
            m_monitorNumber = -1;
        }
    }
    const RECT screen = MonitorRect();
    m_monitorWidth = screen.right - screen.left;
    if (!IsDocked()) {
        // A temporary mode leaves a floating bar where it is; otherwise it would not return to its
        // place afterwards.
        if (!isTemporaryVideoMode()) {
            RECT window;
            ::GetWindowRect(m_hWnd, &window);
            ClampFloatingRect(window);
        }
    } else {
        RedockAtCurrentWidth();
    }
}

// ---------------------------------------------------------------- width drag

void CMainWnd::Impl::BeginBarResize()
{
    if (!m_hWnd || !IsDocked() || !m_shown)
        return;
    m_dragging = true;
    m_dragWidth = Setting(WINDOW_WIDTH);
    // Capture keeps the mouse messages coming while the cursor is outside the narrow bar.
    SetCapture(m_hWnd);
}

bool CMainWnd::Impl::CanResizeBar()
{
    return m_created && IsDocked() && m_shown && Setting(LOCK_WINDOW) == 0;
}

int CMainWnd::Impl::DragWidthFromCursor()
{
    POINT cursor;
    GetCursorPos(&cursor);
    return appbar::DragWidthAt(GetDockEdge(), cursor.x, MonitorRect());
}

// During a drag the window is resized before the setting is stored, so code that runs on the size
// change gets the new width here while the setting still holds the old one.
int CMainWnd::Impl::CurrentWidth() const
{
    return m_dragging ? m_dragWidth : Setting(WINDOW_WIDTH);
}

void CMainWnd::Impl::OnMouseMoveDrag()
{
    m_dragWidth = DragWidthFromCursor();
    // Resizes without reserving, so other windows are not rearranged at every mouse move.
    // OnButtonUp settles the final position.
    ResizeAutoHidden(m_dragWidth, false, true);
    SetSetting(WINDOW_WIDTH, m_dragWidth);
}

void CMainWnd::Impl::OnButtonUp()
{
    if (!m_dragging)
        return;
    m_dragWidth = DragWidthFromCursor();
    SetSetting(WINDOW_WIDTH, m_dragWidth);
    m_dragging = false;
    // m_dragging is already false here. Without auto-hide this call reserves the final width with
    // the shell.
    SetBarWidth(m_dragWidth, false, true);
    ReleaseCapture();
}

// ---------------------------------------------------------------- commands of the bar

void CMainWnd::Impl::ShowAutoHideInfo()
{
    MessageBoxWShowAgain(m_hWnd, Message("357"), "Pelmora", MB_ICONINFORMATION, Message("358"),
                         "mainwnd.autohide", 1);
}

void CMainWnd::Impl::OnTogglePelmora()
{
    // Auto-hide has no edge to hide at on a floating bar.
    if (!m_created || DetailsDisplayed() || !IsDocked())
        return;
    if (!Setting(AUTOHIDE)) {
        // The setting comes before Collapse, because SetBarWidth would otherwise dock the bar at
        // full width.
        SetSetting(AUTOHIDE, 1);
        UpdateAutoHidePolling();
        Collapse();
        ShowAutoHideInfo();
    } else {
        // Cleared before Expand so that SetBarWidth takes the docking branch and reserves the full
        // width.
        SetSetting(AUTOHIDE, 0);
        UpdateAutoHidePolling();
        if (!m_shown) {
            Expand();
        } else {
            // Expanded at this moment: it stays shown and takes its width back.
            SetBarWidth(Setting(WINDOW_WIDTH), false, true);
            ArrangePanels();
        }
    }
}

// Goes one way, unlike OnTogglePelmora: a bar that already auto-hides is collapsed at once and the
// setting stays on.
void CMainWnd::Impl::OnHidePelmora()
{
    if (!m_created || DetailsDisplayed() || !IsDocked())
        return;
    SetSetting(AUTOHIDE, 1);
    UpdateAutoHidePolling();
    Collapse();
    ShowAutoHideInfo();
}

// Turning auto-hide on does not collapse the bar here; the poll does so once the cursor has been
// away long enough.
void CMainWnd::Impl::OnAutoHide()
{
    if (!m_created || !IsDocked())
        return;
    const bool on = !Setting(AUTOHIDE);
    SetSetting(AUTOHIDE, on ? 1 : 0);
    UpdateAutoHidePolling();
    if (!on)
        m_shown = true;  // without auto-hide the bar is always shown
    SetBarWidth(Setting(WINDOW_WIDTH), false, true);
    ArrangePanels();
}

void CMainWnd::Impl::OnLockWindow()
{
    SetSetting(LOCK_WINDOW, Setting(LOCK_WINDOW) ? 0 : 1);
    // A docked bar has no frame to change, so only the setting is stored and it takes effect when
    // the bar floats.
    if (m_created && !IsDocked()) {
        ApplyWindowStyle();
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ArrangePanels();
    }
}

void CMainWnd::Impl::OnRestore()
{
    if (!m_hWnd)
        return;
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    if (IsDocked()) {
        // Auto-hide is switched off so that the restored bar stays in view and does not collapse
        // at the next poll.
        SetSetting(AUTOHIDE, 0);
        UpdateAutoHidePolling();
        // OnMinimize removed the registration, and the shell accepts a position only from a
        // registered bar, so this precedes SetBarWidth.
        RegisterAppBar(m_hWnd, true);
        m_shown = true;
        SetBarWidth(Setting(WINDOW_WIDTH), true, true);
        ArrangePanels();
    }
}

// Gives the reserved space back but leaves the settings alone. CheckAutoHide and
// ApplyWindowSettings recognize this state by the window being invisible, and OnRestore ends it.
void CMainWnd::Impl::OnMinimize()
{
    if (!m_hWnd)
        return;
    ::ShowWindow(m_hWnd, SW_HIDE);
    if (IsDocked())
        RegisterAppBar(m_hWnd, false);
}
