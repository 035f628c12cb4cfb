// What the groups share, on real windows: the Rename dialog, the drop marker
// drawn straight onto the screen while a panel is dragged over a group, and
// the class icon in a caption strip with the skin's margins.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <pmutils/DragDrop.h>
#include "CaptionIcons.h"
#include "Graphics.h"
#include "PanelDrag.h"
#include "RenamePanelDlg.h"
#include "tile_support.h"
#include "pmtest.h"

using namespace tiletest;

namespace {

// What the user does in the Rename dialog, from a timer inside its loop.
struct RenameUser {
    // SetTimer's callback gets no user data, so the test hands its RenameUser over through this
    // pointer. It is set before the timer starts and cleared once the dialog call has returned;
    // while it is null, OnTimer does nothing.
    static RenameUser* current;
    int button = IDOK;
    std::string typed;
    std::string shownText;  // what the edit box held when the dialog came up
    bool seen = false;

    // Callback for EnumThreadWindows. "#32770" is the window class of the system's dialogs. The
    // first visible one goes into the HWND that found points to, and FALSE ends the search; if
    // none matches, that HWND keeps its null.
    static BOOL CALLBACK FindDialog(HWND w, LPARAM found)
    {
        char cls[16] = "";
        GetClassNameA(w, cls, sizeof cls);
        if (lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(w)) {
            *reinterpret_cast<HWND*>(found) = w;
            return FALSE;
        }
        return TRUE;
    }
    // Runs inside the dialog's own message loop, because ShowRenamePanelDialog does not return
    // until the dialog is over. A tick that finds no visible dialog returns with the timer still
    // running, so the next one tries again.
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
    {
        HWND dialog = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
        RenameUser* self = current;
        if (!dialog || !self)
            return;
        // Killed before the dialog is touched, so that the text is read and the button pressed
        // once. A second tick would read back the text typed by the first.
        KillTimer(nullptr, id);
        self->seen = true;
        char text[256] = "";
        // Control 291 is the edit box. It is read before the typed text replaces its content, as
        // shownText must hold what the dialog itself put there.
        GetDlgItemTextA(dialog, 291, text, sizeof text);
        self->shownText = text;
        SetDlgItemTextA(dialog, 291, self->typed.c_str());
        // Posted rather than sent, so that this callback returns before the dialog handles the
        // button and closes.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(self->button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, self->button)));
    }
};
RenameUser* RenameUser::current = nullptr;

// A popup window of one colour at a place of the screen, above the others.
HWND ColourWindow(int x, int y, int cx, int cy, COLORREF colour)
{
    // The window class is registered on the first call and kept for the rest of the process; later
    // calls reuse it.
    static const char* cls = nullptr;
    if (!cls) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GroupHelpersColour";
        RegisterClassA(&wc);
        cls = wc.lpszClassName;
    }
    HWND w = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, "", WS_POPUP, x, y, cx, cy, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // The brush belongs to the class, not to this one window. UpdateWindow below paints the window
    // at once, while its own colour is set, so the backdrop is already on the screen when the next
    // call changes the brush.
    SetClassLongPtrA(w, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(CreateSolidBrush(colour)));
    ShowWindow(w, SW_SHOWNOACTIVATE);
    UpdateWindow(w);
    return w;
}

