// The crash-report facility: an unhandled-exception filter writing a minidump.
#include <pmutils/CrashReport.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <windows.h>
#include <dbghelp.h>
#include <cstdio>

namespace {

char g_product[64] = "Pelmora";
LONG g_inFilter = 0;

typedef BOOL(WINAPI* MiniDumpWriteDumpFn)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                          PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);

MiniDumpWriteDumpFn DumpFunction() {
    char dir[MAX_PATH] = "";
    GetSystemDirectoryA(dir, MAX_PATH);
    std::string path = pathAddBackslash(dir) + "dbghelp.dll";
    HMODULE dbghelp = LoadLibraryA(path.c_str());
    return dbghelp ? (MiniDumpWriteDumpFn)(void*)GetProcAddress(dbghelp, "MiniDumpWriteDump") : nullptr;
}

LONG WINAPI Filter(EXCEPTION_POINTERS* info) {
    if (InterlockedExchange(&g_inFilter, 1)) return EXCEPTION_EXECUTE_HANDLER;  // a crash inside the report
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
            mei.ClientPointers = FALSE;
            written = dump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &mei, nullptr, nullptr) != 0;
        }
        CloseHandle(file);
        if (!written) DeleteFileA(path.c_str());
    }
    DWORD code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0;
    void* address = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionAddress : nullptr;
    char head[96];
    snprintf(head, sizeof head, "Unhandled exception 0x%08lX at %p", (unsigned long)code, address);
    PMLOG << head << (written ? "; crash report " + path : std::string("; no crash report could be written"))
          << logend;
    CLog::reset();
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

std::string getCrashReportFolder() { return getCurrentSettingsPath(); }

void InitDrKelvara(const std::string& productName) {
    if (!productName.empty()) lstrcpynA(g_product, productName.c_str(), sizeof g_product);
    SetUnhandledExceptionFilter(Filter);
}
