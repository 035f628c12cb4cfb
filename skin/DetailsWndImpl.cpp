// Details windows: a skinned top-most pop-up beside a panel or control with a
// caption, a close button, a pin button and an interior. Only one is open at a
// time; the kinds put a text, a link control, an HTML document or a browser
// into the interior.
#include "DetailsWndImpl.h"
#include <exdisp.h>
#include <mshtml.h>
#include "AxHost.h"
#include <pmcontrols/pmcontrols.h>
#include <pmutils/Display.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <algorithm>
#include <memory>
#include <vector>
#include "ControlKit.h"
#include "Controls.h"
#include "DetailsGeometry.h"
#include "GraphicsPtr.h"

namespace {

const char kDetailsClass[] = "class CDetailsWndBase";
const int kDetailsItem = 11;
const int kDetailsTitleItem = 12;
const int kDetailsTextItem = 13;
const int kCloseItem = 14;
const int kPinItem = 15;
const int kUnpinItem = 16;
const int kCloseId = 1;
const int kPinId = 2;
// The watch timer polls the pointer while the window exists; the close timer runs while a hide is
// pending.
const UINT_PTR kWatchTimer = 1;
const UINT_PTR kCloseTimer = 2;

// Plain pointers that own nothing. WM_CREATE adds a window and Leave removes it, on WM_DESTROY or
// in the destructor, so an entry does not outlive its object. Loops that call Hide must work on a
// copy, because Hide changes this list.
std::vector<CDetailsWndBase*>& OpenList()
{
    static std::vector<CDetailsWndBase*> open;
    return open;
}

// Gives 0 without a settings object, which the geometry functions read as a bar at the left and no
// animation.
int Setting(IGlobalSettings* settings, EGlobalParam p)
{
    INT v = 0;
    if (settings) settings->GetInt(p, &v);
    return v;
}

// The nearest monitor is used, so a point outside every screen still gets a rectangle.
RECT ScreenNear(POINT p) { return GetScreenRect(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST)); }

}  // namespace

// ---------------------------------------------------------------- drag modes

CMode::~CMode() {}
HCURSOR CMode::GetCursor() const { return LoadCursor(nullptr, IDC_ARROW); }
void CMode::OnMouseMove(HWND, POINT) {}
bool CMode::OnButtonDown(HWND, POINT) { return false; }
void CMode::OnButtonUp(HWND, POINT) {}

// The window rectangle is held as two opposite corners in screen coordinates. A drag changes one
// coordinate of the moving corner and leaves the fixed corner alone.
CDragSideMode::CDragSideMode(bool side, bool horizontal, POINT moving, POINT fixed)
    : side(side), horizontal(horizontal), moving(moving), fixed(fixed)
{
}
HCURSOR CDragSideMode::GetCursor() const { return LoadCursor(nullptr, horizontal ? IDC_SIZEWE : IDC_SIZENS); }
void CDragSideMode::OnMouseMove(HWND window, POINT screen)
{
    if (horizontal)
        moving.x = screen.x;
    else
        moving.y = screen.y;
    // Taking minimum and maximum lets the dragged edge cross the opposite one. With fixed (300,
    // 400) and moving (100, 200), a horizontal drag to 350 gives left 300 and right 350 instead of
    // a negative width.
    RECT r = {std::min(moving.x, fixed.x), std::min(moving.y, fixed.y), std::max(moving.x, fixed.x),
              std::max(moving.y, fixed.y)};
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // Paints at once, since WM_PAINT would otherwise wait behind the queued mouse moves.
    UpdateWindow(window);
}

// ---------------------------------------------------------------- base

CDetailsWndBase::CDetailsWndBase() {}

CDetailsWndBase::~CDetailsWndBase()
{
    // The window cannot live without its object.
    Leave();
    if (m_hWnd && IsWindow(m_hWnd)) {
        HWND w = m_hWnd;
        // Must be set before DestroyWindow, which sends WM_DESTROY synchronously. WindowProc then
        // goes straight to DefWindowProcA and takes no new reference to an object already being
        // destroyed.
        m_dying = true;
        DestroyWindow(w);
    }
}

