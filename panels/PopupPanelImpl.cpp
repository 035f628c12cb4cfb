/*
 * Runs the popup's layered window: WindowProc turns window messages into drags, panel placement
 * and painting, and a timer polls the cursor for hover effects. A press on the frame creates a
 * mode object, moves go to it while the mouse is captured, and its end stores the window rectangle
 * in the settings. Drawing takes one of two routes chosen by m_offScreen: WM_PAINT with a colour
 * key, or a picture with its own alpha handed to UpdateLayeredWindow while the hosted panel stays
 * hidden. Both routes and the hit test share the frame geometry and the m_near flag, so handles
 * are drawn where they can be grabbed.
 */
#include "PopupPanelImpl.h"
#include <pmutils/Display.h>
#include <pmutils/Log.h>
#include <algorithm>
#include <cstring>
#include "Graphics.h"
#include "GraphicsPtr.h"
#include "PanelServices.h"
#include "PanelSettings.h"
#include "UndockedPanel.h"

using namespace popuppanel;

namespace {

// The window class: the run-time type name of the popup panel object.
const char kPopupWindowClass[] = "class CPopupPanel";

// Registered once when the program starts.
const UINT g_isUndockedPanel = pm::GetIsUndockedPanelMessage();

// The top bit of the result means the key is down now, which makes the SHORT negative. The state
// is read directly, not from the message being handled, so timer code can ask too.
bool KeyboardAltHeld() { return GetAsyncKeyState(VK_MENU) < 0; }
popuppanel::AltStateFunction g_altState = KeyboardAltHeld;

bool AltHeld() { return popuppanel::IsAltHeld(); }

// Gives an all-zero rectangle for a null window, so callers can go on calculating without a check
// of their own.
RECT WindowRectOf(HWND window)
{
    RECT r = {0, 0, 0, 0};
    if (window)
        GetWindowRect(window, &r);
    return r;
}

}  // namespace

std::vector<CPopupPanel::Impl*>& PopupWindows()
{
    // Built on the first call, so it is ready whenever the first window object registers itself.
    // The pointers are not owned: each Impl adds itself in its constructor and takes itself out in
    // its destructor.
    static std::vector<CPopupPanel::Impl*> windows;
    return windows;
}

CPopupSettings::CPopupSettings()
{
    // The four bounds start at -1 and are overwritten with real screen values by SaveWindowRect.
    InitConfInt(kX, "x", -1);
    InitConfInt(kY, "y", -1);
    InitConfInt(kWidth, "width", -1);
    InitConfInt(kHeight, "height", -1);
    InitInt(kAlpha, "alpha", 128);
    InitInt(kBoostAlpha, "boostAlpha", 1);
    InitInt(kBackground, "background", 1);
    InitInt(kBoostBackground, "boostBackground", 0);
    InitInt(kAlwaysOnTop, "alwaysOnTop", 1);
    InitInt(kClickThrough, "clickThrough", 1);
}

// ---------------------------------------------------------------- mouse modes

namespace popuppanel {

// Returns the function in force before, so a caller can put it back later. Null selects the real
// keyboard again, which keeps g_altState callable at all times.
AltStateFunction SetAltStateFunction(AltStateFunction function)
{
    AltStateFunction previous = g_altState;
    g_altState = function ? function : KeyboardAltHeld;
    return previous;
}

bool IsAltHeld() { return g_altState(); }

// Copies a RECT from an address that came in a message. It returns false and leaves rect untouched
// when the address is null, not committed, guarded or not readable.
bool ReadRect(LPARAM address, RECT& rect)
{
    const void* p = reinterpret_cast<const void*>(address);
    if (!p)
        return false;
    MEMORY_BASIC_INFORMATION info = {};
    if (!VirtualQuery(p, &info, sizeof info) || info.State != MEM_COMMIT)
        return false;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (!(info.Protect & readable) || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS)))
        return false;
    // The whole structure must fit in the one region that was queried. With 8 bytes left before
    // the region's end, a 16-byte RECT is refused even if the next region is readable.
    const char* end = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    if (static_cast<const char*>(p) + sizeof(RECT) > end)
        return false;
    memcpy(&rect, p, sizeof rect);
    return true;
}

// The nearest monitor is used, so a window lying outside every screen still gets a rectangle to be
// measured against.
RECT MonitorRectOf(const RECT& window)
{
    return GetScreenRect(MonitorFromRect(&window, MONITOR_DEFAULTTONEAREST));
}

