/*
 * Checks that log lines from the test program, pmutils.dll and a further module reach one file,
 * whole and in order. Each test redirects the log to a scratch file, writes lines, calls reset and
 * then reads the file back as a list of lines. The expected positions depend on the order of the
 * writes, and the threaded test recovers the order from numbers in the text.
 */
#include <gtest/gtest.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include "pmtest.h"
#include <thread>

// Lives in a separate DLL, so its PMLOG lines pass from another module into the shared log.
extern "C" __declspec(dllimport) void LogFromModule(int n);

namespace {

std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    readLines(path, lines);
    return lines;
}

}  // namespace

TEST(Log, LinesOfExeAndLibraryLandInOneFileInOrder) {
    std::string file = pmtest::ScratchDir("log") + "\\one.log";
    CLog::redirect(file);
    EXPECT_EQ(file, getLogPath());
    CLog::get() << logentry << CSignature("main", 127) << "Main thread started " << 304 << std::endl;
    DumpThreadInfo("Main thread");  // written by pmutils.dll itself
    PMLOG << "wide " << std::wstring(L"text") << ", " << 2.5 << ", " << true << logend;
    LogFromModule(1);  // a module of its own (as a plug-in)
    // The text ends in a line feed and std::endl adds another, yet the count of six lines below
    // leaves no room for an empty one.
    CLog::get() << logentry << CSignature("c:\\src\\host\\MainWnd.cpp", 9) << "End of main\n" << std::endl;
    LogFromModule(2);
    CLog::reset();

    std::vector<std::string> lines = LogLines(file);
    ASSERT_EQ(6u, lines.size());
    for (int i : {3, 5}) {
        EXPECT_NE(std::string::npos, lines[i].find(".\\log_module.cpp(")) << lines[i];
        EXPECT_NE(std::string::npos, lines[i].find("module line " + std::to_string(i == 3 ? 1 : 2))) << lines[i];
    }
    // The higher index goes first; erasing 3 first would move the line at 5 down to 4. Afterwards
    // index 3 holds the end of main.
    lines.erase(lines.begin() + 5);
    lines.erase(lines.begin() + 3);
    EXPECT_NE(std::string::npos, lines[0].find(".\\main.cpp(127) Main thread started 304"));
    EXPECT_NE(std::string::npos, lines[1].find(".\\Log.cpp("));
    EXPECT_NE(std::string::npos, lines[1].find("\"Main thread\" id " + std::to_string(GetCurrentThreadId())));
    EXPECT_NE(std::string::npos, lines[2].find(".\\log_test.cpp("));
    EXPECT_NE(std::string::npos, lines[2].find("wide text, 2.5, true"));
    // The signature keeps only the file name; a trailing line feed adds no empty line.
    EXPECT_NE(std::string::npos, lines[3].find(".\\MainWnd.cpp(9) End of main"));
    // Every line starts with the date and the process and thread ids.
    char ids[32];
    // Both ids are printed as eight hex digits with leading zeros, in the form [process:thread].
    snprintf(ids, sizeof ids, "[%08lx:%08lx]", GetCurrentProcessId(), GetCurrentThreadId());
    for (const auto& l : lines) EXPECT_NE(std::string::npos, l.find(ids)) << l;
}

TEST(Log, ThreadsNeverMixTheirLines) {
    std::string file = pmtest::ScratchDir("logthreads") + "\\t.log";
    CLog::redirect(file);
    // The line is built from several pieces on purpose: if the log were not held for a whole
    // statement, pieces of both threads could mix.
    auto worker = [](int n) {
        for (int i = 0; i < 200; ++i)
            CLog::get() << logentry << CSignature("w.cpp", n) << "worker " << n << " piece " << i << " end" << std::endl;
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();
    CLog::reset();
    std::vector<std::string> lines = LogLines(file);
    // Two threads with 200 lines each; a lost or split line would change the count.
    ASSERT_EQ(400u, lines.size());
    // Indexed by worker number, so slot 0 is unused. Starting at -1 makes piece 0 the first one
    // expected.
    int last[3] = {-1, -1, -1};
    for (const auto& l : lines) {
        size_t w = l.find(" worker ");
        ASSERT_NE(std::string::npos, w) << l;
        // The searched text with its two spaces is 8 characters long, so the number starts at w +
        // 8. For the piece number the offset is 7 for the same reason.
        int n = cpp::atoi(l.substr(w + 8));
        int i = cpp::atoi(l.substr(l.find(" piece ") + 7));
        ASSERT_TRUE(n == 1 || n == 2);
        EXPECT_EQ(last[n] + 1, i);  // each thread's lines whole and in order
        last[n] = i;
        EXPECT_TRUE(cpp::endsWith(l, " end")) << l;
    }
}

TEST(Log, DefaultPlaceIsTheTemporaryFolder) {
    CLog::redirect("");
    EXPECT_EQ(getTempDirectory() + "pelmora.log", getLogPath());
}
