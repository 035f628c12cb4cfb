#pragma once
// The stack panel (class "stack"): a group that shows one of its children at a
// time, accordion-like. Every child has a caption row; the window of the shown
// ("active") child fills the room between the rows above it and those below.
// Clicking a caption slides to that child; a child may ask to be shown
// (IPanelParent::ActivatePanel), which the stack grants at most once per
// ALERT_FREQUENCY seconds. CStackPanel is the COM object the containers hold;
// CStackPanel::Impl is its window.
//
//   IPanel* panel = nullptr;
//   CreateStackPanel(&panel);
//   group->Init(callback, manager, true);                   // IGroupPanel, before Create
//   panel->Create(parentWindow, pelmora, parent, config, ...); // fills itself from its element
#include <windows.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <comkit/comkit.h>
#include <pmutils/XML.h>
#include <memory>
#include <vector>
#include "CommandTarget.h"
#include "GroupBase.h"
#include "MainWndCallbacks.h"
#include "PanelWrapper.h"

class CPanelsManager;

class CStackPanel : public pm::CCommandTargetChain,
                    public CGroupPanelObject<CStackPanel>,
                    public IPanelMinHeight {
public:
    class Impl;

    // One child of the stack.
    struct CTileInfo {
        CTileInfo(const CPanelWrapperPtr& w, int counter) : wrapper(w), tickCounter(counter) {}
        CPanelWrapperPtr wrapper;
        RECT bodyRect = {0, 0, 0, 0};     // the child's window, while it is the shown one
        RECT captionRect = {0, 0, 0, 0};  // its caption row
        bool hidden = true;               // every child but the shown one
        int tickCounter = -1;
        // Saved "panel" elements of panels that could not be created, kept to
        // be written back right after this child.
        std::vector<IXmlElementPtr> keptAfter;
    };
    typedef std::shared_ptr<CTileInfo> CTileInfoPtr;

    COMKIT_BEGIN_MAP(CStackPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelNotification)
        COMKIT_INTERFACE(IGroupPanel)
        COMKIT_INTERFACE(IPanelMinHeight)
        COMKIT_INTERFACE(IPanelParent)
        COMKIT_INTERFACE(ICommandTarget)
        COMKIT_INTERFACE(IPanelSaveEx)
        COMKIT_INTERFACE(IPanelEvent)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
    COMKIT_END_MAP()

    CStackPanel() = default;
    virtual ~CStackPanel();  // the window object goes with it

    // IPanel: Create builds the window object and the children at once.
    STDMETHODIMP Create(INT hwndParent, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,
                        ICanvas* canvas, IXmlNode* configRoot, IXmlNode* panelConfig, IXmlNode* settingsRoot,
                        IXmlNode* panelSettings, INT cookie) override;
    STDMETHODIMP Close() override;
    // The rest of IPanel, IPanelWindow, IPanelNotification, IPanelEvent,
    // IPanelParent, IPanelSaveEx and IGroupPanel: CGroupPanelObject.
    // IPanelMinHeight
    STDMETHODIMP GetMinHeight(int* height) override;
    // IGroupPanel: a stack adds children only through "newpanel" and drops.
    void Init(CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate) override;
    void LoadPanels(IXmlNode* node, IXmlNode* settingsRoot) override;
    bool AddPanel(const char* panelClass) override;
    bool FindPanel(IPanel** panel, const char* panelClass) override;
    // ICommandTarget
    pm::CCommandTargetBase* GetCommandTarget() override;

    // The window object (null before Create); for the host and tests.
    Impl* GetImpl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
    CTilePanelCallback* m_callback = nullptr;
    CPanelsManager* m_manager = nullptr;
};

// A new stack panel object; its IPanel (one reference) in panel.
HRESULT CreateStackPanel(IPanel** panel);
