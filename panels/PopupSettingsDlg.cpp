/*
 * Runs the modal settings dialog of one popup and writes each change straight into the popup's
 * settings while the dialog is still open. The constructor keeps a copy of the values it finds;
 * DialogProc passes control messages to handlers that store the new state and end in ShowChange,
 * which redraws. OK therefore only closes, while Cancel writes the copy back and redraws first.
 * The text colour stands apart: it lives in the global settings, where -1 means the skin's own
 * colour.
 */
#include "PopupSettingsDlg.h"
#include "PanelServices.h"
#include <commctrl.h>

using namespace popupdlg;

CPopupSettingsDlg::CPopupSettingsDlg(IPelmora* pelmora, CPopupSettings& settings, CModeCallback* popup)
    : m_settings(settings), m_popup(popup)
{
    const CPanelServices services(pelmora);
    m_translator = services.translator;
    m_globals = services.settings;
    m_skins = services.skins;
    // These copies must be taken before a control can write to the settings, because OnCancel has
    // no other source for the old values.
    m_alpha = settings.GetInt(CPopupSettings::kAlpha);
    m_alwaysOnTop = settings.Flag(CPopupSettings::kAlwaysOnTop);
    m_boostAlpha = settings.Flag(CPopupSettings::kBoostAlpha);
    m_background = settings.Flag(CPopupSettings::kBackground);
    m_boostBackground = settings.Flag(CPopupSettings::kBoostBackground);
    m_clickThrough = settings.Flag(CPopupSettings::kClickThrough);
    // Without global settings this stays -1, and neither OnOptionChanged nor OnCancel touches the
    // colour.
    m_textColour = m_globals ? m_globals.GetInt(UNDOCKED_TEXT_COLOR) : -1;
}

INT_PTR CPopupSettingsDlg::Run(HWND owner)
{
    return DoModal(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kDialog), owner,
                   KWindowClass<CPopupSettingsDlg>::DlgProc);
}

COLORREF CPopupSettingsDlg::SkinTextColour() const
{
    pm::CSkinElementPtr panel = m_skins ? m_skins.Get(sePanel, Undocked) : pm::CSkinElementPtr();
    // The skin gives ARGB, while a COLORREF keeps red in the low byte: 0xFF112233 becomes
    // 0x00332211. Without a skin element the result is black.
    const ULONG argb = panel ? panel.GetTextColor() : 0;
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

INT_PTR CPopupSettingsDlg::DialogProc(UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        OnInitDialog();
        return 1;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDOK) {
            // Nothing is stored here, since the handlers have already stored each change.
            EndDialog(m_hWnd, 1);
        } else if (id == IDCANCEL) {
            OnCancel();
        } else if ((id == kAlwaysOnTop || id == kBackground || id == kClickThrough || id == kBoostBackground ||
                    id == kBoostAlpha) &&
                   code == BN_CLICKED) {
            OnOptionChanged();
        } else if (id == kTextColour && (code == 0 || code == 1)) {
            OnOptionChanged();
        }
        return 0;
    }
    // A trackbar reports its moves by WM_HSCROLL, not WM_COMMAND. The handler asks the control for
    // its position, so the scroll code is not needed.
    case WM_HSCROLL:
        OnTransparencyScroll();
        return 0;
    }
    return 0;
}

void CPopupSettingsDlg::OnInitDialog()
{
    if (m_translator)
        m_translator.TranslateDialog(m_hWnd, "PopupSettings");
    HWND bar = Item(kTransparency);
    // The range has to be set before the position, which the trackbar clamps to it. A stored
    // opacity of 5 shows as 10, but the setting itself stays 5 until the slider is moved.
    SendMessageA(bar, TBM_SETRANGEMIN, FALSE, 10);
    SendMessageA(bar, TBM_SETRANGEMAX, TRUE, 255);
    SendMessageA(bar, TBM_SETPAGESIZE, 0, 16);
    SendMessageA(bar, TBM_SETPOS, TRUE, m_settings.GetInt(CPopupSettings::kAlpha));
    CheckDlgButton(m_hWnd, kAlwaysOnTop, m_settings.Flag(CPopupSettings::kAlwaysOnTop) ? 1 : 0);
    CheckDlgButton(m_hWnd, kBoostAlpha, m_settings.Flag(CPopupSettings::kBoostAlpha) ? 1 : 0);
    CheckDlgButton(m_hWnd, kBackground, m_settings.Flag(CPopupSettings::kBackground) ? 1 : 0);
    CheckDlgButton(m_hWnd, kBoostBackground, m_settings.Flag(CPopupSettings::kBoostBackground) ? 1 : 0);
    CheckDlgButton(m_hWnd, kClickThrough, m_settings.Flag(CPopupSettings::kClickThrough) ? 1 : 0);
    const COLORREF skin = SkinTextColour();
    HWND colour = Item(kTextColour);
    SendMessageA(colour, WM_USER + 3, 0, static_cast<LPARAM>(skin));
    // The test for -1 comes before the cast, as -1 is a marker and not a colour; in that case the
    // control gets the skin's colour as its current one too.
    SendMessageA(colour, WM_USER, 0, static_cast<LPARAM>(m_textColour == -1 ? skin : COLORREF(m_textColour)));
}

