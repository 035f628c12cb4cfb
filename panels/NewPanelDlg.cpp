/*
 * Lets the user pick a panel class from a tree grouped by category and hands back its class name.
 * RunNewPanelDialog copies the manager's classes, fetches the translator and settings, and runs
 * the dialog modally. OnInit fills the tree and stores in each class item its index into
 * m_classes; OnSelection and OnOk read that index back, one to show the description, the other to
 * set m_result. End closes the window and keeps the end code, in the modal and the modeless form
 * alike.
 */
#include "NewPanelDlg.h"
#include <pmcontrols/pmcontrols.h>
#include <pmutils/Texts.h>
#include "PanelsManager.h"
#include "ServicePtr.h"

namespace {
// Classes of this category, in whatever letter case, are left out of the tree and so cannot be
// chosen here.
const char kTicketCategory[] = "PERFORMANCE_TICKET";
}

std::string NewPanelLinkText(const std::string& addins, const std::string& label)
{
    // The address is always http: the setting only names the site.
    return "<a href=\"http://" + EscapeLinkText(addins) + "\" >" + EscapeLinkText(label) + "</a>";
}

class CNewPanelDlg::Impl : public KResizableDialog {
public:
    Impl(ITranslator* translator, IGlobalSettings* settings, const std::vector<CPanelClassInfo>& classes,
         HIMAGELIST images)
        : m_translator(translator), m_settings(settings), m_classes(classes), m_images(images)
    {
    }

    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_INITDIALOG:
            OnInit();
            return TRUE;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            // The item's lParam is what Insert stored: a class index, or -1 for a category.
            if (hdr->idFrom == IDC_NEWPANEL_TREE && hdr->code == TVN_SELCHANGEDA) {
                OnSelection(reinterpret_cast<NMTREEVIEWA*>(lParam)->itemNew.lParam);
                return TRUE;
            }
            // NMHDR holds the code unsigned, hence the cast before comparing it with a negative
            // number. Ending as Cancel leaves m_result unset.
            if (hdr->idFrom == IDC_NEWPANEL_LINK && int(hdr->code) == -100) {
                End(IDCANCEL);
                return TRUE;
            }
            break;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                OnOk();
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                End(IDCANCEL);
                return TRUE;
            }
            break;
        case WM_SIZE:
        case WM_GETMINMAXINFO:
            return KResizableDialog::DialogProc(msg, wParam, lParam);
        }
        return FALSE;
    }

    // EndDialog is only for dialogs run by a modal loop, so the modeless form is destroyed
    // instead. The code is stored first, as it has to outlive the window.
    void End(INT_PTR code)
    {
        m_endCode = code;
        if (m_modeless) DestroyWindow(m_hWnd);
        else EndDialog(m_hWnd, code);
    }

    // Falls back to the id itself without a translator or a text for it, so that no item is left
    // blank.
    std::string Msg(const std::string& id) const
    {
        if (!m_translator) return id;
        std::string text = pm::CTranslatorPtr(m_translator).MsgS(id);
        return text.empty() ? id : text;
    }

    void OnInit()
    {
        if (m_translator) pm::CTranslatorPtr(m_translator).TranslateDialog(m_hWnd, "NewPanel");
        InitResizing();
        AlignControl(4000, true, true, true, false);
        AlignControl(IDC_NEWPANEL_TREE, true, true, true, true);
        AlignControl(IDC_NEWPANEL_DESCRIPTION, true, false, true, true);
        AlignControl(IDOK, false, true, true, false);
        AlignControl(IDCANCEL, false, true, true, false);
        AlignControl(IDC_NEWPANEL_LINK, false, true, true, false);
        HWND tree = Item(IDC_NEWPANEL_TREE);
        TreeView_SetImageList(tree, m_images, TVSIL_NORMAL);
        // The stored index counts in m_classes, not in the tree, so neither skipped classes nor
        // sorting disturb it. With classes 0 and 2 in one category and class 1 a ticket class, the
        // category node carries -1 and its children carry 0 and 2.
        for (size_t i = 0; i < m_classes.size(); ++i) {
            const CPanelClassInfo& c = m_classes[i];
            if (EqualNoCase(c.category, kTicketCategory)) continue;
            HTREEITEM category;
            // The map compares exactly: two spellings of a category that differ in case get two
            // nodes.
            auto it = m_categories.find(c.category);
            if (it != m_categories.end()) {
                category = it->second;
            } else {
                category = Insert(tree, TVI_ROOT, Msg(c.category), c.categoryIcon, -1);
                m_categories[c.category] = category;
            }
            Insert(tree, category, Msg(c.caption), c.icon, LPARAM(i));
        }
        EnableWindow(Item(IDOK), FALSE);
        ::SetDlgItemTextA(m_hWnd, IDC_NEWPANEL_DESCRIPTION, "");
        for (const auto& entry : m_categories) {
            TreeView_Expand(tree, entry.second, TVE_EXPAND);
            TreeView_SortChildren(tree, entry.second, FALSE);
        }
        TreeView_SortChildren(tree, TVI_ROOT, FALSE);
        if (HTREEITEM first = TreeView_GetRoot(tree)) TreeView_EnsureVisible(tree, first);
        std::string addins;
        if (m_settings) addins = pm::CGlobalSettingsPtr(m_settings).GetString(ADDINS);
        std::string label = m_translator ? pm::CTranslatorPtr(m_translator).Msg(184) : std::string();
        ::SetDlgItemTextA(m_hWnd, IDC_NEWPANEL_LINK, NewPanelLinkText(addins, label).c_str());
    }

    static HTREEITEM Insert(HWND tree, HTREEITEM parent, const std::string& text, int image, LPARAM data)
    {
        TVINSERTSTRUCTA insert = {};
        insert.hParent = parent;
        // Inserting at the front leaves the items in reverse order; OnInit sorts each level once
        // the tree is full.
        insert.hInsertAfter = TVI_FIRST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        // The cast only satisfies the structure's type: on insertion the control reads the text
        // and keeps its own copy.
        insert.item.pszText = const_cast<char*>(text.c_str());
        insert.item.iImage = image;
        insert.item.iSelectedImage = image;
        insert.item.lParam = data;
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }

    // Also turns down the -1 of category nodes, and any index when there are no classes.
    bool IsClassIndex(LPARAM index) const { return index >= 0 && index < LPARAM(m_classes.size()); }

    void OnSelection(LPARAM index)
    {
        if (!IsClassIndex(index)) {
            ::SetDlgItemTextA(m_hWnd, IDC_NEWPANEL_DESCRIPTION, "");
            EnableWindow(Item(IDOK), FALSE);
            return;
        }
        ::SetDlgItemTextA(m_hWnd, IDC_NEWPANEL_DESCRIPTION, Msg(m_classes[index].description).c_str());
        EnableWindow(Item(IDOK), TRUE);
    }

    // Checks the selection again instead of relying on the button's state. With no selection or a
    // category selected, index is -1 and the dialog beeps and stays open.
    void OnOk()
    {
        HWND tree = Item(IDC_NEWPANEL_TREE);
        LPARAM index = -1;
        if (HTREEITEM selected = TreeView_GetSelection(tree)) {
            TVITEMA item = {};
            item.mask = TVIF_PARAM;
            item.hItem = selected;
            TreeView_GetItem(tree, &item);
            index = item.lParam;
        }
        if (!IsClassIndex(index)) {
            MessageBeep(0);
            return;
        }
        m_result = m_classes[index].className;
        End(IDOK);
    }

    ITranslator* m_translator;
    IGlobalSettings* m_settings;
    std::vector<CPanelClassInfo> m_classes;
    HIMAGELIST m_images;
    std::map<std::string, HTREEITEM> m_categories;
    // Stays empty until OnOk accepts a class.
    std::string m_result;
    INT_PTR m_endCode = 0;
    bool m_modeless = false;
};

