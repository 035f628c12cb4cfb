// Coded settings over the data protection of the current user.
#include <pmutils/Crypt.h>
#include <pmutils/Log.h>
#include <pmutils/Texts.h>
#include <windows.h>
#include <wincrypt.h>

namespace {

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

std::string encrypt(const std::string& plain) {
    if (plain.empty()) return std::string();
    DATA_BLOB in = {(DWORD)plain.size(), (BYTE*)plain.data()};
    DATA_BLOB out = {0, nullptr};
    if (!CryptProtectData(&in, L"Pelmora", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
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
    if (coded.empty()) return true;
    std::string bytes;
    if (!FromHex(coded, bytes) || bytes.empty()) return false;
    DATA_BLOB in = {(DWORD)bytes.size(), (BYTE*)&bytes[0]};
    DATA_BLOB out = {0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return false;
    plain.assign((const char*)out.pbData, out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

std::string decrypt(const std::string& coded) {
    std::string plain;
    return decrypt(coded, plain) ? plain : std::string();
}
