/*
 * Drives the window, dialog, message box, menu and drag-and-drop classes through real windows,
 * menus and COM interfaces. The tests send messages or call the interfaces directly and then look
 * at what their small recording subclasses noted. Message boxes and animations go through
 * replaceable handlers that outlast the call setting them, so a test that installs one also takes
 * it out again. One test lets a real box appear and answers it from a timer, because the call
 * showing it does not return until the box closes.
 */
#include <gtest/gtest.h>
#include <pmutils/DragDrop.h>
#include <pmutils/Log.h>
#include <pmutils/Menu.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <pmutils/Window.h>
#include "pmtest.h"
#include <stdexcept>
#include <vector>

namespace {

const char kClass[] = "class CTestWindowImpl";

// Records what reaches the object and answers two private messages itself; the rest goes to the
// base class.
class TestWindow : public KWindow {
public:
    // Points to a counter outside the object, so the count can still be read after the object has
    // deleted itself.
    int* finals = nullptr;
    int created = 0;
    // May be set only on an object made with new, since the final message then deletes it.
    bool deleteAtEnd = false;
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_CREATE) ++created;
        // An answer of 77 shows that the object handled the message; the tests take 0 as the sign
        // that the default procedure did.
        if (msg == WM_USER + 7) return 77;
        if (msg == WM_USER + 8) throw std::runtime_error("handler fault");
        return KWindow::WindowProc(msg, w, l);
    }
    void OnFinalMessage() override {
        if (finals) ++*finals;
        // Has to stay the last statement: no member may be touched once the object is gone.
        if (deleteAtEnd) delete this;
    }
};

typedef KWindowClass<TestWindow> TestClass;

// Registers the class on every call, so a test can run alone or after others. The style has no
// WS_VISIBLE, so the window stays hidden. The object must outlive the window unless the test is
// about just that.
HWND Create(TestWindow* w) {
    KWindow::RegisterWindowClass(kClass, CS_GLOBALCLASS, TestClass::WndProc, LoadCursor(nullptr, IDC_ARROW));
    return w->CreateEx(0, kClass, "test", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr);
}

}  // namespace

TEST(KWindow, ClassIsRegisteredUnderTheGivenTypeName) {
    TestWindow w;
    HWND h = Create(&w);
    ASSERT_TRUE(h);
    char name[64] = "";
    GetClassNameA(h, name, sizeof name);
    EXPECT_STREQ(kClass, name);
    // WM_CREATE arrives while CreateEx is still running, so a count of 1 shows that the object was
    // bound to its handle early enough to see it.
    EXPECT_EQ(1, w.created);
    EXPECT_EQ(h, w.GetHwnd());
    EXPECT_EQ(77, SendMessageA(h, WM_USER + 7, 0, 0));
    // A handler that throws is answered by the default procedure.
    EXPECT_EQ(0, SendMessageA(h, WM_USER + 8, 0, 0));
    // Registering again replaces the class; the living window keeps working.
    KWindow::RegisterWindowClass(kClass, CS_GLOBALCLASS, TestClass::WndProc);
    EXPECT_EQ(77, SendMessageA(h, WM_USER + 7, 0, 0));
    // The window goes first, while its object is still in scope.
    w.Destroy();
}

TEST(KWindow, ObjectDestroyedBeforeItsWindow) {
    TestWindow* w = new TestWindow;
    HWND h = Create(w);
    ASSERT_TRUE(h);
    EXPECT_EQ(w, TestClass::Find(h));
    // The size is compared with itself before and after, so other entries in the map do not
    // matter.
    size_t before = TestClass::Map().Size();
    // Deleting the object takes its entry out of the map but leaves the window standing.
    delete w;
    EXPECT_EQ(nullptr, TestClass::Find(h));
    EXPECT_EQ(before - 1, TestClass::Map().Size());
    // The window lives on with the default procedure and dies without touching the object.
    EXPECT_EQ(0, SendMessageA(h, WM_USER + 7, 0, 0));
    EXPECT_TRUE(IsWindow(h));
    EXPECT_TRUE(DestroyWindow(h));
}

