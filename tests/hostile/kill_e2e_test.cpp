// The real pelmora.exe killed at random moments of its saves. After every kill
// the settings file on disk is a complete document with either the old or the
// new values, the next start shows that bar, and it leaves no temporary files.
// PM_KILL_RUNS sets the number of kills (100 by default; more for a long run).
#include <gtest/gtest.h>
#include "pmtest_e2e.h"
#include <pmutils/Paths.h>
#include <pmutils/XML.h>
#include <cstdlib>
#include <memory>

using namespace pmtest;

namespace {

std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// The floating rectangle the n-th save stores: all different, all well inside
// the 1280 x 1024 screen.
RECT RectOf(int n)
{
    const int left = 40 + (n * 37) % 600, top = 30 + (n * 53) % 300;
    return {left, top, left + 140 + (n % 7) * 10, top + 300 + (n % 11) * 10};
}

// What the settings file on disk holds: its floating rectangle, or a reason
// why it holds none.
std::string StoredRect(const std::string& file)
{
    CXMLFile doc;
    int status = 0;
    std::string error;
    if (!doc.Load(file, status, error)) return "unreadable: " + error;
    if (!doc.get("pelmora")) return "no layout";
    IXmlElementPtr item = doc.get("settings/item[@name=windowpos]");
    return item ? item->getAttrDefA("value", "no value") : "no windowpos";
}

int Runs()
{
    const char* runs = getenv("PM_KILL_RUNS");
    const int n = runs ? atoi(runs) : 0;
    return n > 0 ? n : 100;
}

}  // namespace

TEST(KillEndToEnd, AKillDuringASaveLeavesTheOldOrTheNewSettingsAndNoTemporaryFiles)
{
    const std::string folder = StageInstallation("kill");
    const std::string settings = folder + "\\settings";
    const std::string file = settings + "\\settings.xml";
    ASSERT_TRUE(CreateDirectoryA(settings.c_str(), nullptr));
    RECT old = RectOf(0);
    ASSERT_TRUE(WriteText(file, "<?xml version=\"1.0\"?><config><settings>"
                                "<item name=\"screenEdge\" value=\"2\"/><item name=\"trayIcon\" value=\"0\"/>"
                                "<item name=\"windowpos\" value=\"" + RectText(old) + "\"/></settings>"
                                "<pelmora/><popups/></config>"));
    srand(20261219);
    const int runs = Runs();
    int keptOld = 0, tookNew = 0;
    std::unique_ptr<Child> child(new Child);
    ASSERT_TRUE(StartPelmora(*child, folder, "-config \"" + settings + "\""));
    for (int run = 1; run <= runs; ++run) {
        SCOPED_TRACE("kill " + std::to_string(run));
        HWND bar = BarOf(*child, 30000);
        ASSERT_NE(bar, nullptr);
        RECT shown = {};
        GetWindowRect(bar, &shown);
        ASSERT_TRUE(Same(shown, old)) << RectText(shown) << " instead of " << RectText(old);
        ASSERT_TRUE(glob(settings + "\\pm*.tmp").empty()) << glob(settings + "\\pm*.tmp").front();

        // Move the bar, ask it to save (as at the end of a session) and kill it
        // at a random moment of that save.
        const RECT wanted = RectOf(run);
        SetWindowPos(bar, nullptr, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top,
                     SWP_NOACTIVATE | SWP_NOZORDER);
        for (DWORD t = GetTickCount(); GetTickCount() - t < 10000; Sleep(10)) {
            GetWindowRect(bar, &shown);
            if (Same(shown, wanted)) break;
        }
        ASSERT_TRUE(Same(shown, wanted)) << RectText(shown);
        PostMessageA(bar, WM_ENDSESSION, TRUE, 0);
        Sleep(DWORD(rand() % 60));
        child->Kill();
        ASSERT_TRUE(child->Wait(30000));

        const std::string stored = StoredRect(file);
        if (stored == RectText(wanted)) {
            ++tookNew;
            old = wanted;
        } else {
            ASSERT_EQ(stored, RectText(old));
            ++keptOld;
        }
        child.reset(new Child);
        ASSERT_TRUE(StartPelmora(*child, folder, "-config \"" + settings + "\""));
    }
    HWND bar = BarOf(*child, 30000);
    ASSERT_NE(bar, nullptr);
    RECT shown = {};
    GetWindowRect(bar, &shown);
    EXPECT_TRUE(Same(shown, old)) << RectText(shown);
    EXPECT_TRUE(glob(settings + "\\pm*.tmp").empty());
    EXPECT_TRUE(glob(settings + "\\*damaged*").empty());
    PostMessageA(bar, WM_CLOSE, 0, 0);
    EXPECT_EQ(RunToEnd(*child), 0u);
    RecordProperty("keptOld", keptOld);
    RecordProperty("tookNew", tookNew);
    std::printf("kills: %d, old values kept: %d, new values taken: %d\n", runs, keptOld, tookNew);
}
