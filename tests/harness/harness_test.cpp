// The test harness itself: the staged installation folder is complete, and the
// probe can watch a program's window and answer its message box.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "pmtest.h"

TEST(Harness, InstallationFolderIsStaged)
{
    // Everything an installation holds, and nothing of the build beside it.
    const std::set<std::string> expected = {"pelmora.exe", "pelmora.xml", "pmutils.dll", "pmcontrols.dll",
                                            "libstdc++-6.dll", "libgcc_s_dw2-1.dll", "libwinpthread-1.dll",
                                            "languages", "skins", "plugins"};
    std::set<std::string> found;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((pmtest::InstallDir() + "\\*").c_str(), &fd);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    do {
        const std::string name = fd.cFileName;
        if (name != "." && name != "..") found.insert(name);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    EXPECT_EQ(expected, found);
    for (const char* f : {"skins\\blue\\blue.xml", "skins\\icons", "languages\\english.xml"})
        EXPECT_TRUE(pmtest::FileExists(pmtest::InstallDir() + "\\" + f)) << f;
}

TEST(Harness, ProbeReadsAndAnswersAMessageBox)
{
    // A child process shows a message box; the probe reads its text and answers it.
    const std::string probe = '"' + pmtest::TestBinDir() + "\\pmprobe.exe\"";
    HANDLE child = pmtest::Start('"' + pmtest::TestBinDir() + "\\harness_test.exe\" --show-box");
    ASSERT_NE(child, nullptr);
    auto r = pmtest::Run(probe + " msgbox ProbeBox 20000 yes", 25000);
    EXPECT_EQ(r.exitCode, 0u) << r.output;
    EXPECT_NE(r.output.find("text=Hello from the harness"), std::string::npos) << r.output;
    ASSERT_EQ(WaitForSingleObject(child, 20000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(child, &code);
    CloseHandle(child);
    EXPECT_EQ(code, DWORD(IDYES));
}

TEST(Harness, ProbeReadsAWindowItsLayeredAlphaAndItsChildWindows)
{
    pmtest::RegisterWindowClass("PmProbeTarget");
    HWND top = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW, "PmProbeTarget", "Probe target",
                               WS_POPUP | WS_VISIBLE, 100, 50, 300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(top);
    SetLayeredWindowAttributes(top, 0, 200, LWA_ALPHA);
    HWND text = CreateWindowA("STATIC", "first", WS_CHILD | WS_VISIBLE, 10, 20, 100, 30, top, HMENU(7), nullptr, nullptr);
    HWND hidden = CreateWindowA("BUTTON", "second", WS_CHILD, 0, 150, 300, 50, top, HMENU(8), nullptr, nullptr);
    // A grandchild is its parent's business, not the window's.
    CreateWindowA("STATIC", "inner", WS_CHILD | WS_VISIBLE, 1, 1, 5, 5, text, nullptr, nullptr, nullptr);
    ASSERT_TRUE(text && hidden);
    pmtest::Pump(100);

    const std::string probe = '"' + pmtest::TestBinDir() + "\\pmprobe.exe\" ";
    auto w = pmtest::Run(probe + "window PmProbeTarget 5000", 10000);
    EXPECT_EQ(0u, w.exitCode) << w.output;
    EXPECT_NE(w.output.find("rect=100,50,400,250 "), std::string::npos) << w.output;
    EXPECT_NE(w.output.find(" visible=1 layered=200 title=Probe target"), std::string::npos) << w.output;

    auto c = pmtest::Run(probe + "children PmProbeTarget 5000", 10000);
    EXPECT_EQ(0u, c.exitCode) << c.output;
    EXPECT_NE(c.output.find("child class=Static id=7 rect=10,20,110,50 visible=1 title=first"), std::string::npos)
        << c.output;
    EXPECT_NE(c.output.find("child class=Button id=8 rect=0,150,300,200 visible=0 title=second"), std::string::npos)
        << c.output;
    EXPECT_EQ(std::string::npos, c.output.find("inner")) << c.output;
    EXPECT_NE(c.output.find("count=2"), std::string::npos) << c.output;
    DestroyWindow(top);

    EXPECT_EQ(1u, pmtest::Run(probe + "children PmProbeTarget 200", 10000).exitCode);
}

TEST(Harness, ACrashingProgramEndsWithItsExceptionCode)
{
    // No crash dialog waits on the hidden screen: the program ends at once and
    // its exit code says it crashed, so a crashing test fails instead of hanging.
    auto r = pmtest::Run('"' + pmtest::TestBinDir() + "\\harness_test.exe\" --crash", 60000);
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut) << r.output;
    EXPECT_EQ(r.exitCode, DWORD(EXCEPTION_ACCESS_VIOLATION)) << r.output;
}

// When started with --show-box the binary shows the box and exits with the answer;
// with --crash it writes through a null pointer.
static struct BoxMode {
    BoxMode()
    {
        if (strstr(GetCommandLineA(), "--show-box"))
            ExitProcess(MessageBoxA(nullptr, "Hello from the harness", "ProbeBox", MB_YESNO | MB_ICONQUESTION));
        if (strstr(GetCommandLineA(), "--crash")) {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
        }
    }
} boxMode;
