// Class registration and the one-colour fill.
#include <gtest/gtest.h>
#include "testparent.h"

namespace {

// Answers FALSE to every message, so the dialog manager applies its default handling and the test
// needs no dialog logic of its own.
INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

TEST(Controls, ClassesAreGlobalAndRegisteredOnce)
{
    EXPECT_TRUE(InitializeIControls());
    // Repeated calls must succeed too: the next test and the TestParent constructor call this
    // again in the same process.
    EXPECT_TRUE(InitializeIControls());
    for (const char* cls : {PMC_LINKCLASS, PMC_GRIDCLASS, PMC_COLORBUTTONCLASS}) {
        // Found by any module of the process, as dialog templates need them.
        WNDCLASSEXA wc = {sizeof(wc)};
        // The lookup names the test executable's module. The style check below matters because
        // CS_GLOBALCLASS is what lets a class be found from a module other than the one that
        // registered it.
        EXPECT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), cls, &wc)) << cls;
        EXPECT_TRUE(wc.style & CS_GLOBALCLASS) << cls;
    }
}

TEST(Controls, ADialogTemplateCreatesTheControls)
{
    InitializeIControls();
    // A dialog template in memory with one control of each class.
    std::vector<WORD> t(512, 0);
    size_t i = 0;
    // The index counts 16-bit words, so rounding it up to an even number gives a 32-bit boundary:
    // 27 becomes 28, and 26 stays.
    auto align = [&] { i = (i + 1) & ~size_t(1); };
    auto str = [&](const char* s) {
        while (*s) t[i++] = static_cast<WORD>(*s++);
        t[i++] = 0;
    };
    auto* dlg = reinterpret_cast<DLGTEMPLATE*>(&t[0]);
    dlg->style = WS_POPUP | DS_SETFONT;
    dlg->cdit = 3;
    dlg->cx = 200;
    dlg->cy = 120;
    // DLGTEMPLATE is 18 bytes, so the variable part starts at word 9. Three zero words bring the
    // index to 12, the point size to 13, and the 12 letters of the font name with their terminator
    // to 26.
    i = sizeof(DLGTEMPLATE) / 2;
    t[i++] = 0;  // menu
    t[i++] = 0;  // class
    t[i++] = 0;  // title
    // The point size and font name are read only because DS_SETFONT is in the style. That style
    // also makes the dialog send WM_SETFONT to its controls, which the WM_GETFONT check relies on.
    t[i++] = 8;
    str("MS Shell Dlg");
    const struct {
        const char* cls;
        WORD id;
        short y;
    } items[] = {{PMC_LINKCLASS, 246, 5}, {PMC_GRIDCLASS, 331, 30}, {PMC_COLORBUTTONCLASS, 341, 90}};
    for (const auto& it : items) {
        align();  // items start on a 32-bit boundary
        auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(&t[i]);
        item->style = WS_CHILD | WS_VISIBLE;
        item->x = 5;
        item->y = it.y;
        item->cx = 150;
        item->cy = 20;
        item->id = it.id;
        i += sizeof(DLGITEMTEMPLATE) / 2;
        str(it.cls);
        str("");
        // The count of creation data bytes closes each item; without it the next item would be
        // read from the wrong place.
        t[i++] = 0;
    }
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dlg, nullptr, NoDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    for (const auto& it : items) {
        HWND c = GetDlgItem(dialog, it.id);
        ASSERT_NE(c, nullptr) << it.cls;
        char cls[64] = "";
        GetClassNameA(c, cls, sizeof(cls));
        EXPECT_STREQ(cls, it.cls);
        EXPECT_NE(SendMessageA(c, WM_GETFONT, 0, 0), 0) << "the dialog font reached " << it.cls;
    }
    DestroyWindow(dialog);
}

TEST(Controls, FastRectangleFillsExactlyTheRectangle)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen DC because a new memory DC holds a monochrome
    // bitmap, which could not keep the probed colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 20, 20);
    HGDIOBJ old = SelectObject(dc, bmp);
    FastRectangle(dc, 0, 0, 20, 20, RGB(255, 255, 255));
    // An unusual background colour serves as a marker: the fill may use the DC's background colour
    // but has to put it back.
    SetBkColor(dc, RGB(1, 2, 3));
    FastRectangle(dc, 5, 6, 15, 16, RGB(200, 10, 20));
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3));
    // Right and bottom are exclusive. The fill from (5,6) to (15,16) covers x 5 to 14 and y 6 to
    // 15, so (14,15) is coloured while (15,10) and (10,16) stay white.
    const struct {
        int x, y;
        COLORREF c;
    } probes[] = {{5, 6, RGB(200, 10, 20)},  {14, 15, RGB(200, 10, 20)}, {10, 10, RGB(200, 10, 20)},
                  {4, 6, RGB(255, 255, 255)}, {15, 10, RGB(255, 255, 255)}, {10, 16, RGB(255, 255, 255)},
                  {10, 5, RGB(255, 255, 255)}};
    for (const auto& p : probes) EXPECT_EQ(GetPixel(dc, p.x, p.y), p.c) << p.x << "," << p.y;
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace
