/*
 * Stateless rectangle arithmetic for a floating popup: window, monitor and skin sizes come in as
 * arguments and nothing is kept between calls. The client area is split into the grip band and the
 * content area, and the panel and resize bars are laid out inside the content. HitTest turns a
 * point into the grip or a zone, ModeOfZone tells which corner that zone holds, and SpanRect
 * builds the resized rectangle, with SideCursor pinning one coordinate for the side zones. Right
 * and bottom edges are exclusive, as usual in Win32, so right minus left is the width.
 */
#include "PopupGeometry.h"
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace popupgeo {

int EffectiveAlpha(int alpha, bool boosted)
{
    // The clamp comes after the boost: 220 boosted gives 284 and is shown as 255, and a negative
    // alpha becomes 0.
    const int value = boosted ? alpha + 64 : alpha;
    return std::max(0, std::min(value, 255));
}

bool IsAwayFromScreenTop(const RECT& window, const RECT& monitor)
{
    return window.top - monitor.top > kNearDistance;
}

bool IsNearScreenRight(const RECT& window, const RECT& monitor)
{
    // The + 1 makes a gap of exactly 25 count as near. A window past the edge has a negative gap
    // and is near too.
    return monitor.right - window.right < kNearDistance + 1;
}

RECT ContentArea(const RECT& client, int gripHeight, bool awayFromTop)
{
    RECT r = client;
    if (awayFromTop)
        r.top += gripHeight;
    else
        r.bottom -= gripHeight;
    return r;
}

RECT GripRect(const RECT& client, const SIZE& grip, bool awayFromTop, bool nearRight)
{
    RECT r;
    // The band must be on the same side as in ContentArea, so both need the same awayFromTop, or
    // the grip would lie over the content.
    r.top = awayFromTop ? client.top : client.bottom - grip.cy;
    r.bottom = r.top + grip.cy;
    r.left = nearRight ? client.left : client.right - grip.cx;
    r.right = r.left + grip.cx;
    return r;
}

RECT PanelRect(const RECT& content, int thick)
{
    RECT r = content;
    InflateRect(&r, -2 * thick, -2 * thick);
    // Content from 0 to 10 with thickness 3 shrinks to a width of -2, so the panel becomes the
    // single pixel column from 5 to 6.
    if (r.right - r.left < 1) {
        r.left = (content.left + content.right) / 2;
        r.right = r.left + 1;
    }
    if (r.bottom - r.top < 1) {
        r.top = (content.top + content.bottom) / 2;
        r.bottom = r.top + 1;
    }
    return r;
}

POINT CornerOf(const RECT& rect, Corner corner)
{
    switch (corner) {
    case kTopLeft: return POINT{rect.left, rect.top};
    case kTopRight: return POINT{rect.right, rect.top};
    case kBottomRight: return POINT{rect.right, rect.bottom};
    default: return POINT{rect.left, rect.bottom};
    }
}

namespace {

RECT HorizontalBar(int x, int y, int a, int b, int thick)
{
    // Both ends are lengthened by half the thickness so that the two bars of a corner zone meet in
    // a full square. The halving drops the remainder: thickness 5 gives a bar 4 pixels high, and
    // thickness 1 an empty one, which PtInZone skips.
    const int h = thick / 2;
    return RECT{x + a - h, y - h, x + b + h, y + h};
}

RECT VerticalBar(int x, int y, int a, int b, int thick)
{
    const int h = thick / 2;
    return RECT{x - h, y + a - h, x + h, y + b + h};
}

}  // namespace

Zone ZoneRect(int zone, const RECT& content, int length, int thick)
{
    RECT f = content;
    // Bars are built around a centre line, so the lines move in by half the thickness to keep the
    // bars inside the content. With thickness 6 and content starting at 0, the left line is at 3
    // and its bar covers 0 to 6.
    InflateRect(&f, -(thick / 2), -(thick / 2));
    const int cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
    const int L = length, T = thick;
    Zone z = {{{0, 0, 0, 0}, {0, 0, 0, 0}}};
    switch (zone) {
    case 0:
        z.bars[0] = HorizontalBar(f.left, f.top, 0, L, T);
        z.bars[1] = VerticalBar(f.left, f.top, 0, L, T);
        break;
    case 1:
        z.bars[0] = HorizontalBar(f.right, f.top, -L, 0, T);
        z.bars[1] = VerticalBar(f.right, f.top, 0, L, T);
        break;
    case 2:
        z.bars[0] = HorizontalBar(f.right, f.bottom, -L, 0, T);
        z.bars[1] = VerticalBar(f.right, f.bottom, -L, 0, T);
        break;
    case 3:
        z.bars[0] = HorizontalBar(f.left, f.bottom, 0, L, T);
        z.bars[1] = VerticalBar(f.left, f.bottom, -L, 0, T);
        break;
    case 4: z.bars[0] = HorizontalBar(cx, f.top, -L / 2, L / 2, T); break;
    case 5: z.bars[0] = HorizontalBar(cx, f.bottom, -L / 2, L / 2, T); break;
    case 6: z.bars[0] = VerticalBar(f.left, cy, -L / 2, L / 2, T); break;
    case 7: z.bars[0] = VerticalBar(f.right, cy, -L / 2, L / 2, T); break;
    default: break;
    }
    return z;
}

bool PtInZone(const Zone& zone, POINT point)
{
    for (const RECT& bar : zone.bars) {
        // The unused second bar of a side zone is all zeros; without this test the slack would
        // turn it into an 8 by 8 square around the client origin that answers presses.
        if (IsRectEmpty(&bar))
            continue;
        RECT r = bar;
        InflateRect(&r, kHitSlack, kHitSlack);
        if (PtInRect(&r, point))
            return true;
    }
    return false;
}

ZoneMode ModeOfZone(int zone)
{
    // The rows must stay in the order of ZoneRect's cases. An index out of range gets row 0.
    static const ZoneMode modes[kZoneCount] = {
        {true, kBottomRight, kTopLeft, false, IDC_SIZENWSE},
        {true, kBottomLeft, kTopRight, false, IDC_SIZENESW},
        {true, kTopLeft, kBottomRight, false, IDC_SIZENWSE},
        {true, kTopRight, kBottomLeft, false, IDC_SIZENESW},
        {false, kBottomRight, kTopLeft, true, IDC_SIZENS},
        {false, kTopLeft, kBottomRight, true, IDC_SIZENS},
        {false, kBottomRight, kTopLeft, false, IDC_SIZEWE},
        {false, kTopLeft, kBottomRight, false, IDC_SIZEWE},
    };
    return modes[zone >= 0 && zone < kZoneCount ? zone : 0];
}

int HitTest(POINT point, bool isNear, bool locked, const RECT& grip, const RECT& content, int length, int thick)
{
    if (!isNear)
        return kHitNone;
    RECT g = grip;
    InflateRect(&g, kHitSlack, kHitSlack);
    if (PtInRect(&g, point))
        return kHitGrip;
    if (locked)
        return kHitNone;
    // Corners are tried before sides, so a corner wins where the bars of a small popup overlap.
    for (int zone = 0; zone < kZoneCount; ++zone)
        if (PtInZone(ZoneRect(zone, content, length, thick), point))
            return zone;
    return kHitNone;
}

POINT SnapPosition(POINT position, SIZE size, const RECT& m, bool alt)
{
    if (alt)
        return position;
    POINT p = position;
    // The distances below are absolute, so a popup slightly past an edge snaps back too. On a
    // monitor from 0 to 1920, a popup 300 wide at x 1600 ends 20 pixels short of the right edge
    // and moves to 1620.
    const int right = p.x + size.cx, bottom = p.y + size.cy;
    if (std::abs(m.top - p.y) < kSnapDistance)
        p.y = m.top;
    else if (std::abs(m.bottom - bottom) < kSnapDistance)
        p.y = m.bottom - size.cy;
    if (std::abs(m.left - p.x) < kSnapDistance)
        p.x = m.left;
    else if (std::abs(m.right - right) < kSnapDistance)
        p.x = m.right - size.cx;
    return p;
}

RECT AtLeastMinimum(const RECT& rect)
{
    RECT r = rect;
    if (r.right - r.left <= kMinSize)
        r.right = r.left + kMinSize;
    if (r.bottom - r.top <= kMinSize)
        r.bottom = r.top + kMinSize;
    return r;
}

RECT SpanRect(POINT fixed, POINT cursor)
{
    // Sorting the coordinates lets the cursor cross the fixed corner: the rectangle flips over
    // instead of getting a negative size.
    RECT r = {std::min(fixed.x, cursor.x), std::min(fixed.y, cursor.y), std::max(fixed.x, cursor.x),
              std::max(fixed.y, cursor.y)};
    return AtLeastMinimum(r);
}

POINT SideCursor(POINT moving, POINT cursor, bool vertical)
{
    // For the top side of a window from (100, 100) to (300, 200) and a cursor at (250, 80), this
    // gives (100, 80). Spanned with the fixed corner (300, 200), the width stays 200 and the
    // height becomes 120.
    POINT p = moving;
    if (vertical)
        p.y = cursor.y;
    else
        p.x = cursor.x;
    return p;
}

SIZE FirstSize(SIZE panel, int thick, int gripHeight)
{
    // The inverse of PanelRect and ContentArea: twice the thickness on two opposite sides makes
    // four. A 100 by 100 panel with thickness 3 and a grip 10 high needs 112 by 122.
    return SIZE{panel.cx + 4 * thick, panel.cy + 4 * thick + gripHeight};
}

Placement PlaceAtCascade(POINT cascade, SIZE size, SIZE screen)
{
    Placement p;
    p.rect = RECT{cascade.x, cascade.y, cascade.x + size.cx, cascade.y + size.cy};
    p.next = POINT{cascade.x + size.cx / 2, cascade.y + size.cy};
    if (p.next.y + 100 > screen.cy || p.next.x + 100 > screen.cx)
        p.next = kCascadeStart;
    return p;
}

POINT BringOntoMonitor(const RECT& w, const RECT& m)
{
    const int width = w.right - w.left, height = w.bottom - w.top;
    POINT p;
    // On a monitor from 0 to 1920, a window from 2000 to 2300 moves to 1620 and one from -500 to
    // -200 moves to 0.
    p.x = m.right < w.right ? m.right - width : std::max(w.left, m.left);
    p.y = m.bottom < w.bottom ? m.bottom - height : std::max(w.top, m.top);
    return p;
}

namespace {

long long Overlap(const RECT& a, const RECT& b)
{
    RECT both;
    if (!IntersectRect(&both, &a, &b))
        return 0;
    // Widened before the multiplication so that a large area does not overflow an int.
    return static_cast<long long>(both.right - both.left) * (both.bottom - both.top);
}

long long Gap(int a0, int a1, int b0, int b1)
{
    if (a1 <= b0) return b0 - a1;
    if (b1 <= a0) return a0 - b1;
    return 0;
}

}  // namespace

int NearestMonitor(const std::vector<RECT>& monitors, const RECT& window)
{
    int best = -1;
    long long bestOverlap = 0, bestDistance = LLONG_MAX;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const long long overlap = Overlap(monitors[i], window);
        // The strict comparison lets the earlier monitor win a tie and keeps -1 when nothing
        // overlaps, which leads to the distance pass.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0)
        return best;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const RECT& m = monitors[i];
        const long long dx = Gap(window.left, window.right, m.left, m.right);
        const long long dy = Gap(window.top, window.bottom, m.top, m.bottom);
        // The squared distance is enough for comparing: gaps of 30 and 40 give 2500.
        const long long d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool OnSomeMonitor(const std::vector<RECT>& monitors, const RECT& window)
{
    for (const RECT& m : monitors)
        if (Overlap(m, window) > 0)
            return true;
    return false;
}

bool LetsClicksThrough(bool clickThrough, bool alt, bool isNear, bool inPanel)
{
    const bool onFrame = isNear && !inPanel;
    // The inequality works as an exclusive or: Alt turns click-through off when it is set and on
    // when it is not.
    const bool effective = clickThrough != alt;
    return effective && !onFrame;
}

}  // namespace popupgeo
