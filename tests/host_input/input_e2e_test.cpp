// The instance protocol through the real pelmora.exe: a second start hands its
// files over or brings the bar forward, the shell's DDE conversation, script
// requests and their senders, the memory report, and the registered file type.
#include <gtest/gtest.h>
#include <dde.h>
#include <pmutils/Paths.h>
#include <shlwapi.h>
#include <algorithm>
#include <string>
#include <vector>
#include "CommandManager.h"
#include "XmlNode.h"
#include "pmtest_e2e.h"

using namespace pmtest;

namespace {

// Waits for the question box of the process, answers it; its text.
// A box just answered may still be found while it closes, without its text:
// then the next one is waited for.
std::string Answer(const Child& bar, const char* answer)
{
    ProcessResult box;
    for (int attempt = 0; attempt < 5; ++attempt) {
        box = Probe("msgbox Pelmora 30000 " + std::string(answer) + " " + std::to_string(bar.pid), 40000);
        box.output.erase(std::remove(box.output.begin(), box.output.end(), '\r'), box.output.end());
        if (box.exitCode != 0 || box.output != "text=\n")
            break;
        Sleep(200);
    }
    return box.exitCode == 0 ? box.output : "no box: " + box.output;
}

std::string Question(const std::string& path)
{
    return "text=Do you want to install " + path + "?\n";
}

// The bar of a private installation, with its own settings folder.
struct RunningBar {
    std::string folder;
    Child child;
    HWND window = nullptr;
    explicit RunningBar(const std::string& name)
    {
        folder = StageInstallation(name);
        if (!StartPelmora(child, folder, "-config \"" + folder + "\\settings\""))
            return;
        Probe("window PelmoraWndv10 30000", 40000);
        window = FindWindowA("PelmoraWndv10", nullptr);
    }
    ~RunningBar()
    {
        if (child.process)
            RunToEnd(child);
    }
    bool HasLine(const std::string& text)
    {
        for (const std::string& line : LogLinesOf(child.pid))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    bool WaitForLine(const std::string& text, DWORD timeoutMs = 20000)
    {
        for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Sleep(100))
            if (HasLine(text))
                return true;
        return false;
    }
};

}  // namespace

