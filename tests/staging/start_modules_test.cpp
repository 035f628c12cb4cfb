// The bar started from the staged installation has none of the DLLs that only
// a few features need in its process: they are loaded when first used.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <algorithm>
#include <string>
#include <vector>
#include "pmtest.h"
#include "pmtest_e2e.h"

namespace {

std::vector<std::string> LoadedModules(HANDLE process)
{
    std::vector<HMODULE> modules(512);
    DWORD needed = 0;
    std::vector<std::string> names;
    if (!EnumProcessModules(process, modules.data(), DWORD(modules.size() * sizeof(HMODULE)), &needed))
        return names;
    modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
    for (HMODULE m : modules) {
        char name[MAX_PATH] = "";
        if (GetModuleBaseNameA(process, m, name, MAX_PATH)) {
            std::string n = name;
            std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return char(tolower(c)); });
            names.push_back(n);
        }
    }
    return names;
}

TEST(StartPath, TheShownBarHasNotLoadedTheRarelyUsedDlls)
{
    ASSERT_FALSE(FindWindowA("PelmoraWndv10", nullptr)) << "a bar of another run is still there";
    const std::string folder = pmtest::ScratchDir("settings");
    HANDLE process = pmtest::Start("\"" + pmtest::InstallDir() + "\\pelmora.exe\" -config \"" + folder + "\"",
                                   pmtest::InstallDir());
    ASSERT_TRUE(process);
    HWND bar = pmtest::WaitForBar(30000);
    std::vector<std::string> loaded;
    if (bar) {
        pmtest::Pump(1000);  // the start has run its course
        loaded = LoadedModules(process);
        PostMessageA(bar, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0)
        TerminateProcess(process, 1);
    CloseHandle(process);
    ASSERT_TRUE(bar) << "no bar appeared";

    auto has = [&loaded](const char* dll) { return std::find(loaded.begin(), loaded.end(), dll) != loaded.end(); };
    // What the bar needs is there: the list is read.
    for (const char* dll : {"pelmora.exe", "pmutils.dll", "pmcontrols.dll", "gdiplus.dll", "user32.dll"})
        EXPECT_TRUE(has(dll)) << dll;
    // Not the internet library: Wine's MSXML, which reads the configuration,
    // loads it for itself (through urlmon).
    for (const char* dll : {"crypt32.dll", "comdlg32.dll", "dbghelp.dll", "mapi32.dll", "winspool.drv"})
        EXPECT_FALSE(has(dll)) << dll;
}

}  // namespace
