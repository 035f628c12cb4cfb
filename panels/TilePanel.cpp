/*
 * Runs the window of a group that stacks its children in one column. Layout turns the wrappers'
 * state into rectangles and stores them in m_tiles; hit tests and redraw bands read those stored
 * rectangles, so a changed child counts only after the next arrange. A button press goes through
 * HitTest to a CMode, which either acts at once or stays in m_mode until the button goes up.
 * Adding or removing a child changes the list first, then calls ArrangePanels, then Save. Until
 * m_created is set, hit tests find nothing and ArrangePanels moves no window.
 */
#include "TilePanelImpl.h"
#include <pmutils/Display.h>
#include <pmutils/Log.h>
#include <algorithm>
#include "BstrConv.h"
#include "CaptionIcons.h"
#include "CommandMenu.h"
#include "GraphicsPtr.h"
#include "PanelServices.h"
#include "PanelsManager.h"
#include "RenamePanelDlg.h"
#include "WaitCursor.h"
#include "XmlNode.h"
#include "XmlNodeConfigStore.h"

using namespace tilepanel;

namespace {

const char kTileWindowClass[] = "class CTilePanel";

// A click on a caption: drag the panel away, open the icon menu, or toggle it.
class CToggleMode : public CMode {
public:
    CToggleMode(CModeParent* parent, CPanelsManager* manager, const pm::CSkinManagerPtr& skins,
                const pm::CGlobalSettingsPtr& settings, int index)
        : m_parent(parent), m_manager(manager), m_skins(skins), m_settings(settings), m_index(index)
    {
    }
    HCURSOR GetCursor() override { return LoadCursor(nullptr, IDC_HAND); }
    // Tries the drag first, then the icon, then the toggle. Every path returns false, so this mode
    // never stays in m_mode: its work is done before the button press handler returns.
    bool Begin(HWND window, int x, int y) override
    {
        CTileInfoPtr tile = m_parent->GetTile(m_index);
        if (!tile)
            return false;
        CPanelWrapperPtr wrapper = tile->wrapper;
        // The policy is tested first, so a press on a panel that may not move skips drag detection
        // and goes straight on to the icon and the toggle.
        if (wrapper->GetPolicy(PP_ALLOW_MOVE) && CDropSource::OnBeginDrag(window)) {
            Drag(tile);
            return false;
        }
        // The tile begins with its top margin and the strip lies below it: with a tile top of 100,
        // a margin of 4 and a caption height of 20, the strip runs from 104 to 124.
        RECT caption = tile->tileRect;
        caption.top += m_metricsTop();
        caption.bottom = caption.top + GroupMetric(m_skins, seCaption, "height");
        const POINT point = {x, y};
        // Tested before the collapse policy, so a panel that may not collapse still opens its icon
        // menu.
        if (ArePanelIconsEnabled(m_settings.get()) && HitTestPanelIcon(caption, m_manager, m_skins, point)) {
            const RECT icon = GetPanelIconRect(caption, m_manager, m_skins, nullptr);
            // ShowIconMenu finds the tile again by a hit test at this point, so the point has to
            // lie within the same tile.
            m_parent->ShowIconMenuAt(icon.left, icon.bottom);
        } else if (wrapper->GetPolicy(PP_ALLOW_COLLAPSE)) {
            if (wrapper->IsExpanded())
                m_parent->CollapseTile(m_index);
            else
                m_parent->ExpandTile(m_index);
        }
        return false;
    }

private:
    int m_metricsTop() const { return GroupMetric(m_skins, seBackground, "topmargin"); }
    // Marks the tile as the dragged one only while DragTile runs. Just a move takes the tile out
    // of this group; after a copy or a cancelled drag it stays.
    void Drag(const CTileInfoPtr& tile)
    {
        CPanelWrapperPtr wrapper = tile->wrapper;
        m_parent->HoverTile(m_index);
        m_parent->SetDragIndex(m_index);
        const DWORD effect = m_parent->DragTile(wrapper);
        m_parent->SetDragIndex(-1);
        if (effect != DROPEFFECT_MOVE)
            return;
        // The tile may have moved inside this group meanwhile: find it again.
        for (int i = 0; i < m_parent->GetTileCount(); ++i) {
            CTileInfoPtr t = m_parent->GetTile(i);
            // Compares wrappers because m_index dates from the button press and no longer fits
            // once a drop has shifted the list.
            if (t && t->wrapper == wrapper) {
                m_parent->RemoveTile(i);
                // RemoveTile shortens the list, so the indexes after i are no longer the ones this
                // loop was counting.
                break;
            }
        }
    }

