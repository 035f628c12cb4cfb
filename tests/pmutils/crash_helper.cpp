// Crashes on purpose after starting the crash-report facility:
//   pmutils_crash_helper.exe <settings folder> [access|throw|abort]
#include <pmutils/CrashReport.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const char* mode = argc > 2 ? argv[2] : "access";
    InitDrKelvara("Pelmora");
    getSettingsPath(argv[1]);
    // The log is redirected before the first line is written, so that line and the crash report
    // end up in the folder the caller gave.
    CLog::redirect(std::string(argv[1]) + "\\crash.log");
    char module[MAX_PATH] = "";
    // Logs the path of the loaded pmutils.dll, from which the calling test can tell which copy was
    // used.
    GetModuleFileNameA(GetModuleHandleA("pmutils.dll"), module, MAX_PATH);
    PMLOG << "reporting through " << module << logend;
    PMLOG << "about to crash" << logend;
    if (!strcmp(mode, "throw")) throw std::runtime_error("DrKelvara test");
    if (!strcmp(mode, "abort")) abort();
    // Volatile keeps the compiler from dropping the write through the null pointer, so the access
    // violation really happens.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
