// The list output: layout and scrolling from tables, the window by messages.
#include <gtest/gtest.h>
#include <pmutils/MessageBox.h>
#include "Controls.h"
#include "GridMath.h"
#include "controls_support.h"
#include "pmfakecom.h"
#include "pmtest.h"

using namespace ctltest;

namespace {

// Tests the list output in two layers: the grid functions get row heights and distances as plain
// numbers, and a real list window gets mouse, wheel and timer messages. This parent turns
// callbacks into log lines with row indexes, which the tests count by prefix. The fixture's Make
// creates a list with equal rows, and tests size it in multiples of the measured row height, so no
// result depends on the font. Smooth scrolling is driven by sent timer messages, and painting is
// judged by the skin items it asks for.
class ListParent : public pmtest::FakeDispatch<IListOutputParent> {
public:
    // Two row objects can stand for the same row, so comparing pointers would not do. User data at
    // index -1 is the row's id; the search compares it with the id of each row in the list and
    // answers "?" if none matches, as for a deleted row.
    static std::string Index(IListOutput* list, IListRow* row)
    {
        INT id = 0, n = 0;
        row->GetUserData(-1, &id);
        list->size(&n);
        for (INT i = 0; i < n; ++i) {
            comkit::ComPtr<IListRow> r;
            list->GetRow(i, r.ReleaseAndGetAddressOf());
            INT rid = 0;
            r->GetUserData(-1, &rid);
            if (rid == id) return std::to_string(i);
        }
        return "?";
    }
    STDMETHODIMP OnDrawBackground(IListOutput*, IGraphics*) override { return S_OK; }
    STDMETHODIMP OnClick(IListOutput* l, IListRow* r, VARIANT_BOOL dbclk) override
    {
        Events().push_back("OnClick " + Index(l, r) + " " + std::to_string(dbclk));
        return S_OK;
    }
    STDMETHODIMP OnHover(IListOutput* l, IListRow* r) override
    {
        Events().push_back("OnHover " + Index(l, r));
        return S_OK;
    }
    STDMETHODIMP OnLeave(IListOutput* l, IListRow* r) override
    {
        Events().push_back("OnLeave " + Index(l, r));
        return S_OK;
    }
    STDMETHODIMP OnShowDetails(IListOutput* l, IListRow* r) override
    {
        Events().push_back("OnShowDetails " + Index(l, r));
        return S_OK;
    }
    STDMETHODIMP OnScrolled(IListOutput*) override
    {
        Events().push_back("OnScrolled");
        return S_OK;
    }
};

class List : public testing::Test {
protected:
    void SetUp() override
    {
        ClearEvents();
        owner = MakeParentWindow(400, 400);
        // The long delay keeps hovering from opening details in tests about other things; the
        // details test replaces these settings before it makes its list.
        settings.Attach(MakeSettings({{DETAILS_SHOW_DELAY, 100000}, {AUTOSCROLL_MARGIN, 0}}));
        parent.Attach(new ListParent);
    }
    void TearDown() override
    {
        // A list may hold a details window, so open ones are hidden first. The list is then let go
        // while its parent window still exists.
        skinctl::HideAllDetails();
        list.Reset();
        DestroyWindow(owner);
    }
    // A further call drops the fixture's reference to the previous list. Init must come before
    // Create, and rows are added to the finished window, each with the same text and so the same
    // height.
    HWND Make(bool scrolling, int rows, const wchar_t* text = L"row")
    {
        EXPECT_EQ(S_OK, skinctl::CreateListOutput(list.ReleaseAndGetAddressOf()));
        list->Init(settings.Get(), skin.manager, parent.Get(), pm::ToVariantBool(scrolling));
        EXPECT_EQ(S_OK, list->Create(INT(LONG_PTR(owner)), VARIANT_TRUE));
        for (int i = 0; i < rows; ++i) {
            comkit::ComPtr<IListRow> r;
            list->AddRow(r.ReleaseAndGetAddressOf());
            r->SetText(comkit::Bstr(text));
        }
        INT h = 0;
        list->GetHwnd(&h);
        return HWND(LONG_PTR(h));
    }
    // Measures row 0, so the list needs at least one row. Since the rows share their text, the
    // result holds for the others as well.
    int RowHeight()
    {
        comkit::ComPtr<IListRow> r;
        list->GetRow(0, r.ReleaseAndGetAddressOf());
        RECT rc = {0, 0, 0, 0};
        list->GetRowRect(r.Get(), &rc);
        return rc.bottom - rc.top;
    }
    int First()
    {
        INT f = -1;
        list->GetFirstVisible(&f);
        return f;
    }
    // Runs a smooth scroll to its end through its timer messages.
    int FinishScroll(HWND w)
    {
        // The logged OnScrolled marks the end of the scroll. The limit of 1000 keeps a scroll that
        // never reports its end from hanging the test.
        int steps = 0;
        while (CountEvents("OnScrolled") == 0 && steps < 1000) {
            SendMessageA(w, WM_TIMER, 2, 0);
            ++steps;
        }
        return steps;
    }
    // Returning TRUE continues the enumeration, so with several matches the last one is kept.
    static BOOL CALLBACK FindDetails(HWND w, LPARAM p)
    {
        char cls[64] = "";
        GetClassNameA(w, cls, sizeof cls);
        if (strcmp(cls, "class CDetailsWndBase") == 0) *reinterpret_cast<HWND*>(p) = w;
        return TRUE;
    }
    HWND OpenDetailsWindow()
    {
        HWND found = nullptr;
        // Looks at this thread's top-level windows, hidden ones included, and leaves the result
        // null if there is no details window.
        EnumThreadWindows(GetCurrentThreadId(), FindDetails, LPARAM(&found));
        return found;
    }

