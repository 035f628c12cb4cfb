#pragma once
// The user inside modal loops: a step run from a thread timer inside the next
// modal loop (a dialog, a property sheet, a menu), again every 100 ms until it
// answers true. After about 30 s the open menu and every dialog of the thread
// are cancelled, so a failing test cannot hang.
//
//   pmtest::User user([&] { HWND d = pmtest::FindDialog("Caption"); if (!d) return false; ...; return true; });
//   RunTheModalLoop();
//   EXPECT_TRUE(pmtest::User::Done());
#include <windows.h>
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>

namespace pmtest {

class User {
public:
    explicit User(std::function<bool()> action)
    {
        s_action = std::move(action);
        s_ticks = 0;
        m_timer = SetTimer(nullptr, 0, 100, Tick);
    }
    ~User()
    {
        KillTimer(nullptr, m_timer);
        s_action = nullptr;
    }
    static bool Done() { return !s_action; }

private:
    static BOOL CALLBACK CancelDialog(HWND w, LPARAM)
    {
        char name[32] = "";
        GetClassNameA(w, name, sizeof name);
        if (strcmp(name, "#32770") == 0)
            PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        if (!s_action)
            return;
        if (++s_ticks > 300) {
            ADD_FAILURE() << "the user's action never finished";
            s_action = nullptr;
            EndMenu();
            EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
            return;
        }
        std::function<bool()> action = s_action;
        if (action())
            s_action = nullptr;
    }
    static inline std::function<bool()> s_action;
    static inline int s_ticks = 0;
    UINT_PTR m_timer;
};

struct DialogSearch {
    std::string caption;
    HWND window;
    static BOOL CALLBACK Visit(HWND w, LPARAM param)
    {
        DialogSearch* f = reinterpret_cast<DialogSearch*>(param);
        char name[32] = "", text[256] = "";
        GetClassNameA(w, name, sizeof name);
        GetWindowTextA(w, text, sizeof text);
        if (strcmp(name, "#32770") == 0 && IsWindowVisible(w) && f->caption == text) {
            f->window = w;
            return FALSE;
        }
        return TRUE;
    }
};

// A visible dialog (or property sheet) of this thread with the caption, or null.
inline HWND FindDialog(const std::string& caption)
{
    DialogSearch found = {caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), DialogSearch::Visit, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

}  // namespace pmtest
