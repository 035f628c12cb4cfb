/*
 * Implements the window of a panel group that shows one child at a time below its caption row.
 * m_activeIndex names that child; Layout turns it into rectangles, and Arrange hides or places the
 * child windows to match. Requests to show a child are queued by cookie in ActivatePanel, and Tick
 * serves them one at a time when enough time has passed since the last switch. Arranging, hit
 * tests, activation requests and ticks have no effect until SetCreated has run, which also brings
 * the active index into range.
 */
#include "StackPanelImpl.h"
#include <pmutils/Log.h>
#include "CaptionIcons.h"
#include "GraphicsPtr.h"
#include "PanelsManager.h"
#include "WaitCursor.h"

using namespace stackpanel;

namespace {

const char kStackWindowClass[] = "class CStackPanel";

}  // namespace

// ---------------------------------------------------------------- the window object

CStackPanel::Impl::Impl(CStackPanel* owner, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config,
                        IXmlNode* panelSettings, int cookie, CTilePanelCallback* callback, CPanelsManager* manager)
    : CGroupImplBase<CStackPanel::CTileInfo>("StackPanel", static_cast<IPanelParent*>(owner),
                                             static_cast<ICommandTarget*>(owner), pelmora, parent, config, cookie,
                                             callback, manager),
      pm::CCommandTargetImplBase<CStackPanel::Impl>(this),
      m_owner(owner)
{
    m_config.InitInt(kTopSetting, "top", -1);
    m_config.InitConfString(kCaptionSetting, "Caption", "Stack");
    LoadGroupConfig(m_config, panelSettings);
    // The stored index is taken unchecked here; SetCreated corrects it once the children are
    // known.
    m_activeIndex = m_config.GetInt(kTopSetting);

    AddCommand("newpanel", &Impl::OnNewPanel);
    AddCommand("removepanel", &Impl::OnRemovePanel, &Impl::OnUpdateCurrent);
    AddCommand("renamepanel", &Impl::OnRenamePanel, &Impl::OnUpdateCurrent);
    AddCommand("panelproperties", &Impl::OnPanelProperties, &Impl::OnUpdateCurrent);
    AddGroupCommands<Impl>(*this);
    AddCommand("moveup", &Impl::OnMoveUp, &Impl::OnUpdateMoveUp);
    AddCommand("movedown", &Impl::OnMoveDown, &Impl::OnUpdateMoveDown);
    AddCommand("undock", &Impl::OnUndock, &Impl::OnUpdateUndock);

    AddMenuImages(*this);
}

CStackPanel::Impl::~Impl()
{
    // DestroyWindow also destroys the child windows below it, so the marker and the tiles are
    // released first. IsWindow covers a window that has already gone with its parent.
    m_marker.reset();
    m_tiles.clear();
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

bool CStackPanel::Impl::CreateWindowIn(HWND parent)
{
    return CreateGroupWindow(kStackWindowClass, KWindowClass<CStackPanel::Impl>::WndProc, parent);
}

// ---------------------------------------------------------------- layout

int CStackPanel::Impl::CaptionHeight() const
{
    return GroupMetric(m_skins, seStackActiveCaption, "height");
}

std::vector<stacklayout::Placed> CStackPanel::Impl::Placement() const
{
    std::vector<stacklayout::Placed> placed;
    for (const CTileInfoPtr& t : m_tiles)
        placed.push_back(stacklayout::Placed{t->captionRect, t->bodyRect, t->hidden});
    return placed;
}

bool CStackPanel::Impl::Layout()
{
    RECT client = {0, 0, 0, 0};
    if (m_hWnd)
        GetClientRect(m_hWnd, &client);
    const std::vector<stacklayout::Placed> before = Placement();
    const std::vector<stacklayout::Placed> after =
        stacklayout::Layout(before, m_activeIndex, CaptionHeight(), client.right, client.bottom);
    // The result starts as a copy of the placements, so it has the same size and order as m_tiles
    // and can be written back by index.
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->captionRect = after[i].caption;
        m_tiles[i]->bodyRect = after[i].body;
        m_tiles[i]->hidden = after[i].hidden;
    }
    return stacklayout::Changed(before, after, m_activeIndex);
}

void CStackPanel::Impl::Arrange()
{
    if (!m_created || !m_hWnd)
        return;
    // Only the repaint depends on a change; the children below are hidden or placed on each call.
    if (Layout())
        InvalidateRect(m_hWnd, nullptr, FALSE);
    // Without a valid active child, Layout has left the old rectangles in place, and no window may
    // be positioned from them.
    if (!TileAt(m_activeIndex))
        return;
    for (const CTileInfoPtr& t : m_tiles) {
        if (t->hidden) {
            if (HWND child = t->wrapper->GetHwnd())
                ShowWindow(child, SW_HIDE);
        } else {
            const RECT& b = t->bodyRect;
            t->wrapper->SetWindowPos(b.left, b.top, b.right - b.left, b.bottom - b.top, true);
        }
    }
}