TEST(KWindow, WindowDestroyedBeforeItsObject) {
    int finals = 0;
    TestWindow w;
    w.finals = &finals;
    HWND h = Create(&w);
    ASSERT_TRUE(h);
    // DestroyWindow sends its messages before it returns, so the final message has been counted by
    // the next line. The object then holds no handle, though it is still in scope.
    DestroyWindow(h);
    EXPECT_EQ(1, finals);
    EXPECT_EQ(nullptr, w.GetHwnd());
    EXPECT_EQ(nullptr, TestClass::Find(h));
    EXPECT_FALSE(w.IsAlive());
}

TEST(KWindow, ObjectMayDeleteItselfAtTheFinalMessage) {
    int finals = 0;
    TestWindow* w = new TestWindow;
    w->finals = &finals;
    w->deleteAtEnd = true;
    HWND h = Create(w);
    // After this call w points to freed memory. The checks below use only the local counter and
    // the handle value.
    DestroyWindow(h);
    EXPECT_EQ(1, finals);
    EXPECT_EQ(nullptr, TestClass::Find(h));
}

namespace {

// An in-memory dialog: an edit (id 10) at the top-left, a button (id 11) at the bottom-right.
std::vector<WORD> DialogTemplate() {
    // The template is one run of WORDs in the order Windows reads them: header, menu, class,
    // title, font, then the controls. A word too many or too few shifts everything after it.
    std::vector<WORD> t;
    auto dword = [&](DWORD v) {
        // The low word goes first, which is how a DWORD lies in memory on Windows.
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto align = [&]() {
        // A control entry must start on a DWORD boundary. With an odd number of words so far, say
        // 31, one zero word brings it to 32.
        if (t.size() % 2) t.push_back(0);
    };
    // DS_SETFONT obliges the template to carry a point size and a font name after the title.
    dword(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU);
    dword(0);
    // The number of controls; it must agree with the items array below.
    t.push_back(2);
    // Position and size are in dialog units, so the tests measure the resulting pixels instead of
    // expecting 200 by 100.
    t.push_back(0); t.push_back(0); t.push_back(200); t.push_back(100);
    // A zero word for the menu and one for the window class: no menu, and the standard dialog
    // class.
    t.push_back(0); t.push_back(0);
    // The loop leaves only after pushing the closing zero, which the template needs as the end of
    // the string.
    for (const wchar_t* s = L"Resize"; ; ++s) { t.push_back(*s); if (!*s) break; }
    t.push_back(8);
    for (const wchar_t* s = L"MS Shell Dlg"; ; ++s) { t.push_back(*s); if (!*s) break; }
    struct Item { DWORD style; short x, y, cx, cy; WORD id; WORD cls; } items[] = {
        {WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 5, 5, 150, 60, 10, 0x0081},
        {WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 145, 80, 50, 14, 11, 0x0080},
    };
    for (const Item& i : items) {
        align();
        dword(i.style);
        dword(0);
        t.push_back(i.x); t.push_back(i.y); t.push_back(i.cx); t.push_back(i.cy);
        t.push_back(i.id);
        // 0xFFFF announces that the class follows as a number rather than a name; 0x0081 is the
        // edit class and 0x0080 the button class.
        t.push_back(0xFFFF); t.push_back(i.cls);
        t.push_back(0);  // no text
        t.push_back(0);  // no creation data
    }
    return t;
}

// Counts its initialisation and ties two controls to the edges of the dialog; the other messages
// go to the resizing base class.
class TestDialog : public KResizableDialog {
public:
    int inits = 0;
    INT_PTR DialogProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_INITDIALOG) {
            ++inits;
            // WM_INITDIALOG is not passed to the base class, so the resizing has to be set up
            // here. In the flags below, the first two tie the left and top edges and the last two
            // the right and bottom ones; a control tied on opposite sides stretches.
            InitResizing();
            AlignControl(10, true, true, true, true);    // grows both ways
            AlignControl(11, false, false, true, true);  // moves with the bottom-right corner
            return TRUE;
        }
        return KResizableDialog::DialogProc(msg, w, l);
    }
};

