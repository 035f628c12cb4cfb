// The stack panel's geometry from tables: caption rows around the shown
// child, fit and least heights, what a point is over, where a drop goes, the
// shown child after a move, the bands of the sliding switch and when a queued
// activation is due.
#include <gtest/gtest.h>
#include <string>
#include "StackLayout.h"
#include "pmrect.h"

using namespace stacklayout;

using pmtest::ExpectRect;
using pmtest::R;

namespace {

const int h = 18;

// count children laid out in a 120 x 300 client area, active shown.
std::vector<Placed> Laid(int count, int active)
{
    return Layout(std::vector<Placed>(count, Placed{R(0, 0, 0, 0), R(0, 0, 0, 0), true}), active, h, 120, 300);
}

}  // namespace

TEST(StackLayout, ThreeChildrenWithTheSecondShown)
{
    const std::vector<Placed> p = Laid(3, 1);
    ASSERT_EQ(3u, p.size());
    ExpectRect(R(0, 0, 120, h), p[0].caption, "first row at the top");
    ExpectRect(R(0, h, 120, 2 * h), p[1].caption, "the shown child's row below it");
    ExpectRect(R(0, 2 * h, 120, 300 - h), p[1].body, "its window down to the last row");
    ExpectRect(R(0, 300 - h, 120, 300), p[2].caption, "third row at the bottom");
    EXPECT_TRUE(p[0].hidden);
    EXPECT_FALSE(p[1].hidden);
    EXPECT_TRUE(p[2].hidden);
}

TEST(StackLayout, EdgesAndChanges)
{
    // The first or the last child shown: all other rows gather on one side.
    std::vector<Placed> first = Laid(3, 0);
    ExpectRect(R(0, h, 120, 300 - 2 * h), first[0].body, "first shown");
    ExpectRect(R(0, 300 - 2 * h, 120, 300 - h), first[1].caption, "second row");
    std::vector<Placed> last = Laid(3, 2);
    ExpectRect(R(0, 3 * h, 120, 300), last[2].body, "last shown fills to the bottom");

    // Without a shown child nothing moves.
    const std::vector<Placed> none = Laid(2, -1);
    ExpectRect(R(0, 0, 0, 0), none[1].caption, "no layout");

    EXPECT_FALSE(Changed(first, Layout(first, 0, h, 120, 300), 0)) << "the same layout again";
    EXPECT_TRUE(Changed(first, Layout(first, 1, h, 120, 300), 1)) << "another child shown";
    EXPECT_TRUE(Changed(first, Layout(first, 0, h, 120, 250), 0)) << "a shorter window";
    // A hidden child's old window does not count.
    std::vector<Placed> moved = first;
    moved[2].body = R(0, 5, 5, 9);
    EXPECT_FALSE(Changed(first, moved, 0));
}

TEST(StackLayout, FitAndLeastHeights)
{
    struct Case { std::vector<int> fits; int fit; int least; } cases[] = {
        {{}, 0, h},                        // empty: nothing to fit, one row of room
        {{40}, h + 40, 2 * h},
        {{40, 90, 10}, 3 * h + 90, 4 * h},  // every row and the tallest child
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fit, FitHeight(c.fits, h)) << c.fits.size();
        EXPECT_EQ(c.least, MinHeight(static_cast<int>(c.fits.size()), h)) << c.fits.size();
    }
}

TEST(StackLayout, HitTestParts)
{
    std::vector<HitTile> tiles;
    for (const Placed& p : Laid(3, 1)) {
        HitTile t;
        t.placed = p;
        t.icon = R(100, p.caption.top + 1, 116, p.caption.top + 17);
        tiles.push_back(t);
    }
    tiles[2].icon = R(0, 0, 0, 0);  // icons off for the last
    struct Case { int x, y; int index, part; } cases[] = {
        {5, 5, 0, 0},          // a caption row
        {105, 5, 0, 1},        // its icon
        {105, h + 5, 1, 1},    // the shown child's icon
        {300, h + 5, 1, 0},    // x is not looked at
        {50, 100, 1, 2},       // the shown child's window
        {105, 290, 2, 0},      // no icon there
        {50, h, 0, 0},         // a shared edge belongs to the upper row
        {50, 400, -1, 2},      // below everything
    };
    for (const Case& c : cases) {
        const Hit hit = HitTest(POINT{c.x, c.y}, tiles, 1);
        EXPECT_EQ(c.index, hit.index) << c.x << "," << c.y;
        EXPECT_EQ(c.part, hit.part) << c.x << "," << c.y;
    }
    EXPECT_EQ(-1, HitTest(POINT{5, 5}, {}, -1).index) << "an empty stack";
}