int CStackPanel::Impl::FitHeight(int width) const
{
    std::vector<int> heights;
    // Hidden children are asked too, so the wanted height does not depend on which child is shown.
    for (const CTileInfoPtr& t : m_tiles)
        heights.push_back(t->wrapper->GetFitHeight(width));
    return stacklayout::FitHeight(heights, CaptionHeight());
}

int CStackPanel::Impl::MinHeight() const
{
    return stacklayout::MinHeight(static_cast<int>(m_tiles.size()), CaptionHeight());
}

stacklayout::Hit CStackPanel::Impl::HitTest(POINT point)
{
    if (!m_created)
        return stacklayout::Hit();
    // With icons off the icon rectangle stays empty, and since PtInRect finds no point in an empty
    // rectangle, a hit on a row is reported as part 0.
    const bool icons = ArePanelIconsEnabled(m_settings.get());
    std::vector<stacklayout::HitTile> tiles;
    for (const CTileInfoPtr& t : m_tiles) {
        stacklayout::HitTile h;
        h.placed = stacklayout::Placed{t->captionRect, t->bodyRect, t->hidden};
        if (icons)
            h.icon = GetPanelIconRect(t->captionRect, m_manager, m_skins, nullptr);
        tiles.push_back(h);
    }
    return stacklayout::HitTest(point, tiles, m_activeIndex);
}

int CStackPanel::Impl::HoverHit(POINT client, int* part)
{
    const stacklayout::Hit hit = HitTest(client);
    *part = hit.part;
    return hit.index;
}

// ---------------------------------------------------------------- hover

void CStackPanel::Impl::RedrawTile(int index)
{
    // An index without a tile, such as -1 for no hover, redraws nothing.
    if (CTileInfoPtr t = TileAt(index))
        InvalidateRect(m_hWnd, &t->captionRect, FALSE);
}

// ---------------------------------------------------------------- switching

void CStackPanel::Impl::AnimateTo(int index)
{
    // Asking for the child already shown leaves m_lastSwitch alone, so it does not prolong the
    // wait for the next activation.
    if (!TileAt(index) || index == m_activeIndex)
        return;
    const int d = Setting(GROUP_ANIMATION_SPEED);
    const int old = m_activeIndex;
    // The switch is made at once when there is no old child to slide away, the animation is off or
    // the window cannot be seen.
    if (!TileAt(old) || d <= 0 || !m_hWnd || !IsWindowVisible(m_hWnd)) {
        m_activeIndex = index;
        Arrange();
        m_lastSwitch = GetTickCount();
        return;
    }
    RECT client;
    GetClientRect(m_hWnd, &client);
    CGroupSlide slide(m_hWnd);
    // The first picture and the two values below belong to the old layout, so they must be taken
    // before m_activeIndex changes and Arrange moves the rows.
    Paint(slide.Before(), client);
    const bool up = index < old;
    const int y0 = m_tiles[index]->captionRect.bottom;
    const int oldBottom = m_tiles[old]->bodyRect.bottom;
    m_activeIndex = index;
    Arrange();
    Paint(slide.After(), client);
    // This comes from the new layout. Going from child 2 up to child 0 of three, with rows of 20
    // and a height of 200, the edge runs from y0 = 20 to 200 - 2 * 20 = 160.
    const int y1 = up ? m_tiles[index]->bodyRect.bottom : m_tiles[index]->captionRect.top;
    slide.Run(y0, y1, d, [&](HDC window, int position) {
        for (const stacklayout::Band& b : stacklayout::AnimationBands(up, position, y0, y1, oldBottom, client.bottom))
            BitBlt(window, 0, b.y, client.right, b.height, b.fromAfter ? slide.After() : slide.Before(), 0, b.srcY,
                   SRCCOPY);
    });
    // The time is read after the slide, so the slide itself does not use up the wait before the
    // next activation.
    m_lastSwitch = GetTickCount();
}

void CStackPanel::Impl::ActivatePanel(int cookie)
{
    // The queue holds cookies: a child that moves meanwhile is still the one shown.
    if (!m_created || IndexOfCookie(cookie) < 0)
        return;
    // A cookie that is already waiting keeps its place and is not queued twice.
    if (std::find(m_queue.begin(), m_queue.end(), cookie) == m_queue.end())
        m_queue.push_back(cookie);
}

void CStackPanel::Impl::ServeActivationQueue()
{
    if (m_queue.empty() || !stacklayout::ActivationDue(GetTickCount(), m_lastSwitch, Setting(ALERT_FREQUENCY)))
        return;
    // Cookies whose child has gone are dropped until one is found. At most one child is handled
    // per call; the others wait for a later tick.
    while (!m_queue.empty()) {
        const int index = IndexOfCookie(m_queue.front());
        m_queue.pop_front();
        if (index >= 0) {
            AnimateTo(index);
            return;
        }
    }
}