    Skin skin;
    HWND owner = nullptr;
    comkit::ComPtr<IGlobalSettings> settings;
    comkit::ComPtr<IListOutputParent> parent;
    comkit::ComPtr<IListOutput> list;
};

}  // namespace

// A line break starts a new line only if something follows it: "a\nb\n" has 2 lines, not 3. Empty
// text still takes up one line, so an empty row keeps its height.
TEST(GridMath, LinesOfARowText)
{
    struct Case {
        const wchar_t* text;
        int lines;
    } cases[] = {{L"abc\n", 1}, {L"abc\nd", 2}, {L"", 1}, {L"abc", 1}, {L"a\n\nb", 3}, {L"\n", 1}, {L"a\nb\n", 2}};
    for (const Case& c : cases) EXPECT_EQ(c.lines, grid::LineCount(c.text)) << testing::PrintToString(c.text);
}

// A step is a tenth of the distance but at least 5 pixels, with the sign of the distance. For 60
// that is 6, giving -54, -48 and so on to 0 in ten steps. For 8 the step is 5: -8 becomes -3, and
// the next step would overshoot to 2, so it is cut to 0.
TEST(GridMath, SmoothScrollSteps)
{
    std::vector<int> sixty = grid::ScrollOffsets(60);
    ASSERT_EQ(10u, sixty.size());
    for (size_t i = 0; i + 1 < sixty.size(); ++i) EXPECT_EQ(-60 + 6 * int(i + 1), sixty[i]) << "6 pixels a step";
    EXPECT_EQ(0, sixty.back());
    EXPECT_EQ((std::vector<int>{-25, -20, -15, -10, -5, 0}), grid::ScrollOffsets(30)) << "5 pixels, ends at step 6";
    EXPECT_EQ((std::vector<int>{25, 20, 15, 10, 5, 0}), grid::ScrollOffsets(-30)) << "downwards";
    EXPECT_TRUE(grid::ScrollOffsets(0).empty());
    EXPECT_EQ((std::vector<int>{-3, 0}), grid::ScrollOffsets(8)) << "a short scroll ends too";
    struct Step {
        int distance, step;
    } steps[] = {{60, 6}, {30, 5}, {9, 5}, {-9, -5}, {-200, -20}, {5, 5}, {3, 5}};
    for (const Step& s : steps) EXPECT_EQ(s.step, grid::ScrollStep(s.distance)) << s.distance;
}

