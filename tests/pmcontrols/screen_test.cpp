// The three controls on a dialog-like window, on screen, for a screenshot.
#include <gtest/gtest.h>
#include "pmtest.h"
#include "testparent.h"

TEST(ControlsShot, DialogWithTheThreeControls)
{
    // The parent is created visible because the test reads real screen pixels later on.
    TestParent parent(460, 360, true);
    // Away from the screen's corner, where other tests' windows tend to appear.
    SetWindowPos(parent.hwnd(), HWND_TOPMOST, 700, 400, 0, 0, SWP_NOSIZE);
    SetForegroundWindow(parent.hwnd());
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    HWND link = parent.Child(PMC_LINKCLASS, 246, 10, 10, 430, 50,
                             "Pelmora shows small panels. Visit <a href=\"http://www.example.com\">the home page</a> "
                             "or <a href=\"mailto:support@example.com\">write to support</a>.\r\nFish &amp; chips "
                             "&lt;plain&gt; text stays plain.");
    SendMessageA(link, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    SendMessageA(link, VLM_SETLINKCOLOR, 0, RGB(0, 102, 204));

    HWND grid = parent.Child(PMC_GRIDCLASS, 331, 10, 70, 430, 160, "", WS_TABSTOP, WS_EX_CLIENTEDGE);
    SendMessageA(grid, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    GC_COLUMN c;
    // The mask names the members that are filled in, so the structure's other members need no
    // value here.
    c.mask = GCCF_TEXT | GCCF_WIDTH | GCCF_STYLE | GCCF_FORMAT;
    c.text = const_cast<char*>("Plug-in");
    c.width = 150;
    c.style = GCCS_CHECKBOXES;
    c.format = GCFMT_ENDELLIPSIS | GCFMT_VCENTER;
    // The returned column identifier is kept, since the items below address their column by it and
    // not by position.
    int c1 = static_cast<int>(SendMessageA(grid, GCM_INSERTCOLUMN, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&c)));
    // The structure is used again: mask and format carry over, while the style is cleared so that
    // the second column gets no check boxes.
    c.text = const_cast<char*>("Path");
    c.width = 400;
    c.style = 0;
    int c2 = static_cast<int>(SendMessageA(grid, GCM_INSERTCOLUMN, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&c)));
    const char* names[] = {"Clock", "Weather", "Notes", "Performance", "Mail checker"};
    int rows[5];
    for (int i = 0; i < 5; ++i) {
        GC_ROW r;
        r.mask = GCRF_PARAM;
        r.lParam = i;
        rows[i] = static_cast<int>(SendMessageA(grid, GCM_INSERTROW, static_cast<WPARAM>(GC_LAST), reinterpret_cast<LPARAM>(&r)));
        GC_ITEM it;
        it.row = rows[i];
        it.column = c1;
        it.mask = GCIF_TEXT | GCIF_STATE;
        it.stateMask = GCIS_CHECKED;
        // Even indexes are checked, so Clock, Notes and Mail checker get a tick while Weather and
        // Performance do not.
        it.state = i % 2 ? 0 : GCIS_CHECKED;
        it.text = const_cast<char*>(names[i]);
        SendMessageA(grid, GCM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
        std::string path = std::string("C:\\Program Files\\Pelmora\\plugins\\") + names[i] + ".pmplugin";
        // The same item structure now addresses the second column of the same row. The mask drops
        // GCIF_STATE, so the check state left in it from the first call is not applied here.
        it.column = c2;
        it.mask = GCIF_TEXT;
        // The item takes a writable char pointer, hence the address of the first character. The
        // string lives until the end of this loop pass, which is after SendMessageA has returned.
        it.text = &path[0];
        SendMessageA(grid, GCM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
    }
    SetFocus(grid);
    SendMessageA(grid, GCM_SELECTROW, rows[1], 1);

    HWND colour = parent.Child(PMC_COLORBUTTONCLASS, 341, 10, 245, 90, 26, "", WS_TABSTOP);
    SendMessageA(colour, CCBM_SETDEFAULTCOLOR, 0, RGB(255, 255, 255));
    SendMessageA(colour, CCBM_SETCOLOR, 0, RGB(220, 40, 40));
    // This second button gets a colour but no default colour, so the picture shows both set-ups
    // side by side.
    HWND plain = parent.Child(PMC_COLORBUTTONCLASS, 342, 110, 245, 90, 26, "", WS_TABSTOP);
    SendMessageA(plain, CCBM_SETCOLOR, 0, RGB(30, 160, 60));

    UpdateWindow(parent.hwnd());
    // UpdateWindow paints just the parent at once. The child controls get their own paint
    // messages, so the queue has to run before the picture is taken.
    pmtest::Pump(500);
    const std::string png = pmtest::BuildDir() + "\\pmcontrols_dialog.png";
    // A picture left by an earlier run would let the existence check pass without a new one being
    // written.
    DeleteFileA(png.c_str());
    ASSERT_TRUE(pmtest::SaveScreenshot(png, parent.hwnd()));
    EXPECT_TRUE(pmtest::FileExists(png));

    // The screen shows what the controls drew: the colour button's swatch.
    RECT r;
    // Window coordinates relative to the screen match the desktop DC read below. The probe lies 20
    // pixels from the left edge and halfway down the button.
    GetWindowRect(colour, &r);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, r.left + 20, (r.top + r.bottom) / 2), RGB(220, 40, 40));
    ReleaseDC(nullptr, screen);
}

namespace {

// Cancels the colour dialog once it shows.
bool g_dialogSeen = false;
// Called once for each top-level window of the thread. The class #32770 is the system's dialog
// class, and the visibility test waits until the dialog is really shown.
BOOL CALLBACK CancelDialog(HWND w, LPARAM)
{
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof(cls));
    if (strcmp(cls, "#32770") == 0 && IsWindowVisible(w)) {
        g_dialogSeen = true;
        // Posted and not sent, so the timer callback returns first and the dialog handles the
        // cancel from its own message loop.
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
    }
    // TRUE lets the enumeration go on to the next window.
    return TRUE;
}
// Runs on the test's own thread, because timer messages are dispatched by the modal dialog's loop.
// That is why the current thread id finds the dialog.
void CALLBACK LookForDialog(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0); }

}  // namespace

// The real colour dialog opens over the button's window; cancelling it keeps the colour.
TEST(ControlsShot, TheColourDialogOpensAndCancels)
{
    TestParent parent(200, 100, true);
    HWND button = parent.Child(PMC_COLORBUTTONCLASS, 341, 10, 10, 90, 24);
    SendMessageA(button, CCBM_SETCOLOR, 0, RGB(1, 2, 3));
    // The flag is global because the timer callback has no parameter for a test object, so it must
    // be reset before use.
    g_dialogSeen = false;
    // The timer has to run before the click, because BM_CLICK does not return while the modal
    // dialog is open. With no window given, SetTimer picks the id itself, and KillTimer needs that
    // returned value.
    UINT_PTR timer = SetTimer(nullptr, 0, 200, LookForDialog);
    SendMessageA(button, BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_dialogSeen);
    EXPECT_EQ(SendMessageA(button, CCBM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(1, 2, 3)));
    // A cancelled dialog must not tell the parent about a colour change, so no WM_COMMAND may have
    // been recorded.
    EXPECT_TRUE(parent.commands.empty());
}
