// Crashes on purpose after starting the crash-report facility:
//   pmutils_crash_helper.exe <settings folder>
#include <pmutils/CrashReport.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    InitDrKelvara("Pelmora");
    getSettingsPath(argv[1]);
    CLog::redirect(std::string(argv[1]) + "\\crash.log");
    PMLOG << "about to crash" << logend;
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
