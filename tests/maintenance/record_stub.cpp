// A stand-in for an external program (the updater, the skin editor): it writes
// its whole command line to the file named by PMTEST_STUB_RECORD (or, without
// it, to its own path + ".txt") and ends.
#include <windows.h>
#include <string>

int main()
{
    char record[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("PMTEST_STUB_RECORD", record, MAX_PATH)) {
        GetModuleFileNameA(nullptr, record, MAX_PATH - 5);
        lstrcatA(record, ".txt");
    }
    const std::string line = GetCommandLineA();
    HANDLE file = CreateFileA(record, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
