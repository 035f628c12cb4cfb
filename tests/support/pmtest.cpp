/*
 * Gives tests their build folders from compile-time macros, fresh scratch folders, child processes
 * and small window and GDI helpers. Run waits for the child and collects its output through a
 * pipe, while Start hands back the process handle at once. Scratch folders are emptied and rebuilt
 * on each request, so nothing written there outlasts the next call with the same name.
 */
#include "pmtest.h"
#include <gdiplus.h>
#include <shlwapi.h>
#include <fstream>
#include <sstream>

namespace pmtest {

std::string SourceDir() { return PM_SOURCE_DIR; }
std::string BuildDir() { return PM_BUILD_DIR; }
std::string InstallDir() { return PM_INSTALL_DIR; }
std::string TestBinDir() { return PM_TEST_BIN_DIR; }
std::string Fixture(const std::string& relative) { return SourceDir() + "\\tests\\fixtures\\" + relative; }

// Works depth first, because RemoveDirectory takes only an empty folder. A folder that does not
// exist is passed over without error.
static void RemoveTree(const std::string& dir)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..") continue;
            std::string p = dir + "\\" + n;
            // The read-only attribute is cleared before a file is deleted, since DeleteFile
            // refuses such files.
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(p);
            else { SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL); DeleteFileA(p.c_str()); }
        } while (FindNextFileA(h, &fd));
        // An open search handle would keep the folder in use, so it is closed before the folder is
        // removed.
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

static void MakeTree(const std::string& dir)
{
    // Starts at 3 to skip a drive prefix. For C:\a\b it creates C:\a at i = 4 and C:\a\b at i = 6,
    // the end of the text; levels that exist already just fail.
    for (size_t i = 3; i <= dir.size(); ++i)
        if (i == dir.size() || dir[i] == '\\') CreateDirectoryA(dir.substr(0, i).c_str(), nullptr);
}

std::string ScratchDir(const std::string& name)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string base = PathFindFileNameA(exe);
    // Tests.exe gives Tests, so two test programs can use the same scratch name without meeting.
    base = base.substr(0, base.rfind('.'));
    std::string dir = BuildDir() + "\\tests\\tmp\\" + base + "\\" + name;
    RemoveTree(dir);
    MakeTree(dir);
    return dir;
}

bool WriteText(const std::string& path, const std::string& content)
{
    // Binary mode keeps line breaks exactly as given.
    std::ofstream f(path, std::ios::binary);
    f << content;
    return bool(f);
}

std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Also true for a folder.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

HANDLE Start(const std::string& commandLine, const std::string& currentDir)
{
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    // CreateProcess wants a writable command line, hence the copy.
    std::string cmd = commandLine;
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                        currentDir.empty() ? nullptr : currentDir.c_str(), &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

ProcessResult Run(const std::string& commandLine, DWORD timeoutMs, const std::string& currentDir)
{
    ProcessResult r;
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE rd = nullptr, wr = nullptr;
    if (!CreatePipe(&rd, &wr, &sa, 0)) return r;
    // The pipe was made inheritable at both ends; only the write end is meant for the child.
    SetHandleInformation(rd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = wr;
    si.hStdError = wr;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::string cmd = commandLine;
    r.started = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr,
                               currentDir.empty() ? nullptr : currentDir.c_str(), &si, &pi) != FALSE;
    // While this copy of the write end stayed open, the last read loop would never see the end of
    // the pipe.
    CloseHandle(wr);
    if (!r.started) { CloseHandle(rd); return r; }
    DWORD start = GetTickCount();
    // The pipe is drained between short waits, because a child blocked on a full pipe would never
    // end. Peeking first keeps ReadFile from blocking, so the time-out is still checked.
    for (;;) {
        DWORD avail = 0;
        while (PeekNamedPipe(rd, nullptr, 0, nullptr, &avail, nullptr) && avail) {
            char buf[4096];
            DWORD got = 0;
            if (!ReadFile(rd, buf, sizeof buf, &got, nullptr) || !got) break;
            r.output.append(buf, got);
        }
        if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
        // The unsigned difference survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it
        // gives 32 ms.
        if (GetTickCount() - start > timeoutMs) {
            r.timedOut = true;
            TerminateProcess(pi.hProcess, 1);
            // TerminateProcess returns before the process is gone; without this wait the exit code
            // could still read as running.
            WaitForSingleObject(pi.hProcess, 5000);
            break;
        }
    }
    // Picks up what the child wrote between the last peek and its end.
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(rd, buf, sizeof buf, &got, nullptr) && got) r.output.append(buf, got);
    GetExitCodeProcess(pi.hProcess, &r.exitCode);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(rd);
    return r;
}

const char* RegisterWindowClass(const char* name, WNDPROC proc)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    // A repeated call fails here and leaves the first registration in force, with its first window
    // procedure.
    RegisterClassA(&wc);
    return name;
}

// The body runs before the time is checked, so Pump(0) still empties the queue once.
void Pump(DWORD ms)
{
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

static bool PngEncoder(CLSID* clsid)
{
    UINT n = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&n, &size);
    if (!size) return false;
    // The size is in bytes and exceeds n structures, because the strings they point to lie in the
    // same buffer.
    std::vector<BYTE> buf(size);
    auto* info = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    Gdiplus::GetImageEncoders(n, size, info);
    for (UINT i = 0; i < n; ++i)
        if (wcscmp(info[i].MimeType, L"image/png") == 0) { *clsid = info[i].Clsid; return true; }
    return false;
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

bool SaveScreenshot(const std::string& pngPath, HWND window)
{
    Gdiplus::GdiplusStartupInput in;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &in, nullptr) != Gdiplus::Ok) return false;
    bool ok = false;
    {
        RECT rc;
        if (window) GetWindowRect(window, &rc);
        else SetRect(&rc, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
        // GDI+ needs a bitmap that is not selected into a device context.
        SelectObject(mem, old);
        CLSID png;
        if (PngEncoder(&png)) {
            Gdiplus::Bitmap image(bmp, nullptr);
            std::wstring wpath(pngPath.begin(), pngPath.end());
            ok = image.Save(wpath.c_str(), &png, nullptr) == Gdiplus::Ok;
        }
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
    }
    Gdiplus::GdiplusShutdown(token);
    return ok;
}

}  // namespace pmtest
