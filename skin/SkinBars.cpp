// The skin progress bar (a percentage bar) and the skin slide bar (a slider
// drawn from "sliderBar" and "sliderButton").
#include <algorithm>
#include "ControlKit.h"
#include "Controls.h"
#include "GraphicsPtr.h"
#include "SkinPtr.h"
#include <memory>
#include <memory>

namespace {

const char kProgressClass[] = "class CSkinProgressBarImpl";
const char kSliderClass[] = "class CSkinSlideBarImpl";
// Serves twice: as the background both bars erase with, and as the progress bar's element until
// Init2 or SetSkinElement names another.
const int kPanelItem = 3;
const int kSliderBarItem = 115;
const int kSliderButtonItem = 116;

// A point inside a rectangle, its right and bottom edges included.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// Covers the whole client area, whatever part is being erased, and draws nothing without a
// graphics object or a skin manager.
void EraseWithPanel(const pm::CSkinManagerPtr& skins, HWND w, HDC dc)
{
    pm::CInterfacePtr<IGraphics> g = skinctl::GraphicsFor(dc);
    if (!g || !skins) return;
    RECT rc;
    GetClientRect(w, &rc);
    skins.Get(kPanelItem, 0).DrawRect(g, rc, nullptr, 0);
}

// Registers the class before creating the window, as CreateEx finds it by name. The child starts
// at 0, 0 with no size, so it shows nothing until it is moved and sized. The parent handle arrives
// as an INT and is widened through LONG_PTR, which keeps its sign on 64-bit.
template <class Window>
HRESULT CreateBarWindow(Window* window, const char* className, INT hwndParent)
{
    skinctl::RegisterControlClass<Window>(className, CS_GLOBALCLASS);
    HWND w = window->CreateEx(0, className, "Pelmora", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                              HWND(LONG_PTR(hwndParent)), nullptr);
    return w ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- progress bar

class CProgressWindow : public KWindow {
public:
    pm::CSkinManagerPtr skins;
    int element = kPanelItem;
    int value = 0;
    int identifier = -1;

    // Back to front: the background in the element's second fill colour, the outline, then the
    // filled part, so each layer stays visible over the one before. The fill is inset by one pixel
    // to spare the outline: a client area 102 wide leaves 1 to 101, and value then decides how far
    // right of 1 the fill reaches.
    void Paint(HDC dc)
    {
        pm::CInterfacePtr<IGraphics> g = skinctl::GraphicsFor(dc);
        if (!g || !skins) return;
        pm::CSkinElementPtr e = skins.Get(element, 0);
        RECT rc = ClientRect();
        Gdiplus::Graphics* gdi = pm::GetGdiGraphics(g);
        if (gdi) {
            Gdiplus::SolidBrush brush{Gdiplus::Color(e.GetFillColor2())};
            gdi->FillRectangle(&brush, int(rc.left), int(rc.top), int(rc.right - rc.left), int(rc.bottom - rc.top));
        }
        e.Outline(g, rc);
        InflateRect(&rc, -1, -1);
        rc.right = barmath::ProgressFillRight(rc.left, rc.right, value);
        e.FillEx(g, rc, rc);
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_CREATE:
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(m_hWnd, &ps);
            if (dc) Paint(dc);
            EndPaint(m_hWnd, &ps);
            return 0;
        }
        // The caller supplies the device context in wParam, so there is no BeginPaint here.
        case WM_PRINTCLIENT:
            Paint(HDC(wParam));
            return 0;
        case WM_ERASEBKGND:
            EraseWithPanel(skins, m_hWnd, HDC(wParam));
            return 1;
        }
        return DefWindowProcA(m_hWnd, msg, wParam, lParam);
    }
};

