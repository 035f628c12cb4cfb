#pragma once
// Doubles for tests of comkit objects: a maker that hands out the object
// with one reference, and global settings answered from a map.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <map>
#include <utility>

// A new object of T (one reference, the holder's).
template <class T, class... A>
comkit::ComPtr<comkit::Object<T>> Make(A&&... args)
{
    comkit::Object<T>* object = nullptr;
    comkit::Object<T>::Create(&object, std::forward<A>(args)...);
    comkit::ComPtr<comkit::Object<T>> p;
    p.Attach(object);
    return p;
}

// Settings answered from a map (unknown numbers give 0, texts are empty).
class FakeSettings : public comkit::Dispatch<IGlobalSettings> {
public:
    COMKIT_BEGIN_MAP(FakeSettings)
        COMKIT_INTERFACE(IGlobalSettings)
        COMKIT_INTERFACE_AS(IDispatch, IGlobalSettings)
    COMKIT_END_MAP()

    std::map<int, int> ints;
    STDMETHODIMP GetInt(EGlobalParam p, INT* v) override
    {
        *v = ints.count(p) ? ints[p] : 0;
        return S_OK;
    }
    STDMETHODIMP GetString(EGlobalParam, BSTR* v) override
    {
        *v = SysAllocString(L"");
        return S_OK;
    }
    STDMETHODIMP GetCodedString(EGlobalParam, BSTR* v) override
    {
        *v = SysAllocString(L"");
        return S_OK;
    }
    STDMETHODIMP SetInt(EGlobalParam p, INT v) override
    {
        ints[p] = v;
        return S_OK;
    }
    STDMETHODIMP SetString(EGlobalParam, BSTR) override { return S_OK; }
    STDMETHODIMP SetCodedString(EGlobalParam, BSTR) override { return S_OK; }
};
