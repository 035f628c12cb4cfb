// COM objects without a class library: an ordered interface map, single-
// threaded reference counting and a creation function that turns an
// exception during construction into E_OUTOFMEMORY.
#pragma once
#include <windows.h>
#include <unknwn.h>
#include <cstddef>
#include <new>
#include <utility>

namespace comkit {

struct InterfaceEntry {
    const IID* iid;         // null ends the map
    std::ptrdiff_t offset;  // of the interface part inside the class
};

// Offset of interface I (reached through Via) inside class T.
template <class T, class I, class Via = I>
std::ptrdiff_t InterfaceOffset() {
    char* base = reinterpret_cast<char*>(0x10000);
    T* t = reinterpret_cast<T*>(base);
    return reinterpret_cast<char*>(static_cast<I*>(static_cast<Via*>(t))) - base;
}

// Objects alive in this module plus LockServer locks (for DllCanUnloadNow
// and for a local server that ends with its last object).
inline long& ModuleLocks() {
    static long locks = 0;
    return locks;
}
inline HRESULT CanUnloadNow() { return ModuleLocks() == 0 ? S_OK : S_FALSE; }

// QueryInterface over a map. IUnknown answers the first entry (the identity).
inline HRESULT QueryInterfaceMap(void* self, const InterfaceEntry* map, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    const InterfaceEntry* hit = nullptr;
    if (IsEqualIID(riid, IID_IUnknown)) {
        hit = map;
    } else {
        for (const InterfaceEntry* e = map; e->iid; ++e)
            if (IsEqualIID(*e->iid, riid)) {
                hit = e;
                break;
            }
    }
    if (!hit || !hit->iid) return E_NOINTERFACE;
    IUnknown* p = reinterpret_cast<IUnknown*>(static_cast<char*>(self) + hit->offset);
    p->AddRef();
    *ppv = p;
    return S_OK;
}

// The final class of every object: T plus IUnknown. Make objects only with
// Create / CreateInstance (never on the stack or with plain new).
template <class T>
class Object final : public T {
public:
    template <class... A>
    explicit Object(A&&... args) : T(std::forward<A>(args)...) {
        ++ModuleLocks();
    }
    ~Object() { --ModuleLocks(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        return QueryInterfaceMap(static_cast<T*>(this), T::ComkitInterfaceMap(), riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG r = --refs_;
        if (r == 0) {
            refs_ = 1;  // a Release from the destructor must not delete again
            delete this;
        }
        return r;
    }

    // A new object holding one reference; E_OUTOFMEMORY when allocation or
    // the constructor throws.
    template <class... A>
    static HRESULT Create(Object** out, A&&... args) {
        if (!out) return E_POINTER;
        *out = nullptr;
        try {
            Object* o = new Object(std::forward<A>(args)...);
            o->AddRef();
            *out = o;
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

private:
    ULONG refs_ = 0;
};

// Makes a T and hands out its interface I (one reference); the object goes
// again when it lacks I.
template <class T, class I, class... A>
HRESULT CreateInstance(I** out, A&&... args) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Object<T>* o = nullptr;
    HRESULT hr = Object<T>::Create(&o, std::forward<A>(args)...);
    if (FAILED(hr)) return hr;
    hr = o->QueryInterface(__uuidof(I), reinterpret_cast<void**>(out));
    o->Release();
    return hr;
}

// The same for an interface given by IID.
template <class T, class... A>
HRESULT CreateInstance(REFIID riid, void** out, A&&... args) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Object<T>* o = nullptr;
    HRESULT hr = Object<T>::Create(&o, std::forward<A>(args)...);
    if (FAILED(hr)) return hr;
    hr = o->QueryInterface(riid, out);
    o->Release();
    return hr;
}

}  // namespace comkit

// The interface map of a class, in QueryInterface order; the first entry
// answers for IUnknown. Inside the class (public):
//
//   COMKIT_BEGIN_MAP(CMyClass)
//     COMKIT_INTERFACE(IXmlNode)
//     COMKIT_INTERFACE_AS(IDispatch, IXmlNode)   // IDispatch of the IXmlNode part
//     COMKIT_INTERFACE(IPanelSaveEx)
//   COMKIT_END_MAP()
//
// The map also gives the class Identity() (its IUnknown, no reference added),
// for handing out `this` or calling AddRef/Release from inside the class.
#define COMKIT_BEGIN_MAP(Class)                                                     \
    typedef Class ComkitThisClass;                                                  \
    IUnknown* Identity() {                                                          \
        return reinterpret_cast<IUnknown*>(reinterpret_cast<char*>(this) +          \
                                           ComkitInterfaceMap()[0].offset);         \
    }                                                                               \
    static const ::comkit::InterfaceEntry* ComkitInterfaceMap() {                   \
        static const ::comkit::InterfaceEntry map[] = {
#define COMKIT_INTERFACE(Itf) {&__uuidof(Itf), ::comkit::InterfaceOffset<ComkitThisClass, Itf>()},
#define COMKIT_INTERFACE_AS(Itf, Via) \
    {&__uuidof(Itf), ::comkit::InterfaceOffset<ComkitThisClass, Itf, Via>()},
#define COMKIT_END_MAP() \
    {nullptr, 0}         \
    }                    \
    ;                    \
    return map;          \
    }
