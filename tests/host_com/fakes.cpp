#include "fakes.h"

STDMETHODIMP FakeCreator::CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas, IControl** control)
{
    calls->push_back({name, "CreateControl", comkit::ToAnsi(ctrlClass), description, canvas});
    *control = nullptr;
    if (givesNothing) return S_OK;
    return comkit::CreateInstance<FakeControl>(control, name);
}

STDMETHODIMP FakeCreator::CreateEventHandler(BSTR ctrlClass, IEventHandler** handler)
{
    calls->push_back({name, "CreateEventHandler", comkit::ToAnsi(ctrlClass), nullptr, nullptr});
    *handler = nullptr;
    if (givesNothing) return E_FAIL;
    return comkit::CreateInstance<FakeEventHandler>(handler);
}