RECT ChildRect(HWND dlg, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(dlg, id), &r);
    // Two points are mapped because a RECT is laid out as two POINTs. In client coordinates a move
    // of the whole dialog would not change the result.
    MapWindowPoints(nullptr, dlg, (POINT*)&r, 2);
    return r;
}

}  // namespace

TEST(KResizableDialog, AnchoredControlsFollowTheSize) {
    std::vector<WORD> tpl = DialogTemplate();
    TestDialog d;
    // The address of d travels as the last argument and comes back in WM_INITDIALOG, where the
    // procedure can bind object and handle. Both have happened by the time the call returns.
    HWND dlg = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)tpl.data(), nullptr,
                                          KWindowClass<TestDialog>::DlgProc, (LPARAM)&d);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(1, d.inits);
    EXPECT_EQ(dlg, d.GetHwnd());
    RECT edit0 = ChildRect(dlg, 10), button0 = ChildRect(dlg, 11), win0;
    GetWindowRect(dlg, &win0);
    // The outer size grows by 40 and 30. The edit keeps its left and top edges and gains both
    // amounts on the other side; the button moves by both and keeps its width.
    SetWindowPos(dlg, nullptr, 0, 0, win0.right - win0.left + 40, win0.bottom - win0.top + 30, SWP_NOMOVE | SWP_NOZORDER);
    RECT edit1 = ChildRect(dlg, 10), button1 = ChildRect(dlg, 11);
    EXPECT_EQ(edit0.left, edit1.left);
    EXPECT_EQ(edit0.top, edit1.top);
    EXPECT_EQ(edit0.right + 40, edit1.right);
    EXPECT_EQ(edit0.bottom + 30, edit1.bottom);
    EXPECT_EQ(button0.left + 40, button1.left);
    EXPECT_EQ(button0.top + 30, button1.top);
    EXPECT_EQ(button0.right - button0.left, button1.right - button1.left);
    // The first size is the smallest.
    SetWindowPos(dlg, nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER);
    RECT small;
    GetWindowRect(dlg, &small);
    // The requested width of 50 is refused in favour of the one the dialog started with.
    EXPECT_EQ(win0.right - win0.left, small.right - small.left);
    DestroyWindow(dlg);
    EXPECT_EQ(nullptr, d.GetHwnd());
    EXPECT_EQ(nullptr, KWindowClass<TestDialog>::Find(dlg));
}

namespace {

// Stands in for message boxes as long as it lives, so no test waits for a user. The handler holds
// the address of this object, which therefore must not be copied or moved.
struct HandlerScope {
    std::vector<CMessageBoxRequest> calls;
    // Used up from the front. With {IDNO, IDYES} the first box gets IDNO, the second IDYES, and
    // later ones IDOK.
    std::vector<int> answers;
    bool tick = false;
    HandlerScope() {
        SetMessageBoxHandler([this](CMessageBoxRequest& r) {
            // Set through the reference, so the caller sees the tick, and set before the request
            // is stored, so the record contains it too.
            r.checked = tick;
            calls.push_back(r);
            int a = answers.empty() ? IDOK : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return a;
        });
    }
    // Puts an empty handler in place, because the old one would refer to a dead object.
    ~HandlerScope() { SetMessageBoxHandler(MessageBoxHandler()); }
};

}  // namespace

