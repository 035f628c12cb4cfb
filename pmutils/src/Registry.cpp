// Registry keys and values.
#include <pmutils/Registry.h>
#include <algorithm>
#include <vector>

// Outer separators are dropped and forward slashes turned, so "/Software/App/" opens
// "Software\App". The caller owns the returned key and gives it to CloseRegistry. A failed open
// returns null, which the functions below accept: they then answer false and touch nothing.
HKEY OpenRegistry(HKEY root, const std::string& path, REGSAM access, bool create) {
    std::string p = path;
    std::replace(p.begin(), p.end(), '/', '\\');
    while (!p.empty() && p.front() == '\\') p.erase(p.begin());
    while (!p.empty() && p.back() == '\\') p.pop_back();
    HKEY key = nullptr;
    LONG r;
    if (create)
        r = RegCreateKeyExA(root, p.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
    else
        r = RegOpenKeyExA(root, p.c_str(), 0, access, &key);
    return r == ERROR_SUCCESS ? key : nullptr;
}

void CloseRegistry(HKEY key) {
    if (key) RegCloseKey(key);
}

bool ReadFromReg(HKEY key, const std::string& name, std::string& value) {
    if (!key) return false;
    DWORD type = 0, size = 0;
    // With no buffer this call only fetches the type and the size in bytes.
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    // REG_EXPAND_SZ text is returned as stored, with names such as %TEMP% not expanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // A registry string may be stored without its terminator. The two spare zero bytes make the
    // assign below stop inside the buffer.
    std::vector<char> buf(size + 2, '\0');
    DWORD got = size;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, (BYTE*)buf.data(), &got) != ERROR_SUCCESS) return false;
    value.assign(buf.data());  // up to the first zero
    return true;
}

bool ReadFromReg(HKEY key, const std::string& name, DWORD& value) {
    if (!key) return false;
    DWORD type = 0, v = 0, size = sizeof v;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, (BYTE*)&v, &size) != ERROR_SUCCESS) return false;
    // On a wrong type or size the caller's value stays as it was.
    if (type != REG_DWORD || size != sizeof v) return false;
    value = v;
    return true;
}

bool WriteToReg(HKEY key, const std::string& name, const std::string& value) {
    // The size counts the terminating zero: "abc" is written as 4 bytes.
    return key && RegSetValueExA(key, name.c_str(), 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1) ==
                      ERROR_SUCCESS;
}

bool WriteToReg(HKEY key, const std::string& name, DWORD value) {
    return key && RegSetValueExA(key, name.c_str(), 0, REG_DWORD, (const BYTE*)&value, sizeof value) == ERROR_SUCCESS;
}

bool DeleteFromReg(HKEY key, const std::string& name) {
    return key && RegDeleteValueA(key, name.c_str()) == ERROR_SUCCESS;
}
