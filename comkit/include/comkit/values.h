// BSTR and VARIANT holders, text conversions and the boolean rule of the
// type library.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <utility>

namespace pm {

// A boolean received across the type library is true only when its low 16
// bits are all ones (VARIANT_TRUE); 1 is false.
inline bool IsTrue(int value) { return (value & 0xFFFF) == 0xFFFF; }
// What the system sends: -1 or 0.
inline VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

}  // namespace pm

namespace comkit {

// ANSI (CP_ACP) <-> wide text.
inline std::wstring ToWide(const std::string& ansi) {
    if (ansi.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &w[0], n);
    return w;
}
inline std::string ToAnsi(const wchar_t* wide, size_t length) {
    if (!wide || length == 0) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string a(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), &a[0], n, nullptr, nullptr);
    return a;
}
inline std::string ToAnsi(const std::wstring& wide) { return ToAnsi(wide.data(), wide.size()); }
// A null BSTR gives an empty text; embedded zeros are kept.
inline std::string ToAnsi(BSTR b) { return b ? ToAnsi(b, SysStringLen(b)) : std::string(); }
inline std::wstring ToWideString(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

// New BSTRs for out-parameters (the caller frees them).
inline BSTR AllocBstr(const std::string& ansi) {
    std::wstring w = ToWide(ansi);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}
inline BSTR AllocBstr(const std::wstring& wide) {
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}
inline BSTR AllocBstr(const wchar_t* wide) { return SysAllocString(wide ? wide : L""); }

// Owns one BSTR (may be null).
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const wchar_t* wide) : b_(wide ? SysAllocString(wide) : nullptr) {}
    explicit Bstr(const std::wstring& wide) : b_(AllocBstr(wide)) {}
    explicit Bstr(const char* ansi) : b_(ansi ? AllocBstr(std::string(ansi)) : nullptr) {}
    explicit Bstr(const std::string& ansi) : b_(AllocBstr(ansi)) {}
    Bstr(const Bstr& o) : b_(o.b_ ? SysAllocStringLen(o.b_, SysStringLen(o.b_)) : nullptr) {}
    Bstr(Bstr&& o) noexcept : b_(o.b_) { o.b_ = nullptr; }
    ~Bstr() { SysFreeString(b_); }
    Bstr& operator=(Bstr o) noexcept {
        std::swap(b_, o.b_);
        return *this;
    }
    // Takes over a BSTR that someone allocated for us.
    static Bstr Attach(BSTR b) {
        Bstr r;
        r.b_ = b;
        return r;
    }

    BSTR Get() const { return b_; }
    operator BSTR() const { return b_; }
    // For out-parameters: frees what is held and hands out the slot.
    BSTR* Out() {
        SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    // Gives the BSTR away (for an out-parameter of our own).
    BSTR Detach() {
        BSTR b = b_;
        b_ = nullptr;
        return b;
    }
    // A copy for an out-parameter.
    BSTR Copy() const { return b_ ? SysAllocStringLen(b_, SysStringLen(b_)) : nullptr; }
    UINT Length() const { return b_ ? SysStringLen(b_) : 0; }
    bool IsNull() const { return b_ == nullptr; }
    std::string Ansi() const { return ToAnsi(b_); }
    std::wstring Wide() const { return ToWideString(b_); }

private:
    BSTR b_ = nullptr;
};

// Owns one VARIANT (cleared on destruction).
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(int value) {
        VariantInit(this);
        vt = VT_I4;
        lVal = value;
    }
    Variant(bool value) {
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = pm::ToVariantBool(value);
    }
    Variant(double value) {
        VariantInit(this);
        vt = VT_R8;
        dblVal = value;
    }
    Variant(const wchar_t* text) {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = AllocBstr(text);
    }
    Variant(const char* ansi) {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = AllocBstr(std::string(ansi ? ansi : ""));
    }
    Variant(const std::string& ansi) {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = AllocBstr(ansi);
    }
    Variant(IDispatch* d) {
        VariantInit(this);
        vt = VT_DISPATCH;
        pdispVal = d;
        if (d) d->AddRef();
    }
    Variant(IUnknown* u) {
        VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = u;
        if (u) u->AddRef();
    }
    Variant(const VARIANT& o) {
        VariantInit(this);
        VariantCopy(this, const_cast<VARIANT*>(&o));
    }
    Variant(const Variant& o) : Variant(static_cast<const VARIANT&>(o)) {}
    Variant(Variant&& o) noexcept {
        *static_cast<VARIANT*>(this) = o;
        VariantInit(&o);
    }
    ~Variant() { VariantClear(this); }
    Variant& operator=(const Variant& o) {
        if (this != &o) VariantCopy(this, const_cast<Variant*>(&o));
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept {
        if (this != &o) {
            VariantClear(this);
            *static_cast<VARIANT*>(this) = o;
            VariantInit(&o);
        }
        return *this;
    }

    void Clear() { VariantClear(this); }
    // For out-parameters: clears what is held and hands out the slot.
    VARIANT* Out() {
        VariantClear(this);
        return this;
    }
    // Converts in place; the HRESULT of VariantChangeType.
    HRESULT ChangeType(VARTYPE to) { return VariantChangeType(this, this, 0, to); }
    // The value as an integer or text (0 / empty when it does not convert).
    int ToInt() const {
        Variant v;
        return SUCCEEDED(VariantChangeType(&v, const_cast<Variant*>(this), 0, VT_I4)) ? v.lVal : 0;
    }
    std::string ToString() const {
        Variant v;
        return SUCCEEDED(VariantChangeType(&v, const_cast<Variant*>(this), 0, VT_BSTR)) ? ToAnsi(v.bstrVal)
                                                                                     : std::string();
    }
};

}  // namespace comkit
