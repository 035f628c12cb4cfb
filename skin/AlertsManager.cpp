/*
 * Hands alerts from callers to CAlertWindow once the scene allows them, using the settings and
 * skins that Init must have stored first.
 */
#include "AlertsManager.h"
#include <pmutils/Log.h>
#include "AlertWindow.h"

HRESULT CAlertsManagerImpl::Create(CAlertsManagerImpl** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    comkit::Object<CAlertsManagerImpl>* made = nullptr;
    HRESULT hr = comkit::Object<CAlertsManagerImpl>::Create(&made);
    if (SUCCEEDED(hr)) *out = made;
    return hr;
}

void CAlertsManagerImpl::Init(IGlobalSettings* settings, ISkinManager* skins)
{
    m_settings = settings;
    m_skins = skins;
}

void CAlertsManagerImpl::ShowAlertInternal(HWND owner, IAlert* alert)
{
    // A null alert is turned away here too, through hasAlert, without a log line.
    if (!alerts::MayShow(alerts::CurrentScene(m_settings.Get(), alert != nullptr))) return;
    if (!m_settings || !m_skins) {
        PMLOG << "An alert was dropped: the alert manager has no settings or skins" << std::endl;
        return;
    }
    CAlertWindow::Show(owner, m_settings.Get(), m_skins.Get(), alert);
}

STDMETHODIMP CAlertsManagerImpl::ShowAlert(INT hwnd, IAlert* alert)
{
    ShowAlertInternal(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwnd)), alert);
    // Reports success even when the alert was dropped, so callers can't tell whether it appeared.
    return S_OK;
}
