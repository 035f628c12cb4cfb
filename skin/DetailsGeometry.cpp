/*
 * Works out, without changing a window, where a details window goes, how large it is, how it
 * animates and which edge a point is on. A caller takes an origin, asks OpensRight for the side
 * and passes both to Placement; the same side then picks the slide direction in AnimationFlags.
 */
#include "DetailsGeometry.h"
#include <pmutils/Display.h>
#include <algorithm>

namespace details {

SIZE OuterSize(SIZE interior, int margin, int closeHeight, int captionHeight)
{
    SIZE s;
    s.cx = interior.cx + 2 * margin;
    s.cy = interior.cy + 2 * margin + std::max(closeHeight, captionHeight) + 2;
    return s;
}

RECT Placement(POINT origin, SIZE size, bool side, const RECT& screen, int margin, int offset)
{
    RECT r;
    r.top = std::max<LONG>(origin.y - margin, screen.top + offset);
    r.bottom = r.top + size.cy;
    // On a screen from 0 to 768, a top of 496 and a height of 300 would end at 796, so the window
    // moves up to 468.
    if (r.bottom > screen.bottom) {
        r.bottom = screen.bottom;
        r.top = screen.bottom - size.cy;
    }
    if (r.top < screen.top) r.top = screen.top;
    if (side) {
        r.left = origin.x + offset;
        r.right = r.left + size.cx;
    } else {
        r.right = origin.x - offset;
        r.left = r.right - size.cx;
    }
    return r;
}

bool OpensRight(POINT origin, int screenEdge, const RECT& screen)
{
    if (screenEdge == 2) return origin.x < (screen.left + screen.right) / 2;
    return screenEdge == 0;
}

POINT AreaOrigin(const RECT& area, int screenEdge, const RECT& screen)
{
    bool right;
    if (screenEdge == 2)
        right = (area.left + area.right) / 2 < (screen.left + screen.right) / 2;
    else
        right = screenEdge == 0;
    POINT p;
    p.x = right ? area.right : area.left;
    p.y = area.top + (area.bottom - area.top) / 2;
    return p;
}

DWORD AnimationFlags(int mode, bool show, bool rightSide, bool blendAvailable)
{
    DWORD flags = 0;
    // Showing on the right and hiding on the left both slide rightwards; the other two cases slide
    // leftwards.
    if (mode == 1)
        flags = AW_SLIDE | ((show == rightSide) ? AW_HOR_POSITIVE : AW_HOR_NEGATIVE);
    else if (mode == 2 && blendAvailable)
        flags = AW_BLEND;
    else
        return 0;
    if (!show) flags |= AW_HIDE;
    return flags;
}

int EdgeAt(const RECT& client, POINT p)
{
    RECT c = client;
    c.bottom -= 1;
    POINT tl = {c.left, c.top}, tr = {c.right, c.top}, br = {c.right, c.bottom}, bl = {c.left, c.bottom};
    const POINT segments[4][2] = {{tl, tr}, {tr, br}, {bl, br}, {tl, bl}};
    // Near a corner the first match wins, so the top right corner counts as top.
    for (int i = 0; i < 4; ++i)
        if (DistanceFromSegment(segments[i][0], segments[i][1], p) <= 3.0) return i + 1;
    return 0;
}

}  // namespace details
