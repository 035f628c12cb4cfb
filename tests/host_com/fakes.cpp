/*
 * Backs the host tests with settings and control creators whose answers are fixed in advance.
 * Integers live in a map, so a value that was set is read back and an unset one reads 0, while
 * strings read as empty and writes to them are dropped. A creator logs each call in the list it
 * shares with the test before it makes its object or gives nothing.
 */
#include "fakes.h"

STDMETHODIMP FakeSettings::GetInt(EGlobalParam p, INT* v)
{
    *v = ints.count(p) ? ints[p] : 0;
    return S_OK;
}
STDMETHODIMP FakeSettings::GetString(EGlobalParam, BSTR* v)
{
    *v = SysAllocString(L"");
    return S_OK;
}
STDMETHODIMP FakeSettings::GetCodedString(EGlobalParam, BSTR* v)
{
    *v = SysAllocString(L"");
    return S_OK;
}
STDMETHODIMP FakeSettings::SetInt(EGlobalParam p, INT v)
{
    ints[p] = v;
    return S_OK;
}
STDMETHODIMP FakeSettings::SetString(EGlobalParam, BSTR)
{
    return S_OK;
}
STDMETHODIMP FakeSettings::SetCodedString(EGlobalParam, BSTR)
{
    return S_OK;
}

STDMETHODIMP FakeCreator::CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas, IControl** control)
{
    calls->push_back({name, "CreateControl", comkit::ToAnsi(ctrlClass), description, canvas});
    *control = nullptr;
    // An empty answer is a success here but E_FAIL in CreateEventHandler, so the host meets both
    // forms.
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
