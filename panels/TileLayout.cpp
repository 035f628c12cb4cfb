/*
 * Computes where the tiles of a vertical column go, how tall they are together, and what lies
 * under a point. The functions keep no state: callers pass in tiles, metrics and scroll position
 * and get rectangles or indexes back. Layout, StretchShare and FitHeight add up the same margins,
 * caption heights and border pixels, so a change to one of them has to be carried into the others.
 */
#include "TileLayout.h"
#include <algorithm>

namespace tilelayout {

// At the left screen edge the side margins swap: with left 5 and right 2, the inner left margin
// becomes 2 and the inner right one 5.
int InnerLeft(const Metrics& m)
{
    return m.leftEdge ? m.right : m.left;
}

int InnerRight(const Metrics& m)
{
    return m.leftEdge ? m.left : m.right;
}

// The 2 is the one-pixel inset on each side that Layout gives an expanded tile with a caption. A
// client width of 200 with margins 5 and 2 leaves 191.
int ContentWidth(const Metrics& m, int clientWidth)
{
    return clientWidth - m.left - m.right - 2;
}

namespace {

int UsedHeight(const Tile& t)
{
    // A tile without a caption cannot be folded away, so its height counts whatever its expanded
    // flag says.
    return (!t.captionVisible || t.expanded) ? t.height : 0;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Divides what the captions, margins and fixed tiles leave over among the stretching tiles. With
// caption 20, top 3, bottom 2, height 400 and two captioned tiles, one fixed at 100, the other
// gets 400 - (44 + 10 + 100) = 246. The result can be negative in a small window; Layout then
// falls back on the tile's minimum.
int StretchShare(const std::vector<Tile>& tiles, const Metrics& m, int clientHeight)
{
    int captions = 0, stretching = 0, fixed = 0;
    for (const Tile& t : tiles) {
        if (t.captionVisible)
            ++captions;
        if (t.stretch)
            ++stretching;
        else
            fixed += UsedHeight(t);
    }
    if (stretching == 0)
        return 0;
    const int n = static_cast<int>(tiles.size());
    return (clientHeight - ((m.caption + 2) * captions + (m.top + m.bottom) * n + fixed)) / stretching;
}

std::vector<Placed> Layout(const std::vector<Tile>& tiles, const Metrics& m, int clientWidth, int clientHeight,
                           int scroll)
{
    const int share = StretchShare(tiles, m, clientHeight);
    const int left = InnerLeft(m);
    const int right = clientWidth - InnerRight(m);
    std::vector<Placed> out;
    out.reserve(tiles.size());
    int y = 0;
    for (const Tile& t : tiles) {
        const int height = t.stretch ? std::max(share, t.minHeight) : UsedHeight(t);
        Placed p;
        p.tile = RECT{left, y, right, y};
        // Taken while the tile still has no height, so a collapsed tile ends up with an empty
        // panel rectangle.
        p.panel = p.tile;
        if (t.captionVisible && t.expanded) {
            p.panel.left += 1;
            p.panel.right -= 1;
            p.panel.top += m.caption + m.top + 1;
            p.panel.bottom = p.panel.top + height;
            p.tile.bottom = p.panel.bottom + 1;
        } else if (t.captionVisible) {
            p.tile.bottom += m.caption + m.top;
        } else {
            p.tile.bottom += m.top + height;
            // Copied before the bottom margin is added below, so the panel stops short of that
            // margin.
            p.panel = p.tile;
            p.panel.top = p.tile.top + m.top;
        }
        p.tile.bottom += m.bottom;
        // The running position is saved before scrolling is applied; otherwise the scroll offset
        // would add up from tile to tile.
        y = p.tile.bottom;
        p.tile.top -= scroll;
        p.tile.bottom -= scroll;
        p.panel.top -= scroll;
        p.panel.bottom -= scroll;
        out.push_back(p);
    }
    return out;
}

int FirstChangedTop(const std::vector<Placed>& before, const std::vector<Placed>& after)
{
    for (size_t i = 0; i < after.size(); ++i) {
        // Only the outer tile rectangles are compared; a tile past the end of the old list counts
        // as changed.
        if (i >= before.size() || !SameRect(before[i].tile, after[i].tile))
            return after[i].tile.top;
    }
    return -1;
}

int FitHeight(const std::vector<Tile>& tiles, const Metrics& m, int hintFitHeight)
{
    if (tiles.empty())
        return hintFitHeight + m.bottom + m.top;
    int sum = 0;
    for (const Tile& t : tiles) {
        // A stretching tile counts with its minimum, since its share depends on a client height
        // not known here.
        const int e = t.stretch ? t.minHeight : t.height;
        if (t.captionVisible && t.expanded)
            sum += m.top + m.caption + e + 2;
        else if (t.captionVisible)
            sum += m.top + m.caption;
        else
            sum += m.top + e;
        sum += m.bottom;
    }
    return sum;
}

int MaxScroll(int fitHeight, int clientHeight)
{
    // Content of 500 in a client of 300 can scroll by 200; content that fits gives 0.
    return std::max(0, fitHeight - clientHeight);
}

int ClampScroll(int position, int maxScroll)
{
    if (position <= 0)
        return 0;
    if (position >= maxScroll)
        return maxScroll;
    return position;
}

Hit HitTest(POINT pt, const std::vector<HitTile>& tiles, const Metrics& m, int clientWidth, bool canResizeBar,
            bool locked)
{
    Hit hit;
    const bool outer = m.leftEdge ? pt.x > clientWidth - m.left : pt.x < m.left;
    if (outer) {
        if (canResizeBar)
            hit.kind = kHitResize;
        return hit;
    }
    const bool inColumn = InnerLeft(m) <= pt.x && pt.x <= clientWidth - InnerRight(m);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const HitTile& t = tiles[i];
        // Only the index is noted and the search goes on, because the caption and height checks
        // may still give the hit a kind.
        if (PtInRect(&t.tile, pt))
            hit.index = static_cast<int>(i);
        const RECT band{t.tile.left, t.tile.top, t.tile.right, t.tile.top + m.caption};
        if (t.captionVisible && PtInRect(&band, pt)) {
            hit.index = static_cast<int>(i);
            hit.part = PtInRect(&t.icon, pt) ? 1 : 0;
            hit.kind = kHitToggle;
            return hit;
        }
        // The grip for changing the height runs from the tile's bottom margin into the top margin
        // of the next. With a tile bottom of 127, bottom margin 2 and top margin 3 it covers y 125
        // to 130. Tiles are tested in order, so the upper tile wins there over the next one's
        // caption.
        if (t.expanded && t.allowChangeHeight && inColumn && t.tile.bottom - m.bottom <= pt.y &&
            pt.y <= t.tile.bottom + m.top && !locked) {
            hit.index = static_cast<int>(i);
            hit.kind = kHitSetHeight;
            return hit;
        }
    }
    return hit;
}

int DropIndex(const std::vector<RECT>& tiles, POINT point)
{
    for (size_t i = 0; i < tiles.size(); ++i) {
        // The lower half of a tile means the place after it: for tile 1 from 100 to 200, y 150
        // gives 1 and y 151 gives 2.
        if (PtInRect(&tiles[i], point))
            return static_cast<int>(i) + (point.y > (tiles[i].top + tiles[i].bottom) / 2 ? 1 : 0);
    }
    return static_cast<int>(tiles.size());
}

int DropY(const std::vector<RECT>& tiles, int index)
{
    if (tiles.empty())
        return 0;
    if (index >= 0 && index < static_cast<int>(tiles.size()))
        return tiles[index].top;
    // An index equal to the count, meaning a drop at the end, gives the bottom of the last tile.
    return tiles.back().bottom;
}

bool IsDropInPlace(int dragIndex, int dropIndex)
{
    // Putting child 2 at place 2 or 3 leaves the order as it was. The test for -1 is needed
    // because without a dragged child, place 0 would match dragIndex + 1.
    return dragIndex != -1 && (dropIndex == dragIndex || dropIndex == dragIndex + 1);
}

RECT IconRect(const RECT& c, int cx, int cy, int topMargin, int rightMargin, bool* rightAligned)
{
    // A margin below 1 is a negated offset from the left. For a row from 10 to 110 and an icon 16
    // wide, -4 puts the icon at 14 and 4 puts it at 90.
    const int left = rightMargin < 1 ? c.left - rightMargin : c.right - rightMargin - cx;
    const int top = c.top + topMargin;
    if (rightAligned)
        *rightAligned = rightMargin >= 1;
    return RECT{left, top, left + cx, top + cy};
}

int DraggedHeight(int startHeight, int startY, int y)
{
    // Dragging from y 300 to 340 turns a height of 100 into 140; going up to 150 would give -50
    // and is held at 0.
    return std::max(0, startHeight + y - startY);
}

std::vector<std::string> ContextMenuNames(bool onChild, bool parentGroupMenu, bool autoHide)
{
    return ContextMenuNames("tp", "tpempty", onChild, parentGroupMenu, autoHide);
}

std::vector<std::string> ContextMenuNames(const char* childMenu, const char* emptyMenu, bool onChild,
                                          bool parentGroupMenu, bool autoHide)
{
    std::vector<std::string> names;
    // The order is fixed: the tile's own menu, the parent group's if there is one, then one of the
    // two general menus.
    names.push_back(onChild ? childMenu : emptyMenu);
    if (parentGroupMenu)
        names.push_back("group");
    names.push_back(autoHide ? "pelmora1" : "pelmora2");
    return names;
}

const char* IconMenuName(bool expanded)
{
    return expanded ? "tpaneliconmenu_expanded" : "tpaneliconmenu_collapsed";
}

}  // namespace tilelayout
