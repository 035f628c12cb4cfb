// Text helpers.
#include <pmutils/Texts.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace cpp {

// Free functions for narrow and wide strings: comparing, trimming, splitting, number parsing,
// encoding changes and readable Windows error texts. They keep no shared state and hand back new
// values, leaving their input strings as they were. Larger helpers are built from the smaller
// ones: str2bool trims, compares without case and then tries the checked atoi, and ErrorInfoMsg
// falls back on GetErrorMsg, which trims the system text. Narrow text passes through the ANSI code
// page, except in w2utf8 and utf82w.
int CompareNoCase(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()); }
bool EqualNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

std::string toLower(const std::string& s) {
    std::string r = s;
    // The call works in place on a counted buffer; the guard avoids passing an empty string.
    if (!r.empty()) CharLowerBuffA(&r[0], (DWORD)r.size());
    return r;
}
std::string toUpper(const std::string& s) {
    std::string r = s;
    if (!r.empty()) CharUpperBuffA(&r[0], (DWORD)r.size());
    return r;
}
// compare clips the range to the length of s, so an s shorter than p is just unequal. An empty p
// matches.
bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
bool endsWith(const std::string& s, const std::string& x) {
    // The size test comes first because the subtraction would wrap around for an s shorter than x.
    return s.size() >= x.size() && s.compare(s.size() - x.size(), x.size(), x) == 0;
}

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string TrimLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    // For blank text i equals the size, which substr accepts and answers with an empty string.
    return s.substr(i);
}
std::string TrimRight(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1])) --n;
    return s.substr(0, n);
}
std::string Trim(const std::string& s) { return TrimLeft(TrimRight(s)); }

std::string LFCR2space(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c == '\r' || c == '\n') c = ' ';
    return r;
}

std::string replaceAll(const std::string& s, const std::string& what, const std::string& with) {
    // An empty pattern would be found at pos again and again without moving on, so the loop would
    // not end.
    if (what.empty()) return s;
    std::string r;
    size_t pos = 0, hit;
    while ((hit = s.find(what, pos)) != std::string::npos) {
        r.append(s, pos, hit - pos);
        r += with;
        // The search goes on behind the match in the source, so inserted text is not searched
        // again: "aaa" with "aa" replaced by "b" gives "ba".
        pos = hit + what.size();
    }
    r.append(s, pos, std::string::npos);
    return r;
}

std::vector<std::string> split(const std::string& s, const std::string& seps) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop runs one step past the last character so that the end of the text closes the last
    // part. "a,,b" gives "a", "" and "b", and an empty string gives one empty part.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || seps.find(s[i]) != std::string::npos) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}
std::vector<std::string> split(const std::string& s, char sep) { return split(s, std::string(1, sep)); }

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string r;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) r += sep;
        r += parts[i];
    }
    return r;
}

// End of the first token of s (after leading blanks at start).
static size_t TokenEnd(const std::string& s, size_t start) {
    size_t i = start;
    bool quoted = false;
    while (i < s.size()) {
        // A quotation mark switches the state and stays in the token. In "C:\My Dir\a.exe" /x,
        // with the path quoted, the blank inside the path does not end the token. An unclosed
        // quote runs to the end of the text.
        if (s[i] == '"') quoted = !quoted;
        else if (!quoted && (s[i] == ' ' || s[i] == '\t')) break;
        ++i;
    }
    return i;
}

std::string getFirstToken(const std::string& s) {
    size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
    return s.substr(start, TokenEnd(s, start) - start);
}

// Complements getFirstToken: skips the same token and the blanks behind it, and returns the rest
// with its own quotes and trailing blanks intact. Text with one token or none gives an empty
// string.
std::string removeFirstToken(const std::string& s) {
    size_t start = 0;
    while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
    size_t end = TokenEnd(s, start);
    while (end < s.size() && (s[end] == ' ' || s[end] == '\t')) ++end;
    return s.substr(end);
}

std::string removeQuotationMark(const std::string& s) {
    std::string t = Trim(s);
    // Needs two characters so that a lone quotation mark is not taken for both ends. Blanks inside
    // the quotes are kept.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"') return t.substr(1, t.size() - 2);
    return t;
}

int atoi(const std::string& s) { return ::atoi(s.c_str()); }

