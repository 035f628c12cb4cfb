#pragma once
// Texts: comparison, trimming, splitting, numbers, code pages, formatting and
// error texts. Program texts are std::string in the ANSI code page.
#include <pmutils/export.h>
#include <windows.h>
#include <oleauto.h>
#include <string>
#include <vector>

namespace cpp {

// Case-insensitive comparison in the ANSI code page (<0, 0, >0).
PMUTILS_API int CompareNoCase(const std::string& a, const std::string& b);
PMUTILS_API bool EqualNoCase(const std::string& a, const std::string& b);
struct CompareNoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const { return CompareNoCase(a, b) < 0; }
};
PMUTILS_API std::string toLower(const std::string& s);
PMUTILS_API std::string toUpper(const std::string& s);
PMUTILS_API bool startsWith(const std::string& s, const std::string& prefix);
PMUTILS_API bool endsWith(const std::string& s, const std::string& suffix);

// Blanks, tabs, CR and LF removed from both ends (Trim), the start or the end.
PMUTILS_API std::string Trim(const std::string& s);
PMUTILS_API std::string TrimLeft(const std::string& s);
PMUTILS_API std::string TrimRight(const std::string& s);
// Every CR and LF becomes a blank.
PMUTILS_API std::string LFCR2space(const std::string& s);
PMUTILS_API std::string replaceAll(const std::string& s, const std::string& what, const std::string& with);

// Parts between separators; empty parts are kept ("a,,b" -> "a", "", "b"; "" -> one empty part).
PMUTILS_API std::vector<std::string> split(const std::string& s, char separator);
PMUTILS_API std::vector<std::string> split(const std::string& s, const std::string& separators);
PMUTILS_API std::string join(const std::vector<std::string>& parts, const std::string& separator);
// Tokens: blank-separated words, a double-quoted token may hold blanks.
PMUTILS_API std::string getFirstToken(const std::string& s);
PMUTILS_API std::string removeFirstToken(const std::string& s);   // the rest, leading blanks removed
// One pair of surrounding double quotes removed (after trimming).
PMUTILS_API std::string removeQuotationMark(const std::string& s);

// Numbers. atoi reads like the C library: leading blanks, an optional sign and the
// leading decimal digits (0 when there are none). The checked form sets ok only when
// the whole text (blanks around allowed) is a decimal integer.
PMUTILS_API int atoi(const std::string& s);
PMUTILS_API int atoi(const std::string& s, bool& ok);
PMUTILS_API std::string itoa(int value);
PMUTILS_API std::string itoa(long long value);
// The same decimal text for callers that count in 64 bits ("-1234567").
PMUTILS_API std::string itotsa(long long value);
PMUTILS_API std::string padLeft(const std::string& s, size_t width, char fill = ' ');
// "1", "true", "yes", "on" (any case) and non-zero numbers are true; the rest false.
PMUTILS_API bool str2bool(const std::string& s);
PMUTILS_API std::string bool2str(bool value);  // "true" / "false"

// Code pages.
PMUTILS_API std::string w2std(const std::wstring& s);     // UTF-16 -> ANSI
PMUTILS_API std::string w2std(const wchar_t* s);          // null -> ""
PMUTILS_API std::wstring std2w(const std::string& s);     // ANSI -> UTF-16
PMUTILS_API std::string w2utf8(const std::wstring& s);
PMUTILS_API std::wstring utf82w(const std::string& s);
PMUTILS_API std::string bstr2std(BSTR s);                 // null -> ""
PMUTILS_API BSTR a2bstr(const std::string& s);            // a new BSTR; the caller frees it
PMUTILS_API BSTR w2bstr(const std::wstring& s);

// printf-style formatting into a std::string.
PMUTILS_API std::string FormatStr(const char* format, ...);
// The system's text of an error code (trailing line end removed); GetLastErrorMsg
// takes GetLastError().
PMUTILS_API std::string GetErrorMsg(DWORD error);
PMUTILS_API std::string GetLastErrorMsg();
// text + " " + the text of the HRESULT (with the COM error information of the thread
// when there is some) + " (0x8000FFFF)".
PMUTILS_API std::string ErrorInfoMsg(const std::string& text, HRESULT hr);

}  // namespace cpp

// The text functions are also reachable without the namespace.
using cpp::CompareNoCase;
using cpp::EqualNoCase;
using cpp::CompareNoCaseLess;
using cpp::Trim;
using cpp::LFCR2space;
using cpp::split;
using cpp::join;
using cpp::getFirstToken;
using cpp::removeFirstToken;
using cpp::removeQuotationMark;
using cpp::itotsa;
using cpp::padLeft;
using cpp::str2bool;
using cpp::w2std;
using cpp::std2w;
using cpp::bstr2std;
using cpp::a2bstr;
using cpp::w2bstr;
using cpp::FormatStr;
using cpp::GetErrorMsg;
using cpp::GetLastErrorMsg;
using cpp::ErrorInfoMsg;
