#pragma once
// Registry keys and values. Key paths may use "/" between key names.
#include <pmutils/export.h>
#include <windows.h>
#include <string>

// Opens root\path ("/" or "\" between names); with create the key is made when
// missing. Null on failure; close the key with RegCloseKey (or CloseRegistry).
PMUTILS_API HKEY OpenRegistry(HKEY root, const std::string& path, REGSAM access = KEY_READ, bool create = false);
PMUTILS_API void CloseRegistry(HKEY key);
// A text value (REG_SZ or REG_EXPAND_SZ, unexpanded) or a number (REG_DWORD);
// false and value untouched when missing or of another type.
PMUTILS_API bool ReadFromReg(HKEY key, const std::string& name, std::string& value);
PMUTILS_API bool ReadFromReg(HKEY key, const std::string& name, DWORD& value);
PMUTILS_API bool WriteToReg(HKEY key, const std::string& name, const std::string& value);
PMUTILS_API bool WriteToReg(HKEY key, const std::string& name, DWORD value);
PMUTILS_API bool DeleteFromReg(HKEY key, const std::string& name);
