// The grid helpers of the companion library send the grid window the messages
// and records the support layer relies on.
#include <gtest/gtest.h>
#include "pmtest.h"
#include <pmutils/GridCtrl.h>
#include <string>
#include <vector>

namespace {

// One captured grid message. The row, item and text are copied because the structures behind
// lParam belong to the sender and may be gone when the test looks; read text, not item.text,
// afterwards.
struct Sent {
    UINT msg;
    WPARAM w;
    LPARAM l;
    GC_ROW row;
    GC_ITEM item;
    std::string text;
};
std::vector<Sent> g_sent;

// Stands in for the grid: records each message in the range and returns canned answers. Window
// creation traffic goes to the default procedure unrecorded, so indexes into g_sent count grid
// messages alone.
LRESULT CALLBACK GridProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m < WM_USER || m > WM_USER + 100) return DefWindowProcA(h, m, w, l);
    Sent s = {m, w, l, GC_ROW(), GC_ITEM(), ""};
    if (m == WM_USER + 16 && l) s.row = *reinterpret_cast<GC_ROW*>(l);
    if ((m == WM_USER + 64 || m == WM_USER + 65) && l) {
        s.item = *reinterpret_cast<GC_ITEM*>(l);
        if (s.item.text) s.text = s.item.text;
    }
    g_sent.push_back(s);
    switch (m) {
    case WM_USER + 16: return 501;  // the new row
    case WM_USER + 26:
        // Rows 11, 12, 13 for "all rows" and its follow-up; nothing else.
        if (w == 1) return 11;
        if (w == 9) return 21;
        // Continues from the row in l: 11 gives 12, 12 gives 13, and 13 gives 0, which ends the
        // walk.
        if (w == 2) return l < 13 ? l + 1 : 0;
        return 0;
    case WM_USER + 64: {
        auto* item = reinterpret_cast<GC_ITEM*>(l);
        // Written after the record was stored, so g_sent keeps the request as it was sent. Only
        // row 12 answers as checked.
        item->state = item->row == 12 ? 8 : 0;
        return 1;
    }
    default: return 1;
    }
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sent.clear();
        pmtest::RegisterWindowClass("HostCoreFakeGrid", GridProc);
        grid = CreateWindowA("HostCoreFakeGrid", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(grid);
    }
    void TearDown() override { DestroyWindow(grid); }
    HWND grid = nullptr;
};

}  // namespace

TEST_F(GridTest, RowsAreWalkedWithTheirFollowUpCodes)
{
    CGridCtrl g(grid);
    std::vector<int> rows;
    // GetRows sends code 1 and gets 11; each Next sends the follow-up code 2 with the current row.
    // Three rows therefore take four messages, the last one answered with 0.
    for (auto it = g.GetRows(1); it != CGridCtrl::RowIterator::End(); it.Next()) rows.push_back(it.row);
    EXPECT_EQ(rows, (std::vector<int>{11, 12, 13}));
    ASSERT_GE(g_sent.size(), 4u);
    EXPECT_EQ(g_sent[0].w, 1u);
    EXPECT_EQ(g_sent[1].w, 2u);
    EXPECT_EQ(g_sent[1].l, 11);

    // Pairs of a starting code and the code that continues it; 0 means there is nothing to
    // continue with.
    const int codes[][2] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {13, 14}, {9, 0}, {2, 0}, {0, 0}};
    for (auto& c : codes) EXPECT_EQ(CGridCtrl::FollowUpCode(c[0]), c[1]) << c[0];
    CGridCtrl::RowIterator nine = g.GetRows(9);
    EXPECT_EQ(nine.row, 21);
    EXPECT_EQ(nine.code, 0);  // no follow-up code
    EXPECT_EQ(CGridCtrl::RowIterator::End().row, 0);
    EXPECT_EQ(CGridCtrl::RowIterator::End().code, 0);
}

TEST_F(GridTest, CheckRowsWidthsAndChecks)
{
    CGridCtrl g(grid);
    // Adding a check row takes three messages in order: insert, set the row's value, set the cell.
    // The 501 returned by the insert must be passed on in the other two.
    EXPECT_EQ(g.AddCheckRow(true, "Clock plug-in", 7, 42), 501);
    ASSERT_EQ(g_sent.size(), 3u);
    EXPECT_EQ(g_sent[0].msg, UINT(WM_USER + 16));
    EXPECT_EQ(int(g_sent[0].w), -3);
    EXPECT_EQ(g_sent[0].row.mask, 1u);
    EXPECT_EQ(g_sent[0].row.lParam, -1);
    EXPECT_EQ(g_sent[1].msg, UINT(WM_USER + 30));
    EXPECT_EQ(g_sent[1].w, 501u);
    EXPECT_EQ(g_sent[1].l, 42);
    EXPECT_EQ(g_sent[2].msg, UINT(WM_USER + 65));
    EXPECT_EQ(g_sent[2].item.row, 501);
    EXPECT_EQ(g_sent[2].item.column, 7);
    // 5 combines 1, the text bit SetItemText sends alone, and 4, the state bit GetCheck sends
    // alone, so one message sets both.
    EXPECT_EQ(g_sent[2].item.mask, 5u);
    EXPECT_EQ(g_sent[2].item.stateMask, 8u);
    EXPECT_EQ(g_sent[2].item.state, 8u);
    EXPECT_EQ(g_sent[2].text, "Clock plug-in");

    g_sent.clear();
    g.AddCheckRow(false, "", 7, 0);
    EXPECT_EQ(g_sent[2].item.state, 0u);

    g_sent.clear();
    g.SetColumnWidth(3, 0x12345);
    EXPECT_EQ(g_sent[0].msg, UINT(WM_USER + 7));
    EXPECT_EQ(g_sent[0].w, 3u);
    // Only the low 16 bits of the width arrive: 0x12345 becomes 0x2345.
    EXPECT_EQ(g_sent[0].l, 0x2345);

    // The fake returns 1 for both rows, so the differing results can only come from the state it
    // writes into the item.
    EXPECT_TRUE(g.GetCheck(12, 1));
    EXPECT_FALSE(g.GetCheck(13, 1));
    EXPECT_EQ(g_sent.back().item.mask, 4u);

    g.SetItemText(12, 2, "text");
    EXPECT_EQ(g_sent.back().item.mask, 1u);
    EXPECT_EQ(g_sent.back().text, "text");
}
