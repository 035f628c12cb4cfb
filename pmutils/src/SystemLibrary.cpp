// DLLs of the system folder loaded on first use.
#include <pmutils/SystemLibrary.h>
#include <string>

HMODULE loadSystemLibrary(const char* name)
{
    char dir[MAX_PATH] = "";
    UINT n = GetSystemDirectoryA(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return nullptr;
    std::string path = std::string(dir) + "\\" + name;
    return LoadLibraryA(path.c_str());
}
