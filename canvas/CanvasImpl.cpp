#include "CanvasImpl.h"
#include <pmutils/Window.h>
#include <algorithm>
#include <new>
#include "ControlDescriptionKeywords.h"
#include "GraphicsPtr.h"

namespace qv {

namespace {

// Posted to the canvas window when a control's room may have changed; the
// tree is laid out again once, however many controls asked.
const UINT kLayoutAgain = WM_APP + 1;

HWND ToHwnd(INT value) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(value)); }

// Moves the world of a GDI+ graphics by (dx, dy), applied before its transform.
void Translate(IGraphics* graphics, int dx, int dy)
{
    Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics);
    if (g) g->TranslateTransform(Gdiplus::REAL(dx), Gdiplus::REAL(dy), Gdiplus::MatrixOrderPrepend);
}

}  // namespace

int EmptyBackgroundItem(int screenEdge)
{
    return screenEdge == pmLeftEdge ? seMirroredEmptyBackground : seEmptyBackground;
}

// The site the controls keep: it reaches the canvas without holding it, so
// the controls do not keep their own canvas alive.
class CCanvasSite : public comkit::Dispatch<IControlSite> {
public:
    COMKIT_BEGIN_MAP(CCanvasSite)
        COMKIT_INTERFACE(IControlSite)
        COMKIT_INTERFACE_AS(IDispatch, IControlSite)
    COMKIT_END_MAP()

    explicit CCanvasSite(CCanvasImpl* canvas) : m_canvas(canvas) {}
    // The canvas is going: from now on the site does nothing.
    void Detach() { m_canvas = nullptr; }

    STDMETHODIMP OnLayoutChanged(IControl* control) override
    {
        return m_canvas ? m_canvas->OnLayoutChanged(control) : S_OK;
    }
    STDMETHODIMP OnDrawBackground(IControl* control, IGraphics* graphics) override
    {
        return m_canvas ? m_canvas->OnDrawBackground(control, graphics) : S_OK;
    }

private:
    CCanvasImpl* m_canvas;
};

// The canvas window and the tables. The window procedure reaches it through
// the map of this window class; the canvas is not counted.
class CCanvasImpl::Impl : public KWindow, public std::enable_shared_from_this<CCanvasImpl::Impl> {
public:
    explicit Impl(CCanvasImpl* canvas) : m_canvas(canvas) {}

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The background element of the current screen edge (null without a skin).
    comkit::ComPtr<ISkinElement> Background() const;
    // Fills the client area with the empty background.
    void PaintBackground(HDC dc) const;

    CCanvasImpl* m_canvas;
    comkit::ComPtr<IPelmora> m_host;
    comkit::ComPtr<IGlobalSettings> m_settings;
    comkit::ComPtr<ISkinManager> m_skins;
    std::map<std::pair<std::string, std::string>, std::string> m_actions;
    std::vector<comkit::ComPtr<IControl>> m_registered;
    std::vector<comkit::ComPtr<IControl>> m_hidden;  // shown as hidden once created
    comkit::ComPtr<comkit::Object<CCanvasSite>> m_site;
    bool m_closing = false;  // the window or the canvas object is on its way out
    bool m_layoutPending = false;  // kLayoutAgain is posted and not yet handled
};

comkit::ComPtr<ISkinElement> CCanvasImpl::Impl::Background() const
{
    comkit::ComPtr<ISkinElement> element;
    if (!m_skins) return element;
    INT edge = 0;
    if (m_settings) m_settings->GetInt(SCREEN_EDGE, &edge);
    m_skins->Get(EmptyBackgroundItem(edge), Normal, element.ReleaseAndGetAddressOf());
    return element;
}

void CCanvasImpl::Impl::PaintBackground(HDC dc) const
{
    RECT client = ClientRect();
    comkit::ComPtr<ISkinElement> element = Background();
    comkit::ComPtr<IGraphics> graphics;
    if (element && m_host)
        m_host->CreateGraphics(static_cast<INT>(reinterpret_cast<INT_PTR>(dc)), graphics.ReleaseAndGetAddressOf());
    if (!element || !graphics) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
        return;
    }
    element->Fill(graphics.Get(), &client, &client);
    graphics->ReleaseHDC();  // flushes the drawing into the device context
}