// Checked form: ok becomes true only when the trimmed text is an optional sign followed by digits
// and fits an int. Otherwise the result is whatever the plain atoi makes of it, so "12px" gives 12
// with ok false.
int atoi(const std::string& s, bool& ok) {
    std::string t = Trim(s);
    ok = false;
    if (t.empty()) return 0;
    size_t i = 0;
    if (t[0] == '+' || t[0] == '-') i = 1;
    if (i >= t.size()) return 0;
    for (size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return ::atoi(t.c_str());
    // strtoll stops at the limits of long long on overflow, so a very long number still fails the
    // range test below.
    long long v = strtoll(t.c_str(), nullptr, 10);
    if (v > 2147483647LL || v < -2147483648LL) return ::atoi(t.c_str());
    ok = true;
    return (int)v;
}

std::string itoa(int value) { return std::to_string(value); }
std::string itoa(long long value) { return std::to_string(value); }

std::string itotsa(long long value) { return std::to_string(value); }

std::string padLeft(const std::string& s, size_t width, char fill) {
    // Text already at or over the width is returned uncut; "7" with width 3 and '0' gives "007".
    return s.size() >= width ? s : std::string(width - s.size(), fill) + s;
}

// True for "true", "yes" and "on" in any case, and for a valid number other than 0. Everything
// else, such as "2x" or an empty string, is false.
bool str2bool(const std::string& s) {
    std::string t = Trim(s);
    if (EqualNoCase(t, "true") || EqualNoCase(t, "yes") || EqualNoCase(t, "on")) return true;
    bool ok = false;
    int v = atoi(t, ok);
    return ok && v != 0;
}
std::string bool2str(bool value) { return value ? "true" : "false"; }

static std::string Narrow(const wchar_t* s, int n, UINT cp) {
    if (n <= 0) return std::string();
    // The first call asks for the size and the second converts. Since n is passed explicitly, no
    // terminator is counted and embedded zeros are kept. A length of 0 is an error to the API,
    // hence the test above.
    int len = WideCharToMultiByte(cp, 0, s, n, nullptr, 0, nullptr, nullptr);
    std::string r(len, '\0');
    if (len) WideCharToMultiByte(cp, 0, s, n, &r[0], len, nullptr, nullptr);
    return r;
}
static std::wstring Widen(const char* s, int n, UINT cp) {
    if (n <= 0) return std::wstring();
    int len = MultiByteToWideChar(cp, 0, s, n, nullptr, 0);
    std::wstring r(len, L'\0');
    if (len) MultiByteToWideChar(cp, 0, s, n, &r[0], len);
    return r;
}

std::string w2std(const std::wstring& s) { return Narrow(s.data(), (int)s.size(), CP_ACP); }
std::string w2std(const wchar_t* s) { return s ? Narrow(s, lstrlenW(s), CP_ACP) : std::string(); }
std::wstring std2w(const std::string& s) { return Widen(s.data(), (int)s.size(), CP_ACP); }
std::string w2utf8(const std::wstring& s) { return Narrow(s.data(), (int)s.size(), CP_UTF8); }
std::wstring utf82w(const std::string& s) { return Widen(s.data(), (int)s.size(), CP_UTF8); }
// Takes the length stored with the BSTR, and leaves freeing s to the caller.
std::string bstr2std(BSTR s) { return s ? Narrow(s, (int)SysStringLen(s), CP_ACP) : std::string(); }
// The caller owns the new BSTR and releases it with SysFreeString.
BSTR a2bstr(const std::string& s) {
    std::wstring w = std2w(s);
    return SysAllocStringLen(w.data(), (UINT)w.size());
}
BSTR w2bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), (UINT)s.size()); }

std::string FormatStr(const char* format, ...) {
    if (!format) return std::string();
    va_list ap;
    va_start(ap, format);
    va_list ap2;
    // Measuring uses up ap, so the second pass needs its own copy of the arguments.
    va_copy(ap2, ap);
    int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string r;
    if (n > 0) {
        // One byte more than n, for the terminator that vsnprintf writes; it is not taken into r.
        std::vector<char> buf(n + 1);
        vsnprintf(buf.data(), buf.size(), format, ap2);
        r.assign(buf.data(), n);
    }
    va_end(ap2);
    return r;
}

std::string GetErrorMsg(DWORD error) {
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in text, which is
    // why a pointer to the pointer is passed and LocalFree follows. IGNORE_INSERTS is needed
    // because no arguments are supplied for placeholders such as %1.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, (LPSTR)&text, 0, nullptr);
    std::string r;
    // System messages usually end with a line break, which would split a log line.
    if (n && text) r = TrimRight(text);
    if (text) LocalFree(text);
    if (r.empty()) r = "Error " + std::to_string(error);
    return r;
}

std::string GetLastErrorMsg() { return GetErrorMsg(GetLastError()); }

std::string ErrorInfoMsg(const std::string& text, HRESULT hr) {
    std::string desc;
    IErrorInfo* info = nullptr;
    // GetErrorInfo takes the error object away from the thread, so a second call for the same
    // failure finds none and gets the system text for hr instead.
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR d = nullptr;
        if (SUCCEEDED(info->GetDescription(&d)) && d) desc = Trim(bstr2std(d));
        SysFreeString(d);
        info->Release();
    }
    if (desc.empty()) desc = GetErrorMsg((DWORD)hr);
    char code[16];
    snprintf(code, sizeof code, "0x%08lX", (unsigned long)hr);
    std::string r = text;
    if (!r.empty() && r.back() != ' ') r += ' ';
    return r + desc + " (" + code + ")";
}

}  // namespace cpp
