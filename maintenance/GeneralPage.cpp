/*
 * Runs the General page: settings are loaded into the controls when the dialog opens and written
 * back when the sheet sends its apply notification. In between, changed controls only mark the
 * page, except that the preview button stores the three alert values at once. The language list
 * starts with just the current language and is filled on its first drop-down; m_languagesFilled
 * and m_languages tell the apply step whether a choice can be read from it.
 */
#include "OptionsPages.h"
#include <commctrl.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Texts.h>
#include <pmutils/Window.h>
#include "MainWndCallbacks.h"
#include "OptionsValues.h"
#include "PageControls.h"
#include "PreviewAlert.h"
#include "RunAtStartup.h"
#include "ServicePtr.h"
#include "TranslatorImpl.h"

namespace {
enum {
    kLanguage = 209, kRunAtStartup = 213, kShowDetails = 241, kDetailsShowDelay = 304, kDetailsHideDelay = 305,
    kDetailsAnimation = 212, kDetailsSpeed = 308, kAlertFullScreen = 272, kAlertDuration = 306,
    kAlertAnimation = 211, kAlertSpeed = 307, kPreview = 313,
};
const char kDialogName[] = "GeneralSettings";
}  // namespace

class CGeneralPage::Impl : public KWindow {
public:
    Impl(CPropCallback* callback, IGlobalSettings* settings, CTranslatorImpl* translator, IAlertManager* alerts)
        : m_callback(callback), m_settings(settings), m_translatorImpl(translator),
          m_translator(translator ? static_cast<ITranslator*>(translator) : nullptr), m_alerts(alerts)
    {
        // Set here because the holder's constructor passes the title to MakePage right after
        // creating this object.
        m_title = options::PageTitle(m_translator, kDialogName, "General");
    }

    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_INITDIALOG: return OnInitDialog();
        // Horizontal track bars report their movement to the parent through WM_HSCROLL, not
        // WM_COMMAND.
        case WM_HSCROLL: options::MarkChanged(m_hWnd); return TRUE;
        case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam));
        case WM_NOTIFY:
            return options::IsApplyNotification(lParam) ? options::Answer(m_hWnd, OnApply()) : FALSE;
        }
        return FALSE;
    }

    std::string m_title;

