/*
 * Opens the group's menus and carries out their commands. A menu first hit-tests its point and
 * makes the tile there the hovered one; the handlers then act on Current() or m_hoverIndex, which
 * is how a command finds its tile. Handlers that change the group arrange it and then save, while
 * the update handlers only enable or check menu items.
 */
#include "TilePanelImpl.h"
#include <pmutils/Log.h>
#include "BstrConv.h"
#include "CommandMenu.h"
#include "PanelsManager.h"
#include "RenamePanelDlg.h"

using namespace tilepanel;

// ---------------------------------------------------------------- menus

void CTilePanel::Impl::ShowContextMenu(POINT client)
{
    HideAllDetails();
    const tilelayout::Hit hit = HitTest(client);
    // Set before the menu opens, because the commands chosen from it work on the hovered tile.
    // Outside all tiles the index is -1.
    SetHover(2, hit.index);
    CTileInfoPtr tile = GetTile(hit.index);
    ICommandTarget* panelTarget = nullptr;
    // Without a tile the menu starts empty and holds only what ShowGroupMenu adds. With one,
    // panelTarget may receive a reference, which is released once the menu is done.
    HMENU menu = tile ? ChildContextMenu(*tile->wrapper, client, &panelTarget) : CreatePopupMenu();
    ShowGroupMenu(menu, client, MenuNames("tp", "tpempty", tile != nullptr), panelTarget);
    if (panelTarget)
        panelTarget->Release();
}

void CTilePanel::Impl::ShowIconMenu(POINT client, int part)
{
    const tilelayout::Hit hit = HitTest(client);
    SetHover(part, hit.index);
    CTileInfoPtr tile = GetTile(hit.index);
    // Without a tile this asks for the menu of a collapsed one.
    ShowGroupMenu(CreatePopupMenu(), client, {tilelayout::IconMenuName(tile && tile->wrapper->IsExpanded())}, nullptr);
}

void CTilePanel::Impl::ShowIconMenuAt(int x, int y)
{
    // Called by CToggleMode for a click on the icon, hence part 1.
    ShowIconMenu(POINT{x, y}, 1);
}

// ---------------------------------------------------------------- commands

void CTilePanel::Impl::OnNewPanel()
{
    if (!m_manager)
        return;
    CPanelWrapperPtr wrapper = m_manager->NewPanel(m_hWnd, m_pelmora.Get(), static_cast<IPanelParent*>(m_owner));
    if (!wrapper)
        return;
    // The new panel goes right below the hovered tile: index 2 gives position 3, so the hovered
    // tile keeps its own index. Without a current tile it goes to the top.
    const size_t at = Current() ? static_cast<size_t>(m_hoverIndex) + 1 : 0;
    InsertTile(at, NewTile(wrapper));
    if (!Current() && m_hoverIndex != -1)
        ++m_hoverIndex;
    ArrangePanels();
    Save();
}

void CTilePanel::Impl::OnShowTitle()
{
    if (CTileInfoPtr t = Current()) {
        t->wrapper->ShowCaption(!t->wrapper->IsCaptionVisible());
        ArrangePanels();
        Save();
    }
}

void CTilePanel::Impl::OnUpdateShowTitle(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    // Only for an expanded child: hiding the strip of a collapsed one would leave nothing to click
    // to open it again.
    ui.SetEnabled(t && t->wrapper->IsExpanded());
    ui.SetChecked(t && t->wrapper->IsCaptionVisible());
}

void CTilePanel::Impl::OnUpdateRenamePanel(const pm::CUpdateUIPtr& ui)
{
    ui.SetEnabled(Current() != nullptr);
}

void CTilePanel::Impl::OnAutoFit()
{
    if (CTileInfoPtr t = Current()) {
        t->wrapper->SetAutoFit(!t->wrapper->AutoFit());
        ArrangePanels();
        Save();
    }
}

void CTilePanel::Impl::OnUpdateAutoFit(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && t->wrapper->GetPolicy(PP_ALLOW_CHANGE_HEIGHT));
    ui.SetChecked(t && t->wrapper->AutoFit());
}

void CTilePanel::Impl::OnTogglePanel()
{
    if (CTileInfoPtr t = Current()) {
        // No arranging or saving here, as CollapseTile and ExpandTile are left to do the whole
        // change.
        if (t->wrapper->IsExpanded())
            CollapseTile(m_hoverIndex);
        else
            ExpandTile(m_hoverIndex);
    }
}

void CTilePanel::Impl::OnUpdateTogglePanel(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && t->wrapper->GetPolicy(PP_ALLOW_COLLAPSE));
}

void CTilePanel::Impl::OnUpdateRemovePanel(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    // Either flag alone is enough to disable removal.
    ui.SetEnabled(t && (t->wrapper->GetClassFlags() & (PF_OBLIGATORY_PANEL | PF_HIDDEN_PANEL)) == 0);
}

void CTilePanel::Impl::OnUpdatePanelProperties(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && t->wrapper->HasProperties());
}

void CTilePanel::Impl::OnExpand()
{
    if (Current())
        ExpandTile(m_hoverIndex);
}

void CTilePanel::Impl::OnUpdateExpand(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    // Expanding needs no policy, while collapsing also asks for PP_ALLOW_COLLAPSE.
    ui.SetEnabled(t && !t->wrapper->IsExpanded());
}

void CTilePanel::Impl::OnCollapse()
{
    if (Current())
        CollapseTile(m_hoverIndex);
}

void CTilePanel::Impl::OnUpdateCollapse(const pm::CUpdateUIPtr& ui)
{
    CTileInfoPtr t = Current();
    ui.SetEnabled(t && t->wrapper->IsExpanded() && t->wrapper->GetPolicy(PP_ALLOW_COLLAPSE));
}

void CTilePanel::Impl::OnMoveUp()
{
    // The first tile asks for position -1 here; the result of MoveTile decides, and when it is
    // false nothing is arranged or saved.
    if (!MoveTile(m_hoverIndex, m_hoverIndex - 1))
        return;
    ArrangePanels();
    Save();
}

void CTilePanel::Impl::OnUpdateMoveUp(const pm::CUpdateUIPtr& ui)
{
    const int i = m_hoverIndex;
    const int n = static_cast<int>(m_tiles.size());
    // Moving up also pushes the tile above down, so both have to allow it. The range tests come
    // first and guard both list accesses.
    ui.SetEnabled(i > 0 && i < n && m_tiles[i]->wrapper->GetPolicy(PP_ALLOW_MOVE) &&
                  m_tiles[i - 1]->wrapper->GetPolicy(PP_ALLOW_MOVE));
}

void CTilePanel::Impl::OnMoveDown()
{
    if (!MoveTile(m_hoverIndex, m_hoverIndex + 1))
        return;
    ArrangePanels();
    Save();
}

void CTilePanel::Impl::OnUpdateMoveDown(const pm::CUpdateUIPtr& ui)
{
    const int i = m_hoverIndex;
    // With 3 tiles, index 2 fails because 3 is not below 3, and -1 fails the first test, so the
    // list is read only at a valid index.
    ui.SetEnabled(i >= 0 && i + 1 < static_cast<int>(m_tiles.size()) &&
                  m_tiles[i]->wrapper->GetPolicy(PP_ALLOW_MOVE));
}
