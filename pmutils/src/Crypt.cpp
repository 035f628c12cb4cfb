// Coded settings over the data protection of the current user.
#include <pmutils/Crypt.h>
#include <pmutils/Log.h>
#include <pmutils/SystemLibrary.h>
#include <pmutils/Texts.h>
#include <windows.h>
#include <wincrypt.h>

namespace {

// The data protection functions, from crypt32.dll on first use; null when
// they cannot be had.
struct DataProtection {
    // Turns secret settings into hex text and back with the Windows data protection functions, so
    // that they can be stored as plain strings. Both directions get the functions from Protection;
    // encrypt turns the protected bytes into text with ToHex, and decrypt undoes that with FromHex
    // before it unprotects them. The system allocates each output buffer, and the code here frees
    // it with LocalFree.
    decltype(&::CryptProtectData) protect = nullptr;
    decltype(&::CryptUnprotectData) unprotect = nullptr;
};

const DataProtection* Protection()
{
    // The initializer runs once, even with several threads, and a null result is kept too: a
    // failed load is logged once and not tried again.
    static const DataProtection* api = []() -> const DataProtection* {
        static DataProtection p;
        HMODULE crypt32 = loadSystemLibrary("crypt32.dll");
        if (!crypt32) {
            PMLOG << "Coded settings are not available: crypt32.dll cannot be loaded: " << cpp::GetLastErrorMsg()
                  << logend;
            return nullptr;
        }
        if (!bindFunction(crypt32, p.protect, "CryptProtectData") ||
            !bindFunction(crypt32, p.unprotect, "CryptUnprotectData")) {
            PMLOG << "Coded settings are not available: crypt32.dll lacks the data protection functions" << logend;
            return nullptr;
        }
        return &p;
    }();
    return api;
}

// Two lower-case digits per byte, high half first: 0x4F becomes "4f".
std::string ToHex(const BYTE* data, DWORD size) {
    static const char digits[] = "0123456789abcdef";
    std::string r;
    r.reserve(size * 2);
    for (DWORD i = 0; i < size; ++i) {
        r += digits[data[i] >> 4];
        r += digits[data[i] & 15];
    }
    return r;
}

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes digits of either case: "4F" gives 4 * 16 + 15 = 79. An odd length or a foreign character
// fails, and out may then hold the bytes decoded so far.
bool FromHex(const std::string& s, std::string& out) {
    if (s.size() % 2) return false;
    out.clear();
    out.reserve(s.size() / 2);
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = Nibble(s[i]), lo = Nibble(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += (char)(hi * 16 + lo);
    }
    return true;
}

}  // namespace

// An empty result means either empty input or a failure, which is logged.
std::string encrypt(const std::string& plain) {
    if (plain.empty()) return std::string();
    DATA_BLOB in = {(DWORD)plain.size(), (BYTE*)plain.data()};
    DATA_BLOB out = {0, nullptr};
    const DataProtection* api = Protection();
    if (!api) return std::string();
    // With the UI forbidden the call fails instead of showing a prompt.
    if (!api->protect(&in, L"Pelmora", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        // Never the text itself: it is a secret.
        PMLOG << "Cannot code a setting: " << cpp::GetLastErrorMsg() << logend;
        return std::string();
    }
    std::string r = ToHex(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return r;
}

bool decrypt(const std::string& coded, std::string& plain) {
    plain.clear();
    // Empty text is what encrypt gives for an empty setting, so it decodes successfully to
    // nothing.
    if (coded.empty()) return true;
    std::string bytes;
    if (!FromHex(coded, bytes) || bytes.empty()) return false;
    DATA_BLOB in = {(DWORD)bytes.size(), (BYTE*)&bytes[0]};
    DATA_BLOB out = {0, nullptr};
    const DataProtection* api = Protection();
    if (!api || !api->unprotect(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    plain.assign((const char*)out.pbData, out.cbData);
    // Wipes the system's copy before it is freed; the compiler may not drop this call as it could
    // a plain memset.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

// Failure and an empty setting look alike here; the two-argument form tells them apart.
std::string decrypt(const std::string& coded) {
    std::string plain;
    return decrypt(coded, plain) ? plain : std::string();
}
