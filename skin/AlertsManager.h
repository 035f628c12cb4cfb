#pragma once
// The alert manager: shows the slide-in alerts of panels, plug-ins and the
// program itself. It keeps no list; every alert window owns itself.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>

class CAlertsManagerImpl : public comkit::Dispatch<IAlertManager> {
public:
    COMKIT_BEGIN_MAP(CAlertsManagerImpl)
    COMKIT_INTERFACE(IAlertManager)
    COMKIT_INTERFACE_AS(IDispatch, IAlertManager)
    COMKIT_END_MAP()

    // A new manager with one reference (the caller's); S_OK or E_OUTOFMEMORY.
    static HRESULT Create(CAlertsManagerImpl** out);

    // The settings and skins the alerts read; a later call replaces them.
    void Init(IGlobalSettings* settings, ISkinManager* skins);
    // ShowAlert for the program's own callers (the options pages' preview).
    void ShowAlertInternal(HWND owner, IAlert* alert);

    // IAlertManager: S_OK in every case, also when the alert may not be shown.
    STDMETHODIMP ShowAlert(INT hwnd, IAlert* alert) override;

private:
    comkit::ComPtr<IGlobalSettings> m_settings;
    comkit::ComPtr<ISkinManager> m_skins;
};
