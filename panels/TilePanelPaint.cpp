/*
 * Paints the group window from back to front: the background band of each tile with its caption,
 * then the empty area below the last tile, then the child windows. Window painting enters at
 * OnPaint, which goes through a buffer to Paint; PaintBand paints a horizontal slice into a given
 * context. Captions are kept as pictures on their tiles and copied while their keys stay equal.
 * DrawBackground and DrawHintBackground let a child or the hint draw the piece of group background
 * that lies behind it, using the same fill as Paint so that the two join without a seam.
 */
#include "TilePanelImpl.h"
#include <pmutils/Log.h>
#include <algorithm>
#include "CaptionIcons.h"
#include "GraphicsPtr.h"
#include "PaintBuffer.h"
#include "SkinsManager.h"

using namespace tilepanel;

// The skin image is laid out over skinRect, and target names the part to be drawn. Callers
// therefore pass the whole band or client area as skinRect even for a small target. Without a skin
// or a matching element nothing is drawn.
void CTilePanel::Impl::FillGroupBackground(IGraphics* graphics, const RECT& skinRect, const RECT& target, int state)
{
    pm::CSkinElementPtr element =
        m_skins ? m_skins.Get(Setting(SCREEN_EDGE) != 0 ? seBackground : seMirroredBackground, state)
                : pm::CSkinElementPtr();
    if (element)
        element.FillEx(graphics, skinRect, target);
}

void CTilePanel::Impl::DrawBackground(IGraphics* graphics, int cookie, const RECT* rect)
{
    const int index = IndexOfCookie(cookie);
    if (!m_created || index < 0 || !graphics)
        return;
    CTileInfoPtr t = m_tiles[index];
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The band is moved to y 0 here, so the offsets below count from the top of the tile, not of
    // the window. With tileRect.top 100, panelRect.top 125 and panelRect.left 6, dx is 6 and dy is
    // 25, and a child area {0, 0, 50, 40} becomes {6, 25, 56, 65} within the band.
    const RECT skinRect = {0, 0, client.right, t->tileRect.bottom - t->tileRect.top};
    RECT target;
    if (rect) {
        target = *rect;
    } else {
        target = RECT{0, 0, 0, 0};
        // A null rect stands for the whole client area of the child; without a child window the
        // target stays empty.
        if (HWND child = t->wrapper->GetHwnd())
            GetClientRect(child, &target);
    }
    const int dx = t->panelRect.left, dy = t->panelRect.top - t->tileRect.top;
    OffsetRect(&target, dx, dy);
    CGraphicsShift shift(graphics, dx, dy);
    // The state follows the same hover test as in Paint; if they differed, the child would stand
    // out from its band.
    FillGroupBackground(graphics, skinRect, target, index == m_hoverIndex ? Hover : Normal);
}

void CTilePanel::Impl::DrawHintBackground(ITextOutput*, IGraphics* graphics)
{
    HWND hint = GetHintWindow();
    if (!hint || !graphics || !m_hWnd)
        return;
    RECT client, target;
    GetClientRect(m_hWnd, &client);
    GetWindowRect(hint, &target);
    // A RECT is passed as two points, which turns the hint's screen rectangle into coordinates of
    // the group window.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&target), 2);
    CGraphicsShift shift(graphics, target.left, target.top);
    FillGroupBackground(graphics, client, target, Normal);
}

// ---------------------------------------------------------------- painting

// What a caption strip is painted from: equal keys paint equal pixels.
struct CCaptionKey {
    // The band's size and the caption's top within it count because the caption's background is a
    // slice of a skin image laid out over the whole band.
    int bandWidth, bandHeight, top, height;
    std::string title;
    bool expanded, hovered;
    int hoverPart, edge;
    bool icons;
    unsigned skin;
    // Whatever else the drawing comes to depend on needs a field here and a term in this
    // comparison, or an outdated picture would go on being copied.
    bool operator==(const CCaptionKey& o) const
    {
        return bandWidth == o.bandWidth && bandHeight == o.bandHeight && top == o.top && height == o.height &&
               title == o.title && expanded == o.expanded && hovered == o.hovered && hoverPart == o.hoverPart &&
               edge == o.edge && icons == o.icons && skin == o.skin;
    }
};

struct CCaptionPicture {
    CCaptionPicture(const CCaptionKey& k, int width, int height) : key(k), buffer(width, height) {}
    CCaptionKey key;
    CPaintBuffer buffer;
};

