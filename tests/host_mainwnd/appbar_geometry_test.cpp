// The application bar's geometry and decisions, from tables.
#include <gtest/gtest.h>
#include "AppBar.h"

using namespace appbar;

namespace {

// The arguments are the four sides and not a size: R(1130, 0, 1280, 1024) is 150 wide.
RECT R(int l, int t, int r, int b)
{
    RECT rc = {l, t, r, b};
    return rc;
}

// Compares side by side, because RECT has no comparison of its own and a failure then names the
// side that is off.
void ExpectRect(const RECT& expected, const RECT& actual, const char* what)
{
    EXPECT_EQ(expected.left, actual.left) << what;
    EXPECT_EQ(expected.top, actual.top) << what;
    EXPECT_EQ(expected.right, actual.right) << what;
    EXPECT_EQ(expected.bottom, actual.bottom) << what;
}

// Monitor and work area differ only in the bottom, 1024 against 994, so a result shows which of
// the two was used.
const RECT kScreen = {0, 0, 1280, 1024};
const RECT kWork = {0, 0, 1280, 994};  // a task bar at the bottom

}  // namespace

// Stored edges other than 0, 1 and 2 fall back to the right edge, negative ones included.
TEST(AppBarGeometry, EdgeRuleAndAlpha)
{
    EXPECT_EQ(kEdgeLeft, DockEdgeOf(0));
    EXPECT_EQ(kEdgeRight, DockEdgeOf(1));
    EXPECT_EQ(kEdgeFloating, DockEdgeOf(2));
    EXPECT_EQ(kEdgeRight, DockEdgeOf(-1));
    EXPECT_EQ(kEdgeRight, DockEdgeOf(7));
    EXPECT_TRUE(IsDocked(kEdgeLeft));
    EXPECT_FALSE(IsDocked(kEdgeFloating));

    // The values follow (100 - transparency) * 255 / 100, cut to a whole number: 1 gives 252.45
    // and so 252, 99 gives 2.55 and so 2.
    struct { int transparency; int alpha; } cases[] = {
        {0, 255}, {1, 252}, {50, 127}, {99, 2}, {100, 0},
        // outside 0..100 the nearest end holds instead of wrapping the byte
        {-20, 255}, {150, 0}, {1000, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.alpha, TransparencyAlpha(c.transparency)) << c.transparency;
    EXPECT_EQ(0, ClampTransparency(-5));
    EXPECT_EQ(100, ClampTransparency(101));
    EXPECT_EQ(42, ClampTransparency(42));
}

// Covers two steps of docking: the rectangle wanted at an edge, and the repair of the rectangle
// that the shell answers.
TEST(AppBarGeometry, DockedRectangles)
{
    // On the right the bar starts at 1280 - 150 = 1130. With onTop 0 or 1 it has the full height
    // of the monitor, and only -1 keeps it to the work area.
    struct { int edge, width, onTop; RECT expected; } cases[] = {
        {kEdgeLeft, 150, 0, R(0, 0, 150, 1024)},
        {kEdgeRight, 150, 0, R(1130, 0, 1280, 1024)},
        {kEdgeRight, 150, 1, R(1130, 0, 1280, 1024)},
        // at the bottom: inside the work area
        {kEdgeRight, 150, -1, R(1130, 0, 1280, 994)},
        {kEdgeLeft, 4, -1, R(0, 0, 4, 994)},
    };
    for (auto& c : cases)
        ExpectRect(c.expected, EdgeRect(c.edge, c.width, kScreen, kWork, c.onTop), "edge rect");

    // A second monitor to the right of the first.
    RECT second = R(1280, 0, 2304, 768);
    ExpectRect(R(1280, 0, 1400, 768), EdgeRect(kEdgeLeft, 120, second, second, 0), "second left");
    ExpectRect(R(2184, 0, 2304, 768), EdgeRect(kEdgeRight, 120, second, second, 0), "second right");

    // The shell may answer a narrower or moved rectangle; the width comes back at the edge.
    ExpectRect(R(1000, 0, 1150, 1024), RestoreWidthAtEdge(ABE_RIGHT, R(1050, 0, 1150, 1024), 150), "right");
    // The outer side stays where the shell put it and the inner side moves: left 30 + 150 = 180,
    // top 10 + 40 = 50, bottom 990 - 40 = 950.
    ExpectRect(R(30, 0, 180, 1024), RestoreWidthAtEdge(ABE_LEFT, R(30, 0, 60, 1024), 150), "left");
    ExpectRect(R(0, 10, 1280, 50), RestoreWidthAtEdge(ABE_TOP, R(0, 10, 1280, 20), 40), "top");
    ExpectRect(R(0, 950, 1280, 990), RestoreWidthAtEdge(ABE_BOTTOM, R(0, 900, 1280, 990), 40), "bottom");
}

// A floating bar is at least 100 x 200 and at most as large as the monitor. Starting left of or
// above the monitor moves it in. Starting at or past 20 pixels before the right or bottom edge
// moves it back to end there, while a start before that limit may let it hang over.
TEST(AppBarGeometry, FloatingRectangle)
{
    // The limits are 1280 - 20 = 1260 across and 1024 - 20 = 1004 down. So 1270 is moved to 1080,
    // but a 1400 wide window at 100 keeps its place and is cut to 1280. The width from the
    // smallest to the largest integer does not fit in an int, so a plain int subtraction would
    // give a wrong size.
    struct { RECT in, expected; const char* what; } cases[] = {
        {R(10, 10, 210, 610), R(10, 10, 210, 610), "inside stays"},
        {R(10, 10, 50, 60), R(10, 10, 110, 210), "grows to 100 x 200"},
        {R(-50, -30, 150, 570), R(0, 0, 200, 600), "pulled in at the left and top"},
        {R(300, 1010, 500, 1310), R(300, 724, 500, 1024), "below bottom - 20 ends at the bottom"},
        {R(300, 1004, 500, 1304), R(300, 724, 500, 1024), "exactly bottom - 20"},
        {R(300, 1003, 500, 1303), R(300, 1003, 500, 1303), "one pixel above stays"},
        {R(1270, 100, 1470, 700), R(1080, 100, 1280, 700), "beyond the right edge"},
        {R(5000, 5000, 5001, 5001), R(1180, 824, 1280, 1024), "far away and tiny"},
        // Hostile numbers from a settings file: the window stays on the monitor.
        {R(0, 0, 2147483647, 2147483647), R(0, 0, 1280, 1024), "larger than the monitor"},
        {R(-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647), R(0, 0, 1280, 1024), "the whole integer range"},
        {R(2147483547, 2147483547, 2147483647, 2147483647), R(1180, 824, 1280, 1024), "at the end of the range"},
        {R(-2147483647 - 1, 100, -2147483647 - 1 + 200, 700), R(0, 100, 200, 700), "far to the left"},
        {R(100, 100, 1500, 300), R(100, 100, 1380, 300), "wider than the monitor: as wide as the monitor"},
    };
    for (auto& c : cases)
        ExpectRect(c.expected, ClampFloatingRectTo(c.in, kScreen), c.what);
    // On a second monitor to the left of the first.
    ExpectRect(R(-1024, 0, 0, 768), ClampFloatingRectTo(R(-5000, -10, 99999, 99999), R(-1024, 0, 0, 768)),
               "second monitor");
}

// The width is kept from 20 pixels to half the monitor: 1280 / 2 = 640 here, and 1024 / 2 = 512 on
// the second monitor, whose negative left side must not disturb the result.
TEST(AppBarGeometry, StoredWidthIsClampedToTheDragBounds)
{
    struct { int stored, width; } cases[] = {
        {160, 160}, {20, 20}, {640, 640},
        {0, 20}, {-1, 20}, {19, 20}, {-2147483647 - 1, 20},  // "", "abc" read as 0
        {641, 640}, {2147483647, 640},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.width, ClampBarWidth(c.stored, kScreen)) << c.stored;
    EXPECT_EQ(512, ClampBarWidth(2147483647, R(-1024, 0, 0, 768)));
}

// The grip reaches 5 pixels in from either side, both ends included: 0 to 5 and 145 to 150 for a
// width of 150.
TEST(AppBarGeometry, WidthDrag)
{
    EXPECT_TRUE(InDragZone(0, 150));
    EXPECT_TRUE(InDragZone(5, 150));
    EXPECT_FALSE(InDragZone(6, 150));
    EXPECT_FALSE(InDragZone(144, 150));
    EXPECT_TRUE(InDragZone(145, 150));
    EXPECT_TRUE(InDragZone(150, 150));
    EXPECT_FALSE(InDragZone(-1, 150));

    // The width is the distance from the docked edge to the mouse, 1280 - 1100 = 180 on the right,
    // kept to the same 20 to 640 as a stored width. The lower limit keeps the bar from being
    // dragged away to nothing.
    struct { int edge, x, width; } cases[] = {
        {kEdgeRight, 1100, 180},
        {kEdgeLeft, 200, 200},
        {kEdgeRight, 1280, 20},   // at the outer edge: not zero
        {kEdgeRight, 1400, 20},   // beyond it
        {kEdgeLeft, -10, 20},
        {kEdgeLeft, 1000, 640},   // at most half the monitor
        {kEdgeRight, 0, 640},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.width, DragWidthAt(c.edge, c.x, kScreen)) << c.edge << " " << c.x;
}

namespace {

// The input the layout tests share; each changes only what it is about. showStart is not set, so
// the tests that expect a start button rely on its default. A panel height of 100 fits easily,
// which leaves the scroll buttons hidden.
LayoutInput SampleLayout(int edge)
{
    LayoutInput in;
    in.width = 150;
    in.height = 600;
    in.edge = edge;
    in.border = 4;
    in.backgroundLeftMargin = 2;   // + 1 = 3
    in.backgroundRightMargin = 6;  // + 1 = 7
    in.startButton = {30, 20};
    in.captionFitHeight = 24;
    in.startLeftOffset = 1;
    in.startTopOffset = 2;
    in.scrollUpHeight = 10;
    in.scrollDownHeight = 12;
    in.fitHeight = [](int) { return 100; };
    return in;
}

// For a hidden item only the visibility is compared, so the zeros passed in such calls mean
// nothing. It also stops when the visibility is wrong, as the positions would only add noise.
void ExpectPlace(bool visible, int x, int y, int cx, int cy, const Place& p, const char* what)
{
    EXPECT_EQ(visible, p.visible) << what;
    if (!visible || !p.visible)
        return;
    EXPECT_EQ(x, p.x) << what;
    EXPECT_EQ(y, p.y) << what;
    EXPECT_EQ(cx, p.cx) << what;
    EXPECT_EQ(cy, p.cy) << what;
}

}  // namespace

TEST(AppBarGeometry, LayoutOnTheRightEdge)
{
    LayoutResult r = LayoutBar(SampleLayout(kEdgeRight));
    // x = border 4, W = 146, content from 4 + 3 = 7, 146 - 7 - 3 = 136 wide;
    // the start row is as high as the taller of button (20) and caption (24).
    ExpectPlace(true, 8, 2, 30, 24, r.startButton, "start button");
    // The caption follows the button at 8 + 30 = 38 and takes what the button leaves of the
    // content width, 136 - 30 = 106.
    ExpectPlace(true, 38, 2, 106, 24, r.caption, "caption");
    ExpectPlace(false, 0, 0, 0, 0, r.scrollUp, "scroll up");
    // The panel ignores the background margins and fills all 146 pixels beside the border. It
    // starts below the start row at 2 + 24 = 26 and gets the remaining 600 - 26 = 574.
    ExpectPlace(true, 4, 26, 146, 574, r.panel, "panel");
    ExpectPlace(false, 0, 0, 0, 0, r.scrollDown, "scroll down");
}

// The border lies on the inner side, so the panel now starts at 0. The wider margin of 7 moves to
// the left and makes up for it: the start button is at 0 + 7 + 1 = 8, just as on the right edge.
TEST(AppBarGeometry, LayoutOnTheLeftEdgeSwapsTheMargins)
{
    LayoutResult r = LayoutBar(SampleLayout(kEdgeLeft));
    // x = 0, W = 146, margins swapped: content from 7, 146 - 3 - 7 = 136 wide.
    ExpectPlace(true, 8, 2, 30, 24, r.startButton, "start button");
    ExpectPlace(true, 38, 2, 106, 24, r.caption, "caption");
    ExpectPlace(true, 0, 26, 146, 574, r.panel, "panel");
}

TEST(AppBarGeometry, LayoutFloatingWithoutStartAndWithScrolling)
{
    LayoutInput in = SampleLayout(kEdgeFloating);
    in.showStart = false;
    int askedWidth = -1;
    // Records the width the layout asks about, since the height of a panel depends on it. A height
    // of 2000 is far more than the 600 available and forces scrolling.
    in.fitHeight = [&](int w) { askedWidth = w; return 2000; };
    LayoutResult r = LayoutBar(in);
    EXPECT_EQ(150, askedWidth);  // no border when floating
    ExpectPlace(false, 0, 0, 0, 0, r.startButton, "start button");
    ExpectPlace(false, 0, 0, 0, 0, r.caption, "caption");
    // W = 150, content from 3, 150 - 7 - 3 = 140 wide.
    ExpectPlace(true, 3, 0, 140, 10, r.scrollUp, "scroll up");
    // The buttons take 10 and 12 pixels, which leaves 600 - 10 - 12 = 578. The lower button then
    // starts at 10 + 578 = 588.
    ExpectPlace(true, 0, 10, 150, 578, r.panel, "panel shrinks by both buttons");
    ExpectPlace(true, 3, 588, 140, 12, r.scrollDown, "scroll down");
}

// The free height below the start row is 574. A panel of exactly that height still fits, and one
// pixel more brings both scroll buttons.
TEST(AppBarGeometry, LayoutScrollsOnlyWhenThePanelDoesNotFit)
{
    LayoutInput in = SampleLayout(kEdgeRight);
    in.fitHeight = [](int) { return 574; };  // exactly the free height
    EXPECT_FALSE(LayoutBar(in).scrollUp.visible);
    in.fitHeight = [](int) { return 575; };
    LayoutResult r = LayoutBar(in);
    EXPECT_TRUE(r.scrollUp.visible);
    EXPECT_TRUE(r.scrollDown.visible);
    // The start row ends at 26 and the upper scroll button adds 10.
    EXPECT_EQ(36, r.panel.y);
    EXPECT_EQ(600 - 36 - 12, r.panel.cy);
}

// While the bar is shown, the probe is its own rectangle. When collapsed, the strip is moved down
// by 50 pixels and made at least one pixel wide, growing inwards from the docked edge.
TEST(AppBarGeometry, AutoHideProbe)
{
    ExpectRect(R(1130, 0, 1280, 1024), AutoHideProbeRect(R(1130, 0, 1280, 1024), true, kEdgeRight), "shown");
    ExpectRect(R(1276, 50, 1280, 1074), AutoHideProbeRect(R(1276, 0, 1280, 1024), false, kEdgeRight), "collapsed");
    // Zero width strips still catch the edge pixel next to them.
    ExpectRect(R(1279, 50, 1280, 1074), AutoHideProbeRect(R(1280, 0, 1280, 1024), false, kEdgeRight), "zero right");
    ExpectRect(R(0, 50, 1, 1074), AutoHideProbeRect(R(0, 0, 0, 1024), false, kEdgeLeft), "zero left");
}

// The rows form one sequence on a shared state, so their order must not change: each result
// depends on the times noted by the rows before it.
TEST(AppBarGeometry, AutoHideDecisions)
{
    // show delay 300, hide delay 500
    struct Step { bool inside; bool shown; DWORD now; AutoHideAction expected; const char* what; };
    AutoHideState state;
    state.left = 1000;  // the bar was created expanded at 1000
    // A delay must be exceeded, not just reached. Entering at 2000 gives 300 at 2300, which is not
    // enough, and 301 at 2301. Coming back at 2900 cancels the wait begun at 2500, so the last
    // collapse counts 501 from 3000.
    Step steps[] = {
        {false, true, 1400, ahNone, "outside but not long enough"},
        {false, true, 1501, ahCollapse, "outside for more than the hide delay"},
        {false, false, 1600, ahNone, "collapsed and outside"},
        {true, false, 2000, ahNone, "just entered"},
        {true, false, 2300, ahNone, "exactly the show delay is not more"},
        {true, false, 2301, ahExpand, "inside for more than the show delay"},
        {true, true, 2400, ahNone, "shown and inside"},
        {false, true, 2500, ahNone, "just left"},
        {true, true, 2900, ahNone, "back in before the hide delay"},
        {false, true, 3000, ahNone, "left again: the time starts anew"},
        {false, true, 3501, ahCollapse, "then collapses"},
    };
    for (auto& s : steps)
        EXPECT_EQ(s.expected, StepAutoHide(state, s.inside, s.shown, s.now, 300, 500)) << s.what;

    // Across the wrap of the tick count.
    AutoHideState wrap;
    wrap.left = 0xFFFFFF00u;
    // Unsigned subtraction carries the elapsed time across the wrap: from 0xFFFFFF00 to 0x10 is
    // 0x110, or 272, which is within the delay of 500. Up to 0x200 it is 0x300, or 768, which is
    // past it.
    EXPECT_EQ(ahNone, StepAutoHide(wrap, false, true, 0x00000010u, 500, 500));
    EXPECT_EQ(ahCollapse, StepAutoHide(wrap, false, true, 0x00000200u, 500, 500));
}

namespace {

// Runs timer 1 for a number of minutes and lists the minutes after which it trimmed.
std::vector<int> TrimMinutes(int init, int cleanup, int minutes)
{
    TickState state;
    std::vector<int> at;
    int minuteFlags = 0;
    for (int second = 1; second <= minutes * 60; ++second) {
        // Reset for each second, so a call that leaves the flag alone counts as no minute.
        bool minute = false;
        if (AdvanceTick(state, init, cleanup, &minute))
            at.push_back(second / 60);
        if (minute) {
            ++minuteFlags;
            // The flag may come only on a full minute. Together with the count after the loop,
            // this proves one flag for each minute, whether or not a trim took place.
            EXPECT_EQ(0, second % 60);
        }
    }
    EXPECT_EQ(minutes, minuteFlags);
    return at;
}

}  // namespace

TEST(AppBarGeometry, TrimSchedule)
{
    // The first trim comes after 5 minutes and the next ones 30 minutes apart. The one after 95
    // would be at 125, beyond the 100 minutes run.
    EXPECT_EQ((std::vector<int>{5, 35, 65, 95}), TrimMinutes(5, 30, 100));
    // A first threshold of 0 or less turns trimming off altogether, even with a cleanup threshold
    // of 1 as in the next line.
    EXPECT_EQ((std::vector<int>{}), TrimMinutes(0, 30, 100));
    EXPECT_EQ((std::vector<int>{}), TrimMinutes(-3, 1, 100));
    // After the first trim a cleanup threshold of 0 stops trimming.
    EXPECT_EQ((std::vector<int>{2}), TrimMinutes(2, 0, 20));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), TrimMinutes(1, 1, 3));
}