    CModeParent* m_parent;
    CPanelsManager* m_manager;
    pm::CSkinManagerPtr m_skins;
    pm::CGlobalSettingsPtr m_settings;
    int m_index;
};

// Dragging the gap below a tile changes the child's height.
class CSetHeightMode : public CMode {
public:
    CSetHeightMode(CModeParent* parent, const CPanelWrapperPtr& wrapper, int width)
        : m_parent(parent), m_wrapper(wrapper), m_width(width)
    {
    }
    // An auto-fitting child takes its height from its content, so the cursor shows that dragging
    // is refused, as Begin does with the same test.
    HCURSOR GetCursor() override { return LoadCursor(nullptr, m_wrapper->AutoFit() ? IDC_NO : IDC_SIZENS); }
    bool Begin(HWND window, int, int y) override
    {
        if (m_wrapper->AutoFit())
            return false;
        // Each move works from this starting pair and not from the previous move, so rounding or a
        // stop at height 0 does not add up during the drag.
        m_startY = y;
        m_startHeight = m_wrapper->GetHeight(m_width);
        // With the capture, moves and the button release still arrive when the mouse leaves the
        // window. End gives it back.
        SetCapture(window);
        return true;
    }
    void OnMouseMove(HWND, int, int y) override
    {
        m_wrapper->SetHeight(tilelayout::DraggedHeight(m_startHeight, m_startY, y));
        m_parent->Relayout();
    }
    void End(HWND, int, int) override { ReleaseCapture(); }

private:
    // Not owned. The group keeps the running mode in m_mode and drops it first in its destructor,
    // so this pointer stays valid for the mode's life.
    CModeParent* m_parent;
    CPanelWrapperPtr m_wrapper;
    int m_width;
    int m_startY = 0;
    int m_startHeight = 0;
};

// The outer margin: the bar's width is dragged by the main window.
class CResizeMode : public CMode {
public:
    explicit CResizeMode(CTilePanelCallback* callback) : m_callback(callback) {}
    HCURSOR GetCursor() override { return LoadCursor(nullptr, m_callback ? IDC_SIZEWE : IDC_ARROW); }
    // Returns false because the callback takes over the drag; this window captures nothing and
    // gets no End call. Without a callback the press does nothing.
    bool Begin(HWND, int, int) override
    {
        if (m_callback)
            m_callback->BeginBarResize();
        return false;
    }

private:
    CTilePanelCallback* m_callback;
};

}  // namespace

// ---------------------------------------------------------------- the window object