void CDragMode::OnMouseMove()
{
    HWND window = m_callback->GetHwnd();
    POINT cursor;
    GetCursorPos(&cursor);
    const RECT w = WindowRectOf(window);
    const SIZE size = {w.right - w.left, w.bottom - w.top};
    // Taking m_offset off the cursor keeps the grabbed spot under the pointer: cursor (500, 300)
    // with offset (20, 10) puts the window's corner at (480, 290).
    POINT p = {cursor.x - m_offset.x, cursor.y - m_offset.y};
    // The monitor is chosen by the new corner, not by where the window still is, so snapping
    // follows the drag onto another screen.
    const RECT monitor = GetScreenRect(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST));
    p = popupgeo::SnapPosition(p, size, monitor, AltHeld());
    // Both answers must be taken before the move, because they are compared with those for the new
    // position. They decide where the grip sits, so a redraw is needed only when one of them
    // flips, not on every mouse move.
    const bool away = popupgeo::IsAwayFromScreenTop(w, MonitorRectOf(w));
    const bool nearRight = popupgeo::IsNearScreenRight(w, MonitorRectOf(w));
    SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT moved = WindowRectOf(window);
    if (away != popupgeo::IsAwayFromScreenTop(moved, MonitorRectOf(moved)) ||
        nearRight != popupgeo::IsNearScreenRight(moved, MonitorRectOf(moved)))
        m_callback->Redraw();
}

CDragCornerMode::CDragCornerMode(CModeCallback* callback, POINT fixed, LPCSTR cursor)
    : CMode(callback), m_fixed(fixed), m_cursor(cursor)
{
    // The corner arrives in client coordinates. It is converted once, at the start, because the
    // client origin itself moves when the left or top edge is dragged, while the screen position
    // has to stay put.
    ClientToScreen(callback->GetHwnd(), &m_fixed);
}

// Makes the window fill the rectangle between the fixed corner and the given screen point. Only a
// change of the screen-top answer, which moves the content area and the grip, asks for a redraw
// here.
void CDragCornerMode::SpanTo(POINT point)
{
    HWND window = m_callback->GetHwnd();
    const RECT before = WindowRectOf(window);
    const bool away = popupgeo::IsAwayFromScreenTop(before, MonitorRectOf(before));
    const RECT r = popupgeo::SpanRect(m_fixed, point);
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT after = WindowRectOf(window);
    if (away != popupgeo::IsAwayFromScreenTop(after, MonitorRectOf(after)))
        m_callback->Redraw();
}

void CDragCornerMode::OnMouseMove()
{
    POINT cursor;
    GetCursorPos(&cursor);
    SpanTo(cursor);
}

CDragSideMode::CDragSideMode(CModeCallback* callback, POINT fixed, POINT moving, bool vertical)
    : CDragCornerMode(callback, fixed, vertical ? IDC_SIZENS : IDC_SIZEWE), m_moving(moving), m_vertical(vertical)
{
    // Like the fixed corner, the moving one is kept in screen coordinates, so it can be combined
    // with GetCursorPos directly.
    ClientToScreen(callback->GetHwnd(), &m_moving);
}

void CDragSideMode::OnMouseMove()
{
    POINT cursor;
    GetCursorPos(&cursor);
    // The result is stored back, so each move starts from the corner the last one left. SpanTo
    // gets this corner and not the raw cursor, which lets a side drag reuse the corner code.
    m_moving = popupgeo::SideCursor(m_moving, cursor, m_vertical);
    SpanTo(m_moving);
}

}  // namespace popuppanel

// ---------------------------------------------------------------- the window object

CPopupPanel::Impl::Impl(CPopupPanel* owner, IPelmora* pelmora, IXmlNode* panelSettings, int cookie)
    : pm::CCommandTargetImplBase<CPopupPanel::Impl>(this), m_owner(owner), m_pelmora(pelmora), m_cookie(cookie)
{
    m_hWnd = nullptr;
    const CPanelServices services(pelmora);
    m_skins = services.skins;
    m_commands = services.commands;
    m_globals = services.settings;
    LoadOwnSettings(m_settings, panelSettings);

    AddCommand("dock", &Impl::OnDock);
    AddCommand("popupproperties", &Impl::OnPopupProperties);
    AddCommand("panelproperties", &Impl::OnPanelProperties, &Impl::OnUpdatePanelProperties);
    AddCommand("clickthrough", &Impl::OnClickThrough, &Impl::OnUpdateClickThrough);
    AddCommand("closepopup", &Impl::OnClosePopup);

    AddCommandImages(m_commands, *this);
    PopupWindows().push_back(this);
}

