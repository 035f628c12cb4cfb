/*
 * Lists the plug-ins in a grid with check boxes, shows details of the selected one, and writes
 * changed check marks back when the dialog closes. OnInitDialog stores each plug-in's index in the
 * CPluginList as row data; OnSelectionChanged and OnOK use it to get from a row back to its record
 * and check it against Count() first. Until OnOK runs, a changed check mark exists only in the
 * grid.
 */
#include "PluginsDlg.h"
#include <pmutils/GridCtrl.h>
#include <algorithm>
#include <pmutils/MessageBox.h>
#include <pmutils/Texts.h>
#include <pmcontrols/pmcontrols.h>
#include "ShellOpen.h"

namespace {
enum { kGrid = 331, kAuthor = 332, kWebSite = 248, kDescription = 249, kTemplate = 213 };
}  // namespace

CPluginsDlg::CPluginsDlg(ITranslator* translator, CPluginList* plugins)
    : m_translator(translator), m_plugins(plugins), m_section("PluginsPage")
{
}

INT_PTR CPluginsDlg::DoModal(HWND owner)
{
    return KWindow::DoModal(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTemplate), owner,
                            KWindowClass<CPluginsDlg>::DlgProc);
}

// Compares without regard to case. A plug-in left out here has no row, so OnOK can't change its
// enabled state either.
bool CPluginsDlg::IsListed(const CPluginRecord& plugin)
{
    return !EqualNoCase(plugin.name, "pelmora");
}

// Author and description are escaped so that characters with a meaning in link markup show as
// plain text. Without an e-mail address only the author's name remains.
std::string CPluginsDlg::AuthorText(const CPluginRecord& plugin)
{
    std::string text = EscapeLinkText(plugin.author);
    if (!plugin.email.empty())
        text += " " + LinkAnchor("mailto:" + plugin.email, "(" + plugin.email + ")");
    return text;
}

std::string CPluginsDlg::HomePageText(const CPluginRecord& plugin)
{
    return LinkAnchor(plugin.homePage, plugin.homePage);
}

std::string CPluginsDlg::DescriptionText(const CPluginRecord& plugin)
{
    return EscapeLinkText(plugin.description);
}

INT_PTR CPluginsDlg::DialogProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    // Notifications and commands that aren't handled here return FALSE directly and don't reach
    // the base class.
    case WM_NOTIFY: {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr && hdr->idFrom == kGrid && hdr->code == UINT(GCN_SELCHANGED)) {
            OnSelectionChanged();
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        // Esc and the window's close button arrive as IDCANCEL, so every way of closing stores the
        // check marks.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            OnOK();
            return TRUE;
        }
        return FALSE;
    }
    return KResizableDialog::DialogProc(msg, wParam, lParam);
}

void CPluginsDlg::OnInitDialog()
{
    InitResizing();
    AlignControl(kGrid, true, true, true, true);
    AlignControl(IDOK, false, false, true, true);
    for (int id : {int(kAuthor), int(kWebSite), int(kDescription), 4001, 4002, 4003})
        AlignControl(id, true, false, true, true);
    if (m_translator)
        m_translator.TranslateDialog(m_hWnd, m_section);

    CGridCtrl grid(Item(kGrid));
    int columns[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        GC_COLUMN column;
        column.mask = GCCF_WIDTH | GCCF_STYLE | GCCF_FORMAT;
        // Only a starting width; both columns are sized once the rows are in.
        column.width = 100;
        column.style = i == 0 ? GCCS_CHECKBOXES : 0;
        column.format = GCFMT_ENDELLIPSIS | GCFMT_VCENTER;
        columns[i] = grid.InsertColumn(column, -1);
    }
    const size_t count = m_plugins ? m_plugins->Count() : 0;
    for (size_t i = 0; i < count; ++i) {
        const CPluginRecord plugin = m_plugins->Get(i);
        if (!IsListed(plugin))
            continue;
        // The row carries the index in the list, not its place in the grid. With three plug-ins of
        // which number 1 isn't listed, the two rows carry 0 and 2.
        const int row = grid.AddCheckRow(plugin.enabled, plugin.name, columns[0], LPARAM(i));
        grid.SetItemText(row, columns[1], plugin.path);
    }
    const int caret = grid.GetCaretRow();
    grid.SelectRow(caret, true);
    // Fitted after filling, because the width depends on the texts. A fit of 120 gives 150, the
    // minimum; a fit of 200 gives 210.
    grid.SetColumnWidth(columns[0], std::max(grid.GetColumnFitWidth(columns[0]) + 10, 150));
    grid.SetColumnWidth(columns[1], grid.GetColumnFitWidth(columns[1]));
    // Called directly, so that the detail texts are filled from the start without relying on a
    // notification.
    OnSelectionChanged();
}

void CPluginsDlg::OnSelectionChanged()
{
    CGridCtrl grid(Item(kGrid));
    const int row = grid.GetNextRow(GCNR_FIRSTSELECTED, 0);
    // Row 0 stands for no selection and gives the index -1, which leads to the branch that empties
    // the three texts.
    const LPARAM index = row ? grid.GetRowData(row) : -1;
    // The negative test has to come before the cast, which would turn -1 into a huge unsigned
    // number.
    if (!m_plugins || index < 0 || size_t(index) >= m_plugins->Count()) {
        for (int id : {kAuthor, kWebSite, kDescription})
            ::SetDlgItemTextA(m_hWnd, id, "");
        return;
    }
    const CPluginRecord plugin = m_plugins->Get(size_t(index));
    ::SetDlgItemTextA(m_hWnd, kAuthor, AuthorText(plugin).c_str());
    ::SetDlgItemTextA(m_hWnd, kWebSite, HomePageText(plugin).c_str());
    ::SetDlgItemTextA(m_hWnd, kDescription, DescriptionText(plugin).c_str());
}

void CPluginsDlg::OnOK()
{
    CGridCtrl grid(Item(kGrid));
    int columns[2] = {0, 0};
    // The column handles were local to OnInitDialog, so they are read back from the grid.
    grid.GetColumns(2, columns);
    bool changed = false;
    for (auto it = grid.GetRows(GCNR_FIRST); it != CGridCtrl::RowIterator::End(); it.Next()) {
        const LPARAM index = grid.GetRowData(*it);
        if (!m_plugins || index < 0 || size_t(index) >= m_plugins->Count())
            continue;
        const bool checked = grid.GetCheck(*it, columns[0]);
        // Only rows whose mark differs from the stored state are written. The flag gathers them,
        // so the message appears once however many plug-ins changed, and not at all without a
        // change.
        if (m_plugins->Get(size_t(index)).enabled != checked) {
            m_plugins->SetEnabled(size_t(index), checked);
            changed = true;
        }
    }
    if (changed)
        ShowMessageBox(m_hWnd, m_translator ? m_translator.Msg(375) : std::string(), "Pelmora", MB_ICONINFORMATION);
    EndDialog(m_hWnd, 1);
}
