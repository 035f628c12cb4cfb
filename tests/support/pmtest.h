#pragma once
// Test support: the folders of this build (as Windows paths), scratch folders
// and child processes.
#include <windows.h>
#include <string>
#include <vector>

namespace pmtest {

std::string SourceDir();    // the source tree
std::string BuildDir();     // the build folder
std::string InstallDir();   // the staged installation folder (build\install)
std::string TestBinDir();   // where test programs and the probe live
std::string Fixture(const std::string& relative);  // tests\fixtures\<relative>

// An empty folder of its own for the running test binary: build\tests\tmp\<exe>\<name>.
std::string ScratchDir(const std::string& name);

bool WriteText(const std::string& path, const std::string& content);
std::string ReadText(const std::string& path);
bool FileExists(const std::string& path);

struct ProcessResult {
    bool started = false;
    bool timedOut = false;
    DWORD exitCode = kNotStarted;  // the child's exit code (kNotStarted when it never ran)
    std::string output;            // standard output and error of the child
    static constexpr DWORD kNotStarted = 0xFFFFFFFF;
};
// Runs a command line, waits up to timeoutMs (then kills it) and collects its output.
ProcessResult Run(const std::string& commandLine, DWORD timeoutMs = 30000,
                  const std::string& currentDir = std::string());

// Starts a program without waiting; the handle is the caller's to close.
HANDLE Start(const std::string& commandLine, const std::string& currentDir = std::string());

// Registers a plain window class of this program (again, harmlessly, when it
// exists already); the class name is returned for CreateWindow.
const char* RegisterWindowClass(const char* name, WNDPROC proc = DefWindowProcA);

// Pumps this thread's messages for about ms milliseconds.
void Pump(DWORD ms);

// The colour of one pixel of a bitmap.
COLORREF PixelOf(HBITMAP bitmap, int x, int y);

// Saves the whole screen as a PNG file (through GDI+).
bool SaveScreenshot(const std::string& pngPath, HWND window = nullptr);

}  // namespace pmtest