TEST(MessageBoxSeam, TestsAnswerAndSeeTheFlags) {
    HandlerScope seam;
    seam.answers = {IDNO, IDYES};
    EXPECT_EQ(IDNO, ShowMessageBox(nullptr, "Do you want to reset all settings?", "Pelmora",
                                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    TestWindow w;
    HWND h = Create(&w);
    EXPECT_EQ(IDYES, w.MessageBox("text", "Pelmora", MB_ICONERROR));
    // Must be an ASSERT: the indexing below needs both entries to exist.
    ASSERT_EQ(2u, seam.calls.size());
    EXPECT_EQ("Do you want to reset all settings?", seam.calls[0].text);
    EXPECT_EQ("Pelmora", seam.calls[0].caption);
    EXPECT_EQ((UINT)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), seam.calls[0].type);
    EXPECT_EQ(nullptr, seam.calls[0].owner);
    // The member function names its own window as the owner, whereas the free function passes on
    // what it was given.
    EXPECT_EQ(h, seam.calls[1].owner);
    EXPECT_TRUE(seam.calls[1].checkText.empty());
    w.Destroy();

    std::vector<CAnimateRequest> anims;
    SetAnimateHandler([&](const CAnimateRequest& r) {
        anims.push_back(r);
        return TRUE;
    });
    // The handle belongs to no real window; that does no harm while the handler answers in place
    // of the system.
    EXPECT_TRUE(AnimateWindowSeam((HWND)0x1234, 200, AW_SLIDE | AW_HOR_POSITIVE));
    // The handler refers to the local anims, so it has to go before the test returns.
    SetAnimateHandler(AnimateHandler());
    ASSERT_EQ(1u, anims.size());
    EXPECT_EQ((DWORD)(AW_SLIDE | AW_HOR_POSITIVE), anims[0].flags);
    EXPECT_EQ(200u, anims[0].time);
}

TEST(MessageBoxSeam, ShowAgainKeepsTheAnswerInTheSettingsFolder) {
    // Comes before any question, since the answers kept below are expected in showagain.ini in
    // this folder.
    std::string folder = getSettingsPath(pmtest::ScratchDir("showagain"));
    // Answers left from an earlier run would suppress the boxes this test counts.
    ForgetShowAgain("main.checkpelmorapia");
    ForgetShowAgain("mainwnd.autohide");
    HandlerScope seam;

    // Ticked, but answered Yes while only No may be kept: asked again.
    seam.tick = true;
    seam.answers = {IDYES, IDNO};
    EXPECT_EQ(IDYES, MessageBoxWShowAgain(nullptr, "rename?", "Pelmora", MB_YESNO | MB_ICONQUESTION, "Don't ask",
                                          "main.checkpelmorapia", IDNO));
    // 0 stands for no kept answer; it cannot be mistaken for a button, since IDOK, the lowest
    // button id, is 1.
    EXPECT_EQ(0, GetShowAgainAnswer("main.checkpelmorapia"));
    EXPECT_EQ(IDNO, MessageBoxWShowAgain(nullptr, "rename?", "Pelmora", MB_YESNO | MB_ICONQUESTION, "Don't ask",
                                         "main.checkpelmorapia", IDNO));
    ASSERT_EQ(2u, seam.calls.size());
    EXPECT_EQ("Don't ask", seam.calls[1].checkText);
    // Kept: answered without a box from now on.
    EXPECT_EQ(IDNO, MessageBoxWShowAgain(nullptr, "rename?", "Pelmora", MB_YESNO, "Don't ask",
                                         "main.checkpelmorapia", IDNO));
    // No box was asked for. The handler has also run out of answers and would have returned IDOK,
    // so the IDNO above can only be the kept one.
    EXPECT_EQ(2u, seam.calls.size());
    EXPECT_EQ(IDNO, GetShowAgainAnswer("main.checkpelmorapia"));
    std::string ini = pmtest::ReadText(folder + "\\showagain.ini");
    // The file stores the button by number: IDNO is 7.
    EXPECT_NE(std::string::npos, ini.find("main.checkpelmorapia=7")) << ini;

    // Not ticked: nothing kept.
    seam.tick = false;
    seam.answers = {IDOK};
    // IDOK is 1 and so matches the answer that may be kept; the missing tick alone prevents
    // keeping it.
    EXPECT_EQ(IDOK, MessageBoxWShowAgain(nullptr, "info", "Pelmora", MB_ICONERROR, "Don't show", "mainwnd.autohide", 1));
    EXPECT_EQ(0, GetShowAgainAnswer("mainwnd.autohide"));
    ForgetShowAgain("main.checkpelmorapia");
    EXPECT_EQ(0, GetShowAgainAnswer("main.checkpelmorapia"));
}

namespace {
// Runs inside the message loop of the box, while the test itself is still waiting for the answer.
VOID CALLBACK AnswerRealBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND box = FindWindowA("#32770", "PmUtils show again");
    // The box may not be up yet; the timer then simply fires again 50 ms later.
    if (!box) return;
    // Stopped before Pump, which handles messages and could otherwise enter this callback a second
    // time.
    KillTimer(nullptr, id);
    HWND check = FindWindowExA(box, nullptr, "BUTTON", "Never ask again");
    if (check) SendMessageA(check, BM_CLICK, 0, 0);
    pmtest::Pump(50);
    pmtest::SaveScreenshot(pmtest::ScratchDir("realbox") + "\\showagain.png", box);
    // Posted rather than sent, so the callback can finish before the box acts on the command. The
    // box takes it as a click on No.
    PostMessageA(box, WM_COMMAND, IDNO, 0);
}
}  // namespace

