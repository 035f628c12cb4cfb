/*
 * Wraps a grid window handle so that callers work with columns, rows, items and check marks
 * through typed calls. Larger requests are packed into GC_COLUMN, GC_ROW or GC_ITEM, whose mask
 * names the fields that count, and go through Send to the window in m_hWnd. That handle must refer
 * to a grid before the other calls can have an effect. A walk over rows starts in GetRows and goes
 * on in RowIterator, which keeps its own copy of the handle and queries the window directly.
 */
#pragma once
// CGridCtrl: the C++ side of the grid window class "vkGridCtrl" of pmcontrols.dll.
// Every member is one message sent to the grid window. Users link pmcontrols.
#include <pmcontrols/pmcontrols.h>
#include <pmutils/Window.h>
#include <string>
#include <vector>

class CGridCtrl : public KWindow {
public:
    CGridCtrl() {}
    explicit CGridCtrl(HWND grid) { m_hWnd = grid; }
    // Only swaps the handle: no message goes to the old or the new window, and iterators made
    // earlier keep walking the old one.
    void Attach(HWND grid) { m_hWnd = grid; }

    // Columns.
    int InsertColumn(GC_COLUMN& column, int position = -1) {
        return (int)Send(GCM_INSERTCOLUMN, (WPARAM)position, (LPARAM)&column);
    }
    // A column with a header text (empty: none) and a width.
    int InsertColumn(const std::string& header, int width, UINT style = 0, int position = -1) {
        // This buffer dies when the function returns, so the text pointer is good only during the
        // message.
        std::vector<char> text(header.begin(), header.end());
        text.push_back('\0');
        GC_COLUMN c;
        // A style of 0 leaves GCCF_STYLE out of the mask, so the style field is then not marked as
        // given.
        c.mask = GCCF_TEXT | GCCF_WIDTH | (style ? GCCF_STYLE : 0);
        c.text = text.data();
        c.width = width;
        c.style = style;
        return InsertColumn(c, position);
    }
    BOOL SetColumnWidth(int column, int width) {
        // Only the low 16 bits of the width are sent: 120 stays 120, while -1 goes out as 65535.
        return (BOOL)Send(GCM_SETCOLUMNWIDTH, (WPARAM)column, (LPARAM)(width & 0xFFFF));
    }
    int GetColumns(int count, int* columns) { return (int)Send(GCM_GETCOLUMNS, (WPARAM)count, (LPARAM)columns); }
    std::vector<int> GetColumns(int max = 64) {
        // Sized to max first so the grid has room to write, then cut to the count it returns.
        std::vector<int> c(max);
        c.resize(GetColumns(max, c.data()));
        return c;
    }
    int GetColumnFitWidth(int column) { return (int)Send(GCM_GETCOLUMNFITWIDTH, (WPARAM)column, 0); }

    // Rows.
    int InsertRow(int position, LPARAM value) {
        GC_ROW r;
        r.mask = GCRF_PARAM;
        r.lParam = value;
        return (int)Send(GCM_INSERTROW, (WPARAM)position, (LPARAM)&r);
    }
    BOOL DeleteAllRows() { return (BOOL)Send(GCM_DELETEALLROWS, 0, 0); }
    int GetSelectedCount() { return (int)Send(GCM_GETSELECTEDCOUNT, 0, 0); }
    int GetCaretRow() { return (int)Send(GCM_GETCARETROW, 0, 0); }
    BOOL SelectRow(int row, bool select = true) { return (BOOL)Send(GCM_SELECTROW, (WPARAM)row, select ? 1 : 0); }
    int GetNextRow(int code, int start) { return (int)Send(GCM_GETNEXTROW, (WPARAM)code, (LPARAM)start); }
    LPARAM GetRowData(int row) { return Send(GCM_GETROWDATA, (WPARAM)row, 0); }
    BOOL SetRowData(int row, LPARAM value) { return (BOOL)Send(GCM_SETROWDATA, (WPARAM)row, value); }
    BOOL GetRowRect(int row, RECT& rect) { return (BOOL)Send(GCM_GETROWRECT, (WPARAM)row, (LPARAM)&rect); }
    GC_IMAGELIST SetImageList(GC_IMAGELIST images) { return (GC_IMAGELIST)Send(GCM_SETIMAGELIST, 0, (LPARAM)images); }

