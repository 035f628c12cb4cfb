/*
 * Lets the user edit a performance panel's tickets on a modal property sheet. The constructor
 * copies the panel's list into m_pending, and Run shows the sheet, whose messages reach
 * DialogProc. Each grid row carries an index into m_pending as its row data, and the actions
 * change m_pending and then bring the grid back in step with it. Only OnApply gives the list to
 * the panel; if it never runs, the destructor destroys the windows of the tickets added here.
 */
#include "PerfmonPropPage.h"
#include <commctrl.h>
#include <pmcontrols/pmcontrols.h>
#include <pmutils/GridCtrl.h>
#include <pmutils/Log.h>
#include <pmutils/Texts.h>
#include <algorithm>
#include "PanelsManager.h"

namespace {

const char kTicketCategory[] = "PERFORMANCE_TICKET";
// The sheet walks its page records by their size field.
const UINT kPageRecordSize = 48;
const UINT kSheetHeaderSize = 52;

}  // namespace

namespace perfmonpage {

// Edit needs exactly one row: two selected rows allow Add and Remove but not Edit.
ButtonState Buttons(int selectedRows, bool selectedHasProperties)
{
    return ButtonState{true, selectedRows > 0, selectedRows == 1 && selectedHasProperties};
}

}  // namespace perfmonpage

CPerformancePanelProp::CPerformancePanelProp(CPerformancePanel::Impl* panel) : m_panel(panel)
{
    // The index stored with a ticket marks it as one the panel already holds; tickets added later
    // get -1, and OnApply and the destructor go by that sign.
    const std::vector<CPerfPanelPtr> tickets = panel ? panel->Tickets() : std::vector<CPerfPanelPtr>();
    for (size_t i = 0; i < tickets.size(); ++i)
        m_pending.push_back(Entry(tickets[i], static_cast<int>(i)));
    if (panel && panel->Translator())
        m_title = panel->Translator().GetDialogCaption("PerfmonPanelProp");
}

CPerformancePanelProp::~CPerformancePanelProp()
{
    // After OnApply the panel holds the added tickets, so their windows must outlive the page.
    if (m_applied)
        return;
    // Tickets added on a cancelled page go, windows and all.
    for (const Entry& e : m_pending)
        if (e.second < 0)
            if (HWND w = e.first->Wrapper()->GetHwnd())
                DestroyWindow(w);
}

bool CPerformancePanelProp::Run(HWND owner)
{
    InitializeIControls();
    // The vector is zero-filled and at least as large as the structure, so every field can be
    // written through the cast even where the size given to the sheet is smaller.
    std::vector<BYTE> record(std::max<size_t>(sizeof(PROPSHEETPAGEA), kPageRecordSize));
    PROPSHEETPAGEA* page = reinterpret_cast<PROPSHEETPAGEA*>(record.data());
    page->dwSize = kPageRecordSize;
    page->dwFlags = PSP_USETITLE;
    page->hInstance = GetModuleHandleA(nullptr);
    page->pszTemplate = MAKEINTRESOURCEA(IDD_PERFMON_PAGE);
    page->pszTitle = m_title.c_str();
    page->pfnDlgProc = KWindowClass<CPerformancePanelProp>::PageProc;
    page->lParam = reinterpret_cast<LPARAM>(this);

    const std::string caption =
        m_panel && m_panel->Translator() ? m_panel->Translator().MsgA("perfmon") : std::string();
    PROPSHEETHEADERA header;
    ZeroMemory(&header, sizeof header);
    header.dwSize = kSheetHeaderSize;
    // With no Apply button, the pending list reaches the panel through OK alone.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = owner;
    header.hInstance = GetModuleHandleA(nullptr);
    header.pszCaption = caption.c_str();
    header.nPages = 1;
    header.nStartPage = 0;
    header.ppsp = page;
    return PropertySheetA(&header) == 1;
}

