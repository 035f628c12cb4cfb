#pragma once
// The window of a tile panel: its tiles, layout, hover, mouse modes, commands,
// menus, painting and drop target.
#include "TilePanel.h"

namespace tilepanel {

// The hover timer of a group window.
const UINT_PTR kHoverTimer = 1;

// A skin metric of an item in state Normal (0 without a skin).
inline int Metric(const pm::CSkinManagerPtr& skins, int item, const char* name)
{
    pm::CSkinElementPtr element = skins ? skins.Get(item, Normal) : pm::CSkinElementPtr();
    return element ? element.GetMetrics(name) : 0;
}

// The full-width band of a tile in the group window.
inline RECT Band(HWND window, const RECT& tile)
{
    RECT client;
    GetClientRect(window, &client);
    return RECT{0, tile.top, client.right, tile.bottom};
}

inline bool Meets(const RECT& a, const RECT& b)
{
    RECT both;
    return IntersectRect(&both, &a, &b) != FALSE;
}

}  // namespace tilepanel

class CTilePanel::Impl : public KWindow,
                         public CModeParent,
                         public pm::CCommandTargetImplBase<CTilePanel::Impl>,
                         public CMenuPainter,
                         public CDropTarget {
public:
    Impl(CTilePanel* owner, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config, IXmlNode* panelSettings,
         int cookie, CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate);
    ~Impl() override;

    // The window over the parent's client rectangle; false when it cannot be made.
    bool CreateWindowIn(HWND parent);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Window object operations the COM object forwards to.
    virtual void ActivatePanel(int cookie);
    virtual void HighlightPanel(int cookie);
    virtual void SetCaption(int cookie, const std::string& caption);
    virtual void DrawBackground(IGraphics* graphics, int cookie, const RECT* rect);
    virtual void ArrangePanels();
    virtual bool SupportsCaptionToggle() { return true; }
    virtual bool SupportsAutoSize() { return true; }
    virtual void DrawHintBackground(ITextOutput* hint, IGraphics* graphics);
    virtual void NewPanel();

    // CModeParent
    HWND GetHwnd() override { return m_hWnd; }
    void Relayout() override;
    void RemoveTile(int index) override;
    void HoverTile(int index) override { SetHover(2, index); }
    void SetDragIndex(int index) override { m_dragIndex = index; }
    void ShowIconMenuAt(int x, int y) override;
    void ExpandTile(int index) override { Animate(index, true); }
    void CollapseTile(int index) override { Animate(index, false); }
    int GetTileCount() override { return static_cast<int>(m_tiles.size()); }
    CTileInfoPtr GetTile(int index) override;

    // Layout.
    int Layout();
    void Arrange(bool show);
    int FitHeight(int width);
    bool SetScroll(int position);
    int MaxScroll();
    int GetScroll() const { return m_scroll; }
    CModePtr HitTestMode(POINT point, int* part, int* index);
    tilelayout::Hit HitTest(POINT point);
    void SetHover(int part, int index);
    void Animate(int index, bool expand);
    tilelayout::Metrics Metrics() const;

    // Children.
    void CreateChildren(IXmlNode* settingsRoot, IXmlNode* panelElement);
    void LoadPanels(IXmlNode* panelElement, IXmlNode* settingsRoot);
    bool AddPanel(const char* panelClass);
    bool FindPanel(IPanel** panel, const char* panelClass);
    void RemoveAll();
    bool Tick(bool minute);
    void SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag);
    void SettingsChanged(int flags);
    HRESULT OnPanelEvent(int eventId, int flags);
    void SetCreated();
    bool IsCreated() const { return m_created; }
    const std::vector<CTileInfoPtr>& Tiles() const { return m_tiles; }
    int GetHoverIndex() const { return m_hoverIndex; }
    int GetHoverPart() const { return m_hoverPart; }
    // Whether the hover timer runs (only from a mouse move over the group
    // until the mouse has left it).
    bool IsHoverTracking() const { return m_hoverTracking; }
    int GetDragIndex() const { return m_dragIndex; }
    std::string GetGroupCaption() const { return m_config.GetString(0); }
    std::string GetHintText() { return m_hint.Control() ? m_hint.GetText() : std::string(); }
    HWND GetHintWindow() { return m_hint.Control() ? m_hint.GetHwnd() : nullptr; }
    // The saved elements of panels that could not be created, in save order.
    std::vector<IXmlElementPtr> KeptElements() const;

    // Drop target.
    DWORD OnDragEnter(IDataObject* data, DWORD keys, POINT point, DWORD allowed) override;
    DWORD OnDragOver(DWORD keys, POINT point, DWORD allowed) override;
    void OnDragLeave() override;
    DWORD OnDrop(IDataObject* data, DWORD keys, POINT point, DWORD allowed) override;
    // The effect a drop at the point would have.
    DWORD DropEffect(DWORD keys, POINT point);

    // Painting into a device context, clipped.
    void Paint(HDC dc, const RECT& clip);

    // Commands of the tile group.
    void OnNewPanel();
    void OnShowTitle();
    void OnUpdateShowTitle(const pm::CUpdateUIPtr& ui);
    void OnRenamePanel();
    void OnUpdateRenamePanel(const pm::CUpdateUIPtr& ui);
    void OnAutoFit();
    void OnUpdateAutoFit(const pm::CUpdateUIPtr& ui);
    void OnTogglePanel();
    void OnUpdateTogglePanel(const pm::CUpdateUIPtr& ui);
    void OnRemovePanel();
    void OnUpdateRemovePanel(const pm::CUpdateUIPtr& ui);
    void OnPanelProperties();
    void OnUpdatePanelProperties(const pm::CUpdateUIPtr& ui);
    void OnGroupShowTitle();
    void OnUpdateGroupShowTitle(const pm::CUpdateUIPtr& ui);
    void OnGroupAutoFit();
    void OnUpdateGroupAutoFit(const pm::CUpdateUIPtr& ui);
    void OnGroupAutoExpand();
    void OnUpdateGroupAutoExpand(const pm::CUpdateUIPtr& ui);
    void OnExpand();
    void OnUpdateExpand(const pm::CUpdateUIPtr& ui);
    void OnCollapse();
    void OnUpdateCollapse(const pm::CUpdateUIPtr& ui);
    void OnMoveUp();
    void OnUpdateMoveUp(const pm::CUpdateUIPtr& ui);
    void OnMoveDown();
    void OnUpdateMoveDown(const pm::CUpdateUIPtr& ui);
    void OnUndock();
    void OnUpdateUndock(const pm::CUpdateUIPtr& ui);

    // Menus: the context menu at a client point, the icon menu of a caption.
    void ShowContextMenu(POINT client);
    void ShowIconMenu(POINT client, int part);

