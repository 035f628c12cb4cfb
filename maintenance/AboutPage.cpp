/*
 * Shows the product page of the options sheet and carries out its buttons. The CAboutPage
 * constructor builds Impl, which loads the icon and the title, and hands its raw pointer to the
 * sheet page, whose dialog messages then arrive in DialogProc. WM_INITDIALOG sets the title font
 * and fills in the texts, and an apply notification fills them in again. The text builders in
 * namespace about work from their arguments and keep no state.
 */
#include "AboutPage.h"
#include <pmcontrols/pmcontrols.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/SendMail.h>
#include <pmutils/Texts.h>
#include <pmutils/Window.h>
#include "AutomaticUpdate.h"
#include "MsgFormatter.h"
#include "PageControls.h"
#include "PluginList.h"
#include "PluginsDlg.h"
#include "ShellOpen.h"

namespace about {

// A const at namespace scope is local to its file by default; the extern declaration in the header
// is what lets other files link to it.
const char kNoticeLine[] = "Copyright (c) Vantorq. All rights reserved.";

namespace {
const char kAttribution[] = "Sample news and weather data by";
const char kDataProviderUrl[] = "https://data.example.invalid/";
const char kDataProviderName[] = "the Example Data Service";
const char kThanks[] = "the translators, the skin artists, the testers";
const char kFurtherThanks[] = "every plug-in author";

// The scheme is added to the target alone and the visible text stays as given, so a setting that
// already carried a scheme would get two.
std::string WebLink(const std::string& text)
{
    return LinkAnchor("http://" + text, text);
}

std::string MailLink(const std::string& text)
{
    return LinkAnchor("mailto:" + text, text);
}
}  // namespace

std::string LogEditorParameters()
{
    return "\"" + getLogPath() + "\"";
}

std::string VersionLine(const pm::CTranslatorPtr& translator)
{
    // The minor number is passed as text because the integer 4 would lose its leading zero.
    return pm::CMsgFormatter(translator ? translator.Msg(4) : std::string()) << 1 << "04" << 75;
}

std::string LinkText(const pm::CTranslatorPtr& translator, const pm::CGlobalSettingsPtr& settings)
{
    const std::string attribution =
        std::string(kAttribution) + " " + LinkAnchor(kDataProviderUrl, kDataProviderName) + ".";
    // The operands become the arguments of message 5 in this order, so the message text and this
    // chain must be changed together.
    const std::string thanks = pm::CMsgFormatter(translator ? translator.Msg(5) : std::string())
                               << WebLink(settings.GetString(HOMEPAGE)) << MailLink(settings.GetString(SUPPORT))
                               << kThanks << kFurtherThanks << WebLink(settings.GetString(FORUMS));
    const std::string free = pm::CMsgFormatter(translator ? translator.Msg(360) : std::string()) << "Pelmora";
    return attribution + "\n\n" + thanks + "\n\n" + free;
}

}  // namespace about

namespace {
// These are control ids of the dialog, except kIcon: that is an icon resource id, which is why it
// can share 244 with kVersion.
enum { kProductName = 241, kVersion = 244, kNotice = 243, kLinks = 246, kIconFrame = 340, kIcon = 244 };
const int kIconSize = 64;
}  // namespace

class CAboutPage::Impl : public KWindow {
public:
    Impl(IGlobalSettings* settings, ITranslator* translator, CPluginList* plugins, const std::string& folder)
        : m_settings(settings), m_translator(translator), m_plugins(plugins), m_settingsFolder(folder)
    {
        // Loaded without LR_SHARED, so the handle belongs to this object and the destructor has to
        // destroy it.
        m_icon = static_cast<HICON>(
            LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kIcon), IMAGE_ICON, kIconSize, kIconSize, 0));
        m_title = options::PageTitle(m_translator, "About", "About");
    }
    ~Impl() override
    {
        if (m_font)
            DeleteObject(m_font);
        if (m_icon)
            DestroyIcon(m_icon);
    }

    INT_PTR DialogProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_INITDIALOG:
            CreateTitleFont();
            EnableWindow(Item(about::kPlugins), m_plugins != nullptr);
            Fill();
            return TRUE;
        case WM_PAINT:
            PaintIcon();
            return TRUE;
        case WM_NOTIFY:
            if (!options::IsApplyNotification(lParam))
                return FALSE;
            // The texts are fetched anew, so an open page shows what the translator and the
            // settings give at the time of the apply.
            Fill();
            return options::Answer(m_hWnd, PSNRET_NOERROR);
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED)
                return FALSE;
            switch (LOWORD(wParam)) {
            case about::kCheckForUpdate: CheckForUpdateNow(m_hWnd, m_settings, m_translator); return TRUE;
            case about::kPlugins: ShowPlugins(); return TRUE;
            case about::kMailStatistics: MailStatistics(); return TRUE;
            case about::kOpenLog: OpenFileWithShell(about::LogEditorParameters(), "notepad.exe", m_hWnd, m_translator); return TRUE;
            }
            return FALSE;
        }
        return FALSE;
    }

    std::string m_title;