TEST(InstanceProtocol, ASecondStartHandsOverEachFileInOrderAndEnds)
{
    RunningBar bar("two-files");
    ASSERT_TRUE(bar.window);
    Child second;
    ASSERT_TRUE(StartPelmora(second, bar.folder, "first.pmpackage \"sub dir\\second.pmpackage\""));
    EXPECT_EQ(Answer(bar.child, "no").substr(0, Question(bar.folder + "\\first.pmpackage").size()),
              Question(bar.folder + "\\first.pmpackage"));
    // The second start waits until the bar has handled each file.
    EXPECT_FALSE(second.Wait(500));
    EXPECT_EQ(Answer(bar.child, "no").substr(0, Question(bar.folder + "\\sub dir\\second.pmpackage").size()),
              Question(bar.folder + "\\sub dir\\second.pmpackage"));
    DWORD code = 999;
    ASSERT_TRUE(second.Wait(30000, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(FindWindowA("PelmoraWndv10", nullptr), bar.window);
}

TEST(InstanceProtocol, FilesOfTheFirstStartAreOpenedOnceTheBarExists)
{
    const std::string folder = StageInstallation("first-start");
    Child bar;
    ASSERT_TRUE(StartPelmora(bar, folder, "-config \"" + folder + "\\settings\" \"new skin.pmpackage\""));
    EXPECT_EQ(Answer(bar, "no").substr(0, Question(folder + "\\new skin.pmpackage").size()),
              Question(folder + "\\new skin.pmpackage"));
    EXPECT_TRUE(FindWindowA("PelmoraWndv10", nullptr));
    RunToEnd(bar);
}

TEST(InstanceProtocol, ASecondStartWithoutFilesBringsTheBarToTheFront)
{
    RunningBar bar("to-front");
    ASSERT_TRUE(bar.window);
    HWND other = CreateWindowA("STATIC", "other", WS_POPUP | WS_VISIBLE, 300, 300, 80, 80, nullptr, nullptr, nullptr,
                               nullptr);
    SetForegroundWindow(other);
    Pump(100);
    ASSERT_EQ(GetForegroundWindow(), other);
    Child second;
    ASSERT_TRUE(StartPelmora(second, bar.folder, ""));
    DWORD code = 999;
    ASSERT_TRUE(second.Wait(30000, &code));
    EXPECT_EQ(code, 0u);
    bool front = false;
    for (DWORD start = GetTickCount(); !front && GetTickCount() - start < 10000; Pump(50))
        front = GetForegroundWindow() == bar.window;
    EXPECT_TRUE(front);
    DestroyWindow(other);
}

namespace {

struct DdeMessage {
    UINT msg;
    WPARAM from;
    LPARAM lParam;
};
std::vector<DdeMessage> g_dde;

LRESULT CALLBACK DdeClientProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_DDE_ACK || m == WM_DDE_TERMINATE) {
        g_dde.push_back({m, w, l});
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

bool WaitForDde(UINT msg, size_t count, DWORD timeoutMs = 15000)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < timeoutMs; Pump(20)) {
        size_t n = 0;
        for (const DdeMessage& d : g_dde)
            n += d.msg == msg;
        if (n >= count)
            return true;
    }
    return false;
}

// Posts an execute command; the status of its acknowledgement (0 when none came).
UINT Execute(HWND client, HWND server, const std::string& command)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size() + 1);
    memcpy(GlobalLock(memory), command.c_str(), command.size() + 1);
    GlobalUnlock(memory);
    const size_t acks = std::count_if(g_dde.begin(), g_dde.end(), [](const DdeMessage& d) { return d.msg == WM_DDE_ACK; });
    if (!PostMessageA(server, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(client), reinterpret_cast<LPARAM>(memory)))
        return 0;
    if (!WaitForDde(WM_DDE_ACK, acks + 1))
        return 0;
    UINT_PTR status = 0, handle = 0;
    UnpackDDElParam(WM_DDE_ACK, g_dde.back().lParam, &status, &handle);
    FreeDDElParam(WM_DDE_ACK, g_dde.back().lParam);
    if (handle)
        GlobalFree(reinterpret_cast<HGLOBAL>(handle));
    return UINT(status);
}

}  // namespace

TEST(InstanceProtocol, TheShellsDdeConversation)
{
    RunningBar bar("dde");
    ASSERT_TRUE(bar.window);
    HWND client = CreateWindowA(RegisterWindowClass("PmTestDdeClient", DdeClientProc), "", WS_POPUP, 0, 0, 1, 1,
                                nullptr, nullptr, nullptr, nullptr);
    g_dde.clear();
    const ATOM application = GlobalAddAtomA("pelmora");
    const ATOM topic = GlobalAddAtomA("system");
    const ATOM other = GlobalAddAtomA("othertopic");
    // A broadcast (no atoms) or another topic gets no answer.
    SendMessageA(bar.window, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client), MAKELPARAM(0, 0));
    SendMessageA(bar.window, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client), MAKELPARAM(application, 0));
    SendMessageA(bar.window, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client), MAKELPARAM(application, other));
    EXPECT_TRUE(g_dde.empty());
    SendMessageA(bar.window, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(client), MAKELPARAM(application, topic));
    ASSERT_EQ(g_dde.size(), 1u);
    EXPECT_EQ(g_dde[0].msg, UINT(WM_DDE_ACK));
    const HWND server = reinterpret_cast<HWND>(g_dde[0].from);
    EXPECT_EQ(server, bar.window);
    EXPECT_EQ(LOWORD(g_dde[0].lParam), application);
    EXPECT_EQ(HIWORD(g_dde[0].lParam), topic);
    GlobalDeleteAtom(LOWORD(g_dde[0].lParam));
    GlobalDeleteAtom(HIWORD(g_dde[0].lParam));

    // Quoted and braced paths, each acknowledged at once.
    const std::string quoted = bar.folder + "\\My Files\\a b.pmpackage";
    EXPECT_EQ(Execute(client, server, "open \"" + quoted + "\""), 0x8000u);
    EXPECT_EQ(Answer(bar.child, "no").substr(0, Question(quoted).size()), Question(quoted));
    const std::string braced = bar.folder + "\\c.pmi";
    EXPECT_EQ(Execute(client, server, "open {" + braced + "}"), 0x8000u);
    EXPECT_EQ(Answer(bar.child, "no").substr(0, Question(braced).size()), Question(braced));
    // A command longer than the bar reads is acknowledged and refused, not cut.
    EXPECT_EQ(Execute(client, server, "open " + bar.folder + "\\" + std::string(1100, 'l') + ".pmpackage"), 0x8000u);
    EXPECT_TRUE(bar.WaitForLine("DDE command refused: longer than 1023 characters"));

    PostMessageA(server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(client), 0);
    ASSERT_TRUE(WaitForDde(WM_DDE_TERMINATE, 1));
    EXPECT_EQ(reinterpret_cast<HWND>(g_dde.back().from), server);
    GlobalDeleteAtom(application);
    GlobalDeleteAtom(topic);
    GlobalDeleteAtom(other);
    DestroyWindow(client);
}