TEST(MessageBoxSeam, RealShowAgainBoxHasItsCheckBox) {
    getSettingsPath(pmtest::ScratchDir("realbox"));
    ForgetShowAgain("test.realbox");
    // Without a window Windows ignores the id passed in and picks its own, so the returned one is
    // needed to stop the timer.
    UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerRealBox);
    int answer = MessageBoxWShowAgain(nullptr, "A question", "PmUtils show again", MB_YESNO | MB_ICONQUESTION,
                                      "Never ask again", "test.realbox", IDNO);
    // Covers the case that the callback did not find the box and left its timer running.
    KillTimer(nullptr, timer);
    EXPECT_EQ(IDNO, answer);
    EXPECT_EQ(IDNO, GetShowAgainAnswer("test.realbox"));
}

namespace {

// Makes two 16 by 15 images side by side: a 12 by 11 field in the given colour, with a margin in
// the button face colour. The caller owns the bitmap.
HBITMAP Strip(COLORREF first, COLORREF second) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made for the screen, because a fresh memory DC holds a monochrome bitmap and would yield one
    // of the same kind.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 15);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all = {0, 0, 32, 15}, a = {2, 2, 14, 13}, b = {18, 2, 30, 13};
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE)), fa = CreateSolidBrush(first), fb = CreateSolidBrush(second);
    FillRect(dc, &all, face);
    FillRect(dc, &a, fa);
    FillRect(dc, &b, fb);
    DeleteObject(face);
    DeleteObject(fa);
    DeleteObject(fb);
    // The bitmap must be out of the DC before the DC is deleted and the caller uses it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

HBITMAP ItemBitmap(HMENU menu, UINT id) {
    MENUITEMINFOA mii = {};
    mii.cbSize = 48;
    mii.fMask = MIIM_BITMAP;
    GetMenuItemInfoA(menu, id, FALSE, &mii);
    return mii.hbmpItem;
}

}  // namespace