// Ten rows of 20 pixels. At the end, 100 pixels hold five rows, so the first is 5; 110 pixels
// leave room for half of row 4. RowAt counts from the first visible row: y 45 lies in the third
// one shown, row 2 from the top or row 7 when row 5 is first.
TEST(GridMath, VisibleRows)
{
    std::vector<int> ten(10, 20);
    EXPECT_EQ(5, grid::FirstVisibleAtEnd(ten, 100)) << "rows 5 to 9 fill 100 pixels";
    EXPECT_EQ(0, grid::FirstVisibleAtEnd(ten, 400)) << "everything fits";
    EXPECT_EQ(4, grid::FirstVisibleAtEnd(ten, 110)) << "a half row more shows the row above";
    EXPECT_EQ(0, grid::FirstVisibleAtEnd({}, 100));
    EXPECT_EQ(0, grid::FirstVisibleAtEnd(std::vector<int>(1, 500), 100)) << "never past the end";
    EXPECT_EQ(4, grid::LastVisible(ten, 0, 100));
    EXPECT_EQ(9, grid::LastVisible(ten, 5, 100));
    EXPECT_EQ(9, grid::LastVisible(ten, 8, 100));
    EXPECT_EQ(0, grid::LastVisible({}, 0, 100));
    EXPECT_EQ(2, grid::RowAt(ten, 0, 100, 45));
    EXPECT_EQ(7, grid::RowAt(ten, 5, 100, 45));
    EXPECT_EQ(-1, grid::RowAt(ten, 0, 100, 120)) << "below the client";
    EXPECT_EQ(-1, grid::RowAt(ten, 9, 100, 30)) << "below the last row";
    // Inserting at or above an index pushes it down by one, the row's own position included. The
    // -1 that means no row must stay -1.
    struct Insert {
        int index, at, after;
    } inserts[] = {{3, 0, 4}, {3, 3, 4}, {3, 4, 3}, {-1, 0, -1}};
    for (const Insert& i : inserts) EXPECT_EQ(i.after, grid::IndexAfterInsert(i.index, i.at)) << i.index << "@" << i.at;
}

TEST_F(List, RowHeightsFollowLinesAndSeparators)
{
    Make(false, 0);
    comkit::ComPtr<IListRow> one, two;
    list->AddRow(one.ReleaseAndGetAddressOf());
    one->SetText(comkit::Bstr(L"abc\n"));
    INT h1 = 0, h2 = 0;
    list->GetFitHeight(200, &h1);
    list->AddRow(two.ReleaseAndGetAddressOf());
    two->SetText(comkit::Bstr(L"abc\nd"));
    list->GetFitHeight(200, &h2);
    // A row's height is its lines plus a 2-pixel gap. If h1 is 15, a line is 13 and the two-line
    // row adds 2 * 13 + 2 = 28.
    const int line = h1 - 2;
    EXPECT_GT(line, 0);
    EXPECT_EQ(2 * line + 2, h2 - h1) << "two lines and the 2-pixel gap";
    list->ShowRowSeparator(VARIANT_TRUE);
    INT withSeparator = 0;
    list->GetFitHeight(200, &withSeparator);
    comkit::ComPtr<ISkinElement> sep;
    skin.manager->Get(18, Normal, sep.ReleaseAndGetAddressOf());
    SIZE s = {0, 0};
    sep->GetImageSize(&s);
    // Both rows get a separator. Its height comes from the skin image, or is 2 pixels if the image
    // has no height; an image 3 pixels high adds 6 in all.
    EXPECT_EQ(h2 + 2 * (s.cy ? s.cy : 2), withSeparator);
}

