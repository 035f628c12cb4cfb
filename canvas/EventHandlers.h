#pragma once
// Event handlers: the parent callback objects of the controls of a canvas.
// Each turns a control's callback into an event name, looks up the script
// function the canvas records for the control's id and that event, and calls
// it with the callback's arguments. The arguments reach the script in the
// reverse order of the list built here (the positional order of
// IDispatch::Invoke): a list click calls OnNews(dbclk, row, list).
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "ControlDescriptionKeywords.h"
#include "ControlParents.h"

namespace qv {

// What every handler shares: the canvas and the script's dispatch.
class CEventHandlerBase {
public:
    // Calls the function recorded for (the control's id, event) with args as
    // the positional arguments (element 0 first). Silent (S_OK) without a
    // script, without an action, or when the script lacks the function; else
    // the result of the call. A failing call's exception texts are logged.
    HRESULT Fire(IUnknown* control, const std::string& eventName, std::vector<VARIANT>& args);

protected:
    CEventHandlerBase();
    ~CEventHandlerBase();
    HRESULT InitBase(ICanvas* canvas, IDispatch* script);

    comkit::ComPtr<ICanvas> m_canvas;
    comkit::ComPtr<IDispatch> m_script;
};

// Argument values for the list (no reference added, as the caller keeps them).
// Numbers travel as 32-bit integers (VT_I4): VBScript refuses VT_INT
// ("an Automation type not supported"), JScript takes either.
VARIANT DispatchArg(IDispatch* object);
VARIANT BoolArg(bool value);
VARIANT IntArg(int value);

#define QV_EVENT_HANDLER_INIT                                                     \
    STDMETHODIMP Init(ICanvas* canvas, IDispatch* script) override              \
    {                                                                             \
        return InitBase(canvas, script);                                          \
    }

// A progress bar reports nothing.
class CEmptyEventHandler : public comkit::Dispatch<IEventHandler>, public CEventHandlerBase {
public:
    COMKIT_BEGIN_MAP(CEmptyEventHandler)
        COMKIT_INTERFACE(IEventHandler)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandler)
    COMKIT_END_MAP()
    QV_EVENT_HANDLER_INIT
};

// Click, hover, leave and details of the text output, marquee and bar chart.
template <class Parent, class Control>
class CSimpleOutputEventHandler : public comkit::Dispatch<IEventHandler>,
                                  public pm::CSimpleOutputParent<Parent, Control>,
                                  public CEventHandlerBase {
public:
    typedef typename pm::CSimpleOutputParent<Parent, Control>::ControlPtr ControlPtr;
    typedef typename pm::CSimpleOutputParent<Parent, Control>::GraphicsPtr GraphicsPtr;
    QV_EVENT_HANDLER_INIT

    void OnDrawBackground(const ControlPtr&, const GraphicsPtr&) override {}
    void OnClick(const ControlPtr& control, bool doubleClick) override
    {
        std::vector<VARIANT> args = {DispatchArg(control.get()), BoolArg(doubleClick)};
        Fire(control.get(), ControlDescriptionKeywords::Click, args);
    }
    void OnMouseHover(const ControlPtr& control) override { FireControl(control, ControlDescriptionKeywords::MouseHover); }
    void OnMouseLeave(const ControlPtr& control) override { FireControl(control, ControlDescriptionKeywords::MouseLeave); }
    void OnShowDetails(const ControlPtr& control) override { FireControl(control, ControlDescriptionKeywords::ShowDetails); }

private:
    void FireControl(const ControlPtr& control, const std::string& eventName)
    {
        std::vector<VARIANT> args = {DispatchArg(control.get())};
        Fire(control.get(), eventName, args);
    }
};

class CTextOutputEventHandler : public CSimpleOutputEventHandler<ITextOutputParent, ITextOutput> {
public:
    COMKIT_BEGIN_MAP(CTextOutputEventHandler)
        COMKIT_INTERFACE(IEventHandler)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandler)
        COMKIT_INTERFACE(ITextOutputParent)
    COMKIT_END_MAP()
};

