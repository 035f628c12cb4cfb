#pragma once
// Geometry and decisions of an undocked panel's floating window, kept free of
// windows so that they can be checked from tables: opacity, where the grip and
// the resize bars sit, what a press at a point starts, snapping to monitor
// edges, the smallest window, the first place of a new popup and the cascade,
// bringing a popup back onto a monitor, and when clicks pass through.
#include <windows.h>
#include <vector>

namespace popupgeo {

// Distance in pixels at which a dragged popup snaps to a monitor edge (closer
// than this snaps).
const int kSnapDistance = 25;
// How far around the window the mouse shows the grip and the bars.
const int kNearDistance = 25;
// The grip and the bars answer this many pixels around their drawn rectangle.
const int kHitSlack = 4;
// The smallest width and height a popup can be given.
const int kMinSize = 10;

// The opacity shown: "alpha", raised by 64 (at most 255) while boosted.
int EffectiveAlpha(int alpha, bool boosted);

// The popup's top lies more than 25 pixels below its monitor's top: the grip
// band is at the top; otherwise (pushed against the top) it is at the bottom.
bool IsAwayFromScreenTop(const RECT& window, const RECT& monitor);
// The popup's right edge is within 25 pixels of its monitor's right edge (or
// beyond it): the grip moves to the left end of the band.
bool IsNearScreenRight(const RECT& window, const RECT& monitor);

// The frame's sizes from the skin: grip image, bar length and thickness.
struct Frame {
    SIZE grip;
    int length;
    int thick;
};

// The client rectangle without the grip band.
RECT ContentArea(const RECT& client, int gripHeight, bool awayFromTop);
// The grip: at the right end of the band, or the left end when near the right.
RECT GripRect(const RECT& client, const SIZE& grip, bool awayFromTop, bool nearRight);
// Where the hosted panel sits: the content area less twice the bar thickness
// on every side. A popup smaller than its frame still gets a panel of at least
// 1 x 1 pixels, centred, so no window or bitmap is ever made empty.
RECT PanelRect(const RECT& content, int thick);

// The corners of the window rectangle that the resize modes hold or move.
enum Corner { kTopLeft, kTopRight, kBottomRight, kBottomLeft };
POINT CornerOf(const RECT& rect, Corner corner);

// The eight resize zones: 0 top-left, 1 top-right, 2 bottom-right, 3
// bottom-left, 4 top, 5 bottom, 6 left, 7 right.
const int kZoneCount = 8;
struct Zone {
    RECT bars[2];  // one or two bars; an empty rectangle is no bar
};
Zone ZoneRect(int zone, const RECT& content, int length, int thick);
bool PtInZone(const Zone& zone, POINT point);

// What a zone's drag does.
struct ZoneMode {
    bool corner;      // resize by a corner, else by a side
    Corner fixed;     // the corner of the window that stays
    Corner moving;    // sides only: the corner that follows the cursor
    bool vertical;    // sides only: the cursor's y moves it (else its x)
    LPCSTR cursor;    // IDC_*
};
ZoneMode ModeOfZone(int zone);

// What a press at a point (client coordinates) starts.
const int kHitNone = -1;
const int kHitGrip = 8;  // 0 to 7: the resize zones
// Nothing unless the mouse is near; the grip (also while the popups are
// locked); then, unlocked only, the first zone that holds the point.
int HitTest(POINT point, bool isNear, bool locked, const RECT& grip, const RECT& content, int length, int thick);

// A dragged popup's new top-left corner, snapped to the edges of its monitor
// when closer than the snap distance (top before bottom, left before right);
// with Alt held nothing snaps.
POINT SnapPosition(POINT position, SIZE size, const RECT& monitor, bool alt);

// The rectangle a resize gives: spanning the fixed corner and the cursor,
// normalised, at least the smallest size.
RECT SpanRect(POINT fixed, POINT cursor);
// The point the side modes use in place of the cursor: the moving corner with
// the cursor's y (vertical) or x.
POINT SideCursor(POINT moving, POINT cursor, bool vertical);
// A rectangle at least the smallest size (the right and bottom edges move).
RECT AtLeastMinimum(const RECT& rect);

// The size of a popup that was never placed around a panel of the given size.
SIZE FirstSize(SIZE panel, int thick, int gripHeight);
// The first place of a popup of that size at the cascade point, and the
// cascade point for the next one: moved by half the width and the whole
// height, back to (100, 100) once it comes within 100 pixels of the screen's
// right or bottom edge.
struct Placement {
    RECT rect;
    POINT next;
};
Placement PlaceAtCascade(POINT cascade, SIZE size, SIZE screen);
const POINT kCascadeStart = {100, 100};

// A popup outside every monitor is moved (keeping its size) into the nearest
// one: its new top-left corner.
POINT BringOntoMonitor(const RECT& window, const RECT& monitor);
// The nearest of the monitors to a rectangle, as the system chooses it: the
// one it overlaps most, else the closest; -1 without monitors.
int NearestMonitor(const std::vector<RECT>& monitors, const RECT& window);
// Whether any monitor shares a pixel with the rectangle.
bool OnSomeMonitor(const std::vector<RECT>& monitors, const RECT& window);

// Whether the window lets clicks through now: click-through (inverted while
// Alt is held) and the cursor not on the frame (near the window but outside
// the panel), so the grip and the bars stay usable.
bool LetsClicksThrough(bool clickThrough, bool alt, bool isNear, bool inPanel);

}  // namespace popupgeo
