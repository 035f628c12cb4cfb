/*
 * Wraps the Win32 messages for dialog controls and property sheets that options pages need.
 * MakePage builds one record per page, and RunPropertySheet packs the records into one block and
 * runs the sheet. While it is open, a page procedure can read and set its controls, announce edits
 * with MarkChanged, recognise the apply with IsApplyNotification and hand ApplyDone's result back
 * through Answer.
 */
#include "PageControls.h"
#include <commctrl.h>
#include <prsht.h>
#include <cstring>
#include <vector>
#include "MainWndCallbacks.h"

namespace options {

namespace {
// MakePage writes this size into the record and RunPropertySheet uses it as the distance between
// records, so both must use the same value. Neither size may exceed its structure, which is
// asserted there.
const UINT kPageRecordSize = 48;
const UINT kSheetHeaderSize = 52;
}  // namespace

bool IsChecked(HWND page, int id)
{
    return IsDlgButtonChecked(page, id) == BST_CHECKED;
}

void SetChecked(HWND page, int id, bool checked)
{
    CheckDlgButton(page, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

int CheckedRadio(HWND page, int first, int last)
{
    for (int id = first; id <= last; ++id)
        if (IsChecked(page, id))
            return id;
    return 0;
}

void CheckRadio(HWND page, int first, int last, int id)
{
    // Every button of the range is set, so the previous choice is cleared as well. An id outside
    // the range unchecks them all.
    for (int i = first; i <= last; ++i)
        SetChecked(page, i, i == id);
}

void SetupTrackBar(HWND page, int id, int min, int max, int pageSize, int position)
{
    HWND track = GetDlgItem(page, id);
    // The range comes before the position because the control limits a position to its current
    // range. Both limits are packed into 16 bits each, and only the last message asks for a
    // redraw.
    SendMessageA(track, TBM_SETRANGE, FALSE, MAKELPARAM(min, max));
    SendMessageA(track, TBM_SETPAGESIZE, 0, pageSize);
    SendMessageA(track, TBM_SETPOS, TRUE, position);
}

int TrackBarPos(HWND page, int id)
{
    return int(SendDlgItemMessageA(page, id, TBM_GETPOS, 0, 0));
}

void FillAnimationCombo(HWND page, int id, const pm::CTranslatorPtr& translator, int selection)
{
    // Emptied first, so that filling the box again doesn't double the entries. The selection is an
    // index from 0 to 2, and -1 selects nothing.
    SendDlgItemMessageA(page, id, CB_RESETCONTENT, 0, 0);
    for (int message : {136, 137, 138})
        AddComboEntry(page, id, translator ? translator.Msg(message) : std::to_string(message), 0);
    SendDlgItemMessageA(page, id, CB_SETCURSEL, WPARAM(selection), 0);
}

int ComboSelection(HWND page, int id)
{
    return int(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0));
}

LPARAM ComboSelectionData(HWND page, int id, LPARAM def)
{
    const int selection = ComboSelection(page, id);
    // CB_GETCURSEL gives -1 when nothing is selected.
    if (selection < 0)
        return def;
    return SendDlgItemMessageA(page, id, CB_GETITEMDATA, WPARAM(selection), 0);
}

int AddComboEntry(HWND page, int id, const std::string& text, LPARAM data)
{
    // A sorted box may insert anywhere, so the data is attached at the returned index. A negative
    // result means the entry wasn't added; the caller gets it unchanged.
    const int index = int(SendDlgItemMessageA(page, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (index >= 0)
        SendDlgItemMessageA(page, id, CB_SETITEMDATA, WPARAM(index), data);
    return index;
}

void MarkChanged(HWND page)
{
    SendMessageA(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

void NotifyChanged(CPropCallback* callback, int changes)
{
    if (!callback)
        return;
    callback->SettingsChanged(changes);
    callback->Redraw();
}

LONG_PTR ApplyDone(HWND page, const pm::CTranslatorPtr& translator, const char* dialogName)
{
    if (translator)
        translator.TranslateDialog(page, dialogName);
    return PSNRET_NOERROR;
}

std::string PageTitle(const pm::CTranslatorPtr& translator, const char* dialogName, const char* fallback)
{
    return translator ? translator.GetDialogCaption(dialogName) : std::string(fallback);
}

bool IsApplyNotification(LPARAM notification)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(notification);
    // PSN codes are negative numbers while the code field is unsigned, hence the cast. The test
    // for id 0 keeps out notifications from the page's controls.
    return hdr && hdr->idFrom == 0 && hdr->code == UINT(PSN_APPLY);
}

INT_PTR Answer(HWND page, LONG_PTR result)
{
    // A dialog procedure's return value only says that the message was handled. The sheet reads
    // the actual answer from DWLP_MSGRESULT.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, result);
    return TRUE;
}

PROPSHEETPAGEA MakePage(int templateId, const std::string& title, DLGPROC proc, void* object)
{
    PROPSHEETPAGEA page;
    ZeroMemory(&page, sizeof page);
    page.dwSize = kPageRecordSize;
    page.dwFlags = PSP_USETITLE;
    page.hInstance = GetModuleHandleA(nullptr);
    page.pszTemplate = MAKEINTRESOURCEA(templateId);
    // Only the pointer is stored, so the caller's title must stay alive and unchanged until the
    // sheet has taken the record. The same goes for object, which isn't owned.
    page.pszTitle = title.c_str();
    page.pfnDlgProc = proc;
    page.lParam = reinterpret_cast<LPARAM>(object);
    return page;
}

INT_PTR RunPropertySheet(HWND parent, const std::string& caption, const PROPSHEETPAGEA* const* pages, int count)
{
    static_assert(sizeof(PROPSHEETPAGEA) >= kPageRecordSize, "page record");
    static_assert(sizeof(PROPSHEETHEADERA) >= kSheetHeaderSize, "sheet header");
    // The sheet walks the records by their size field, so they lie 48 bytes apart.
    std::vector<BYTE> records(size_t(count) * kPageRecordSize);
    // Copies only the first 48 bytes of each structure: page 0 starts at byte 0, page 2 at byte
    // 96. An array of whole structures would put the records at the wrong distance if the
    // structure is larger.
    for (int i = 0; i < count; ++i)
        memcpy(&records[size_t(i) * kPageRecordSize], pages[i], kPageRecordSize);
    PROPSHEETHEADERA header;
    ZeroMemory(&header, sizeof header);
    header.dwSize = kSheetHeaderSize;
    header.dwFlags = PSH_PROPSHEETPAGE;
    header.hwndParent = parent;
    header.hInstance = GetModuleHandleA(nullptr);
    header.pszCaption = caption.c_str();
    header.nPages = UINT(count);
    header.nStartPage = 0;
    header.ppsp = reinterpret_cast<LPCPROPSHEETPAGEA>(records.data());
    // Returns after the modal sheet has closed, so the local records stay valid for as long as it
    // uses them.
    return PropertySheetA(&header);
}

}  // namespace options
