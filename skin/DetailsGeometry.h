#pragma once
// Where a details window opens and how large it is, as pure functions.
#include <windows.h>

namespace details {

// The outer size around an interior: the margin on every side, and above the
// interior a caption band as high as the larger of the close button and the
// caption text, plus 2.
SIZE OuterSize(SIZE interior, int margin, int closeHeight, int captionHeight);

// The window rectangle for an origin: it opens to the right of the origin
// (side true) or to its left, its top a margin above the origin but not above
// the screen top + offset, moved up to end at the screen bottom when it would
// pass it, and never above the screen top.
RECT Placement(POINT origin, SIZE size, bool side, const RECT& screen, int margin, int offset);

// The origin beside an area (screen coordinates): its right edge when the
// window opens to the right, else its left edge; at the area's vertical middle.
// screenEdge: 0 bar at the left, 1 at the right, 2 floating.
POINT AreaOrigin(const RECT& area, int screenEdge, const RECT& screen);

// Whether a window at this origin opens to the right.
bool OpensRight(POINT origin, int screenEdge, const RECT& screen);

// The AnimateWindow flags of showing or hiding (0: no animation, ShowWindow instead).
// mode: the DETAILS_ANIMATION setting (1 slide, 2 blend).
DWORD AnimationFlags(int mode, bool show, bool rightSide, bool blendAvailable);

// The edge of the client rectangle under a point for resizing: 0 none, 1 top,
// 2 right, 3 bottom, 4 left (within 3 pixels, tested in that order).
int EdgeAt(const RECT& client, POINT p);

}  // namespace details
