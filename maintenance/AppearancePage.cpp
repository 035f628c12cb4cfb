/*
 * Lets the user edit the window's appearance settings and applies them to the running program.
 * OnInitDialog loads the controls from the settings, and OnCommand marks the page changed or tries
 * out a skin. OnApply gathers the controls into AppearanceValues, has ApplyAppearance process them
 * and then tells the main window through the callback. The skin combo starts with the current skin
 * alone and gets the full list when it is first dropped down, so code that needs the chosen skin
 * goes through SelectedSkin.
 */
#include "OptionsPages.h"
#include <commctrl.h>
#include <pmcontrols/pmcontrols.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Texts.h>
#include <pmutils/Window.h>
#include "DisplayList.h"
#include "MainWndCallbacks.h"
#include "OptionsValues.h"
#include "PageControls.h"
#include "ServicePtr.h"
#include "ShellOpen.h"
#include "SkinsManager.h"

namespace {
enum {
    kSkin = 208, kAddinsLink = 4025, kEdit = 313, kTest = 335, kTransparency = 242, kShowStart = 238,
    kPanelIcons = 239, kDisplay = 210, kAutoHide = 237, kShowDelay = 304, kHideDelay = 305, kAnimationSpeed = 306,
    kAnimation = 211, kWidth = 310, kWidthSpin = 258, kTrayIcon = 272,
};
const char kDialogName[] = "AppearanceSettings";
}  // namespace

class CAppearancePage::Impl : public KWindow {
public:
    Impl(CPropCallback* callback, IGlobalSettings* settings, CSkinsManagerImpl* skins, ITranslator* translator,
         HWND mainWindow, const std::string& settingsFolder, bool layeredWindows)
        : m_callback(callback), m_settings(settings), m_skins(skins),
          m_translator(translator), m_mainWindow(mainWindow),
          m_settingsFolder(settingsFolder), m_layered(layeredWindows)
    {
        m_title = options::PageTitle(m_translator, kDialogName, "Appearance");
    }

    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_INITDIALOG: return OnInitDialog();
        // Track bars report their movement to the parent as WM_HSCROLL, not as WM_COMMAND.
        case WM_HSCROLL: options::MarkChanged(m_hWnd); return TRUE;
        case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam));
        case WM_NOTIFY: {
            if (options::IsApplyNotification(lParam))
                return options::Answer(m_hWnd, OnApply());
            const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
            if (hdr && hdr->idFrom == kAddinsLink && hdr->code == UINT(VLN_LINKCLICKED)) {
                // Posted, not sent, so that this notification handler has returned before the
                // sheet applies its pages and closes.
                PostMessageA(GetParent(m_hWnd), PSM_PRESSBUTTON, PSBTN_OK, 0);
                return TRUE;
            }
            return FALSE;
        }
        }
        return FALSE;
    }

    std::string m_title;