// Does nothing when the window is not in the list, so both WM_DESTROY and the destructor can call
// it.
void CDetailsWndBase::Leave()
{
    auto& open = OpenList();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

// Fills a new state on the side and puts it in m_state near the end, so an exception while filling
// it leaves the old state in use. The parent list starts afresh with the parent given here.
HRESULT CDetailsWndBase::InitState(IGlobalSettings* settings, ISkinManager* skins, IUnknown* panelConfig,
                                   IDetailsWndParent* parent, BSTR caption)
{
    return comkit::GuardedVoid([&] {
        std::unique_ptr<CDetailsWndState> s(new CDetailsWndState);
        s->settings = settings;
        s->skins = skins;
        // The panel configuration is optional. It supplies the size in Create and receives the
        // last size in CloseWindow.
        s->config = pm::CInterfacePtr<IPanelConfig>::Query(panelConfig);
        if (parent) s->parents.push_back(parent);
        s->caption = comkit::ToAnsi(caption);
        ISkinButtonParent* me = static_cast<ISkinButtonParent*>(this);
        // A button that cannot be made stays null, and the layout, painting and pin code then
        // treat it as absent.
        if (SUCCEEDED(skinctl::CreateSkinButton(s->close.Out())) && s->close)
            s->close->Init(skins, me, kCloseItem, 235, kCloseId);
        if (SUCCEEDED(skinctl::CreateSkinButton(s->pin.Out())) && s->pin)
            s->pin->Init(skins, me, kPinItem, kUnpinItem, kPinId);
        ULONG fill = 0;
        if (s->skins) fill = s->skins.Get(kDetailsItem, 0).GetFillColor();
        // The skin keeps red in the higher byte and GDI in the lowest, so the channels are taken
        // apart: a fill of 0x00204060 becomes RGB(0x20, 0x40, 0x60), which is 0x00604020.
        s->brush = CreateSolidBrush(RGB((fill >> 16) & 0xFF, (fill >> 8) & 0xFF, fill & 0xFF));
        // A new state on a live window: the old buttons go with their windows and
        // the new ones take their place.
        if (m_state && IsAlive()) {
            DestroyButtons(*m_state);
            CreateButtons(*s);
        }
        m_state = std::move(s);
        // Layout reads m_state, so it has to come after the exchange.
        if (IsAlive()) Layout();
    });
}

// Takes the state as an argument because InitState calls it for a state that is not yet in
// m_state. The window must already exist, as its handle is the parent of both buttons.
void CDetailsWndBase::CreateButtons(CDetailsWndState& s)
{
    if (s.close) s.close->Create(INT(LONG_PTR(m_hWnd)), VARIANT_TRUE);
    if (s.pin) s.pin->Create(INT(LONG_PTR(m_hWnd)), VARIANT_TRUE);
}

// Destroys each button's window before dropping the reference, since the handle can only be asked
// of a button still held. Afterwards both pointers are null and the buttons measure 0 by 0.
void CDetailsWndBase::DestroyButtons(CDetailsWndState& s)
{
    for (pm::CInterfacePtr<ISkinButton>* b : {&s.close, &s.pin}) {
        if (!*b) continue;
        INT h = 0;
        (*b)->GetHwnd(&h);
        if (h && IsWindow(HWND(LONG_PTR(h)))) DestroyWindow(HWND(LONG_PTR(h)));
        b->reset();
    }
}

// A missing button measures 0 by 0, so callers can do their arithmetic without testing for it.
SIZE CDetailsWndBase::ButtonSize(ISkinButton* b) const
{
    SIZE s = {0, 0};
    if (b) b->GetSize(&s);
    return s;
}

int CDetailsWndBase::Margin() const
{
    return m_state && m_state->skins ? m_state->skins.Get(kDetailsItem, 0).GetMetrics("margin") : 0;
}

int CDetailsWndBase::CaptionHeight() const
{
    if (!m_state || !m_state->skins) return 0;
    // Once the window exists its own text counts, because SetCaption changes that text and not the
    // stored caption.
    return skinctl::CaptionTextHeight(m_state->skins, m_hWnd ? GetWindowTextA() : m_state->caption);
}

// The reverse of details::OuterSize, and the two must change together. With a margin of 4, a close
// button 16 high and a caption 13 high, a client area of 208 by 126 gives (4, 22) to (204, 122),
// an interior of 200 by 100.
RECT CDetailsWndBase::InteriorRect() const
{
    RECT rc = ClientRect();
    int m = Margin();
    int closeHeight = m_state ? ButtonSize(m_state->close).cy : 0;
    rc.left += m;
    rc.right -= m;
    rc.bottom -= m;
    rc.top += m + std::max(closeHeight, CaptionHeight()) + 2;
    return rc;
}

void CDetailsWndBase::Layout()
{
    if (!m_state) return;
    RECT rc = ClientRect();
    int m = Margin();
    SIZE close = ButtonSize(m_state->close), pin = ButtonSize(m_state->pin);
    // The buttons are placed from the right edge inwards. In a client area 208 wide with a margin
    // of 4, a close button 16 wide starts at 188; a pin button 14 wide starts at 172 and ends at
    // 186, leaving a gap of 2.
    if (m_state->close) m_state->close->MoveWindow(rc.right - close.cx - m, rc.top + m, close.cx, close.cy);
    if (m_state->pin) m_state->pin->MoveWindow(rc.right - close.cx - m - pin.cx - 2, rc.top + m, pin.cx, pin.cy);
    if (m_state->interior) {
        RECT r = InteriorRect();
        ::MoveWindow(m_state->interior, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

// Asks the button itself, which holds the only pin state; without a pin button the window counts
// as unpinned.
bool CDetailsWndBase::Pinned() const
{
    VARIANT_BOOL c = 0;
    if (m_state && m_state->pin) m_state->pin->IsChecked(&c);
    return c == VARIANT_TRUE;
}

void CDetailsWndBase::Animate(bool show)
{
    if (!m_state) return;
    int mode = Setting(m_state->settings, DETAILS_ANIMATION);
    int speed = Setting(m_state->settings, DETAILS_ANIMATION_SPEED);
    DWORD flags = details::AnimationFlags(mode, show, m_state->side, isWindows2K());
    // When no animation applies or the call reports failure, plain ShowWindow takes over, so the
    // window still appears or disappears.
    if (flags && AnimateWindowSeam(m_hWnd, DWORD(speed), flags)) return;
    ::ShowWindow(m_hWnd, show ? SW_SHOWNORMAL : SW_HIDE);
}

// The flag keeps a running timer from being set again. The watch timer calls this about every 300
// ms while the pointer is outside, and each new SetTimer would restart the count, so a delay of
// 1000 ms would never run out.
void CDetailsWndBase::StartCloseTimer()
{
    if (!m_state || m_state->closeTimer || !m_hWnd) return;
    m_state->closeTimer = true;
    // The lower bound of 1 covers missing settings and keeps a negative value from turning into a
    // huge unsigned delay.
    SetTimer(m_hWnd, kCloseTimer, UINT(std::max(1, Setting(m_state->settings, DETAILS_HIDE_DELAY))), nullptr);
}

void CDetailsWndBase::StopCloseTimer()
{
    if (!m_state || !m_state->closeTimer) return;
    m_state->closeTimer = false;
    if (m_hWnd) KillTimer(m_hWnd, kCloseTimer);
}

// Closing runs once per state: the size is kept, the window goes, the parents hear.
void CDetailsWndBase::CloseWindow()
{
    if (!m_state || !m_state->alive) return;
    // A parent may release its reference while the window is destroyed or in its callback; this
    // one keeps the object alive to the end of the method.
    comkit::ComPtr<IDetailsWnd> hold(static_cast<IDetailsWnd*>(this));
    // Cleared before anything else happens, so a nested call from a parent or from window
    // destruction returns at the test above.
    m_state->alive = false;
    if (m_state->config && IsAlive()) {
        // The size has to be read while the window still exists.
        RECT r = WindowRect();
        m_state->config->SetDetailsSize(SIZE{r.right - r.left, r.bottom - r.top});
    }
    if (IsAlive()) DestroyWindow(m_hWnd);
    // The callbacks run over a copy, because a parent may register another one or initialise the
    // window anew in the meantime.
    std::vector<pm::CInterfacePtr<IDetailsWndParent>> parents = m_state->parents;
    for (auto& p : parents)
        if (p) p->OnCloseDetailsWnd(static_cast<IDetailsWnd*>(this));
}

// Parents are appended without a check for duplicates, so one registered twice is told twice. One
// added after creation hears only of the closing.
STDMETHODIMP CDetailsWndBase::RegisterParent(IDetailsWndParent* parent)
{
    if (!m_state) return S_OK;
    return comkit::GuardedVoid([&] { m_state->parents.push_back(parent); });
}

// Needs the state from InitState. The order matters: size and origin first, then the side, then
// the rectangle that depends on all three.
STDMETHODIMP CDetailsWndBase::Create(INT hwndParent, INT flags, POINT* origin, SIZE* size)
{
    if (!m_state) return E_FAIL;
    return comkit::Guarded([&]() -> HRESULT {
        skinctl::RegisterControlClass<CDetailsWndBase>(kDetailsClass, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW);
        HWND parent = HWND(LONG_PTR(hwndParent));
        SIZE s = {0, 0};
        // Bit 2 of the flags takes the size from the panel configuration and bit 1 works the
        // origin out from the parent window, even when pointers are given. Flags of 3 therefore
        // ignore both arguments.
        if (!size || (flags & 2)) {
            if (!m_state->config) return E_FAIL;
            m_state->config->GetDetailsSize(&s);
        } else {
            s = *size;
        }
        POINT o = {0, 0};
        if (!origin || (flags & 1)) {
            RECT area = {0, 0, 0, 0};
            GetWindowRect(parent, &area);
            AreaToOrigin(&area, &o);
        } else {
            o = *origin;
        }
        // Origin and side stay in the state, so that SetSize can place the window again from the
        // same point and Animate knows the direction.
        m_state->origin = o;
        int edge = Setting(m_state->settings, SCREEN_EDGE);
        m_state->side = details::OpensRight(o, edge, ScreenNear(o));
        RECT r = Place(s);
        // WM_CREATE runs inside this call, so the caption, buttons and content are in place and
        // other details windows are closed before it returns. The window is created invisible and
        // is shown by Animate.
        if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kDetailsClass, "", WS_POPUP | WS_CLIPCHILDREN, r.left, r.top,
                      r.right - r.left, r.bottom - r.top, parent, nullptr))
            return E_FAIL;
        // A window of empty size stays hidden until SetSize gives it a real one.
        if (!IsRectEmpty(&r)) Animate(true);
        return S_OK;
    });
}

// Callers must have checked m_state, which is read here without a test.
RECT CDetailsWndBase::Place(SIZE size) const
{
    int offset = m_state->skins ? m_state->skins.Get(kDetailsItem, 0).GetMetrics("offset") : 0;
    return details::Placement(m_state->origin, size, m_state->side, ScreenNear(m_state->origin), Margin(), offset);
}

STDMETHODIMP CDetailsWndBase::GetHwnd(INT* hwnd)
{
    if (!hwnd) return E_POINTER;
    *hwnd = INT(LONG_PTR(m_hWnd));
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::SetCaption(BSTR caption)
{
    return comkit::GuardedVoid([&] {
        if (m_hWnd) SetText(comkit::ToAnsi(caption));
    });
}

STDMETHODIMP CDetailsWndBase::GetSize(SIZE* size)
{
    if (!size) return E_POINTER;
    RECT r = WindowRect();
    *size = SIZE{r.right - r.left, r.bottom - r.top};
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::SetSize(SIZE size, VARIANT_BOOL)
{
    if (!m_state || !IsAlive()) return S_OK;
    // Taken before the move, to recognise the change from empty to visible size below.
    RECT before = WindowRect();
    RECT r = Place(size);
    SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The first real size of a window created empty brings the opening animation that Create left
    // out; later changes of size do not animate.
    if (IsRectEmpty(&before) && !IsRectEmpty(&r)) Animate(true);
    return S_OK;
}

// Only stops the user from dragging the edges; SetSize still works.
STDMETHODIMP CDetailsWndBase::SetFixedSize(VARIANT_BOOL fixed)
{
    if (m_state) m_state->fixed = pm::IsTrue(fixed);
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::GetInteriorRect(RECT* rect)
{
    if (!rect) return E_POINTER;
    *rect = InteriorRect();
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::GetBkColor(ULONG* argb)
{
    if (!argb) return E_POINTER;
    *argb = m_state && m_state->skins ? m_state->skins.Get(kDetailsItem, 0).GetFillColor() : 0;
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::AreaToOrigin(RECT* area, POINT* origin)
{
    if (!area || !origin) return E_POINTER;
    // The middle of the area chooses the monitor, so an area across two screens belongs to the one
    // that holds its middle.
    POINT centre = {(area->left + area->right) / 2, (area->top + area->bottom) / 2};
    int edge = m_state ? Setting(m_state->settings, SCREEN_EDGE) : 0;
    *origin = details::AreaOrigin(*area, edge, ScreenNear(centre));
    return S_OK;
}

// Keeps an open window open: a pending hide is cancelled, and the watch timer ignores the pointer
// until Fade. It does not change whether the window is visible.
STDMETHODIMP CDetailsWndBase::show()
{
    if (!m_state) return S_OK;
    StopCloseTimer();
    m_state->forced = true;
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::Fade()
{
    if (!m_state) return S_OK;
    // The delay starts at once instead of at the next watch tick. A tick that finds the pointer
    // inside the window cancels it again.
    if (!Pinned()) StartCloseTimer();
    m_state->forced = false;
    return S_OK;
}

// Closes for good: the window is destroyed and the parents are told, not merely hidden.
STDMETHODIMP CDetailsWndBase::Hide()
{
    CloseWindow();
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::PinWindow()
{
    if (m_state && m_state->pin) m_state->pin->SetCheck(VARIANT_TRUE);
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::UnpinWindow()
{
    if (m_state && m_state->pin) m_state->pin->SetCheck(VARIANT_FALSE);
    return S_OK;
}

// The handle is only stored and moved by Layout. It may be set before Create, in which case the
// layout in WM_CREATE places it.
STDMETHODIMP CDetailsWndBase::SetInterior(INT hwnd)
{
    if (!m_state) return S_OK;
    m_state->interior = HWND(LONG_PTR(hwnd));
    if (IsAlive()) Layout();
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::GetInterior(INT* hwnd)
{
    if (!hwnd) return E_POINTER;
    *hwnd = m_state ? INT(LONG_PTR(m_state->interior)) : 0;
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::SetUserParam(INT param)
{
    if (m_state) m_state->userParam = param;
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::GetUserParam(INT* param)
{
    if (!param) return E_POINTER;
    *param = m_state ? m_state->userParam : 0;
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::SetUserUnk(IUnknown* unk)
{
    if (m_state) m_state->userUnk = unk;
    return S_OK;
}

STDMETHODIMP CDetailsWndBase::GetUserUnk(IUnknown** unk)
{
    if (!unk) return E_POINTER;
    *unk = nullptr;
    if (m_state) m_state->userUnk.CopyTo(unk);
    return S_OK;
}

void CDetailsWndBase::Paint(HDC dc)
{
    if (!m_state || !m_state->skins) return;
    pm::CInterfacePtr<IGraphics> g = skinctl::GraphicsFor(dc);
    if (!g) return;
    RECT rc = ClientRect();
    m_state->skins.Get(kDetailsItem, 0).DrawRect(g, rc, nullptr, 0);
    int m = Margin();
    SIZE close = ButtonSize(m_state->close), pin = ButtonSize(m_state->pin);
    // The caption ends where the pin button begins: 208 - 16 - 4 - 14 - 2 = 172 with the sizes
    // used in Layout.
    RECT caption = {rc.left + m, m, rc.right - close.cx - m - pin.cx - 2, m + CaptionHeight()};
    m_state->skins.Get(kDetailsTitleItem, 0).DrawText(g, caption, GetWindowTextA());
}

LRESULT CDetailsWndBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (m_dying || !m_state) return DefWindowProcA(m_hWnd, msg, wParam, lParam);
    // A handler may close the window and lead a parent to drop the last reference; this keeps the
    // members valid until the message is done.
    comkit::ComPtr<IDetailsWnd> hold(static_cast<IDetailsWnd*>(this));
    if (skinctl::PaintMessage(m_hWnd, msg, wParam, [&](HDC dc) { Paint(dc); })) return 0;
    switch (msg) {
    case WM_CREATE: {
        // The window text is what Paint and CaptionHeight read from now on.
        SetText(m_state->caption);
        CreateButtons(*m_state);
        SetTimer(m_hWnd, kWatchTimer, 300, nullptr);
        // A copy, since each Hide destroys a window whose WM_DESTROY takes it out of the list.
        std::vector<CDetailsWndBase*> others = OpenList();
        for (CDetailsWndBase* other : others)
            if (other != this) other->Hide();
        // Added before the parents are called, so IsDetailsDisplayed already answers true in their
        // callbacks.
        OpenList().push_back(this);
        std::vector<pm::CInterfacePtr<IDetailsWndParent>> parents = m_state->parents;
        for (auto& p : parents)
            if (p) p->OnCreateDetailsWnd(static_cast<IDetailsWnd*>(this));
        // The content comes after the parents' callbacks and before Layout, which gives the
        // buttons and the interior their places.
        OnCreateContent();
        Layout();
        return 0;
    }
    case WM_DESTROY:
        // Child windows still exist at this point, so the buttons can be destroyed in order with
        // their references.
        DestroyButtons(*m_state);
        KillTimer(m_hWnd, kWatchTimer);
        KillTimer(m_hWnd, kCloseTimer);
        m_state->closeTimer = false;
        Leave();
        return 0;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_TIMER:
        if (wParam == kWatchTimer) {
            if (Pinned() || m_state->forced) return 0;
            POINT p;
            GetCursorPos(&p);
            RECT r = WindowRect();
            // The pointer is only sampled, so leaving and coming back between two ticks goes
            // unnoticed.
            if (PtInRect(&r, p))
                StopCloseTimer();
            else
                StartCloseTimer();
        } else if (wParam == kCloseTimer) {
            char name[128] = "";
            GetClassNameA(m_hWnd, name, sizeof name);
            PMLOG << "Closing details " << name << logend;
            StopCloseTimer();
            // Has to run before CloseWindow destroys the window. Hiding does not change the
            // rectangle, so the right size is still saved.
            Animate(false);
            CloseWindow();
        }
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased; Paint draws over the whole client area, and erasing
        // first would flicker.
        return 1;
    case WM_SETTEXT: {
        // The default handler stores the new text first; then only the caption band is repainted,
        // leaving buttons and interior alone.
        LRESULT r = DefWindowProcA(m_hWnd, msg, wParam, lParam);
        int m = Margin();
        RECT rc = ClientRect();
        SIZE close = ButtonSize(m_state->close), pin = ButtonSize(m_state->pin);
        RECT band = {m, m, rc.right - close.cx - m - pin.cx - 3, rc.top + close.cy + m};
        InvalidateRect(m_hWnd, &band, FALSE);
        return r;
    }
    case WM_MOUSEMOVE: {
        POINT screen;
        // Screen coordinates are needed because the corners of a drag are kept in them, and client
        // coordinates would shift as the window moves.
        GetCursorPos(&screen);
        if (m_state->drag) {
            m_state->drag->OnMouseMove(m_hWnd, screen);
            SetCursor(m_state->drag->GetCursor());
            return 0;
        }
        int edge = m_state->fixed ? 0 : details::EdgeAt(ClientRect(), skinctl::MousePoint(lParam));
        LPCSTR cursor = edge == 1 || edge == 3 ? IDC_SIZENS : edge ? IDC_SIZEWE : IDC_ARROW;
        SetCursor(LoadCursor(nullptr, cursor));
        return 0;
    }
    case WM_LBUTTONDOWN: {
        int edge = m_state->fixed ? 0 : details::EdgeAt(ClientRect(), skinctl::MousePoint(lParam));
        if (!edge) {
            InvalidateRect(m_hWnd, nullptr, TRUE);
            return 0;
        }
        RECT r = WindowRect();
        POINT tl = {r.left, r.top}, tr = {r.right, r.top}, br = {r.right, r.bottom}, bl = {r.left, r.bottom};
        // The two corners must be diagonal so that together they keep the whole rectangle. For the
        // left edge, bottom left moves and top right is fixed: only x follows the mouse, and top
        // and bottom stay.
        POINT moving = edge == 1 ? tl : edge == 2 ? tr : edge == 3 ? br : bl;
        POINT fixed = edge == 1 ? br : edge == 2 ? bl : edge == 3 ? tl : tr;
        // With the capture, moves and the button release keep arriving when the pointer is outside
        // the window.
        SetCapture(m_hWnd);
        m_state->drag = std::make_shared<CDragSideMode>(m_state->side, edge == 2 || edge == 4, moving, fixed);
        return 0;
    }
    case WM_LBUTTONUP:
        if (m_state->drag) {
            m_state->drag.reset();
            // Released only if this window still has the capture, which another window may have
            // taken meanwhile.
            if (GetCapture() == m_hWnd) ReleaseCapture();
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        // Lets static children take the skin's fill colour. The brush stays owned by the state,
        // which deletes it.
        return LRESULT(m_state->brush);
    case WM_COMMAND:
        // The pin button needs no action here, because Pinned asks it when the answer matters.
        if (LOWORD(wParam) == kCloseId) CloseWindow();
        return 0;
    case WM_NOTIFY:
        return 0;
    case WM_CONTEXTMENU:
        return 0;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

CDetailsWndState::~CDetailsWndState()
{
    if (brush) DeleteObject(brush);
}

// ---------------------------------------------------------------- text and link kinds

void CTextDetailsWndImpl::OnCreateContent()
{
    // Created with no size, since Layout sizes it as the interior.
    HWND edit = CreateWindowExA(WS_EX_STATICEDGE, "EDIT", "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                    ES_AUTOHSCROLL,
                                0, 0, 0, 0, m_hWnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!edit) return;
    SetContentFont(edit, TRUE);
    // Shows text that was set before the window existed.
    SetWindowTextA(edit, m_text.c_str());
    SetInterior(INT(LONG_PTR(edit)));
}

void CDetailsWndBase::SetContentFont(HWND child, BOOL redraw)
{
    // Without a skin the child keeps its default font.
    if (!m_state->skins) return;
    LOGFONTA lf = m_state->skins.Get(kDetailsItem, 0).GetLogFont();
    if (m_font) DeleteObject(m_font);
    // WM_SETFONT does not pass ownership to the child, so the font is kept in m_font and must last
    // as long as the child uses it.
    m_font = CreateFontIndirectA(&lf);
    if (m_font) SendMessageA(child, WM_SETFONT, WPARAM(m_font), redraw);
}

HWND CDetailsWndBase::Interior() const { return m_state ? m_state->interior : nullptr; }

// The text is always kept, and a window created later picks it up in OnCreateContent.
STDMETHODIMP CTextDetailsWndImpl::Set(BSTR text)
{
    return comkit::GuardedVoid([&] {
        m_text = comkit::ToAnsi(text);
        if (IsAlive() && Interior()) SetWindowTextA(Interior(), m_text.c_str());
    });
}

STDMETHODIMP CTextDetailsWndImpl::Append(BSTR text)
{
    return comkit::GuardedVoid([&] {
        std::string more = comkit::ToAnsi(text);
        m_text += more;
        if (IsAlive() && Interior()) {
            // An empty selection at the end turns the replacement into an insertion: with "abc"
            // shown, the selection is 3 to 3 and "de" gives "abcde". The text already there is not
            // sent again, and FALSE makes the insertion one that cannot be undone.
            int end = GetWindowTextLengthA(Interior());
            SendMessageA(Interior(), EM_SETSEL, WPARAM(end), LPARAM(end));
            SendMessageA(Interior(), EM_REPLACESEL, FALSE, LPARAM(more.c_str()));
        }
    });
}

void CLinkDetailsWndImpl::OnCreateContent()
{
    HWND link = CreateWindowExA(WS_EX_TRANSPARENT, PMC_LINKCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!link) return;
    SetContentFont(link, FALSE);
    if (State() && State()->skins) {
        ULONG c = State()->skins.Get(kDetailsTextItem, 0).GetTextColor();
        // The colour channels are reordered for GDI in the same way as for the brush.
        SendMessageA(link, WM_USER + 2, 0, LPARAM(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)));
    }
    SetInterior(INT(LONG_PTR(link)));
    SetWindowTextA(link, m_text.c_str());
}

STDMETHODIMP CLinkDetailsWndImpl::Set(BSTR text)
{
    return comkit::GuardedVoid([&] {
        m_text = comkit::ToAnsi(text);
        if (IsAlive() && Interior()) SetWindowTextA(Interior(), m_text.c_str());
    });
}

// ---------------------------------------------------------------- HTML and web-browser kinds

HWND CHostedDetailsWnd::MakeHost()
{
    axhost::RegisterHostClass();
    m_host = CreateWindowExA(WS_EX_STATICEDGE, axhost::kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 0,
                             0, m_hWnd, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!m_host) return nullptr;
    SetInterior(INT(LONG_PTR(m_host)));
    // The host is still empty here, so the blocker is in place before a document or browser is
    // created in it.
    InstallBlocker();
    return m_host;
}

// Can be called repeatedly: each call makes a new blocker from the present m_showImages. Before
// the host exists it does nothing, and MakeHost calls it later.
void CHostedDetailsWnd::InstallBlocker()
{
    if (!m_host || !IsWindow(m_host)) return;
    comkit::ComPtr<IDispatch> blocker;
    // Attach takes over the reference returned by the call instead of adding another.
    blocker.Attach(axhost::CreateScriptBlocker(m_showImages));
    m_blocked = blocker && SUCCEEDED(axhost::SetAmbientDispatch(m_host, blocker.Get()));
    // A page reaches the host's object only behind the blocker.
    if (m_blocked && m_external) axhost::SetExternal(m_host, m_external.Get());
}

void CHTMLDetailsWndImpl::OnCreateContent()
{
    if (!MakeHost()) return;
    if (FAILED(axhost::CreateControl(m_host, L"mshtml:"))) {
        PMLOG << "No HTML document for the details window (is Wine's Gecko installed?)" << logend;
        return;
    }
    WriteBody();
    // Repeated now that the host has a control; the call in MakeHost met an empty one.
    InstallBlocker();
}

void CHTMLDetailsWndImpl::WriteBody()
{
    comkit::ComPtr<IHTMLDocument2> doc;
    if (FAILED(axhost::QueryControl(m_host, IID_IHTMLDocument2, reinterpret_cast<void**>(doc.GetAddressOf()))) ||
        !doc)
        return;
    // IHTMLDocument2::write takes an array of variants, here with a single string.
    SAFEARRAY* lines = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    if (!lines) return;
    VARIANT* item = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(lines, reinterpret_cast<void**>(&item)))) {
        item->vt = VT_BSTR;
        // The string belongs to the array from here on, and SafeArrayDestroy frees it with the
        // variant.
        item->bstrVal = comkit::AllocBstr(m_body);
        // The access lock has to be given back, because a locked array cannot be destroyed.
        SafeArrayUnaccessData(lines);
        doc->write(lines);
        // Ends the output, so the next write starts a new document instead of adding to this one.
        doc->close();
    }
    SafeArrayDestroy(lines);
}

STDMETHODIMP CHTMLDetailsWndImpl::Set(BSTR body)
{
    return comkit::GuardedVoid([&] {
        m_body = comkit::ToWideString(body);
        if (m_host && IsWindow(m_host)) WriteBody();
    });
}

STDMETHODIMP CHTMLDetailsWndImpl::SetExternal(IDispatch* ext)
{
    m_external = ext;
    // Without a working blocker the object is only remembered; InstallBlocker passes it on once
    // one is in place.
    if (m_blocked && m_host && IsWindow(m_host)) axhost::SetExternal(m_host, ext);
    return S_OK;
}

STDMETHODIMP CHTMLDetailsWndImpl::ShowImages(VARIANT_BOOL show)
{
    m_showImages = pm::IsTrue(show);
    InstallBlocker();
    return S_OK;
}

// The browser comes into an empty host after the blocker, so that even the
// first page runs no scripts; the caption given to Init stays.
void CWebBrowserDetailsWndImpl::OnCreateContent()
{
    if (!MakeHost()) return;
    wchar_t clsid[64] = L"";
    // The host takes the class as text. A class identifier in braces needs 38 characters and the
    // terminator, so 64 is enough.
    StringFromGUID2(CLSID_WebBrowser, clsid, 64);
    if (FAILED(axhost::CreateControl(m_host, clsid))) {
        PMLOG << "No web browser for the details window (is Wine's Gecko installed?)" << logend;
        return;
    }
    InstallBlocker();
    Navigate();
}

void CWebBrowserDetailsWndImpl::Navigate()
{
    // With no address set, the browser stays empty until Set is called.
    if (m_url.empty()) return;
    comkit::ComPtr<IWebBrowser2> browser;
    if (FAILED(axhost::QueryControl(m_host, IID_IWebBrowser2, reinterpret_cast<void**>(browser.GetAddressOf()))) ||
        !browser)
        return;
    comkit::Bstr url(m_url);
    // One empty variant stands for all four optional arguments: flags, target frame, post data and
    // headers.
    VARIANT empty;
    VariantInit(&empty);
    browser->Navigate(url.Get(), &empty, &empty, &empty, &empty);
}

STDMETHODIMP CWebBrowserDetailsWndImpl::Set(BSTR url)
{
    return comkit::GuardedVoid([&] {
        m_url = comkit::ToAnsi(url);
        if (m_host && IsWindow(m_host)) Navigate();
    });
}

STDMETHODIMP CWebBrowserDetailsWndImpl::ShowImages(VARIANT_BOOL show)
{
    m_showImages = pm::IsTrue(show);
    InstallBlocker();
    return S_OK;
}

// ---------------------------------------------------------------- process-wide operations

namespace skinctl {

int CaptionTextHeight(const pm::CSkinManagerPtr& skins, const std::string& caption)
{
    return skins.Get(kDetailsTitleItem, 0).GetTextSize(caption).cy;
}

// Lets a caller find the outer size before any window exists, so the close button's height comes
// from its skin image. Without a skin the interior size is returned unchanged.
SIZE InteriorToDetailsSize(ISkinManager* skins, SIZE interior, const std::wstring& caption)
{
    pm::CSkinManagerPtr s(skins);
    if (!s) return interior;
    int margin = s.Get(kDetailsItem, 0).GetMetrics("margin");
    int closeHeight = s.Get(kCloseItem, 0).GetImageSize().cy;
    int captionHeight = CaptionTextHeight(s, comkit::ToAnsi(caption));
    return details::OuterSize(interior, margin, closeHeight, captionHeight);
}

void HideAllDetails()
{
    // Each Hide takes its window out of the list, so the loop needs a copy.
    std::vector<CDetailsWndBase*> open = OpenList();
    for (CDetailsWndBase* d : open) d->Hide();
}

// True from WM_CREATE to WM_DESTROY, which includes a window still hidden because its size is
// empty.
bool IsDetailsDisplayed() { return !OpenList().empty(); }

HRESULT CreateDetailsWnd(IDetailsWnd** out) { return comkit::CreateInstance<CDetailsWndImpl>(out); }
HRESULT CreateTextDetailsWnd(ITextDetailsWnd** out) { return comkit::CreateInstance<CTextDetailsWndImpl>(out); }
HRESULT CreateLinkDetailsWnd(ILinkDetailsWnd** out) { return comkit::CreateInstance<CLinkDetailsWndImpl>(out); }
HRESULT CreateHTMLDetailsWnd(IHTMLDetailsWnd** out) { return comkit::CreateInstance<CHTMLDetailsWndImpl>(out); }
HRESULT CreateWebBrowserDetailsWnd(IWebBrowserDetailsWnd** out)
{
    return comkit::CreateInstance<CWebBrowserDetailsWndImpl>(out);
}

}  // namespace skinctl
