/*
 * Gives each request a new handler from the control factory, already initialised with the canvas
 * and script that Init stored. Init has to come first: without a factory, requests fail with
 * E_FAIL.
 */
#include "EventHandlersManagerImpl.h"

namespace qv {

// Starts with an empty Impl so that a request before Init finds a null factory instead of a null
// m_impl.
CEventHandlersManagerImpl::CEventHandlersManagerImpl() : m_impl(std::make_shared<Impl>()) {}
CEventHandlersManagerImpl::~CEventHandlersManagerImpl() {}

STDMETHODIMP CEventHandlersManagerImpl::Init(IControlFactory* controlFactory, ICanvas* canvas, IDispatch* script)
{
    std::shared_ptr<Impl> impl = std::make_shared<Impl>();
    impl->factory = controlFactory;
    impl->canvas = canvas;
    impl->script = script;
    m_impl = impl;
    return S_OK;
}

STDMETHODIMP CEventHandlersManagerImpl::GetEventHandler(BSTR ctrlClass, IEventHandler** handler)
{
    if (!handler) return E_POINTER;
    *handler = nullptr;
    if (!m_impl->factory) return E_FAIL;
    comkit::ComPtr<IEventHandler> made;
    m_impl->factory->CreateEventHandler(ctrlClass, made.ReleaseAndGetAddressOf());
    if (!made) return E_FAIL;
    made->Init(m_impl->canvas.Get(), m_impl->script.Get());
    *handler = made.Detach();
    return S_OK;
}

HRESULT CreateEventHandlersManager(IEventHandlersManager** manager)
{
    return comkit::CreateInstance<CEventHandlersManagerImpl>(manager);
}

}  // namespace qv