INT_PTR CPerformancePanelProp::DialogProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        if (m_panel && m_panel->Translator())
            m_panel->Translator().TranslateDialog(m_hWnd, "PerfmonPanelProp");
        CGridCtrl grid(Grid());
        RECT client;
        GetClientRect(Grid(), &client);
        // Fill writes the captions into this column, so it has to exist first.
        grid.InsertColumn("", client.right);
        Fill();
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PERFMON_ADD:
            OnAdd();
            return TRUE;
        case IDC_PERFMON_REMOVE:
            OnRemove();
            return TRUE;
        case IDC_PERFMON_EDIT:
            OnEdit();
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (!hdr)
            return FALSE;
        if (hdr->idFrom == IDC_PERFMON_GRID && hdr->code == UINT(GCN_SELCHANGED)) {
            UpdateButtons();
            return TRUE;
        }
        if (hdr->idFrom == IDC_PERFMON_GRID && hdr->code == UINT(GCN_ROWSREORDERED)) {
            OnOrderChanged();
            return TRUE;
        }
        if (hdr->code == UINT(PSN_APPLY)) {
            OnApply();
            // TRUE only says that the message was handled; the sheet reads the actual answer from
            // DWLP_MSGRESULT.
            SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, PSNRET_NOERROR);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

// Numbers the rows afresh to match m_pending. The selection goes with the old rows, so the actions
// that refill the grid call UpdateButtons afterwards.
void CPerformancePanelProp::Fill()
{
    CGridCtrl grid(Grid());
    grid.DeleteAllRows();
    const std::vector<int> columns = grid.GetColumns(1);
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const int row = grid.InsertRow(GC_LAST, LPARAM(i));
        if (!columns.empty())
            grid.SetItemText(row, columns[0], m_pending[i].first->Wrapper()->GetCaption());
    }
}

// Taken from the row data, so the result holds indexes into m_pending and not row numbers.
std::vector<int> CPerformancePanelProp::SelectedIndexes()
{
    CGridCtrl grid(Grid());
    std::vector<int> out;
    for (auto it = grid.GetRows(GCNR_FIRSTSELECTED); it != CGridCtrl::RowIterator::End(); it.Next())
        out.push_back(static_cast<int>(grid.GetRowData(*it)));
    return out;
}

void CPerformancePanelProp::UpdateButtons()
{
    const std::vector<int> selected = SelectedIndexes();
    bool properties = false;
    if (selected.size() == 1 && selected[0] >= 0 && size_t(selected[0]) < m_pending.size())
        properties = m_pending[size_t(selected[0])].first->Wrapper()->HasProperties();
    const perfmonpage::ButtonState state = perfmonpage::Buttons(static_cast<int>(selected.size()), properties);
    EnableWindow(Item(IDC_PERFMON_ADD), state.add);
    EnableWindow(Item(IDC_PERFMON_REMOVE), state.remove);
    EnableWindow(Item(IDC_PERFMON_EDIT), state.edit);
}

// The grid has already moved its rows, and their row data still shows the old indexes. With A, B,
// C pending and C dragged to the top, the rows read 2, 0, 1 and m_pending becomes C, A, B. The
// second loop then numbers the rows 0, 1, 2; without it the next selection would pick the wrong
// ticket.
void CPerformancePanelProp::OnOrderChanged()
{
    CGridCtrl grid(Grid());
    std::vector<int> order;
    for (auto it = grid.GetRows(GCNR_FIRST); it != CGridCtrl::RowIterator::End(); it.Next())
        order.push_back(static_cast<int>(grid.GetRowData(*it)));
    m_pending = perfmonpage::Reordered(m_pending, order);
    int index = 0;
    for (auto it = grid.GetRows(GCNR_FIRST); it != CGridCtrl::RowIterator::End(); it.Next())
        grid.SetRowData(*it, LPARAM(index++));
}

