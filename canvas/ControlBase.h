#pragma once
// The base of every node of a canvas that is not a skinned control: an IControl
// object with a control id. Each IControl method converts its arguments at the
// edge (BSTR to ANSI text, VARIANT_BOOL to bool) and calls one virtual
// operation; the methods answer S_OK whatever the operation did.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <string>

namespace qv {

class CControlBase : public comkit::Dispatch<IControl> {
public:
    virtual ~CControlBase();

    // IControl
    STDMETHODIMP Init(BSTR idctrl) override;
    STDMETHODIMP Create(INT hwndParent, VARIANT_BOOL visible) override;
    STDMETHODIMP GetClass(BSTR* ctrlClass) override;
    STDMETHODIMP GetControlId(BSTR* idctrl) override;
    STDMETHODIMP Close() override;
    STDMETHODIMP MoveWindow(INT x, INT y, INT width, INT height) override;
    STDMETHODIMP ShowWindow(VARIANT_BOOL show) override;
    STDMETHODIMP GetControlRect(RECT* rect) override;
    STDMETHODIMP Invalidate() override;
    STDMETHODIMP GetFitHeightEx(INT width, INT* height) override;
    STDMETHODIMP GetFitWidthEx(INT height, INT* width) override;
    STDMETHODIMP GetFitSize(SIZE* size) override;
    STDMETHODIMP SetControlSite(IControlSite* site) override;
    STDMETHODIMP SetParent(IUnknown* parent) override;
    STDMETHODIMP OnPaintEvent(IGraphics* graphics) override;
    STDMETHODIMP OnMouseEvent(EMouseEvent mouseEvent, VARIANT_BOOL dbclk, POINT pos) override;

    // The operations, in this order.
    virtual void DoInit(const std::string& id);
    virtual void DoCreate(HWND parent, bool visible) = 0;
    virtual std::string DoGetClass() = 0;
    virtual std::string DoGetControlId();
    virtual void DoClose();
    virtual void DoMoveWindow(int x, int y, int width, int height);
    virtual void DoShowWindow(bool show);
    virtual RECT DoGetControlRect() = 0;
    virtual void DoInvalidate();
    virtual int DoGetFitHeightEx(int width) = 0;
    virtual int DoGetFitWidthEx(int height) = 0;
    virtual SIZE DoGetFitSize();
    virtual void DoSetControlSite(const comkit::ComPtr<IControlSite>& site) = 0;
    virtual void DoSetParent(const comkit::ComPtr<IUnknown>& parent);
    virtual void DoOnPaintEvent(const comkit::ComPtr<IGraphics>& graphics);
    virtual void DoOnMouseEvent(EMouseEvent mouseEvent, bool doubleClick, POINT pos);

protected:
    CControlBase();

private:
    std::string m_id;  // empty until Init
};

}  // namespace qv
