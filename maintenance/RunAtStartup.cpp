/*
 * Turns starting with Windows on and off through one value of a registry key under
 * HKEY_CURRENT_USER. Callers may pass a key path other than the Run key, and each function opens
 * and closes the key itself.
 */
#include "RunAtStartup.h"
#include <windows.h>
#include <pmutils/Log.h>
#include <pmutils/Registry.h>

const char kRunKeyPath[] = "Software/Microsoft/Windows/CurrentVersion/Run";
const char kRunValueName[] = "PELMORA";

namespace {

HKEY OpenRunKey(const std::string& keyPath)
{
    return OpenRegistry(HKEY_CURRENT_USER, keyPath, KEY_READ | KEY_WRITE, true);
}

}  // namespace

bool IsRunAtStartup(const std::string& keyPath)
{
    HKEY key = OpenRegistry(HKEY_CURRENT_USER, keyPath, KEY_READ);
    if (!key)
        return false;
    std::string value;
    // A value that exists but is empty counts as off, so RefreshRunAtStartup leaves it alone.
    const bool set = ReadFromReg(key, kRunValueName, value) && !value.empty();
    CloseRegistry(key);
    return set;
}

bool SetRunAtStartup(const std::string& keyPath)
{
    char path[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    HKEY key = OpenRunKey(keyPath);
    if (!key) {
        PMLOG << "Cannot open the key " << keyPath << " to start with Windows" << std::endl;
        return false;
    }
    // The quotes keep a path with spaces in one piece when Windows runs the value as a command
    // line.
    const bool ok = WriteToReg(key, kRunValueName, "\"" + std::string(path) + "\"");
    CloseRegistry(key);
    return ok;
}

bool RemoveRunAtStartup(const std::string& keyPath)
{
    HKEY key = OpenRunKey(keyPath);
    if (!key)
        return false;
    const bool ok = RegDeleteValueA(key, kRunValueName) == ERROR_SUCCESS;
    CloseRegistry(key);
    return ok;
}

void RefreshRunAtStartup(const std::string& keyPath)
{
    if (IsRunAtStartup(keyPath))
        SetRunAtStartup(keyPath);
}