TEST_F(List, IndexErrorsAndRowIdentity)
{
    Make(false, 3);
    comkit::ComPtr<IListRow> r;
    EXPECT_EQ(E_FAIL, list->GetRow(-1, r.ReleaseAndGetAddressOf()));
    EXPECT_EQ(E_FAIL, list->GetRow(3, r.ReleaseAndGetAddressOf()));
    EXPECT_EQ(E_FAIL, list->ScrollToRow(3));
    EXPECT_EQ(S_OK, list->ScrollToRow(2));
    comkit::ComPtr<IListRow> a, b;
    list->GetRow(1, a.ReleaseAndGetAddressOf());
    list->GetRow(1, b.ReleaseAndGetAddressOf());
    INT ida = 0, idb = 0;
    a->GetUserData(-1, &ida);
    b->GetUserData(-1, &idb);
    EXPECT_EQ(ida, idb) << "two row objects of one row";
    INT v = 0;
    EXPECT_EQ(E_FAIL, a->GetUserData(5, &v));
    EXPECT_EQ(E_FAIL, a->SetUserData(-2, 1));
    // Stored through one row object and read through the other below: the data belongs to the row,
    // not to the object. Index 5 was never set and fails, and -2 is not accepted for writing.
    EXPECT_EQ(S_OK, a->SetUserData(4, 77));
    b->GetUserData(4, &v);
    EXPECT_EQ(77, v);
    EXPECT_EQ(E_NOTIMPL, a->SetImageIndex(1));
    EXPECT_EQ(E_NOTIMPL, list->SetImageList(0));
    EXPECT_EQ(S_OK, list->Delete(a.Get()));
    EXPECT_EQ(E_FAIL, list->Delete(b.Get())) << "already gone";
    INT n = 0;
    list->size(&n);
    EXPECT_EQ(2, n);
}

// The row object keeps its text, so reading still works after the list is gone. Changes need the
// list and fail.
TEST_F(List, ARowOutlivingItsListFailsCleanly)
{
    Make(false, 1);
    comkit::ComPtr<IListRow> r;
    list->GetRow(0, r.ReleaseAndGetAddressOf());
    list.Reset();
    EXPECT_EQ(E_FAIL, r->SetText(comkit::Bstr(L"late")));
    EXPECT_EQ(E_FAIL, r->SetBackgroundSkin(3));
    comkit::Bstr t;
    EXPECT_EQ(S_OK, r->GetText(t.Out()));
    EXPECT_EQ(L"row", t.Wide());
}

TEST_F(List, SizingScrollsToTheEndOnlyWithScrollingOn)
{
    for (bool scrolling : {true, false}) {
        HWND w = Make(scrolling, 10);
        int h = RowHeight();
        list->MoveWindow(0, 0, 200, 5 * h);
        EXPECT_EQ(scrolling ? 5 : 0, First()) << scrolling;
        INT last = 0;
        list->GetLastVisible(&last);
        EXPECT_EQ(scrolling ? 9 : 4, last) << scrolling;
        // The fixture still holds this list until the next Make, so its window is removed by hand
        // before the next round.
        DestroyWindow(w);
    }
}

TEST_F(List, TheWheelScrollsWholeRowsAndASmallTurnNothing)
{
    HWND w = Make(true, 10);
    int h = RowHeight();
    list->MoveWindow(0, 0, 200, 4 * h);
    // With scrolling on, the sizing above went to the end, so the test first returns to the top.
    list->ScrollToRow(0);
    SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(60))), 0);
    SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-60))), 0);
    EXPECT_EQ(0, First()) << "less than a notch scrolls nothing";
    // A notch is 120, so -240 is two. The first visible index changes at once, while the pixels
    // catch up through the timer; until that ends, further turns are dropped.
    SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-240))), 0);
    EXPECT_EQ(2, First()) << "two notches down: two rows";
    // While it runs, a further turn is ignored.
    SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-240))), 0);
    EXPECT_EQ(2, First());
    EXPECT_GT(FinishScroll(w), 0);
    EXPECT_EQ(1, CountEvents("OnScrolled"));
    SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(120))), 0);
    EXPECT_EQ(1, First());
    FinishScroll(w);
    list->ScrollToRow(0);
    ClearEvents();
    list->ScrollToPrev();
    EXPECT_EQ(0, First()) << "nothing above the first row";
    EXPECT_EQ(0, CountEvents("OnScrolled"));
}