void CPopupSettingsDlg::OnTransparencyScroll()
{
    m_settings.SetInt(CPopupSettings::kAlpha, static_cast<int>(SendMessageA(Item(kTransparency), TBM_GETPOS, 0, 0)));
    ShowChange(false);
}

void CPopupSettingsDlg::OnOptionChanged()
{
    // Every option is read again whichever control was used, so one handler serves all the check
    // boxes and the colour.
    m_settings.SetInt(CPopupSettings::kAlwaysOnTop, IsDlgButtonChecked(m_hWnd, kAlwaysOnTop) == BST_CHECKED);
    m_settings.SetInt(CPopupSettings::kBoostAlpha, IsDlgButtonChecked(m_hWnd, kBoostAlpha) == BST_CHECKED);
    m_settings.SetInt(CPopupSettings::kBackground, IsDlgButtonChecked(m_hWnd, kBackground) == BST_CHECKED);
    m_settings.SetInt(CPopupSettings::kBoostBackground, IsDlgButtonChecked(m_hWnd, kBoostBackground) == BST_CHECKED);
    m_settings.SetInt(CPopupSettings::kClickThrough, IsDlgButtonChecked(m_hWnd, kClickThrough) == BST_CHECKED);
    bool colourChanged = false;
    if (m_globals) {
        const COLORREF chosen = static_cast<COLORREF>(SendMessageA(Item(kTextColour), WM_USER + 1, 0, 0));
        // Choosing exactly the skin's colour is stored as -1, so no fixed colour is kept. With a
        // skin colour of 0x332211, choosing 0x332211 stores -1 and choosing 0x0000FF stores 255.
        const int value = (chosen & 0xFFFFFF) == SkinTextColour() ? -1 : static_cast<int>(chosen & 0xFFFFFF);
        // Clicks on check boxes come through here as well; the comparison keeps them from
        // redrawing every popup.
        colourChanged = value != m_globals.GetInt(UNDOCKED_TEXT_COLOR);
        if (colourChanged)
            m_globals.SetInt(UNDOCKED_TEXT_COLOR, value);
    }
    ShowChange(colourChanged);
}

void CPopupSettingsDlg::OnCancel()
{
    // Esc and the close button of a dialog also arrive as IDCANCEL, so they undo the changes in
    // the same way.
    m_settings.SetInt(CPopupSettings::kAlpha, m_alpha);
    m_settings.SetInt(CPopupSettings::kAlwaysOnTop, m_alwaysOnTop ? 1 : 0);
    m_settings.SetInt(CPopupSettings::kBoostAlpha, m_boostAlpha ? 1 : 0);
    m_settings.SetInt(CPopupSettings::kBackground, m_background ? 1 : 0);
    m_settings.SetInt(CPopupSettings::kBoostBackground, m_boostBackground ? 1 : 0);
    m_settings.SetInt(CPopupSettings::kClickThrough, m_clickThrough ? 1 : 0);
    bool colourChanged = false;
    if (m_globals && m_globals.GetInt(UNDOCKED_TEXT_COLOR) != m_textColour) {
        m_globals.SetInt(UNDOCKED_TEXT_COLOR, m_textColour);
        colourChanged = true;
    }
    ShowChange(colourChanged);
    EndDialog(m_hWnd, 0);
}

void CPopupSettingsDlg::ShowChange(bool colourChanged)
{
    // The text colour is shared by every undocked panel: all of them show it.
    if (colourChanged) {
        // The loop runs over a copy of the list, so a change to the list during a redraw cannot
        // upset it. The cast makes both pointers the same base type for the comparison; this
        // dialog's popup is left out because it is redrawn below.
        for (CPopupPanel::Impl* popup : std::vector<CPopupPanel::Impl*>(PopupWindows()))
            if (static_cast<CModeCallback*>(popup) != m_popup)
                popup->Redraw();
    }
    if (m_popup)
        m_popup->Redraw();
}

INT_PTR ShowPopupSettingsDialog(HWND owner, IPelmora* pelmora, CPopupSettings& settings, CModeCallback* popup)
{
    // The dialog holds the settings by reference, so they must outlive this modal call.
    CPopupSettingsDlg dialog(pelmora, settings, popup);
    return dialog.Run(owner);
}
