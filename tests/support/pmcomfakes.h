#pragma once
// Doubles for tests of comkit objects: a maker that hands out the object
// with one reference, and global settings answered from a map.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <map>
#include <string>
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

// Global settings answered from maps: unknown numbers read 0 or the empty
// text; writes are kept (coded texts as given).
class FakeSettings : public comkit::Dispatch<IGlobalSettings> {
public:
    COMKIT_BEGIN_MAP(FakeSettings)
        COMKIT_INTERFACE(IGlobalSettings)
        COMKIT_INTERFACE_AS(IDispatch, IGlobalSettings)
    COMKIT_END_MAP()

    std::map<int, int> ints;
    std::map<int, std::string> strings;

    STDMETHODIMP GetInt(EGlobalParam p, INT* v) override
    {
        *v = ints.count(p) ? ints[p] : 0;
        return S_OK;
    }
    STDMETHODIMP GetString(EGlobalParam p, BSTR* v) override
    {
        *v = comkit::AllocBstr(strings.count(p) ? strings[p] : std::string());
        return S_OK;
    }
    STDMETHODIMP GetCodedString(EGlobalParam p, BSTR* v) override { return GetString(p, v); }
    STDMETHODIMP SetInt(EGlobalParam p, INT v) override
    {
        ints[p] = v;
        return S_OK;
    }
    STDMETHODIMP SetString(EGlobalParam p, BSTR v) override
    {
        strings[p] = comkit::ToAnsi(v);
        return S_OK;
    }
    STDMETHODIMP SetCodedString(EGlobalParam p, BSTR v) override { return SetString(p, v); }
};

// Settings with these numbers, with one reference for the caller.
inline IGlobalSettings* MakeFakeSettings(const std::map<int, int>& ints)
{
    comkit::Object<FakeSettings>* settings = nullptr;
    comkit::Object<FakeSettings>::Create(&settings);
    if (settings)
        settings->ints = ints;
    return settings;
}
