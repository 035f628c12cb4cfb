// The skin button: a push or toggle button drawn by one skin element, with a
// repeat mode that clicks every 50 ms while it is held.
#include "ControlKit.h"
#include "Controls.h"
#include "GraphicsPtr.h"
#include "SkinPtr.h"
#include <memory>

namespace {

const char kButtonClass[] = "class CSkinButtonImpl";
// Stands for no checked skin: Init compares against it to work out toggle, and CurrentSkin falls
// back to the normal skin when it meets it.
const int kNoItem = 235;

class CSkinButtonImpl;

// What Init sets up; replaced by every Init.
struct CSkinButtonData {
    pm::CSkinManagerPtr skins;
    pm::CInterfacePtr<ISkinButtonParent> parent;
    int normalSkin = 0;
    int checkedSkin = kNoItem;
    int commandId = 0;
    // True from the TrackMouse request until WM_MOUSELEAVE, so that a stream of mouse moves asks
    // for tracking only once.
    bool tracking = false;
    int state = 0;  // 0 normal, 1 hover, 2 pressed
    // Kept apart from state: WM_MOUSELEAVE resets state to 0 but leaves this set, so the next move
    // brings back state 2.
    bool pressed = false;
    bool checked = false;
    bool toggle = false;
    // The bit of value 2 turns the repeat timer on: 1 & 2 is 0, so the default does not repeat,
    // while 3 & 2 is 2 and does.
    int style = 1;
};

class CButtonWindow : public KWindow {
public:
    explicit CButtonWindow(CSkinButtonImpl* owner) : m_owner(owner) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Not counted: the window is a member of its owner, so a counted reference here would keep the
    // owner alive for good.
    CSkinButtonImpl* m_owner;
};

class CSkinButtonImpl : public comkit::Dispatch<ISkinButton>, public skinctl::ControlPart {
public:
    COMKIT_BEGIN_MAP(CSkinButtonImpl)
    COMKIT_INTERFACE(ISkinButton)
    COMKIT_INTERFACE_AS(IDispatch, ISkinButton)
    COMKIT_INTERFACE(IControl)
    COMKIT_END_MAP()

    CSkinButtonImpl() : skinctl::ControlPart(L"button"), m_window(this) {}

