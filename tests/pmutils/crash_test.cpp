/*
 * Starts the crash helper as a separate process once for each way of dying and inspects what it
 * leaves behind. Each run gets its own scratch folder, which the helper uses for its log and in
 * which the dump is expected. The exit code, the dump and the order of the log lines are then
 * checked together.
 */
#include <gtest/gtest.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include "pmtest.h"

// Each way a process can die leaves a minidump and a log line after the last
// line logged before the crash, reported by the staged (stripped) library.
TEST(CrashReport, EveryKindOfCrashLeavesADumpAndALogLine) {
    struct Case {
        const char* mode;
        DWORD exitCode;
        const char* line;
    } cases[] = {
        {"access", (DWORD)EXCEPTION_ACCESS_VIOLATION, "Unhandled exception 0xC0000005"},
        {"throw", 3, "Unhandled C++ exception: DrKelvara test"},
        {"abort", 3, "The program was aborted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string folder = pmtest::ScratchDir(std::string("crash_") + c.mode);
        // Program and folder are quoted because either path may contain spaces. The time limit
        // keeps a helper that hangs from blocking the test run.
        pmtest::ProcessResult r = pmtest::Run(
            "\"" + pmtest::TestBinDir() + "\\pmutils_crash_helper.exe\" \"" + folder + "\" " + c.mode, 60000);
        ASSERT_TRUE(r.started);
        ASSERT_FALSE(r.timedOut);
        EXPECT_EQ(c.exitCode, r.exitCode);
        std::vector<std::string> dumps = glob(folder + "\\Pelmora-crash-*.dmp");
        // Exactly one dump is expected, and the assertion also guards the access to the first
        // element below.
        ASSERT_EQ(1u, dumps.size());
        // Position 0 means that the file begins with the minidump signature.
        EXPECT_EQ(0u, pmtest::ReadText(dumps[0]).find("MDMP"));
        std::string log = pmtest::ReadText(folder + "\\crash.log");
        const std::string staged = "reporting through " + pmtest::InstallDir() + "\\pmutils.dll";
        // Both sides are lowered because Windows may report the same path in different letter
        // case.
        EXPECT_NE(std::string::npos, cpp::toLower(log).find(cpp::toLower(staged))) << log;
        size_t before = log.find("about to crash");
        size_t crash = log.find(c.line);
        ASSERT_NE(std::string::npos, before);
        ASSERT_NE(std::string::npos, crash) << log;
        EXPECT_LT(before, crash);
        // The search starts at the crash line, so the dump's file name counts only if it is logged
        // there or later.
        EXPECT_NE(std::string::npos, log.find(getFileName(dumps[0]), crash));
    }
}
