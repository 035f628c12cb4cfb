#pragma once
// The crash-report facility, started first in the process.
#include <pmutils/export.h>
#include <string>

// Installs an unhandled-exception filter, a std::terminate handler (uncaught C++
// exceptions) and an abort handler; each writes a minidump
// ("<product>-crash-YYYYMMDD-HHMMSS.dmp", through dbghelp) and a log line into
// the settings folder (the one last chosen through getSettingsPath, else
// %APPDATA%\Pelmora), then ends the process (exit code 3 for terminate and abort).
PMUTILS_API void InitDrKelvara(const std::string& productName);
// The folder crash reports go to.
PMUTILS_API std::string getCrashReportFolder();
