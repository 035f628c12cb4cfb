#pragma once
// Helpers over the companion control library's grid window ("vkGridCtrl").
#include <windows.h>
#include <pmcontrols/pmcontrols.h>
#include <string>

namespace pm {

class CGridCtrl {
public:
    // Walks rows: each step sends the follow-up query code with the current row.
    class RowIterator {
    public:
        RowIterator() : m_row(0), m_next(0), m_grid(nullptr) {}
        RowIterator(int row, int nextCode, HWND grid) : m_row(row), m_next(nextCode), m_grid(grid) {}
        int Row() const { return m_row; }
        int NextCode() const { return m_next; }
        int operator*() const { return m_row; }
        RowIterator& Next();
        RowIterator& operator++() { return Next(); }
        // Iterators are compared by their row: every finished walk equals End().
        bool operator==(const RowIterator& o) const { return m_row == o.m_row; }
        bool operator!=(const RowIterator& o) const { return m_row != o.m_row; }
        // The one shared all-zero iterator.
        static const RowIterator& End();

    private:
        int m_row;
        int m_next;
        HWND m_grid;
    };

    explicit CGridCtrl(HWND grid = nullptr) : m_hWnd(grid) {}
    void Attach(HWND grid) { m_hWnd = grid; }
    HWND GetHwnd() const { return m_hWnd; }

    BOOL SetColumnWidth(int column, int width) const;
    // Inserts a row at position carrying value; answers its handle.
    int InsertRow(int position, LPARAM value) const;
    BOOL SetRowData(int row, LPARAM value) const;
    // The first row of a query (1 all, 7 selected, 13 displayed ...) from start.
    RowIterator GetRows(int queryCode, int start = 0) const;
    // The follow-up code of a "first" query code (0 for any other code).
    static int FollowUpCode(int queryCode);
    bool GetCheck(int row, int column) const;
    BOOL SetItem(GC_ITEM& item) const;
    BOOL SetItemText(int row, int column, const std::string& text) const;
    // Appends a row with a check box item in column; answers the row.
    int AddCheckRow(bool checked, const std::string& text, int column, LPARAM rowValue) const;

private:
    HWND m_hWnd;
};

}  // namespace pm
