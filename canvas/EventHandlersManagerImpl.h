#pragma once
// Hands a layout the event handler of each control class: a fresh handler
// from the control factory for every control, tied to the canvas and the
// script.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <memory>

namespace qv {

class CEventHandlersManagerImpl : public comkit::Dispatch<IEventHandlersManager> {
public:
    COMKIT_BEGIN_MAP(CEventHandlersManagerImpl)
        COMKIT_INTERFACE(IEventHandlersManager)
        COMKIT_INTERFACE_AS(IDispatch, IEventHandlersManager)
    COMKIT_END_MAP()

    CEventHandlersManagerImpl();
    virtual ~CEventHandlersManagerImpl();

    // IEventHandlersManager
    STDMETHODIMP Init(IControlFactory* controlFactory, ICanvas* canvas, IDispatch* script) override;
    STDMETHODIMP GetEventHandler(BSTR ctrlClass, IEventHandler** handler) override;

private:
    struct Impl {
        comkit::ComPtr<IControlFactory> factory;
        comkit::ComPtr<ICanvas> canvas;
        comkit::ComPtr<IDispatch> script;
    };
    std::shared_ptr<Impl> m_impl;
};

// A new manager (one reference, the caller's).
HRESULT CreateEventHandlersManager(IEventHandlersManager** manager);

}  // namespace qv
