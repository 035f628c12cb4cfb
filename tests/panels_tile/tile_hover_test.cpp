// Hover tracking of a tile group with the real mouse: the group's timer runs
// only while the mouse is over the group (or one of its panels), and the hover
// still follows the mouse there.
#include <gtest/gtest.h>
#include "tile_support.h"

using namespace tiletest;

namespace {

// Moves the mouse as a user would: a hardware move the window under it hears.
void MoveMouse(POINT p)
{
    SetCursorPos(p.x, p.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG(p.x * 65535LL / std::max(1, GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = LONG(p.y * 65535LL / std::max(1, GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

// Dispatches the messages of this thread until done() or the time is up;
// counts the timer messages that reach the window.
template <class Done>
bool Pump(HWND window, DWORD ms, int& timers, Done done)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && msg.hwnd == window) ++timers;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        Sleep(10);
    }
    return done();
}

POINT CentreOnScreen(HWND window, const RECT& r)
{
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(window, &p);
    return p;
}

}  // namespace

TEST(TileHover, TheTimerRunsOnlyWhileTheMouseIsOverTheGroup)
{
    Rig rig("tile-hover", "redpanel;greenpanel;bluepanel");
    CTilePanel* tile = rig.MakeTile("<panel class='tile'><panel class='redpanel'/><panel class='bluepanel'/></panel>");
    ASSERT_TRUE(tile);
    CTilePanel::Impl* impl = tile->GetImpl();
    HWND group = impl->GetHwnd();
    SetWindowPos(rig.owner, HWND_TOPMOST, 0, 0, 200, 400, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    UpdateWindow(rig.owner);
    const POINT away = {GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5};
    int timers = 0;

    // A new group with the mouse away does not wake up.
    MoveMouse(away);
    Pump(group, 700, timers, [] { return false; });
    EXPECT_EQ(0, timers);
    EXPECT_FALSE(impl->IsHoverTracking());
    EXPECT_EQ(-1, impl->GetHoverIndex());

    // Over a panel (a child window of the group) and over a caption strip of
    // the group itself, the hover follows the mouse.
    struct Case { const char* where; int tile; bool caption; } cases[] = {
        {"second panel", 1, false}, {"first caption", 0, true}, {"first panel", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const CTileInfoPtr t = impl->Tiles()[c.tile];
        RECT r = t->panelRect;
        if (c.caption) r = RECT{t->tileRect.left, t->tileRect.top, t->tileRect.right, t->panelRect.top};
        ASSERT_LT(r.top, r.bottom);
        MoveMouse(CentreOnScreen(group, r));
        timers = 0;
        EXPECT_TRUE(Pump(group, 5000, timers, [&] { return impl->GetHoverIndex() == c.tile; }))
            << "hover " << impl->GetHoverIndex();
        EXPECT_TRUE(impl->IsHoverTracking());
    }

    // Once the mouse has left, the hover goes and so does the timer.
    MoveMouse(away);
    EXPECT_TRUE(Pump(group, 5000, timers, [&] { return !impl->IsHoverTracking(); }));
    EXPECT_EQ(-1, impl->GetHoverIndex());
    timers = 0;
    Pump(group, 700, timers, [] { return false; });
    EXPECT_EQ(0, timers) << "timer messages with the mouse away";

    // A hover set from elsewhere (a drop, a highlight) with the mouse away
    // lasts until the group looks at the mouse once.
    impl->SetHover(2, 1);
    EXPECT_TRUE(Pump(group, 5000, timers, [&] { return impl->GetHoverIndex() == -1; }));
    EXPECT_TRUE(Pump(group, 5000, timers, [&] { return !impl->IsHoverTracking(); }));
}
