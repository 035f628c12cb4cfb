// Class factories and the registration of the type library and a coclass.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <shlwapi.h>
#include <string>
#include "dispatch.h"
#include "object.h"
#include "ptr.h"

namespace comkit {

namespace detail {

// IClassFactory over a creation function.
class FactoryBase : public IClassFactory {
public:
    COMKIT_BEGIN_MAP(FactoryBase)
        COMKIT_INTERFACE(IClassFactory)
    COMKIT_END_MAP()

    STDMETHODIMP LockServer(BOOL lock) override {
        // TRUE and FALSE calls have to be paired, because both move the one counter behind
        // ModuleLocks(), which other factories deriving from this class change as well.
        if (lock)
            ++ModuleLocks();
        else
            --ModuleLocks();
        return S_OK;
    }
};

template <class T>
class NewObjectFactory : public FactoryBase {
public:
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // An outer object would mean aggregation, which is refused. The out pointer is already
        // null by then, so a caller that ignores the error finds no stale pointer.
        if (outer) return CLASS_E_NOAGGREGATION;
        // The full qualification is needed: inside this class the plain name CreateInstance finds
        // the member function and hides the namespace's template.
        return ::comkit::CreateInstance<T>(riid, ppv);
    }
};

// Gives out one existing object on every CreateInstance, so clients that create it separately
// share its state.
class SingleObjectFactory : public FactoryBase {
public:
    // The ComPtr member adds a reference, so the object stays alive at least as long as this
    // factory does.
    explicit SingleObjectFactory(IUnknown* object) : object_(object) {}
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // A factory built over a null pointer reports this only here, when a client asks for an
        // object.
        if (!object_) return E_UNEXPECTED;
        // QueryInterface both selects the interface and adds the reference that the client must
        // release.
        return object_->QueryInterface(riid, ppv);
    }

private:
    ComPtr<IUnknown> object_;
};

inline std::wstring GuidString(REFGUID g) {
    // The braced text form of a GUID has 38 characters and a terminator, so 64 leaves room to
    // spare.
    wchar_t buf[64];
    StringFromGUID2(g, buf, 64);
    return buf;
}

// Opens the key or creates it with its missing parents, then writes one text value. A null name
// writes the key's default value.
inline bool SetKeyValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return false;
    // The registry wants the size in bytes with the terminator counted: "1.0" has 3 characters, so
    // (3 + 1) * 2 = 8 bytes are written.
    LONG r = RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
}

inline std::wstring ModulePath() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A result equal to MAX_PATH means the path was cut off. That case and a failed call give an
    // empty text instead of a partial path.
    return (n > 0 && n < MAX_PATH) ? std::wstring(path, n) : std::wstring();
}

}  // namespace detail

// A factory that makes a new T for every CreateInstance.
template <class T>
HRESULT CreateClassFactory(IClassFactory** out) {
    return CreateInstance<detail::NewObjectFactory<T>>(out);
}
// A factory that hands out the one existing object (a reference is kept).
inline HRESULT CreateClassFactory(IUnknown* object, IClassFactory** out) {
    return CreateInstance<detail::SingleObjectFactory>(out, object);
}

// Registers the type library (from this executable, or the fallback file)
// under HKEY_CLASSES_ROOT\TypeLib, its interfaces included.
inline HRESULT RegisterTypeLibrary() {
    ITypeLib* lib = TypeLibrary();
    if (!lib) return TYPE_E_CANTLOADLIBRARY;
    std::wstring path = detail::ModulePath();
    // The path recorded must be that of the file holding the library: this executable when it
    // carries TYPELIB resource 1, otherwise the fallback file.
    if (!FindResourceW(nullptr, MAKEINTRESOURCEW(1), L"TYPELIB")) path = detail::TypeLibFallbackPath();
    return RegisterTypeLib(lib, &path[0], nullptr);
}

inline HRESULT UnregisterTypeLibrary() {
    ITypeLib* lib = TypeLibrary();
    if (!lib) return TYPE_E_CANTLOADLIBRARY;
    TLIBATTR* a = nullptr;
    HRESULT hr = lib->GetLibAttr(&a);
    if (FAILED(hr)) return hr;
    // The lookup serves only as a test for the registration. The path it returns is freed unused,
    // and only a successful call allocates one.
    BSTR registered = nullptr;
    // Not registered (any more) counts as done.
    if (FAILED(QueryPathOfRegTypeLib(a->guid, a->wMajorVerNum, a->wMinorVerNum, a->lcid, &registered))) {
        hr = S_OK;
    } else {
        SysFreeString(registered);
        hr = UnRegisterTypeLib(a->guid, a->wMajorVerNum, a->wMinorVerNum, a->lcid, a->syskind);
    }
    // The attributes are arguments of the calls above, so they are given back only after both
    // branches are through with them.
    lib->ReleaseTLibAttr(a);
    return hr;
}

