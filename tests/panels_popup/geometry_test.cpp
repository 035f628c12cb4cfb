// The popup window's geometry and decisions, from tables: opacity and boost,
// where the grip goes, the zones a press answers, snapping, the smallest
// window, the first place and the cascade, and monitors that come and go.
#include <gtest/gtest.h>
#include "PopupGeometry.h"

using namespace popupgeo;

namespace {

RECT R(int l, int t, int r, int b) { return RECT{l, t, r, b}; }

::testing::AssertionResult Same(const RECT& expected, const RECT& actual)
{
    if (EqualRect(&expected, &actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.left << "," << expected.top << ","
                                         << expected.right << "," << expected.bottom << ") got (" << actual.left
                                         << "," << actual.top << "," << actual.right << "," << actual.bottom << ")";
}

const RECT kMonitor = {0, 0, 1024, 768};
const SIZE kGrip = {32, 8};

}  // namespace

TEST(PopupGeometry, OpacityIsRaisedBy64WhileBoostedAndNeverPast255)
{
    struct { int alpha; bool boosted; int shown; } cases[] = {
        {128, false, 128}, {128, true, 192}, {200, false, 200}, {200, true, 255}, {191, true, 255},
        {10, true, 74}, {255, true, 255}, {300, false, 255}, {-5, false, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.shown, EffectiveAlpha(c.alpha, c.boosted)) << c.alpha << " boosted " << c.boosted;
}

TEST(PopupGeometry, GripBandAndGripFollowTheMonitorEdges)
{
    // The band is at the top unless the popup is pushed against the monitor's top.
    struct { RECT window; RECT monitor; bool away, nearRight; } cases[] = {
        {R(100, 100, 300, 200), kMonitor, true, false},
        {R(100, 26, 300, 200), kMonitor, true, false},
        {R(100, 25, 300, 200), kMonitor, false, false},
        {R(100, 0, 300, 200), kMonitor, false, false},
        {R(100, -40, 300, 200), kMonitor, false, false},
        {R(700, 100, 998, 200), kMonitor, true, false},   // 26 from the right edge
        {R(700, 100, 999, 200), kMonitor, true, true},    // 25
        {R(700, 100, 1100, 200), kMonitor, true, true},   // beyond it
        // a second monitor right of the first, its top lower
        {R(1100, 320, 1500, 500), R(1024, 300, 2048, 1068), false, false},
        {R(1100, 326, 2040, 500), R(1024, 300, 2048, 1068), true, true},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.away, IsAwayFromScreenTop(c.window, c.monitor)) << c.window.top;
        EXPECT_EQ(c.nearRight, IsNearScreenRight(c.window, c.monitor)) << c.window.right;
    }
    const RECT client = R(0, 0, 200, 100);
    EXPECT_TRUE(Same(R(0, 8, 200, 100), ContentArea(client, 8, true)));
    EXPECT_TRUE(Same(R(0, 0, 200, 92), ContentArea(client, 8, false)));
    EXPECT_TRUE(Same(R(168, 0, 200, 8), GripRect(client, kGrip, true, false)));
    EXPECT_TRUE(Same(R(0, 0, 32, 8), GripRect(client, kGrip, true, true)));
    EXPECT_TRUE(Same(R(168, 92, 200, 100), GripRect(client, kGrip, false, false)));
    EXPECT_TRUE(Same(R(0, 92, 32, 100), GripRect(client, kGrip, false, true)));
}

TEST(PopupGeometry, PanelKeepsAPixelWhenThePopupIsSmallerThanItsFrame)
{
    struct { RECT content; int thick; RECT panel; } cases[] = {
        {R(0, 8, 200, 100), 5, R(10, 18, 190, 90)},
        {R(0, 8, 21, 29), 5, R(10, 18, 11, 19)},
        // below the frame: centred, one pixel, never empty
        {R(0, 8, 10, 10), 5, R(5, 9, 6, 10)},
        {R(0, 0, 10, 2), 5, R(5, 1, 6, 2)},
    };
    for (auto& c : cases) {
        const RECT p = PanelRect(c.content, c.thick);
        EXPECT_TRUE(Same(c.panel, p));
        EXPECT_GE(p.right - p.left, 1);
        EXPECT_GE(p.bottom - p.top, 1);
    }
}

TEST(PopupGeometry, ZonesAnswerAroundTheirBarsAndOnlyWhileUnlocked)
{
    // Content (0, 8, 200, 108), bars 20 long and 4 thick: frame (2, 10, 198, 106).
    const RECT content = R(0, 8, 200, 108);
    const RECT grip = R(168, 0, 200, 8);
    EXPECT_TRUE(Same(R(0, 8, 24, 12), ZoneRect(0, content, 20, 4).bars[0]));
    EXPECT_TRUE(Same(R(0, 8, 4, 32), ZoneRect(0, content, 20, 4).bars[1]));
    EXPECT_TRUE(Same(R(88, 104, 112, 108), ZoneRect(5, content, 20, 4).bars[0]));
    const Zone bottom = ZoneRect(5, content, 20, 4);
    EXPECT_TRUE(IsRectEmpty(&bottom.bars[1]));
    struct { POINT at; bool isNear, locked; int hit; } cases[] = {
        {{180, 4}, true, false, kHitGrip},
        {{180, 4}, true, true, kHitGrip},        // the grip moves a locked popup
        {{165, 11}, true, false, kHitGrip},      // 4 pixels around the grip count
        {{180, 4}, false, false, kHitNone},      // nothing while the mouse is away
        {{2, 12}, true, false, 0},
        {{2, 12}, true, true, kHitNone},         // no zone while locked
        {{197, 12}, true, false, 1},
        {{197, 105}, true, false, 2},
        {{2, 105}, true, false, 3},
        {{100, 10}, true, false, 4},
        {{100, 106}, true, false, 5},
        {{2, 58}, true, false, 6},
        {{198, 58}, true, false, 7},
        {{100, 58}, true, false, kHitNone},      // the middle of the panel
        {{-4, 58}, true, false, 6},              // slack outside the bar
        {{-7, 58}, true, false, kHitNone},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.hit, HitTest(c.at, c.isNear, c.locked, grip, content, 20, 4)) << c.at.x << "," << c.at.y;
    // Each zone's drag holds the opposite corner or side.
    EXPECT_EQ(kBottomRight, ModeOfZone(0).fixed);
    EXPECT_EQ(kTopLeft, ModeOfZone(2).fixed);
    EXPECT_TRUE(ModeOfZone(4).vertical);
    EXPECT_FALSE(ModeOfZone(7).vertical);
    EXPECT_FALSE(ModeOfZone(6).corner);
    EXPECT_EQ(IDC_SIZENESW, ModeOfZone(3).cursor);
}

TEST(PopupGeometry, DraggedPopupSnapsWithin24PixelsOfAnEdgeButNotAt25OrWithAlt)
{
    const SIZE size = {200, 100};
    const RECT second = R(-1280, -200, 0, 824);  // a monitor left of and above the primary one
    struct { POINT at; RECT monitor; bool alt; POINT result; } cases[] = {
        {{24, 300}, kMonitor, false, {0, 300}},
        {{25, 300}, kMonitor, false, {25, 300}},
        {{-24, 300}, kMonitor, false, {0, 300}},
        {{24, 300}, kMonitor, true, {24, 300}},
        {{300, 24}, kMonitor, false, {300, 0}},
        {{300, 25}, kMonitor, false, {300, 25}},
        {{1024 - 200 - 24, 300}, kMonitor, false, {824, 300}},
        {{1024 - 200 - 25, 300}, kMonitor, false, {799, 300}},
        {{300, 768 - 100 - 24}, kMonitor, false, {300, 668}},
        {{10, 10}, kMonitor, false, {0, 0}},   // a corner snaps both ways
        {{-1270, -190}, second, false, {-1280, -200}},
        {{-224, 700}, second, false, {-200, 724}},
        {{-226, 698}, second, false, {-226, 698}},
    };
    for (auto& c : cases) {
        const POINT p = SnapPosition(c.at, size, c.monitor, c.alt);
        EXPECT_EQ(c.result.x, p.x) << c.at.x << "," << c.at.y;
        EXPECT_EQ(c.result.y, p.y) << c.at.x << "," << c.at.y;
    }
}

TEST(PopupGeometry, ResizeSpansTheFixedCornerNormalisedAndAtLeastTenPixels)
{
    struct { POINT fixed, cursor; RECT result; } cases[] = {
        {{300, 200}, {100, 50}, R(100, 50, 300, 200)},
        {{100, 50}, {300, 200}, R(100, 50, 300, 200)},
        {{100, 50}, {40, 300}, R(40, 50, 100, 300)},    // past the opposite corner
        {{100, 50}, {105, 300}, R(100, 50, 110, 300)},  // 5 wide becomes 10
        {{100, 50}, {100, 50}, R(100, 50, 110, 60)},
        {{100, 50}, {110, 61}, R(100, 50, 110, 61)},
    };
    for (auto& c : cases)
        EXPECT_TRUE(Same(c.result, SpanRect(c.fixed, c.cursor))) << c.cursor.x << "," << c.cursor.y;
    // A side follows one coordinate of the cursor only.
    const POINT top = SideCursor(POINT{100, 50}, POINT{400, 20}, true);
    EXPECT_EQ(100, top.x);
    EXPECT_EQ(20, top.y);
    const POINT right = SideCursor(POINT{300, 200}, POINT{400, 20}, false);
    EXPECT_EQ(400, right.x);
    EXPECT_EQ(200, right.y);
}

TEST(PopupGeometry, FirstPlacementAndCascade)
{
    // A 150 x 60 ticket with bars 4 thick and a grip 12 high opens 166 x 88.
    const SIZE ticket = FirstSize(SIZE{150, 60}, 4, 12);
    EXPECT_EQ(166, ticket.cx);
    EXPECT_EQ(88, ticket.cy);
    const SIZE screen = {1024, 768};
    const SIZE size = {200, 150};
    POINT cascade = kCascadeStart;
    const RECT expected[] = {R(100, 100, 300, 250), R(200, 250, 400, 400), R(300, 400, 500, 550),
                             R(400, 550, 600, 700), R(100, 100, 300, 250)};
    for (const RECT& e : expected) {
        const Placement p = PlaceAtCascade(cascade, size, screen);
        EXPECT_TRUE(Same(e, p.rect));
        cascade = p.next;
    }
    // The point goes back once it comes within 100 pixels of the right edge too.
    const Placement wide = PlaceAtCascade(POINT{700, 100}, SIZE{450, 50}, screen);
    EXPECT_EQ(100, wide.next.x);
    EXPECT_EQ(100, wide.next.y);
    const Placement fits = PlaceAtCascade(POINT{100, 100}, SIZE{200, 568}, screen);
    EXPECT_EQ(668, fits.next.y) << "exactly 100 above the bottom is still inside";
}

TEST(PopupGeometry, PopupsOffEveryMonitorComeBackIntoTheNearestKeepingTheirSize)
{
    const std::vector<RECT> monitors = {R(0, 0, 1024, 768), R(1024, 0, 2304, 1024)};
    struct { RECT window; bool on; int nearest; POINT to; } cases[] = {
        {R(100, 100, 300, 200), true, 0, {100, 100}},
        {R(1000, 100, 1200, 200), true, 1, {1000, 100}},       // across both: the larger share
        {R(2400, 50, 2600, 150), false, 1, {2104, 50}},        // right of the second one
        {R(-500, -400, -300, -300), false, 0, {0, 0}},
        {R(300, 900, 500, 1000), false, 0, {300, 668}},        // below the first one
        {R(1500, 1100, 1700, 1200), false, 1, {1500, 924}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.on, OnSomeMonitor(monitors, c.window)) << c.window.left;
        const int n = NearestMonitor(monitors, c.window);
        EXPECT_EQ(c.nearest, n) << c.window.left;
        if (c.on)
            continue;
        const POINT p = BringOntoMonitor(c.window, monitors[n]);
        EXPECT_EQ(c.to.x, p.x) << c.window.left;
        EXPECT_EQ(c.to.y, p.y) << c.window.left;
    }
    EXPECT_EQ(-1, NearestMonitor(std::vector<RECT>(), R(0, 0, 10, 10)));
}

TEST(PopupGeometry, ClicksPassThroughThePanelButNeverTheFrameAndAltInverts)
{
    struct { bool setting, alt, isNear, inPanel, through; } cases[] = {
        {true, false, true, true, true},     // on the panel: passes through
        {true, true, true, true, false},     // with Alt the panel takes the click
        {true, false, true, false, false},   // the frame stays usable
        {true, true, true, false, false},
        {true, false, false, false, true},   // far away: nothing to keep
        {false, false, true, true, false},
        {false, true, true, true, true},     // Alt makes a solid popup click-through
        {false, false, false, false, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.through, LetsClicksThrough(c.setting, c.alt, c.isNear, c.inPanel))
            << c.setting << c.alt << c.isNear << c.inPanel;
}
