/*
 * Tests the CGridCtrl wrapper on a real grid window. The fixture creates a hidden host window with
 * a grid child and attaches the wrapper to it, so each test starts with an empty grid. Columns and
 * rows are then addressed by the identifiers returned when they were inserted, and the row
 * iterator is compared with End() to finish a walk.
 */
#include <gtest/gtest.h>
#include <pmutils/GridCtrl.h>

namespace {

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window class must exist before the grid is created. A failed assertion in SetUp also
        // keeps the test body from running without a grid.
        ASSERT_TRUE(InitializeIControls());
        parent = CreateWindowExA(0, "STATIC", "grid host", WS_POPUP, 700, 40, 300, 200, nullptr, nullptr, nullptr, nullptr);
        HWND h = CreateWindowExA(0, PMC_GRIDCLASS, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent, (HMENU)331,
                                 nullptr, nullptr);
        ASSERT_TRUE(h);
        grid.Attach(h);
    }
    // Destroying the host destroys the grid with it, as child windows go with their parent.
    void TearDown() override { DestroyWindow(parent); }
    HWND parent = nullptr;
    CGridCtrl grid;
};

}  // namespace

TEST_F(GridTest, CheckRowsValuesAndIteration) {
    int col = grid.InsertColumn("", 200, GCCS_CHECKBOXES);
    // Zero is the failure value for columns and rows, which is why the row identifiers can be
    // tested for truth below.
    ASSERT_NE(0, col);
    EXPECT_EQ(std::vector<int>{col}, grid.GetColumns());
    EXPECT_TRUE(grid.SetColumnWidth(col, 150));
    // The last argument is a value of the caller's own, kept with the row. The distinct 10, 20 and
    // 30 let the walk below prove the order of the rows.
    int a = grid.AddCheckRow(true, "Clock", col, 10);
    int b = grid.AddCheckRow(false, "Weather", col, 20);
    int c = grid.AddCheckRow(true, "Notes", col, 30);
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(grid.GetCheck(a, col));
    EXPECT_FALSE(grid.GetCheck(b, col));
    EXPECT_EQ(20, grid.GetRowData(b));
    EXPECT_EQ("Weather", grid.GetItemText(b, col));
    EXPECT_TRUE(grid.SetItemText(b, col, "Rain"));
    EXPECT_EQ("Rain", grid.GetItemText(b, col));
    EXPECT_TRUE(grid.SetCheck(b, col, true));
    EXPECT_TRUE(grid.GetCheck(b, col));

    std::vector<LPARAM> values;
    for (auto it = grid.GetRows(GCNR_FIRST); it != CGridCtrl::RowIterator::End(); it.Next())
        values.push_back(grid.GetRowData(*it));
    EXPECT_EQ((std::vector<LPARAM>{10, 20, 30}), values);

    grid.SelectRow(c);
    int selected = 0;
    // The same iterator steps through selected rows when it starts with GCNR_FIRSTSELECTED. Only
    // row c was selected, so it must stop after one step.
    for (auto it = grid.GetRows(GCNR_FIRSTSELECTED); it != CGridCtrl::RowIterator::End(); it.Next()) {
        EXPECT_EQ(c, *it);
        ++selected;
    }
    EXPECT_EQ(1, selected);
    EXPECT_EQ(1, grid.GetSelectedCount());

    EXPECT_TRUE(grid.DeleteAllRows());
    // With no rows left, the first position already equals End(), so a loop over an empty grid
    // never runs its body.
    EXPECT_TRUE(grid.GetRows(GCNR_FIRST) == CGridCtrl::RowIterator::End());
}

TEST(GridCtrl, FollowUpCodes) {
    struct Case {
        // Some codes have a follower, such as 1 giving 2 and 13 giving 14. Others give 0, among
        // them 2, which is itself a follower, so a chain ends after one step.
        int code, next;
    } cases[] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {13, 14}, {9, 0}, {2, 0}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.next, CGridCtrl::FollowUpCode(c.code)) << c.code;
}
