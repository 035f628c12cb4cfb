#pragma once
// The plug-ins dialog: every plug-in found, with a check box each; unchecked
// plug-ins are disabled from the next start on.
#include <windows.h>
#include <pmutils/Window.h>
#include <string>
#include "PluginList.h"
#include "ServicePtr.h"

class CPluginsDlg : public KResizableDialog {
public:
    CPluginsDlg(ITranslator* translator, CPluginList* plugins);
    INT_PTR DoModal(HWND owner);
    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The detail texts of a plug-in, ready for the link controls.
    static std::string AuthorText(const CPluginRecord& plugin);
    static std::string HomePageText(const CPluginRecord& plugin);
    static std::string DescriptionText(const CPluginRecord& plugin);
    // The host's own entry is never listed.
    static bool IsListed(const CPluginRecord& plugin);

private:
    void OnInitDialog();
    void OnSelectionChanged();
    void OnOK();

    pm::CTranslatorPtr m_translator;
    CPluginList* m_plugins;
    std::string m_section;
};