std::vector<std::pair<int, std::string>> CPerformancePanelProp::TicketClasses() const
{
    std::vector<std::pair<int, std::string>> out;
    CPanelsManager* manager = m_panel ? m_panel->Manager() : nullptr;
    for (int i = 0; manager && i < manager->GetClassCount(); ++i) {
        const CPanelClassInfo* info = manager->GetPanelClass(i);
        if (info && EqualNoCase(info->category, kTicketCategory))
            out.push_back(std::make_pair(i, info->className));
    }
    return out;
}

void CPerformancePanelProp::OnAdd()
{
    CPanelsManager* manager = m_panel ? m_panel->Manager() : nullptr;
    HMENU menu = CreatePopupMenu();
    if (!menu || !manager)
        return;
    for (const auto& c : TicketClasses()) {
        const CPanelClassInfo* info = manager->GetPanelClass(c.first);
        const std::string text = m_panel->Translator() ? m_panel->Translator().MsgS(info->caption) : info->caption;
        // Menu ids are the class index plus one, because TrackPopupMenu returns 0 when nothing is
        // chosen. Class 0 gets id 1, and id 5 leads back to class 4.
        AppendMenuA(menu, MF_STRING, UINT_PTR(c.first + 1), text.c_str());
    }
    RECT button = {0, 0, 0, 0};
    GetWindowRect(Item(IDC_PERFMON_ADD), &button);
    const int id = int(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.bottom,
                                      0, m_hWnd, nullptr));
    DestroyMenu(menu);
    const CPanelClassInfo* chosen = id > 0 ? manager->GetPanelClass(id - 1) : nullptr;
    if (chosen)
        AddTicket(chosen->className);
}

// The ticket is created at once, as a live panel, but the panel's list does not know it until
// OnApply. A caption it reports meanwhile is only held as pending, so it must be fetched before
// Fill reads the captions. Leaving the ticket's own dialog with Cancel still keeps the ticket.
bool CPerformancePanelProp::AddTicket(const std::string& className)
{
    CPerfPanelPtr ticket = m_panel ? m_panel->CreateTicket(className) : CPerfPanelPtr();
    if (ticket) {
        // The new ticket's own settings come first; its caption may change there.
        ticket->Wrapper()->ShowProperties(m_hWnd);
        m_panel->ApplyPendingCaption(ticket->Wrapper());
        m_pending.push_back(Entry(ticket, -1));
    }
    Fill();
    UpdateButtons();
    return bool(ticket);
}

void CPerformancePanelProp::OnRemove()
{
    const std::vector<int> selected = SelectedIndexes();
    if (selected.empty())
        return;
    // The panel itself holds the removed tickets until OnApply, so cancelling the sheet leaves
    // them in place.
    m_pending = perfmonpage::WithoutIndexes(m_pending, selected);
    Fill();
    UpdateButtons();
}

void CPerformancePanelProp::OnEdit()
{
    const std::vector<int> selected = SelectedIndexes();
    if (selected.empty() || selected[0] < 0 || size_t(selected[0]) >= m_pending.size())
        return;
    const CPerfPanelPtr& ticket = m_pending[size_t(selected[0])].first;
    // The dialog works on the ticket itself; m_pending needs no change, only the caption shown in
    // the grid may be out of date.
    if (!ticket->Wrapper()->ShowProperties(m_hWnd))
        return;
    m_panel->ApplyPendingCaption(ticket->Wrapper());
    Fill();
    UpdateButtons();
}

// Builds the new list in pending order. If the panel holds A and B, and the page removed A and put
// a new C first, the entries are C with -1 and B with 1, which gives C and then the panel's own B.
void CPerformancePanelProp::OnApply()
{
    std::vector<CPerfPanelPtr> tickets;
    const std::vector<CPerfPanelPtr> current = m_panel ? m_panel->Tickets() : std::vector<CPerfPanelPtr>();
    for (const Entry& e : m_pending) {
        if (e.second >= 0 && size_t(e.second) < current.size())
            tickets.push_back(current[size_t(e.second)]);
        else
            tickets.push_back(e.first);
    }
    if (m_panel)
        m_panel->ReplaceTickets(tickets);
    m_applied = true;
}
