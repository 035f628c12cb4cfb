// The options sheet of the bar: the General, Appearance, Internet and About
// pages, and the preview alert of a skin change.
#include "MainWndImpl.h"
#include <pmutils/Log.h>
#include <pmutils/Texts.h>
#include "AboutPage.h"
#include "GeneralSettings.h"
#include "ManagerPlugins.h"
#include "OptionsPages.h"
#include "PageControls.h"
#include "PreviewAlert.h"
#include "SkinsManager.h"
#include "Startup.h"
#include "TranslatorImpl.h"

// The caller owns the reference returned and must release it; the callers here do so by adopting
// it into a CInterfacePtr. Null when there is no host or it refuses.
IAlertManager* CMainWnd::Impl::HostAlertManager() const
{
    IAlertManager* alerts = nullptr;
    if (!m_host || FAILED(m_host->GetAlertManager(&alerts)))
        return nullptr;
    return alerts;
}

void CMainWnd::Impl::ShowSkinPreviewAlert()
{
    pm::CInterfacePtr<IAlertManager> alerts = pm::CInterfacePtr<IAlertManager>::Adopt(HostAlertManager());
    // Both the alert manager and the translator may be null here.
    ShowPreviewAlert(m_hWnd, alerts, m_translator ? static_cast<ITranslator*>(m_translator.Get()) : nullptr);
}

void CMainWnd::Impl::OnOptions()
{
    StoreFloatingRect();
    pm::CInterfacePtr<IAlertManager> alerts = pm::CInterfacePtr<IAlertManager>::Adopt(HostAlertManager());
    IGlobalSettings* settings = m_settings.Get();
    ITranslator* translator = m_translator ? static_cast<ITranslator*>(m_translator.Get()) : nullptr;
    {
        CGeneralPage general(this, settings, m_translator.Get(), alerts);
        CAppearancePage appearance(this, settings, m_skins.Get(), translator, m_hWnd, m_settingsFolder,
                                   g_pSetLayeredWindowAttributes != nullptr);
        CInternetPage internet(settings, translator);
        // Declared before the About page, which gets the bare pointer, so the list is destroyed
        // after the page. It stays null without a panels manager.
        std::unique_ptr<CManagerPluginList> plugins;
        if (m_panels)
            plugins.reset(new CManagerPluginList(*m_panels));
        CAboutPage about(settings, translator, plugins.get(), m_settingsFolder);
        std::string caption = Message("33");
        // The process id in the caption tells several running bars apart.
        if (m_showProcessId)
            caption += " PID:" + std::to_string(GetCurrentProcessId());
        // The array points into the page objects, which must therefore outlive the sheet. Its
        // order is the order of the tabs, and the count passed below has to match it.
        const PROPSHEETPAGEA* pages[] = {&general.Page(), &appearance.Page(), &internet.Page(), &about.Page()};
        // A negative result means the sheet could not be shown; the configuration is saved even
        // then.
        if (options::RunPropertySheet(m_hWnd, caption, pages, 4) < 0)
            PMLOG << "The options sheet cannot be shown: " << GetLastErrorMsg() << std::endl;
        // Saved whether the sheet ended with OK or Cancel: a preview may have changed settings.
        SaveConfiguration();
    }
}