    // ISkinButton
    STDMETHODIMP Init(ISkinManager* skins, IUnknown* parent, INT normalSkin, INT checkedSkin, INT commandId) override
    {
        return comkit::GuardedVoid([&] {
            // The new settings are built aside and moved in last, so an exception on the way
            // leaves the old ones in force.
            std::unique_ptr<CSkinButtonData> d(new CSkinButtonData);
            d->skins = skins;
            d->parent = pm::CInterfacePtr<ISkinButtonParent>::Query(parent);
            d->normalSkin = normalSkin;
            d->checkedSkin = checkedSkin;
            d->commandId = commandId;
            // With normal skin 10, a checked skin of 11 makes a toggle button; 10 or kNoItem makes
            // a push button.
            d->toggle = checkedSkin != kNoItem && checkedSkin != normalSkin;
            // The capture goes before the swap: ReleaseCapture sends WM_CAPTURECHANGED at once,
            // which clears pressed in the old data. The new data starts unpressed and would
            // otherwise leave the mouse captured.
            if (m_data && m_data->pressed && m_window.m_hWnd && GetCapture() == m_window.m_hWnd) ReleaseCapture();
            m_data = std::move(d);
        });
    }
    STDMETHODIMP Create(INT hwndParent, VARIANT_BOOL visible) override
    {
        if (!m_data) return E_FAIL;
        skinctl::RegisterControlClass<CButtonWindow>(kButtonClass, CS_GLOBALCLASS);
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (pm::IsTrue(visible) ? WS_VISIBLE : 0);
        // Opens at size 0 by 0, so nothing shows until it is given a size. The handle travels as
        // an INT, which is enough because window handles have 32 significant bits even on 64-bit
        // Windows.
        HWND w = m_window.CreateEx(0, kButtonClass, "", style, 0, 0, 0, 0, HWND(LONG_PTR(hwndParent)), nullptr);
        return w ? S_OK : E_FAIL;
    }
    STDMETHODIMP GetHwnd(INT* hwnd) override
    {
        if (!hwnd) return E_POINTER;
        *hwnd = INT(LONG_PTR(m_window.m_hWnd));
        return S_OK;
    }
    STDMETHODIMP Close() override { return S_OK; }
    STDMETHODIMP MoveWindow(INT x, INT y, INT width, INT height) override
    {
        skinctl::MoveControl(m_window.m_hWnd, x, y, width, height);
        return S_OK;
    }
    STDMETHODIMP ShowWindow(VARIANT_BOOL show) override
    {
        skinctl::ShowControl(m_window.m_hWnd, show);
        return S_OK;
    }
    STDMETHODIMP GetControlRect(RECT* rect) override
    {
        if (!rect) return E_POINTER;
        *rect = skinctl::RectInParent(m_window.m_hWnd);
        return S_OK;
    }
    STDMETHODIMP SetNormalSkin(INT skin) override
    {
        if (m_data) m_data->normalSkin = skin;
        return Invalidate();
    }
    STDMETHODIMP GetNormalSkin(INT* skin) override
    {
        if (!skin) return E_POINTER;
        *skin = m_data ? m_data->normalSkin : 0;
        return S_OK;
    }
    STDMETHODIMP SetCheckedSkin(INT skin) override
    {
        if (m_data) m_data->checkedSkin = skin;
        return Invalidate();
    }
    STDMETHODIMP GetCheckedSkin(INT* skin) override
    {
        if (!skin) return E_POINTER;
        *skin = m_data ? m_data->checkedSkin : 0;
        return S_OK;
    }
    STDMETHODIMP IsChecked(VARIANT_BOOL* checked) override
    {
        if (!checked) return E_POINTER;
        *checked = pm::ToVariantBool(m_data && m_data->checked);
        return S_OK;
    }
    STDMETHODIMP SetCheck(VARIANT_BOOL check) override
    {
        if (!m_data) return S_OK;
        // Only VARIANT_TRUE, which is -1, checks the button; a plain 1 unchecks it. The parent is
        // not told, unlike in Click.
        m_data->checked = check == VARIANT_TRUE;
        if (m_window.m_hWnd) InvalidateRect(m_window.m_hWnd, nullptr, TRUE);
        return S_OK;
    }
    STDMETHODIMP GetCommandId(INT* id) override
    {
        if (!id) return E_POINTER;
        *id = m_data ? m_data->commandId : 0;
        return S_OK;
    }
    STDMETHODIMP GetSize(SIZE* size) override
    {
        if (!size) return E_POINTER;
        *size = SIZE{0, 0};
        if (!m_data) return S_OK;
        // Measured in state 0, so hovering or pressing does not change the size, though a toggle
        // button may measure differently when checked.
        return comkit::GuardedVoid([&] { *size = m_data->skins.Get(CurrentSkin(), 0).GetImageSize(); });
    }
    STDMETHODIMP SetStyle(ESkinButtonStyle style) override
    {
        if (m_data) m_data->style = int(style);
        return S_OK;
    }
    STDMETHODIMP SetParent(IUnknown* parent) override
    {
        if (m_data) m_data->parent = pm::CInterfacePtr<ISkinButtonParent>::Query(parent);
        return S_OK;
    }
    STDMETHODIMP SetCommandId(INT id) override
    {
        if (m_data) m_data->commandId = id;
        return S_OK;
    }

    // IControl
    STDMETHODIMP Invalidate() override
    {
        if (m_window.m_hWnd) InvalidateRect(m_window.m_hWnd, nullptr, TRUE);
        return S_OK;
    }
    STDMETHODIMP GetFitSize(SIZE* size) override { return GetSize(size); }

    // The window's side.
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    // The checked skin shows only on a toggle button, and only when it names an item.
    int CurrentSkin() const
    {
        const CSkinButtonData& d = *m_data;
        return d.toggle && d.checked && d.checkedSkin != kNoItem ? d.checkedSkin : d.normalSkin;
    }
    void Repaint(bool now)
    {
        InvalidateRect(m_window.m_hWnd, nullptr, FALSE);
        if (now) UpdateWindow(m_window.m_hWnd);
    }
    void SetState(int state)
    {
        if (m_data->state == state) return;
        m_data->state = state;
        Repaint(false);
    }
    void Paint(HDC dc);
    void Click();

    CButtonWindow m_window;
    std::unique_ptr<CSkinButtonData> m_data;
};

LRESULT CButtonWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return m_owner->OnMessage(msg, wParam, lParam);
}

