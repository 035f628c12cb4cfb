/*
 * Turns a point of the window into an insertion index and a y position, and inserts a dropped
 * wrapper as a new tile; the geometry is left to tilelayout, which gets a new copy of the tile
 * rectangles each time.
 */
#include "TilePanelImpl.h"
#include <pmutils/Log.h>
#include "PanelsManager.h"
#include "XmlNode.h"

using namespace tilepanel;

// ---------------------------------------------------------------- drop target

std::vector<RECT> CTilePanel::Impl::TileRects() const
{
    std::vector<RECT> rects;
    for (const CTileInfoPtr& t : m_tiles)
        rects.push_back(t->tileRect);
    return rects;
}

int CTilePanel::Impl::DropIndexAt(POINT client)
{
    return tilelayout::DropIndex(TileRects(), client);
}

int CTilePanel::Impl::DropYOf(int index)
{
    return tilelayout::DropY(TileRects(), index);
}

void CTilePanel::Impl::InsertDropped(const CPanelWrapperPtr& wrapper, int index)
{
    // The tile enters the list before the layout runs and before Save, so both work on the list
    // that includes it.
    InsertTile(index, NewTile(wrapper));
    Arrange(true);
    SetHover(2, index);
    Save();
}