private:
    std::string LanguageText(const CLanguageInfo& language) const
    {
        // Message 90 lets a translation choose the words and order around name and author; without
        // a translator the two are simply put side by side.
        return options::NameByAuthor(m_translator ? m_translator.Msg(90) : "%1 %2", language.name, language.author);
    }

    INT_PTR OnInitDialog()
    {
        if (m_translator)
            m_translator.TranslateDialog(m_hWnd, kDialogName);
        using namespace options;
        SetChecked(m_hWnd, kShowDetails, m_settings.GetInt(SHOW_DETAILS) != 0);
        SetChecked(m_hWnd, kAlertFullScreen, m_settings.GetInt(ALERT_IN_FULLSCREEN) != 0);
        SetChecked(m_hWnd, kRunAtStartup, IsRunAtStartup());
        SetupTrackBar(m_hWnd, kDetailsShowDelay, 100, 4000, 500, m_settings.GetInt(DETAILS_SHOW_DELAY));
        SetupTrackBar(m_hWnd, kDetailsHideDelay, 500, 4000, 500, m_settings.GetInt(DETAILS_HIDE_DELAY));
        if (m_translatorImpl) {
            CLanguageInfo current = m_translatorImpl->GetCurrentLanguage();
            // When the translator has no name for its current language, the stored setting is
            // shown instead.
            if (current.name.empty())
                current.name = m_settings.GetString(LANGUAGE);
            // This single entry has item data 0 while m_languages is still empty, so OnApply does
            // not take it for a choice: 0 < 0 is false.
            AddComboEntry(m_hWnd, kLanguage, LanguageText(current), 0);
            SendDlgItemMessageA(m_hWnd, kLanguage, CB_SETCURSEL, 0, 0);
        }
        SetupTrackBar(m_hWnd, kAlertDuration, 5, 20, 2, m_settings.GetInt(ALERT_DURATION));
        FillAnimationCombo(m_hWnd, kAlertAnimation, m_translator, m_settings.GetInt(ALERT_ANIMATION));
        SetupTrackBar(m_hWnd, kAlertSpeed, 0, 3000, 200, m_settings.GetInt(ALERT_ANIMATION_SPEED));
        FillAnimationCombo(m_hWnd, kDetailsAnimation, m_translator, m_settings.GetInt(DETAILS_ANIMATION));
        SetupTrackBar(m_hWnd, kDetailsSpeed, 0, 3000, 200, m_settings.GetInt(DETAILS_ANIMATION_SPEED));
        return TRUE;
    }

    // The whole list, on the first drop-down only.
    void FillLanguages()
    {
        // Without the flag each drop-down would rebuild the list and select the stored language
        // again, losing a choice that is not applied yet.
        if (m_languagesFilled || !m_translatorImpl)
            return;
        m_languages = m_translatorImpl->GetLanguages();
        SendDlgItemMessageA(m_hWnd, kLanguage, CB_RESETCONTENT, 0, 0);
        const std::string current = m_settings.GetString(LANGUAGE);
        for (size_t i = 0; i < m_languages.size(); ++i) {
            // The item data is the position in m_languages, which OnApply uses to find the name;
            // the visible text cannot serve for that, as it may include the author. The vector
            // must therefore keep its order once the list is filled.
            const int index = options::AddComboEntry(m_hWnd, kLanguage, LanguageText(m_languages[i]), LPARAM(i));
            // Names are compared without regard to case. CB_SETCURSEL sends no CBN_SELCHANGE, so
            // this selection does not mark the page as changed. If no name matches, nothing is
            // selected and the stored language is kept on apply.
            if (EqualNoCase(m_languages[i].name, current))
                SendDlgItemMessageA(m_hWnd, kLanguage, CB_SETCURSEL, WPARAM(index), 0);
        }
        m_languagesFilled = true;
    }

    INT_PTR OnCommand(int id, int code)
    {
        if (id == kLanguage && code == CBN_DROPDOWN) {
            FillLanguages();
            return TRUE;
        }
        if ((code == CBN_SELCHANGE && (id == kLanguage || id == kAlertAnimation || id == kDetailsAnimation)) ||
            (code == BN_CLICKED && (id == kRunAtStartup || id == kShowDetails || id == kAlertFullScreen))) {
            options::MarkChanged(m_hWnd);
            return TRUE;
        }
        if (id == kPreview && code == BN_CLICKED) {
            // The values go into the settings before the alert is shown, without waiting for
            // apply, and this page keeps no copy of the old ones.
            options::ApplyAlertPreview(m_settings, options::TrackBarPos(m_hWnd, kAlertDuration),
                                       options::ComboSelection(m_hWnd, kAlertAnimation),
                                       options::TrackBarPos(m_hWnd, kAlertSpeed));
            ShowPreviewAlert(m_hWnd, m_alerts, m_translator);
            return TRUE;
        }
        return FALSE;
    }

    LONG_PTR OnApply()
    {
        using namespace options;
        GeneralValues v;
        v.showDetails = IsChecked(m_hWnd, kShowDetails);
        v.alertInFullScreen = IsChecked(m_hWnd, kAlertFullScreen);
        v.detailsShowDelay = TrackBarPos(m_hWnd, kDetailsShowDelay);
        v.detailsHideDelay = TrackBarPos(m_hWnd, kDetailsHideDelay);
        v.languageListFilled = m_languagesFilled;
        const LPARAM language = ComboSelectionData(m_hWnd, kLanguage, -1);
        // Both -1 for no selection and 0 with an unfilled list fail this test, so the vector is
        // never read out of range.
        v.languageSelected = language >= 0 && size_t(language) < m_languages.size();
        if (v.languageSelected)
            v.language = m_languages[size_t(language)].name;
        v.alertDuration = TrackBarPos(m_hWnd, kAlertDuration);
        v.alertAnimation = ComboSelection(m_hWnd, kAlertAnimation);
        v.alertAnimationSpeed = TrackBarPos(m_hWnd, kAlertSpeed);
        v.detailsAnimation = ComboSelection(m_hWnd, kDetailsAnimation);
        v.detailsAnimationSpeed = TrackBarPos(m_hWnd, kDetailsSpeed);

        // The startup entry is set or removed on every apply, whether or not the box was changed;
        // ApplyGeneral does not handle it.
        if (IsChecked(m_hWnd, kRunAtStartup))
            SetRunAtStartup();
        else
            RemoveRunAtStartup();
        // ApplyGeneral returns the language from before its write. It is needed twice: to see
        // whether the language changed, and to go back if the new one cannot be loaded.
        const std::string oldLanguage = ApplyGeneral(m_settings, v);
        const std::string newLanguage = m_settings.GetString(LANGUAGE);
        const bool report = m_translatorImpl && m_translatorImpl->Manager() && m_translatorImpl->Manager()->reportFlag;
        // With reportFlag set, the language is loaded again even though its name is the same.
        if (m_translatorImpl && (newLanguage != oldLanguage || report)) {
            std::string error;
            if (!m_translatorImpl->SetLanguage(newLanguage, false, error)) {
                ShowMessageBox(nullptr, "Cannot load language.\n" + error, "Pelmora", MB_ICONERROR);
                // The old name is put back so that the settings do not keep a language that failed
                // to load. The callback is notified after a failure as well.
                m_settings.SetString(LANGUAGE, oldLanguage);
            }
            options::NotifyChanged(m_callback, 1);
        }
        return options::ApplyDone(m_hWnd, m_translator, kDialogName);
    }

    CPropCallback* m_callback;
    pm::CGlobalSettingsPtr m_settings;
    // This pointer and m_translator refer to the same object: the pointer reaches the language
    // list and loading, the wrapper the message and dialog texts. Both may be null, hence the
    // checks before use.
    CTranslatorImpl* m_translatorImpl;
    pm::CTranslatorPtr m_translator;
    pm::CInterfacePtr<IAlertManager> m_alerts;
    bool m_languagesFilled = false;
    std::vector<CLanguageInfo> m_languages;
};

CGeneralPage::CGeneralPage(CPropCallback* callback, IGlobalSettings* settings, CTranslatorImpl* translator,
                           IAlertManager* alerts)
    : m_impl(new Impl(callback, settings, translator, alerts))
{
    // The record is built last because it takes the title and the address of the finished Impl.
    m_page = options::MakePage(225, m_impl->m_title, KWindowClass<Impl>::PageProc, m_impl.get());
}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
CGeneralPage::~CGeneralPage() {}
