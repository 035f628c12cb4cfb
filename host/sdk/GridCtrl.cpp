/*
 * Drives the grid window by messages alone, packing arguments into WPARAM and LPARAM or into a
 * struct on the stack. SendMessageA returns only after the grid has handled the message, so those
 * structs and text buffers live long enough. Pointers are sent as they are, so the grid must
 * belong to this process.
 */
#include "GridCtrl.h"
#include <vector>

namespace pm {

CGridCtrl::RowIterator& CGridCtrl::RowIterator::Next()
{
    // After GetRows(7) each step sends code 8 with the current row, until an answer of 0 makes the
    // iterator equal to End().
    m_row = int(SendMessageA(m_grid, WM_USER + 26, WPARAM(m_next), LPARAM(m_row)));
    return *this;
}

const CGridCtrl::RowIterator& CGridCtrl::RowIterator::End()
{
    static const RowIterator end;
    return end;
}

BOOL CGridCtrl::SetColumnWidth(int column, int width) const
{
    // Only the low 16 bits of the width are sent: 70000 would arrive as 4464.
    return BOOL(SendMessageA(m_hWnd, WM_USER + 7, WPARAM(column), LPARAM(width & 0xFFFF)));
}

int CGridCtrl::InsertRow(int position, LPARAM value) const
{
    GC_ROW row;
    row.mask = 1;
    row.lParam = value;
    return int(SendMessageA(m_hWnd, WM_USER + 16, WPARAM(position), reinterpret_cast<LPARAM>(&row)));
}

BOOL CGridCtrl::SetRowData(int row, LPARAM value) const
{
    return BOOL(SendMessageA(m_hWnd, WM_USER + 30, WPARAM(row), value));
}

int CGridCtrl::FollowUpCode(int queryCode)
{
    switch (queryCode) {
    case 1: return 2;
    case 3: return 4;
    case 5: return 6;
    case 7: return 8;
    case 13: return 14;
    default: return 0;
    }
}

CGridCtrl::RowIterator CGridCtrl::GetRows(int queryCode, int start) const
{
    int row = int(SendMessageA(m_hWnd, WM_USER + 26, WPARAM(queryCode), LPARAM(start)));
    return RowIterator(row, FollowUpCode(queryCode), m_hWnd);
}

bool CGridCtrl::GetCheck(int row, int column) const
{
    GC_ITEM item;
    item.row = row;
    item.column = column;
    item.mask = 4;
    SendMessageA(m_hWnd, WM_USER + 64, 0, reinterpret_cast<LPARAM>(&item));
    return (item.state & 8) != 0;
}

BOOL CGridCtrl::SetItem(GC_ITEM& item) const
{
    return BOOL(SendMessageA(m_hWnd, WM_USER + 65, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CGridCtrl::SetItemText(int row, int column, const std::string& text) const
{
    // An empty text still gives a buffer of one zero byte, so item.text is not null.
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    GC_ITEM item;
    item.row = row;
    item.column = column;
    item.mask = 1;
    item.text = buf.data();
    return SetItem(item);
}

int CGridCtrl::AddCheckRow(bool checked, const std::string& text, int column, LPARAM rowValue) const
{
    int row = InsertRow(-3, -1);
    SetRowData(row, rowValue);
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    GC_ITEM item;
    item.row = row;
    item.column = column;
    // 5 combines the 1 that SetItemText uses for text with the 4 that GetCheck uses for state. The
    // 8 below is the bit GetCheck tests.
    item.mask = 5;
    item.stateMask = 8;
    item.state = checked ? 8 : 0;
    item.text = buf.data();
    SetItem(item);
    return row;
}

}  // namespace pm
