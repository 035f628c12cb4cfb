/*
 * Draws the stack's window from skin elements: the panel background, the caption rows and the
 * shown child's picture. OnPaint hands the update rectangle to Paint, which composes everything in
 * a memory bitmap and copies it to the target in one step. DrawBackground is separate: it paints
 * behind one child, named by its cookie.
 */
#include "StackPanelImpl.h"
#include "GraphicsPtr.h"

using namespace stackpanel;

// ---------------------------------------------------------------- painting

void CStackPanel::Impl::DrawBackground(IGraphics* graphics, int cookie, const RECT* rect)
{
    CTileInfoPtr t = TileAt(IndexOfCookie(cookie));
    if (!m_created || !t || !graphics || !m_skins)
        return;
    // Without a rectangle from the caller the child's whole client area is filled; without a child
    // window either, the target stays empty.
    RECT target = {0, 0, 0, 0};
    if (rect)
        target = *rect;
    else if (HWND child = t->wrapper->GetHwnd())
        GetClientRect(child, &target);
    // Docked at the left edge the skin may have a mirrored look.
    pm::CSkinElementPtr element;
    if (Setting(SCREEN_EDGE) == 0) {
        element = m_skins.Get(seStackMirroredBackground, Normal);
        if (element && !element.IsDefined())
            element = pm::CSkinElementPtr();
    }
    // Reached with no element both when the stack is not at edge 0 and when the mirrored look is
    // absent or undefined.
    if (!element)
        element = m_skins.Get(seStackBackground, Normal);
    if (element)
        element.DrawRect(graphics, target, nullptr, 0);
}

void CStackPanel::Impl::DrawCaptionRow(IGraphics* graphics, const CTileInfo& tile, bool hovered, bool active)
{
    pm::CSkinElementPtr element =
        m_skins.Get(active ? seStackActiveCaption : seStackInactiveCaption, hovered ? Hover : Normal);
    if (!element)
        return;
    element.DrawRect(graphics, tile.captionRect, nullptr, 0);
    // The icon is highlighted only if the mouse is on this row and on its icon part; otherwise -1
    // is passed.
    DrawCaptionContent(graphics, element, element, *tile.wrapper, tile.captionRect,
                       hovered && m_hoverPart == 1 ? 100 : -1, tile.wrapper->GetCaption());
}

void CStackPanel::Impl::Paint(HDC dc, const RECT& clip)
{
    if (!m_created || clip.right <= 0 || clip.bottom <= 0)
        return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    HDC memory = CreateCompatibleDC(dc);
    // The bitmap starts at the client origin, not at the clip, so all drawing can use client
    // coordinates unshifted. A clip of {200, 100, 300, 150} makes a 300 x 150 bitmap, of which
    // only 100 x 50 is copied out.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, clip.right, clip.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    pm::CGraphicsPtr graphics;
    if (m_pelmora) {
        IGraphics* g = nullptr;
        if (SUCCEEDED(m_pelmora->CreateGraphics(static_cast<INT>(reinterpret_cast<INT_PTR>(memory)), &g)) && g)
            graphics = pm::CGraphicsPtr::Adopt(g);
    }
    if (graphics && m_skins) {
        if (pm::CSkinElementPtr panel = m_skins.Get(sePanel, Normal))
            panel.DrawRect(graphics.get(), client, m_parent.Get(), m_cookie);
        for (size_t i = 0; i < m_tiles.size(); ++i) {
            RECT both;
            if (IntersectRect(&both, &m_tiles[i]->captionRect, &clip))
                DrawCaptionRow(graphics.get(), *m_tiles[i], static_cast<int>(i) == m_hoverIndex,
                               static_cast<int>(i) == m_activeIndex);
        }
    } else {
        FillRect(memory, &clip, GetSysColorBrush(COLOR_3DFACE));
    }
    // The graphics object draws on the memory DC, so it is let go before the child prints there
    // and before the DC is deleted.
    graphics.reset();
    // The shown child paints itself into the same picture (the animation captures it).
    if (CTileInfoPtr active = TileAt(m_activeIndex)) {
        HWND child = active->wrapper->GetHwnd();
        const RECT& b = active->bodyRect;
        RECT both;
        if (child && b.bottom > b.top && IntersectRect(&both, &b, &clip))
            PrintChildWindow(memory, child, b);
    }
    BitBlt(dc, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top, memory, clip.left, clip.top,
           SRCCOPY);
    // A bitmap cannot be deleted properly while selected into a DC, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

void CStackPanel::Impl::OnPaint()
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even if Paint returns early; they validate the update region,
    // without which Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(m_hWnd, &ps);
    Paint(dc, ps.rcPaint);
    EndPaint(m_hWnd, &ps);
}