private:
    friend class CTilePanel;
    CTileInfoPtr Current() const;
    int IndexOfCookie(int cookie) const;
    int IndexOfWrapper(const CPanelWrapper* wrapper) const;
    void ApplyPendingCaption(const CPanelWrapperPtr& wrapper);
    int RegisterCounter(const std::string& category, const std::string& name);
    CTileInfoPtr NewTile(const CPanelWrapperPtr& wrapper);
    void InsertTile(size_t index, const CTileInfoPtr& tile);
    void Save();
    int Setting(int param) const;
    pm::CGlobalSettingsPtr Settings() const;
    pm::CSkinManagerPtr Skins() const;
    void RedrawBand(int index);
    void FillGroupBackground(IGraphics* graphics, const RECT& skinRect, const RECT& target, int state);
    void DrawCaption(IGraphics* graphics, HDC dc, const RECT& clip, CTileInfo& tile, bool hovered);
    void DrawCaptionParts(IGraphics* graphics, CTileInfo& tile, bool hovered);
    void ShowMenu(HMENU menu, POINT client, ICommandTarget* panelTarget);
    bool ParentGroupSupports(bool captionToggle) const;
    void KeepElement(const IXmlElementPtr& element);
    void OnPaint();
    void OnHoverTimer();
    void StartHoverTracking();
    void StopHoverTracking();
    void PaintBand(HDC dc, int top, int bottom);

    CTilePanel* m_owner;
    int m_cookie;
    comkit::ComPtr<IPelmora> m_pelmora;
    comkit::ComPtr<IPanelConfig> m_panelConfig;
    pm::CGlobalSettingsPtr m_settings;
    pm::CCommandManagerPtr m_commands;
    pm::CSkinManagerPtr m_skins;
    pm::CTranslatorPtr m_translator;
    comkit::ComPtr<IPanelParent> m_parent;
    CTilePanelCallback* m_callback;
    CPanelsManager* m_manager;
    CConfig m_config;
    int m_hoverIndex = -1;
    int m_hoverPart = 2;
    CModePtr m_mode;
    std::shared_ptr<CDragIndicator> m_marker;
    std::vector<CTileInfoPtr> m_tiles;
    std::vector<IXmlElementPtr> m_keptBefore;  // kept elements ahead of the first tile
    pm::CTextOutput m_hint;
    bool m_created = false;
    bool m_hoverTracking = false;
    bool m_loadOnCreate;
    int m_dragIndex = -1;
    int m_scroll = 0;
    int m_pendingCookie = 0;
    std::string m_pendingCaption;
};
