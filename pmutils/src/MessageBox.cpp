// The one place message boxes and window animations go through, and the
// message box with a show-again check box.
#include <pmutils/MessageBox.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include <cstdio>

namespace {

MessageBoxHandler& Handler() {
    // Allocated once and not destroyed, so message boxes still work while static objects are being
    // torn down at exit.
    static MessageBoxHandler* h = new MessageBoxHandler;
    return *h;
}

AnimateHandler& Animator() {
    static AnimateHandler* h = new AnimateHandler;
    return *h;
}

// The file follows the current settings folder, so answers kept under one folder are not seen
// after a switch to another.
std::string AnswersFile() { return pathAddBackslash(getCurrentSettingsPath()) + "showagain.ini"; }
const char kSection[] = "answers";

// The check box added to a real message box on this thread.
struct CheckState {
    HHOOK hook = nullptr;
    HWND box = nullptr;
    HWND check = nullptr;
    HHOOK watch = nullptr;
    const char* text = nullptr;
    bool checked = false;
};
// Hook procedures get no user pointer, so they find the state of the current box here. Null while
// no box with a check box is showing on this thread.
thread_local CheckState* t_check = nullptr;

// Sees the messages sent to the box: the check box is read when it is clicked
// and when the box is destroyed.
LRESULT CALLBACK WatchProc(int code, WPARAM wParam, LPARAM lParam) {
    CheckState* s = t_check;
    if (code == HC_ACTION && s && s->check) {
        const CWPSTRUCT* m = (const CWPSTRUCT*)lParam;
        // This hook runs before the box handles the message. An automatic check box has already
        // toggled when it sends WM_COMMAND, and on WM_DESTROY the children still exist, so both
        // reads see the current state. The BM_GETCHECK sent here goes to the check box and not to
        // the box, so it does not come back into this branch.
        if (m->hwnd == s->box && (m->message == WM_COMMAND || m->message == WM_DESTROY) && IsWindow(s->check))
            s->checked = SendMessageA(s->check, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    return CallNextHookEx(s ? s->watch : nullptr, code, wParam, lParam);
}

void AddCheckBox(HWND box) {
    t_check->box = box;  // first: what follows activates the box again
    RECT wr, cr;
    GetWindowRect(box, &wr);
    // Measured before the box grows, so the old client bottom is where the added strip begins.
    // With a bottom of 120, the strip reaches 148 and the check box takes 122 to 144.
    GetClientRect(box, &cr);
    HFONT font = (HFONT)SendMessageA(box, WM_GETFONT, 0, 0);
    const int extra = 28;
    SetWindowPos(box, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top + extra, SWP_NOMOVE | SWP_NOZORDER);
    HWND check = CreateWindowExA(0, "BUTTON", t_check->text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 12,
                                 cr.bottom + 2, cr.right - 24, 22, box, (HMENU)(INT_PTR)0x7F01,
                                 (HINSTANCE)GetWindowLongPtrA(box, GWLP_HINSTANCE), nullptr);
    if (font) SendMessageA(check, WM_SETFONT, (WPARAM)font, FALSE);
    // Stored last; until then WatchProc ignores the messages that creating the control causes.
    t_check->check = check;
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    CheckState* s = t_check;
    if (s) {
        // The first dialog activated on the thread, recognised by the system's dialog class, is
        // taken to be the message box. Once box is set, later activations change nothing.
        if (code == HCBT_ACTIVATE && !s->box) {
            char cls[16] = "";
            GetClassNameA((HWND)wParam, cls, sizeof cls);
            if (lstrcmpA(cls, "#32770") == 0) AddCheckBox((HWND)wParam);
        }
    }
    return CallNextHookEx(s ? s->hook : nullptr, code, wParam, lParam);
}

int RealBox(CMessageBoxRequest& r) {
    // Without a check box no hooks are needed, and r.checked keeps the value it came with.
    if (r.checkText.empty())
        return MessageBoxA(r.owner, r.text.c_str(), r.caption.empty() ? nullptr : r.caption.c_str(), r.type);
    CheckState state;
    state.text = r.checkText.c_str();
    // The previous state is put back afterwards, so a box opened from within another box's message
    // loop does not cut the outer one off from its state.
    CheckState* outer = t_check;
    t_check = &state;
    state.hook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    state.watch = SetWindowsHookExA(WH_CALLWNDPROC, WatchProc, nullptr, GetCurrentThreadId());
    int answer = MessageBoxA(r.owner, r.text.c_str(), r.caption.empty() ? nullptr : r.caption.c_str(), r.type);
    // Both hooks go before state leaves scope, as their procedures reach it through t_check.
    if (state.hook) UnhookWindowsHookEx(state.hook);
    if (state.watch) UnhookWindowsHookEx(state.watch);
    t_check = outer;
    r.checked = state.checked;
    return answer;
}

int Show(CMessageBoxRequest& r) {
    MessageBoxHandler h = Handler();  // a copy: the handler may replace itself
    if (h) return h(r);
    return RealBox(r);
}

}  // namespace

// Returns the previous handler so that it can be put back. Setting an empty handler brings back
// the real message box.
MessageBoxHandler SetMessageBoxHandler(const MessageBoxHandler& handler) {
    MessageBoxHandler old = Handler();
    Handler() = handler;
    return old;
}

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    CMessageBoxRequest r;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.type = type;
    return Show(r);
}

// Zero means that nothing is kept. It cannot be mistaken for an answer because the button ids
// begin at 1 (IDOK).
int GetShowAgainAnswer(const std::string& key) {
    if (key.empty()) return 0;
    return (int)GetPrivateProfileIntA(kSection, key.c_str(), 0, AnswersFile().c_str());
}

void ForgetShowAgain(const std::string& key) {
    // Writing a null value deletes the key.
    if (!key.empty()) WritePrivateProfileStringA(kSection, key.c_str(), nullptr, AnswersFile().c_str());
}

int MessageBoxWShowAgain(HWND owner, const std::string& text, const std::string& caption, UINT type,
                         const std::string& checkText, const std::string& key, int remember) {
    int kept = GetShowAgainAnswer(key);
    // A kept answer is returned without showing a box or asking the handler.
    if (kept) return kept;
    CMessageBoxRequest r;
    r.owner = owner;
    r.text = text;
    r.caption = caption;
    r.type = type;
    r.checkText = checkText.empty() ? std::string("Do not show this again") : checkText;
    int answer = Show(r);
    // With remember at 0 any answer is kept; otherwise just that one. With remember at IDYES (6),
    // a ticked box answered No (7) is not stored, so the question comes again. An answer of 0
    // means the box failed.
    if (r.checked && answer > 0 && !key.empty() && (remember == 0 || answer == remember)) {
        std::string file = AnswersFile();
        // Writing a profile string creates the file but not its folder.
        createDirectories(removeFileName(file));
        if (!WritePrivateProfileStringA(kSection, key.c_str(), std::to_string(answer).c_str(), file.c_str()))
            PMLOG << "Cannot keep the answer of " << key << " in " << file << logend;
    }
    return answer;
}

AnimateHandler SetAnimateHandler(const AnimateHandler& handler) {
    AnimateHandler old = Animator();
    Animator() = handler;
    return old;
}

// Same pattern as Show: an installed handler replaces the animation entirely and its result is
// returned.
BOOL AnimateWindowSeam(HWND window, DWORD time, DWORD flags) {
    AnimateHandler h = Animator();
    if (h) {
        CAnimateRequest r = {window, time, flags};
        return h(r);
    }
    return AnimateWindow(window, time, flags);
}