LRESULT CCanvasImpl::Impl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        // Every control of the tree becomes a visible child window, then learns its site.
        m_canvas->Create(static_cast<INT>(reinterpret_cast<INT_PTR>(m_hWnd)), VARIANT_TRUE);
        for (const auto& c : m_hidden) c->ShowWindow(VARIANT_FALSE);
        m_canvas->SetControlSite(m_site.Get());
        return 0;
    }
    case WM_DESTROY:
        if (!m_closing) {
            // The window goes with its container: the controls let go of their
            // event handlers, which hold this canvas. That may free the canvas
            // (and this object) here, so both are kept until the work is done.
            std::shared_ptr<Impl> keep = shared_from_this();
            m_closing = true;  // the window is on its way out already
            comkit::ComPtr<IUnknown> canvas = m_canvas->Identity();
            m_canvas->SetEventHandlers(nullptr);
            canvas.Reset();
        }
        return 0;
    case WM_SIZE:
        // The root layout gets the whole client area.
        m_canvas->MoveWindow(0, 0, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case kLayoutAgain: {
        m_layoutPending = false;
        const RECT client = ClientRect();
        m_canvas->MoveWindow(0, 0, client.right, client.bottom);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers everything
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT client = ClientRect();
        const int w = std::max<LONG>(1, client.right), h = std::max<LONG>(1, client.bottom);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ old = SelectObject(memory, bitmap);
        PaintBackground(memory);
        BitBlt(dc, 0, 0, w, h, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintBackground(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        return 0;
    default:
        return KWindow::WindowProc(msg, wParam, lParam);
    }
}

// ------------------------------------------------------------------ canvas

CCanvasImpl::CCanvasImpl() : m_impl(std::make_shared<Impl>(this))
{
    if (FAILED(comkit::Object<CCanvasSite>::Create(m_impl->m_site.ReleaseAndGetAddressOf(), this)))
        throw std::bad_alloc();
}

CCanvasImpl::~CCanvasImpl()
{
    m_impl->m_site->Detach();
    const bool destroy = !m_impl->m_closing && m_impl->IsAlive();
    m_impl->m_closing = true;
    if (destroy) m_impl->Destroy();
}

const char* CCanvasImpl::WindowClassName() { return "class qv::CCanvasImpl"; }

HWND CCanvasImpl::GetWindow() const { return m_impl->m_hWnd; }

void CCanvasImpl::HideOnCreate(IControl* control)
{
    if (!control) return;
    m_impl->m_hidden.emplace_back(control);
    control->ShowWindow(VARIANT_FALSE);  // when its window exists already
}

void HideControlOnCreate(ICanvas* canvas, IControl* control)
{
    if (CCanvasImpl* impl = dynamic_cast<CCanvasImpl*>(canvas)) impl->HideOnCreate(control);
}

STDMETHODIMP CCanvasImpl::Init(IUnknown* host, INT hwndParent)
{
    if (m_impl->IsAlive()) return S_OK;  // the first window stays
    m_impl->m_host = comkit::Query<IPelmora>(host);
    if (m_impl->m_host) {
        m_impl->m_host->GetGlobalSettings(m_impl->m_settings.ReleaseAndGetAddressOf());
        m_impl->m_host->GetSkinManager(m_impl->m_skins.ReleaseAndGetAddressOf());
    }
    static bool registered = false;
    if (!registered)
        registered = KWindow::RegisterWindowClass(WindowClassName(), CS_GLOBALCLASS,
                                                  KWindowClass<Impl>::WndProc,
                                                  LoadCursor(nullptr, IDC_ARROW)) != 0;
    m_impl->m_closing = false;
    HWND parent = ToHwnd(hwndParent);
    RECT rc = {0, 0, 0, 0};
    ::GetClientRect(parent, &rc);
    m_impl->CreateEx(0, WindowClassName(), "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rc.left, rc.top,
                     rc.right - rc.left, rc.bottom - rc.top, parent, nullptr);
    return S_OK;
}

STDMETHODIMP CCanvasImpl::GetControl(BSTR idctrl, IControl** control)
{
    return LayoutGetControl(idctrl, control);
}

STDMETHODIMP CCanvasImpl::GetEventAction(BSTR idctrl, BSTR eventName, BSTR* action)
{
    if (!action) return E_POINTER;
    auto it = m_impl->m_actions.find(std::make_pair(comkit::ToAnsi(idctrl), comkit::ToAnsi(eventName)));
    *action = comkit::AllocBstr(it == m_impl->m_actions.end() ? std::string() : it->second);
    return S_OK;
}

STDMETHODIMP CCanvasImpl::AddEventAction(BSTR idctrl, BSTR eventName, BSTR action)
{
    m_impl->m_actions[std::make_pair(comkit::ToAnsi(idctrl), comkit::ToAnsi(eventName))] = comkit::ToAnsi(action);
    return S_OK;
}

STDMETHODIMP CCanvasImpl::GetControlsCount(INT* count)
{
    if (!count) return E_POINTER;
    *count = static_cast<INT>(m_impl->m_registered.size());
    return S_OK;
}

STDMETHODIMP CCanvasImpl::GetControlByIndex(INT index, IControl** control)
{
    if (!control) return E_POINTER;
    *control = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= m_impl->m_registered.size()) return E_FAIL;
    const comkit::ComPtr<IControl>& c = m_impl->m_registered[static_cast<size_t>(index)];
    if (!c) return E_FAIL;
    return c.CopyTo(control);
}

STDMETHODIMP CCanvasImpl::RegisterControl(IControl* control)
{
    m_impl->m_registered.push_back(control);
    return S_OK;
}

STDMETHODIMP CCanvasImpl::GetHwnd(wireHWND* hwnd)
{
    if (!hwnd) return E_POINTER;
    *hwnd = reinterpret_cast<wireHWND>(m_impl->m_hWnd);
    return S_OK;
}

STDMETHODIMP CCanvasImpl::GetFitHeight(INT, INT*) { return S_OK; }

// A control whose fit height may have changed (rows added to a list, a new
// text): the tree is laid out again over the client area once the messages
// of the moment are handled, so a script filling a list lays it out once.
STDMETHODIMP CCanvasImpl::OnLayoutChanged(IControl*)
{
    if (m_impl->m_closing || m_impl->m_layoutPending || !m_impl->IsAlive()) return S_OK;
    m_impl->m_layoutPending = PostMessageA(m_impl->m_hWnd, kLayoutAgain, 0, 0) != FALSE;
    return S_OK;
}

STDMETHODIMP CCanvasImpl::OnDrawBackground(IControl* control, IGraphics* graphics)
{
    comkit::ComPtr<IControl> c = comkit::Query<IControl>(control);
    if (!c || !graphics || !m_impl->IsAlive()) return S_OK;
    RECT rc = {0, 0, 0, 0};
    c->GetControlRect(&rc);
    comkit::ComPtr<ISkinElement> element = m_impl->Background();
    if (!element) return S_OK;
    RECT skin = m_impl->ClientRect();
    // Canvas coordinates onto the control's own surface, and back.
    Translate(graphics, -rc.left, -rc.top);
    element->Fill(graphics, &skin, &rc);
    Translate(graphics, rc.left, rc.top);
    return S_OK;
}

std::string CCanvasImpl::DoGetClass() { return ControlDescriptionKeywords::Canvas; }

void CCanvasImpl::DoShowWindow(bool show)
{
    if (m_impl->IsAlive()) ::ShowWindow(m_impl->m_hWnd, show ? SW_SHOWNORMAL : SW_HIDE);
    CLayoutBase::DoShowWindow(show);
}

RECT CCanvasImpl::DoGetControlRect()
{
    RECT rc = {0, 0, 0, 0};
    if (m_impl->IsAlive()) ::GetWindowRect(m_impl->m_hWnd, &rc);
    return rc;
}

void CCanvasImpl::DoInvalidate()
{
    if (m_impl->IsAlive()) ::InvalidateRect(m_impl->m_hWnd, nullptr, TRUE);
    CLayoutBase::DoInvalidate();
}

HRESULT CreateCanvas(ICanvas** canvas)
{
    return comkit::CreateInstance<CCanvasImpl>(canvas);
}

}  // namespace qv
