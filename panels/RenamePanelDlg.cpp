/*
 * Edits a caption through a reference to the caller's string, which fills the edit box at the
 * start and is written only on the two ways out that end with 1.
 */
#include "RenamePanelDlg.h"
#include <pmutils/Window.h>
#include "ServicePtr.h"

namespace {

class CRenamePanel : public KWindow {
public:
    CRenamePanel(ITranslator* translator, std::string& caption) : m_translator(translator), m_caption(caption) {}
    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM) override
    {
        switch (msg) {
        case WM_INITDIALOG:
            if (m_translator)
                pm::CTranslatorPtr(m_translator).TranslateDialog(m_hWnd, "RenamePanel");
            SetDlgItemText(m_caption, 291);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case IDOK:
                m_caption = GetItemText(291);
                EndDialog(m_hWnd, 1);
                return TRUE;
            case 266:
                // Ends with 1 as OK does, so the caller takes the empty string as a result and not
                // as a cancelled dialog.
                m_caption.clear();
                EndDialog(m_hWnd, 1);
                return TRUE;
            case IDCANCEL:
                EndDialog(m_hWnd, 0);
                return TRUE;
            }
            break;
        }
        return FALSE;
    }

private:
    ITranslator* m_translator;
    std::string& m_caption;
};

}  // namespace

bool ShowRenamePanelDialog(HWND owner, ITranslator* translator, std::string& caption)
{
    CRenamePanel dialog(translator, caption);
    // Comparing with 1 makes a dialog that could not be created (-1) count as cancelled.
    return dialog.DoModal(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(250), owner,
                          KWindowClass<CRenamePanel>::DlgProc) == 1;
}
