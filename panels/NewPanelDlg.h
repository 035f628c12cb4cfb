#pragma once
// The New-panel dialog: the registered panel classes in a tree by category;
// OK gives the chosen class.
#include <windows.h>
#include <commctrl.h>
#include <pelmora.h>
#include <pmutils/Window.h>
#include <map>
#include <string>
#include <vector>

struct CPanelClassInfo;
class CPanelsManager;

enum { IDD_NEWPANEL = 212, IDC_NEWPANEL_TREE = 215, IDC_NEWPANEL_DESCRIPTION = 216, IDC_NEWPANEL_LINK = 330 };

class CNewPanelDlg {
public:
    class Impl;
    // classes: in registration order; images: the class image list (not owned).
    CNewPanelDlg(ITranslator* translator, IGlobalSettings* settings, const std::vector<CPanelClassInfo>& classes,
                 HIMAGELIST images);
    ~CNewPanelDlg();
    CNewPanelDlg(const CNewPanelDlg&) = delete;
    CNewPanelDlg& operator=(const CNewPanelDlg&) = delete;

    // Runs the dialog from the program's resources: 1 (OK) or 2 (Cancel).
    INT_PTR DoModal(HWND owner);
    // The same dialog without its own loop (tests drive it by messages).
    HWND CreateModeless(HWND owner);
    // The class chosen with OK.
    std::string GetResult() const;
    // The dialog's result once it has ended (0 while open).
    INT_PTR GetEndCode() const;

private:
    Impl* m_impl;
};

// The link text under the tree: an http address on the add-ins site.
std::string NewPanelLinkText(const std::string& addins, const std::string& label);

// Runs the dialog over the manager's classes; true and the class on OK.
bool RunNewPanelDialog(HWND owner, IPelmora* pelmora, CPanelsManager& manager, std::string& chosen);