TEST(MenuPainter, MarksCommandsWithImagesAndDrawsThem) {
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    // A position of -1 appends and 0 inserts in front. The final order is First, Open, separator,
    // Exit, More, so the separator is at position 2 and Exit at 3.
    ASSERT_TRUE(InsertMenuItemA(menu, 100, std::string("&Open"), -1));
    ASSERT_TRUE(InsertMenuItemA(menu, 0, std::string(""), -1));  // separator
    ASSERT_TRUE(InsertMenuItemA(menu, 101, std::string("E&xit"), -1));
    ASSERT_TRUE(InsertMenuItemA(menu, 99, std::string("&First"), 0));
    AppendMenuA(menu, MF_POPUP, (UINT_PTR)sub, "More");
    InsertMenuItemA(sub, 102, std::string("Deep"), -1);
    EXPECT_EQ(5, GetMenuItemCount(menu));
    char text[32];
    GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ("&First", text);
    EXPECT_EQ((UINT)MF_SEPARATOR, GetMenuState(menu, 2, MF_BYPOSITION) & MF_SEPARATOR);

    CMenuPainter painter;
    HBITMAP strip = Strip(RGB(255, 0, 0), RGB(0, 0, 255));
    // The size is that of a single image, so the strip of 32 pixels is cut into images 0 and 1.
    ASSERT_TRUE(painter.AddBitmap(strip, 16, 15));
    DeleteObject(strip);  // the painter keeps its own copy
    // Command 100 gets the blue image and 102 the red one. 101 is left out, which the checks below
    // use as the command without an image.
    painter.AddTranslateTable({{100, 1}, {102, 0}});
    painter.AddImagesToMenu(menu);
    // This value makes Windows ask the window to measure and draw the picture. Submenus are
    // reached as well, as the next line shows.
    EXPECT_EQ(HBMMENU_CALLBACK, ItemBitmap(menu, 100));
    EXPECT_EQ(HBMMENU_CALLBACK, ItemBitmap(sub, 102));
    EXPECT_EQ(nullptr, ItemBitmap(menu, 101));

    MEASUREITEMSTRUCT mis = {ODT_MENU, 0, 100, 0, 0, 0};
    EXPECT_TRUE(painter.OnMeasureMenu(0, (LPARAM)&mis));
    EXPECT_EQ(16u, mis.itemWidth);
    EXPECT_EQ(15u, mis.itemHeight);
    MEASUREITEMSTRUCT other = {ODT_MENU, 0, 101, 0, 0, 0};
    // A refusal tells the caller to handle the item itself. It is given for a command without an
    // image and, below, for a control that is no menu.
    EXPECT_FALSE(painter.OnMeasureMenu(0, (LPARAM)&other));
    MEASUREITEMSTRUCT button = {ODT_BUTTON, 5, 100, 0, 0, 0};
    EXPECT_FALSE(painter.OnMeasureMenu(0, (LPARAM)&button));

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 20, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all = {0, 0, 20, 20};
    // White differs from the colours of the strip, so a pixel that was skipped can be told from
    // one that was painted.
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_MENU;
    dis.itemID = 100;
    dis.hDC = dc;
    // The rectangle has the size of one image. Point (8,7) then lies inside the coloured field and
    // (0,0) in the margin.
    dis.rcItem = {0, 0, 16, 15};
    EXPECT_TRUE(painter.OnDrawMenu(0, (LPARAM)&dis));
    EXPECT_EQ(RGB(0, 0, 255), GetPixel(dc, 8, 7));     // image 1 is the blue one
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 0, 0));  // the face colour is transparent
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);

    // The key matches the letter marked in "E&xit" whatever its case. The low word of the answer
    // is the position, 3, and the high word tells Windows to run the command.
    EXPECT_EQ(MAKELRESULT(3, MNC_EXECUTE), painter.OnMenuChar('X', (LPARAM)menu));
    EXPECT_EQ(0, painter.OnMenuChar('q', (LPARAM)menu));
    // The one entry point a window procedure forwards the three messages to.
    MEASUREITEMSTRUCT routed = {ODT_MENU, 0, 102, 0, 0, 0};
    EXPECT_EQ(TRUE, painter.OnMenuMessage(WM_MEASUREITEM, 0, (LPARAM)&routed));
    EXPECT_EQ(16u, routed.itemWidth);
    EXPECT_EQ(MAKELRESULT(3, MNC_EXECUTE), painter.OnMenuMessage(WM_MENUCHAR, 'X', (LPARAM)menu));
    EXPECT_EQ(0, painter.OnMenuMessage(WM_COMMAND, 100, 0));

    painter.RemoveImagesFromMenu(menu);
    EXPECT_EQ(nullptr, ItemBitmap(menu, 100));
    EXPECT_EQ(nullptr, ItemBitmap(sub, 102));
    painter.ResetTranslationTable();
    EXPECT_EQ(-1, painter.GetImageIndex(100));
    // Takes the submenu with it, since that is attached.
    DestroyMenu(menu);
}

namespace {

// Builds a movable block with the closing zero included, as the readers take it for a C string.
// The tests hand it to CacheData and do not free it.
HGLOBAL Text(const std::string& s) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, s.size() + 1);
    memcpy(GlobalLock(h), s.c_str(), s.size() + 1);
    GlobalUnlock(h);
    return h;
}

