/*
 * Gives a skin class its COM plumbing: a reference count, interface lookup over the listed
 * interfaces, and IDispatch methods that decline automation. CreateInstance makes the object, asks
 * QueryInterface for the wanted interface and then drops its own reference, leaving the caller's.
 * Lookup tries the first interface, then walks the rest; IidOf ties an interface type to its
 * identifier, and an interface without an entry there fails to compile.
 */
#pragma once
// Reference counting and interface lookup for the skin objects.
#include <windows.h>
#include <oaidl.h>
#include <pelmora.h>
#include <new>
#include <utility>

namespace skin {

template <class I>
struct IidOf;
#define PM_SKIN_IID(I)                                      \
    template <>                                             \
    struct IidOf<I> {                                       \
        static const IID& Get() { return IID_##I; }         \
    };
PM_SKIN_IID(ISkinElement)
PM_SKIN_IID(ISkinElementCreate)
PM_SKIN_IID(ISkinManager)
#undef PM_SKIN_IID

template <class Derived, class First, class... Rest>
class ComObject : public First, public Rest... {
public:
    virtual ~ComObject() = default;

    template <class Out, class... Args>
    static HRESULT CreateInstance(Out** out, Args&&... args)
    {
        Derived* obj = nullptr;
        try {
            obj = new Derived(std::forward<Args>(args)...);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        // Holds the object through QueryInterface. The Release below then leaves the count at 1 on
        // success, or takes it to 0 and deletes the object when the interface is missing.
        obj->m_refs = 1;
        HRESULT hr = obj->QueryInterface(IidOf<Out>::Get(), reinterpret_cast<void**>(out));
        obj->Release();
        return hr;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // IUnknown is always answered through First, so comparing IUnknown pointers shows whether
        // two interfaces belong to one object.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IidOf<First>::Get())
            *ppv = static_cast<First*>(this);
        else
            FindRest<Rest...>(riid, ppv);
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG r = --m_refs;
        if (!r) delete this;
        return r;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        if (n) *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ti) override
    {
        if (ti) *ti = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

private:
    // Ends the walk with *ppv still null, which QueryInterface turns into E_NOINTERFACE.
    template <class... L>
    typename std::enable_if<sizeof...(L) == 0>::type FindRest(REFIID, void**)
    {
    }
    template <class H, class... L>
    void FindRest(REFIID riid, void** ppv)
    {
        if (riid == IidOf<H>::Get()) *ppv = static_cast<H*>(this);
        else FindRest<L...>(riid, ppv);
    }

    ULONG m_refs = 0;
};

}  // namespace skin
