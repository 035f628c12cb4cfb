#include "TilePanelImpl.h"
#include <pmutils/Log.h>
#include "PanelsManager.h"
#include "XmlNode.h"

using namespace tilepanel;

// ---------------------------------------------------------------- drop target

DWORD CTilePanel::Impl::DropEffect(DWORD keys, POINT point)
{
    std::vector<RECT> rects;
    for (const CTileInfoPtr& t : m_tiles)
        rects.push_back(t->tileRect);
    if (tilelayout::IsDropInPlace(m_dragIndex, tilelayout::DropIndex(rects, point)))
        return DROPEFFECT_NONE;
    // A group never goes into itself or one of its own descendants.
    HWND dragged = DraggedPanelWindow();
    if (dragged && (dragged == m_hWnd || IsChild(dragged, m_hWnd)))
        return DROPEFFECT_NONE;
    return (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DWORD CTilePanel::Impl::OnDragEnter(IDataObject* data, DWORD keys, POINT point, DWORD)
{
    if (Setting(LOCK_WINDOW) != 0 || !HasPanelDragData(data))
        return DROPEFFECT_NONE;
    LockWindowUpdate(m_hWnd);
    RECT client;
    GetClientRect(m_hWnd, &client);
    m_marker = CDragIndicator::Create(client.right);
    std::vector<RECT> rects;
    for (const CTileInfoPtr& t : m_tiles)
        rects.push_back(t->tileRect);
    m_marker->Draw(m_hWnd, tilelayout::DropY(rects, tilelayout::DropIndex(rects, point)));
    return DropEffect(keys, point);
}

DWORD CTilePanel::Impl::OnDragOver(DWORD keys, POINT point, DWORD)
{
    if (Setting(LOCK_WINDOW) != 0 || !m_marker)
        return DROPEFFECT_NONE;
    std::vector<RECT> rects;
    for (const CTileInfoPtr& t : m_tiles)
        rects.push_back(t->tileRect);
    m_marker->MoveTo(m_hWnd, tilelayout::DropY(rects, tilelayout::DropIndex(rects, point)));
    return DropEffect(keys, point);
}

void CTilePanel::Impl::OnDragLeave()
{
    if (m_marker) {
        m_marker->Erase(m_hWnd);
        m_marker.reset();
        LockWindowUpdate(nullptr);
    }
}

DWORD CTilePanel::Impl::OnDrop(IDataObject* data, DWORD keys, POINT point, DWORD)
{
    std::string text;
    if (!ReadPanelDragData(data, text)) {
        OnDragLeave();
        return DROPEFFECT_NONE;
    }
    OnDragLeave();
    // The checks of the drag are made again: the drop may come without them.
    if (Setting(LOCK_WINDOW) != 0)
        return DROPEFFECT_NONE;
    const DWORD effect = DropEffect(keys, point);
    if (effect == DROPEFFECT_NONE)
        return DROPEFFECT_NONE;
    CXMLFile document;
    IXmlElementPtr panel = ParsePanelDragText(text, document);
    if (!panel || !m_manager)
        return DROPEFFECT_NONE;
    std::vector<RECT> rects;
    for (const CTileInfoPtr& t : m_tiles)
        rects.push_back(t->tileRect);
    const int index = tilelayout::DropIndex(rects, point);
    const std::string className = panel->getAttrDefA("class", "");
    pm::CXmlNodePtr node = CreateXmlNodePtr(panel);
    CPanelWrapperPtr wrapper = m_manager->CreatePanelEx(m_hWnd, m_pelmora.Get(), static_cast<IPanelParent*>(m_owner),
                                                        className, nullptr, node.get());
    if (!wrapper)
        return DROPEFFECT_NONE;
    InsertTile(index, NewTile(wrapper));
    Arrange(true);
    SetHover(2, index);
    Save();
    return effect;
}