// Notes calls and points, and answers with effects the tests can foresee. The format must be set
// before the first drag call.
class Target : public CDropTarget {
public:
    POINT last = {-1, -1};
    int enters = 0, leaves = 0, drops = 0;
    CLIPFORMAT format = 0;
    std::string dropped;
    DWORD OnDragEnter(IDataObject* data, DWORD, POINT p, DWORD) override {
        ++enters;
        last = p;
        FORMATETC f = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        // Offers link as well, which lets a test check that effects the source does not allow are
        // taken out.
        return data->QueryGetData(&f) == S_OK ? DROPEFFECT_MOVE | DROPEFFECT_LINK : DROPEFFECT_NONE;
    }
    DWORD OnDragOver(DWORD keys, POINT p, DWORD) override {
        last = p;
        return (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    void OnDragLeave() override { ++leaves; }
    DWORD OnDrop(IDataObject* data, DWORD, POINT p, DWORD) override {
        ++drops;
        last = p;
        FORMATETC f = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m;
        if (data->GetData(&f, &m) != S_OK) return DROPEFFECT_NONE;
        // The text is copied while the block is locked; after ReleaseStgMedium the pointer would
        // be dead.
        dropped = (const char*)GlobalLock(m.hGlobal);
        GlobalUnlock(m.hGlobal);
        ReleaseStgMedium(&m);
        return DROPEFFECT_MOVE;
    }
};

}  // namespace

TEST(DragDrop, DataObjectHoldsBlocksByFormat) {
    CLIPFORMAT panel = (CLIPFORMAT)RegisterClipboardFormatA("DragPelmoraPanel");
    CDataObject* data = new CDataObject;
    EXPECT_TRUE(data->CacheData(panel, Text("<root/>")));
    EXPECT_TRUE(data->CacheData(panel, Text("<root><panel class=\"tile\"/></root>")));  // replaces
    FORMATETC f = {panel, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(S_OK, data->QueryGetData(&f));
    FORMATETC text = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    // The format and the medium both have to match: text is refused here, and the right format on
    // a file medium below.
    EXPECT_NE(S_OK, data->QueryGetData(&text));
    FORMATETC file = {panel, nullptr, DVASPECT_CONTENT, -1, TYMED_FILE};
    EXPECT_NE(S_OK, data->QueryGetData(&file));
    STGMEDIUM m;
    ASSERT_EQ(S_OK, data->GetData(&f, &m));
    EXPECT_STREQ("<root><panel class=\"tile\"/></root>", (const char*)GlobalLock(m.hGlobal));
    GlobalUnlock(m.hGlobal);
    ReleaseStgMedium(&m);  // a copy: the object keeps its own
    ASSERT_EQ(S_OK, data->GetData(&f, &m));
    ReleaseStgMedium(&m);
    IEnumFORMATETC* e = nullptr;
    ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &e));
    FORMATETC got;
    ULONG n = 0;
    EXPECT_EQ(S_OK, e->Next(1, &got, &n));
    EXPECT_EQ(panel, got.cfFormat);
    // One entry, although CacheData ran twice: the second block took the place of the first.
    EXPECT_EQ(S_FALSE, e->Next(1, &got, &n));
    e->Release();
    // A count of 0 shows that neither the enumerator nor the released media still hold the object.
    EXPECT_EQ(0u, data->Release());

    CDropSource* source = new CDropSource;
    // Escape cancels even while the button is down. Without it, releasing the button drops, and
    // holding it goes on.
    EXPECT_EQ(DRAGDROP_S_CANCEL, source->QueryContinueDrag(TRUE, MK_LBUTTON));
    EXPECT_EQ(DRAGDROP_S_DROP, source->QueryContinueDrag(FALSE, 0));
    EXPECT_EQ(S_OK, source->QueryContinueDrag(FALSE, MK_LBUTTON));
    source->Release();
}

