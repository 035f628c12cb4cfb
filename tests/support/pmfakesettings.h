/*
 * A test fills the two public maps or writes through the setters, and the getters read the same
 * maps, so a value set through the interface comes back on the next read. Coded and plain texts
 * share one map and its keys, so a coded write is also what GetString returns. Every call answers
 * S_OK, which hides whether a setting was stored or absent.
 */
#pragma once
// Global settings answered from maps: unknown numbers read 0 or the empty
// text; writes are kept (coded texts as given).
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <map>
#include <string>

namespace pmtest {

class FakeSettings : public comkit::Dispatch<IGlobalSettings> {
public:
    COMKIT_BEGIN_MAP(FakeSettings)
        COMKIT_INTERFACE(IGlobalSettings)
        COMKIT_INTERFACE_AS(IDispatch, IGlobalSettings)
    COMKIT_END_MAP()

    std::map<int, int> ints;
    std::map<int, std::string> strings;

    // The count test keeps a read from adding an entry, which operator[] alone would do.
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

}  // namespace pmtest
