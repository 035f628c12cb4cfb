/*
 * Drives the real program from outside: a staged copy is started as a Child, its bar is found by
 * window class, and its end is checked by exit code. Child owns the process handle and terminates
 * a program still running when it goes out of scope. BarOf accepts only a window of the child's
 * own process, while the helpers built on FindWindow take a bar of any process. For a StagedBar,
 * the layout must be written before Start for the program to find it on starting.
 */
#include "pmtest_e2e.h"
#include <algorithm>
#include "pmtest.h"
#include <pmutils/Log.h>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace pmtest {

// Creates just the last level of the target, so its parent must exist; the recursion keeps to this
// by making each folder before its content.
static void CopyTree(const std::string& from, const std::string& to)
{
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((from + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        std::string n = fd.cFileName;
        if (n == "." || n == "..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) CopyTree(from + "\\" + n, to + "\\" + n);
        else CopyFileA((from + "\\" + n).c_str(), (to + "\\" + n).c_str(), FALSE);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

std::string StageInstallation(const std::string& name)
{
    std::string dir = ScratchDir(name);
    CopyTree(InstallDir(), dir);
    return dir;
}

ProcessResult Probe(const std::string& arguments, DWORD timeoutMs)
{
    // The quotes keep a path with spaces in one piece.
    return Run('"' + TestBinDir() + "\\pmprobe.exe\" " + arguments, timeoutMs);
}

Child::~Child()
{
    if (process) {
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) TerminateProcess(process, 1);
        CloseHandle(process);
    }
}

bool Child::Wait(DWORD timeoutMs, DWORD* exitCode)
{
    // A child that was never started counts as not ended.
    if (!process) return false;
    // Keep this thread's windows answering while the child runs (it may send to them).
    DWORD start = GetTickCount();
    // The process is handle 0, so any other result means a message or 50 ms gone by; both lead to
    // a pump and a look at the clock.
    while (MsgWaitForMultipleObjects(1, &process, FALSE, 50, QS_ALLINPUT) != WAIT_OBJECT_0) {
        Pump(0);
        if (GetTickCount() - start > timeoutMs) return false;
    }
    // On a time-out exitCode stays untouched, which lets callers preset 999 to mean "did not end".
    if (exitCode) GetExitCodeProcess(process, exitCode);
    return true;
}

void Child::Kill()
{
    if (process) TerminateProcess(process, 1);
}

namespace {

// Carries the wanted process into the window enumeration and the match back out.
struct BarSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindBarOf(HWND h, LPARAM l)
{
    auto* search = reinterpret_cast<BarSearch*>(l);
    char cls[64] = "";
    DWORD pid = 0;
    GetClassNameA(h, cls, sizeof cls);
    GetWindowThreadProcessId(h, &pid);
    if (pid == search->pid && !strcmp(cls, "PelmoraWndv10") && IsWindowVisible(h)) {
        search->found = h;
        // FALSE stops the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

HWND BarOf(Child& child, DWORD timeoutMs)
{
    BarSearch search = {child.pid, nullptr};
    // Wait serves as the pause between searches, so this thread's windows keep answering the child
    // meanwhile.
    for (DWORD start = GetTickCount(); !search.found && GetTickCount() - start < timeoutMs; child.Wait(100))
        EnumWindows(FindBarOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool StartPelmora(Child& child, const std::string& folder, const std::string& arguments)
{
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    std::string cmd = '"' + folder + "\\pelmora.exe\" " + arguments;
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    // The handle now belongs to child. An earlier one would be overwritten unclosed, so pass a
    // Child that has not been started.
    child.process = pi.hProcess;
    child.pid = pi.dwProcessId;
    return true;
}

DWORD RunToEnd(Child& child)
{
    DWORD code = 999;
    // 300 rounds of 100 ms make the 30 seconds. The close is posted again in each round that finds
    // a bar, as the bar may appear late, and posting does not wait for the bar to handle it.
    for (int i = 0; i < 300 && !child.Wait(100, &code); ++i)
        if (HWND bar = FindWindowA("PelmoraWndv10", nullptr)) PostMessageA(bar, WM_CLOSE, 0, 0);
    return code;
}

ProcessResult AnswerBox(const Child& child, DWORD timeoutMs)
{
    // Run gets 10 seconds more than the time passed to the probe: 40000 ms for the default 30000.
    ProcessResult box = Probe("msgbox Pelmora " + std::to_string(timeoutMs) + " ok " + std::to_string(child.pid),
                              timeoutMs + 10000);
    box.output.erase(std::remove(box.output.begin(), box.output.end(), '\r'), box.output.end());
    return box;
}

::testing::AssertionResult EndedWithoutBar(Child& child, DWORD timeoutMs)
{
    DWORD code = 999;
    if (!child.Wait(timeoutMs, &code)) return ::testing::AssertionFailure() << "the program did not end";
    if (code != 0) return ::testing::AssertionFailure() << "the program ended with code " << code;
    if (FindWindowA("PelmoraWndv10", nullptr)) return ::testing::AssertionFailure() << "a bar is left";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ClosedWithoutBar(Child& child, DWORD timeoutMs)
{
    // The bar must be closed first; otherwise the wait below would just run into its time-out.
    const ProcessResult closed = Probe("close PelmoraWndv10");
    if (closed.exitCode != 0)
        return ::testing::AssertionFailure() << "the probe could not close the bar: " << closed.output;
    return EndedWithoutBar(child, timeoutMs);
}

HWND WaitForBar(DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        HWND bar = FindWindowA("PelmoraWndv10", nullptr);
        if (bar && IsWindowVisible(bar))
            return bar;
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        Pump(100);
    }
}

std::vector<std::string> LogLinesOf(DWORD pid)
{
    char tag[32];
    // The process number is matched as eight hex digits: 4660 gives "[00001234:".
    snprintf(tag, sizeof tag, "[%08lx:", (unsigned long)pid);
    std::vector<std::string> lines;
    std::istringstream in(ReadText(CLog::path()));
    std::string line;
    while (std::getline(in, line)) {
        // ReadText keeps carriage returns, so they are cut here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find(tag) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

ChildTemp::ChildTemp(const std::string& folder)
{
    GetEnvironmentVariableA("TMP", tmp, sizeof tmp);
    GetEnvironmentVariableA("TEMP", temp, sizeof temp);
    CreateDirectoryA(folder.c_str(), nullptr);
    // A child copies the environment when it is created, so the variables matter only at that
    // moment and can be restored while it runs.
    SetEnvironmentVariableA("TMP", folder.c_str());
    SetEnvironmentVariableA("TEMP", folder.c_str());
}

ChildTemp::~ChildTemp()
{
    SetEnvironmentVariableA("TMP", tmp);
    SetEnvironmentVariableA("TEMP", temp);
}

ColourRows RowsOfColour(const RECT& area, COLORREF colour)
{
    ColourRows r;
    HDC screen = GetDC(nullptr);
    // Only this one column is sampled: for left 10 and right 210 it is x = 110.
    const int x = (area.left + area.right) / 2;
    for (int y = area.top; y < area.bottom; ++y) {
        if (GetPixel(screen, x, y) == colour) {
            if (r.first < 0)
                r.first = y;
            // Moves on with each match, so first and last may enclose rows of other colours.
            r.last = y;
        }
    }
    ReleaseDC(nullptr, screen);
    return r;
}

void InstallTestPlugin(const std::string& settingsFolder, const std::string& name, const std::string& dll,
                       const std::string& classes)
{
    const std::string plugins = settingsFolder + "\\plugins";
    const std::string folder = plugins + "\\" + name;
    // CreateDirectory makes one level at a time, so the parents come first.
    CreateDirectoryA(settingsFolder.c_str(), nullptr);
    CreateDirectoryA(plugins.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    CopyFileA((TestBinDir() + "\\" + dll).c_str(), (folder + "\\" + name + ".dll").c_str(), FALSE);
    // The path is relative and must match the name the DLL was just copied to. The texts go into
    // single-quoted attributes unescaped, so they must not hold a single quote.
    WriteText(folder + "\\" + name + ".pmplugin",
              "<plugin compatible='75' path='" + name + ".dll' register='" + classes + "'/>");
}

StagedBar::StagedBar(const std::string& name)
    : folder(StageInstallation(name)), settings(folder + "\\profile"), temp(folder + "\\temp"),
      log(temp + "\\pelmora.log")
{
    // The temporary folder is not made here; ChildTemp creates it when a program is started.
    CreateDirectoryA(settings.c_str(), nullptr);
}

bool StagedBar::WriteLayout(const std::string& panels) const
{
    // The panels are inserted as they are, so they must be well-formed XML.
    return WriteText(settings + "\\settings.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<config><settings><item name=\"windowWidth\" value=\"200\"/></settings><pelmora>" +
                         panels + "</pelmora></config>\n");
}

bool StagedBar::Start(Child& child) const
{
    // Lives until the return, long enough for the new process to inherit the temporary folder.
    ChildTemp t(temp);
    return StartPelmora(child, folder, "-config \"" + settings + "\"");
}

bool WaitForColourInBar(COLORREF colour, RECT& bar, ColourRows& rows, DWORD timeoutMs)
{
    // The window and its rectangle are fetched anew each round, since the bar may appear, move or
    // resize meanwhile. With 250 ms it looks at 0, 100 and 200.
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        HWND w = FindWindowA("PelmoraWndv10", nullptr);
        if (w && GetWindowRect(w, &bar)) {
            rows = RowsOfColour(bar, colour);
            if (rows.first >= 0)
                return true;
        }
        Sleep(100);
    }
    return false;
}

}  // namespace pmtest