private:
    std::string SkinText(const std::string& name, const std::string& author) const
    {
        // Without a translator the fallback pattern puts the name and the author side by side.
        return options::NameByAuthor(m_translator ? m_translator.Msg(85) : "%1 %2", name, author);
    }

    INT_PTR OnInitDialog()
    {
        using namespace options;
        if (m_translator)
            m_translator.TranslateDialog(m_hWnd, kDialogName);
        const int edge = EdgeRadio(m_settings.GetInt(SCREEN_EDGE));
        CheckRadio(m_hWnd, kEdgeLeft, kEdgeFloat, edge);
        CheckRadio(m_hWnd, kOnTop, kBelow, ZOrderRadio(m_settings.GetInt(ALWAYS_ON_TOP)));
        if (m_skins) {
            const std::pair<std::string, std::string> current = m_skins->GetCurrentSkin();
            // Reading the full skin list is put off until FillSkins. This single entry has no
            // counterpart in m_skinList, which is still empty, so SelectedSkin ignores its item
            // data of 0.
            AddComboEntry(m_hWnd, kSkin, SkinText(current.first, current.second), 0);
            SendDlgItemMessageA(m_hWnd, kSkin, CB_SETCURSEL, 0, 0);
        }
        SetChecked(m_hWnd, kAutoHide, m_settings.GetInt(AUTOHIDE) != 0);
        SetChecked(m_hWnd, kShowStart, m_settings.GetInt(SHOW_START) != 0);
        SetChecked(m_hWnd, kPanelIcons, m_settings.GetInt(PANEL_ICONS) != 0);
        SetupTrackBar(m_hWnd, kShowDelay, 0, 3000, 200, m_settings.GetInt(AUTOHIDE_SHOW_DELAY));
        SetupTrackBar(m_hWnd, kHideDelay, 0, 3000, 200, m_settings.GetInt(AUTOHIDE_HIDE_DELAY));
        SetChecked(m_hWnd, kTrayIcon, m_settings.GetInt(TRAY_ICON) != 0);
        FillAnimationCombo(m_hWnd, kAnimation, m_translator, m_settings.GetInt(AUTOHIDE_ANIMATION));
        SetupTrackBar(m_hWnd, kAnimationSpeed, 0, 3000, 200, m_settings.GetInt(AUTOHIDE_ANIMATION_SPEED));
        // The transparency slider is usable only if the caller reported support for layered
        // windows.
        EnableWindow(GetDlgItem(m_hWnd, kTransparency), m_layered);
        SetupTrackBar(m_hWnd, kTransparency, 0, 60, 10, m_settings.GetInt(TRANSPARENCY));
        SendDlgItemMessageA(m_hWnd, kTransparency, TBM_SETTICFREQ, 10, 0);
        SendDlgItemMessageA(m_hWnd, kWidthSpin, UDM_SETRANGE32, 0, 15);
        // The spin control's buddy text is the setting's, whatever its range.
        SetDlgItemInt(m_hWnd, kWidth, UINT(m_settings.GetInt(AUTOHIDE_WIDTH)), TRUE);
        FillMonitorList(GetDlgItem(m_hWnd, kDisplay), m_settings.GetInt(MONITOR));
        const std::string more = m_translator ? m_translator.Msg(349) : std::string();
        ::SetDlgItemTextA(m_hWnd, kAddinsLink, LinkAnchor("http://" + m_settings.GetString(ADDINS), more).c_str());
        return TRUE;
    }

    // Replaces the single starting entry with the full list. Once m_skinList holds something,
    // later drop-downs return at once, which keeps the user's selection; skins added while the
    // page is open therefore do not appear.
    void FillSkins()
    {
        if (!m_skinList.empty() || !m_skins)
            return;
        m_skinList = m_skins->GetSkinsInfo();
        SendDlgItemMessageA(m_hWnd, kSkin, CB_RESETCONTENT, 0, 0);
        const std::string current = m_settings.GetString(SKIN_NAME);
        bool matched = false;
        for (size_t i = 0; i < m_skinList.size(); ++i) {
            // The item data carries the position in m_skinList, so the lookup does not depend on
            // where the combo places the entry.
            const int index =
                options::AddComboEntry(m_hWnd, kSkin, SkinText(m_skinList[i].first, m_skinList[i].second), LPARAM(i));
            // The first match wins, so a second skin of the same name cannot move the selection.
            if (!matched && EqualNoCase(m_skinList[i].first, current)) {
                SendDlgItemMessageA(m_hWnd, kSkin, CB_SETCURSEL, WPARAM(index), 0);
                matched = true;
            }
        }
        // The current skin is kept as a choice even when the list lacks it. With three skins found
        // it goes in at position 3 with item data 3, and SelectedSkin returns it like the others.
        // It also makes the list non-empty when no skins are found.
        if (!matched) {
            m_skinList.push_back(std::make_pair(current, std::string()));
            const int index = options::AddComboEntry(m_hWnd, kSkin, current, LPARAM(m_skinList.size() - 1));
            SendDlgItemMessageA(m_hWnd, kSkin, CB_SETCURSEL, WPARAM(index), 0);
        }
    }

    std::string SelectedSkin() const
    {
        if (!m_skinList.empty()) {
            // With no selection the default of -1 comes back, fails the range test and leads to
            // the stored name below.
            const LPARAM index = options::ComboSelectionData(m_hWnd, kSkin, -1);
            if (index >= 0 && size_t(index) < m_skinList.size())
                return m_skinList[size_t(index)].first;
        }
        return m_settings.GetString(SKIN_NAME);
    }

    INT_PTR OnCommand(int id, int code)
    {
        if (id == kSkin && code == CBN_DROPDOWN) {
            FillSkins();
            return TRUE;
        }
        if (id == kSkin && code == CBN_SELCHANGE) {
            options::MarkChanged(m_hWnd);
            // A negative result means the key is down at this moment. Shift shows the new skin at
            // once, and Ctrl presses Apply; holding both does both.
            if (GetAsyncKeyState(VK_SHIFT) < 0 && m_callback)
                m_callback->ChangeSkin(SelectedSkin());
            if (GetAsyncKeyState(VK_CONTROL) < 0)
                PostMessageA(GetParent(m_hWnd), PSM_PRESSBUTTON, PSBTN_APPLYNOW, 0);
            return TRUE;
        }
        // The range test covers the edge and the z-order radio buttons together, so their ids must
        // stay within kEdgeLeft to kBelow and no unrelated button may get an id between them.
        if ((code == CBN_SELCHANGE && (id == kDisplay || id == kAnimation)) ||
            (code == BN_CLICKED && ((id >= options::kEdgeLeft && id <= options::kBelow) || id == kAutoHide ||
                                    id == kShowStart || id == kPanelIcons || id == kTrayIcon))) {
            options::MarkChanged(m_hWnd);
            return TRUE;
        }
        // Shows the selected skin without marking the page changed or writing the setting.
        if (id == kTest && code == BN_CLICKED) {
            if (m_callback)
                m_callback->ChangeSkin(SelectedSkin());
            return TRUE;
        }
        if (id == kEdit && code == BN_CLICKED) {
            EditSkin(m_hWnd, m_mainWindow, m_settingsFolder, SelectedSkin(), m_translator);
            return TRUE;
        }
        return FALSE;
    }

    LONG_PTR OnApply()
    {
        using namespace options;
        AppearanceValues v;
        v.edgeRadio = CheckedRadio(m_hWnd, kEdgeLeft, kEdgeFloat);
        v.zOrderRadio = CheckedRadio(m_hWnd, kOnTop, kBelow);
        v.skinName = SelectedSkin();
        v.autoHide = IsChecked(m_hWnd, kAutoHide);
        v.showStart = IsChecked(m_hWnd, kShowStart);
        v.panelIcons = IsChecked(m_hWnd, kPanelIcons);
        char width[32] = "";
        GetDlgItemTextA(m_hWnd, kWidth, width, sizeof width);
        // The width is handed over as the typed text; it is not converted or range-checked here.
        v.width = width;
        v.showDelay = TrackBarPos(m_hWnd, kShowDelay);
        v.hideDelay = TrackBarPos(m_hWnd, kHideDelay);
        v.trayIcon = IsChecked(m_hWnd, kTrayIcon);
        v.animation = ComboSelection(m_hWnd, kAnimation);
        v.animationSpeed = TrackBarPos(m_hWnd, kAnimationSpeed);
        v.transparency = TrackBarPos(m_hWnd, kTransparency);
        // If no monitor is selected, the stored one is passed back, so the setting stays as it
        // was.
        v.monitor = int(ComboSelectionData(m_hWnd, kDisplay, m_settings.GetInt(MONITOR)));
        const AppearanceResult r = ApplyAppearance(m_settings, v);
        if (r.transparencyChanged && m_callback)
            m_callback->SettingsChanged(4);
        if (m_callback) {
            m_callback->ApplyWindowSettings();
            m_callback->Redraw();
        }
        // The name is read back after ApplyAppearance and compared with the one from before, so
        // the skin is loaded only when it has changed.
        const std::string skin = m_settings.GetString(SKIN_NAME);
        if (skin != r.oldSkin) {
            std::string error;
            if (m_skins && !m_skins->SetSkin(skin, error)) {
                // A skin that fails to load is undone in both places: the setting gets the old
                // name and the old skin is loaded again. The error of that second load is dropped,
                // since the message box reports the first one.
                m_settings.SetString(SKIN_NAME, r.oldSkin);
                std::string ignored;
                m_skins->SetSkin(r.oldSkin, ignored);
                ShowMessageBox(nullptr, "Cannot load skin.\n" + error, "Pelmora", MB_ICONERROR);
            }
            // Sent after a failed load as well, because the skin has been set again by then.
            options::NotifyChanged(m_callback, 2);
        }
        return options::ApplyDone(m_hWnd, m_translator, kDialogName);
    }

    CPropCallback* m_callback;
    pm::CGlobalSettingsPtr m_settings;
    CSkinsManagerImpl* m_skins;
    pm::CTranslatorPtr m_translator;
    HWND m_mainWindow;
    std::string m_settingsFolder;
    bool m_layered;
    // Name and author pairs, empty until the first drop-down. Item data in the skin combo indexes
    // this vector, so its order must not change once the combo is filled.
    std::vector<std::pair<std::string, std::string>> m_skinList;
};

CAppearancePage::CAppearancePage(CPropCallback* callback, IGlobalSettings* settings, CSkinsManagerImpl* skins,
                                 ITranslator* translator, HWND mainWindow, const std::string& settingsFolder,
                                 bool layeredWindows)
    : m_impl(new Impl(callback, settings, skins, translator, mainWindow, settingsFolder, layeredWindows))
{
    // The dialog procedure works on this raw pointer, so the page object has to live until the
    // sheet is closed.
    m_page = options::MakePage(256, m_impl->m_title, KWindowClass<Impl>::PageProc, m_impl.get());
}

CAppearancePage::~CAppearancePage() {}
