// The real pelmora.exe from a private copy of the installation folder.
#include <gtest/gtest.h>
#include "pmtest_e2e.h"
#include <shlwapi.h>
#include <algorithm>
#include <cstring>

using namespace pmtest;

namespace {

std::string RegDefault(const std::string& key)
{
    char buf[1024] = "";
    DWORD size = sizeof buf;
    if (SHGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, nullptr, buf, &size) != ERROR_SUCCESS) return "<none>";
    return buf;
}

// Tells whether the key can be opened for reading. A failure for any reason counts as absent, and
// the handle is closed at once, so the check keeps nothing open.
bool KeyExists(HKEY root, const std::string& key)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

}  // namespace

TEST(StartupEndToEnd, MissingOrBrokenConfigurationShowsOneErrorAndExitsWithZero)
{
    for (bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "missing");
        std::string folder = StageInstallation(broken ? "broken-config" : "missing-config");
        std::string config = folder + "\\pelmora.xml";
        // The broken text opens two elements and closes neither, so it is not well-formed XML. The
        // other round removes the file.
        if (broken) WriteText(config, "<config><settings>");
        else DeleteFileA(config.c_str());
        Child child;
        ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + folder + "\\settings\""));
        ProcessResult box = AnswerBox(child, 20000);
        EXPECT_EQ(box.exitCode, 0u) << box.output;
        // Four lines, each ended by a line break: the file, the loader's text,
        // an empty line and the advice.
        const std::string& text = box.output;
        const std::string head = "text=Cannot load config file " + config + "\n";
        // The first line break ends the loader's line and the second is the empty line before the
        // advice.
        const std::string tail = "\n\nPlease re-install Pelmora\n";
        ASSERT_EQ(text.compare(0, head.size(), head), 0) << box.output;
        // The search starts behind the head, so what lies between the two is the loader's own
        // text. Its wording is left open: it must be one line, not empty, and name the
        // configuration file.
        size_t end = text.find(tail, head.size());
        ASSERT_NE(end, std::string::npos) << box.output;
        std::string loaderText = text.substr(head.size(), end - head.size());
        EXPECT_FALSE(loaderText.empty()) << box.output;
        EXPECT_EQ(loaderText.find('\n'), std::string::npos) << box.output;
        EXPECT_NE(loaderText.find(config), std::string::npos) << box.output;
        EXPECT_TRUE(EndedWithoutBar(child, 20000));
    }
}

namespace {

// One WM_COPYDATA message as it arrived. The size is kept beside the text because it also counts
// the closing zero, which the text leaves out.
struct Received {
    ULONG_PTR code;
    DWORD size;
    std::string text;
};
// Shared by the tests of this process, so a test empties it before starting a child whose messages
// it checks. It needs no lock: StubProc runs on the thread that created the window, which is the
// test's own.
std::vector<Received> g_received;

LRESULT CALLBACK StubProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COPYDATA) {
        auto* cds = reinterpret_cast<COPYDATASTRUCT*>(l);
        std::string text;
        // The sender's data may be read only while the message is handled, so it is copied here.
        // The last byte, the closing zero, is dropped. Testing cbData first matters for a message
        // without data: 0 - 1 would wrap to a huge length.
        if (cds->lpData && cds->cbData) text.assign(static_cast<const char*>(cds->lpData), cds->cbData - 1);
        g_received.push_back({cds->dwData, cds->cbData, text});
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// A window of the bar's class in this process, as a running instance.
struct StubBar {
    // The window is created without WS_VISIBLE and is never shown. A test that depends on it
    // checks that this handle is not null.
    HWND window = nullptr;
    StubBar()
    {
        pmtest::RegisterWindowClass("PelmoraWndv10", StubProc);
        window = CreateWindowA("PelmoraWndv10", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~StubBar()
    {
        // The window goes first, since a class cannot be unregistered while a window of it exists.
        // Removing the class lets the next StubBar register it again.
        DestroyWindow(window);
        UnregisterClassA("PelmoraWndv10", GetModuleHandleA(nullptr));
    }
};

}  // namespace

TEST(StartupEndToEnd, RegserverWritesTheFileTypesAndTheServerAndUnregserverRemovesThem)
{
    std::string folder = StageInstallation("regserver");
    const char* types[] = {"pmi", "pmpackage", "pmcmd", "pmslideshow", "pmcmdline"};
    const std::string clsid = "CLSID\\{5C3D2A10-7E4B-4F61-9A2C-1B8E6D0F4A03}";
    const std::string typelib = "TypeLib\\{5C3D2A10-7E4B-4F61-9A2C-1B8E6D0F4A01}";

    // Registration reads no configuration and asks no running bar.
    DeleteFileA((folder + "\\pelmora.xml").c_str());
    // The stub would receive any message sent to a running bar, so the empty list at the end of
    // the test shows that neither run contacted it.
    StubBar running;
    g_received.clear();

    // With both switches, registration wins.
    Child reg;
    // The two calls also cover the forms of a switch: a slash or a hyphen in front, and capitals
    // in the second run.
    ASSERT_TRUE(StartPelmora(reg, folder, "/regserver -unregserver"));
    // A start value that no check expects, so an exit code that was never filled in cannot pass
    // for 0.
    DWORD code = 999;
    ASSERT_TRUE(reg.Wait(30000, &code));
    EXPECT_EQ(code, 0u);
    for (const char* t : types) {
        // For pmi this is .pmi\shell\open. The command below it puts both the program and %1 in
        // quotes, so that paths with spaces stay whole, and the ddeexec keys name the application
        // and the topic.
        std::string key = std::string(".") + t + "\\shell\\open";
        EXPECT_EQ(RegDefault(key + "\\command"), "\"" + folder + "\\pelmora.exe\" \"%1\"") << t;
        EXPECT_EQ(RegDefault(key + "\\ddeexec"), "open %1") << t;
        EXPECT_EQ(RegDefault(key + "\\ddeexec\\application"), "pelmora") << t;
        EXPECT_EQ(RegDefault(key + "\\ddeexec\\topic"), "system") << t;
    }
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, clsid));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, typelib));

    Child unreg;
    ASSERT_TRUE(StartPelmora(unreg, folder, "-UnRegServer"));
    ASSERT_TRUE(unreg.Wait(30000, &code));
    EXPECT_EQ(code, 0u);
    // The whole key of the extension must be gone, not just the open command below it.
    for (const char* t : types) EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::string(".") + t)) << t;
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, clsid));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, typelib));
    EXPECT_TRUE(g_received.empty());
}

