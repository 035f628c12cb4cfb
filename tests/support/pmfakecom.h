#pragma once
// Bases for fake COM objects in tests. A fake starts with its creator's
// reference and deletes itself when the last one goes; it answers IUnknown, its
// own interface and, when that is a dispatch interface, IDispatch.
#include <windows.h>
#include <oleauto.h>
#include <type_traits>

namespace pmtest {

template <class I>
class FakeUnknown : public I {
public:
    virtual ~FakeUnknown() {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == __uuidof(I) ||
            (std::is_base_of<IDispatch, I>::value && iid == __uuidof(IDispatch))) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG r = --refs;
        if (r == 0) delete this;
        return r;
    }
    ULONG refs = 1;  // the creator's reference
};

// An IDispatch that knows no names; derived fakes implement the interface's own methods.
template <class I>
class FakeDispatch : public FakeUnknown<I> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

}  // namespace pmtest
