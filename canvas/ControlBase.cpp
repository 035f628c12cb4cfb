/*
 * Connects the COM methods of IControl to virtual C++ operations that derived classes override.
 * Calls with an out pointer check it before they run the operation, so a null pointer gives
 * E_POINTER and has no side effect. The default operations at the end store and return the id and
 * otherwise do nothing. That id is the only state kept here.
 */
#include "ControlBase.h"

namespace qv {

CControlBase::CControlBase() {}
CControlBase::~CControlBase() {}

STDMETHODIMP CControlBase::Init(BSTR idctrl)
{
    DoInit(comkit::ToAnsi(idctrl));
    return S_OK;
}

STDMETHODIMP CControlBase::Create(INT hwndParent, VARIANT_BOOL visible)
{
    // The interface carries the window handle as an INT. Going through INT_PTR sign-extends it to
    // pointer size, which is how a 32-bit handle value is widened on 64-bit Windows.
    DoCreate(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)), pm::IsTrue(visible));
    return S_OK;
}

STDMETHODIMP CControlBase::GetClass(BSTR* ctrlClass)
{
    // The text is returned as a newly allocated BSTR, which the caller has to free.
    if (!ctrlClass) return E_POINTER;
    *ctrlClass = comkit::AllocBstr(DoGetClass());
    return S_OK;
}

STDMETHODIMP CControlBase::GetControlId(BSTR* idctrl)
{
    if (!idctrl) return E_POINTER;
    *idctrl = comkit::AllocBstr(DoGetControlId());
    return S_OK;
}

STDMETHODIMP CControlBase::Close()
{
    DoClose();
    return S_OK;
}

STDMETHODIMP CControlBase::MoveWindow(INT x, INT y, INT width, INT height)
{
    DoMoveWindow(x, y, width, height);
    return S_OK;
}

STDMETHODIMP CControlBase::ShowWindow(VARIANT_BOOL show)
{
    DoShowWindow(pm::IsTrue(show));
    return S_OK;
}

STDMETHODIMP CControlBase::GetControlRect(RECT* rect)
{
    if (!rect) return E_POINTER;
    *rect = DoGetControlRect();
    return S_OK;
}

STDMETHODIMP CControlBase::Invalidate()
{
    DoInvalidate();
    return S_OK;
}

STDMETHODIMP CControlBase::GetFitHeightEx(INT width, INT* height)
{
    if (!height) return E_POINTER;
    *height = DoGetFitHeightEx(width);
    return S_OK;
}

STDMETHODIMP CControlBase::GetFitWidthEx(INT height, INT* width)
{
    if (!width) return E_POINTER;
    *width = DoGetFitWidthEx(height);
    return S_OK;
}

STDMETHODIMP CControlBase::GetFitSize(SIZE* size)
{
    if (!size) return E_POINTER;
    *size = DoGetFitSize();
    return S_OK;
}

STDMETHODIMP CControlBase::SetControlSite(IControlSite* site)
{
    // The ComPtr holds a reference for the length of the call; an override that needs the site
    // longer has to keep its own copy.
    DoSetControlSite(comkit::ComPtr<IControlSite>(site));
    return S_OK;
}

STDMETHODIMP CControlBase::SetParent(IUnknown* parent)
{
    DoSetParent(comkit::ComPtr<IUnknown>(parent));
    return S_OK;
}

STDMETHODIMP CControlBase::OnPaintEvent(IGraphics* graphics)
{
    DoOnPaintEvent(comkit::ComPtr<IGraphics>(graphics));
    return S_OK;
}

STDMETHODIMP CControlBase::OnMouseEvent(EMouseEvent mouseEvent, VARIANT_BOOL dbclk, POINT pos)
{
    DoOnMouseEvent(mouseEvent, pm::IsTrue(dbclk), pos);
    return S_OK;
}

// m_id is private, so an override has to call this version too, or DoGetControlId keeps returning
// an empty id.
void CControlBase::DoInit(const std::string& id) { m_id = id; }
std::string CControlBase::DoGetControlId() { return m_id; }
void CControlBase::DoClose() {}
void CControlBase::DoMoveWindow(int, int, int, int) {}
void CControlBase::DoShowWindow(bool) {}
void CControlBase::DoInvalidate() {}
// A node that does not override this reports a fit size of 0 by 0.
SIZE CControlBase::DoGetFitSize() { return SIZE{0, 0}; }
void CControlBase::DoSetParent(const comkit::ComPtr<IUnknown>&) {}
void CControlBase::DoOnPaintEvent(const comkit::ComPtr<IGraphics>&) {}
void CControlBase::DoOnMouseEvent(EMouseEvent, bool, POINT) {}

}  // namespace qv