TEST_F(List, ScrollingOffDoesNotScroll)
{
    HWND w = Make(false, 10);
    list->MoveWindow(0, 0, 200, 3 * RowHeight());
    list->ScrollToNext();
    SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-240))), 0);
    EXPECT_EQ(0, First());
}

TEST_F(List, ClicksHoverAndLeavePerRow)
{
    HWND w = Make(false, 5);
    int h = RowHeight();
    list->MoveWindow(0, 0, 200, 5 * h);
    // One and a half row heights down is the middle of row 1. The press alone makes it the hover
    // row, without a mouse move before it, and the trailing 0 in the log means no double click.
    Mouse(w, WM_LBUTTONDOWN, 10, h + h / 2, MK_LBUTTON);
    INT hover = -1;
    list->GetHoverRow(&hover);
    EXPECT_EQ(1, hover);
    EXPECT_EQ(1, CountEvents("OnClick 1 0"));
    Mouse(w, WM_MOUSEMOVE, 10, 3 * h + 1);
    EXPECT_EQ(1, CountEvents("OnLeave 1"));
    EXPECT_EQ(1, CountEvents("OnHover 3"));
    SendMessageA(w, WM_MOUSELEAVE, 0, 0);
    list->GetHoverRow(&hover);
    EXPECT_EQ(-1, hover);
    EXPECT_EQ(1, CountEvents("OnLeave 3"));
}

TEST_F(List, InsertingAboveTheHoverRowMovesItWithItsRow)
{
    HWND w = Make(false, 5);
    int h = RowHeight();
    list->MoveWindow(0, 0, 200, 5 * h);
    Mouse(w, WM_MOUSEMOVE, 10, 3 * h + 1);
    comkit::ComPtr<IListRow> added;
    // No mouse message follows: the hover index goes from 3 to 4 because it belongs to the row,
    // not to the place under the mouse. Index 9 further down is past the six rows and appends.
    list->InsertRow(0, added.ReleaseAndGetAddressOf());
    INT hover = -1;
    list->GetHoverRow(&hover);
    EXPECT_EQ(4, hover);
    EXPECT_EQ(0, First()) << "the first visible row stays";
    list->InsertRow(9, added.ReleaseAndGetAddressOf());
    list->GetHoverRow(&hover);
    EXPECT_EQ(4, hover) << "a row appended below leaves it";
}

TEST_F(List, RowDetailsOpenALinkWindowOrAskTheParentOncePerDelay)
{
    settings.Attach(MakeSettings({{DETAILS_SHOW_DELAY, 300000}, {SCREEN_EDGE, 1}}));
    HWND w = Make(false, 3);
    int h = RowHeight();
    list->MoveWindow(0, 0, 200, 3 * h);
    comkit::ComPtr<IListRow> r0, r1;
    list->GetRow(0, r0.ReleaseAndGetAddressOf());
    list->GetRow(1, r1.ReleaseAndGetAddressOf());
    r0->SetDetailsText(comkit::Bstr(L"Headline\nThe story behind it"));
    r1->SetDetailsText(comkit::Bstr(L"no caption"));
    AnimateHandler old = SetAnimateHandler([](const CAnimateRequest& r) {
        ShowWindow(r.window, (r.flags & AW_HIDE) ? SW_HIDE : SW_SHOWNOACTIVATE);
        return TRUE;
    });
    // The hover tick lies far in the past once the delay is negative.
    settings->SetInt(DETAILS_SHOW_DELAY, -1);
    Mouse(w, WM_MOUSEMOVE, 10, h / 2);
    HWND d = OpenDetailsWindow();
    ASSERT_TRUE(d) << "row 0 has a details text";
    RECT rc;
    GetWindowRect(d, &rc);
    EXPECT_EQ(300, rc.right - rc.left);
    EXPECT_EQ(300, rc.bottom - rc.top);
    char title[64] = "";
    GetWindowTextA(d, title, sizeof title);
    EXPECT_STREQ("Headline", title);
    EXPECT_EQ(0, CountEvents("OnShowDetails"));
    Mouse(w, WM_MOUSEMOVE, 10, h + h / 2);
    skinctl::HideAllDetails();
    SendMessageA(w, WM_MOUSEHOVER, 0, MAKELPARAM(10, h + h / 2));
    d = OpenDetailsWindow();
    ASSERT_TRUE(d);
    GetWindowTextA(d, title, sizeof title);
    EXPECT_STREQ("Error", title) << "a details text of one line has the caption Error";
    skinctl::HideAllDetails();
    // A row without details text asks the parent, then not again within the delay.
    settings->SetInt(DETAILS_SHOW_DELAY, 200);
    Mouse(w, WM_MOUSEMOVE, 10, 2 * h + h / 2);
    // Longer than the 200 millisecond delay, so the first hover message may ask the parent. The
    // other four come right after it, within the new delay, and must stay silent.
    Sleep(250);
    for (int i = 0; i < 5; ++i) SendMessageA(w, WM_MOUSEHOVER, 0, MAKELPARAM(10, 2 * h + h / 2));
    EXPECT_EQ(1, CountEvents("OnShowDetails 2"));
    SetAnimateHandler(old);
}

