/*
 * Runs the Internet page with the update period, silent updating and the proxy connection. When
 * the dialog opens, the radio functions of OptionsValues turn settings into checked buttons; on
 * the apply notification the controls are collected into an InternetValues, which ApplyInternet
 * stores. OnInitDialog and OnApply both overwrite their password variable after its last use.
 */
#include "OptionsPages.h"
#include <pmutils/Window.h>
#include "OptionsValues.h"
#include "PageControls.h"
#include "ServicePtr.h"

namespace {
enum {
    kSilentUpdate = 240, kProxy = 284, kPort = 285, kAuthentication = 283, kUser = 286, kPassword = 287,
};
const char kDialogName[] = "InternetSettings";

std::string ItemText(HWND page, int id)
{
    // The extra character makes room for the null that GetDlgItemTextA writes.
    // GetWindowTextLengthA may report more than the real length, so the string is cut at its first
    // null afterwards. An empty or absent control gives an empty string.
    const int length = GetWindowTextLengthA(GetDlgItem(page, id));
    std::string text(size_t(length) + 1, '\0');
    GetDlgItemTextA(page, id, &text[0], length + 1);
    text.resize(strlen(text.c_str()));
    return text;
}
}  // namespace

class CInternetPage::Impl : public KWindow {
public:
    Impl(IGlobalSettings* settings, ITranslator* translator) : m_settings(settings), m_translator(translator)
    {
        m_title = options::PageTitle(m_translator, kDialogName, "Internet");
    }

    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        using namespace options;
        switch (msg) {
        case WM_INITDIALOG: return OnInitDialog();
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            // The period radios have the consecutive ids 218 to 220 and the connection radios 280
            // to 282, so one range test covers each group.
            if (HIWORD(wParam) == BN_CLICKED &&
                ((id >= kNever && id <= kMonthly) || id == kSilentUpdate || (id >= kDirect && id <= kThisProxy) ||
                 id == kAuthentication)) {
                MarkChanged(m_hWnd);
                return TRUE;
            }
            return FALSE;
        }
        case WM_NOTIFY:
            return IsApplyNotification(lParam) ? Answer(m_hWnd, OnApply()) : FALSE;
        }
        return FALSE;
    }

    std::string m_title;

private:
    INT_PTR OnInitDialog()
    {
        using namespace options;
        if (m_translator)
            m_translator.TranslateDialog(m_hWnd, kDialogName);
        CheckRadio(m_hWnd, kNever, kMonthly, PeriodRadio(m_settings.GetInt(CHECK_FOR_UPDATES)));
        SetChecked(m_hWnd, kSilentUpdate, m_settings.GetInt(SILENT_UPDATE) != 0);
        CheckRadio(m_hWnd, kDirect, kThisProxy, ConnectionRadio(m_settings.GetInt(INTERNET_CONNECTION)));
        ::SetDlgItemTextA(m_hWnd, kProxy, m_settings.GetString(INTERNET_PROXY).c_str());
        // Shown as a signed number, in line with TypedNumber, which reads it back: -1 appears as
        // "-1" and not as 4294967295.
        SetDlgItemInt(m_hWnd, kPort, UINT(m_settings.GetInt(INTERNET_PROXY_PORT)), TRUE);
        SetChecked(m_hWnd, kAuthentication, m_settings.GetInt(INTERNET_AUTHENTICATION) != 0);
        ::SetDlgItemTextA(m_hWnd, kUser, m_settings.GetString(INTERNET_USER).c_str());
        std::string password = m_settings.GetCodedString(INTERNET_PASSWORD);
        ::SetDlgItemTextA(m_hWnd, kPassword, password.c_str());
        // The edit has its own copy by now. SecureZeroMemory is used because the compiler may drop
        // an ordinary clearing of a variable that is not read again.
        SecureZeroMemory(&password[0], password.size());
        return TRUE;
    }

    LONG_PTR OnApply()
    {
        using namespace options;
        InternetValues v;
        v.periodRadio = CheckedRadio(m_hWnd, kNever, kMonthly);
        v.silentUpdate = IsChecked(m_hWnd, kSilentUpdate);
        v.connectionRadio = CheckedRadio(m_hWnd, kDirect, kThisProxy);
        // The port is taken as text like the other edits; ApplyInternet turns it into a number.
        v.proxy = ItemText(m_hWnd, kProxy);
        v.port = ItemText(m_hWnd, kPort);
        v.authentication = IsChecked(m_hWnd, kAuthentication);
        v.user = ItemText(m_hWnd, kUser);
        v.password = ItemText(m_hWnd, kPassword);
        ApplyInternet(m_settings, v);
        // This has to follow ApplyInternet, which still reads the password.
        if (!v.password.empty())
            SecureZeroMemory(&v.password[0], v.password.size());
        return ApplyDone(m_hWnd, m_translator, kDialogName);
    }

    pm::CGlobalSettingsPtr m_settings;
    pm::CTranslatorPtr m_translator;
};

CInternetPage::CInternetPage(IGlobalSettings* settings, ITranslator* translator)
    : m_impl(new Impl(settings, translator))
{
    m_page = options::MakePage(247, m_impl->m_title, KWindowClass<Impl>::PageProc, m_impl.get());
}

CInternetPage::~CInternetPage() {}
