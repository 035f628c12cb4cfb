// IDispatch over the type information of the embedded type library.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>

namespace comkit {

namespace detail {
inline std::wstring& TypeLibFallbackPath() {
    static std::wstring path;
    return path;
}
inline ITypeLib*& CachedTypeLib() {
    static ITypeLib* lib = nullptr;
    return lib;
}
}  // namespace detail

// A .tlb file used when the executable has no TYPELIB resource (set it before
// the first IDispatch call, e.g. in a test or a tool).
inline void SetTypeLibraryFallback(const std::wstring& tlbPath) { detail::TypeLibFallbackPath() = tlbPath; }

// The type library, loaded once per module: the executable's own TYPELIB 1
// resource, else the fallback file. Null when neither loads (tried again on
// the next call). No reference is added; it stays loaded for the process.
inline ITypeLib* TypeLibrary() {
    ITypeLib*& lib = detail::CachedTypeLib();
    if (lib) return lib;
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    if (n > 0 && n < MAX_PATH && SUCCEEDED(LoadTypeLibEx(exe, REGKIND_NONE, &lib))) return lib;
    lib = nullptr;
    const std::wstring& fallback = detail::TypeLibFallbackPath();
    if (!fallback.empty() && SUCCEEDED(LoadTypeLibEx(fallback.c_str(), REGKIND_NONE, &lib))) return lib;
    lib = nullptr;
    return nullptr;
}

// Type information of one interface of the library (a reference added).
inline HRESULT TypeInfoOf(REFIID iid, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ITypeLib* lib = TypeLibrary();
    if (!lib) return TYPE_E_CANTLOADLIBRARY;
    return lib->GetTypeInfoOfGuid(iid, out);
}

// Implements the IDispatch part of the dual interface I from the type
// library. Derive from Dispatch<IXmlNode> instead of IXmlNode and write only
// the interface's own methods; scripts then reach them by name.
template <class I>
class Dispatch : public I {
public:
    static ITypeInfo* TypeInfo() {
        static ITypeInfo* info = nullptr;  // kept for the process
        if (!info) TypeInfoOf(__uuidof(I), &info);
        return info;
    }

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = TypeInfo() ? 1 : 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        ITypeInfo* info = TypeInfo();
        if (!info) return TYPE_E_CANTLOADLIBRARY;
        info->AddRef();
        *out = info;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* info = TypeInfo();
        if (!info) return TYPE_E_CANTLOADLIBRARY;
        return info->GetIDsOfNames(names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* info = TypeInfo();
        if (!info) return TYPE_E_CANTLOADLIBRARY;
        return info->Invoke(static_cast<I*>(this), id, flags, params, result, excep, argErr);
    }
};

// For an interface outside the type library that declares the IDispatch
// methods itself (IPopupPanel): implements them by forwarding to the object's
// dual interface D, so that the other dual parts keep their own IDispatch.
//   class CPopupPanel : public comkit::Dispatch<IPanel>, ...,
//                       public comkit::ForwardDispatch<IPopupPanel, IPanel> { ... };
template <class I, class D>
class ForwardDispatch : public I {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        D* d = Target();
        if (!d) return E_NOINTERFACE;
        HRESULT hr = d->GetTypeInfoCount(count);
        d->Release();
        return hr;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override {
        D* d = Target();
        if (!d) return E_NOINTERFACE;
        HRESULT hr = d->GetTypeInfo(index, lcid, out);
        d->Release();
        return hr;
    }
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        D* d = Target();
        if (!d) return E_NOINTERFACE;
        HRESULT hr = d->GetIDsOfNames(riid, names, count, lcid, ids);
        d->Release();
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* argErr) override {
        D* d = Target();
        if (!d) return E_NOINTERFACE;
        HRESULT hr = d->Invoke(id, riid, lcid, flags, params, result, excep, argErr);
        d->Release();
        return hr;
    }

private:
    D* Target() {
        D* d = nullptr;
        this->QueryInterface(__uuidof(D), reinterpret_cast<void**>(&d));
        return d;
    }
};

}  // namespace comkit
