// "vkChooseColorButton": a push button that shows a colour and lets the user pick one.
#include "internal.h"
#include <pmutils/Log.h>
#include <pmutils/SystemLibrary.h>
#include <commdlg.h>

namespace {

// Static, so custom colours the user defines in one dialog are offered again in the next; the
// buttons of the process share this table. The dialog reads and writes 16 entries through the
// pointer, so the array must keep that size.
COLORREF g_custom[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                         RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                         RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                         RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};

// The colour dialog of the common dialogs, loaded when it is first shown.
decltype(&::ChooseColorA) ColorDialog()
{
    // Initialised once: a failed load is remembered as null as well, so later calls neither load
    // nor log again.
    static const decltype(&::ChooseColorA) choose = [] {
        decltype(&::ChooseColorA) f = nullptr;
        if (!bindFunction(loadSystemLibrary("comdlg32.dll"), f, "ChooseColorA"))
            PMLOG << "The colour dialog cannot be shown: comdlg32.dll cannot be loaded" << logend;
        return f;
    }();
    return choose;
}

// On cancel, or when the dialog cannot be loaded, this returns FALSE and leaves *color alone; Act
// then drops the whole operation.
BOOL DefaultChooser(HWND owner, COLORREF* color, COLORREF defaultColor)
{
    // The default colour is offered as the first custom colour.
    if (defaultColor != CLR_NONE) g_custom[0] = defaultColor & 0xFFFFFF;
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = owner;
    // The mask clears the top byte, which in a COLORREF is not part of red, green or blue.
    cc.rgbResult = *color & 0xFFFFFF;
    cc.lpCustColors = g_custom;
    cc.Flags = CC_RGBINIT | CC_ANYCOLOR | CC_FULLOPEN;
    auto choose = ColorDialog();
    if (!choose || !choose(&cc)) return FALSE;
    *color = cc.rgbResult;
    return TRUE;
}

// One chooser for the buttons of the whole process. SetColorChooser replaces null by
// DefaultChooser, so Act can call it without a check.
PmColorChooser g_chooser = DefaultChooser;

enum Part { kNone = 0, kMain = 1, kDefault = 2 };

struct ColorButton {
    HWND hwnd = nullptr;
    COLORREF color = RGB(0, 0, 0);
    COLORREF defaultColor = CLR_NONE;
    HFONT font = nullptr;  // kept for WM_GETFONT; the button shows no text
    int pressed = kNone;  // the part the mouse went down on
    bool inside = false;  // the mouse is over the pressed part
    // Space is held down; the main part is drawn pushed wherever the mouse is.
    bool spaceDown = false;

    bool HasDefault() const { return defaultColor != CLR_NONE; }

    // The default cell is as wide as the button is high, but at most a third of the width: 90 by
    // 20 gives main 0 to 70 and default 70 to 90, while 30 by 20 gives a cell of 10. Without a
    // default colour, def stays empty and PartAt cannot hit it.
    void Parts(RECT& main, RECT& def) const
    {
        GetClientRect(hwnd, &main);
        SetRectEmpty(&def);
        if (!HasDefault()) return;
        int h = main.bottom - main.top, w = main.right - main.left;
        int cell = h < w / 3 ? h : w / 3;
        def = main;
        def.left = main.right - cell;
        main.right = def.left;
    }

    // PtInRect leaves out the right and bottom edges, so the x shared by both parts belongs to the
    // default part alone.
    int PartAt(POINT pt) const
    {
        RECT main, def;
        Parts(main, def);
        if (PtInRect(&main, pt)) return kMain;
        if (PtInRect(&def, pt)) return kDefault;
        return kNone;
    }

    void Swatch(HDC dc, RECT r, COLORREF c, bool enabled) const
    {
        if (r.right <= r.left || r.bottom <= r.top) return;
        HBRUSH frame = GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        FrameRect(dc, &r, frame);
        InflateRect(&r, -1, -1);
        if (enabled) {
            FastRectangle(dc, r.left, r.top, r.right, r.bottom, c & 0xFFFFFF);
        } else {
            // This brush is created here and must be deleted below; the system colour brushes
            // belong to the system and must not be.
            HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, GetSysColor(COLOR_GRAYTEXT));
            FastRectangle(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
            // Transparent mode keeps the face colour, filled just before, visible between the
            // hatch lines.
            SetBkMode(dc, TRANSPARENT);
            FillRect(dc, &r, hatch);
            DeleteObject(hatch);
        }
    }

