// pmprobe: drives a running program from end-to-end tests.
//
//   pmprobe start <program> [arguments...]     start it, print "pid=N", do not wait
//   pmprobe window <class> <timeout-ms>        wait for a shown top-level window of the class, print
//                                              "hwnd= rect=l,t,r,b style= exstyle= visible= layered= title="
//                                              (layered: the alpha of a layered window, else -1; exit 1: none)
//   pmprobe children <class> <timeout-ms>      the window's direct child windows, one line each:
//                                              "child class= id= rect=l,t,r,b visible= title=" (rectangles in the
//                                              window's client coordinates), then "count=N" (exit 1: no window)
//   pmprobe msgbox <caption> <timeout-ms> [ok|yes|no|cancel] [pid]
//                                              wait for a message box with the caption (of process
//                                              pid only, when given), print "text=<its text>" and
//                                              answer it (default ok)
//   pmprobe nowindow <class> <timeout-ms>      wait until no window of the class is left (exit 1: still there)
//   pmprobe wait <pid> <timeout-ms>            wait for a process, print "exit=N"
//   pmprobe copydata <class> <code> <text> [window]
//                                              send WM_COPYDATA (the text with its NUL) to the window, print
//                                              "result=N"; with "window" a window of the probe is the sender
//   pmprobe command <class> <id>               post WM_COMMAND id to the window
//   pmprobe close <class>                      post WM_CLOSE to the window
//   pmprobe screenshot <png>                   save the whole screen as a PNG picture
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "pmtest.h"

struct Search {
    const char* cls;
    const char* caption;
    DWORD pid;
    HWND found;
};