class CMarqueeEventHandler : public CSimpleOutputEventHandler<IMarqueeOutputParent, IMarqueeOutput> {
public:
    COMKIT_BEGIN_MAP(CMarqueeEventHandler)
        COMKIT_INTERFACE(IEventHandler)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandler)
        COMKIT_INTERFACE(IMarqueeOutputParent)
    COMKIT_END_MAP()
};

class CBarChartEventHandler : public CSimpleOutputEventHandler<IBarChartParent, IBarChart> {
public:
    COMKIT_BEGIN_MAP(CBarChartEventHandler)
        COMKIT_INTERFACE(IEventHandler)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandler)
        COMKIT_INTERFACE(IBarChartParent)
    COMKIT_END_MAP()
};

class CListOutputEventHandler : public comkit::Dispatch<IEventHandler>,
                                public pm::CListOutputParent,
                                public CEventHandlerBase {
public:
    COMKIT_BEGIN_MAP(CListOutputEventHandler)
        COMKIT_INTERFACE(IEventHandler)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandler)
        COMKIT_INTERFACE(IListOutputParent)
    COMKIT_END_MAP()
    QV_EVENT_HANDLER_INIT

    void OnDrawBackground(const ListPtr&, const GraphicsPtr&) override {}
    void OnClick(const ListPtr& list, const RowPtr& row, bool doubleClick) override;
    void OnHover(const ListPtr& list, const RowPtr& row) override;
    void OnLeave(const ListPtr& list, const RowPtr& row) override;
    void OnShowDetails(const ListPtr& list, const RowPtr& row) override;
    void OnScrolled(const ListPtr& list) override;

private:
    void FireRow(const ListPtr& list, const RowPtr& row, const std::string& eventName);
};

class CSkinButtonEventHandler : public comkit::Dispatch<IEventHandler>,
                                public comkit::Dispatch<ISkinButtonParent>,
                                public CEventHandlerBase {
public:
    COMKIT_BEGIN_MAP(CSkinButtonEventHandler)
        COMKIT_INTERFACE(IEventHandler)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandler)
        COMKIT_INTERFACE(ISkinButtonParent)
    COMKIT_END_MAP()
    QV_EVENT_HANDLER_INIT

    STDMETHODIMP OnDrawBackground(ISkinButton* button, IGraphics* graphics) override;
    STDMETHODIMP OnClick(ISkinButton* button, INT commandId) override;
};

class CSliderEventHandler : public comkit::Dispatch<IEventHandler>,
                            public comkit::Dispatch<ISkinSliderParent>,
                            public CEventHandlerBase {
public:
    COMKIT_BEGIN_MAP(CSliderEventHandler)
        COMKIT_INTERFACE(IEventHandler)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandler)
        COMKIT_INTERFACE(ISkinSliderParent)
    COMKIT_END_MAP()
    QV_EVENT_HANDLER_INIT

    STDMETHODIMP OnDrawBackground(ISkinSlider* slider, IGraphics* graphics) override;
    STDMETHODIMP OnValueChanged(ISkinSlider* slider, INT value) override;
};

// The handler factory: one creator per control class.
class basic_creator {
public:
    virtual ~basic_creator() {}
    virtual HRESULT Create(IEventHandler** handler) const = 0;
};

template <class T>
class handler_creator : public basic_creator {
public:
    HRESULT Create(IEventHandler** handler) const override
    {
        return comkit::CreateInstance<T>(handler);
    }
};

// A new handler for a control class ("barchart", "button", "listoutput",
// "marquee", "progressbar", "slidebar", "textoutput"); E_FAIL for any other.
HRESULT CreateEventHandler(const std::string& ctrlClass, IEventHandler** handler);

}  // namespace qv
