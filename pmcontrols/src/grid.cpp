// "vkGridCtrl": a list grid with columns, check boxes, selection and reordering.
#include "internal.h"
#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kPad = 4;       // space left and right of a cell's content
const int kCheck = 13;    // check box size
const int kGap = 4;       // between check box, image and text

// The id is the handle that messages and Row::items use; the position in Grid::cols is the display
// order and changes when a column is inserted before it.
struct Column {
    int id = 0;
    std::string text;
    int width = 100;
    int image = -1;
    LPARAM param = 0;
    UINT style = 0;
    UINT format = GCFMT_ENDELLIPSIS;
};

// The initial values are those of a blank cell: no text, no image, unchecked. GetItem reports the
// same for a cell that was not set.
struct Item {
    std::string text;
    int image = -1;
    UINT state = 0;
};

// Selection is stored in the row itself, so it travels along when MoveSelected changes the order.
struct Row {
    int id = 0;
    LPARAM value = 0;
    bool selected = false;
    // Sparse: a cell gets an entry when it is first written. Keying by handle means that inserting
    // a column leaves the rows untouched.
    std::vector<std::pair<int, Item>> items;  // by column handle

    const Item* Find(int column) const
    {
        for (const auto& i : items)
            if (i.first == column) return &i.second;
        return nullptr;
    }
    // Adds a blank entry when there is none, so callers check the column handle first. The
    // reference holds until another entry is added to this row.
    Item& Get(int column)
    {
        for (auto& i : items)
            if (i.first == column) return i.second;
        items.push_back({column, Item()});
        return items.back().second;
    }
};

struct Grid {
    HWND hwnd = nullptr;
    HFONT font = nullptr;        // not owned
    HIMAGELIST images = nullptr; // not owned
    std::vector<Column> cols;
    std::vector<Row> rows;       // in display order
    // Handles start at 1 because 0 means no row or column. The counters are not reset when the
    // rows are deleted, so an old handle does not match a new row.
    int nextColumn = 1, nextRow = 1;
    // Kept as handles, not positions, so that they still name the same rows after a reordering;
    // RowIndex turns them into positions when needed.
    int caret = 0, anchor = 0;   // row handles
    int top = 0;                 // first row shown
    int scrollX = 0;             // pixels scrolled to the right
    // Must not be 0, since VisibleRows and RowAt divide by it. MeasureFont keeps it at 17 or more.
    int rowHeight = 18, headerHeight = 0;
    bool updatingBars = false;

    // Mouse tracking: a press on a row may become a drag of the selected rows.
    bool tracking = false, dragging = false, deferredSelect = false;
    int pressRow = 0;
    POINT pressPoint = {};
    // Position in front of which the dragged rows would land, from 0 to the row count; -1 when
    // there is no drag.
    int dropIndex = -1;

