// The grid window: its messages as the dialogs use them, and what the user does
// with the mouse and keyboard as the parent hears it.
#include <gtest/gtest.h>
#include "testparent.h"

namespace {

class Grid : public ::testing::Test {
protected:
    TestParent parent{420, 320};
    HWND grid = nullptr;

    void SetUp() override
    {
        grid = parent.Child(PMC_GRIDCLASS, 331, 0, 0, 300, 200, "", WS_TABSTOP);
        ASSERT_NE(grid, nullptr);
    }

    LRESULT Send(UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(grid, msg, wp, lp); }

    // A column filled as the plug-ins dialog fills it (a zeroed record, words set).
    int AddColumn(bool checkBoxes, const char* header = nullptr)
    {
        GC_COLUMN c;
        ZeroMemory(&c, sizeof(c));
        UINT* words = reinterpret_cast<UINT*>(&c);
        words[0] = 28;
        words[2] = 100;
        words[6] = checkBoxes ? 4 : 0;
        words[7] = 6;
        if (header) {
            c.mask |= GCCF_TEXT;
            c.text = const_cast<char*>(header);
        }
        return static_cast<int>(Send(GCM_INSERTCOLUMN, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&c)));
    }

    int InsertRow(int position, LPARAM value)
    {
        GC_ROW r;
        r.mask = GCRF_PARAM;
        r.lParam = value;
        return static_cast<int>(Send(GCM_INSERTROW, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(&r)));
    }