CPopupPanel::Impl::~Impl()
{
    // Taken out of the list first, so code walking PopupWindows() cannot meet an object that is
    // half destroyed.
    std::vector<Impl*>& all = PopupWindows();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    // The mode goes before the window: a WM_CAPTURECHANGED that arrives during DestroyWindow then
    // finds no drag to finish and saves nothing.
    m_mode.reset();
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    // The hosted panel is let go after the window, since messages sent while the window is
    // destroyed may still look at m_hosted.
    m_hosted.reset();
}

bool CPopupPanel::Impl::CreateWindowFrame()
{
    KWindow::RegisterWindowClass(kPopupWindowClass, CS_GLOBALCLASS, KWindowClass<CPopupPanel::Impl>::WndProc);
    // The layered style is required by both drawing routes. The tool window style keeps the popup
    // out of the taskbar. Without WS_VISIBLE in the style the window starts hidden.
    DWORD exStyle = WS_EX_LAYERED | WS_EX_TOOLWINDOW;
    if (m_settings.Flag(CPopupSettings::kAlwaysOnTop))
        exStyle |= WS_EX_TOPMOST;
    return CreateEx(exStyle, kPopupWindowClass, "", WS_POPUP | WS_CLIPCHILDREN, 100, 100, 200, 200, nullptr,
                    nullptr) != nullptr;
}

// Without a settings object every global setting reads as 0.
int CPopupPanel::Impl::Setting(int param) const
{
    return m_globals ? m_globals.GetInt(param) : 0;
}

int CPopupPanel::Impl::EffectiveAlpha() const
{
    return popupgeo::EffectiveAlpha(m_settings.GetInt(CPopupSettings::kAlpha), m_alphaBoosted);
}