// The COM side of the progress bar. Init or Init2 makes the window object, Create then gives it a
// real window; the setters work between the two as well, storing the state and skipping the
// repaint while there is no handle.
class CSkinProgressBarImpl : public skinctl::IdentifiedControl<ISkinProgressBar, CSkinProgressBarImpl>,
                             public skinctl::ControlPart<CSkinProgressBarImpl> {
public:
    COMKIT_BEGIN_MAP(CSkinProgressBarImpl)
    COMKIT_INTERFACE(ISkinProgressBar)
    COMKIT_INTERFACE_AS(IDispatch, ISkinProgressBar)
    COMKIT_INTERFACE(IControl)
    COMKIT_END_MAP()

    CSkinProgressBarImpl() : skinctl::ControlPart<CSkinProgressBarImpl>(L"progressbar") {}
    HWND Hwnd() const { return m_window ? m_window->m_hWnd : nullptr; }
    // Points into the window object, so the address is valid only until Init2 replaces that
    // object.
    int* IdentifierSlot() { return m_window ? &m_window->identifier : nullptr; }
    STDMETHODIMP Invalidate() override
    {
        if (m_window && m_window->m_hWnd) InvalidateRect(m_window->m_hWnd, nullptr, TRUE);
        return S_OK;
    }

    STDMETHODIMP Init(ISkinManager* skins, INT element) override { return Init2(skins, element, -1); }
    STDMETHODIMP Init2(ISkinManager* skins, INT element, INT identifier) override
    {
        return comkit::GuardedVoid([&] {
            // Filled in completely before it replaces m_window, so an exception on the way leaves
            // the former object in place. The new one starts with value 0 and no window handle.
            std::unique_ptr<CProgressWindow> w(new CProgressWindow);
            w->skins = skins;
            w->element = element;
            w->identifier = identifier;
            m_window = std::move(w);
        });
    }
    STDMETHODIMP Create(INT hwndParent, VARIANT_BOOL) override
    {
        if (!m_window) return E_FAIL;
        return CreateBarWindow(m_window.get(), kProgressClass, hwndParent);
    }
    STDMETHODIMP Close() override { return S_OK; }
    STDMETHODIMP SetSkinElement(INT element) override
    {
        if (!m_window || m_window->element == element) return S_OK;
        m_window->element = element;
        if (m_window->m_hWnd) InvalidateRect(m_window->m_hWnd, nullptr, TRUE);
        return S_OK;
    }
    STDMETHODIMP GetSkinElement(INT* element) override
    {
        if (!element) return E_POINTER;
        *element = m_window ? m_window->element : kPanelItem;
        return S_OK;
    }
    // Stores the value as given, with no limits applied here; an unchanged value causes no
    // repaint. Before Init the value is dropped, though the call still succeeds.
    STDMETHODIMP SetValue(INT value) override
    {
        if (!m_window || m_window->value == value) return S_OK;
        m_window->value = value;
        if (m_window->m_hWnd) InvalidateRect(m_window->m_hWnd, nullptr, TRUE);
        return S_OK;
    }
    // Accepted and ignored: this bar reports nothing to a parent.
    STDMETHODIMP SetParent(IUnknown*) override { return S_OK; }

private:
    std::unique_ptr<CProgressWindow> m_window;
};

// ---------------------------------------------------------------- slide bar

class CSkinSlideBarImpl;

// The slider's window: it draws the track and thumb and turns mouse input into values for the
// parent. Methods that use the owner are defined further down, where its class is complete.
class CSliderWindow : public KWindow {
public:
    explicit CSliderWindow(CSkinSlideBarImpl* owner) : owner(owner) {}
    // A plain pointer back to the control, which owns this window object through m_window; a
    // counted reference here would keep both alive forever.
    CSkinSlideBarImpl* owner;
    pm::CSkinManagerPtr skins;
    pm::CInterfacePtr<ISkinSliderParent> parent;
    // Not the raw value but what SliderPosition made of it and the range; SetValue is the one
    // place that changes it.
    int position = 0;
    int minimum = 0, maximum = 0;
    bool dragging = false;
    int identifier = -1;

