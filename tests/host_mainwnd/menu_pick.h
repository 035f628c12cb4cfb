#pragma once
// Reads and closes a popup menu the code under test opens: a timer of the
// test thread fires inside the menu's own loop.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <string>
#include <vector>

// What a menu held while it was open, and how it was closed: the timer reads
// the open menu, then walks down to the item of the command (or presses
// Escape when none).
struct MenuPick {
    // Start the timer before the code opens the menu; kill it after.
    UINT_PTR Start()
    {
        current = this;
        return SetTimer(nullptr, 0, 200, OnTimer);
    }
    static void Stop(UINT_PTR timer)
    {
        KillTimer(nullptr, timer);
        current = nullptr;
    }

    static inline MenuPick* current = nullptr;
    ICommandManager* manager = nullptr;
    std::string pick;
    bool shown = false;
    int count = 0;  // menus that opened
    std::vector<std::string> texts;
    std::vector<int> ids;
    bool withImages = false;
    RECT where = {};  // the menu's window
    HMENU menu = nullptr;

    static BOOL CALLBACK FindShownMenu(HWND w, LPARAM found)
    {
        char name[16] = "";
        GetClassNameA(w, name, sizeof name);
        if (lstrcmpA(name, "#32768") != 0 || !IsWindowVisible(w))
            return TRUE;
        *reinterpret_cast<HWND*>(found) = w;
        return FALSE;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD)
    {
        MenuPick* self = current;
        HWND window = nullptr;
        EnumWindows(FindShownMenu, reinterpret_cast<LPARAM>(&window));
        if (!self || !window)
            return;
        const HMENU menu = reinterpret_cast<HMENU>(SendMessageA(window, MN_GETHMENU, 0, 0));
        if (menu == self->menu)
            return;  // answered already, still closing
        ++self->count;
        self->shown = true;
        GetWindowRect(window, &self->where);
        self->menu = menu;
        self->texts.clear();
        self->ids.clear();
        int steps = 0, target = -1;
        for (int i = 0; self->menu && i < GetMenuItemCount(self->menu); ++i) {
            MENUITEMINFOA info = {};
            char text[128] = "";
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING | MIIM_BITMAP | MIIM_DATA;
            info.dwTypeData = text;
            info.cch = sizeof text;
            GetMenuItemInfoA(self->menu, i, TRUE, &info);
            if (info.fType & MFT_SEPARATOR)
                continue;
            ++steps;
            self->texts.push_back(text);
            self->ids.push_back(int(info.wID));
            if (info.hbmpItem || (info.fType & MFT_OWNERDRAW))
                self->withImages = true;
            INT id = 0;
            if (!self->pick.empty() && self->manager->GetCommandId(comkit::Bstr(self->pick), &id) == S_OK &&
                id == int(info.wID))
                target = steps;
        }
        for (int i = 0; i < target; ++i)
            PostMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(window, WM_KEYDOWN, target > 0 ? VK_RETURN : VK_ESCAPE, 0);
    }
};
