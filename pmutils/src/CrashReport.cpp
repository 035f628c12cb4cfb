// The crash-report facility: a minidump and a log line when the process dies of
// an unhandled exception, an uncaught C++ exception (std::terminate) or abort.
#include <pmutils/CrashReport.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <windows.h>
#include <dbghelp.h>
#include <csignal>
#include <cstdio>
#include <exception>

namespace {

// Writes a minidump and a log line when the process is about to die. InitDrKelvara installs three
// hooks, for unhandled exceptions, std::terminate and abort; each builds a description and passes
// it to Report, which does the writing. g_product goes into the dump's file name, so it is set
// before the hooks are installed.
char g_product[64] = "Pelmora";
// Goes from 0 to 1 with the first report and is never set back, so a process writes at most one.
LONG g_inReport = 0;

// Must match the signature of MiniDumpWriteDump exactly, since the function is looked up at run
// time and the cast hides a mismatch.
typedef BOOL(WINAPI* MiniDumpWriteDumpFn)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

// Loads by full path from the system directory, so the DLL search order cannot pick another copy.
// Null when the library or the function is missing.
MiniDumpWriteDumpFn DumpFunction() {
    char dir[MAX_PATH] = "";
    GetSystemDirectoryA(dir, MAX_PATH);
    std::string path = pathAddBackslash(dir) + "dbghelp.dll";
    HMODULE dbghelp = LoadLibraryA(path.c_str());
    return dbghelp ? (MiniDumpWriteDumpFn)(void*)GetProcAddress(dbghelp, "MiniDumpWriteDump") : nullptr;
}

// Writes the dump (with the exception's context when there is one) and the log
// line. False when a report is already being written (a crash inside the report).
bool Report(EXCEPTION_POINTERS* info, const std::string& what) {
    // The exchange returns the old value in one atomic step, so of two threads crashing together
    // only one goes on.
    if (InterlockedExchange(&g_inReport, 1)) return false;
    std::string folder = getCrashReportFolder();
    createDirectories(folder);
    SYSTEMTIME t;
    GetLocalTime(&t);
    char name[128];
    snprintf(name, sizeof name, "%s-crash-%04u%02u%02u-%02u%02u%02u.dmp", g_product, t.wYear, t.wMonth, t.wDay,
             t.wHour, t.wMinute, t.wSecond);
    std::string path = pathAddBackslash(folder) + name;
    bool written = false;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        MiniDumpWriteDumpFn dump = DumpFunction();
        if (dump) {
            MINIDUMP_EXCEPTION_INFORMATION mei;
            mei.ThreadId = GetCurrentThreadId();
            mei.ExceptionPointers = info;
            // The exception pointers belong to this process, which dumps itself.
            mei.ClientPointers = FALSE;
            written = dump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, info ? &mei : nullptr,
                           nullptr, nullptr) != 0;
        }
        CloseHandle(file);
        // A failed dump would leave a useless file behind; the log line is written either way.
        if (!written) DeleteFileA(path.c_str());
    }
    PMLOG << what << (written ? "; crash report " + path : std::string("; no crash report could be written"))
          << logend;
    CLog::reset();
    return true;
}

LONG WINAPI Filter(EXCEPTION_POINTERS* info) {
    DWORD code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0;
    void* address = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionAddress : nullptr;
    char head[96];
    snprintf(head, sizeof head, "Unhandled exception 0x%08lX at %p", (unsigned long)code, address);
    Report(info, head);
    // Lets the system end the process without its own error dialog.
    return EXCEPTION_EXECUTE_HANDLER;
}

// The process ends the way abort ends it.
[[noreturn]] void EndProcess() { TerminateProcess(GetCurrentProcess(), 3); for (;;) Sleep(INFINITE); }

[[noreturn]] void OnTerminate() {
    std::string what = "Unhandled C++ exception";
    // Null when std::terminate was called with no exception in flight. Otherwise rethrowing is the
    // way to get at the text; an exception not derived from std::exception keeps the general
    // wording.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what += std::string(": ") + e.what();
        } catch (...) {
        }
    } else {
        what = "The program was ended by std::terminate";
    }
    Report(nullptr, what);
    EndProcess();
}

void OnAbort(int) {
    Report(nullptr, "The program was aborted");
    // Ends the process here, so control does not return into abort.
    EndProcess();
}

}  // namespace

std::string getCrashReportFolder() { return getCurrentSettingsPath(); }

void InitDrKelvara(const std::string& productName) {
    // An empty name keeps the default; a longer one is cut to 63 characters plus the terminator.
    if (!productName.empty()) lstrcpynA(g_product, productName.c_str(), sizeof g_product);
    SetUnhandledExceptionFilter(Filter);
    std::set_terminate(OnTerminate);
    signal(SIGABRT, OnAbort);
}