    RECT Track() const
    {
        int h = skins ? skins.Get(kSliderBarItem, 0).GetMetrics("height") : 0;
        return barmath::SliderTrack(ClientRect(), h);
    }
    // Takes the track from the caller, so drawing and hit testing place the thumb against the same
    // rectangle they use for the track.
    RECT Thumb(const RECT& track) const
    {
        SIZE s = skins ? skins.Get(kSliderButtonItem, 0).GetImageSize() : SIZE{0, 0};
        return barmath::SliderThumb(track, s, position);
    }
    void Paint(HDC dc);
    void Report(int x);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class CSkinSlideBarImpl : public skinctl::IdentifiedControl<ISkinSlider, CSkinSlideBarImpl>,
                             public skinctl::ControlPart<CSkinSlideBarImpl> {
public:
    COMKIT_BEGIN_MAP(CSkinSlideBarImpl)
    COMKIT_INTERFACE(ISkinSlider)
    COMKIT_INTERFACE_AS(IDispatch, ISkinSlider)
    COMKIT_INTERFACE(IControl)
    COMKIT_END_MAP()

    CSkinSlideBarImpl() : skinctl::ControlPart<CSkinSlideBarImpl>(L"slidebar") {}
    HWND Hwnd() const { return m_window ? m_window->m_hWnd : nullptr; }
    int* IdentifierSlot() { return m_window ? &m_window->identifier : nullptr; }
    STDMETHODIMP Invalidate() override
    {
        if (m_window && m_window->m_hWnd) InvalidateRect(m_window->m_hWnd, nullptr, TRUE);
        return S_OK;
    }
    // The canvas's site draws the background under the slider when one is set.
    IControlSite* Site() const { return m_site; }
    // In a layout the slider needs room for its track and its thumb.
    STDMETHODIMP GetFitHeightEx(INT, INT* height) override
    {
        if (!height) return E_POINTER;
        *height = 0;
        if (!m_window || !m_window->skins) return S_OK;
        // The taller of the two wins: a track of 6 with a thumb of 14 asks for 14. The explicit
        // int is needed because cy is a LONG.
        return comkit::GuardedVoid([&] {
            const int track = m_window->skins.Get(kSliderBarItem, 0).GetMetrics("height");
            const SIZE thumb = m_window->skins.Get(kSliderButtonItem, 0).GetImageSize();
            *height = std::max<int>(track, thumb.cy);
        });
    }

    STDMETHODIMP Init(ISkinManager* skins, IUnknown* parent) override { return Init2(skins, parent, -1); }
    STDMETHODIMP Init2(ISkinManager* skins, IUnknown* parent, INT identifier) override
    {
        return comkit::GuardedVoid([&] {
            std::unique_ptr<CSliderWindow> w(new CSliderWindow(this));
            w->skins = skins;
            // A parent that does not offer ISkinSliderParent leaves this null; the slider still
            // works but has nobody to report to.
            w->parent = pm::CInterfacePtr<ISkinSliderParent>::Query(parent);
            w->identifier = identifier;
            m_window = std::move(w);
        });
    }
    STDMETHODIMP Create(INT hwndParent, VARIANT_BOOL) override
    {
        if (!m_window) return E_FAIL;
        return CreateBarWindow(m_window.get(), kSliderClass, hwndParent);
    }
    STDMETHODIMP Close() override { return S_OK; }
    // Moves the thumb without calling OnValueChanged, so a parent may call this from within that
    // callback without starting a loop. Values that land on the same position cause no repaint.
    STDMETHODIMP SetValue(INT value) override
    {
        if (!m_window) return S_OK;
        int p = barmath::SliderPosition(value, m_window->minimum, m_window->maximum);
        if (p == m_window->position) return S_OK;
        m_window->position = p;
        if (m_window->m_hWnd) InvalidateRect(m_window->m_hWnd, nullptr, TRUE);
        return S_OK;
    }
    // Only stores the limits: position is not worked out again and nothing is repainted, so set
    // the range first and the value after it.
    STDMETHODIMP SetRange(INT minimum, INT maximum) override
    {
        if (!m_window) return S_OK;
        m_window->minimum = minimum;
        m_window->maximum = maximum;
        return S_OK;
    }
    // A new parent that answers the slider's callbacks takes them over.
    STDMETHODIMP SetParent(IUnknown* parent) override
    {
        if (!m_window) return S_OK;
        pm::CInterfacePtr<ISkinSliderParent> p = pm::CInterfacePtr<ISkinSliderParent>::Query(parent);
        if (p) m_window->parent = p;
        return S_OK;
    }

private:
    std::unique_ptr<CSliderWindow> m_window;
};

// The background comes from the site if there is one, else from the parent, and each is handed the
// control through the interface it knows. The thumb goes last, so it lies over the track.
void CSliderWindow::Paint(HDC dc)
{
    pm::CInterfacePtr<IGraphics> g = skinctl::GraphicsFor(dc);
    if (!g || !skins) return;
    if (owner->Site())
        owner->Site()->OnDrawBackground(static_cast<IControl*>(owner), g);
    else if (parent)
        parent->OnDrawBackground(static_cast<ISkinSlider*>(owner), g);
    RECT track = Track();
    skins.Get(kSliderBarItem, 0).Fill(g, track);
    RECT thumb = Thumb(track);
    skins.Get(kSliderButtonItem, 0).Fill(g, thumb);
}

// Tells the parent the value under x but leaves the thumb where it is; it moves when SetValue is
// called in answer. During a drag x can lie left or right of the track, even below 0.
void CSliderWindow::Report(int x)
{
    RECT track = Track();
    int value = barmath::SliderValueAt(x, track.left, track.right, minimum, maximum);
    if (parent) parent->OnValueChanged(static_cast<ISkinSlider*>(owner), value);
}

LRESULT CSliderWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The callbacks made from here may drop the last outside reference to the control, which would
    // destroy this window object in the middle of a message. The extra reference lasts until the
    // return value is computed.
    comkit::ComPtr<IUnknown> hold(owner->Identity());
    switch (msg) {
    case WM_CREATE:
        return 0;
    case WM_PAINT:
        // Draws everything into the buffer, whatever the rectangle, as only the part to repaint is
        // copied to the window. This keeps background, track and thumb from flickering one after
        // another.
        PaintBuffered(m_hWnd, [&](HDC dc, const RECT&) { Paint(dc); });
        return 0;
    case WM_PRINTCLIENT:
        Paint(HDC(wParam));
        return 0;
    case WM_ERASEBKGND:
        EraseWithPanel(skins, m_hWnd, HDC(wParam));
        return 1;
    case WM_LBUTTONDOWN: {
        POINT p = skinctl::MousePoint(lParam);
        RECT track = Track();
        // Both are tested because the thumb can be taller than the track. A press anywhere on the
        // track reports that spot at once, before any movement.
        if (Inside(track, p) || Inside(Thumb(track), p)) {
            Report(p.x);
            dragging = true;
            // With the capture, moves and the button's release still arrive once the pointer has
            // left the window.
            SetCapture(m_hWnd);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragging) Report(skinctl::MousePoint(lParam).x);
        return 0;
    case WM_LBUTTONUP:
        // Lets go only of its own capture, never another window's. ReleaseCapture sends
        // WM_CAPTURECHANGED, which clears dragging too.
        if (GetCapture() == m_hWnd) ReleaseCapture();
        dragging = false;
        return 0;
    // Also comes when another window takes the capture, so the drag ends even if the button's
    // release is never seen here.
    case WM_CAPTURECHANGED:
        dragging = false;
        return 0;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

}  // namespace

namespace skinctl {

// Both factories return a control with no window object yet: the caller goes on with Init or
// Init2, then Create, which fails with E_FAIL if called first.
HRESULT CreateSkinProgressBar(ISkinProgressBar** out) { return comkit::CreateInstance<CSkinProgressBarImpl>(out); }
HRESULT CreateSkinSlider(ISkinSlider** out) { return comkit::CreateInstance<CSkinSlideBarImpl>(out); }

}  // namespace skinctl
