#include "BstrConv.h"

namespace pm {

std::string BstrToString(BSTR s)
{
    if (!s) return std::string();
    return WideToAnsi(std::wstring(s, SysStringLen(s)));
}

std::wstring BstrToWString(BSTR s)
{
    if (!s) return std::wstring();
    return std::wstring(s, SysStringLen(s));
}

std::wstring AnsiToWide(const std::string& s)
{
    if (s.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), &out[0], n);
    return out;
}

std::string WideToAnsi(const std::wstring& s)
{
    // Sized by the conversion itself, on the heap: long texts are safe.
    if (s.empty()) return std::string();
    int n = WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), &out[0], n, nullptr, nullptr);
    return out;
}

CTempBstr::CTempBstr(const std::string& s)
{
    std::wstring w = AnsiToWide(s);
    m_bstr = SysAllocStringLen(w.data(), UINT(w.size()));
}

CTempBstr::CTempBstr(const std::wstring& s) : m_bstr(SysAllocStringLen(s.data(), UINT(s.size()))) {}

CTempBstr::CTempBstr(const char* s) : CTempBstr(std::string(s ? s : "")) {}

CTempBstr::~CTempBstr() { SysFreeString(m_bstr); }

}  // namespace pm
