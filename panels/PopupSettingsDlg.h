#pragma once
// The settings dialog of one popup (dialog 261): opacity, always on top,
// background, click-through, the hover boosts and the undocked text colour.
// Every change shows at once; Cancel puts back what the dialog found.
#include <windows.h>
#include <pelmora.h>
#include <pmutils/Window.h>
#include "PopupPanelImpl.h"
#include "ServicePtr.h"
#include "SkinPtr.h"

class CPopupSettingsDlg : public KWindow {
public:
    CPopupSettingsDlg(IPelmora* pelmora, CPopupSettings& settings, CModeCallback* popup);
    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Runs the dialog over the owner: 1 after OK, 0 after Cancel, -1 when it
    // cannot be shown.
    INT_PTR Run(HWND owner);

    // The undocked text colour of the skin (COLORREF).
    COLORREF SkinTextColour() const;

private:
    void OnInitDialog();
    void OnTransparencyScroll();
    void OnOptionChanged();
    void OnCancel();
    // Shows the change: this popup, or every popup when the text colour changed.
    void ShowChange(bool colourChanged);

    pm::CTranslatorPtr m_translator;
    pm::CGlobalSettingsPtr m_globals;
    pm::CSkinManagerPtr m_skins;
    CPopupSettings& m_settings;
    CModeCallback* m_popup;
    int m_alpha = 0;
    bool m_alwaysOnTop = false, m_boostAlpha = false, m_background = false, m_boostBackground = false,
         m_clickThrough = false;
    int m_textColour = -1;
};

// Builds and runs the dialog (see CPopupSettingsDlg::Run).
INT_PTR ShowPopupSettingsDialog(HWND owner, IPelmora* pelmora, CPopupSettings& settings, CModeCallback* popup);

// Dialog 261 and its controls.
namespace popupdlg {
const int kDialog = 261;
const int kTransparency = 336;
const int kAlwaysOnTop = 238;
const int kBackground = 339;
const int kClickThrough = 340;
const int kBoostBackground = 343;
const int kBoostAlpha = 344;
const int kTextColour = 341;
}  // namespace popupdlg
