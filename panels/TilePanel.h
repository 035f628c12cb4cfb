#pragma once
// The tile panel (class "tile"): a group that shows all its children one under
// the other, each in a tile with an optional caption strip. The bar's root panel
// is one. CTilePanel is the COM object the containers hold; CTilePanel::Impl is
// its window with the tiles, the mouse modes, the commands and the drop target.
//
//   CTilePanel* tile = ...CreateTilePanel(&panel)...;       // IPanel
//   group->Init(callback, manager, loadOnCreate);            // IGroupPanel, before Create
//   panel->Create(parentWindow, pelmora, parent, config, ...);
//   group->LoadPanels(panelElement, settingsRoot);           // the root fills itself here
#include <windows.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <comkit/comkit.h>
#include <pmutils/Config.h>
#include <pmutils/DragDrop.h>
#include <pmutils/Menu.h>
#include <pmutils/Window.h>
#include <pmutils/XML.h>
#include <memory>
#include <string>
#include <vector>
#include "CommandTarget.h"
#include "ControlParents.h"
#include "GroupBase.h"
#include "MainWndCallbacks.h"
#include "PanelDrag.h"
#include "PanelWrapper.h"
#include "ServicePtr.h"
#include "SkinPtr.h"
#include "TileLayout.h"

class CPanelsManager;
class CTilePanel;

// One child of the group.
struct CCaptionPicture;

struct CTileInfo {
    CTileInfo(const CPanelWrapperPtr& w, int counter) : wrapper(w), tickCounter(counter) {}
    CPanelWrapperPtr wrapper;
    RECT panelRect = {0, 0, 0, 0};
    RECT tileRect = {0, 0, 0, 0};
    int tickCounter = -1;
    // Saved "panel" elements of panels that could not be created, kept to be
    // written back right after this child.
    std::vector<IXmlElementPtr> keptAfter;
    // The caption strip as last painted and what it was painted from.
    std::shared_ptr<CCaptionPicture> captionPicture;
};
typedef std::shared_ptr<CTileInfo> CTileInfoPtr;

// What the mouse modes act on.
class CModeParent {
public:
    virtual ~CModeParent() {}
    virtual HWND GetHwnd() = 0;
    virtual void Relayout() = 0;
    virtual void RemoveTile(int index) = 0;
    virtual void HoverTile(int index) = 0;
    virtual void SetDragIndex(int index) = 0;
    virtual void ShowIconMenuAt(int x, int y) = 0;
    virtual void ExpandTile(int index) = 0;
    virtual void CollapseTile(int index) = 0;
    virtual int GetTileCount() = 0;
    virtual CTileInfoPtr GetTile(int index) = 0;
    // Drags a child away; the effect the drag ended with.
    virtual DWORD DragTile(const CPanelWrapperPtr& wrapper) = 0;
};

// A mouse mode: what a button press at a point does until it is released.
class CMode {
public:
    virtual ~CMode() {}
    virtual HCURSOR GetCursor() { return LoadCursor(nullptr, IDC_ARROW); }
    virtual void OnMouseMove(HWND, int, int) {}
    // true: the mode stays current until the button is released.
    virtual bool Begin(HWND, int, int) { return false; }
    virtual void End(HWND, int, int) {}
};
typedef std::shared_ptr<CMode> CModePtr;

class CTilePanel : public pm::CTextOutputParent,
                   public CGroupPanelObject<CTilePanel>,
                   public pm::CCommandTargetChain,
                   public IScrollPanel,
                   public IPanelCommands {
public:
    class Impl;

    COMKIT_BEGIN_MAP(CTilePanel)
        COMKIT_INTERFACE(ITextOutputParent)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelNotification)
        COMKIT_INTERFACE(IGroupPanel)
        COMKIT_INTERFACE(IPanelParent)
        COMKIT_INTERFACE(ICommandTarget)
        COMKIT_INTERFACE(IPanelSaveEx)
        COMKIT_INTERFACE(IScrollPanel)
        COMKIT_INTERFACE(IPanelCommands)
        COMKIT_INTERFACE(IPanelEvent)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
    COMKIT_END_MAP()

    CTilePanel();
    virtual ~CTilePanel();

    // IPanel
    STDMETHODIMP Create(INT hwndParent, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,
                        ICanvas* canvas, IXmlNode* configRoot, IXmlNode* panelConfig, IXmlNode* settingsRoot,
                        IXmlNode* panelSettings, INT cookie) override;
    STDMETHODIMP Close() override;
    // The rest of IPanel, IPanelWindow, IPanelNotification, IPanelEvent,
    // IPanelParent and IPanelSaveEx: CGroupPanelObject.
    // IGroupPanel
    void Init(CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate) override;
    void LoadPanels(IXmlNode* node, IXmlNode* settingsRoot) override;
    bool AddPanel(const char* panelClass) override;
    bool FindPanel(IPanel** panel, const char* panelClass) override;
    // IScrollPanel
    STDMETHODIMP SetScrollPos(int pos) override;
    STDMETHODIMP GetScrollPos(int* pos) override;
    // IPanelCommands
    STDMETHODIMP NewPanel() override;
    // ITextOutputParent (the hint of an empty group)
    using pm::CTextOutputParent::OnDrawBackground;
    using pm::CTextOutputParent::OnClick;
    void OnDrawBackground(const ControlPtr& control, const GraphicsPtr& graphics) override;
    void OnClick(const ControlPtr& control, bool doubleClick) override;
    // ICommandTarget
    pm::CCommandTargetBase* GetCommandTarget() override;

    // The window object (null before Create); for the host and tests.
    Impl* GetImpl() const { return m_impl; }

private:
    Impl* m_impl = nullptr;
    CTilePanelCallback* m_callback = nullptr;
    CPanelsManager* m_manager = nullptr;
    bool m_loadOnCreate = true;
};

// A new tile panel object; its IPanel (one reference) in panel.
HRESULT CreateTilePanel(IPanel** panel);