LRESULT CPopupPanel::Impl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign. During a captured drag the cursor may be left of or above
    // the window: a low word of 0xFFFB means -5, not 65531. For messages whose lParam is no point,
    // the value is simply not used.
    const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        PMLOG << "CPopupPanel::OnDestroy\n";
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        PaintFrame(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintFrame(reinterpret_cast<HDC>(wParam));
        return 0;
    // Claims the erase as done. PaintFrame covers the whole client area in one blit, so a separate
    // erase would only flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        if (m_hosted)
            PositionPanelWindow();
        return 0;
    // As this message is not passed to DefWindowProc, Windows derives no WM_SIZE or WM_MOVE from
    // it, so the panel has to be placed here.
    case WM_WINDOWPOSCHANGED: {
        if (!m_hosted)
            return 0;
        const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        HWND panel = m_hosted->GetHwnd();
        if (m_offScreen) {
            // The panel only ever shows through the picture: it stays hidden.
            PositionPanelWindow();
            if (pos && !(pos->flags & SWP_NOSIZE))
                Redraw();
        } else {
            if (panel)
                ShowWindow(panel, SW_HIDE);
            PositionPanelWindow();
            // Shows the panel again without activating it, so moving the popup does not take the
            // focus.
            if (panel)
                ShowWindow(panel, SW_SHOWNA);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, point);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(wParam, point);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(wParam, point);
        return 0;
    // Reached with a mode still set when the capture is lost without a button release. The drag
    // stops where it is, without the mode's End, and the rectangle reached so far is saved. After
    // a normal release EndDrag has already cleared m_mode, so nothing is done twice.
    case WM_CAPTURECHANGED:
        if (m_mode) {
            m_mode.reset();
            SaveWindowRect();
            if (m_pelmora)
                m_pelmora->SaveConfiguration();
        }
        return 0;
    case WM_CONTEXTMENU:
        if (m_hosted)
            ShowContextMenu();
        return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_MENUCHAR:
        return OnMenuMessage(msg, wParam, lParam);
    case WM_TIMER:
        UpdateHoverState();
        return 0;
    case WM_DISPLAYCHANGE:
        EnsureOnMonitor();
        return 0;
    case pm::WM_UNDOCKED_INVALIDATE: {
        // Only a control of this popup, asking from this thread, may hand over
        // a rectangle: a pointer sent from another thread or process is never
        // read, and one posted is read only where this process can read it.
        HWND control = reinterpret_cast<HWND>(wParam);
        if (InSendMessage() || !control || !IsChild(m_hWnd, control))
            return 0;
        RECT rect;
        Invalidate(control, popuppanel::ReadRect(lParam, rect) ? &rect : nullptr);
        return 0;
    }
    default:
        // A registered message gets its number at run time, so it cannot be a case label. The
        // answer 1 tells the sender that this window is an undocked panel.
        if (msg == g_isUndockedPanel)
            return 1;
        break;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- frame geometry

popupgeo::Frame CPopupPanel::Impl::GetFrame() const
{
    // Zeroes stand for parts the skin does not have: without skins, or without one of the two
    // elements, the grip or the bars simply take no room.
    popupgeo::Frame f = {{0, 0}, 0, 0};
    if (!m_skins)
        return f;
    if (pm::CSkinElementPtr drag = m_skins.Get(sePopupDrag, Normal))
        f.grip = drag.GetImageSize();
    if (pm::CSkinElementPtr resize = m_skins.Get(sePopupResize, Normal)) {
        f.length = resize.GetMetrics("length");
        f.thick = resize.GetMetrics("thick");
    }
    return f;
}

bool CPopupPanel::Impl::IsAwayFromScreenTop()
{
    const RECT w = WindowRectOf(m_hWnd);
    return popupgeo::IsAwayFromScreenTop(w, MonitorRectOf(w));
}

bool CPopupPanel::Impl::IsNearScreenRight()
{
    const RECT w = WindowRectOf(m_hWnd);
    return popupgeo::IsNearScreenRight(w, MonitorRectOf(w));
}

// The content area depends on where the window is on its monitor as well as on its size, so it is
// worked out afresh on each call. Either out pointer may be null.
RECT CPopupPanel::Impl::GetClientArea(int* length, int* thick)
{
    const popupgeo::Frame f = GetFrame();
    if (length)
        *length = f.length;
    if (thick)
        *thick = f.thick;
    return popupgeo::ContentArea(ClientRect(), f.grip.cy, IsAwayFromScreenTop());
}

RECT CPopupPanel::Impl::GetGripRect()
{
    return popupgeo::GripRect(ClientRect(), GetFrame().grip, IsAwayFromScreenTop(), IsNearScreenRight());
}

RECT CPopupPanel::Impl::GetPanelRect()
{
    int thick = 0;
    const RECT content = GetClientArea(nullptr, &thick);
    return popupgeo::PanelRect(content, thick);
}

void CPopupPanel::Impl::PositionPanelWindow()
{
    HWND panel = m_hosted ? m_hosted->GetHwnd() : nullptr;
    if (!panel)
        return;
    const RECT r = GetPanelRect();
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // Off screen, the panel is hidden before it is moved, so it does not flash up at its new
    // place. Otherwise the same SetWindowPos call both moves and shows it.
    if (m_offScreen)
        ShowWindow(panel, SW_HIDE);
    else
        flags |= SWP_SHOWWINDOW;
    SetWindowPos(panel, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}

// Uses m_near and the lock state as DrawGripAndBars does, so handles that are not drawn are left
// to the hit test to rule out. m_near is as fresh as the last timer tick.
int CPopupPanel::Impl::HitTestZone(POINT client)
{
    int length = 0, thick = 0;
    const RECT content = GetClientArea(&length, &thick);
    return popupgeo::HitTest(client, m_near, IsLocked(), GetGripRect(), content, length, thick);
}

// Builds a new mode object for the zone under the point, or returns an empty pointer when there is
// none. Nothing is started here, so the caller may also use the result just to ask for a cursor.
CModePtr CPopupPanel::Impl::HitTest(POINT client)
{
    const int hit = HitTestZone(client);
    if (hit == popupgeo::kHitNone)
        return CModePtr();
    if (hit == popupgeo::kHitGrip)
        return std::make_shared<CDragMode>(this);
    const popupgeo::ZoneMode mode = popupgeo::ModeOfZone(hit);
    const RECT client_ = ClientRect();
    if (mode.corner)
        return std::make_shared<CDragCornerMode>(this, popupgeo::CornerOf(client_, mode.fixed), mode.cursor);
    return std::make_shared<CDragSideMode>(this, popupgeo::CornerOf(client_, mode.fixed),
                                           popupgeo::CornerOf(client_, mode.moving), mode.vertical);
}

// ---------------------------------------------------------------- mouse

bool CPopupPanel::Impl::PtInPanel(POINT& point)
{
    HWND panel = m_offScreen && m_hosted ? m_hosted->GetHwnd() : nullptr;
    if (!panel)
        return false;
    RECT r;
    GetWindowRect(panel, &r);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    if (!PtInRect(&r, point))
        return false;
    point.x -= r.left;
    point.y -= r.top;
    return true;
}

// Call this only after PtInPanel has returned true: m_hosted is used without a check, and point
// must already be in panel coordinates.
void CPopupPanel::Impl::ForwardToPanel(UINT msg, WPARAM wParam, POINT point)
{
    SendMessageA(m_hosted->GetHwnd(), msg, wParam, MAKELPARAM(point.x, point.y));
}

void CPopupPanel::Impl::OnLButtonDown(WPARAM wParam, POINT point)
{
    // The frame has priority over the panel. If there is no handle here, or its Start refuses, the
    // press goes on to the panel.
    CModePtr mode = HitTest(point);
    if (mode && mode->Start(point)) {
        m_mode = mode;
        // With the capture, moves and the release keep coming here even when the cursor leaves the
        // window.
        SetCapture(m_hWnd);
        return;
    }
    POINT inPanel = point;
    if (PtInPanel(inPanel))
        ForwardToPanel(WM_LBUTTONDOWN, wParam, inPanel);
}

void CPopupPanel::Impl::OnLButtonUp(WPARAM wParam, POINT point)
{
    if (m_mode) {
        EndDrag();
        return;
    }
    POINT inPanel = point;
    if (PtInPanel(inPanel))
        ForwardToPanel(WM_LBUTTONUP, wParam, inPanel);
}

void CPopupPanel::Impl::EndDrag()
{
    // The local copy keeps the mode alive until this function returns, whatever messages do to
    // m_mode meanwhile.
    CModePtr mode = m_mode;
    mode->End();
    m_mode.reset();
    SaveWindowRect();
    if (m_pelmora)
        m_pelmora->SaveConfiguration();
    // Must come after m_mode is cleared: ReleaseCapture sends WM_CAPTURECHANGED at once, and that
    // handler would otherwise save the rectangle and the configuration a second time.
    ReleaseCapture();
}

void CPopupPanel::Impl::OnMouseMove(WPARAM wParam, POINT point)
{
    if (m_mode) {
        // Moving the window sends further messages, and one of them could reset m_mode. This copy
        // keeps the object alive while its own method runs.
        CModePtr mode = m_mode;
        mode->OnMouseMove();
        return;
    }
    POINT inPanel = point;
    if (PtInPanel(inPanel)) {
        ForwardToPanel(WM_MOUSEMOVE, wParam, inPanel);
        return;
    }
    CModePtr mode = HitTest(point);
    SetCursor(mode ? mode->GetCursor() : LoadCursor(nullptr, IDC_ARROW));
}

// Puts the screen rectangle into the settings as position and size: (100, 50)-(400, 250) becomes x
// 100, y 50, width 300, height 200. It does not write the configuration out; the drag handlers do
// that themselves.
void CPopupPanel::Impl::SaveWindowRect()
{
    const RECT r = WindowRectOf(m_hWnd);
    m_settings.SetInt(CPopupSettings::kX, r.left);
    m_settings.SetInt(CPopupSettings::kY, r.top);
    m_settings.SetInt(CPopupSettings::kWidth, r.right - r.left);
    m_settings.SetInt(CPopupSettings::kHeight, r.bottom - r.top);
}

void CPopupPanel::Impl::EnsureOnMonitor()
{
    // While isTemporaryVideoMode() is true nothing is moved, so the saved position survives the
    // change of mode.
    if (!m_hWnd || isTemporaryVideoMode())
        return;
    const RECT w = WindowRectOf(m_hWnd);
    // Any overlap with a monitor is enough to leave the window alone, even if most of it is
    // outside.
    if (MonitorFromRect(&w, MONITOR_DEFAULTTONULL))
        return;
    const POINT p = popupgeo::BringOntoMonitor(w, MonitorRectOf(w));
    SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SaveWindowRect();
}

// ---------------------------------------------------------------- hover

void CPopupPanel::Impl::UpdateHoverState()
{
    if (!m_hWnd)
        return;
    bool changed = false;
    POINT cursor;
    GetCursorPos(&cursor);
    const RECT w = WindowRectOf(m_hWnd);
    const bool inside = PtInRect(&w, cursor) != FALSE;
    if (m_settings.Flag(CPopupSettings::kBoostAlpha)) {
        if (inside && !m_alphaBoosted) {
            m_alphaBoosted = true;
            SetLayeredAlpha(EffectiveAlpha());
            changed = true;
        } else if (!inside && m_alphaBoosted) {
            m_alphaBoosted = false;
            SetLayeredAlpha(EffectiveAlpha());
            changed = true;
        }
    }
    if (m_settings.Flag(CPopupSettings::kBoostBackground) && m_backgroundBoosted != inside) {
        m_backgroundBoosted = inside;
        changed = true;
    }
    // Near means within kNearDistance of the window on each side, so the handles appear shortly
    // before the cursor reaches the edge.
    RECT around = w;
    InflateRect(&around, popupgeo::kNearDistance, popupgeo::kNearDistance);
    const bool isNear = PtInRect(&around, cursor) != FALSE;
    if (isNear != m_near) {
        m_near = isNear;
        changed = true;
    }
    // Tracked apart from the boost flags, which follow the cursor only when their options are on.
    // The panel is told once on entering and once on leaving, not on every tick.
    if (inside != m_inside) {
        m_inside = inside;
        if (m_hosted)
            m_hosted->OnPanelEvent(inside ? PE_MOUSEHOVER : PE_MOUSELEAVE, 0);
    }
    // One redraw after all the flags are up to date covers several changes in the same tick.
    if (changed)
        Redraw();
    RECT panel = GetPanelRect();
    MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&panel), 2);
    const bool inPanel = PtInRect(&panel, cursor) != FALSE;
    const LONG style = GetWindowLongA(m_hWnd, GWL_EXSTYLE);
    const bool through =
        popupgeo::LetsClicksThrough(m_settings.Flag(CPopupSettings::kClickThrough), AltHeld(), m_near, inPanel);
    // The style bit decides whether clicks reach this window or the one beneath. It is written
    // only when it differs, which spares a style change on every tick.
    const LONG wanted = through ? (style | WS_EX_TRANSPARENT) : (style & ~WS_EX_TRANSPARENT);
    if (wanted != style)
        SetWindowLongA(m_hWnd, GWL_EXSTYLE, wanted);
}

// ---------------------------------------------------------------- drawing

void CPopupPanel::Impl::SetLayeredAlpha(int alpha)
{
    // Left alone in off-screen mode: once SetLayeredWindowAttributes has been used on a window,
    // UpdateLayeredWindow fails until the layered style is removed and set again. There the alpha
    // travels with the picture.
    if (m_offScreen || !m_hWnd)
        return;
    typedef BOOL(WINAPI * SetAttributes)(HWND, COLORREF, BYTE, DWORD);
    static const SetAttributes set = reinterpret_cast<SetAttributes>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetLayeredWindowAttributes")));
    // Clamped before the cast, since a BYTE would wrap: 300 would become 44 instead of 255. Pixels
    // in the key colour vanish entirely, while the rest take this alpha.
    if (set)
        set(m_hWnd, kColourKey, static_cast<BYTE>(std::max(0, std::min(alpha, 255))), LWA_COLORKEY | LWA_ALPHA);
}

void CPopupPanel::Impl::Redraw()
{
    if (!m_hWnd)
        return;
    ++m_redraws;
    if (m_offScreen) {
        RenderToBitmap();
        UpdateLayered();
    } else {
        SetLayeredAlpha(EffectiveAlpha());
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

// In off-screen mode the window and rectangle are ignored and the whole picture is made again,
// because UpdateLayered always hands over a complete one.
void CPopupPanel::Impl::Invalidate(HWND window, const RECT* rect)
{
    if (m_offScreen) {
        RenderToBitmap();
        UpdateLayered();
    } else {
        InvalidateRect(window, rect, TRUE);
    }
}

void CPopupPanel::Impl::DrawGripAndBars(IGraphics* graphics)
{
    // The handles are shown only while the cursor is near. A locked popup still gets its grip
    // drawn, but the return below leaves out the resize bars.
    if (!m_near || !m_skins || !graphics)
        return;
    if (pm::CSkinElementPtr grip = m_skins.Get(sePopupDrag, Normal))
        grip.Fill(graphics, GetGripRect());
    if (IsLocked())
        return;
    pm::CSkinElementPtr bar = m_skins.Get(sePopupResize, Normal);
    if (!bar)
        return;
    int length = 0, thick = 0;
    const RECT content = GetClientArea(&length, &thick);
    for (int zone = 0; zone < popupgeo::kZoneCount; ++zone) {
        const popupgeo::Zone z = popupgeo::ZoneRect(zone, content, length, thick);
        // A zone may use fewer bars than it has room for; the unused ones are empty rectangles.
        for (const RECT& r : z.bars)
            if (!IsRectEmpty(&r))
                bar.Fill(graphics, r);
    }
}

void CPopupPanel::Impl::PaintFrame(HDC target)
{
    if (m_offScreen || !target)
        return;
    const RECT client = ClientRect();
    if (client.right <= 0 || client.bottom <= 0)
        return;
    // Everything is composed in a memory bitmap and copied in one step, so the key colour and
    // half-drawn stages do not show on the window.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    {
        // The inner block ends the graphics object's life before the bitmap is copied and
        // deselected, so its drawing is finished by then.
        pm::CGraphicsPtr graphics = CreateGraphicsPtr(dc);
        Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics.get());
        if (g) {
            // Whatever is not painted over keeps this colour and becomes transparent. It has to
            // equal kColourKey, which the GDI branch and SetLayeredAlpha use, or the bare areas
            // would show up in it.
            Gdiplus::SolidBrush key(Gdiplus::Color(255, 255, 0, 255));
            g->FillRectangle(&key, 0, 0, client.right, client.bottom);
        } else {
            HBRUSH key = CreateSolidBrush(kColourKey);
            FillRect(dc, &client, key);
            DeleteObject(key);
        }
        if (graphics && m_skins && (m_backgroundBoosted || m_settings.Flag(CPopupSettings::kBackground)))
            if (pm::CSkinElementPtr background = m_skins.Get(sePopupBackground, Normal))
                background.FillEx(graphics.get(), client, client);
        DrawGripAndBars(graphics.get());
    }
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

namespace {

// Prints a window and, below its children in reverse order of their
// z-order, every visible child window (the window's own print leaves them
// out), each clipped to its own rectangle.
void PrintWindowTree(HWND window, HDC dc, POINT origin, bool clientOnly)
{
    const int saved = SaveDC(dc);
    RECT client;
    GetClientRect(window, &client);
    // The window paints as if its corner were (0, 0). SaveDC and RestoreDC undo this shift and the
    // clip before the children are handled, so their origins count from the bitmap's corner again.
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    IntersectClipRect(dc, 0, 0, client.right, client.bottom);
    if (clientOnly)
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    else
        SendMessageA(window, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
    RestoreDC(dc, saved);
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    // GetWindow lists the topmost child first. Going backwards paints the lowest first, so
    // overlapping children end up covered as they would be on screen.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Tests the child's own style bit. IsWindowVisible would also ask its parents and say no
        // for every child, because the panel itself is hidden in off-screen mode.
        if (!(GetWindowLongA(*it, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT r;
        GetWindowRect(*it, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        const int inner = SaveDC(dc);
        // Limits the child to its parent's client area. Clips only ever narrow, so a grandchild is
        // held inside all the windows above it. With the parent at (10, 10), a child at (5, 30) is
        // printed at (15, 40).
        IntersectClipRect(dc, origin.x, origin.y, origin.x + client.right, origin.y + client.bottom);
        PrintWindowTree(*it, dc, POINT{origin.x + r.left, origin.y + r.top}, false);
        RestoreDC(dc, inner);
    }
}

}  // namespace

void CPopupPanel::Impl::PrintPanel(HDC dc, POINT offset)
{
    HWND panel = m_hosted ? m_hosted->GetHwnd() : nullptr;
    if (panel)
        PrintWindowTree(panel, dc, offset, true);
}

void CPopupPanel::Impl::RenderToBitmap()
{
    const RECT client = ClientRect();
    // Emptied first, so any early return leaves a picture of size 0, which UpdateLayered skips.
    m_picture = Picture();
    if (client.right <= 0 || client.bottom <= 0)
        return;
    const int width = client.right, height = client.bottom;
    RECT panel = {0, 0, 0, 0};
    if (HWND window = m_hosted ? m_hosted->GetHwnd() : nullptr) {
        GetWindowRect(window, &panel);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&panel), 2);
    }
    // The picture is painted twice, over black and over white: what differs
    // between the two tells how transparent each pixel is, whatever the
    // panel's painting does with the alpha channel.
    std::vector<uint32_t> passes[2];
    for (int pass = 0; pass < 2; ++pass) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from the top down, so pixel (x, y) is at y * width
        // + x.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap || !bits) {
            if (bitmap)
                DeleteObject(bitmap);
            DeleteDC(dc);
            PMLOG << "PopupPanel: no picture of " << width << " x " << height << std::endl;
            return;
        }
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all = {0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(pass == 0 ? BLACK_BRUSH : WHITE_BRUSH)));
        if (panel.right > panel.left && panel.bottom > panel.top)
            PrintPanel(dc, POINT{panel.left, panel.top});
        {
            // Drawn after the panel, so the grip and bars lie on top of it.
            pm::CGraphicsPtr graphics = CreateGraphicsPtr(dc);
            DrawGripAndBars(graphics.get());
        }
        // GDI may still hold drawing calls in a queue. They must be carried out before the pixels
        // are read directly from memory.
        GdiFlush();
        const uint32_t* p = static_cast<const uint32_t*>(bits);
        // Copied now, because the memory behind bits goes away with the bitmap.
        passes[pass].assign(p, p + size_t(width) * height);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    m_picture.width = width;
    m_picture.height = height;
    m_picture.pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < m_picture.pixels.size(); ++i) {
        const uint32_t b = passes[0][i], w = passes[1][i];
        // A pixel covered with alpha a lets 255 - a more of the white show than of the black.
        // Half-transparent red reads 0x800000 over black and 0xFF7F7F over white: the spread is
        // 127, alpha is 128 and the result 0x80800000. Equal readings mean opaque; 0 against 255
        // means untouched and gives 0.
        int spread = 0;
        for (int shift = 0; shift < 24; shift += 8)
            spread = std::max(spread, int((w >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        const uint32_t alpha = uint32_t(255 - std::max(0, std::min(spread, 255)));
        uint32_t out = alpha << 24;
        // The reading over black is already the colour multiplied by its alpha, the form
        // AC_SRC_ALPHA expects. The minimum keeps each channel from exceeding alpha, which would
        // blend too brightly.
        for (int shift = 0; shift < 24; shift += 8)
            out |= std::min<uint32_t>((b >> shift) & 0xFF, alpha) << shift;
        m_picture.pixels[i] = out;
    }
}

void CPopupPanel::Impl::UpdateLayered()
{
    if (!m_hWnd || m_picture.width <= 0 || m_picture.height <= 0)
        return;
    typedef BOOL(WINAPI * UpdateFunction)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
    HMODULE user = GetModuleHandleA("User32.dll");
    UpdateFunction update = user ? reinterpret_cast<UpdateFunction>(reinterpret_cast<void*>(
                                       GetProcAddress(user, "UpdateLayeredWindow")))
                                 : nullptr;
    if (!update)
        return;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_picture.width;
    info.bmiHeader.biHeight = -m_picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        // Rows of 32-bit pixels have no padding, so the whole picture can be copied in one piece.
        memcpy(bits, m_picture.pixels.data(), m_picture.pixels.size() * sizeof(uint32_t));
        HGDIOBJ old = SelectObject(memory, bitmap);
        const RECT w = WindowRectOf(m_hWnd);
        POINT destination = {w.left, w.top}, source = {0, 0};
        SIZE size = {m_picture.width, m_picture.height};
        // The popup's overall alpha is multiplied with that of each pixel: a pixel of 128 under an
        // overall 128 shows at about 64.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(EffectiveAlpha()), AC_SRC_ALPHA};
        // Sets position, size and content together. The position is the window's present one, so
        // this call does not move it.
        update(m_hWnd, screen, &destination, &size, memory, &source, 0, &blend, ULW_ALPHA);
        SelectObject(memory, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

void CPopupPanel::Impl::DrawBackground(IGraphics* graphics, const RECT* rect)
{
    Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics);
    if (!g)
        return;
    // Without a rectangle the panel's whole client area is filled; with no panel either, the area
    // stays empty.
    RECT area = {0, 0, 0, 0};
    if (rect)
        area = *rect;
    else if (HWND panel = m_hosted ? m_hosted->GetHwnd() : nullptr)
        GetClientRect(panel, &area);
    // On screen the bare area gets the key colour, which the layered window leaves out. Off
    // screen, a brush with alpha 0 adds nothing in GDI+'s default blending, so the black or white
    // base of the current pass remains and the pixel is later found transparent.
    Gdiplus::SolidBrush brush(m_offScreen ? Gdiplus::Color(0, 0, 0, 0) : Gdiplus::Color(255, 255, 0, 255));
    g->FillRectangle(&brush, static_cast<INT>(area.left), static_cast<INT>(area.top),
                     static_cast<INT>(area.right - area.left), static_cast<INT>(area.bottom - area.top));
    if (m_skins && (m_backgroundBoosted || m_settings.Flag(CPopupSettings::kBackground)))
        if (pm::CSkinElementPtr background = m_skins.Get(sePopupBackground, Normal))
            background.FillEx(graphics, ClientRect(), area);
}
