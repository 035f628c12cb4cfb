#pragma once
// A control of the type library that does nothing: every IControl method
// succeeds or answers E_NOTIMPL. Test doubles derive from it and list it in
// their interface map.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>

namespace pmtest {

class StubControl : public comkit::Dispatch<IControl> {
public:
    STDMETHODIMP Init(BSTR) override { return S_OK; }
    STDMETHODIMP Create(INT, VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP GetClass(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetControlId(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP Close() override { return S_OK; }
    STDMETHODIMP MoveWindow(INT, INT, INT, INT) override { return S_OK; }
    STDMETHODIMP ShowWindow(VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP GetControlRect(RECT*) override { return E_NOTIMPL; }
    STDMETHODIMP Invalidate() override { return S_OK; }
    STDMETHODIMP GetFitHeightEx(INT, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFitWidthEx(INT, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFitSize(SIZE*) override { return E_NOTIMPL; }
    STDMETHODIMP SetControlSite(IControlSite*) override { return S_OK; }
    STDMETHODIMP SetParent(IUnknown*) override { return S_OK; }
    STDMETHODIMP OnPaintEvent(IGraphics*) override { return S_OK; }
    STDMETHODIMP OnMouseEvent(EMouseEvent, VARIANT_BOOL, POINT) override { return S_OK; }
};

}  // namespace pmtest