CTilePanel::Impl::Impl(CTilePanel* owner, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,
                       IXmlNode* panelSettings, int cookie, CTilePanelCallback* callback, CPanelsManager* manager,
                       bool loadOnCreate)
    : CGroupImplBase<CTileInfo>("TilePanel", static_cast<IPanelParent*>(owner), static_cast<ICommandTarget*>(owner),
                                pelmora, parent, config, cookie, callback, manager),
      pm::CCommandTargetImplBase<CTilePanel::Impl>(this),
      m_owner(owner),
      m_loadOnCreate(loadOnCreate)
{
    m_config.InitConfString(0, "Caption", "Tile");
    LoadGroupConfig(m_config, panelSettings);

    // Each name is bound to a handler and, where one is given, to an update handler that enables
    // or checks the menu item. newpanel has no update handler.
    AddCommand("newpanel", &Impl::OnNewPanel);
    AddCommand("showtitle", &Impl::OnShowTitle, &Impl::OnUpdateShowTitle);
    AddCommand("renamepanel", &Impl::OnRenamePanel, &Impl::OnUpdateRenamePanel);
    AddCommand("autofit", &Impl::OnAutoFit, &Impl::OnUpdateAutoFit);
    AddCommand("togglepanel", &Impl::OnTogglePanel, &Impl::OnUpdateTogglePanel);
    AddCommand("removepanel", &Impl::OnRemovePanel, &Impl::OnUpdateRemovePanel);
    AddCommand("panelproperties", &Impl::OnPanelProperties, &Impl::OnUpdatePanelProperties);
    AddGroupCommands<Impl>(*this);
    AddCommand("expand", &Impl::OnExpand, &Impl::OnUpdateExpand);
    AddCommand("collapse", &Impl::OnCollapse, &Impl::OnUpdateCollapse);
    AddCommand("moveup", &Impl::OnMoveUp, &Impl::OnUpdateMoveUp);
    AddCommand("movedown", &Impl::OnMoveDown, &Impl::OnUpdateMoveDown);
    AddCommand("undock", &Impl::OnUndock, &Impl::OnUpdateUndock);

    AddMenuImages(*this);

    // Without the host or its factory there is no hint control, and then WM_CREATE fails, so the
    // group gets no window.
    if (pelmora) {
        IControlFactory* factory = nullptr;
        if (SUCCEEDED(pelmora->GetControlFactory(&factory)) && factory) {
            ITextOutput* hint = nullptr;
            if (SUCCEEDED(factory->CreateTextOutput(&hint)) && hint) {
                // Adopt takes over the reference from CreateTextOutput, so the hint is not
                // released here, while the factory is released by hand below.
                m_hint.Control() = pm::CInterfacePtr<ITextOutput>::Adopt(hint);
                m_hint.Init2(m_settings.get(), m_skins.get(), static_cast<ITextOutputParent*>(owner), true, -1);
                // This text stands until SetCreated puts another in its place. Without a
                // translator the hint is blank.
                m_hint.SetText(m_translator ? m_translator.Msg(91) : std::string());
            }
            factory->Release();
        }
    }
}

// The mode and the marker go first, then the tiles, and only then the window, because
// DestroyWindow also destroys the child windows still inside it. IsWindow covers a window that has
// already gone together with its parent.
CTilePanel::Impl::~Impl()
{
    m_mode.reset();
    m_marker.reset();
    m_tiles.clear();
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
    m_hint.Control().reset();
}

bool CTilePanel::Impl::CreateWindowIn(HWND parent)
{
    return CreateGroupWindow(kTileWindowClass, KWindowClass<CTilePanel::Impl>::WndProc, parent);
}

pm::CGlobalSettingsPtr CTilePanel::Impl::Settings() const
{
    return m_settings;
}

pm::CSkinManagerPtr CTilePanel::Impl::Skins() const
{
    return m_skins;
}

// Read afresh on each call and not cached, so a new skin or screen edge takes effect with the next
// layout.
tilelayout::Metrics CTilePanel::Impl::Metrics() const
{
    tilelayout::Metrics m;
    m.top = GroupMetric(m_skins, seBackground, "topmargin");
    m.bottom = GroupMetric(m_skins, seBackground, "bottommargin");
    m.left = GroupMetric(m_skins, seBackground, "leftmargin");
    m.right = GroupMetric(m_skins, seBackground, "rightmargin");
    m.caption = GroupMetric(m_skins, seCaption, "height");
    m.leftEdge = Setting(SCREEN_EDGE) == 0;
    return m;
}

namespace {

// The width is passed in because a child's height can depend on it. A tile stretches only when it
// both auto-fits and auto-stretches.
tilelayout::Tile TileOf(const CPanelWrapper& w, int width)
{
    tilelayout::Tile t;
    t.captionVisible = w.IsCaptionVisible();
    t.expanded = w.IsExpanded();
    t.stretch = w.AutoFit() && w.AutoStretch();
    t.height = w.GetHeight(width);
    t.minHeight = w.GetMinHeight();
    return t;
}

}  // namespace

// Replaces the stored rectangles and returns the y from which the window has to be repainted, or
// -1. With tiles at 0, 50 and 120, when the second grows by 30 the first one is unchanged and the
// result is 50. Without a window the client size counts as 0 by 0.
int CTilePanel::Impl::Layout()
{
    RECT client = {0, 0, 0, 0};
    if (m_hWnd)
        GetClientRect(m_hWnd, &client);
    const tilelayout::Metrics m = Metrics();
    const int width = tilelayout::ContentWidth(m, client.right);
    std::vector<tilelayout::Tile> tiles;
    std::vector<tilelayout::Placed> before;
    for (const CTileInfoPtr& t : m_tiles) {
        tiles.push_back(TileOf(*t->wrapper, width));
        // The old rectangles are copied here because the loop below overwrites them before the
        // comparison.
        before.push_back(tilelayout::Placed{t->panelRect, t->tileRect});
    }
    const std::vector<tilelayout::Placed> after = tilelayout::Layout(tiles, m, client.right, client.bottom, m_scroll);
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->panelRect = after[i].panel;
        m_tiles[i]->tileRect = after[i].tile;
    }
    return tilelayout::FirstChangedTop(before, after);
}

