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