TEST(StartupEndToEnd, ASkinOrLanguageThatCannotBeLoadedShowsOneMessageAndEnds)
{
    // The file or folder is renamed inside the staged copy, so each case breaks one thing and
    // leaves the rest of the installation as it was.
    struct Case {
        const char* name;
        const char* from;  // moved away in the copy of the installation
        const char* to;
        const char* text;
    } cases[] = {
        {"no-skin", "skins\\blue", "skins\\gone", "text=Cannot load skin.\n"},
        {"no-language", "languages\\english.xml", "languages\\gone.txt", "text=Cannot load language.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = StageInstallation(c.name);
        ASSERT_TRUE(MoveFileA((folder + "\\" + c.from).c_str(), (folder + "\\" + c.to).c_str()));
        Child child;
        // The child gets its own settings folder, so it starts a bar of its own and does not hand
        // over to one that may be running.
        ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + folder + "\\settings\""));
        ProcessResult box = AnswerBox(child, 20000);
        EXPECT_EQ(box.exitCode, 0u) << box.output;
        const std::string& text = box.output;
        // Position 0 means that the message is the first thing in the output, not merely somewhere
        // in it.
        EXPECT_EQ(text.find(c.text), 0u) << box.output;
        // The last try fails silently: no second box, no bar.
        EXPECT_TRUE(EndedWithoutBar(child, 20000));
    }
}

TEST(StartupEndToEnd, AWrongCommandLineShowsTheParsersTextAndExitsWithZero)
{
    std::string folder = StageInstallation("bad-switch");
    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-bogus -config \"" + folder + "\\settings\""));
    ProcessResult box = AnswerBox(child, 20000);
    EXPECT_EQ(box.exitCode, 0u) << box.output;
    // Both texts are searched for, not compared as a whole, because the box holds the complaint
    // together with the list of switches. The second search proves that the list is there.
    EXPECT_NE(box.output.find("text=Unknown switch: -bogus"), std::string::npos) << box.output;
    EXPECT_NE(box.output.find("-config param  - Set configuration directory"), std::string::npos) << box.output;
    EXPECT_TRUE(EndedWithoutBar(child, 20000));
}