TEST(StackLayout, DropIndexAndMarker)
{
    const std::vector<Placed> p = Laid(3, 1);
    struct Case { int y; int index; } cases[] = {
        {2, 0},                // upper half of the first row
        {h - 2, 1},            // lower half: after it
        {h + 10, 1},           // the shown child spans its row and its window
        {250, 2},              // lower half of that span
        {300 - 2, 3},          // the last row's lower half
        {400, 3},              // below everything: at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, DropIndex(p, 1, c.y)) << c.y;
    EXPECT_EQ(h, DropY(p, 1));
    EXPECT_EQ(300, DropY(p, 3)) << "after a hidden last child: its row's bottom";
    const std::vector<Placed> last = Laid(3, 2);
    EXPECT_EQ(300, DropY(last, 3)) << "after the shown last child: its window's bottom";
    EXPECT_EQ(0, DropY({}, 0)) << "empty";
    EXPECT_EQ(0, DropIndex({}, -1, 50));
}

TEST(StackLayout, ShownChildAfterAMove)
{
    struct Case { int active, from, to, after; } cases[] = {
        {1, 1, 0, 0},  // the shown child moves: the index follows it
        {1, 0, 1, 1},  // another child moves onto its place: that one is shown now
        {1, 2, 1, 1},
        {0, 1, 2, 0},  // a move elsewhere leaves it
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.after, ActiveAfterMove(c.active, c.from, c.to)) << c.from << "->" << c.to;
}

TEST(StackLayout, AnimationBands)
{
    // Up: the new child (row above) opens downwards; the old picture slides down.
    std::vector<Band> up = AnimationBands(true, 60, 40, 200, 250, 300);
    ASSERT_EQ(2u, up.size());
    EXPECT_TRUE(up[0].fromAfter);
    EXPECT_EQ(0, up[0].y);
    EXPECT_EQ(60, up[0].height);
    EXPECT_FALSE(up[1].fromAfter);
    EXPECT_EQ(60, up[1].y);
    EXPECT_EQ(190, up[1].height) << "down to the old child's window bottom";
    EXPECT_EQ(40, up[1].srcY);
    // Down: the new picture slides up from the bottom.
    std::vector<Band> down = AnimationBands(false, 150, 280, 60, 0, 300);
    EXPECT_FALSE(down[0].fromAfter);
    EXPECT_EQ(150, down[0].height);
    EXPECT_TRUE(down[1].fromAfter);
    EXPECT_EQ(150, down[1].height);
    EXPECT_EQ(60, down[1].srcY);
    EXPECT_EQ(0, AnimationBands(true, 260, 40, 200, 250, 300)[1].height) << "never negative";

    EXPECT_EQ(40, AnimationPosition(40, 200, 0, 100));
    EXPECT_EQ(120, AnimationPosition(40, 200, 50, 100));
    EXPECT_EQ(200, AnimationPosition(40, 200, 100, 100));
    EXPECT_EQ(170, AnimationPosition(280, 60, 50, 100)) << "moving up";
}

TEST(StackLayout, QueuedActivationIsDueAfterTheAlertFrequency)
{
    struct Case { DWORD now, last; int frequency; bool due; } cases[] = {
        {10000, 5000, 5, false},             // exactly 5 s: not more
        {10001, 5000, 5, true},
        {1000, 0, 0, true},                  // no wait
        {2000, 0xFFFFFC18u, 1, true},        // 3 s across the wrap of the tick count
        {500, 0xFFFFFC18u, 5, false},        // 1.5 s across it
        {100, 50, -3, true},                 // a negative setting waits not at all
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.due, ActivationDue(c.now, c.last, c.frequency)) << c.now << " " << c.last;
}