TEST_F(List, CloseLetsTheHeldDetailsWindowGo)
{
    Make(false, 2);
    comkit::ComPtr<IListRow> r;
    list->GetRow(1, r.ReleaseAndGetAddressOf());
    IDetailsWnd* fake = MakeFakeDetails();
    list->TakeoverDetails(fake, r.Get());
    EXPECT_EQ(1, CountEvents("RegisterParent"));
    fake->AddRef();
    // Release returns the remaining count, so an AddRef and Release pair reads it without changing
    // it. With one reference here and one in the list, held is 2, and Close must leave 1. The
    // test's own reference keeps the object alive for the second reading and is given up last.
    ULONG held = fake->Release();
    list->Close();
    fake->AddRef();
    EXPECT_EQ(held - 1, fake->Release());
    fake->Release();
}

TEST_F(List, ScrollButtonsShowWhereRowsAreHidden)
{
    HWND w = Make(true, 10);
    list->MoveWindow(0, 0, 200, 3 * RowHeight());
    list->ScrollToRow(0);
    // Paints into a memory bitmap, which works although the parent window is hidden. Clearing the
    // record first limits it to this one paint, and the bitmap must be deselected before it can be
    // deleted.
    auto paint = [&] {
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP b = CreateBitmap(200, 200, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        skin.gets->clear();
        SendMessageA(w, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
        SelectObject(dc, old);
        DeleteObject(b);
        DeleteDC(dc);
    };
    paint();
    EXPECT_TRUE(skin.Requested(171)) << "rows below: the down button";
    EXPECT_FALSE(skin.Requested(170));
    EXPECT_FALSE(skin.Requested(172)) << "no rows above and not hot: no up button";
    list->ScrollToRow(9);
    paint();
    EXPECT_TRUE(skin.Requested(170));
    EXPECT_FALSE(skin.Requested(171));
    // A hot button with nothing to scroll draws its disabled item.
    RECT rc;
    GetClientRect(w, &rc);
    // The list stands at its end, and this point near the lower right corner is on the down
    // button, which becomes hot with nothing left below.
    Mouse(w, WM_MOUSEMOVE, rc.right - 2, rc.bottom - 2);
    paint();
    EXPECT_TRUE(skin.Requested(173, 1));
}

TEST(ListCursors, TheProgramCarriesTheScrollCursors)
{
    // Loading as a data file maps the program for resource lookup without running any of its code.
    HMODULE exe = LoadLibraryExA((pmtest::InstallDir() + "\\pelmora.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(exe);
    for (int id : {240, 241}) EXPECT_TRUE(FindResourceA(exe, MAKEINTRESOURCEA(id), RT_GROUP_CURSOR)) << id;
    FreeLibrary(exe);
}
