#pragma once
// Geometry of the tile panel: where each child's tile, caption strip and window
// go in the group's column, how tall the group wants to be, how far it may
// scroll, what the mouse is over and where a dragged panel would land. Pure
// functions over plain numbers, so the group window only feeds them.
#include <windows.h>
#include <string>
#include <vector>

namespace tilelayout {

// The skin metrics a group reads, and the edge the bar sits at.
struct Metrics {
    int top = 0;       // seBackground "topmargin"
    int bottom = 0;    // seBackground "bottommargin"
    int left = 0;      // seBackground "leftmargin"
    int right = 0;     // seBackground "rightmargin"
    int caption = 0;   // seCaption "height"
    bool leftEdge = false;  // docked at the left screen edge: the background is mirrored
};

// The inner insets of the column: on the left edge the margins swap sides.
int InnerLeft(const Metrics& m);
int InnerRight(const Metrics& m);
// The width a child's window is measured for in a group of that client width.
int ContentWidth(const Metrics& m, int clientWidth);

// What the layout needs to know of one child.
struct Tile {
    bool captionVisible = true;
    bool expanded = true;
    bool stretch = false;  // auto-fits and auto-stretches: shares the free height
    int height = 0;        // its height for the content width (fit or stored)
    int minHeight = 0;     // its least height (0 without one)
};

struct Placed {
    RECT panel;  // the child window; zero height while collapsed
    RECT tile;   // top margin, caption strip, window and bottom margin
};

// The height every stretching tile gets: an equal share of what the fixed tiles
// leave (signed division, so it can be negative when there is no room).
int StretchShare(const std::vector<Tile>& tiles, const Metrics& m, int clientHeight);
// Every tile's rectangles, one under the other from y = 0, moved up by scroll.
std::vector<Placed> Layout(const std::vector<Tile>& tiles, const Metrics& m, int clientWidth, int clientHeight,
                           int scroll);
// The top of the first tile whose rectangle changed between two layouts, or -1.
int FirstChangedTop(const std::vector<Placed>& before, const std::vector<Placed>& after);

// The height the group needs: the sum of its tiles (stretching ones at their
// least height), or the hint's fit height inside the margins when empty.
int FitHeight(const std::vector<Tile>& tiles, const Metrics& m, int hintFitHeight);
// How far the group may scroll: the part of its fit height below the window.
int MaxScroll(int fitHeight, int clientHeight);
// A scroll position pulled into [0, max].
int ClampScroll(int position, int maxScroll);

// What a point of the group window is over, in the order the bands are tried.
enum HitKind {
    kHitNone,
    kHitResize,     // the outer margin: the bar's width is dragged
    kHitToggle,     // a caption strip: click toggles, drag moves, icon opens the icon menu
    kHitSetHeight   // the gap below an expanded tile: drag changes its height
};

struct HitTile {
    RECT tile;
    bool captionVisible = true;
    bool expanded = true;
    bool allowChangeHeight = true;
    RECT icon = {0, 0, 0, 0};  // the caption icon, empty when icons are off
};

struct Hit {
    HitKind kind = kHitNone;
    int index = -1;  // the tile under the point
    int part = 2;    // 0 caption strip, 1 caption icon, 2 elsewhere
};

// canResizeBar: the bar's width may be dragged here; locked: LOCK_WINDOW is set.
Hit HitTest(POINT point, const std::vector<HitTile>& tiles, const Metrics& m, int clientWidth, bool canResizeBar,
            bool locked);

// Where a panel dropped at y goes: before the tile under it, or after it when y
// is below its middle; at the end when no tile is under it.
int DropIndex(const std::vector<RECT>& tiles, POINT point);
// The y of the drop marker for that index.
int DropY(const std::vector<RECT>& tiles, int index);
// A drop that would leave a panel dragged out of this group where it is.
bool IsDropInPlace(int dragIndex, int dropIndex);

// The caption icon of size (cx, cy) inside a caption rectangle: a right margin
// below 1 measures from the left edge, otherwise from the right (rightAligned).
RECT IconRect(const RECT& caption, int cx, int cy, int topMargin, int rightMargin, bool* rightAligned);

// The tile's new height while its lower gap is dragged: never below 0.
int DraggedHeight(int startHeight, int startY, int y);

// The command manager's menus a right-click appends, in order: the child's or
// the empty group's, the group menu when the parent group can size this one,
// and the bar's menu (with or without auto-hide).
std::vector<std::string> ContextMenuNames(bool onChild, bool parentGroupMenu, bool autoHide);
// The same for a group whose own menus have other names.
std::vector<std::string> ContextMenuNames(const char* childMenu, const char* emptyMenu, bool onChild,
                                          bool parentGroupMenu, bool autoHide);
// The menu of a caption's icon.
const char* IconMenuName(bool expanded);

}  // namespace tilelayout
