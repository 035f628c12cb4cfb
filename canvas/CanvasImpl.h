#pragma once
// The canvas ("canvas"): the root of a tree of layouts and controls that a
// panel class can name in place of drawing its own content. It owns a child
// window of the panel's container, hosts every control's window, draws the
// empty background under and between them, and keeps the two tables that tie
// the controls to a script: the event actions (control id and event name to a
// script function) and the registered controls.
#include <windows.h>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "LayoutBase.h"

namespace qv {

class CCanvasImpl : public comkit::Dispatch<ICanvas>,
                    public comkit::Dispatch<IPanelWindow>,
                    public comkit::Dispatch<IControlSite>,
                    public comkit::Dispatch<ILayout>,
                    public CLayoutBase {
public:
    class Impl;

    COMKIT_BEGIN_MAP(CCanvasImpl)
        COMKIT_INTERFACE(ICanvas)
        COMKIT_INTERFACE_AS(IDispatch, ICanvas)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IControlSite)
        COMKIT_INTERFACE(ILayout)
        COMKIT_INTERFACE(IControl)
    COMKIT_END_MAP()

    CCanvasImpl();
    // Destroys the canvas window, so no message reaches a canvas that is gone.
    ~CCanvasImpl() override;

    // The window class name (the run-time type name).
    static const char* WindowClassName();

    // ICanvas
    STDMETHODIMP Init(IUnknown* host, INT hwndParent) override;
    // Also ILayout::GetControl: the layout search over the canvas's children.
    STDMETHODIMP GetControl(BSTR idctrl, IControl** control) override;
    STDMETHODIMP GetEventAction(BSTR idctrl, BSTR eventName, BSTR* action) override;
    STDMETHODIMP AddEventAction(BSTR idctrl, BSTR eventName, BSTR action) override;
    STDMETHODIMP GetControlsCount(INT* count) override;
    STDMETHODIMP GetControlByIndex(INT index, IControl** control) override;
    STDMETHODIMP RegisterControl(IControl* control) override;

    // IPanelWindow
    STDMETHODIMP GetHwnd(wireHWND* hwnd) override;
    // Leaves the height as the caller set it (the host keeps the stored height).
    STDMETHODIMP GetFitHeight(INT width, INT* height) override;

    // IControlSite
    STDMETHODIMP OnLayoutChanged(IControl* control) override;
    STDMETHODIMP OnDrawBackground(IControl* control, IGraphics* graphics) override;

    // ILayout
    STDMETHODIMP AddControl(IControl* control) override { return LayoutAddControl(control); }
    STDMETHODIMP SetEventHandlers(IEventHandlersManager* manager) override
    {
        return LayoutSetEventHandlers(manager);
    }

    // IControl behaviours of the canvas.
    std::string DoGetClass() override;
    void DoShowWindow(bool show) override;
    RECT DoGetControlRect() override;
    void DoInvalidate() override;

    HWND GetWindow() const;
    // Keeps the control hidden once the canvas has made its window (a control
    // described with "visible" false has no window to hide before then).
    void HideOnCreate(IControl* control);

private:
    std::shared_ptr<Impl> m_impl;
};

// A new, empty canvas (one reference, the caller's).
HRESULT CreateCanvas(ICanvas** canvas);

// The skin item of the empty background: mirrored at the left screen edge,
// plain at the right edge and when the bar floats.
int EmptyBackgroundItem(int screenEdge);

// HideOnCreate on a canvas of this kind; other canvases are left alone.
void HideControlOnCreate(ICanvas* canvas, IControl* control);

}  // namespace qv