    bool SetText(int row, int column, const char* text)
    {
        GC_ITEM it;
        it.row = row;
        it.column = column;
        it.mask = GCIF_TEXT;
        it.text = const_cast<char*>(text);
        return Send(GCM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)) != 0;
    }

    // The way the check-row helper adds a row: position -3, value -1, then the
    // row value and the item with its check state and text.
    int AddCheckRow(bool checked, const char* text, int column, LPARAM value)
    {
        int row = InsertRow(GC_LAST, -1);
        Send(GCM_SETROWDATA, row, value);
        GC_ITEM it;
        it.row = row;
        it.column = column;
        it.mask = GCIF_TEXT | GCIF_STATE;
        it.stateMask = GCIS_CHECKED;
        it.state = checked ? GCIS_CHECKED : 0;
        it.text = const_cast<char*>(text);
        Send(GCM_SETITEM, 0, reinterpret_cast<LPARAM>(&it));
        return row;
    }

    bool Checked(int row, int column)
    {
        GC_ITEM it;
        it.row = row;
        it.column = column;
        it.mask = GCIF_STATE;
        Send(GCM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        return (it.state & GCIS_CHECKED) != 0;
    }

    std::string Text(int row, int column)
    {
        char buf[64] = "untouched";
        GC_ITEM it;
        it.row = row;
        it.column = column;
        it.mask = GCIF_TEXT;
        it.text = buf;
        it.textMax = sizeof(buf);
        if (!Send(GCM_GETITEM, 0, reinterpret_cast<LPARAM>(&it))) return "<failed>";
        return buf;
    }

    // Walks the rows of a query as the row iterator does: the query code, then
    // its follow-up code from the current row.
    std::vector<int> Rows(int code)
    {
        std::vector<int> out;
        for (int r = static_cast<int>(Send(GCM_GETNEXTROW, code, 0)); r;
             r = static_cast<int>(Send(GCM_GETNEXTROW, code + 1, r)))
            out.push_back(r);
        return out;
    }

    std::string Order(int column)
    {
        std::string s;
        for (int r : Rows(GCNR_FIRSTDISPLAYED)) s += Text(r, column);
        return s;
    }

    RECT RowRect(int row)
    {
        RECT r = {};
        EXPECT_TRUE(Send(GCM_GETROWRECT, row, reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    int MidY(int row)
    {
        RECT r = RowRect(row);
        return (r.top + r.bottom) / 2;
    }
};

TEST_F(Grid, MessagesAnswerAsTheDialogsRelyOn)
{
    const int c1 = AddColumn(true), c2 = AddColumn(false);
    EXPECT_NE(c1, 0);
    EXPECT_NE(c2, 0);
    EXPECT_NE(c1, c2);

    // Column handles, in order; never more than asked for.
    int handles[3] = {-7, -7, -7};
    EXPECT_EQ(Send(GCM_GETCOLUMNS, 2, reinterpret_cast<LPARAM>(handles)), 2);
    EXPECT_EQ(handles[0], c1);
    EXPECT_EQ(handles[1], c2);
    EXPECT_EQ(handles[2], -7);
    handles[1] = -7;
    EXPECT_EQ(Send(GCM_GETCOLUMNS, 1, reinterpret_cast<LPARAM>(handles)), 1);
    EXPECT_EQ(handles[1], -7);
    EXPECT_EQ(Send(GCM_GETCOLUMNS, 5, 0), 0);

    const int a = AddCheckRow(true, "alpha", c1, 10);
    const int b = AddCheckRow(false, "beta", c1, 11);
    const int g = AddCheckRow(true, "gamma", c1, 12);
    ASSERT_TRUE(a && b && g);
    EXPECT_TRUE(SetText(b, c2, "C:\\plugins\\beta.pmplugin"));

    // Items: text, check state, and a state mask that guards the other bits.
    EXPECT_EQ(Text(a, c1), "alpha");
    EXPECT_EQ(Text(b, c2), "C:\\plugins\\beta.pmplugin");
    EXPECT_EQ(Text(a, c2), "");
    EXPECT_TRUE(Checked(a, c1));
    EXPECT_FALSE(Checked(b, c1));
    EXPECT_TRUE(Checked(g, c1));
    GC_ITEM keep;
    keep.row = a;
    keep.column = c1;
    keep.mask = GCIF_STATE;
    keep.state = 0;
    keep.stateMask = 0;
    EXPECT_TRUE(Send(GCM_SETITEM, 0, reinterpret_cast<LPARAM>(&keep)));
    EXPECT_TRUE(Checked(a, c1));
    EXPECT_EQ(Text(a, 999), "<failed>");
    EXPECT_EQ(Text(999, c1), "<failed>");

    // Row values.
    EXPECT_EQ(Send(GCM_GETROWDATA, a, 0), 10);
    EXPECT_EQ(Send(GCM_GETROWDATA, g, 0), 12);
    EXPECT_TRUE(Send(GCM_SETROWDATA, b, 42));
    EXPECT_EQ(Send(GCM_GETROWDATA, b, 0), 42);
    EXPECT_FALSE(Send(GCM_SETROWDATA, 999, 1));
    EXPECT_EQ(Send(GCM_GETROWDATA, 999, 0), 0);

    // Row queries before and after a selection.
    EXPECT_EQ(Send(GCM_GETCARETROW, 0, 0), a);
    EXPECT_TRUE(Send(GCM_SELECTROW, b, 1));
    const struct {
        int code;
        int start;
        int expected;
    } queries[] = {
        {GCNR_FIRST, 0, a},          {GCNR_NEXT, a, b},          {GCNR_NEXT, g, 0},
        {GCNR_FIRSTSELECTED, 0, b},  {GCNR_NEXTSELECTED, b, 0},  {GCNR_FIRSTDISPLAYED, 0, a},
        {GCNR_NEXTDISPLAYED, b, g},  {GCNR_FIRST, b, b},         {GCNR_FIRSTSELECTED, g, 0},
        {GCNR_NEXT, 0, 0},           {GCNR_NEXT, 999, 0},        {9, 0, 0},
    };
    for (const auto& q : queries)
        EXPECT_EQ(Send(GCM_GETNEXTROW, q.code, q.start), q.expected) << "query " << q.code << " from " << q.start;
    EXPECT_EQ(Send(GCM_GETSELECTEDCOUNT, 0, 0), 1);
    EXPECT_EQ(Send(GCM_GETCARETROW, 0, 0), b);
    EXPECT_TRUE(Send(GCM_SELECTROW, b, 0));
    EXPECT_EQ(Send(GCM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_FALSE(Send(GCM_SELECTROW, 999, 1));

    // Insert positions: at the top, after a row, at the end.
    const int top = InsertRow(GC_FIRST, 0), mid = InsertRow(a, 0), end = InsertRow(GC_LAST, 0);
    EXPECT_EQ(Rows(GCNR_FIRST), (std::vector<int>{top, a, mid, b, g, end}));

    // Widths: the fit width covers the widest text plus the check box, and the
    // widths set make the horizontal scroll range.
    HDC dc = GetDC(grid);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE path = {};
    GetTextExtentPoint32A(dc, "C:\\plugins\\beta.pmplugin", 24, &path);
    SelectObject(dc, oldFont);
    ReleaseDC(grid, dc);
    const int fit2 = static_cast<int>(Send(GCM_GETCOLUMNFITWIDTH, c2, 0));
    EXPECT_GE(fit2, path.cx);
    EXPECT_LE(fit2, path.cx + 20);
    SetText(a, c1, "C:\\plugins\\beta.pmplugin");
    EXPECT_GT(Send(GCM_GETCOLUMNFITWIDTH, c1, 0), fit2 + 10);  // room for the check box
    EXPECT_EQ(Send(GCM_GETCOLUMNFITWIDTH, 999, 0), 0);
    EXPECT_TRUE(Send(GCM_SETCOLUMNWIDTH, c1, 300));
    EXPECT_TRUE(Send(GCM_SETCOLUMNWIDTH, c2, MAKELPARAM(400, 0x7777)));
    EXPECT_FALSE(Send(GCM_SETCOLUMNWIDTH, 999, 10));
    SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_PAGE};
    ASSERT_TRUE(GetScrollInfo(grid, SB_HORZ, &si));
    EXPECT_EQ(si.nMax, 699);

    // Delete all: nothing is left, and old handles stay dead.
    EXPECT_TRUE(Send(GCM_DELETEALLROWS, 0, 0));
    EXPECT_TRUE(Rows(GCNR_FIRST).empty());
    EXPECT_EQ(Send(GCM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(Send(GCM_GETCARETROW, 0, 0), 0);
    const int fresh = InsertRow(GC_LAST, 5);
    for (int old : {top, a, mid, b, g, end}) EXPECT_NE(fresh, old);
    EXPECT_EQ(Send(GCM_GETROWDATA, a, 0), 0);
    EXPECT_EQ(Send(GCM_GETROWDATA, fresh, 0), 5);
    EXPECT_TRUE(parent.notices.empty()) << "messages are not reported as user changes";
}

TEST_F(Grid, DraggingRowsReordersThemAndTellsTheParent)
{
    const int col = AddColumn(false);
    struct Case {
        const char* name;
        const char* ctrlClicks;  // rows selected first with Ctrl+click
        char press;              // the row pressed and dragged
        int dropRow;             // row whose upper (+0) or lower (+1) half is the drop point...
        bool lowerHalf;          // ...(dropRow -1: below the last row)
        const char* order;
        bool reordered;
    } cases[] = {
        {"down below a later row", "", 'a', 2, true, "bcad", true},
        {"up to the top", "", 'c', 0, false, "cabd", true},
        {"onto its own place", "", 'b', 1, false, "abcd", false},
        {"below the last row", "", 'a', -1, false, "bcda", true},
        {"several selected rows", "bd", 'd', 0, false, "bdac", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Send(GCM_DELETEALLROWS, 0, 0);
        int rows[4];
        for (int i = 0; i < 4; ++i) {
            rows[i] = InsertRow(GC_LAST, i);
            char t[2] = {static_cast<char>('a' + i), 0};
            SetText(rows[i], col, t);
        }
        for (const char* k = c.ctrlClicks; *k; ++k) {
            int r = rows[*k - 'a'];
            Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Pt(20, MidY(r)));
            Send(WM_LBUTTONUP, MK_CONTROL, Pt(20, MidY(r)));
        }
        parent.Clear();
        const int pressed = rows[c.press - 'a'];
        const int y0 = MidY(pressed);
        int y1;
        if (c.dropRow < 0) {
            y1 = RowRect(rows[3]).bottom + 2;
        } else {
            RECT r = RowRect(rows[c.dropRow]);
            y1 = c.lowerHalf ? r.bottom - 2 : r.top + 2;
        }
        Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(20, y0));
        Send(WM_MOUSEMOVE, MK_LBUTTON, Pt(20, (y0 + y1) / 2));
        Send(WM_MOUSEMOVE, MK_LBUTTON, Pt(20, y1));
        Send(WM_LBUTTONUP, 0, Pt(20, y1));
        EXPECT_EQ(Order(col), c.order);
        const std::vector<int> codes = parent.Codes();
        bool reordered = std::count(codes.begin(), codes.end(), GCN_ROWSREORDERED) == 1;
        EXPECT_EQ(reordered, c.reordered);
        // The row values went with their rows.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Send(GCM_GETROWDATA, rows[i], 0), i);
        for (const Notice& n : parent.notices) {
            EXPECT_EQ(n.id, 331u);
            EXPECT_EQ(n.from, grid);
        }
        EXPECT_NE(GetCapture(), grid);
    }

    // Escape during a drag: the grid takes the key from the dialog and nothing moves.
    const int first = static_cast<int>(Send(GCM_GETNEXTROW, GCNR_FIRSTDISPLAYED, 0));
    const std::string before = Order(col);
    parent.Clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(20, MidY(first)));
    Send(WM_MOUSEMOVE, MK_LBUTTON, Pt(20, MidY(first) + 40));
    MSG escape = {grid, WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_TRUE(Send(WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&escape)) & DLGC_WANTMESSAGE);
    Send(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_NE(GetCapture(), grid);
    Send(WM_LBUTTONUP, 0, Pt(20, MidY(first) + 40));
    EXPECT_EQ(Order(col), before);
    const std::vector<int> codes = parent.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), GCN_ROWSREORDERED), 0);
    EXPECT_FALSE(Send(WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&escape)) & DLGC_WANTMESSAGE);
}

TEST_F(Grid, UserSelectionChangesAreReported)
{
    const int col = AddColumn(true);
    int rows[5];
    for (int i = 0; i < 5; ++i) rows[i] = AddCheckRow(false, "row", col, i);

    // A click selects and reports; a second click on the same row changes nothing.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(60, MidY(rows[1])));
    Send(WM_LBUTTONUP, 0, Pt(60, MidY(rows[1])));
    EXPECT_EQ(parent.Codes(), std::vector<int>{GCN_SELCHANGED});
    EXPECT_EQ(parent.notices.back().row, rows[1]);
    EXPECT_EQ(Rows(GCNR_FIRSTSELECTED), std::vector<int>{rows[1]});
    parent.Clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(60, MidY(rows[1])));
    Send(WM_LBUTTONUP, 0, Pt(60, MidY(rows[1])));
    EXPECT_TRUE(parent.notices.empty());

    // Shift+click selects a range.
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, Pt(60, MidY(rows[3])));
    Send(WM_LBUTTONUP, MK_SHIFT, Pt(60, MidY(rows[3])));
    EXPECT_EQ(Rows(GCNR_FIRSTSELECTED), (std::vector<int>{rows[1], rows[2], rows[3]}));
    EXPECT_EQ(Send(GCM_GETSELECTEDCOUNT, 0, 0), 3);
    EXPECT_EQ(parent.Codes(), std::vector<int>{GCN_SELCHANGED});

    // A plain click inside the selection leaves only that row selected.
    parent.Clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(60, MidY(rows[2])));
    Send(WM_LBUTTONUP, 0, Pt(60, MidY(rows[2])));
    EXPECT_EQ(Rows(GCNR_FIRSTSELECTED), std::vector<int>{rows[2]});
    EXPECT_EQ(parent.Codes(), std::vector<int>{GCN_SELCHANGED});

    // The keyboard moves the selection; the end of the list is a stop.
    parent.Clear();
    Send(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Rows(GCNR_FIRSTSELECTED), std::vector<int>{rows[3]});
    Send(WM_KEYDOWN, VK_END, 0);
    Send(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Rows(GCNR_FIRSTSELECTED), std::vector<int>{rows[4]});
    EXPECT_EQ(parent.Codes(), (std::vector<int>{GCN_SELCHANGED, GCN_SELCHANGED}));

    // The check box toggles by click and by space, without touching the selection.
    parent.Clear();
    RECT r = RowRect(rows[0]);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(4 + 6, (r.top + r.bottom) / 2));
    Send(WM_LBUTTONUP, 0, Pt(4 + 6, (r.top + r.bottom) / 2));
    EXPECT_TRUE(Checked(rows[0], col));
    EXPECT_EQ(Rows(GCNR_FIRSTSELECTED), std::vector<int>{rows[4]});
    Send(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(Checked(rows[4], col));
    Send(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_FALSE(Checked(rows[4], col));
    EXPECT_TRUE(parent.notices.empty());

    // A click below the last row clears the selection.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(60, 195));
    Send(WM_LBUTTONUP, 0, Pt(60, 195));
    EXPECT_EQ(Send(GCM_GETSELECTEDCOUNT, 0, 0), 0);
    EXPECT_EQ(parent.Codes(), std::vector<int>{GCN_SELCHANGED});
}

TEST_F(Grid, ScrollsToKeepTheCaretInView)
{
    const int col = AddColumn(false);
    std::vector<int> rows;
    for (int i = 0; i < 40; ++i) rows.push_back(AddCheckRow(false, "row", col, i));
    EXPECT_EQ(RowRect(rows[0]).top, 0);
    Send(WM_KEYDOWN, VK_END, 0);
    RECT last = RowRect(rows.back()), client;
    GetClientRect(grid, &client);
    EXPECT_LE(last.bottom, client.bottom);
    EXPECT_GT(last.top, 0);
    EXPECT_LT(RowRect(rows[0]).top, 0);
    // Selecting by message scrolls too.
    Send(GCM_SELECTROW, rows[0], 1);
    EXPECT_EQ(RowRect(rows[0]).top, 0);
    // A click on a row that is half in view still finds the right row.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(40, MidY(rows[3])));
    Send(WM_LBUTTONUP, 0, Pt(40, MidY(rows[3])));
    EXPECT_EQ(Rows(GCNR_FIRSTSELECTED), std::vector<int>{rows[3]});
}

}  // namespace
