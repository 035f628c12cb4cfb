#pragma once
// What every skinned control window shares: its window class, the window
// rectangle in parent coordinates, painting through a memory device context
// and a graphics object over a device context.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <pmutils/Window.h>
#include <string>
#include "InterfacePtr.h"
#include "PaintBuffer.h"

namespace skinctl {

// Registers the window class of T under name once per process (a class of that
// name registered earlier is replaced), with the arrow cursor and no brush.
template <class T>
void RegisterControlClass(const char* name, UINT style, bool arrowCursor = true)
{
    static bool registered = false;
    if (registered) return;
    KWindow::RegisterWindowClass(name, style, KWindowClass<T>::WndProc,
                                 arrowCursor ? LoadCursor(nullptr, IDC_ARROW) : nullptr);
    registered = true;
}

// The window rectangle in the client coordinates of its parent.
RECT RectInParent(HWND window);
// Moves and repaints (nothing for a missing window).
void MoveControl(HWND window, int x, int y, int width, int height);
// SW_SHOWNOACTIVATE for a true VARIANT_BOOL, else SW_HIDE.
void ShowControl(HWND window, VARIANT_BOOL show);

// A graphics object over a device context (null when it cannot be made).
pm::CInterfacePtr<IGraphics> GraphicsFor(HDC dc);

// Answers WM_PAINT (between BeginPaint and EndPaint) and WM_PRINTCLIENT (on the
// given device context) with paint(dc); false for any other message.
template <class F>
bool PaintMessage(HWND window, UINT msg, WPARAM wParam, F paint)
{
    if (msg == WM_PRINTCLIENT) {
        paint(HDC(wParam));
        return true;
    }
    if (msg != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc) paint(dc);
    EndPaint(window, &ps);
    return true;
}

// Asks a mouse-tracking request (hover and leave) for the window.
void TrackMouse(HWND window, DWORD hoverTime);

// Signed mouse coordinates of a message.
inline POINT MousePoint(LPARAM lParam)
{
    POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    return p;
}

// The window methods a control's own interface shares with every other
// control's, over Derived::Hwnd() (null before Create).
template <class Itf, class Derived>
class WindowControl : public comkit::Dispatch<Itf> {
public:
    STDMETHODIMP GetHwnd(INT* hwnd) override
    {
        if (!hwnd) return E_POINTER;
        *hwnd = INT(LONG_PTR(static_cast<Derived*>(this)->Hwnd()));
        return S_OK;
    }
    STDMETHODIMP MoveWindow(INT x, INT y, INT width, INT height) override
    {
        MoveControl(static_cast<Derived*>(this)->Hwnd(), x, y, width, height);
        return S_OK;
    }
    STDMETHODIMP ShowWindow(VARIANT_BOOL show) override
    {
        ShowControl(static_cast<Derived*>(this)->Hwnd(), show);
        return S_OK;
    }
    STDMETHODIMP GetControlRect(RECT* rect) override
    {
        if (!rect) return E_POINTER;
        *rect = RectInParent(static_cast<Derived*>(this)->Hwnd());
        return S_OK;
    }

protected:
    ~WindowControl() {}
};

// The same with the identifier of Init2: Derived::IdentifierSlot() is null
// before Init.
template <class Itf, class Derived>
class IdentifiedControl : public WindowControl<Itf, Derived> {
public:
    STDMETHODIMP GetId(INT* identifier) override
    {
        if (!identifier) return E_POINTER;
        int* slot = static_cast<Derived*>(this)->IdentifierSlot();
        *identifier = slot ? *slot : -1;
        return S_OK;
    }
    STDMETHODIMP SetIdentifier(INT identifier) override
    {
        int* slot = static_cast<Derived*>(this)->IdentifierSlot();
        if (slot) *slot = identifier;
        return S_OK;
    }

protected:
    ~IdentifiedControl() {}
};

// What every control a canvas hosts answers as IControl beyond the methods it
// shares with its own interface: its id, its class name and its site. The
// control overrides Invalidate and the fit sizes where it measures.
template <class Derived>
class ControlPart : public comkit::Dispatch<IControl> {
public:
    explicit ControlPart(const wchar_t* className) : m_className(className) {}

    STDMETHODIMP MoveWindow(INT x, INT y, INT width, INT height) override
    {
        MoveControl(static_cast<Derived*>(this)->Hwnd(), x, y, width, height);
        return S_OK;
    }
    STDMETHODIMP ShowWindow(VARIANT_BOOL show) override
    {
        ShowControl(static_cast<Derived*>(this)->Hwnd(), show);
        return S_OK;
    }
    STDMETHODIMP GetControlRect(RECT* rect) override
    {
        if (!rect) return E_POINTER;
        *rect = RectInParent(static_cast<Derived*>(this)->Hwnd());
        return S_OK;
    }

    STDMETHODIMP Init(BSTR id) override
    {
        return comkit::GuardedVoid([&] { m_controlId = comkit::ToWideString(id); });
    }
    STDMETHODIMP GetClass(BSTR* name) override
    {
        if (!name) return E_POINTER;
        *name = SysAllocString(m_className);
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetControlId(BSTR* id) override
    {
        if (!id) return E_POINTER;
        *id = comkit::AllocBstr(m_controlId);
        return S_OK;
    }
    STDMETHODIMP Invalidate() override { return S_OK; }
    STDMETHODIMP GetFitHeightEx(INT, INT* height) override
    {
        if (!height) return E_POINTER;
        *height = 0;
        return S_OK;
    }
    STDMETHODIMP GetFitWidthEx(INT, INT* width) override
    {
        if (!width) return E_POINTER;
        *width = 0;
        return S_OK;
    }
    STDMETHODIMP GetFitSize(SIZE* size) override
    {
        if (!size) return E_POINTER;
        *size = SIZE{0, 0};
        return S_OK;
    }
    STDMETHODIMP SetControlSite(IControlSite* site) override
    {
        m_site = site;
        return S_OK;
    }
    STDMETHODIMP OnPaintEvent(IGraphics*) override { return S_OK; }
    STDMETHODIMP OnMouseEvent(EMouseEvent, VARIANT_BOOL, POINT) override { return S_OK; }

protected:
    ~ControlPart() {}
    // Tells the site (a canvas) that the control's fit height may have
    // changed, so it can lay its controls out again.
    void NotifyLayoutChanged()
    {
        if (m_site) m_site->OnLayoutChanged(static_cast<IControl*>(this));
    }
    const wchar_t* m_className;
    std::wstring m_controlId;
    pm::CInterfacePtr<IControlSite> m_site;
};

// The wide text of a BSTR and back.
inline std::wstring Wide(BSTR b) { return comkit::ToWideString(b); }

}  // namespace skinctl