    void Paint(HDC target)
    {
        RECT c;
        GetClientRect(hwnd, &c);
        if (c.right <= 0 || c.bottom <= 0) return;
        HDC dc = CreateCompatibleDC(target);
        // Made from the target, not from dc: a new memory DC holds a monochrome bitmap, and a
        // bitmap compatible with that would lose the colours.
        HBITMAP bmp = CreateCompatibleBitmap(target, c.right, c.bottom);
        HGDIOBJ old = SelectObject(dc, bmp);
        FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        RECT main, def;
        Parts(main, def);

        // While the mouse button is held, the part pops up when the pointer leaves it and goes
        // down again when it returns.
        bool mainDown = (pressed == kMain && inside) || spaceDown;
        DrawFrameControl(dc, &main, DFC_BUTTON, DFCS_BUTTONPUSH | (mainDown ? DFCS_PUSHED : 0));
        RECT sw = main;
        InflateRect(&sw, -5, -5);
        if (mainDown) OffsetRect(&sw, 1, 1);
        Swatch(dc, sw, color, enabled);
        if (GetFocus() == hwnd) {
            RECT f = main;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }

        if (HasDefault()) {
            bool defDown = pressed == kDefault && inside;
            DrawFrameControl(dc, &def, DFC_BUTTON, DFCS_BUTTONPUSH | (defDown ? DFCS_PUSHED : 0));
            RECT ds = def;
            InflateRect(&ds, -4, -4);
            if (defDown) OffsetRect(&ds, 1, 1);
            Swatch(dc, ds, defaultColor, enabled);
        }

        BitBlt(target, 0, 0, c.right, c.bottom, dc, 0, 0, SRCCOPY);
        // The bitmap has to be out of the DC before it can be deleted.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }

    // The user changed the colour: tell the parent. Nothing of this object is
    // used afterwards, the parent may destroy the button.
    void Report(int code)
    {
        HWND parent = GetParent(hwnd);
        if (parent)
            SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    }

    void Act(int part)
    {
        if (part == kMain) {
            // A chooser such as the colour dialog runs a message loop, in which the button can be
            // destroyed. The handle is copied so that it can be tested afterwards without touching
            // this object.
            const HWND self = hwnd;
            COLORREF picked = color;
            if (!g_chooser(GetAncestor(self, GA_ROOT), &picked, defaultColor)) return;
            // IsWindow must come first, because reading color needs the object to exist. Picking
            // the colour already shown sends no notification.
            if (!IsWindow(self) || picked == color) return;
            color = picked;
            InvalidateRect(self, nullptr, FALSE);
            Report(CCBN_COLORPICKED);
        } else if (part == kDefault && HasDefault() && color != defaultColor) {
            color = defaultColor;
            InvalidateRect(hwnd, nullptr, FALSE);
            Report(CCBN_DEFAULTPICKED);
        }
    }
};

}  // namespace

// Returns the previous chooser so that the caller can put it back later; null restores the
// built-in dialog.
PmColorChooser SetColorChooser(PmColorChooser chooser)
{
    PmColorChooser old = g_chooser;
    g_chooser = chooser ? chooser : DefaultChooser;
    return old;
}

namespace pmc {

LRESULT CALLBACK ColorButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ColorButton* b = ControlObject<ColorButton>(hwnd, msg);
    if (!b || msg == WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
    LRESULT painted = 0;
    if (PaintMessage(b, hwnd, msg, wp, painted)) return painted;

    switch (msg) {
    // Setting a colour by message repaints but does not notify the parent; notifications come from
    // Act, after a choice by the user or BM_CLICK.
    case CCBM_SETCOLOR: {
        COLORREF old = b->color;
        b->color = static_cast<COLORREF>(lp);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case CCBM_GETCOLOR:
        return b->color;
    // CLR_NONE takes the default part away, and the main part then fills the whole button.
    case CCBM_SETDEFAULTCOLOR: {
        COLORREF old = b->defaultColor;
        b->defaultColor = static_cast<COLORREF>(lp);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case WM_SETFONT:
        b->font = reinterpret_cast<HFONT>(wp);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(b->font);
    case BM_CLICK:
        if (IsWindowEnabled(hwnd)) b->Act(kMain);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The key-up would go to another window, so the button would stay pushed. Clearing the
        // flag also cancels the action.
        if (msg == WM_KILLFOCUS) b->spaceDown = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ENABLE:
    case WM_SIZE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        b->pressed = b->PartAt(PointOf(lp));
        b->inside = b->pressed != kNone;
        // Capture brings moves and the release here even when they happen outside the button.
        if (b->pressed != kNone) SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        if (b->pressed != kNone) {
            bool inside = b->PartAt(PointOf(lp)) == b->pressed;
            if (inside != b->inside) {
                b->inside = inside;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        int part = b->pressed;
        // Tested before the state is cleared. The state must in turn be cleared before
        // ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler then finds kNone and
        // does nothing.
        bool hit = part != kNone && b->PartAt(PointOf(lp)) == part;
        b->pressed = kNone;
        b->inside = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        // Comes last, because b may be gone when Act returns.
        if (hit) b->Act(part);
        return 0;
    }
    // Capture lost to another window during a press cancels it without an action.
    case WM_CAPTURECHANGED:
        if (b->pressed != kNone) {
            b->pressed = kNone;
            b->inside = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_KEYDOWN:
        // The test on spaceDown ignores the repeated key-downs of a held key; the action waits for
        // the key-up.
        if (wp == VK_SPACE && !b->spaceDown) {
            b->spaceDown = true;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_KEYUP:
        if (wp == VK_SPACE && b->spaceDown) {
            b->spaceDown = false;
            InvalidateRect(hwnd, nullptr, FALSE);
            b->Act(kMain);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace pmc
