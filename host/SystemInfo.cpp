/*
 * Asks UxTheme for the current theme through a lookup at run time, so a system without the library
 * or the function simply leaves both texts empty.
 */
#include "SystemInfo.h"
#include <windows.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>

void GetThemeName(std::string& theme, std::string& color)
{
    theme.clear();
    color.clear();
    typedef HRESULT(WINAPI * GetCurrentThemeNameProc)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
    // From the system folder only: a UxTheme.dll beside the program is never loaded.
    char system[MAX_PATH] = "";
    UINT n = GetSystemDirectoryA(system, MAX_PATH);
    // The call returns 0 on failure and the needed size when the buffer is too small.
    if (n == 0 || n >= MAX_PATH) return;
    HMODULE uxtheme = LoadLibraryA((pathAddBackslash(system) + "UxTheme.dll").c_str());
    if (!uxtheme) return;
    auto get = reinterpret_cast<GetCurrentThemeNameProc>(GetProcAddress(uxtheme, "GetCurrentThemeName"));
    wchar_t file[MAX_PATH] = L"", scheme[MAX_PATH] = L"";
    if (get && SUCCEEDED(get(file, MAX_PATH, scheme, MAX_PATH, nullptr, 0))) {
        theme = getFileName(w2std(file));
        color = w2std(scheme);
    }
    FreeLibrary(uxtheme);
}
