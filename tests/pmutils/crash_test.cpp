#include <gtest/gtest.h>
#include <pmutils/Paths.h>
#include "pmtest.h"

TEST(CrashReport, UnhandledExceptionLeavesADumpAndALogLine) {
    std::string folder = pmtest::ScratchDir("crash");
    pmtest::ProcessResult r =
        pmtest::Run("\"" + pmtest::TestBinDir() + "\\pmutils_crash_helper.exe\" \"" + folder + "\"", 60000);
    ASSERT_TRUE(r.started);
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ((DWORD)EXCEPTION_ACCESS_VIOLATION, r.exitCode);
    std::vector<std::string> dumps = glob(folder + "\\Pelmora-crash-*.dmp");
    ASSERT_EQ(1u, dumps.size());
    EXPECT_EQ(0u, pmtest::ReadText(dumps[0]).find("MDMP"));
    std::string log = pmtest::ReadText(folder + "\\crash.log");
    size_t before = log.find("about to crash");
    size_t crash = log.find("Unhandled exception 0xC0000005");
    ASSERT_NE(std::string::npos, before);
    ASSERT_NE(std::string::npos, crash) << log;
    EXPECT_LT(before, crash);
    EXPECT_NE(std::string::npos, log.find(getFileName(dumps[0]), crash));
}