TEST(DragDrop, TargetGetsClientPointsAndAllowedEffects) {
    TestWindow w;
    HWND h = Create(&w);
    ASSERT_TRUE(h);
    Target t;
    t.format = (CLIPFORMAT)RegisterClipboardFormatA("DragPelmoraPanel");
    ASSERT_TRUE(t.RegisterDragDrop(h, false));
    IDropTarget* sink = t.GetDropTarget();
    ASSERT_TRUE(sink);
    // The extra reference keeps the sink alive past RevokeDragDrop for the late call at the end.
    sink->AddRef();
    CDataObject* data = new CDataObject;
    data->CacheData(t.format, Text("<root/>"));

    POINT client = {15, 20}, screen = client;
    // OLE delivers screen points, while the handlers are expected to see the client point again.
    ClientToScreen(h, &screen);
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;  // no link allowed
    EXPECT_EQ(S_OK, sink->DragEnter(data, MK_LBUTTON, POINTL{screen.x, screen.y}, &effect));
    // The target offers move and link, the source allows copy and move; what remains is move.
    EXPECT_EQ((DWORD)DROPEFFECT_MOVE, effect);
    EXPECT_EQ(client.x, t.last.x);
    EXPECT_EQ(client.y, t.last.y);
    // The effect is input and output in one, so the allowed set has to be filled in again before
    // the next call.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    sink->DragOver(MK_LBUTTON | MK_CONTROL, POINTL{screen.x, screen.y}, &effect);
    EXPECT_EQ((DWORD)DROPEFFECT_COPY, effect);
    sink->DragLeave();
    EXPECT_EQ(1, t.leaves);
    effect = DROPEFFECT_MOVE;
    sink->Drop(data, 0, POINTL{screen.x, screen.y}, &effect);
    EXPECT_EQ((DWORD)DROPEFFECT_MOVE, effect);
    EXPECT_EQ("<root/>", t.dropped);

    // After the target is revoked a late call is refused, not delivered.
    t.RevokeDragDrop();
    effect = DROPEFFECT_MOVE;
    sink->DragEnter(data, MK_LBUTTON, POINTL{screen.x, screen.y}, &effect);
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
    // Still the count from the first call, so the handler was not entered.
    EXPECT_EQ(1, t.enters);
    sink->Release();
    data->Release();
    w.Destroy();
}

namespace {

// A target whose handlers fail as one reading damaged drag data would.
class ThrowingTarget : public CDropTarget {
public:
    DWORD OnDragEnter(IDataObject*, DWORD, POINT, DWORD) override { throw std::runtime_error("missing attribute class"); }
    // Throws something that is no std::exception, so a guard catching just that type would let it
    // through.
    DWORD OnDragOver(DWORD, POINT, DWORD) override { throw 7; }
    void OnDragLeave() override { throw std::runtime_error("leave"); }
    DWORD OnDrop(IDataObject*, DWORD, POINT, DWORD) override { throw std::runtime_error("missing attribute class"); }
};

}  // namespace

TEST(DragDrop, ExceptionsOfTheTargetStayOutOfTheDragLoop) {
    std::string log = pmtest::ScratchDir("dropthrow") + "\\drop.log";
    CLog::redirect(log);
    TestWindow w;
    HWND h = Create(&w);
    ASSERT_TRUE(h);
    ThrowingTarget t;
    ASSERT_TRUE(t.RegisterDragDrop(h, true));
    // No extra reference is taken, as the sink is not used after the target is revoked.
    IDropTarget* sink = t.GetDropTarget();
    CDataObject* data = new CDataObject;
    DWORD effect = DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, sink->DragEnter(data, MK_LBUTTON, POINTL{1, 1}, &effect));
    // A failing handler becomes a refused drop: the call itself succeeds and the effect is none.
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, sink->DragOver(MK_LBUTTON, POINTL{1, 1}, &effect));
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
    EXPECT_EQ(S_OK, sink->DragLeave());
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, sink->Drop(data, 0, POINTL{1, 1}, &effect));
    EXPECT_EQ((DWORD)DROPEFFECT_NONE, effect);
    data->Release();
    t.RevokeDragDrop();
    w.Destroy();
    // Ends the redirection before the file is read and its lines are counted.
    CLog::reset();
    std::vector<std::string> lines;
    ASSERT_TRUE(readLines(log, lines));
    // One line per failed call, in the order enter, over, leave, drop, so the last index is the
    // drop.
    ASSERT_EQ(4u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("drag enter handler: missing attribute class")) << lines[0];
    EXPECT_NE(std::string::npos, lines[3].find("drop handler: missing attribute class")) << lines[3];
}
