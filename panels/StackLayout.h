#pragma once
// Geometry of the stack panel: every child has a caption row, and the one
// shown ("active") child's window fills the room between the rows above it
// and those below it. Pure functions over plain numbers, so the stack window
// only feeds them.
#include <windows.h>
#include <vector>

namespace stacklayout {

struct Placed {
    RECT caption;   // the child's caption row
    RECT body;      // the child's window; meaningful for the active child
    bool hidden;    // every child but the active one
};

// The rows of count children of which active is shown, with caption height h,
// in a client area of width x height. Children keep their previous body.
std::vector<Placed> Layout(const std::vector<Placed>& before, int active, int h, int width, int height);
// Whether a caption row or the shown child's window moved.
bool Changed(const std::vector<Placed>& before, const std::vector<Placed>& after, int active);

// The height the stack wants: every caption row and the tallest child.
int FitHeight(const std::vector<int>& childFitHeights, int h);
// The least height: every caption row and one more for the shown child.
int MinHeight(int count, int h);

struct Hit {
    int index = -1;  // the child under the point, -1 for none
    int part = 2;    // 0 caption row, 1 caption icon, 2 the shown child's window
};
struct HitTile {
    Placed placed;
    RECT icon = {0, 0, 0, 0};  // the caption icon, empty when icons are off
};
// What a point is over: the first row whose height spans y (x is not looked
// at), or the shown child's window.
Hit HitTest(POINT point, const std::vector<HitTile>& tiles, int active);

// Where a panel dropped at y goes: before the child under it, or after it when
// y is below the middle of its span (the shown child spans its row and window);
// at the end when no child is under it.
int DropIndex(const std::vector<Placed>& tiles, int active, int y);
// The y of the drop marker for that index.
int DropY(const std::vector<Placed>& tiles, int index);

// The active index after the child at from moved to to: it follows the shown
// child; any other move leaves it where it is.
int ActiveAfterMove(int active, int from, int to);

// One band of the switching animation: rows [y, y + height) of the window
// copied from one of the two pictures, read from srcY.
struct Band {
    int y;
    int height;
    bool fromAfter;  // the picture after the switch, else the one before it
    int srcY;
};
// The two bands at a moment of the slide. up: the new child is above the old
// one; position: the moving edge; y0: where it started, y1: where it ends;
// oldBottom: the old child's window bottom; bottom: the client bottom.
std::vector<Band> AnimationBands(bool up, int position, int y0, int y1, int oldBottom, int bottom);
// The moving edge after elapsed of d milliseconds.
int AnimationPosition(int y0, int y1, unsigned elapsed, int d);

// Whether a queued activation may be served: more than the alert frequency
// (seconds) since the last switch, counted with wrap-around of the tick count.
bool ActivationDue(DWORD now, DWORD lastSwitch, int alertFrequency);

// The names of the menus a right-click appends after the child's own menu.
const char* const kChildMenu = "stack";
const char* const kEmptyMenu = "stackempty";
const char* const kIconMenu = "spaneliconmenu";

}  // namespace stacklayout