// A caption strip is painted once over its band's background and copied from
// then on, until anything it is painted from changes (its size, text, state,
// the skin). A hollow caption shows what lies under the group and is always
// painted afresh.
void CTilePanel::Impl::DrawCaption(IGraphics* graphics, HDC dc, const RECT& clip, CTileInfo& tile, bool hovered)
{
    const tilelayout::Metrics m = Metrics();
    const RECT band = Band(m_hWnd, tile.tileRect);
    RECT caption = tile.tileRect;
    caption.top += m.top;
    caption.bottom = caption.top + m.caption;
    const bool expanded = tile.wrapper->IsExpanded();
    pm::CSkinElementPtr element = m_skins.Get(expanded ? seCaption : seCollapsedCaption, hovered ? Hover : Normal);
    const int width = caption.right - caption.left, height = caption.bottom - caption.top;
    // These cases draw straight to the graphics and drop the stored picture, so no buffer is held
    // while it is not in use.
    if (!dc || !element || element.IsHollow() || width <= 0 || height <= 0) {
        tile.captionPicture.reset();
        DrawCaptionParts(graphics, tile, hovered);
        return;
    }
    std::string title = tile.wrapper->GetCaption();
    if (m_callback)
        m_callback->DecorateCaption(title);
    // The top is taken relative to the band, so scrolling keeps the key equal: a tile at y 100
    // with a top margin of 2 gives 2, and still gives 2 when it moves to y 60. The hover part is
    // -1 for a tile that is not hovered, so pointer moves elsewhere do not repaint its caption.
    // The title is the decorated one, so a changed decoration counts too.
    const CCaptionKey key = {band.right - band.left, band.bottom - band.top, caption.top - band.top, height, title,
                             expanded, hovered, hovered ? m_hoverPart : -1, Setting(SCREEN_EDGE) != 0,
                             ArePanelIconsEnabled(m_settings.get()), SkinGeneration()};
    std::shared_ptr<CCaptionPicture>& picture = tile.captionPicture;
    if (!picture || !(picture->key == key)) {
        picture = std::make_shared<CCaptionPicture>(key, width, height);
        IGraphics* g = nullptr;
        // The picture is already stored on the tile with its new key. It has to be reset on
        // failure, or the next paint would find an equal key and copy an unpainted buffer.
        if (!picture->buffer.IsValid() || !m_pelmora ||
            FAILED(m_pelmora->CreateGraphics(static_cast<INT>(reinterpret_cast<INT_PTR>(picture->buffer.DC())), &g)) ||
            !g) {
            picture.reset();
            DrawCaptionParts(graphics, tile, hovered);
            return;
        }
        pm::CGraphicsPtr strip = pm::CGraphicsPtr::Adopt(g);
        // Painted where it lies in the group, moved onto the strip.
        if (Gdiplus::Graphics* sg = pm::GetGdiGraphics(strip.get()))
            sg->TranslateTransform(static_cast<Gdiplus::REAL>(-caption.left), static_cast<Gdiplus::REAL>(-caption.top));
        // The background goes first because the caption is drawn over it. The band is the skin
        // rectangle and the caption the target, so the strip carries the same slice as the band
        // around it.
        FillGroupBackground(strip.get(), band, caption, hovered ? Hover : Normal);
        DrawCaptionParts(strip.get(), tile, hovered);
        if (Gdiplus::Graphics* sg = pm::GetGdiGraphics(strip.get()))
            sg->Flush(Gdiplus::FlushIntentionSync);
    }
    // The target's pending GDI+ drawing, such as the band background filled just before, has to
    // land before the GDI copy below; otherwise it could come out on top of the caption.
    if (Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics))
        g->Flush(Gdiplus::FlushIntentionSync);
    RECT part;
    // BitBlt does not obey the clip set on the GDI+ object, so the copy is cut to the clip by
    // hand. For a caption from y 102 to 122 and a clip starting at 110, 12 rows are copied,
    // starting at row 8 of the strip.
    if (IntersectRect(&part, &caption, &clip))
        BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, picture->buffer.DC(),
               part.left - caption.left, part.top - caption.top, SRCCOPY);
}

