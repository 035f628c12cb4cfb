#pragma once
// Conversions at the COM edge: BSTR <-> ANSI / wide text, truth values and handles.
#include <windows.h>
#include <oleauto.h>
#include <string>
// pm::IsTrue (true only when the low 16 bits are all ones) and pm::ToVariantBool.
#include <comkit/values.h>

namespace pm {

// BSTR to ANSI text (the ANSI code page); a null BSTR gives an empty text.
std::string BstrToString(BSTR s);
// BSTR to wide text; a null BSTR gives an empty text.
std::wstring BstrToWString(BSTR s);
// ANSI text to wide text and back (the ANSI code page).
std::wstring AnsiToWide(const std::string& s);
std::string WideToAnsi(const std::wstring& s);

// A BOOL argument of the interfaces: true is all bits set.
inline BOOL ToBOOL(bool b) { return b ? BOOL(-1) : BOOL(0); }
// Window, DC and image-list handles travel through the interfaces as INT.
inline INT HandleToInt(const void* h) { return INT(ULONG_PTR(h)); }
inline HWND IntToHwnd(INT value) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(value)); }

// A temporary BSTR for one interface call: made from ANSI or wide text, freed
// when the object dies.
class CTempBstr {
public:
    explicit CTempBstr(const std::string& s);
    explicit CTempBstr(const std::wstring& s);
    explicit CTempBstr(const char* s);
    ~CTempBstr();
    CTempBstr(const CTempBstr&) = delete;
    CTempBstr& operator=(const CTempBstr&) = delete;
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr;
};

// Owns a BSTR received through an out-parameter; frees it when it dies.
class COutBstr {
public:
    COutBstr() : m_bstr(nullptr) {}
    ~COutBstr() { SysFreeString(m_bstr); }
    COutBstr(const COutBstr&) = delete;
    COutBstr& operator=(const COutBstr&) = delete;
    BSTR* operator&() { SysFreeString(m_bstr); m_bstr = nullptr; return &m_bstr; }
    BSTR get() const { return m_bstr; }
    std::string Str() const { return BstrToString(m_bstr); }
    std::wstring WStr() const { return BstrToWString(m_bstr); }

private:
    BSTR m_bstr;
};

}  // namespace pm