    // Items.
    BOOL GetItem(GC_ITEM& item) { return (BOOL)Send(GCM_GETITEM, 0, (LPARAM)&item); }
    BOOL SetItem(GC_ITEM& item) { return (BOOL)Send(GCM_SETITEM, 0, (LPARAM)&item); }
    BOOL SetItemText(int row, int column, const std::string& text) {
        std::vector<char> t(text.begin(), text.end());
        t.push_back('\0');
        GC_ITEM i;
        i.row = row;
        i.column = column;
        i.mask = GCIF_TEXT;
        i.text = t.data();
        return SetItem(i);
    }
    std::string GetItemText(int row, int column) {
        // Room for 1023 characters and the terminator. An empty result can mean an empty text or a
        // failed query.
        char buf[1024] = "";
        GC_ITEM i;
        i.row = row;
        i.column = column;
        i.mask = GCIF_TEXT;
        i.text = buf;
        i.textMax = sizeof buf;
        return GetItem(i) ? std::string(buf) : std::string();
    }
    bool GetCheck(int row, int column) {
        GC_ITEM i;
        i.row = row;
        i.column = column;
        i.mask = GCIF_STATE;
        i.stateMask = GCIS_CHECKED;
        GetItem(i);
        return (i.state & GCIS_CHECKED) != 0;
    }
    BOOL SetCheck(int row, int column, bool checked) {
        GC_ITEM i;
        i.row = row;
        i.column = column;
        i.mask = GCIF_STATE;
        // The state mask limits the change to the check bit; with state 0 that bit is cleared.
        i.stateMask = GCIS_CHECKED;
        i.state = checked ? GCIS_CHECKED : 0;
        return SetItem(i);
    }
    // A row at the end (value -1 at first, then rowValue) whose item in column has
    // the text and the check state.
    int AddCheckRow(bool checked, const std::string& text, int column, LPARAM rowValue) {
        // The calls below need the row number returned here, so the insertion has to come first.
        int row = InsertRow(GC_LAST, -1);
        SetRowData(row, rowValue);
        std::vector<char> t(text.begin(), text.end());
        t.push_back('\0');
        GC_ITEM i;
        i.row = row;
        i.column = column;
        i.mask = GCIF_TEXT | GCIF_STATE;
        i.stateMask = GCIS_CHECKED;
        i.state = checked ? GCIS_CHECKED : 0;
        i.text = t.data();
        SetItem(i);
        return row;
    }

    // Rows one by one: for (auto it = grid.GetRows(GCNR_FIRST); it != CGridCtrl::RowIterator::End(); it.Next()) ...
    struct RowIterator {
        // A plain row number, with 0 meaning no row; nothing adjusts it when rows are inserted or
        // deleted during a walk.
        int row;
        int code;  // the follow-up query code
        HWND grid;
        static const RowIterator& End() {
            static const RowIterator end = {0, 0, nullptr};
            return end;
        }
        RowIterator& Next() {
            // The null handle of End() skips the query, so calling Next() at the end stays at the
            // end.
            int next = grid ? (int)::SendMessageA(grid, GCM_GETNEXTROW, (WPARAM)code, (LPARAM)row) : 0;
            if (next)
                row = next;
            else
                *this = End();
            return *this;
        }
        // All three fields are compared, which is why Next() resets the whole iterator at the end:
        // a row of 0 with the old code and handle would not equal End() and the loop would go on.
        bool operator==(const RowIterator& o) const { return row == o.row && code == o.code && grid == o.grid; }
        bool operator!=(const RowIterator& o) const { return !(*this == o); }
        int operator*() const { return row; }
    };
    // The follow-up code of 1, 3, 5, 7 and 13 is the next number; of any other code 0.
    static int FollowUpCode(int code) {
        return (code == 1 || code == 3 || code == 5 || code == 7 || code == 13) ? code + 1 : 0;
    }
    RowIterator GetRows(int code, int start = 0) {
        // The first query uses the given code and later ones its follow-up. With code 1, a first
        // answer of row 4 gives {4, 2, handle}, and Next() then asks with code 2 from row 4.
        RowIterator it = {GetNextRow(code, start), FollowUpCode(code), m_hWnd};
        if (!it.row) return RowIterator::End();
        return it;
    }
};