private:
    void CreateTitleFont()
    {
        HFONT font = reinterpret_cast<HFONT>(Send(WM_GETFONT));
        LOGFONTA lf = {};
        // WM_GETFONT gives null when the dialog uses the system font; the stock GUI font then
        // supplies the measurements.
        if (!font || !GetObjectA(font, sizeof lf, &lf))
            GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        // A negative lfHeight means character height and a positive one cell height: -11 becomes
        // 22, a cell height.
        lf.lfHeight = std::abs(lf.lfHeight) * 2;
        lf.lfWeight = FW_BOLD;
        // WM_SETFONT does not pass ownership, so the font is kept in m_font for as long as the
        // control may draw with it.
        m_font = CreateFontIndirectA(&lf);
        SendMessageA(Item(kProductName), WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
    }

    void Fill()
    {
        if (m_translator)
            m_translator.TranslateDialog(m_hWnd, "About");
        ::SetDlgItemTextA(m_hWnd, kProductName, "Pelmora");
        ::SetDlgItemTextA(m_hWnd, kVersion, about::VersionLine(m_translator).c_str());
        ::SetDlgItemTextA(m_hWnd, kNotice, about::kNoticeLine);
        ::SetDlgItemTextA(m_hWnd, kLinks, about::LinkText(m_translator, m_settings).c_str());
    }

    void PaintIcon()
    {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even when there is nothing to draw, since otherwise the
        // window stays invalid and WM_PAINT keeps coming.
        HDC dc = BeginPaint(m_hWnd, &ps);
        RECT frame = {};
        HWND item = Item(kIconFrame);
        if (item && m_icon) {
            GetWindowRect(item, &frame);
            MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&frame), 2);
            // A frame from 10 to 110 gives 10 + (100 - 64) / 2 = 28. If the frame is narrower than
            // the icon, the offset turns negative and the icon overhangs on both sides.
            const int x = frame.left + (frame.right - frame.left - kIconSize) / 2;
            DrawIconEx(dc, x, frame.top, m_icon, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
        }
        EndPaint(m_hWnd, &ps);
    }

    void ShowPlugins()
    {
        if (!m_plugins)
            return;
        CPluginsDlg dialog(m_translator, m_plugins);
        dialog.DoModal(m_hWnd);
    }

    void MailStatistics()
    {
        const std::string support = m_settings.GetString(SUPPORT);
        const std::vector<std::string> attachments = {pathAddBackslash(m_settingsFolder) + "pelmora.stat",
                                                      getLogPath()};
        std::string error;
        if (!simplemapi::SendMail(m_hWnd, support, support, "", "", attachments, error)) {
            PMLOG << "Cannot send SimpleMAPI message :" << error << std::endl;
            ShowMessageBox(m_hWnd, error, "Pelmora", MB_ICONERROR);
        }
    }

    pm::CGlobalSettingsPtr m_settings;
    pm::CTranslatorPtr m_translator;
    CPluginList* m_plugins;
    std::string m_settingsFolder;
    HFONT m_font = nullptr;
    HICON m_icon = nullptr;
};

CAboutPage::CAboutPage(IGlobalSettings* settings, ITranslator* translator, CPluginList* plugins,
                       const std::string& settingsFolder)
    : m_impl(new Impl(settings, translator, plugins, settingsFolder))
{
    // The page is given a raw pointer to Impl, so this object must outlive the property sheet that
    // shows the page.
    m_page = options::MakePage(209, m_impl->m_title, KWindowClass<Impl>::PageProc, m_impl.get());
}

// Defined here because unique_ptr needs the complete Impl type to delete it, and the header only
// declares that type.
CAboutPage::~CAboutPage() {}
