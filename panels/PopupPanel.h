#pragma once
// The popup panel (class "popup"): one panel taken out of the bar and shown on
// the desktop in a floating layered window of its own. CPopupPanel is the COM
// object the main window holds through a wrapper of class "popup";
// CPopupPanel::Impl is its window with the frame, the mouse modes, the hover
// timer, both ways of drawing and the commands.
//
//   CreatePopupPanel(&panel);                                  // IPanel
//   panel->Create(mainWindow, pelmora, parent, config, ..., settingsRoot, ownElement, cookie);
//   popup->SetOwner(callback, manager);                        // IPopupPanel
//   popup->LoadPanel(settingsRoot, innerPanelElement);         // hosts the panel, places and shows it
#include <windows.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <comkit/comkit.h>
#include "CommandTarget.h"
#include "PanelMethods.h"

class CPopupPanel : public pm::CCommandTargetChain,
                    public comkit::Dispatch<IPanelNotification>,
                    public comkit::Dispatch<IPanel>,
                    public comkit::Dispatch<IPanelWindow>,
                    public comkit::Dispatch<IPanelParent>,
                    public comkit::Dispatch<IPanelEvent>,
                    public comkit::ForwardDispatch<IPopupPanel, IPanel>,
                    public IPanelSaveEx {
public:
    class Impl;

    COMKIT_BEGIN_MAP(CPopupPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelNotification)
        COMKIT_INTERFACE(IPanelParent)
        COMKIT_INTERFACE(ICommandTarget)
        COMKIT_INTERFACE(IPanelSaveEx)
        COMKIT_INTERFACE(IPanelEvent)
        COMKIT_INTERFACE(IPopupPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
    COMKIT_END_MAP()

    CPopupPanel();
    virtual ~CPopupPanel();

    PM_IPANEL_METHODS
    PM_IPANELWINDOW_METHODS
    // IPanelNotification
    STDMETHODIMP SettingsChanged(INT flags) override;
    // IPanelEvent
    STDMETHODIMP OnPanelEvent(INT eventId, INT flags) override;
    PM_IPANELPARENT_METHODS
    // IPopupPanel
    STDMETHODIMP SetOwner(CPopupCallback* callback, CPanelsManager* manager) override;
    STDMETHODIMP LoadPanel(IXmlNode* settingsRoot, IXmlNode* panelElement) override;
    // IPanelSaveEx
    STDMETHODIMP SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag) override;
    // ICommandTarget
    pm::CCommandTargetBase* GetCommandTarget() override;

    // The window object (null before Create); for the host and tests.
    Impl* GetImpl() const { return m_impl; }

private:
    Impl* m_impl = nullptr;
    CPopupCallback* m_callback = nullptr;
    CPanelsManager* m_manager = nullptr;
};

// A new popup panel object; its IPanel (one reference) in panel.
HRESULT CreatePopupPanel(IPanel** panel);

// The top-left corner of the next popup that was never placed (shared by all
// popups of the process); tests put it back.
POINT GetPopupCascadePoint();
void SetPopupCascadePoint(POINT point);
