/*
 * Declares the implementation that CTilePanel owns and forwards to, together with two rectangle
 * helpers used in painting. Calls reach it from the COM object, from the mouse modes through the
 * CModeParent overrides, from the group base through its hooks, and from the command target. The
 * tiles, the hover index and the created flag come from the base class, and these paths share
 * them. Tiles are addressed by their position in m_tiles, so an index holds only until a tile is
 * inserted, removed or moved.
 */
#pragma once
// The window of a tile panel: its tiles, layout, hover, mouse modes, commands,
// menus, painting and drop target.
#include "GroupBase.h"
#include "TilePanel.h"

namespace tilepanel {

// The hover timer of a group window.
const UINT_PTR kHoverTimer = kGroupHoverTimer;

// The full-width band of a tile in the group window.
inline RECT Band(HWND window, const RECT& tile)
{
    RECT client;
    GetClientRect(window, &client);
    // Only top and bottom come from the tile. In a client area 200 wide, a tile {4, 30, 196, 80}
    // gives {0, 30, 200, 80}, so the margins beside the tile belong to its band as well.
    return RECT{0, tile.top, client.right, tile.bottom};
}

inline bool Meets(const RECT& a, const RECT& b)
{
    RECT both;
    // Rectangles that only share an edge do not meet: {0, 0, 10, 20} and {0, 20, 10, 40} have an
    // empty intersection, for which IntersectRect answers FALSE. An empty rectangle meets nothing.
    return IntersectRect(&both, &a, &b) != FALSE;
}

}  // namespace tilepanel