void CStackPanel::Impl::SetCaption(int cookie, const std::string& caption)
{
    const int index = StoreCaption(cookie, caption);
    // A negative index means that no tile took the caption, so there is no row to redraw.
    if (index >= 0 && m_created && m_hWnd)
        InvalidateRect(m_hWnd, &m_tiles[index]->captionRect, TRUE);
}

void CStackPanel::Impl::SaveIfCreated()
{
    if (m_created)
        Save();
}

// ---------------------------------------------------------------- children

void CStackPanel::Impl::SetCreated()
{
    // A stored index of 5 with three children becomes 0, and an empty stack gets -1. This has to
    // happen before m_created lets Arrange and the activation queue work with the index.
    if (m_activeIndex < 0 || m_activeIndex >= static_cast<int>(m_tiles.size()))
        m_activeIndex = m_tiles.empty() ? -1 : 0;
    m_created = true;
}

bool CStackPanel::Impl::Tick(bool minute)
{
    if (!m_created)
        return false;
    // A switch made here arranges the children by itself. The return value tells only of changes
    // in the tiles, not of a switch.
    ServeActivationQueue();
    const bool changed = TickTiles(minute);
    if (changed)
        Arrange();
    return changed;
}

void CStackPanel::Impl::SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag)
{
    // The index must be in the config before SaveTiles receives it; the constructor reads it back
    // as the first child to show.
    m_config.SetInt(kTopSetting, m_activeIndex);
    SaveTiles(panelItem, settingsRoot, flag, m_config);
}

void CStackPanel::Impl::SettingsChanged(int flags)
{
    CWaitCursor wait;
    ForwardSettingsChanged(flags);
}

void CStackPanel::Impl::RemoveAll()
{
    // The indexes and the queue are reset before the tiles are released, so none of them refers to
    // a tile that is going away.
    m_hoverIndex = -1;
    m_activeIndex = -1;
    m_queue.clear();
    m_tiles.clear();
}

void CStackPanel::Impl::RemovePanel(int index)
{
    if (!TileAt(index))
        return;
    // GroupIndexAfterRemoval gets the number of children before the removal, so it is read before
    // DetachTile.
    const int count = static_cast<int>(m_tiles.size());
    DetachTile(index);
    m_activeIndex = GroupIndexAfterRemoval(m_activeIndex, index, count);
    m_queue.clear();
    // Arrange repaints only when it sees a difference. After the only child is removed it compares
    // two empty lists, so the repaint has to be asked for here.
    if (m_hWnd)
        InvalidateRect(m_hWnd, nullptr, FALSE);
    Arrange();
    // The fit and minimum heights depend on the number of children, so the parent has to lay out
    // its panels again.
    if (m_parent)
        m_parent->ArrangePanels();
    Save();
}

void CStackPanel::Impl::AddNewChild(const CPanelWrapperPtr& wrapper)
{
    CTileInfoPtr tile = NewTile(wrapper);
    if (m_tiles.empty()) {
        m_tiles.push_back(tile);
        m_activeIndex = 0;
        SetHover(2, 0);
    } else {
        // The new child takes the index of the shown one and is shown in its stead: with active 2
        // it goes in at 2 and the former child moves to 3. The max covers an active index of -1.
        const int at = std::max(0, m_activeIndex);
        InsertTile(static_cast<size_t>(at), tile);
        // The hovered child has moved down by one if it was at or below the insertion point:
        // inserting at 1 turns hover 2 into 3 and leaves 0 alone.
        if (m_hoverIndex >= at)
            ++m_hoverIndex;
        m_activeIndex = at;
    }
    // Restarting the wait and emptying the queue keeps an earlier request from replacing the new
    // child at once.
    m_lastSwitch = GetTickCount();
    m_queue.clear();
    Arrange();
    Save();
}

// ---------------------------------------------------------------- window procedure

LRESULT CStackPanel::Impl::OwnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_DESTROY:
        return 0;
    case WM_SIZE:
        Arrange();
        return 0;
    case WM_LBUTTONDOWN:
        // Mouse coordinates are signed and can be negative while the mouse is captured; without
        // the cast to short, -1 would read as 65535.
        OnCaptionClick(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        return 0;
    case WM_SETCURSOR:
        // Also sent on its way up by the children: the mouse is over the stack.
        StartHoverTracking();
        // Returning TRUE keeps DefWindowProc from putting the class cursor back over the one set
        // in WM_MOUSEMOVE. Messages from children and from outside the client area still get the
        // default handling.
        if (reinterpret_cast<HWND>(wParam) == m_hWnd && LOWORD(lParam) == HTCLIENT)
            return TRUE;  // the cursor follows the mouse moves
        break;
    case WM_MOUSEMOVE: {
        StartHoverTracking();
        const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // HitTest looks only at y, so the hand shows over caption rows and over any part of the
        // shown child's area that this window itself receives moves for.
        SetCursor(LoadCursor(nullptr, HitTest(p).index >= 0 ? IDC_HAND : IDC_ARROW));
        return 0;
    }
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}