TEST(InstanceProtocol, ScriptsRunOnlyForProgramsOfTheInstallation)
{
    RunningBar bar("scripts");
    ASSERT_TRUE(bar.window);
    // The probe in the test folder: dropped, with or without its window.
    ProcessResult outside = Probe("copydata PelmoraWndv10 4100 \"pelmora.Log('sent from outside')\" window");
    EXPECT_NE(outside.output.find("result=0"), std::string::npos) << outside.output;
    ProcessResult nowindow = Probe("copydata PelmoraWndv10 4100 \"pelmora.Log('sent without window')\"");
    EXPECT_NE(nowindow.output.find("result=0"), std::string::npos) << nowindow.output;
    // A copy of the probe inside the installation folder naming its window: run.
    const std::string inside = bar.folder + "\\tools\\pmprobe.exe";
    createDirectories(bar.folder + "\\tools");
    ASSERT_TRUE(CopyFileA((TestBinDir() + "\\pmprobe.exe").c_str(), inside.c_str(), FALSE));
    ProcessResult ran = pmtest::Run("\"" + inside + "\" copydata PelmoraWndv10 4100 \"pelmora.Log('sent from inside')\" window");
    EXPECT_NE(ran.output.find("result=0"), std::string::npos) << ran.output;
    EXPECT_TRUE(bar.WaitForLine("sent from inside"));
    EXPECT_FALSE(bar.HasLine("sent from outside"));
    EXPECT_FALSE(bar.HasLine("sent without window"));
    EXPECT_TRUE(bar.HasLine("Script request dropped: its sender is "));
    EXPECT_TRUE(bar.HasLine("Script request dropped: its sender names no window"));
    // Codes the bar does not know are answered 0.
    ProcessResult unknown = Probe("copydata PelmoraWndv10 5000 C:\\x.pmpackage");
    EXPECT_NE(unknown.output.find("result=0"), std::string::npos) << unknown.output;
}

namespace {

void PressShift(bool down)
{
    INPUT shift = {};
    shift.type = INPUT_KEYBOARD;
    shift.ki.wVk = VK_SHIFT;
    shift.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &shift, sizeof shift);
}

// Keeps pressing Shift while *flag is not 0.
DWORD WINAPI HoldShift(void* flag)
{
    while (*static_cast<volatile LONG*>(flag)) {
        PressShift(true);
        Sleep(2);
    }
    return 0;
}

}  // namespace