// The base classes split the work: the group base supplies the window and the tile list,
// CModeParent is the interface through which a mouse mode acts on the panel, and the command
// target base routes the menu commands to the handlers below.
class CTilePanel::Impl : public CGroupImplBase<CTileInfo>,
                         public CModeParent,
                         public pm::CCommandTargetImplBase<CTilePanel::Impl> {
public:
    Impl(CTilePanel* owner, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config, IXmlNode* panelSettings,
         int cookie, CTilePanelCallback* callback, CPanelsManager* manager, bool loadOnCreate);
    ~Impl() override;

    // The window over the parent's client rectangle; false when it cannot be made.
    bool CreateWindowIn(HWND parent);
    LRESULT OwnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Window object operations the COM object forwards to.
    virtual void ActivatePanel(int cookie);
    virtual void SetCaption(int cookie, const std::string& caption);
    virtual void DrawBackground(IGraphics* graphics, int cookie, const RECT* rect);
    void ArrangePanels() override;
    virtual bool SupportsCaptionToggle() { return true; }
    virtual bool SupportsAutoSize() { return true; }
    virtual void DrawHintBackground(ITextOutput* hint, IGraphics* graphics);
    virtual void NewPanel();

    // CModeParent
    HWND GetHwnd() override { return m_hWnd; }
    void Relayout() override;
    void RemoveTile(int index) override;
    // Part 2 is neither 0 nor 1, the parts that DrawCaptionParts singles out, so the tile gets its
    // hover background without either of those highlights.
    void HoverTile(int index) override { SetHover(2, index); }
    void SetDragIndex(int index) override { m_dragIndex = index; }
    void ShowIconMenuAt(int x, int y) override;
    void ExpandTile(int index) override { Animate(index, true); }
    void CollapseTile(int index) override { Animate(index, false); }
    int GetTileCount() override { return static_cast<int>(m_tiles.size()); }
    CTileInfoPtr GetTile(int index) override;
    DWORD DragTile(const CPanelWrapperPtr& wrapper) override;

    // Layout.
    int Layout();
    void Arrange(bool show);
    int FitHeight(int width);
    // The answer decides whether CTilePanel::SetScrollPos calls Relayout, so a false answer leaves
    // the layout as it is.
    bool SetScroll(int position);
    int MaxScroll();
    int GetScroll() const { return m_scroll; }
    CModePtr HitTestMode(POINT point, int* part, int* index);
    tilelayout::Hit HitTest(POINT point);
    void Animate(int index, bool expand);
    tilelayout::Metrics Metrics() const;

    // Children.
    void LoadPanels(IXmlNode* panelElement, IXmlNode* settingsRoot);
    bool AddPanel(const char* panelClass);
    bool FindPanel(IPanel** panel, const char* panelClass);
    void RemoveAll();
    bool Tick(bool minute);
    void SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag);
    void SettingsChanged(int flags);
    void SetCreated();
    std::string GetGroupCaption() const { return m_config.GetString(0); }
    // The hint control can be absent, for example after CTilePanel::Close has reset it, so this
    // getter and the next test it first and answer an empty text or a null window.
    // DrawHintBackground relies on that null to stop early.
    std::string GetHintText() { return m_hint.Control() ? m_hint.GetText() : std::string(); }
    HWND GetHintWindow() { return m_hint.Control() ? m_hint.GetHwnd() : nullptr; }

    // Painting into a device context, clipped.
    void Paint(HDC dc, const RECT& clip) override;

    // Commands of the tile group.
    void OnNewPanel();
    void OnShowTitle();
    void OnUpdateShowTitle(const pm::CUpdateUIPtr& ui);
    void OnUpdateRenamePanel(const pm::CUpdateUIPtr& ui);
    void OnAutoFit();
    void OnUpdateAutoFit(const pm::CUpdateUIPtr& ui);
    void OnTogglePanel();
    void OnUpdateTogglePanel(const pm::CUpdateUIPtr& ui);
    void OnUpdateRemovePanel(const pm::CUpdateUIPtr& ui);
    void OnUpdatePanelProperties(const pm::CUpdateUIPtr& ui);
    void OnExpand();
    void OnUpdateExpand(const pm::CUpdateUIPtr& ui);
    void OnCollapse();
    void OnUpdateCollapse(const pm::CUpdateUIPtr& ui);
    void OnMoveUp();
    void OnUpdateMoveUp(const pm::CUpdateUIPtr& ui);
    void OnMoveDown();
    void OnUpdateMoveDown(const pm::CUpdateUIPtr& ui);

    // Menus: the context menu at a client point, the icon menu of a caption.
    void ShowContextMenu(POINT client);
    void ShowIconMenu(POINT client, int part);

private:
    // CTilePanel::Close reaches into m_hint directly, which is private.
    friend class CTilePanel;
    pm::CGlobalSettingsPtr Settings() const;
    pm::CSkinManagerPtr Skins() const;
    void RedrawBand(int index);
    void FillGroupBackground(IGraphics* graphics, const RECT& skinRect, const RECT& target, int state);
    void DrawCaption(IGraphics* graphics, HDC dc, const RECT& clip, CTileInfo& tile, bool hovered);
    void DrawCaptionParts(IGraphics* graphics, CTileInfo& tile, bool hovered);
    void OnPaint() override;
    void PaintBand(HDC dc, int top, int bottom);

    // CGroupBase
    void OnContextMenu(POINT client) override;
    int HoverHit(POINT client, int* part) override;
    int DropIndexAt(POINT client) override;
    int DropYOf(int index) override;
    void InsertDropped(const CPanelWrapperPtr& wrapper, int index) override;
    void RedrawTile(int index) override { RedrawBand(index); }
    void RemoveChild(int index) override { RemoveTile(index); }
    // The order is that of m_tiles, so an index computed from these rectangles can be used on the
    // tile list.
    std::vector<RECT> TileRects() const;

    // A plain pointer, because the owner deletes this object in its destructor; a counted
    // reference back to the owner would keep both alive.
    CTilePanel* m_owner;
    CConfig m_config;
    CModePtr m_mode;
    pm::CTextOutput m_hint;
    bool m_loadOnCreate;
    int m_scroll = 0;
};
