/*
 * Turns clicks, menu commands and drops on the stack's window into changes to its list of
 * children. Mouse handlers find the child by a hit test, while the move commands act on the
 * hovered child, so hover is set before a menu opens. The shown and hovered children are kept as
 * indexes, which is why inserting or moving a tile is followed by correcting them, then by Arrange
 * and a save.
 */
#include "StackPanelImpl.h"
#include <pmutils/Log.h>
#include "CaptionIcons.h"
#include "PanelsManager.h"

using namespace stackpanel;

// ---------------------------------------------------------------- mouse and menus

void CStackPanel::Impl::OnCaptionClick(POINT point)
{
    const stacklayout::Hit hit = HitTest(point);
    CTileInfoPtr tile = TileAt(hit.index);
    if (!tile)
        return;
    if (CDropSource::OnBeginDrag(m_hWnd)) {
        // Holding the wrapper keeps the child alive through the drag and lets it be found again
        // afterwards, when hit.index may be out of date.
        CPanelWrapperPtr wrapper = tile->wrapper;
        SetHover(hit.part, hit.index);
        m_dragIndex = hit.index;
        const DWORD effect = DragChild(wrapper);
        m_dragIndex = -1;
        // The child may have moved inside this stack meanwhile: find it again.
        const int index = IndexOfWrapper(wrapper.get());
        // A move ends with the child leaving its old place; an index of -1 means it is already
        // gone from this stack.
        if (effect == DROPEFFECT_MOVE && index >= 0)
            RemovePanel(index);
        return;
    }
    if (hit.index != m_activeIndex)
        AnimateTo(hit.index);
    if (hit.part == 1) {
        // The row may have moved with the switch: the menu opens where its icon is now.
        const RECT icon = GetPanelIconRect(tile->captionRect, m_manager, m_skins, nullptr);
        ShowIconMenu(POINT{icon.left, icon.bottom}, 1);
    }
}

void CStackPanel::Impl::ShowContextMenu(POINT client)
{
    HideAllDetails();
    const stacklayout::Hit hit = HitTest(client);
    CTileInfoPtr tile = TileAt(hit.index);
    // Part 2 leads on to the child's own menu; a hit on any other part of a child gets the icon
    // menu.
    if (tile && hit.part != 2) {
        ShowIconMenu(client, hit.part);
        return;
    }
    ICommandTarget* panelTarget = nullptr;
    HMENU menu = nullptr;
    if (tile) {
        AnimateTo(hit.index);
        SetHover(hit.part, hit.index);
        menu = ChildContextMenu(*tile->wrapper, client, &panelTarget);
    } else {
        menu = CreatePopupMenu();
    }
    ShowGroupMenu(menu, client, MenuNames(stacklayout::kChildMenu, stacklayout::kEmptyMenu, tile != nullptr),
                  panelTarget);
    // The target is released only here because ShowGroupMenu is still given it above.
    if (panelTarget)
        panelTarget->Release();
}

void CStackPanel::Impl::ShowIconMenu(POINT client, int part)
{
    SetHover(part, HitTest(client).index);
    ShowGroupMenu(CreatePopupMenu(), client, {stacklayout::kIconMenu}, nullptr);
}

// ---------------------------------------------------------------- commands

void CStackPanel::Impl::OnNewPanel()
{
    if (!m_created || !m_manager)
        return;
    CPanelWrapperPtr wrapper = m_manager->NewPanel(m_hWnd, m_pelmora.Get(), m_self);
    if (wrapper)
        AddNewChild(wrapper);
}

void CStackPanel::Impl::OnUpdateCurrent(const pm::CUpdateUIPtr& ui)
{
    ui.SetEnabled(Current() != nullptr);
}

void CStackPanel::Impl::MoveCurrent(int by)
{
    const int from = m_hoverIndex;
    if (!MoveTile(from, from + by))
        return;
    // Tiles have changed places but the index has not: if the shown child moves from 1 to 2, an
    // unchanged 1 would name its neighbour.
    m_activeIndex = stacklayout::ActiveAfterMove(m_activeIndex, from, from + by);
    Arrange();
    Save();
}

void CStackPanel::Impl::OnMoveUp()
{
    MoveCurrent(-1);
}

void CStackPanel::Impl::OnUpdateMoveUp(const pm::CUpdateUIPtr& ui)
{
    ui.SetEnabled(Current() != nullptr && m_hoverIndex > 0);
}

void CStackPanel::Impl::OnMoveDown()
{
    MoveCurrent(1);
}

void CStackPanel::Impl::OnUpdateMoveDown(const pm::CUpdateUIPtr& ui)
{
    // The last child cannot go down: with three children, index 2 gives 3 < 3, which is false.
    ui.SetEnabled(Current() != nullptr && m_hoverIndex + 1 < static_cast<int>(m_tiles.size()));
}

// ---------------------------------------------------------------- drop target

int CStackPanel::Impl::DropIndexAt(POINT client)
{
    return stacklayout::DropIndex(Placement(), m_activeIndex, client.y);
}

int CStackPanel::Impl::DropYOf(int index)
{
    return stacklayout::DropY(Placement(), index);
}

void CStackPanel::Impl::InsertDropped(const CPanelWrapperPtr& wrapper, int index)
{
    InsertTile(static_cast<size_t>(index), NewTile(wrapper));
    // The children at and after the new one moved down one place.
    if (m_activeIndex >= index)
        ++m_activeIndex;
    if (m_hoverIndex >= index)
        ++m_hoverIndex;
    // Waiting requests are dropped so that none of them slides the stack away from the child just
    // dropped.
    m_queue.clear();
    Arrange();
    AnimateTo(index);
    SetHover(2, index);
    SaveIfCreated();
}
