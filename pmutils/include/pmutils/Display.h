#pragma once
// Monitors, system versions and small geometry.
#include <pmutils/export.h>
#include <windows.h>

// The whole rectangle of a monitor in screen coordinates; the primary monitor's for null.
PMUTILS_API RECT GetScreenRect(HMONITOR monitor);
// The primary monitor.
PMUTILS_API HMONITOR GetDefaultDisplay();
// True while another program has switched the primary display to a mode other than
// the one stored for it (a full-screen game, for instance).
PMUTILS_API bool isTemporaryVideoMode();
// Whether a window may change its hover highlight now: no other window of this
// process holds the mouse capture and no menu or drag loop is running.
PMUTILS_API bool CanChangeHoverSelection(HWND window);
// Distance of point p from the segment a-b.
PMUTILS_API double DistanceFromSegment(POINT a, POINT b, POINT p);
PMUTILS_API bool isWindows9X();
PMUTILS_API bool isWindows2K();