TEST(InstanceProtocol, ShiftWithCloseWritesTheMemoryReportAndTheBarStays)
{
    // The id of "close", as the bar's command manager numbers it.
    const std::string configPath = InstallDir() + "\\pelmora.xml";
    pm::CXmlNodePtr config;
    std::string error;
    ASSERT_TRUE(OpenXmlNode(config.Out(), configPath, error)) << error;
    comkit::ComPtr<CCommandManagerImpl> commands;
    commands.Attach(CCommandManagerImpl::Create());
    commands->Load(configPath, config, nullptr);
    INT close = 0;
    commands->GetCommandId(comkit::Bstr("close"), &close);
    ASSERT_NE(close, 0);

    // The key state is shared by the whole display: a focus change in another
    // program lets Shift go. So Shift is pressed again and again, and when the
    // bar closed anyway (without a report) the test tries again with a new bar.
    std::string text;
    bool stayed = false;
    for (int attempt = 0; attempt < 5 && text.empty(); ++attempt) {
        // The bar's temporary folder is a folder of this test.
        const std::string temp = ScratchDir("memstat-temp-" + std::to_string(attempt));
        char oldTmp[MAX_PATH] = "", oldTemp[MAX_PATH] = "";
        GetEnvironmentVariableA("TMP", oldTmp, MAX_PATH);
        GetEnvironmentVariableA("TEMP", oldTemp, MAX_PATH);
        SetEnvironmentVariableA("TMP", temp.c_str());
        SetEnvironmentVariableA("TEMP", temp.c_str());
        RunningBar bar("memstat-" + std::to_string(attempt));
        SetEnvironmentVariableA("TMP", oldTmp);
        SetEnvironmentVariableA("TEMP", oldTemp);
        ASSERT_TRUE(bar.window);
        // The bar's start-up shows and activates windows, which resets the
        // display's key state: press Shift only once it has settled.
        // (Its log is in the test's temporary folder, so the time is waited.)
        WaitForInputIdle(bar.child.process, 5000);
        Sleep(1500);

        // Shift is pressed again and again while the bar handles the command.
        volatile LONG holding = 1;
        HANDLE holder = CreateThread(nullptr, 0, HoldShift, const_cast<LONG*>(&holding), 0, nullptr);
        for (DWORD start = GetTickCount(); GetAsyncKeyState(VK_SHIFT) >= 0 && GetTickCount() - start < 2000;)
            Sleep(10);
        DWORD_PTR result = 0;
        SendMessageTimeoutA(bar.window, WM_HOTKEY, close, 0, SMTO_ABORTIFHUNG, 30000, &result);
        InterlockedExchange(const_cast<LONG*>(&holding), 0);
        WaitForSingleObject(holder, 5000);
        CloseHandle(holder);
        PressShift(false);
        const std::string report = temp + "\\pelmora1.memstat";
        if (FileExists(report))
            text = ReadText(report);
        Sleep(500);
        stayed = IsWindow(bar.window) && !bar.child.Wait(0);
    }
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("pelmora.exe "), std::string::npos);
    EXPECT_NE(text.find("Adresses: "), std::string::npos);
    EXPECT_NE(text.find("ADDRESS  SIZE     BASE     TYPE     -------------------- \r\n"), std::string::npos);
    EXPECT_NE(text.find("Total:   "), std::string::npos);
    EXPECT_TRUE(stayed);
}

TEST(InstanceProtocol, APackageOpenedThroughItsRegisteredCommandReachesTheBar)
{
    RunningBar bar("shell-open");
    ASSERT_TRUE(bar.window);
    Child reg;
    ASSERT_TRUE(StartPelmora(reg, bar.folder, "/regserver"));
    ASSERT_TRUE(reg.Wait(30000));
    char command[1024] = "";
    DWORD size = sizeof command;
    ASSERT_EQ(SHGetValueA(HKEY_CLASSES_ROOT, ".pmpackage\\shell\\open\\command", nullptr, nullptr, command, &size),
              ERROR_SUCCESS);
    // The shell puts the file in place of %1.
    const std::string package = bar.folder + "\\downloads\\Clock 2.pmpackage";
    std::string line = command;
    const size_t at = line.find("%1");
    ASSERT_NE(at, std::string::npos) << line;
    line.replace(at, 2, package);
    HANDLE opened = Start(line, bar.folder);
    ASSERT_TRUE(opened);
    EXPECT_EQ(Answer(bar.child, "no").substr(0, Question(package).size()), Question(package));
    EXPECT_EQ(WaitForSingleObject(opened, 30000), WAIT_OBJECT_0);
    CloseHandle(opened);
    Child unreg;
    ASSERT_TRUE(StartPelmora(unreg, bar.folder, "/unregserver"));
    EXPECT_TRUE(unreg.Wait(30000));
}
