#include "AppBar.h"
#include <algorithm>

namespace appbar {

int DockEdgeOf(int screenEdge)
{
    if (screenEdge == 0)
        return kEdgeLeft;
    if (screenEdge == 2)
        return kEdgeFloating;
    return kEdgeRight;
}

int ClampTransparency(int transparency)
{
    return std::min(100, std::max(0, transparency));
}

BYTE TransparencyAlpha(int transparency)
{
    return static_cast<BYTE>((25500 - ClampTransparency(transparency) * 255) / 100);
}

RECT EdgeRect(int edge, int width, const RECT& monitor, const RECT& workArea, int alwaysOnTop)
{
    RECT r = monitor;
    if (alwaysOnTop == -1) {
        r.top = workArea.top;
        r.bottom = workArea.bottom;
    }
    if (edge == kEdgeLeft)
        r.right = r.left + width;
    else
        r.left = r.right - width;
    return r;
}

RECT RestoreWidthAtEdge(int edge, const RECT& answer, int width)
{
    RECT r = answer;
    switch (edge) {
    case ABE_LEFT: r.right = r.left + width; break;
    case ABE_TOP: r.bottom = r.top + width; break;
    case ABE_RIGHT: r.left = r.right - width; break;
    case ABE_BOTTOM: r.top = r.bottom - width; break;
    }
    return r;
}

RECT ClampFloatingRectTo(const RECT& rect, const RECT& monitor)
{
    RECT r = rect;
    int w = std::max<int>(kMinFloatingWidth, r.right - r.left);
    int h = std::max<int>(kMinFloatingHeight, r.bottom - r.top);
    if (r.left < monitor.left)
        r.left = monitor.left;
    if (r.top < monitor.top)
        r.top = monitor.top;
    if (r.top >= monitor.bottom - 20)
        r.top = monitor.bottom - h;
    if (r.left >= monitor.right - 20)
        r.left = monitor.right - w;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

bool InDragZone(int x, int clientWidth)
{
    return (x >= 0 && x <= 5) || (x >= clientWidth - 5 && x <= clientWidth);
}

int DragWidthAt(int edge, int cursorX, const RECT& monitor)
{
    int width = edge == kEdgeRight ? monitor.right - cursorX : cursorX - monitor.left;
    int most = std::max(kMinDragWidth, static_cast<int>((monitor.right - monitor.left) / 2));
    return std::min(most, std::max(kMinDragWidth, width));
}

LayoutResult LayoutBar(const LayoutInput& in)
{
    LayoutResult out;
    int W = in.width, H = in.height, x = 0;
    int leftMargin = in.backgroundLeftMargin + 1;
    int rightMargin = in.backgroundRightMargin + 1;
    if (in.edge == kEdgeLeft) {
        std::swap(leftMargin, rightMargin);
        W -= in.border;
    } else if (in.edge == kEdgeRight) {
        x = in.border;
        W -= in.border;
    }
    const int contentLeft = x + leftMargin;
    const int contentWidth = std::max(0, W - rightMargin - leftMargin);

    const int startHeight = std::max<int>(in.startButton.cy, in.captionFitHeight);
    int top = 0;
    if (in.showStart) {
        out.startButton = {true, contentLeft + in.startLeftOffset, in.startTopOffset, (int)in.startButton.cx,
                           startHeight};
        out.caption = {true, contentLeft + in.startLeftOffset + (int)in.startButton.cx, in.startTopOffset,
                       std::max(0, contentWidth - (int)in.startButton.cx), startHeight};
        top = in.startTopOffset + startHeight;
    }

    const bool scroll = in.fitHeight && (H - top) < in.fitHeight(W);
    if (scroll) {
        out.scrollUp = {true, contentLeft, top, contentWidth, in.scrollUpHeight};
        top += in.scrollUpHeight;
    }
    const int panelHeight = std::max(0, H - top - (scroll ? in.scrollDownHeight : 0));
    out.panel = {true, x, top, std::max(0, W), panelHeight};
    if (scroll)
        out.scrollDown = {true, contentLeft, top + panelHeight, contentWidth, in.scrollDownHeight};
    return out;
}

RECT AutoHideProbeRect(const RECT& window, bool shown, int edge)
{
    RECT r = window;
    if (!shown) {
        r.top += 50;
        r.bottom += 50;
    }
    if (r.right == r.left) {
        if (edge == kEdgeLeft)
            r.right += 1;
        else
            r.left -= 1;
    }
    return r;
}

AutoHideAction StepAutoHide(AutoHideState& state, bool insideNow, bool shown, DWORD now, int showDelay,
                            int hideDelay)
{
    if (insideNow && !state.inside)
        state.entered = now;
    else if (!insideNow && state.inside)
        state.left = now;
    state.inside = insideNow;
    // Tick counts wrap; their difference does not.
    if (insideNow && !shown && static_cast<long long>(showDelay) < static_cast<long long>(now - state.entered))
        return ahExpand;
    if (!insideNow && shown && static_cast<long long>(hideDelay) < static_cast<long long>(now - state.left))
        return ahCollapse;
    return ahNone;
}

bool AdvanceTick(TickState& state, int initThreshold, int cleanupThreshold, bool* minute)
{
    state.ticks += 1;
    const bool full = state.ticks >= 60;
    if (minute)
        *minute = full;
    bool trim = false;
    if (full) {
        state.minutes += 1;
        const int threshold = state.cleanup ? cleanupThreshold : initThreshold;
        if (threshold > 0 && state.minutes >= threshold) {
            trim = true;
            state.minutes = 0;
            state.cleanup = true;
        }
        state.ticks = 0;
    }
    return trim;
}

}  // namespace appbar