TEST(StartupEndToEnd, ASecondStartHandsItsFilesToTheRunningBarAndEnds)
{
    std::string folder = StageInstallation("handover");
    StubBar bar;
    ASSERT_NE(bar.window, nullptr);

    // Each file arrives as its own message with code 4097, in the order of the command line, and a
    // start without files sends one message with code 4098 and no data. Sizes count the closing
    // zero: \a.pmpackage has 12 characters, so the size is the folder's length plus 13. Relative
    // names come back with the folder in front, while a full path stays unchanged.
    struct Case {
        const char* arguments;
        std::vector<Received> expected;
    } cases[] = {
        {"a.pmpackage  \"sub dir\\b.pmi\" ",
         {{4097, DWORD(folder.size() + 13), folder + "\\a.pmpackage"},
          {4097, DWORD(folder.size() + 15), folder + "\\sub dir\\b.pmi"}}},
        {"", {{4098, 0, ""}}},
        {"C:\\x\\c.pmcmd", {{4097, 13, "C:\\x\\c.pmcmd"}}},
        // An empty settings folder is no settings folder: the running bar is used.
        {"-config \"\" a.pmpackage", {{4097, DWORD(folder.size() + 13), folder + "\\a.pmpackage"}}},
        {"-config \"  \"", {{4098, 0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Cleared for each case, or the messages of the case before would be counted again.
        g_received.clear();
        Child child;
        ASSERT_TRUE(StartPelmora(child, folder, c.arguments));
        DWORD code = 999;
        ASSERT_TRUE(child.Wait(30000, &code));
        EXPECT_EQ(code, 0u);
        // The counts must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(g_received.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(g_received[i].code, c.expected[i].code) << i;
            EXPECT_EQ(g_received[i].size, c.expected[i].size) << i;
            EXPECT_EQ(g_received[i].text, c.expected[i].text) << i;
        }
    }
}

TEST(StartupEndToEnd, ASecondStartWaitsForTheWindowOfABarThatIsStillStarting)
{
    std::string folder = StageInstallation("handover-wait");
    // Another process holds the single-instance object but shows no window yet.
    HANDLE instance = CreateMutexA(nullptr, FALSE, "PelmoraV10");
    // The mutex is created without being owned: that it exists under this name is enough to make
    // the child take another instance for running.
    ASSERT_NE(instance, nullptr);
    g_received.clear();
    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "x.pmcmd"));
    bool started = false;
    // Polls the child's log every 50 ms for up to 20 seconds. Without this the one-second wait
    // below might pass while the child was still loading, and would prove nothing. The unsigned
    // difference stays right even if the tick count wraps.
    for (DWORD t = GetTickCount(); !started && GetTickCount() - t < 20000;) {
        for (const std::string& line : LogLinesOf(child.pid))
            if (line.find("Main thread started") != std::string::npos) started = true;
        if (!started) Sleep(50);
    }
    ASSERT_TRUE(started);
    // A second later the child is still waiting; then the window appears.
    EXPECT_FALSE(child.Wait(1000));
    // Created only now, after the child was seen waiting. The child has to find this window by
    // itself and then deliver its file as in a normal handover.
    StubBar bar;
    ASSERT_NE(bar.window, nullptr);
    DWORD code = 999;
    ASSERT_TRUE(child.Wait(30000, &code));
    EXPECT_EQ(code, 0u);
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].code, 4097u);
    EXPECT_EQ(g_received[0].text, folder + "\\x.pmcmd");
    // Held until the child has ended, so that the object exists during its whole wait. Closing it
    // keeps later starts from seeing an instance.
    CloseHandle(instance);
}

TEST(StartupEndToEnd, SafeModeAsksWhetherToResetTheSettings)
{
    // Yes starts from the configuration's defaults (160 pixels at the right
    // edge); No keeps the user's 200 pixels.
    for (const char* answer : {"yes", "no"}) {
        SCOPED_TRACE(answer);
        std::string folder = StageInstallation(std::string("safemode-") + answer);
        std::string settings = folder + "\\settings";
        CreateDirectoryA(settings.c_str(), nullptr);
        // Width 200 and edge 1 differ from the defaults, so the place of the window tells which
        // settings were used: on a 1280-pixel screen the left side is 1280 - 200 = 1080 when they
        // are kept and 1280 - 160 = 1120 after a reset.
        WriteText(settings + "\\settings.xml",
                  "<?xml version=\"1.0\"?><config><settings><item name=\"windowWidth\" value=\"200\"/>"
                  "<item name=\"screenEdge\" value=\"1\"/></settings></config>");
        Child child;
        ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\" /safemode"));
        ProcessResult box = Probe(std::string("msgbox Pelmora 20000 ") + answer + " " + std::to_string(child.pid));
        EXPECT_EQ(box.exitCode, 0u) << box.output;
        EXPECT_NE(box.output.find("text=Do you want to reset all settings?"), std::string::npos) << box.output;
        ProcessResult bar = Probe("window PelmoraWndv10 20000");
        EXPECT_EQ(bar.exitCode, 0u) << bar.output;
        // The answer is turned into a string because comparing two char pointers would compare
        // addresses. The expected text stops before the bottom edge, as the height is not tested
        // here.
        const char* rect = std::string(answer) == "yes" ? "rect=1120,0,1280," : "rect=1080,0,1280,";
        EXPECT_NE(bar.output.find(rect), std::string::npos) << bar.output;
        // The bar must be gone before the next round, since the probe looks for a window by its
        // class and could find the old one.
        EXPECT_EQ(RunToEnd(child), 0u);
    }
}

