#pragma once
// A plain parent window for control tests: it records what its children tell it.
#include <pmcontrols/pmcontrols.h>
#include <string>
#include <vector>

struct Notice {
    UINT_PTR id = 0;
    HWND from = nullptr;
    int code = 0;
    int row = 0;              // grid notifications
    std::string address;      // link notifications
    std::string text;
    BOOL opened = FALSE;
};

struct Command {
    int id;
    int code;
    HWND from;
};

class TestParent {
public:
    TestParent(int width = 400, int height = 300, bool visible = false);
    ~TestParent();
    HWND hwnd() const { return hwnd_; }
    // Creates a child control of the given class.
    HWND Child(const char* cls, int id, int x, int y, int w, int h, const char* text = "", DWORD style = 0,
               DWORD exStyle = 0);

    // When set, WM_PRINTCLIENT fills the client area with this colour, and with
    // printsChildren it then prints every child into the same DC as well.
    COLORREF printColour = CLR_NONE;
    bool printsChildren = false;
    int prints = 0;

    std::vector<Notice> notices;
    std::vector<Command> commands;
    void Clear()
    {
        notices.clear();
        commands.clear();
    }
    std::vector<int> Codes() const
    {
        std::vector<int> c;
        for (const Notice& n : notices) c.push_back(n.code);
        return c;
    }

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND hwnd_ = nullptr;
};

inline LPARAM Pt(int x, int y) { return MAKELPARAM(x, y); }