    // ---- lookup ------------------------------------------------------------
    int RowIndex(int id) const
    {
        if (id == 0) return -1;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == id) return static_cast<int>(i);
        return -1;
    }
    int ColumnIndex(int id) const
    {
        if (id == 0) return -1;
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].id == id) return static_cast<int>(i);
        return -1;
    }
    // The pointer holds until rows is changed, because inserting or reordering moves the elements.
    Row* FindRow(int id)
    {
        int i = RowIndex(id);
        return i < 0 ? nullptr : &rows[i];
    }

    // ---- geometry ----------------------------------------------------------
    RECT Client() const
    {
        RECT r;
        GetClientRect(hwnd, &r);
        return r;
    }
    // Counts whole rows: 200 pixels with a header of 20 and rows of 18 give 180 / 18 = 10. The
    // minimum of 1 keeps paging and scrolling going in a tiny window.
    int VisibleRows() const
    {
        RECT c = Client();
        int n = (c.bottom - headerHeight) / rowHeight;
        return n < 1 ? 1 : n;
    }
    int TotalWidth() const
    {
        int w = 0;
        for (const Column& c : cols) w += c.width;
        return w;
    }
    bool HasHeader() const
    {
        for (const Column& c : cols)
            if (!c.text.empty()) return true;
        return false;
    }
    // The result is a client x and becomes negative for columns scrolled out on the left.
    int ColumnLeft(int index) const
    {
        int x = -scrollX;
        for (int i = 0; i < index; ++i) x += cols[i].width;
        return x;
    }
    // The right edge belongs to the next column, so a column of width 0 cannot be hit. Returns -1
    // beyond the last column.
    int ColumnAt(int x) const
    {
        int left = -scrollX;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (x >= left && x < left + cols[i].width) return static_cast<int>(i);
            left += cols[i].width;
        }
        return -1;
    }
    // The row index under a client y, -1 for the header or below the last row.
    int RowAt(int y) const
    {
        if (y < headerHeight) return -1;
        int i = top + (y - headerHeight) / rowHeight;
        return i < static_cast<int>(rows.size()) ? i : -1;
    }
    // Client coordinates, not limited to the visible part. With top 5, a header of 20 and rows of
    // 18, row 3 starts at 20 - 2 * 18 = -16.
    RECT RowRect(int index) const
    {
        RECT c = Client();
        RECT r = {0, headerHeight + (index - top) * rowHeight, c.right, 0};
        r.bottom = r.top + rowHeight;
        return r;
    }
    // Used for both painting and hit testing, so the drawn box and the clickable box stay in the
    // same place. A row of 20 puts the box 3 pixels below its top edge.
    RECT CheckRect(int rowIndex, int colIndex) const
    {
        RECT row = RowRect(rowIndex);
        int x = ColumnLeft(colIndex) + kPad;
        int y = row.top + (rowHeight - kCheck) / 2;
        RECT r = {x, y, x + kCheck, y + kCheck};
        return r;
    }

    // Must run again when the font, the image list or the header texts change, and before
    // UpdateScrollBars, which counts rows by the new heights.
    void MeasureFont()
    {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, pmc::FontOr(font));
        TEXTMETRICA tm = {};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        int imageHeight = 0, imageWidth = 0;
        if (images) ImageList_GetIconSize(images, &imageWidth, &imageHeight);
        // The tallest of text, check box and image wins: a font of 16 gives 20, and with images of
        // 32 the row becomes 34.
        rowHeight = std::max<int>({static_cast<int>(tm.tmHeight) + 4, kCheck + 4, imageHeight + 2});
        headerHeight = HasHeader() ? tm.tmHeight + 8 : 0;
    }

    // Brings both scroll positions back into range after rows, columns or the window size changed.
    // Ten rows with four visible allow top to go up to 6; when everything fits, it is 0.
    void Clamp()
    {
        int maxTop = std::max(0, static_cast<int>(rows.size()) - VisibleRows());
        top = std::max(0, std::min(top, maxTop));
        RECT c = Client();
        int maxX = std::max(0, TotalWidth() - static_cast<int>(c.right));
        scrollX = std::max(0, std::min(scrollX, maxX));
    }

    void UpdateScrollBars()
    {
        // Showing or hiding a bar resizes the client area and sends WM_SIZE during SetScrollInfo.
        // That leads back here through Changed, and the flag stops the recursion.
        if (updatingBars) return;
        updatingBars = true;
        // Showing one bar shrinks the client area, which may call for the other.
        for (int pass = 0; pass < 2; ++pass) {
            Clamp();
            SCROLLINFO si = {sizeof(si)};
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            si.nMin = 0;
            // The range includes its end, hence the - 1. Ten rows with a page of 4 give positions
            // up to 9 - 4 + 1 = 6, the same limit as in Clamp. A page that covers the range hides
            // the bar.
            si.nMax = static_cast<int>(rows.size()) - 1;
            si.nPage = static_cast<UINT>(VisibleRows());
            si.nPos = top;
            if (si.nMax < 0) si.nMax = 0;
            SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
            RECT c = Client();
            si.nMax = std::max(0, TotalWidth() - 1);
            si.nPage = static_cast<UINT>(std::max<LONG>(c.right, 0));
            si.nPos = scrollX;
            SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
        }
        updatingBars = false;
    }

    // The common last step after a change of content or position: scroll positions are clamped and
    // the bars set before the repaint, so callers may leave top or scrollX out of range.
    void Changed()
    {
        UpdateScrollBars();
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    // Scrolls as little as possible. With top 0 and 10 visible rows, row 12 gives top 3, which
    // makes it the last whole row. A negative index, as RowIndex returns for an unknown handle,
    // does nothing.
    void EnsureVisible(int index)
    {
        if (index < 0) return;
        int visible = VisibleRows();
        if (index < top) top = index;
        else if (index >= top + visible) top = index - visible + 1;
        Clamp();
    }

    // ---- selection ---------------------------------------------------------
    std::vector<int> Selection() const
    {
        std::vector<int> s;
        for (const Row& r : rows)
            if (r.selected) s.push_back(r.id);
        return s;
    }
    // An index of -1 matches no row and so clears the selection.
    void SelectOnly(int index)
    {
        for (size_t i = 0; i < rows.size(); ++i) rows[i].selected = static_cast<int>(i) == index;
    }
    // Both ends are included and may come in either order. With keep, rows selected outside the
    // range stay selected; without it they are cleared.
    void SelectRange(int a, int b, bool keep)
    {
        if (a > b) std::swap(a, b);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            bool in = i >= a && i <= b;
            rows[i].selected = in || (keep && rows[i].selected);
        }
    }

    // The message is sent, not posted, so the parent may change the rows before this returns.
    // Callers therefore finish their own work first and use no row reference or index afterwards.
    void Notify(int code)
    {
        HWND parent = GetParent(hwnd);
        if (!parent) return;
        NMGRIDCTRL nm = {};
        nm.hdr.hwndFrom = hwnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
        nm.hdr.code = static_cast<UINT>(code);
        // A caret whose row is gone is reported as 0.
        nm.row = RowIndex(caret) >= 0 ? caret : 0;
        SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    void NotifyIfSelectionChanged(const std::vector<int>& before)
    {
        if (Selection() != before) Notify(GCN_SELCHANGED);
    }

    // The first column with check boxes, -1 when none has them.
    int CheckColumn() const
    {
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].style & GCCS_CHECKBOXES) return static_cast<int>(i);
        return -1;
    }

    // ---- reordering --------------------------------------------------------
    // Moves the selected rows, in their order, in front of the row at dropAt
    // (rows.size() for the end). Answers whether the order changed.
    bool MoveSelected(int dropAt)
    {
        std::vector<Row> moved, rest;
        int before = 0;
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            if (rows[i].selected) {
                moved.push_back(rows[i]);
                // Selected rows in front of the drop point leave gaps there, so the target in rest
                // lies that much lower. For A B C D E with B and D selected and dropAt 4, before
                // is 2 and at is 2; rest is A C E and the result A C B D E.
                if (i < dropAt) ++before;
            } else {
                rest.push_back(rows[i]);
            }
        }
        if (moved.empty()) return false;
        int at = std::max(0, std::min(dropAt - before, static_cast<int>(rest.size())));
        std::vector<Row> order(rest.begin(), rest.begin() + at);
        order.insert(order.end(), moved.begin(), moved.end());
        order.insert(order.end(), rest.begin() + at, rest.end());
        bool changed = false;
        // Dropping rows where they already were gives the same sequence, and OnButtonUp then sends
        // no notification.
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i].id != rows[i].id) changed = true;
        rows.swap(order);
        return changed;
    }

    // Rounds to the nearest border between rows. With no header, top 0 and rows of 18, y 8 gives 0
    // and y 9 gives 1. The result may equal the row count, which means the end.
    int DropIndexAt(int y) const
    {
        int n = static_cast<int>(rows.size());
        int rel = y - headerHeight;
        int i = top + (rel >= 0 ? (rel + rowHeight / 2) / rowHeight : -1);
        return std::max(0, std::min(i, n));
    }

    // No rows have to be put back, because they are moved on release and not during the drag.
    void CancelTracking()
    {
        bool wasDragging = dragging;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler would
        // otherwise call this method again.
        tracking = dragging = deferredSelect = false;
        dropIndex = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        if (wasDragging) InvalidateRect(hwnd, nullptr, FALSE);
    }

    // ---- mouse -------------------------------------------------------------
    void OnButtonDown(POINT pt, WPARAM keys)
    {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        if (pt.y < headerHeight) return;
        // Taken before the click changes anything, for the comparison at the end.
        const std::vector<int> before = Selection();
        int index = RowAt(pt.y);
        if (index < 0) {
            // A click below the last row clears the selection unless Ctrl is held.
            if (!(keys & MK_CONTROL)) SelectOnly(-1);
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyIfSelectionChanged(before);
            return;
        }
        Row& row = rows[index];
        int col = ColumnAt(pt.x);
        if (col >= 0 && (cols[col].style & GCCS_CHECKBOXES)) {
            RECT box = CheckRect(index, col);
            // Two more pixels on each side make the box easier to hit.
            InflateRect(&box, 2, 2);
            if (PtInRect(&box, pt)) {
                row.Get(cols[col].id).state ^= GCIS_CHECKED;  // selection and caret stay
                InvalidateRect(hwnd, nullptr, FALSE);
                return;
            }
        }
        deferredSelect = false;
        if (keys & MK_SHIFT) {
            // Shift extends from the anchor, which stays put so that the next Shift click starts
            // from the same row. If its row is gone, the clicked row becomes the anchor.
            int a = RowIndex(anchor);
            SelectRange(a < 0 ? index : a, index, (keys & MK_CONTROL) != 0);
            if (a < 0) anchor = row.id;
        } else if (keys & MK_CONTROL) {
            row.selected = !row.selected;
            anchor = row.id;
        } else {
            if (row.selected) deferredSelect = true;  // may be the start of a drag of all selected rows
            else SelectOnly(index);
            anchor = row.id;
        }
        caret = row.id;
        // A Ctrl click that has just deselected the row must not start a drag, since the drag
        // moves the selected rows.
        tracking = rows[index].selected;
        dragging = false;
        pressRow = row.id;
        pressPoint = pt;
        if (tracking) SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
        // Last, because the parent may delete or insert rows while it handles the notification.
        NotifyIfSelectionChanged(before);
    }

    void OnMouseMove(POINT pt)
    {
        if (!tracking) return;
        if (!dragging) {
            // Just the vertical distance counts, as rows move up and down. Below the system's drag
            // threshold the press remains a click.
            if (abs(pt.y - pressPoint.y) < GetSystemMetrics(SM_CYDRAG)) return;
            dragging = true;
            deferredSelect = false;
        }
        RECT c = Client();
        // Scrolls one row for each move message that arrives with the pointer above the rows or
        // below the client area; there is no timer.
        if (pt.y < headerHeight && top > 0) --top;
        else if (pt.y >= c.bottom && top + VisibleRows() < static_cast<int>(rows.size())) ++top;
        // The pointer is held within the row area, so outside it the drop line stays at the first
        // or last border in view.
        dropIndex = DropIndexAt(std::max<int>(headerHeight, std::min<int>(pt.y, c.bottom)));
        UpdateScrollBars();
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    void OnButtonUp(POINT pt)
    {
        if (!tracking) return;
        // The state is copied and reset before the capture is released, so WM_CAPTURECHANGED finds
        // no tracking and does not cancel this drop.
        const bool wasDragging = dragging, select = deferredSelect;
        const int drop = dropIndex, pressed = pressRow;
        tracking = dragging = deferredSelect = false;
        dropIndex = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        if (wasDragging) {
            if (drop >= 0 && MoveSelected(drop)) {
                // The caret is a handle, so it is looked up again after the move to find its new
                // place.
                EnsureVisible(RowIndex(caret));
                Changed();
                Notify(GCN_ROWSREORDERED);
            }
        } else if (select) {
            const std::vector<int> before = Selection();
            // The press left the selection of several rows alone in case of a drag. There was
            // none, so now the clicked row is selected alone.
            SelectOnly(RowIndex(pressed));
            NotifyIfSelectionChanged(before);
        }
        (void)pt;
    }

    // ---- keyboard ----------------------------------------------------------
    void ToggleCheck()
    {
        int col = CheckColumn();
        Row* row = FindRow(caret);
        if (col < 0 || !row) return;
        const int id = cols[col].id;
        // The caret row decides the new state for the whole group: if it is unchecked, the
        // selected rows all become checked, even where they were mixed. A caret row that is not
        // selected changes alone.
        bool checked = !(row->Get(id).state & GCIS_CHECKED);
        // Space on a selected row sets every selected row alike.
        for (Row& r : rows)
            if (r.id == row->id || (row->selected && r.selected)) {
                Item& it = r.Get(id);
                it.state = checked ? (it.state | GCIS_CHECKED) : (it.state & ~GCIS_CHECKED);
            }
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    void OnKey(WPARAM key)
    {
        if (key == VK_ESCAPE) {
            // Ends the drag with the order unchanged.
            if (tracking) CancelTracking();
            return;
        }
        const int n = static_cast<int>(rows.size());
        if (n == 0) return;
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        const std::vector<int> before = Selection();
        int cur = RowIndex(caret);
        int next = cur;
        // One row less than a screenful, so that a row of the old page remains in view.
        const int page = std::max(1, VisibleRows() - 1);
        switch (key) {
        // Without a caret, the arrow and page keys start at the first row. Steps beyond either end
        // are corrected by the clamp below the switch.
        case VK_UP: next = cur < 0 ? 0 : cur - 1; break;
        case VK_DOWN: next = cur < 0 ? 0 : cur + 1; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = n - 1; break;
        case VK_PRIOR: next = cur < 0 ? 0 : cur - page; break;
        case VK_NEXT: next = cur < 0 ? 0 : cur + page; break;
        case VK_SPACE:
            if (cur < 0) return;
            if (ctrl) {
                rows[cur].selected = !rows[cur].selected;
                anchor = caret;
                InvalidateRect(hwnd, nullptr, FALSE);
                NotifyIfSelectionChanged(before);
            } else {
                ToggleCheck();
            }
            return;
        case 'A':
            if (!ctrl) return;
            SelectRange(0, n - 1, false);
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyIfSelectionChanged(before);
            return;
        default: return;
        }
        next = std::max(0, std::min(next, n - 1));
        caret = rows[next].id;
        // Shift selects from the fixed anchor to the new caret, and Ctrl with Shift keeps what was
        // selected before. Ctrl alone moves the caret without touching the selection, so that
        // Ctrl+Space can then toggle single rows.
        if (shift) {
            int a = RowIndex(anchor);
            if (a < 0) {
                a = next;
                anchor = caret;
            }
            SelectRange(a, next, ctrl);
        } else if (!ctrl) {
            SelectOnly(next);
            anchor = caret;
        }
        EnsureVisible(next);
        Changed();
        NotifyIfSelectionChanged(before);
    }

    // ---- scrolling ---------------------------------------------------------
    void OnScroll(int bar, int code)
    {
        SCROLLINFO si = {sizeof(si)};
        si.fMask = SIF_ALL;
        GetScrollInfo(hwnd, bar, &si);
        // Vertical positions count rows, horizontal ones pixels, so the line and page steps differ
        // as well.
        int pos = bar == SB_VERT ? top : scrollX;
        int line = bar == SB_VERT ? 1 : 16;
        int page = bar == SB_VERT ? VisibleRows() : std::max<int>(16, si.nPage);
        switch (code) {
        case SB_LINEUP: pos -= line; break;
        case SB_LINEDOWN: pos += line; break;
        case SB_PAGEUP: pos -= page; break;
        case SB_PAGEDOWN: pos += page; break;
        case SB_THUMBTRACK:
        // Taken from the scroll info because the position in the message has 16 bits and would
        // wrap above 65535.
        case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_TOP: pos = 0; break;
        // Deliberately too large; Clamp, reached through Changed, brings it down to the last
        // position.
        case SB_BOTTOM: pos = 1 << 20; break;
        default: return;
        }
        if (bar == SB_VERT) top = pos;
        else scrollX = pos;
        Changed();
    }

    // ---- columns -----------------------------------------------------------
    int FitWidth(int colIndex)
    {
        const Column& c = cols[colIndex];
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, pmc::FontOr(font));
        auto textWidth = [&](const std::string& s) {
            SIZE sz = {};
            GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &sz);
            return static_cast<int>(sz.cx);
        };
        int imageWidth = 0, imageHeight = 0;
        if (images) ImageList_GetIconSize(images, &imageWidth, &imageHeight);
        int best = c.text.empty() ? 0 : 2 * kPad + textWidth(c.text);
        for (const Row& r : rows) {
            const Item* it = r.Find(c.id);
            int w = 2 * kPad;
            if (c.style & GCCS_CHECKBOXES) w += kCheck + kGap;
            if (it && it->image >= 0 && images) w += imageWidth + kGap;
            if (it) w += textWidth(it->text);
            best = std::max(best, w);
        }
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        return best;
    }

    // ---- painting ----------------------------------------------------------
    void Paint(HDC target)
    {
        RECT c = Client();
        if (c.right <= 0 || c.bottom <= 0) return;
        // The picture is built in a memory bitmap and copied in one step, which avoids flicker.
        HDC dc = CreateCompatibleDC(target);
        HBITMAP bmp = CreateCompatibleBitmap(target, c.right, c.bottom);
        HGDIOBJ oldBmp = SelectObject(dc, bmp);
        HGDIOBJ oldFont = SelectObject(dc, pmc::FontOr(font));
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        const bool focused = GetFocus() == hwnd;
        FillRect(dc, &c, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
        SetBkMode(dc, TRANSPARENT);
        int imageWidth = 0, imageHeight = 0;
        if (images) ImageList_GetIconSize(images, &imageWidth, &imageHeight);

        // One row more than the whole ones, for the row cut off at the bottom edge.
        const int last = std::min<int>(static_cast<int>(rows.size()), top + VisibleRows() + 1);
        for (int i = top; i < last; ++i) {
            const Row& row = rows[i];
            RECT rr = RowRect(i);
            COLORREF text = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            if (row.selected) {
                FillRect(dc, &rr, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
                // A disabled grid keeps the grey text even on selected rows.
                if (enabled) text = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
            }
            SetTextColor(dc, text);
            for (size_t k = 0; k < cols.size(); ++k) {
                const Column& col = cols[k];
                int left = ColumnLeft(static_cast<int>(k));
                RECT cell = {left, rr.top, left + col.width, rr.bottom};
                if (cell.right <= 0 || cell.left >= c.right) continue;
                // Keeps the check box and image of a narrow column from running into its
                // neighbour. SelectClipRgn works with a copy, so the region is still ours to
                // delete.
                HRGN clip = CreateRectRgnIndirect(&cell);
                SelectClipRgn(dc, clip);
                const Item* it = row.Find(col.id);
                int x = cell.left + kPad;
                if (col.style & GCCS_CHECKBOXES) {
                    RECT box = CheckRect(i, static_cast<int>(k));
                    UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
                    if (it && (it->state & GCIS_CHECKED)) state |= DFCS_CHECKED;
                    if (!enabled) state |= DFCS_INACTIVE;
                    DrawFrameControl(dc, &box, DFC_BUTTON, state);
                    x += kCheck + kGap;
                }
                if (it && it->image >= 0 && images) {
                    ImageList_Draw(images, it->image, dc, x, rr.top + (rowHeight - imageHeight) / 2,
                                   row.selected && focused ? ILD_SELECTED : ILD_NORMAL);
                    x += imageWidth + kGap;
                }
                if (it && !it->text.empty()) {
                    RECT tr = {x, cell.top, cell.right - kPad, cell.bottom};
                    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
                    if (col.format & GCFMT_ENDELLIPSIS) fmt |= DT_END_ELLIPSIS;
                    if (col.format & GCFMT_RIGHT) fmt |= DT_RIGHT;
                    else if (col.format & GCFMT_CENTER) fmt |= DT_CENTER;
                    DrawTextA(dc, it->text.c_str(), static_cast<int>(it->text.size()), &tr, fmt);
                }
                SelectClipRgn(dc, nullptr);
                DeleteObject(clip);
            }
            if (focused && row.id == caret) DrawFocusRect(dc, &rr);
        }

        if (dragging && dropIndex >= 0) {
            // The line straddles the border between two rows. At the first visible row its upper
            // pixel lies in the header area and is covered by the header, which is drawn later.
            int y = headerHeight + (dropIndex - top) * rowHeight;
            RECT line = {0, y - 1, c.right, y + 1};
            FillRect(dc, &line, GetSysColorBrush(COLOR_WINDOWTEXT));
        }

        if (headerHeight > 0) {
            RECT band = {0, 0, c.right, headerHeight};
            FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
            SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            for (size_t k = 0; k < cols.size(); ++k) {
                int left = ColumnLeft(static_cast<int>(k));
                RECT cell = {left, 0, left + cols[k].width, headerHeight};
                if (cell.right <= 0 || cell.left >= c.right) continue;
                DrawEdge(dc, &cell, EDGE_RAISED, BF_RECT | BF_SOFT);
                int x = cell.left + kPad;
                if (cols[k].image >= 0 && images) {
                    ImageList_Draw(images, cols[k].image, dc, x, (headerHeight - imageHeight) / 2, ILD_NORMAL);
                    x += imageWidth + kGap;
                }
                RECT tr = {x, 0, cell.right - kPad, headerHeight};
                DrawTextA(dc, cols[k].text.c_str(), static_cast<int>(cols[k].text.size()), &tr,
                          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            }
        }

        BitBlt(target, 0, 0, c.right, c.bottom, dc, 0, 0, SRCCOPY);
        // Font and bitmap are taken out of the DC first; the bitmap cannot be deleted while
        // selected, and the font is not ours.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBmp);
        DeleteObject(bmp);
        DeleteDC(dc);
    }

    // ---- messages ----------------------------------------------------------
    LRESULT InsertColumn(WPARAM wp, const GC_COLUMN* gc)
    {
        if (!gc) return 0;
        Column c;
        c.id = nextColumn++;
        if ((gc->mask & GCCF_TEXT) && gc->text) c.text = gc->text;
        if (gc->mask & GCCF_WIDTH) c.width = std::max(0, gc->width);
        if (gc->mask & GCCF_IMAGE) c.image = gc->image;
        if (gc->mask & GCCF_PARAM) c.param = gc->lParam;
        if (gc->mask & GCCF_STYLE) c.style = gc->style;
        if (gc->mask & GCCF_FORMAT) c.format = gc->format;
        int pos = static_cast<int>(wp);
        // A position outside 0 to the column count appends the column.
        if (pos < 0 || pos > static_cast<int>(cols.size())) pos = static_cast<int>(cols.size());
        cols.insert(cols.begin() + pos, c);
        // The first column with a text brings up the header, which changes the room left for rows.
        MeasureFont();
        Changed();
        return c.id;
    }

    LRESULT InsertRow(WPARAM wp, const GC_ROW* gr)
    {
        Row r;
        r.id = nextRow++;
        if (gr && (gr->mask & GCRF_PARAM)) r.value = gr->lParam;
        int pos = static_cast<int>(wp);
        int at = static_cast<int>(rows.size());
        // Apart from GC_FIRST and GC_LAST, the position is the handle of the row to insert after:
        // if that row is at index 2, the new one goes to 3. An unknown handle appends.
        if (pos == GC_FIRST) at = 0;
        else if (pos != GC_LAST) {
            int after = RowIndex(pos);
            if (after >= 0) at = after + 1;
        }
        rows.insert(rows.begin() + at, r);
        // dropIndex is a position and would point at another place after the insertion.
        if (tracking) CancelTracking();
        Changed();
        return r.id;
    }

    // Walks the rows without keeping state between calls: the caller passes the last handle back,
    // and 0 marks the end. The DISPLAYED codes equal the plain ones because rows is already in
    // display order.
    LRESULT NextRow(WPARAM code, LPARAM start)
    {
        bool selectedOnly;
        bool first;
        switch (static_cast<int>(code)) {
        case GCNR_FIRST: case GCNR_FIRSTDISPLAYED: selectedOnly = false; first = true; break;
        case GCNR_NEXT: case GCNR_NEXTDISPLAYED: selectedOnly = false; first = false; break;
        case GCNR_FIRSTSELECTED: selectedOnly = true; first = true; break;
        case GCNR_NEXTSELECTED: selectedOnly = true; first = false; break;
        default: return 0;
        }
        int from = 0;
        if (start != 0) {
            int i = RowIndex(static_cast<int>(start));
            if (i < 0) return 0;
            // The FIRST codes include the start row in the search, the NEXT codes begin behind it.
            // FIRST with start 0 begins at the top, while NEXT needs a start row.
            from = first ? i : i + 1;
        } else if (!first) {
            return 0;
        }
        for (int i = from; i < static_cast<int>(rows.size()); ++i)
            if (!selectedOnly || rows[i].selected) return rows[i].id;
        return 0;
    }

    LRESULT GetItem(GC_ITEM* gi)
    {
        if (!gi) return FALSE;
        Row* row = FindRow(gi->row);
        if (!row || ColumnIndex(gi->column) < 0) return FALSE;
        const Item* found = row->Find(gi->column);
        // A cell that was not set is answered with blank values; using Find instead of Get avoids
        // creating an entry by reading.
        Item empty;
        const Item& it = found ? *found : empty;
        // textMax includes the terminating zero: a size of 4 returns at most 3 characters. Longer
        // text is cut.
        if ((gi->mask & GCIF_TEXT) && gi->text && gi->textMax > 0) lstrcpynA(gi->text, it.text.c_str(), gi->textMax);
        if (gi->mask & GCIF_IMAGE) gi->image = it.image;
        if (gi->mask & GCIF_STATE) gi->state = it.state;
        return TRUE;
    }

    LRESULT SetItem(const GC_ITEM* gi)
    {
        if (!gi) return FALSE;
        Row* row = FindRow(gi->row);
        // Without the column check, Get would add an entry under a handle that no column has.
        if (!row || ColumnIndex(gi->column) < 0) return FALSE;
        Item& it = row->Get(gi->column);
        if (gi->mask & GCIF_TEXT) it.text = gi->text ? gi->text : "";
        if (gi->mask & GCIF_IMAGE) it.image = gi->image;
        // Bits outside stateMask keep their value: state 5 with mask 1 and new state 0 becomes 4.
        if (gi->mask & GCIF_STATE) it.state = (it.state & ~gi->stateMask) | (gi->state & gi->stateMask);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
};

}  // namespace

namespace pmc {

LRESULT CALLBACK GridProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Grid* g = ControlObject<Grid>(hwnd, msg);
    if (!g || msg == WM_NCCREATE) return DefWindowProcA(hwnd, msg, wp, lp);
    LRESULT painted = 0;
    if (PaintMessage(g, hwnd, msg, wp, painted)) return painted;

    switch (msg) {
    case WM_CREATE:
        g->MeasureFont();
        g->UpdateScrollBars();
        return 0;
    case GCM_INSERTCOLUMN:
        return g->InsertColumn(wp, reinterpret_cast<const GC_COLUMN*>(lp));
    case GCM_SETCOLUMNWIDTH: {
        int i = g->ColumnIndex(static_cast<int>(wp));
        if (i < 0) return FALSE;
        g->cols[i].width = LOWORD(lp);
        g->Changed();
        return TRUE;
    }
    // Handles are returned in display order, at most wp of them, so the caller's array must have
    // room for that many. The result is the number written.
    case GCM_GETCOLUMNS: {
        int* out = reinterpret_cast<int*>(lp);
        int n = std::min(static_cast<int>(wp), static_cast<int>(g->cols.size()));
        if (!out || n <= 0) return 0;
        for (int i = 0; i < n; ++i) out[i] = g->cols[i].id;
        return n;
    }
    case GCM_GETCOLUMNFITWIDTH: {
        int i = g->ColumnIndex(static_cast<int>(wp));
        return i < 0 ? 0 : g->FitWidth(i);
    }
    case GCM_INSERTROW:
        return g->InsertRow(wp, reinterpret_cast<const GC_ROW*>(lp));
    case GCM_DELETEALLROWS:
        // Done while the rows still exist, since a press or drag refers to them.
        if (g->tracking) g->CancelTracking();
        g->rows.clear();
        g->caret = g->anchor = 0;
        g->top = 0;
        g->Changed();
        return TRUE;
    case GCM_GETSELECTEDCOUNT:
        return static_cast<LRESULT>(g->Selection().size());
    case GCM_GETCARETROW:
        // When no row has the caret, the first row stands in for it; an empty grid answers 0.
        if (g->RowIndex(g->caret) >= 0) return g->caret;
        return g->rows.empty() ? 0 : g->rows.front().id;
    case GCM_GETNEXTROW:
        return g->NextRow(wp, lp);
    case GCM_GETROWDATA: {
        Row* r = g->FindRow(static_cast<int>(wp));
        return r ? r->value : 0;
    }
    case GCM_SETROWDATA: {
        Row* r = g->FindRow(static_cast<int>(wp));
        if (!r) return FALSE;
        r->value = lp;
        return TRUE;
    }
    // A non-zero lp selects this row alone and scrolls to it; zero just deselects it and leaves
    // caret and anchor. No selection notification is sent for a change by message.
    case GCM_SELECTROW: {
        int i = g->RowIndex(static_cast<int>(wp));
        if (i < 0) return FALSE;
        if (lp) {
            g->SelectOnly(i);
            g->caret = g->anchor = g->rows[i].id;
            g->EnsureVisible(i);
        } else {
            g->rows[i].selected = false;
        }
        g->Changed();
        return TRUE;
    }
    // Returns the previous list, which the grid does not destroy. Row height follows the image
    // height, hence the new measurement.
    case GCM_SETIMAGELIST: {
        HIMAGELIST old = g->images;
        g->images = reinterpret_cast<HIMAGELIST>(lp);
        g->MeasureFont();
        g->Changed();
        return reinterpret_cast<LRESULT>(old);
    }
    case GCM_GETROWRECT: {
        int i = g->RowIndex(static_cast<int>(wp));
        RECT* out = reinterpret_cast<RECT*>(lp);
        if (i < 0 || !out) return FALSE;
        *out = g->RowRect(i);
        return TRUE;
    }
    case GCM_GETITEM:
        return g->GetItem(reinterpret_cast<GC_ITEM*>(lp));
    case GCM_SETITEM:
        return g->SetItem(reinterpret_cast<const GC_ITEM*>(lp));

    case WM_SETFONT:
        g->font = reinterpret_cast<HFONT>(wp);
        g->MeasureFont();
        g->UpdateScrollBars();
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(g->font);
    case WM_SIZE:
        g->Changed();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    // lp carries the message being asked about and may be null for a general query.
    case WM_GETDLGCODE: {
        // Escape during a drag cancels the drag, not the dialog.
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (g->tracking && m && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE)
            return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTMESSAGE;
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    case WM_LBUTTONDOWN:
        g->OnButtonDown(PointOf(lp), wp);
        return 0;
    case WM_MOUSEMOVE:
        g->OnMouseMove(PointOf(lp));
        return 0;
    case WM_LBUTTONUP:
        g->OnButtonUp(PointOf(lp));
        return 0;
    case WM_CAPTURECHANGED:
        // lp is the window that receives the capture; losing it to another window cancels the
        // press or drag.
        if (g->tracking && reinterpret_cast<HWND>(lp) != hwnd) g->CancelTracking();
        return 0;
    case WM_KEYDOWN:
        g->OnKey(wp);
        return 0;
    case WM_CHAR:
        return 0;
    case WM_VSCROLL:
        g->OnScroll(SB_VERT, LOWORD(wp));
        return 0;
    case WM_HSCROLL:
        g->OnScroll(SB_HORZ, LOWORD(wp));
        return 0;
    case WM_MOUSEWHEEL: {
        // The cast to short restores the sign of the wheel movement. One notch forward, 120, gives
        // -3 and scrolls up three rows; Changed keeps the result in range.
        int lines = -static_cast<short>(HIWORD(wp)) * 3 / WHEEL_DELTA;
        g->top += lines;
        g->Changed();
        return 0;
    }
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace pmc