TEST(StartupEndToEnd, ASecondStartWithItsOwnSettingsFolderStartsItsOwnBar)
{
    std::string folder = StageInstallation("second-config");
    StubBar running;
    ASSERT_NE(running.window, nullptr);
    g_received.clear();
    Child child;
    // The stub is present and a file is given, which would normally lead to a handover. The
    // settings folder that is not empty takes precedence.
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + folder + "\\settings\" a.pmcmd"));
    // The bar is looked up through the child, because the stub's window has the same class name.
    HWND bar = BarOf(child, 30000);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(g_received.empty());
    // Posted, so the test does not wait inside the bar's closing but in the timed wait below.
    PostMessageA(bar, WM_CLOSE, 0, 0);
    DWORD code = 999;
    EXPECT_TRUE(child.Wait(30000, &code));
    EXPECT_EQ(code, 0u);
}

TEST(StartupEndToEnd, TheLogStartsWithTheMainThreadAndEndsWithTheEndOfMain)
{
    std::string folder = StageInstallation("log");
    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + folder + "\\settings\""));
    // The log is read after the child has ended, as its last line is written only at the end of
    // main.
    EXPECT_EQ(RunToEnd(child), 0u);
    std::vector<std::string> lines = LogLinesOf(child.pid);
    // Calling front or back on an empty vector is undefined, so the test stops here when there are
    // no lines.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(".\\main.cpp("), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("Main thread started "), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find("End of main"), std::string::npos) << lines.back();
    // The installation folder was recorded.
    char dir[MAX_PATH] = "";
    DWORD size = sizeof dir;
    ASSERT_EQ(SHGetValueA(HKEY_CURRENT_USER, "Software\\Vantorq\\Pelmora\\1.0", "installDir", nullptr, dir, &size),
              ERROR_SUCCESS);
    // Only the folder's own length is compared, without regard to case, so a closing backslash in
    // the recorded value does no harm.
    EXPECT_EQ(_strnicmp(dir, folder.c_str(), folder.size()), 0) << dir;
}

TEST(StartupEndToEnd, ADamagedSettingsFileGivesWayToItsBackup)
{
    std::string folder = StageInstallation("damaged-settings");
    std::string settings = folder + "\\settings";
    CreateDirectoryA(settings.c_str(), nullptr);
    // The closing tags are missing, so the file is not well-formed. Its width of 300 differs from
    // the backup's 200: had it been used, the bar would start at 980 instead of 1080.
    WriteText(settings + "\\settings.xml", "<config><settings><item name=\"windowWidth\" value=\"300\"/>");
    WriteText(settings + "\\settings.bak.xml",
              "<?xml version=\"1.0\"?><config><settings><item name=\"windowWidth\" value=\"200\"/>"
              "<item name=\"screenEdge\" value=\"1\"/></settings></config>");
    Child child;
    ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
    ProcessResult bar = Probe("window PelmoraWndv10 20000");
    EXPECT_EQ(bar.exitCode, 0u) << bar.output;
    // Docked at the right edge of the 1280-pixel screen, at the backup's width.
    EXPECT_NE(bar.output.find("rect=1080,0,1280,"), std::string::npos) << bar.output;
    // Settings are saved on closing, so both files can be checked only after the bar has ended.
    EXPECT_EQ(RunToEnd(child), 0u);
    // The damaged file was not kept as the backup when the bar saved on closing.
    EXPECT_NE(ReadText(settings + "\\settings.bak.xml").find("value=\"200\""), std::string::npos);
    // The main file is whole again with the width taken from the backup, so the damaged 300 is
    // left in neither place.
    EXPECT_NE(ReadText(settings + "\\settings.xml").find("name=\"windowWidth\" value=\"200\""), std::string::npos);
}