// Moves the child windows to their rectangles. With show false they are placed but not yet shown,
// which LoadPanels uses to settle the whole column first.
void CTilePanel::Impl::Arrange(bool show)
{
    if (!m_hWnd)
        return;
    const int y = Layout();
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (y != -1) {
        // Tiles above y kept their place, so only the part from y down is erased and painted
        // again.
        RECT rest = {0, y, client.right, client.bottom};
        InvalidateRect(m_hWnd, &rest, TRUE);
    }
    for (const CTileInfoPtr& t : m_tiles) {
        const RECT& p = t->panelRect;
        // Only a collapsed child with a visible caption is hidden. One without a caption has no
        // strip to click, so it is placed even when collapsed; LoadPanels uses the same test.
        if (!t->wrapper->IsCaptionVisible() || t->wrapper->IsExpanded())
            t->wrapper->SetWindowPos(p.left, p.top, p.right - p.left, p.bottom - p.top, show);
        else if (HWND child = t->wrapper->GetHwnd())
            ShowWindow(child, SW_HIDE);
    }
    if (HWND hint = GetHintWindow()) {
        if (!m_tiles.empty()) {
            ShowWindow(hint, SW_HIDE);
        } else {
            const tilelayout::Metrics m = Metrics();
            SetWindowPos(hint, nullptr, m.left, m.top, client.right - m.left - m.right, m_hint.GetFitHeight(),
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    }
    m_owner->SetScrollPos(m_scroll);
}

// Before m_created no window is moved here, but the parent is still told when this group
// auto-fits, because the group's own height follows from its children.
void CTilePanel::Impl::ArrangePanels()
{
    if (m_created)
        Arrange(true);
    if (m_panelConfig) {
        BOOL autoFit = FALSE;
        if (SUCCEEDED(m_panelConfig->AutoFit(&autoFit)) && pm::IsTrue(autoFit) && m_parent)
            m_parent->ArrangePanels();
    }
}

// Used while a height is dragged: it tells the parent whether or not the group auto-fits, and
// UpdateWindow paints at once so the tiles keep up with the mouse.
void CTilePanel::Impl::Relayout()
{
    Arrange(true);
    if (m_parent)
        m_parent->ArrangePanels();
    if (m_hWnd)
        UpdateWindow(m_hWnd);
}

int CTilePanel::Impl::FitHeight(int width)
{
    const tilelayout::Metrics m = Metrics();
    // A width of 200 with margins of 5 and 5 gives 188. Only the sum of the margins counts, so it
    // does not matter here that they swap sides at the left screen edge.
    const int content = width - m.left - m.right - 2;
    std::vector<tilelayout::Tile> tiles;
    for (const CTileInfoPtr& t : m_tiles)
        tiles.push_back(TileOf(*t->wrapper, content));
    return tilelayout::FitHeight(tiles, m, m_hint.Control() ? m_hint.GetFitHeight() : 0);
}

// With a fit height of 550 in a window 400 high the result is 150. Without a window it is 0, so
// SetScroll then puts the position at 0.
int CTilePanel::Impl::MaxScroll()
{
    if (!m_hWnd)
        return 0;
    RECT client;
    GetClientRect(m_hWnd, &client);
    return tilelayout::MaxScroll(FitHeight(client.right), client.bottom);
}

// Returns whether the position really moved, after clamping. A request for 200 with a maximum of
// 150 stores 150, and a second such request returns false.
bool CTilePanel::Impl::SetScroll(int position)
{
    const int value = tilelayout::ClampScroll(position, MaxScroll());
    const bool changed = value != m_scroll;
    m_scroll = value;
    return changed;
}

// Until loading is done this returns the default hit (no kind, index -1, part 2), so clicks and
// hovering have no target while the list is being filled.
tilelayout::Hit CTilePanel::Impl::HitTest(POINT point)
{
    tilelayout::Hit none;
    if (!m_created || !m_hWnd)
        return none;
    RECT client;
    GetClientRect(m_hWnd, &client);
    const tilelayout::Metrics m = Metrics();
    const bool icons = ArePanelIconsEnabled(m_settings.get());
    std::vector<tilelayout::HitTile> tiles;
    for (const CTileInfoPtr& t : m_tiles) {
        tilelayout::HitTile h;
        h.tile = t->tileRect;
        h.captionVisible = t->wrapper->IsCaptionVisible();
        h.expanded = t->wrapper->IsExpanded();
        h.allowChangeHeight = t->wrapper->GetPolicy(PP_ALLOW_CHANGE_HEIGHT);
        if (icons) {
            // The same strip as in CToggleMode::Begin. The two have to agree, or the icon that is
            // hovered would differ from the one that is clicked.
            RECT caption = t->tileRect;
            caption.top += m.top;
            caption.bottom = caption.top + m.caption;
            h.icon = GetPanelIconRect(caption, m_manager, m_skins, nullptr);
        }
        tiles.push_back(h);
    }
    // Without a callback resizing is ruled out here, so a resize hit always comes with a callback
    // to handle it.
    const bool canResize = m_callback && m_callback->CanResizeBar();
    return tilelayout::HitTest(point, tiles, m, client.right, canResize, Setting(LOCK_WINDOW) != 0);
}

// Builds a new mode object for each call, also on plain mouse moves that only need its cursor;
// WM_LBUTTONDOWN alone keeps one. part and index may be null, and the result is empty when nothing
// is hit.
CModePtr CTilePanel::Impl::HitTestMode(POINT point, int* part, int* index)
{
    const tilelayout::Hit hit = HitTest(point);
    if (part)
        *part = hit.part;
    if (index)
        *index = hit.index;
    switch (hit.kind) {
    case tilelayout::kHitResize:
        return std::make_shared<CResizeMode>(m_callback);
    case tilelayout::kHitToggle:
        return std::make_shared<CToggleMode>(this, m_manager, m_skins, m_settings, hit.index);
    case tilelayout::kHitSetHeight: {
        // The index is used unchecked: a height hit has to name an existing tile.
        const RECT& p = m_tiles[hit.index]->panelRect;
        return std::make_shared<CSetHeightMode>(this, m_tiles[hit.index]->wrapper, p.right - p.left);
    }
    default:
        return CModePtr();
    }
}

CTileInfoPtr CTilePanel::Impl::GetTile(int index)
{
    return TileAt(index);
}

void CTilePanel::Impl::RedrawBand(int index)
{
    // An index of -1, meaning no hovered tile, is accepted and does nothing.
    if (index < 0 || index >= static_cast<int>(m_tiles.size()) || !m_hWnd)
        return;
    const RECT band = Band(m_hWnd, m_tiles[index]->tileRect);
    RedrawWindow(m_hWnd, &band, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Unlike in HitTestMode, part must not be null here.
int CTilePanel::Impl::HoverHit(POINT client, int* part)
{
    const tilelayout::Hit hit = HitTest(client);
    *part = hit.part;
    return hit.index;
}

// Expands or collapses a tile as a slide: it paints the group before and after the change into two
// pictures and moves the border between them from the old tile bottom to the new one. With a speed
// of 0 or less, or a window that is not visible, it only makes the change.
void CTilePanel::Impl::Animate(int index, bool expand)
{
    CTileInfoPtr tile = GetTile(index);
    if (!tile)
        return;
    const int d = Setting(GROUP_ANIMATION_SPEED);
    if (d <= 0 || !m_hWnd || !IsWindowVisible(m_hWnd)) {
        tile->wrapper->Expand(expand);
        ArrangePanels();
        return;
    }
    RECT client;
    GetClientRect(m_hWnd, &client);
    CGroupSlide slide(m_hWnd);
    const int top = tile->tileRect.top;
    const int b0 = tile->tileRect.bottom;
    // Painted while the tile is still in its old state. When expanding, this picture supplies
    // everything below the border, so it is needed down to the window's bottom; when collapsing,
    // it supplies only the tile itself, so a little past b0 is enough.
    Paint(slide.Before(),
          RECT{0, top, client.right, expand ? client.bottom : std::min<int>(client.bottom, b0 + 10)});
    tile->wrapper->Expand(expand);
    ArrangePanels();
    // Layout has written the new rectangle into the same CTileInfo, so this has to be read after
    // ArrangePanels.
    const int b1 = tile->tileRect.bottom;
    Paint(slide.After(), RECT{0, top, client.right, expand ? std::min<int>(client.bottom, b1 + 10) : client.bottom});
    // Expanding from b0 = 130 to b1 = 230 with top 100: at position 180, rows 100 to 180 come from
    // the after picture, and row 180 onward shows the before picture from its row 130, so the
    // lower tiles seem to be pushed down. Collapsing swaps the pictures and reads the lower one
    // from b1.
    slide.Run(b0, b1, d, [&](HDC window, int position) {
        HDC upper = expand ? slide.After() : slide.Before();
        HDC lower = expand ? slide.Before() : slide.After();
        BitBlt(window, 0, top, client.right, position - top, upper, 0, top, SRCCOPY);
        BitBlt(window, 0, position, client.right, client.bottom - position, lower, 0, expand ? b0 : b1, SRCCOPY);
    });
}

void CTilePanel::Impl::RemoveTile(int index)
{
    CTileInfoPtr tile = GetTile(index);
    if (!tile)
        return;
    // Done before the tile is detached. When the last tile goes, the others may keep their
    // rectangles, and Arrange would then find no change and leave the old picture standing.
    if (m_hWnd) {
        RECT client;
        GetClientRect(m_hWnd, &client);
        RECT rest = {0, tile->tileRect.top, client.right, client.bottom};
        InvalidateRect(m_hWnd, &rest, TRUE);
    }
    DetachTile(index);
    ArrangePanels();
    Save();
}

// ---------------------------------------------------------------- children

void CTilePanel::Impl::SetCreated()
{
    m_created = true;
    m_hint.SetText(m_translator ? m_translator.Msg(53) : std::string());
}

// Creates all children, gives each its place while hidden, then shows them, so they do not appear
// at passing positions. m_created stays false until the end, which keeps ArrangePanels from moving
// windows in a half-filled list.
void CTilePanel::Impl::LoadPanels(IXmlNode* panelElement, IXmlNode* settingsRoot)
{
    CWaitCursor wait;
    m_created = false;
    CreateChildren(settingsRoot, panelElement);
    Arrange(false);
    for (const CTileInfoPtr& t : m_tiles) {
        if (!t->wrapper->IsCaptionVisible() || t->wrapper->IsExpanded()) {
            const RECT& p = t->panelRect;
            t->wrapper->SetWindowPos(p.left, p.top, p.right - p.left, p.bottom - p.top, true);
        }
    }
    SetCreated();
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, TRUE);
}

// A null class leaves the choice to the manager's NewPanel. When no panel comes back, the list and
// the saved state stay as they are.
bool CTilePanel::Impl::AddPanel(const char* panelClass)
{
    CWaitCursor wait;
    if (!m_manager)
        return false;
    IPanelParent* parent = static_cast<IPanelParent*>(m_owner);
    CPanelWrapperPtr wrapper = panelClass ? m_manager->CreatePanel(m_hWnd, m_pelmora.Get(), parent, panelClass)
                                          : m_manager->NewPanel(m_hWnd, m_pelmora.Get(), parent);
    if (!wrapper)
        return false;
    InsertTile(0, NewTile(wrapper));
    // The new tile goes in at the top, so the hovered one moves down by one: index 2 becomes 3.
    if (m_hoverIndex != -1)
        ++m_hoverIndex;
    ArrangePanels();
    Save();
    return true;
}

// Compares class names without regard to case and stops at the first match that has a panel
// object. Success hands the caller a reference to release. Only direct children are looked at.
bool CTilePanel::Impl::FindPanel(IPanel** panel, const char* panelClass)
{
    if (!panel || !panelClass)
        return false;
    *panel = nullptr;
    for (const CTileInfoPtr& t : m_tiles) {
        if (lstrcmpiA(t->wrapper->GetClass().c_str(), panelClass) == 0 && t->wrapper->GetPanel()) {
            return SUCCEEDED(t->wrapper->GetPanel()->QueryInterface(IID_IPanel, reinterpret_cast<void**>(panel)));
        }
    }
    return false;
}

void CTilePanel::Impl::RemoveAll()
{
    // The index would point past the emptied list. Nothing is arranged or saved here; that is left
    // to the caller.
    m_hoverIndex = -1;
    m_tiles.clear();
}

bool CTilePanel::Impl::Tick(bool minute)
{
    if (!m_created)
        return false;
    const bool changed = TickTiles(minute);
    if (changed)
        ArrangePanels();
    return changed;
}

void CTilePanel::Impl::SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag)
{
    SaveTiles(panelItem, settingsRoot, flag, m_config);
}

void CTilePanel::Impl::SettingsChanged(int flags)
{
    CWaitCursor wait;
    for (const CTileInfoPtr& t : m_tiles)
        t->captionPicture.reset();  // fonts or colours may have changed
    // The children hear of the change before Arrange, which then reads the heights they have
    // afterwards.
    ForwardSettingsChanged(flags);
    Arrange(true);
}

DWORD CTilePanel::Impl::DragTile(const CPanelWrapperPtr& wrapper)
{
    return DragChild(wrapper);
}

// ---------------------------------------------------------------- as the children's parent

void CTilePanel::Impl::ActivatePanel(int) {}

// A caption's text does not affect the strip's height, so no layout is needed. Only the top margin
// and the strip are repainted: from 100 to 124 for a tile at 100 with a margin of 4 and a caption
// of 20.
void CTilePanel::Impl::SetCaption(int cookie, const std::string& caption)
{
    const int index = StoreCaption(cookie, caption);
    if (index < 0)
        return;
    CTileInfoPtr t = m_tiles[index];
    if (m_created && m_hWnd && t->wrapper->IsCaptionVisible()) {
        const tilelayout::Metrics m = Metrics();
        RECT client;
        GetClientRect(m_hWnd, &client);
        RECT strip = {0, t->tileRect.top, client.right, t->tileRect.top + m.caption + m.top};
        InvalidateRect(m_hWnd, &strip, TRUE);
    }
}

void CTilePanel::Impl::NewPanel()
{
    OnNewPanel();
}

// ---------------------------------------------------------------- window procedure

LRESULT CTilePanel::Impl::OwnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        // Returning -1 from WM_CREATE makes the window's creation fail.
        if (!m_hint.Control() || !m_hint.Create(m_hWnd, true))
            return -1;
        return 0;
    case WM_DESTROY:
        PMLOG << "TilePanel::OnDestroy\n";
        return 0;
    case WM_SIZE:
        // A width of 0 is skipped, so no child is measured for an empty column. During loading the
        // children are placed without being shown.
        if (LOWORD(lParam) != 0) {
            InvalidateRect(m_hWnd, nullptr, TRUE);
            Arrange(m_created);
        }
        return 0;
    case WM_LBUTTONDOWN: {
        // The casts keep the sign: with the mouse captured, x can be -5, which arrives as 65531 in
        // the low word.
        const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        CModePtr mode = HitTestMode(p, nullptr, nullptr);
        // The local pointer keeps the mode alive through Begin, which may run a whole drag or
        // remove the tile. Only a mode whose Begin returns true is kept.
        if (mode && mode->Begin(m_hWnd, p.x, p.y))
            m_mode = mode;
        return 0;
    }
    case WM_SETCURSOR:
        StartHoverTracking();
        break;
    case WM_MOUSEMOVE: {
        StartHoverTracking();
        const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (m_mode) {
            m_mode->OnMouseMove(m_hWnd, p.x, p.y);
        } else {
            CModePtr mode = HitTestMode(p, nullptr, nullptr);
            SetCursor(mode ? mode->GetCursor() : LoadCursor(nullptr, IDC_ARROW));
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (m_mode) {
            // m_mode is emptied before End, because ReleaseCapture sends WM_CAPTURECHANGED and any
            // message handled meanwhile should find no running mode.
            CModePtr mode = m_mode;
            m_mode.reset();
            mode->End(m_hWnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        }
        return 0;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

// A right-click on a caption strip or its icon opens the icon menu; any other point, also outside
// all tiles, gets the full context menu.
void CTilePanel::Impl::OnContextMenu(POINT client)
{
    const tilelayout::Hit hit = HitTest(client);
    if (hit.kind == tilelayout::kHitToggle)
        ShowIconMenu(client, hit.part);
    else
        ShowContextMenu(client);
}