// Registers a coclass served by this executable:
//   HKCR\CLSID\{clsid}             = description
//   HKCR\CLSID\{clsid}\LocalServer32 = "<exe path>"   (quoted)
//   HKCR\CLSID\{clsid}\TypeLib     = {library id}
//   HKCR\CLSID\{clsid}\Version     = major.minor of the library
//   HKCR\CLSID\{clsid}\ProgID and HKCR\<progId>\CLSID when progId is given.
inline HRESULT RegisterCoclass(REFCLSID clsid, const std::wstring& description, const std::wstring& progId) {
    ITypeLib* lib = TypeLibrary();
    if (!lib) return TYPE_E_CANTLOADLIBRARY;
    TLIBATTR* a = nullptr;
    HRESULT hr = lib->GetLibAttr(&a);
    if (FAILED(hr)) return hr;
    // The library id and version are copied into strings first, because the attributes are no
    // longer valid once released.
    std::wstring libid = detail::GuidString(a->guid);
    std::wstring version = std::to_wstring(a->wMajorVerNum) + L"." + std::to_wstring(a->wMinorVerNum);
    lib->ReleaseTLibAttr(a);

    std::wstring key = L"CLSID\\" + detail::GuidString(clsid);
    // The chain stops at the first write that fails, and keys written before it stay until
    // UnregisterCoclass removes them. The quotes around the executable path keep a path with
    // spaces together as one program name.
    bool ok = detail::SetKeyValue(HKEY_CLASSES_ROOT, key, nullptr, description) &&
              detail::SetKeyValue(HKEY_CLASSES_ROOT, key + L"\\LocalServer32", nullptr,
                                  L"\"" + detail::ModulePath() + L"\"") &&
              detail::SetKeyValue(HKEY_CLASSES_ROOT, key + L"\\TypeLib", nullptr, libid) &&
              detail::SetKeyValue(HKEY_CLASSES_ROOT, key + L"\\Version", nullptr, version);
    if (ok && !progId.empty()) {
        ok = detail::SetKeyValue(HKEY_CLASSES_ROOT, key + L"\\ProgID", nullptr, progId) &&
             detail::SetKeyValue(HKEY_CLASSES_ROOT, progId, nullptr, description) &&
             detail::SetKeyValue(HKEY_CLASSES_ROOT, progId + L"\\CLSID", nullptr, detail::GuidString(clsid));
    }
    // A failed write is reported as E_ACCESSDENIED whatever the registry's own error was.
    return ok ? S_OK : E_ACCESSDENIED;
}

// Removes what RegisterCoclass wrote (missing keys are no error).
inline HRESULT UnregisterCoclass(REFCLSID clsid, const std::wstring& progId) {
    std::wstring key = L"CLSID\\" + detail::GuidString(clsid);
    // SHDeleteKeyW removes the key with its subkeys, so LocalServer32, TypeLib, Version and ProgID
    // need no calls of their own.
    LONG r1 = SHDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    // The test for an empty progId must stay: an empty subkey name would refer to
    // HKEY_CLASSES_ROOT itself.
    LONG r2 = progId.empty() ? ERROR_SUCCESS : SHDeleteKeyW(HKEY_CLASSES_ROOT, progId.c_str());
    bool ok = (r1 == ERROR_SUCCESS || r1 == ERROR_FILE_NOT_FOUND) &&
              (r2 == ERROR_SUCCESS || r2 == ERROR_FILE_NOT_FOUND);
    return ok ? S_OK : E_ACCESSDENIED;
}

// Both together: what a "register the COM server" switch does.
inline HRESULT RegisterServer(REFCLSID clsid, const std::wstring& description, const std::wstring& progId) {
    // The type library goes first, and when it fails no coclass keys are written.
    HRESULT hr = RegisterTypeLibrary();
    if (FAILED(hr)) return hr;
    return RegisterCoclass(clsid, description, progId);
}
inline HRESULT UnregisterServer(REFCLSID clsid, const std::wstring& progId) {
    // Both removals run even if the first fails, so as much as possible is cleaned up. The coclass
    // error takes precedence in the result.
    HRESULT hr = UnregisterCoclass(clsid, progId);
    HRESULT hr2 = UnregisterTypeLibrary();
    return FAILED(hr) ? hr : hr2;
}

}  // namespace comkit
