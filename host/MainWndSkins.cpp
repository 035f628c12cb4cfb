// Skin changes of the bar: the preview of a skin chosen in the options, its
// end when the preview time is over, a skin an installed package brings, and
// other settings changes that every panel must hear about.
#include "MainWndImpl.h"
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include "PanelWrapper.h"
#include "SkinsManager.h"
#include "WaitCursor.h"

namespace {

const int kSkinPreviewTime = 5000;

void TellSkinNotLoaded(const std::string& error)
{
    PMLOG << "Cannot load skin: " << error << std::endl;
    ShowMessageBox(nullptr, "Cannot load skin.\n" + error, "Pelmora", MB_ICONERROR);
}

}  // namespace

void CMainWnd::Impl::NotifyPanels(int changes, int testSkin)
{
    // A panel told of the change may close an undocked panel: the list is copied.
    const std::vector<std::shared_ptr<CPanelWrapper>> popups(m_popups);
    if (m_root) {
        m_root->SettingsChanged(changes);
        if (testSkin >= 0)
            m_root->OnPanelEvent(PE_TESTSKIN, testSkin);
    }
    for (const std::shared_ptr<CPanelWrapper>& popup : popups)
        popup->SettingsChanged(changes);
    if (testSkin >= 0)
        for (const std::shared_ptr<CPanelWrapper>& popup : popups)
            popup->OnPanelEvent(PE_TESTSKIN, testSkin);
}

void CMainWnd::Impl::ChangeSkin(const std::string& skinName)
{
    if (!m_skins)
        return;
    {
        CWaitCursor wait;
        std::string error;
        if (m_skins->SetSkin(skinName, error)) {
            ::KillTimer(m_hWnd, kSkinPreviewTimer);
            ::SetTimer(m_hWnd, kSkinPreviewTimer, kSkinPreviewTime, nullptr);
        } else {
            TellSkinNotLoaded(error);
        }
        NotifyPanels(SC_SKIN, 1);
        ArrangePanels();
        Redraw();
    }
    ShowSkinPreviewAlert();
}

void CMainWnd::Impl::ReloadSkin()
{
    if (!m_skins)
        return;
    CWaitCursor wait;
    std::string error;
    if (!m_skins->SetSkin(Settings().GetString(SKIN_NAME), error))
        PMLOG << "The skin of the settings cannot be loaded again after the preview: " << error << std::endl;
    NotifyPanels(SC_SKIN, 0);
    ArrangePanels();
    Redraw();
}

void CMainWnd::Impl::SetSkin(const std::string& skinFile)
{
    if (!m_skins)
        return;
    CWaitCursor wait;
    std::string error;
    if (m_skins->SetSkin(skinFile, error))
        Settings().SetString(SKIN_NAME, getFileTitle(skinFile));
    else
        TellSkinNotLoaded(error);
    NotifyPanels(SC_SKIN, -1);
    ArrangePanels();
    Redraw();
}

void CMainWnd::Impl::SettingsChanged(int changes)
{
    NotifyPanels(changes, -1);
    ArrangePanels();
}