CNewPanelDlg::CNewPanelDlg(ITranslator* translator, IGlobalSettings* settings,
                           const std::vector<CPanelClassInfo>& classes, HIMAGELIST images)
    : m_impl(new Impl(translator, settings, classes, images))
{
}

CNewPanelDlg::~CNewPanelDlg()
{
    // The window's messages are handled by Impl, so a modeless window still open must go before
    // Impl does. After End it no longer exists and IsWindow skips it.
    if (m_impl->m_modeless && IsWindow(m_impl->m_hWnd)) DestroyWindow(m_impl->m_hWnd);
    delete m_impl;
}

INT_PTR CNewPanelDlg::DoModal(HWND owner)
{
    return m_impl->KWindow::DoModal(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_NEWPANEL), owner,
                                    KWindowClass<Impl>::DlgProc);
}

HWND CNewPanelDlg::CreateModeless(HWND owner)
{
    // Set before the window exists, so that End picks the right way to close from the first
    // message on.
    m_impl->m_modeless = true;
    return m_impl->CreateDialogWnd(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_NEWPANEL), owner,
                                   KWindowClass<Impl>::DlgProc);
}

std::string CNewPanelDlg::GetResult() const
{
    return m_impl->m_result;
}

INT_PTR CNewPanelDlg::GetEndCode() const
{
    return m_impl->m_endCode;
}

bool RunNewPanelDialog(HWND owner, IPelmora* pelmora, CPanelsManager& manager, std::string& chosen)
{
    std::vector<CPanelClassInfo> classes;
    // Copies only the CPanelClassInfo part of each record; the dialog works on this snapshot.
    for (int i = 0; i < manager.GetClassCount(); ++i) classes.push_back(*manager.GetPanelClass(i));
    // Impl keeps plain pointers to both services. Declared before the dialog, these owners are
    // destroyed after it.
    comkit::ComPtr<ITranslator> translator;
    comkit::ComPtr<IGlobalSettings> settings;
    if (pelmora) {
        pelmora->GetTranslator(translator.ReleaseAndGetAddressOf());
        pelmora->GetGlobalSettings(settings.ReleaseAndGetAddressOf());
    }
    CNewPanelDlg dialog(translator.Get(), settings.Get(), classes, manager.GetImageList());
    if (dialog.DoModal(owner) != IDOK) return false;
    chosen = dialog.GetResult();
    // An empty class name counts as no choice, even after OK.
    return !chosen.empty();
}
