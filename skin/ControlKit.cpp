/*
 * Thin, stateless wrappers over the Win32 and graphics calls that the control templates share. The
 * rectangle, move and show helpers accept a null window, so a control can be asked before it has
 * one.
 */
#include "ControlKit.h"
#include "Graphics.h"

namespace skinctl {

RECT RectInParent(HWND window)
{
    RECT r = {0, 0, 0, 0};
    if (!window || !GetWindowRect(window, &r)) return r;
    HWND parent = GetParent(window);
    // A count of 2 maps both corners as one rectangle; a null parent leaves screen coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void MoveControl(HWND window, int x, int y, int width, int height)
{
    if (window) ::MoveWindow(window, x, y, width, height, TRUE);
}

void ShowControl(HWND window, VARIANT_BOOL show)
{
    if (window) ::ShowWindow(window, pm::IsTrue(show) ? SW_SHOWNOACTIVATE : SW_HIDE);
}

pm::CInterfacePtr<IGraphics> GraphicsFor(HDC dc) { return CreateGraphicsPtr(dc); }

void TrackMouse(HWND window, DWORD hoverTime)
{
    TRACKMOUSEEVENT t = {};
    t.cbSize = sizeof t;
    t.dwFlags = TME_HOVER | TME_LEAVE;
    t.hwndTrack = window;
    t.dwHoverTime = hoverTime;
    TrackMouseEvent(&t);
}

}  // namespace skinctl