static BOOL CALLBACK Match(HWND h, LPARAM l)
{
    Search* s = reinterpret_cast<Search*>(l);
    char cls[64] = "", caption[256] = "";
    GetClassNameA(h, cls, sizeof cls);
    GetWindowTextA(h, caption, sizeof caption);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (lstrcmpA(cls, s->cls) == 0 && (!s->caption || lstrcmpA(caption, s->caption) == 0) &&
        (!s->pid || pid == s->pid)) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

static HWND FindWait(const char* cls, const char* caption, DWORD timeout, DWORD pid = 0)
{
    DWORD start = GetTickCount();
    for (;;) {
        Search s = {cls, caption, pid, nullptr};
        EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
        HWND h = s.found;
        if (h) return h;
        if (GetTickCount() - start >= timeout) return nullptr;
        Sleep(50);
    }
}

static std::string Text(HWND h)
{
    std::string buf(GetWindowTextLengthA(h) + 4096, '\0');
    buf.resize(GetWindowTextA(h, &buf[0], int(buf.size())));
    return buf;
}

static int LayeredAlpha(HWND h);

// Waits for a window of the class that is shown (a window is placed before it
// is shown, so its rectangle is then the one a user sees).
static int Window(const char* cls, DWORD timeout)
{
    DWORD start = GetTickCount();
    HWND h = FindWait(cls, nullptr, timeout);
    while (h && !IsWindowVisible(h) && GetTickCount() - start < timeout) {
        Sleep(50);
        h = FindWindowA(cls, nullptr);
    }
    if (!h) { printf("none\n"); return 1; }
    RECT rc;
    GetWindowRect(h, &rc);
    printf("hwnd=%p rect=%ld,%ld,%ld,%ld style=0x%08lx exstyle=0x%08lx visible=%d layered=%d title=%s\n",
           (void*)h, rc.left, rc.top, rc.right, rc.bottom, (unsigned long)GetWindowLongA(h, GWL_STYLE),
           (unsigned long)GetWindowLongA(h, GWL_EXSTYLE), IsWindowVisible(h) ? 1 : 0, LayeredAlpha(h),
           Text(h).c_str());
    return 0;
}

// The alpha a layered window was given, -1 when it is not layered or has none.
static int LayeredAlpha(HWND h)
{
    if (!(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_LAYERED)) return -1;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(h, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
    return alpha;
}

static BOOL CALLBACK PrintChild(HWND h, LPARAM l)
{
    HWND parent = reinterpret_cast<HWND>(l);
    if (GetParent(h) != parent) return TRUE;  // grandchildren are listed by their own parent
    char cls[256] = "";
    GetClassNameA(h, cls, sizeof cls);
    RECT rc;
    GetWindowRect(h, &rc);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
    printf("child class=%s id=%ld rect=%ld,%ld,%ld,%ld visible=%d title=%s\n", cls,
           (long)GetWindowLongA(h, GWL_ID), rc.left, rc.top, rc.right, rc.bottom, IsWindowVisible(h) ? 1 : 0,
           Text(h).c_str());
    return TRUE;
}

static int Children(const char* cls, DWORD timeout)
{
    HWND h = FindWait(cls, nullptr, timeout);
    if (!h) { printf("none\n"); return 1; }
    int count = 0;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++count;
    EnumChildWindows(h, PrintChild, reinterpret_cast<LPARAM>(h));
    printf("count=%d\n", count);
    return 0;
}

static int MsgBox(const char* caption, DWORD timeout, const char* answer, DWORD pid)
{
    HWND h = FindWait("#32770", caption, timeout, pid);
    if (!h) { printf("none\n"); return 1; }
    // The box gets its caption before its text and is shown once both are set.
    DWORD start = GetTickCount();
    while (IsWindow(h) && !IsWindowVisible(h) && GetTickCount() - start < timeout) Sleep(20);
    HWND text = GetDlgItem(h, 0xFFFF);
    printf("text=%s\n", text ? Text(text).c_str() : "");
    int id = IDOK;
    std::string a = answer ? answer : "ok";
    if (a == "yes") id = IDYES;
    else if (a == "no") id = IDNO;
    else if (a == "cancel") id = IDCANCEL;
    HWND button = GetDlgItem(h, id);
    if (button) PostMessageA(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
    else PostMessageA(h, WM_COMMAND, id, 0);
    return 0;
}

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc < 2) { fprintf(stderr, "usage: pmprobe verb ...\n"); return 2; }
    std::string verb = argv[1];
    if (verb == "start" && argc >= 3) {
        std::string cmd;
        for (int i = 2; i < argc; ++i) {
            if (i > 2) cmd += ' ';
            cmd += '"' + std::string(argv[i]) + '"';
        }
        STARTUPINFOA si = {sizeof si};
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
        printf("pid=%lu\n", (unsigned long)pi.dwProcessId);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return 0;
    }
    if (verb == "window" && argc >= 4) return Window(argv[2], strtoul(argv[3], nullptr, 10));
    if (verb == "children" && argc >= 4) return Children(argv[2], strtoul(argv[3], nullptr, 10));
    if (verb == "msgbox" && argc >= 4)
        return MsgBox(argv[2], strtoul(argv[3], nullptr, 10), argc > 4 ? argv[4] : nullptr,
                      argc > 5 ? strtoul(argv[5], nullptr, 10) : 0);
    if (verb == "nowindow" && argc >= 4) {
        DWORD start = GetTickCount(), timeout = strtoul(argv[3], nullptr, 10);
        while (FindWindowA(argv[2], nullptr)) {
            if (GetTickCount() - start >= timeout) return 1;
            Sleep(50);
        }
        return 0;
    }
    if (verb == "wait" && argc >= 4) {
        HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, strtoul(argv[2], nullptr, 10));
        if (!p) return 1;
        if (WaitForSingleObject(p, strtoul(argv[3], nullptr, 10)) != WAIT_OBJECT_0) { printf("running\n"); return 1; }
        DWORD code = 0;
        GetExitCodeProcess(p, &code);
        printf("exit=%lu\n", (unsigned long)code);
        return 0;
    }
    if (verb == "copydata" && argc >= 5) {
        HWND h = FindWindowA(argv[2], nullptr);
        if (!h) return 1;
        COPYDATASTRUCT cds;
        cds.dwData = strtoul(argv[3], nullptr, 10);
        cds.cbData = DWORD(strlen(argv[4]) + 1);
        cds.lpData = argv[4];
        HWND sender = argc >= 6 && std::string(argv[5]) == "window"
                          ? CreateWindowA("STATIC", "probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)
                          : nullptr;
        DWORD_PTR result = 0;
        SendMessageTimeoutA(h, WM_COPYDATA, (WPARAM)sender, (LPARAM)&cds, SMTO_ABORTIFHUNG, 10000, &result);
        if (sender) DestroyWindow(sender);
        printf("result=%lu\n", (unsigned long)result);
        return 0;
    }
    if (verb == "command" && argc >= 4) {
        HWND h = FindWindowA(argv[2], nullptr);
        return h && PostMessageA(h, WM_COMMAND, strtoul(argv[3], nullptr, 10), 0) ? 0 : 1;
    }
    if (verb == "close" && argc >= 3) {
        HWND h = FindWindowA(argv[2], nullptr);
        return h && PostMessageA(h, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (verb == "screenshot" && argc >= 3) return pmtest::SaveScreenshot(argv[2]) ? 0 : 1;
    fprintf(stderr, "pmprobe: unknown verb or missing arguments\n");
    return 2;
}