void CSkinButtonImpl::Paint(HDC dc)
{
    RECT rc;
    GetClientRect(m_window.m_hWnd, &rc);
    pm::CInterfacePtr<IGraphics> g = skinctl::GraphicsFor(dc);
    if (!g) return;
    // Only one of the two draws the background: the site when there is one, else the parent. The
    // skin element then goes on top.
    if (m_site)
        m_site->OnDrawBackground(static_cast<IControl*>(this), g);
    else if (m_data->parent)
        m_data->parent->OnDrawBackground(static_cast<ISkinButton*>(this), g);
    pm::CSkinElementPtr e = m_data->skins.Get(CurrentSkin(), m_data->state);
    e.DrawRect(g, rc, nullptr, 0);
}

// A click: checked flips, the parent hears OnClick, then the parent window WM_COMMAND.
void CSkinButtonImpl::Click()
{
    // Flipped first, so IsChecked called from within OnClick already gives the new value.
    m_data->checked = !m_data->checked;
    // Copied before the callback, since OnClick may call Init and replace m_data, or destroy the
    // window; hence also the IsWindow test.
    const int command = m_data->commandId;
    HWND self = m_window.m_hWnd;
    pm::CInterfacePtr<ISkinButtonParent> parent = m_data->parent;
    if (parent) parent->OnClick(static_cast<ISkinButton*>(this), command);
    // The command is cut to 16 bits, so 0x12345 arrives as 0x2345; the zero high word is what a
    // plain button click sends.
    if (IsWindow(self)) SendMessageA(GetParent(self), WM_COMMAND, MAKEWPARAM(command & 0xFFFF, 0), LPARAM(self));
}

LRESULT CSkinButtonImpl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND w = m_window.m_hWnd;
    if (!m_data) return DefWindowProcA(w, msg, wParam, lParam);
    // The object stays alive while a callback runs, whatever the parent releases.
    comkit::ComPtr<IUnknown> hold(Identity());
    CSkinButtonData& d = *m_data;
    switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
    case WM_MOUSEHOVER:
        return 0;
    case WM_DESTROY:
        if (d.pressed && GetCapture() == w) ReleaseCapture();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        if (dc) Paint(dc);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(HDC(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is already erased; Paint has it drawn instead, which avoids
        // flicker.
        return 1;
    case WM_MOUSEMOVE:
        // With the capture held, moves outside the button land here too and still give state 2;
        // the position is tested only at button up.
        SetState(d.pressed ? 2 : 1);
        if (!d.tracking) {
            skinctl::TrackMouse(w, HOVER_DEFAULT);
            d.tracking = true;
        }
        return 0;
    case WM_MOUSELEAVE:
        d.tracking = false;
        SetState(0);
        return 0;
    case WM_LBUTTONDOWN:
        SetCapture(w);
        d.pressed = true;
        d.state = 2;
        Repaint(true);
        if (d.style & 2) SetTimer(w, 0, 50, nullptr);
        return 0;
    case WM_TIMER:
        // Repeats go straight to OnClick, not through Click, so they neither flip checked nor send
        // WM_COMMAND.
        if (wParam == 0 && d.parent) d.parent->OnClick(static_cast<ISkinButton*>(this), d.commandId);
        return 0;
    case WM_LBUTTONUP: {
        // Saved and then cleared before the capture goes, because ReleaseCapture sends
        // WM_CAPTURECHANGED at once, and that handler acts only while pressed is set.
        const bool wasPressed = d.pressed;
        d.state = 0;
        d.pressed = false;
        if (d.style & 2) KillTimer(w, 0);
        if (GetCapture() == w) ReleaseCapture();
        Repaint(false);
        POINT p = skinctl::MousePoint(lParam);
        RECT rc;
        GetClientRect(w, &rc);
        // A release outside the client area is no click; PtInRect leaves out the right and bottom
        // edges, so x = 20 misses in a button 20 wide. Click comes last, as its callbacks may
        // replace m_data, which d refers to.
        if (wasPressed && PtInRect(&rc, p)) Click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // When another window takes the capture, the press is dropped, so a later button up does
        // not click.
        if (d.pressed) {
            d.pressed = false;
            Repaint(false);
        }
        return 0;
    }
    return DefWindowProcA(w, msg, wParam, lParam);
}

}  // namespace

namespace skinctl {

HRESULT CreateSkinButton(ISkinButton** out) { return comkit::CreateInstance<CSkinButtonImpl>(out); }

}  // namespace skinctl
