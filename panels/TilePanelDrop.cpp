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

DWORD CTilePanel::Impl::OnDragEnter(IDataObject* data, DWORD keys, POINT point, DWORD)
{
    return DragEnterGroup(data, keys, point);
}

DWORD CTilePanel::Impl::OnDragOver(DWORD keys, POINT point, DWORD)
{
    return DragOverGroup(keys, point);
}

void CTilePanel::Impl::OnDragLeave()
{
    DragLeaveGroup();
}

DWORD CTilePanel::Impl::OnDrop(IDataObject* data, DWORD keys, POINT point, DWORD)
{
    DWORD effect = DROPEFFECT_NONE;
    int index = 0;
    CPanelWrapperPtr wrapper = DropIntoGroup(data, keys, point, &effect, &index);
    if (!wrapper)
        return DROPEFFECT_NONE;
    InsertTile(index, NewTile(wrapper));
    Arrange(true);
    SetHover(2, index);
    Save();
    return effect;
}
