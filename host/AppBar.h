#pragma once
// Geometry and decisions of the application bar, kept free of windows so that
// they can be checked from tables: dock edge, edge rectangles, the floating
// rectangle, transparency, the width drag, the layout of the bar's children,
// auto-hide and the working-set trim schedule.
#include <windows.h>
#include <shellapi.h>
#include <functional>

namespace appbar {

// The shell's application-bar record (its Windows 7 size) for the window.
APPBARDATA AppBarData(HWND window);

const UINT kAppBarMessage = WM_USER + 100;   // the shell's application-bar notifications
const UINT kTrayMessage = WM_USER + 101;     // clicks on the notification-area icon

// Dock edges: the shell's ABE_LEFT and ABE_RIGHT, and floating.
const int kEdgeLeft = ABE_LEFT;
const int kEdgeRight = ABE_RIGHT;
const int kEdgeFloating = 3;

// SCREEN_EDGE 0 is the left edge, 2 floating, anything else the right edge.
int DockEdgeOf(int screenEdge);
inline bool IsDocked(int edge) { return edge != kEdgeFloating; }

// TRANSPARENCY is a percentage; values outside 0..100 are taken as the nearest end.
int ClampTransparency(int transparency);
// The layered window's alpha for a transparency: (25500 - t * 255) / 100.
BYTE TransparencyAlpha(int transparency);

// The rectangle of a bar of the given width at the left or right edge of a
// monitor: the work area's top and bottom when alwaysOnTop is -1, else the
// monitor's.
RECT EdgeRect(int edge, int width, const RECT& monitor, const RECT& workArea, int alwaysOnTop);
// After the shell's position query: the width is restored at the edge the bar
// sits on (left, top, right or bottom).
RECT RestoreWidthAtEdge(int edge, const RECT& answer, int width);

// The smallest floating window.
const int kMinFloatingWidth = 100;
const int kMinFloatingHeight = 200;
// A floating rectangle made usable on a monitor: at least 100 x 200 and at
// most the monitor's size (the right and bottom edges move), not left of or
// above the monitor, and moved back to end at the monitor's right or bottom
// edge when it starts within 20 pixels of it or beyond. Any four numbers, up to
// the ends of the integer range, give a window on the monitor.
RECT ClampFloatingRectTo(const RECT& rect, const RECT& monitor);

// Width drag: the grip is the 5 pixels at either side of the client area.
bool InDragZone(int x, int clientWidth);
// The smallest bar a drag can leave.
const int kMinDragWidth = 20;
// The width a drag gives with the cursor at screen x: measured from the dock
// edge of the monitor, at least 20 pixels and at most half the monitor's width.
int DragWidthAt(int edge, int cursorX, const RECT& monitor);
// A stored bar width made usable on a monitor: within the drag's bounds, so a
// width of 0, a negative one or one of the whole screen never reaches the bar.
int ClampBarWidth(int width, const RECT& monitor);

// Layout of the bar's children, in client coordinates.
struct LayoutInput {
    int width = 0, height = 0;      // window size
    int edge = kEdgeRight;
    int border = 0;                 // seBorder "width"
    int backgroundLeftMargin = 0;   // seBackground "leftmargin"
    int backgroundRightMargin = 0;  // seBackground "rightmargin"
    bool showStart = true;
    SIZE startButton = {0, 0};
    int captionFitHeight = 0;
    int startLeftOffset = 0, startTopOffset = 0;  // seStartButton "leftOffset", "topOffset"
    int scrollUpHeight = 0, scrollDownHeight = 0;
    // The root panel's fit height for a width (null: the panel needs no more than it gets).
    std::function<int(int)> fitHeight;
};
struct Place {
    bool visible = false;
    int x = 0, y = 0, cx = 0, cy = 0;
};
struct LayoutResult {
    Place startButton, caption, scrollUp, scrollDown, panel;
};
LayoutResult LayoutBar(const LayoutInput& in);

// Auto-hide.
// The rectangle in which the cursor counts as resting on the bar: a collapsed
// bar's is moved 50 pixels down; one of zero width reaches one pixel towards
// the screen so the edge pixel next to it still counts.
RECT AutoHideProbeRect(const RECT& window, bool shown, int edge);
struct AutoHideState {
    bool inside = false;
    DWORD entered = 0;
    DWORD left = 0;
};
enum AutoHideAction { ahNone, ahExpand, ahCollapse };
// One poll: records the moments the cursor entered and left, and tells whether
// the bar should expand (inside a collapsed bar for longer than showDelay) or
// collapse (outside a shown bar for longer than hideDelay).
AutoHideAction StepAutoHide(AutoHideState& state, bool insideNow, bool shown, DWORD now, int showDelay,
                            int hideDelay);

// Timer 1 bookkeeping: ticks of a minute, minutes since the last trim, and
// whether the first trim has happened.
struct TickState {
    int ticks = 0;
    int minutes = 0;
    bool cleanup = false;
};
// One second. minute tells whether this tick completes a minute; the result is
// true when the working set is to be trimmed now. The first trim comes after
// initThreshold minutes, later ones every cleanupThreshold minutes; a threshold
// of 0 or less never trims.
bool AdvanceTick(TickState& state, int initThreshold, int cleanupThreshold, bool* minute);

}  // namespace appbar