// Reads from the DC of the whole screen, in screen coordinates. It therefore sees what is drawn
// over a window from outside, which the window's own content would not show.
COLORREF ScreenPixel(int x, int y)
{
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

// The colour that inverting a pixel leaves: RGB(0, 128, 0) becomes RGB(255, 127, 255). Inverting
// twice gives the first colour back, which is why a line drawn this way must not be drawn or
// erased once too often.
COLORREF Inverted(COLORREF c)
{
    return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

}  // namespace

// The typed text "Mail" is the same in all three cases, so the caption afterwards depends on the
// button alone: OK takes it, button 266 empties the caption, and Cancel leaves the old one.
TEST(GroupHelpers, RenameDialogOkDefaultAndCancel)
{
    auto translator = paneltest::MakeTranslator();
    paneltest::OwnerWindow owner;
    struct Case {
        int button;
        bool answer;
        const char* caption;  // afterwards
    } cases[] = {
        {IDOK, true, "Mail"},
        {266, true, ""},  // "Default": the panel's own caption shows again
        {IDCANCEL, false, "Old caption"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        RenameUser user;
        user.button = c.button;
        user.typed = "Mail";
        RenameUser::current = &user;
        std::string caption = "Old caption";
        // Emptied for each case, so that the comparison at the end of the loop sees the dialogs of
        // this round and no earlier ones.
        translator->dialogs.clear();
        // Has to start before the dialog, since the next call blocks. Without a window the system
        // picks the timer's id, and that returned id is what KillTimer needs.
        const UINT_PTR timer = SetTimer(nullptr, 0, 100, RenameUser::OnTimer);
        const bool answer = ShowRenamePanelDialog(owner.hwnd, translator.Get(), caption);
        // OnTimer normally has killed it already. This one matters when the call returns without a
        // dialog having been found, as a late tick could otherwise meet the next case's user.
        KillTimer(nullptr, timer);
        RenameUser::current = nullptr;
        ASSERT_TRUE(user.seen) << "the dialog never showed";
        EXPECT_EQ("Old caption", user.shownText);
        EXPECT_EQ(c.answer, answer);
        EXPECT_EQ(c.caption, caption);
        EXPECT_EQ(std::vector<std::string>{"RenamePanel"}, translator->dialogs);
    }
}

TEST(GroupHelpers, DropMarkerIsDrawnOnTheScreenAndErasedAgain)
{
    const COLORREF ground = RGB(0, 0, 128), panel = RGB(0, 128, 0), arrow = RGB(192, 32, 32);
    // The backdrop reaches 40 pixels past the window on the left and right, so the arrows outside
    // the window land on a known colour.
    HWND backdrop = ColourWindow(360, 280, 280, 160, ground);
    HWND window = ColourWindow(400, 300, 200, 100, panel);
    pmtest::Pump(200);
    // Both colours must be visible before anything is drawn; if another window covered the place,
    // the later pixel checks would say nothing about the marker.
    ASSERT_EQ(panel, ScreenPixel(500, 350));
    ASSERT_EQ(ground, ScreenPixel(390, 350));

    // 200 is the width of the window the marker goes over. A position of -1 means that no marker
    // is on the screen.
    std::shared_ptr<CDragIndicator> marker = CDragIndicator::Create(200);
    EXPECT_EQ(-1, marker->GetPosition());
    // What the screen shows at the marker's places: the line across the
    // window, the arrows' tips 13 pixels outside it, what lies beyond.
    auto expectMarkerAt = [&](int y, bool shown) {
        // Marker positions count from the window's top, which is at screen row 300: position 50 is
        // row 350.
        const int Y = 300 + y;
        // Columns 400 and 599 are the window's first and last, so the line must span its full
        // width. It is three rows thick, Y - 1 to Y + 1, and the rows at Y - 2 and Y + 2 stay
        // untouched.
        for (int x : {400, 500, 599})
            for (int dy : {-1, 0, 1})
                EXPECT_EQ(shown ? Inverted(panel) : panel, ScreenPixel(x, Y + dy)) << x << "," << y + dy;
        EXPECT_EQ(panel, ScreenPixel(500, Y - 2));
        EXPECT_EQ(panel, ScreenPixel(500, Y + 2));
        // The tips are 13 pixels from the window's outermost columns: 400 - 13 = 387 and 599 + 13
        // = 612.
        EXPECT_EQ(shown ? arrow : ground, ScreenPixel(387, Y)) << "left arrow";
        EXPECT_EQ(shown ? arrow : ground, ScreenPixel(612, Y)) << "right arrow";
        EXPECT_EQ(ground, ScreenPixel(398, Y - 5)) << "beside the left arrow's tip";
        EXPECT_EQ(ground, ScreenPixel(600, Y)) << "between the line and the right arrow";
    };
    marker->Draw(window, 50);
    EXPECT_EQ(50, marker->GetPosition());
    expectMarkerAt(50, true);
    // An inverted line drawn a second time at the same place would vanish, so this call must leave
    // the screen alone.
    marker->MoveTo(window, 50);  // the same place: nothing drawn again
    expectMarkerAt(50, true);
    marker->MoveTo(window, 70);
    EXPECT_EQ(70, marker->GetPosition());
    expectMarkerAt(50, false);
    expectMarkerAt(70, true);
    marker->Erase(window);
    EXPECT_EQ(-1, marker->GetPosition());
    expectMarkerAt(70, false);
    // A second inversion here would bring the line back at 70 instead of removing it.
    marker->Erase(window);  // erased already: the screen stays as it is
    expectMarkerAt(70, false);
    marker.reset();
    DestroyWindow(window);
    DestroyWindow(backdrop);
}

// The dragged data names the first tile, and the marker is still expected at that tile's own
// edges, where a drop would leave the order as it is.
TEST(GroupHelpers, TileShowsPlacesAndHidesTheDropMarker)
{
    Rig rig("helpers-marker", "redpanel;greenpanel");
    SetWindowPos(rig.owner, HWND_TOPMOST, 300, 200, 200, 400, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    CTilePanel* tile = rig.MakeTile("<panel class='tile'><panel class='redpanel'/><panel class='greenpanel'/></panel>");
    ASSERT_TRUE(tile);
    CTilePanel::Impl* impl = tile->GetImpl();
    pmtest::Pump(200);
    IDropTarget* target = impl->GetDropTarget();
    ASSERT_TRUE(target);
    // Tile rectangles are in client coordinates, like the marker's position, while the drop target
    // takes screen points; screenPoint converts between them.
    const RECT first = impl->Tiles()[0]->tileRect, second = impl->Tiles()[1]->tileRect;
    auto screenPoint = [&](int y) {
        POINT p = {20, y};
        ClientToScreen(impl->GetHwnd(), &p);
        return POINTL{p.x, p.y};
    };
    CDataObject* data = new CDataObject();
    data->CacheData(GetPanelClipboardFormat(), TextToGlobal(PanelDragText(*impl->Tiles()[0]->wrapper)));

    struct Case {
        const char* what;
        int y;         // where the cursor is over the group
        int markerY;   // where the marker is then
    } moves[] = {
        {"upper half of the second tile", second.top + 2, second.top},
        {"lower half of the first tile", first.bottom - 2, second.top},
        {"upper half of the first tile", first.top + 2, first.top},
        {"lower half of the last tile", second.bottom - 2, second.bottom},
    };
    // The effect is passed in and out: it holds what the source allows before the call and the
    // target's answer after it. That is why it is set anew before each call that takes it.
    DWORD effect = DROPEFFECT_MOVE;
    ASSERT_EQ(S_OK, target->DragEnter(data, 0, screenPoint(moves[0].y), &effect));
    EXPECT_EQ(moves[0].markerY, impl->GetDropMarkerY());
    for (const Case& c : moves) {
        effect = DROPEFFECT_MOVE;
        target->DragOver(0, screenPoint(c.y), &effect);
        EXPECT_EQ(c.markerY, impl->GetDropMarkerY()) << c.what;
    }
    target->DragLeave();
    EXPECT_EQ(-1, impl->GetDropMarkerY());

    // A locked bar takes no drops: no marker at all.
    rig.settings->ints[LOCK_WINDOW] = 1;
    // Starts as MOVE again, so the NONE expected below can only be the target's refusal.
    effect = DROPEFFECT_MOVE;
    target->DragEnter(data, 0, screenPoint(moves[0].y), &effect);
    EXPECT_EQ(DWORD(DROPEFFECT_NONE), effect);
    EXPECT_EQ(-1, impl->GetDropMarkerY());
    target->DragLeave();
    data->Release();
}

TEST(GroupHelpers, CaptionIconTakesTheSkinsMarginsAndIsPaintedThere)
{
    Rig rig("helpers-icons", "redpanel");
    pm::CSkinManagerPtr skins(rig.skins);
    // A class with a red square for its icon.
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
    {
        HDC screen = GetDC(nullptr);
        HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16), mask = CreateBitmap(16, 16, 1, 1, nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, colour);
        RECT square = {0, 0, 16, 16};
        HBRUSH red = CreateSolidBrush(RGB(220, 0, 0));
        FillRect(dc, &square, red);
        DeleteObject(red);
        SelectObject(dc, mask);
        PatBlt(dc, 0, 0, 16, 16, BLACKNESS);  // opaque everywhere
        // A bitmap must not be selected into a DC when it is handed to the image list, so the
        // original one goes back in first.
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        // The image list copies both bitmaps, so they can be deleted straight away.
        ImageList_Add(images, colour, mask);
        DeleteObject(colour);
        DeleteObject(mask);
    }
    ASSERT_TRUE(rig.manager->RegisterPanelClass("iconpanel", "Icon", "", images, "0", "Tests", "", "", "", 0, 0));
    // From here on the test holds no image list, so the icon calls below depend on what the
    // registration kept.
    ImageList_Destroy(images);
    CPanelWrapper grouped(std::string(), "IconPanel", 0, 101, nullptr, nullptr);
    CPanelWrapper plain(std::string(), "redpanel", 0, 102, nullptr, nullptr);
    // The blue skin puts the icon 2 pixels down and 4 in from the right.
    const RECT caption = {10, 20, 200, 40};
    // Starts with the opposite of the expected answer, so that a call which never wrote it would
    // fail.
    bool right = false;
    // Worked out for a 16 by 16 icon: right edge 200 - 4 = 196, left 196 - 16 = 180, top 20 + 2 =
    // 22, bottom 22 + 16 = 38.
    const RECT icon = GetPanelIconRect(caption, rig.manager.get(), skins, &right);
    const RECT expected = {180, 22, 196, 38};
    EXPECT_TRUE(EqualRect(&expected, &icon)) << icon.left << "," << icon.top << "," << icon.right << "," << icon.bottom;
    EXPECT_TRUE(right);

    // The rectangle includes its left and top edges and excludes the right and bottom ones: (195,
    // 37) is its last pixel, while 196 and 38 are outside.
    struct Hit { POINT p; bool in; } hits[] = {
        {{180, 22}, true},  {{195, 37}, true},  {{179, 30}, false},
        {{196, 30}, false}, {{185, 21}, false}, {{185, 38}, false},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(h.in, HitTestPanelIcon(caption, rig.manager.get(), skins, h.p)) << h.p.x << "," << h.p.y;

    HICON stackIcon = GetPanelIcon(rig.manager.get(), grouped);
    EXPECT_TRUE(stackIcon) << "the class's icon, found whatever the case of its name";
    // The returned icon belongs to the caller, who must destroy it.
    if (stackIcon)
        DestroyIcon(stackIcon);
    EXPECT_FALSE(GetPanelIcon(rig.manager.get(), plain)) << "a class registered without one";

    // Painted: the class's icon inside its rectangle and nothing outside; a
    // class without an icon paints nothing.
    struct Paint { CPanelWrapper* wrapper; bool painted; } paints[] = {{&grouped, true}, {&plain, false}};
    for (const Paint& p : paints) {
        SCOPED_TRACE(p.wrapper->GetClass());
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made from the screen's DC, because a bitmap compatible with a fresh memory DC would be
        // monochrome and lose the colours.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 220, 60);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // A colour the red icon does not contain, so each pixel that differs from it counts as
        // painted.
        const COLORREF ground = RGB(255, 0, 255);
        HBRUSH brush = CreateSolidBrush(ground);
        RECT all = {0, 0, 220, 60};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        {
            // The block ends the graphics object's life before the pixels are read and the DC is
            // deleted.
            pm::CGraphicsPtr graphics = CreateGraphicsPtr(dc);
            bool flag = false;
            // The rectangle comes back at the same place for the class without an icon too,
            // although nothing is painted there.
            const RECT drawn = DrawPanelIcon(-1, rig.manager.get(), skins, graphics, *p.wrapper, caption, &flag);
            EXPECT_EQ(icon.left, drawn.left);
            EXPECT_EQ(icon.top, drawn.top);
        }
        int inside = 0, outside = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 220; ++x) {
                if (GetPixel(dc, x, y) == ground)
                    continue;
                const POINT pt = {x, y};
                ++(PtInRect(&icon, pt) ? inside : outside);
            }
        // Some painted pixel inside is enough here, but a single one outside fails the test.
        EXPECT_EQ(p.painted, inside > 0);
        EXPECT_EQ(0, outside);
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
}
