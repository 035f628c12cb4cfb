// The real pelmora.exe given hostile input: a settings folder it cannot write,
// a settings path deeper than the platform allows, and a message far larger
// than any it understands.
#include <gtest/gtest.h>
#include "pmtest_e2e.h"
#include <pmutils/Paths.h>
#include <algorithm>

using namespace pmtest;

TEST(HostileEndToEnd, ASettingsFolderThatCannotBeWrittenIsToldOnce)
{
    const std::string folder = StageInstallation("unwritable");
    // A file stands where the settings folder should be; a drive that does not exist.
    const std::string blocked = folder + "\\blocked";
    ASSERT_TRUE(WriteText(blocked, "not a folder"));
    for (const std::string& settings : {blocked, std::string("Q:\\no drive\\Pelmora")}) {
        SCOPED_TRACE(settings);
        Child child;
        ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
        ProcessResult box = AnswerBox(child, 30000);
        EXPECT_EQ(box.exitCode, 0u) << box.output;
        EXPECT_NE(box.output.find("text=Pelmora cannot save its settings in the folder\n" + settings + "\n"),
                  std::string::npos)
            << box.output;
        // The bar runs; closing it saves again, and that is not told a second time.
        ASSERT_NE(BarOf(child, 30000), nullptr);
        EXPECT_EQ(Probe("close PelmoraWndv10").exitCode, 0u);
        EXPECT_TRUE(EndedWithoutBar(child, 30000));
        int named = 0;
        for (const std::string& line : LogLinesOf(child.pid))
            if (line.find("Cannot save configuration: " + settings + "\\settings.xml") != std::string::npos) ++named;
        EXPECT_GE(named, 1);
    }
    EXPECT_EQ(ReadText(blocked), "not a folder");
}

TEST(HostileEndToEnd, ASettingsPathDeeperThanThePlatformAllowsIsRefusedWithTheUsage)
{
    const std::string folder = StageInstallation("deep-config");
    std::string deep;
    for (int i = 0; i < 15000; ++i) deep += "x\\";
    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + deep + "\""));
    ProcessResult box = AnswerBox(child, 30000);
    EXPECT_EQ(box.exitCode, 0u) << box.output.substr(0, 300);
    EXPECT_EQ(box.output.compare(0, 52, "text=The settings folder given with -config is too l"), 0)
        << box.output.substr(0, 300);
    EXPECT_NE(box.output.find("Usage:\n\t-check - Check translations\n\t-config param  - Set configuration directory\n"),
              std::string::npos)
        << box.output.substr(0, 300);
    EXPECT_TRUE(EndedWithoutBar(child, 30000));
    EXPECT_FALSE(directoryExists(folder + "\\x"));
}

namespace {

// Sends WM_COPYDATA with size bytes to the bar; false when it did not answer.
bool SendHugeCopyData(HWND bar, ULONG_PTR code, size_t size)
{
    std::string data(size, 'a');
    data.back() = '\0';
    COPYDATASTRUCT cds = {code, DWORD(data.size()), &data[0]};
    DWORD_PTR answer = 0;
    return SendMessageTimeoutA(bar, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 5000,
                               &answer) != 0;
}

}  // namespace

TEST(HostileEndToEnd, AHugeCopyDataMessageLeavesTheBarRunning)
{
    const std::string folder = StageInstallation("huge-copydata");
    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + folder + "\\settings\""));
    HWND bar = BarOf(child, 30000);
    ASSERT_NE(bar, nullptr);
    for (ULONG_PTR code : {ULONG_PTR(0), ULONG_PTR(4100), ULONG_PTR(0x7FFFFFFF)}) {
        for (size_t size : {size_t(2) << 20}) {
            SCOPED_TRACE(std::to_string(code) + " " + std::to_string(size));
            SendHugeCopyData(bar, code, size);
            // The bar is still there and still answers.
            EXPECT_FALSE(child.Wait(500));
            DWORD_PTR answer = 0;
            EXPECT_NE(SendMessageTimeoutA(bar, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
            EXPECT_TRUE(IsWindow(bar));
        }
    }
    EXPECT_EQ(Probe("close PelmoraWndv10").exitCode, 0u);
    EXPECT_TRUE(EndedWithoutBar(child, 30000));
}

TEST(HostileEndToEnd, ADamagedSettingsFileWithoutABackupIsKeptAsideBeforeTheBarSaves)
{
    const std::string folder = StageInstallation("damaged-aside");
    const std::string settings = folder + "\\settings";
    ASSERT_TRUE(CreateDirectoryA(settings.c_str(), nullptr));
    const std::string damaged =
        "<?xml version=\"1.0\"?><config><settings><item name=\"windowWidth\" value=\"222\"/></settings>"
        "<pelmora><panel class=\"tile\" name=\"my panels\"><panel class=\"perfmon\"";
    ASSERT_TRUE(WriteText(settings + "\\settings.xml", damaged));
    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
    EXPECT_EQ(RunToEnd(child), 0u);
    // The bar started with defaults and saved them; the user's file is still there.
    const std::vector<std::string> kept = glob(settings + "\\settings.damaged-*.xml");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadText(kept[0]), damaged);
    EXPECT_EQ(ReadText(settings + "\\settings.xml").find("my panels"), std::string::npos);
    bool logged = false;
    for (const std::string& line : LogLinesOf(child.pid))
        if (line.find("is kept as " + kept[0]) != std::string::npos) logged = true;
    EXPECT_TRUE(logged);
}