void CTilePanel::Impl::DrawCaptionParts(IGraphics* graphics, CTileInfo& tile, bool hovered)
{
    const tilelayout::Metrics m = Metrics();
    RECT caption = tile.tileRect;
    caption.top += m.top;
    caption.bottom = caption.top + m.caption;
    const bool expanded = tile.wrapper->IsExpanded();
    const int state = hovered ? Hover : Normal;
    pm::CSkinElementPtr element = m_skins.Get(expanded ? seCaption : seCollapsedCaption, state);
    if (!element)
        return;
    element.DrawRect(graphics, caption, m_parent.Get(), m_cookie);
    std::string title = tile.wrapper->GetCaption();
    if (m_callback)
        m_callback->DecorateCaption(title);
    // Two skin elements are in play: the one drawn above follows the hover of the whole tile,
    // while the one for the content takes the hover state only when the pointer is on part 0. Part
    // 1 is passed on separately as 100 or -1.
    DrawCaptionContent(graphics, element,
                       m_skins.Get(expanded ? seCaption : seCollapsedCaption,
                                   hovered && m_hoverPart == 0 ? Hover : Normal),
                       *tile.wrapper, caption, hovered && m_hoverPart == 1 ? 100 : -1, title);
}

void CTilePanel::Impl::Paint(HDC dc, const RECT& clip)
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    pm::CGraphicsPtr graphics;
    if (m_pelmora) {
        IGraphics* g = nullptr;
        if (SUCCEEDED(m_pelmora->CreateGraphics(static_cast<INT>(reinterpret_cast<INT_PTR>(dc)), &g)) && g)
            graphics = pm::CGraphicsPtr::Adopt(g);
    }
    // Without graphics or a skin the clip gets the plain system face colour, and neither captions
    // nor children are drawn.
    if (!graphics || !m_skins) {
        FillRect(dc, &clip, GetSysColorBrush(COLOR_3DFACE));
        return;
    }
    Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics.get());
    if (g)
        g->SetClip(Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    int bottom = 0;
    if (m_created) {
        for (size_t i = 0; i < m_tiles.size(); ++i) {
            CTileInfo& t = *m_tiles[i];
            const RECT band = Band(m_hWnd, t.tileRect);
            // Recorded before the clip test, so that the area below the tiles starts at the right
            // place even when the last tile is skipped.
            bottom = t.tileRect.bottom;
            if (!Meets(band, clip))
                continue;
            const RECT& p = t.panelRect;
            // The child covers this area itself, so the band is not painted beneath it. The
            // exclusions add up from tile to tile until the clip is set anew after the loop.
            if (g && p.bottom > p.top)
                g->ExcludeClip(Gdiplus::Rect(p.left, p.top, p.right - p.left, p.bottom - p.top));
            const bool hovered = static_cast<int>(i) == m_hoverIndex;
            FillGroupBackground(graphics.get(), band, band, hovered ? Hover : Normal);
            if (t.wrapper->IsCaptionVisible())
                DrawCaption(graphics.get(), dc, clip, t, hovered);
        }
    }
    // With no tiles, or before creation is complete, bottom is 0 and the whole client area counts
    // as empty. The maximum keeps the top at 0 when the last tile has been scrolled above the
    // window.
    RECT rest = {0, std::max<LONG>(0, bottom), client.right, client.bottom};
    if (g)
        g->SetClip(Gdiplus::Rect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    if (rest.bottom > rest.top) {
        pm::CSkinElementPtr empty =
            m_skins.Get(Setting(SCREEN_EDGE) != 0 ? seEmptyBackground : seMirroredEmptyBackground, Normal);
        if (empty)
            empty.Fill(graphics.get(), rest);
    }
    // The GDI+ object is let go before the children draw into the same device context, so its
    // output does not mix with theirs.
    graphics.reset();
    if (!m_created)
        return;
    // The children paint themselves into the same picture (the animation captures it).
    for (const CTileInfoPtr& t : m_tiles) {
        HWND child = t->wrapper->GetHwnd();
        const RECT& p = t->panelRect;
        // A child is left out when its panel area has no height or its band lies outside the clip.
        if (!child || p.bottom <= p.top || !Meets(Band(m_hWnd, t->tileRect), clip))
            continue;
        PrintChildWindow(dc, child, p);
    }
}

void CTilePanel::Impl::PaintBand(HDC dc, int top, int bottom)
{
    RECT client;
    GetClientRect(m_hWnd, &client);
    // The clip spans the full client width, as the bands do, so a caller gives only the vertical
    // range.
    Paint(dc, RECT{0, top, client.right, bottom});
}

void CTilePanel::Impl::OnPaint()
{
    // Only what was invalidated is painted (a hover change invalidates one band).
    PaintBuffered(m_hWnd, [this](HDC dc, const RECT& paint) { Paint(dc, paint); });
}
