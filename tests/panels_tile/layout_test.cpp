// The tile panel's geometry from tables: tile heights, insets on both edges,
// the stretching share, fit height, scroll clamp, hit test bands, drop index
// and the caption icon.
#include <gtest/gtest.h>
#include "TileLayout.h"
#include "pmrect.h"

using namespace tilelayout;

using pmtest::ExpectRect;
using pmtest::R;

namespace {

// Margins: top 3, bottom 2, left 6, right 4; caption strip 18.
Metrics M(bool leftEdge = false)
{
    Metrics m;
    m.top = 3;
    m.bottom = 2;
    m.left = 6;
    m.right = 4;
    m.caption = 18;
    m.leftEdge = leftEdge;
    return m;
}

// The height is that of the child's window alone; margins, caption and frame lines come on top.
// For a stretching tile the height is not used, and minHeight is its lower limit.
Tile T(int height, bool caption = true, bool expanded = true, bool stretch = false, int minHeight = 0)
{
    Tile t;
    t.height = height;
    t.captionVisible = caption;
    t.expanded = expanded;
    t.stretch = stretch;
    t.minHeight = minHeight;
    return t;
}

}  // namespace

// The arguments after the metrics are the bar's width, its client height and the scroll position.
// Each tile starts where the one before it ends: 75, then 75 + 23 = 98, then 98 + 45 = 143.
TEST(TileLayout, TileKindsStackWithTheirMargins)
{
    // expanded with caption: 3 + 18 + 1 + 50 + 1 + 2 = 75
    // collapsed: 3 + 18 + 2 = 23, its window has no height
    // without caption: 3 + 40 + 2 = 45, the window right below the top margin
    const std::vector<Placed> p = Layout({T(50), T(50, true, false), T(40, false)}, M(), 100, 500, 0);
    ASSERT_EQ(3u, p.size());
    ExpectRect(R(6, 0, 96, 75), p[0].tile, "expanded tile");
    // A captioned window sits one pixel inside its tile on each side, hence 7 to 95 within 6 to
    // 96. Its top is 3 + 18 + 1 = 22 and its bottom 22 + 50 = 72.
    ExpectRect(R(7, 22, 95, 72), p[0].panel, "expanded window");
    ExpectRect(R(6, 75, 96, 98), p[1].tile, "collapsed tile");
    // Only the missing height is checked, not where the empty window lies.
    EXPECT_EQ(p[1].panel.top, p[1].panel.bottom) << "collapsed window is empty";
    ExpectRect(R(6, 98, 96, 143), p[2].tile, "captionless tile");
    // Without a caption there is no one-pixel frame, so the window has the tile's full width. It
    // starts at 98 + 3 = 101 and ends at 101 + 40 = 141.
    ExpectRect(R(6, 101, 96, 141), p[2].panel, "captionless window");
    // A collapsed child without caption still shows: the caption is what collapses.
    const std::vector<Placed> q = Layout({T(40, false, false)}, M(), 100, 500, 0);
    ExpectRect(R(6, 0, 96, 45), q[0].tile, "captionless collapsed tile");
}

TEST(TileLayout, InsetsSwapOnTheLeftEdgeAndScrollMovesEverythingUp)
{
    struct { bool leftEdge; int scroll; RECT tile; } cases[] = {
        {false, 0, R(6, 0, 96, 75)},
        {true, 0, R(4, 0, 94, 75)},   // mirrored background: right margin on the left
        {false, 30, R(6, -30, 96, 45)},
        {true, 75, R(4, -75, 94, 0)},
    };
    for (auto& c : cases) {
        const std::vector<Placed> p = Layout({T(50)}, M(c.leftEdge), 100, 500, c.scroll);
        ExpectRect(c.tile, p[0].tile, "edge " + std::to_string(c.leftEdge) + " scroll " + std::to_string(c.scroll));
        // Scrolling shifts tile and window together, so the distance of 22 between their tops
        // stays the same even at negative coordinates.
        EXPECT_EQ(p[0].tile.top + 22, p[0].panel.top);
    }
    // 88 pixels, the width of a captioned window: the bar less both margins and the two frame
    // lines, the same as 95 - 7 in the test above.
    EXPECT_EQ(100 - 6 - 4 - 2, ContentWidth(M(), 100));
}

// The share is what remains of the client height after the fixed parts, divided by the number of
// stretching tiles. With 425 that is (425 - 125) / 2 = 150; with 100 it is -25 / 2, which integer
// division cuts to -12.
TEST(TileLayout, StretchingTilesShareTheFreeHeight)
{
    // Fixed: one captioned tile of 50. Taken: (18+2) * 3 captions + 5 * 3 tiles + 50 = 125.
    struct { int clientHeight; int minHeight; int share; int height; } cases[] = {
        {425, 0, 150, 150},   // 300 left, split equally
        {426, 0, 150, 150},   // integer division drops the odd pixel
        {100, 0, -12, 0},     // no room: the share is negative ...
        {100, 30, -12, 30},   // ... and each tile keeps its least height
    };
    for (auto& c : cases) {
        // The heights 999 and 7 are deliberately far apart, yet both tiles must come out equally
        // high.
        const std::vector<Tile> tiles = {T(50), T(999, true, true, true, c.minHeight), T(7, true, true, true, c.minHeight)};
        EXPECT_EQ(c.share, StretchShare(tiles, M(), c.clientHeight)) << c.clientHeight;
        const std::vector<Placed> p = Layout(tiles, M(), 100, c.clientHeight, 0);
        // The share itself may be negative, but a window may not: it gets the larger of the share
        // and its least height.
        EXPECT_EQ(c.height, p[1].panel.bottom - p[1].panel.top) << c.clientHeight;
        EXPECT_EQ(c.height, p[2].panel.bottom - p[2].panel.top) << c.clientHeight;
    }
    // A collapsed stretching tile counts in the split but takes only its strip.
    const std::vector<Tile> mixed = {T(0, true, true, true), T(0, true, false, true)};
    // Two captions take 2 * 20 = 40 and two margins 2 * 5 = 10, which leaves 350, or 175 for each.
    EXPECT_EQ((400 - 40 - 10) / 2, StretchShare(mixed, M(), 400));
    const std::vector<Placed> p = Layout(mixed, M(), 100, 400, 0);
    // 3 + 18 + 2 = 23. The collapsed tile's 175 pixels stay unused and do not go to the other
    // tile.
    EXPECT_EQ(23, p[1].tile.bottom - p[1].tile.top);
    // The count of stretching tiles is the divisor, so a column without any must give 0 instead of
    // dividing.
    EXPECT_EQ(0, StretchShare({T(10)}, M(), 400)) << "no stretching tile";
}

// The fit height is what the column needs without scrolling. The last argument, 40, is the hint,
// which counts only when there are no tiles; with tiles, their heights with margins and captions
// are added up.
TEST(TileLayout, FitHeightAndScrollClamp)
{
    struct { std::vector<Tile> tiles; int fit; } cases[] = {
        {{}, 40 + 5},                                     // the hint inside the margins
        {{T(50)}, 3 + 18 + 50 + 2 + 2},
        {{T(50, true, false)}, 3 + 18 + 2},
        {{T(40, false)}, 3 + 40 + 2},
        {{T(999, true, true, true, 30)}, 3 + 18 + 30 + 2 + 2},  // stretching: its least height
        {{T(50), T(40, false)}, 75 + 45},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.fit, FitHeight(c.tiles, M(), 40)) << c.tiles.size();
    // The fit height matches the bottom of a laid-out column.
    const std::vector<Tile> col = {T(50), T(50, true, false), T(40, false)};
    // 75 + 23 + 45 = 143 by both ways. If one function changes how it counts frames or margins,
    // the other must follow, or the scroll range no longer fits the tiles.
    EXPECT_EQ(Layout(col, M(), 100, 500, 0).back().tile.bottom, FitHeight(col, M(), 40));

    // The scroll range is the part of the column that does not fit, and never negative: 300 - 200
    // = 100, but 100 in a client of 200 gives 0.
    struct { int fit, client, max; } maxes[] = {{300, 200, 100}, {200, 200, 0}, {100, 200, 0}};
    for (auto& c : maxes)
        EXPECT_EQ(c.max, MaxScroll(c.fit, c.client)) << c.fit;
    struct { int pos, max, clamped; } clamps[] = {{-5, 100, 0}, {0, 100, 0}, {40, 100, 40}, {100, 100, 100},
                                                  {250, 100, 100}, {10, 0, 0}};
    // With a range of 0 any position ends at 0, as in the last case, where 10 becomes 0.
    for (auto& c : clamps)
        EXPECT_EQ(c.clamped, ClampScroll(c.pos, c.max)) << c.pos << " of " << c.max;
}

// The answer is the top of the first tile that differs, the place from which a redraw has to
// start, or -1 when there is none.
TEST(TileLayout, FirstChangedTile)
{
    const std::vector<Placed> a = Layout({T(50), T(40), T(30)}, M(), 100, 500, 0);
    EXPECT_EQ(-1, FirstChangedTop(a, a));
    const std::vector<Placed> b = Layout({T(50), T(45), T(30)}, M(), 100, 500, 0);
    // The second tile keeps its top of 75 and only its bottom moves, from 140 to 145, so comparing
    // tops alone would first notice the third tile.
    EXPECT_EQ(a[1].tile.top, FirstChangedTop(a, b)) << "the second tile grew";
    const std::vector<Placed> c = Layout({T(50), T(40), T(30), T(20)}, M(), 100, 500, 0);
    // The tiles both columns have are equal, so the first change is the added tile, at 75 + 65 +
    // 55 = 195.
    EXPECT_EQ(c[3].tile.top, FirstChangedTop(a, c)) << "a tile was appended";
    // The same -1 as for two equal columns, so the result alone does not tell these cases apart.
    EXPECT_EQ(-1, FirstChangedTop(a, {})) << "all removed: nothing left to redraw from";
}

// The outer margin comes first, then the tiles. The part is 0 on the caption strip, 1 on its icon
// and 2 elsewhere. The index names the tile even where no mode applies, and is -1 when no tile is
// meant.
TEST(TileLayout, HitTestBandsInOrder)
{
    // Two expanded tiles: (6,0)-(96,75) and (6,75)-(96,150); an icon on the first caption.
    std::vector<HitTile> tiles(2);
    tiles[0].tile = R(6, 0, 96, 75);
    tiles[0].icon = R(70, 2, 86, 18);
    tiles[1].tile = R(6, 75, 96, 150);
    // The two tiles above rely on the defaults, expanded and free to change height, as the bottom
    // margin cases show. This one and the next switch off one of these each.
    HitTile collapsed;
    collapsed.tile = R(6, 150, 96, 173);
    collapsed.expanded = false;
    tiles.push_back(collapsed);
    HitTile fixed;
    fixed.tile = R(6, 173, 96, 250);
    fixed.allowChangeHeight = false;
    tiles.push_back(fixed);

    struct { int x, y; bool leftEdge, canResize, locked; HitKind kind; int index, part; const char* what; } cases[] = {
        {2, 40, false, true, false, kHitResize, -1, 2, "outer margin on the left when docked right"},
        {2, 40, false, false, false, kHitNone, -1, 2, "outer margin without bar resizing"},
        {98, 40, true, true, false, kHitResize, -1, 2, "outer margin on the right when docked left"},
        {2, 40, true, true, false, kHitNone, -1, 2, "docked left, the left inset is inside"},
        {20, 5, false, true, false, kHitToggle, 0, 0, "caption strip"},
        {75, 5, false, true, false, kHitToggle, 0, 1, "caption icon"},
        {20, 40, false, true, false, kHitNone, 0, 2, "inside the child: no mode"},
        {20, 73, false, true, false, kHitSetHeight, 0, 2, "bottom margin"},
        {20, 78, false, true, false, kHitSetHeight, 0, 2, "gap reaches the next top margin"},
        {20, 73, false, true, true, kHitNone, 0, 2, "locked: no resizing"},
        {20, 80, false, true, false, kHitToggle, 1, 0, "second caption"},
        {20, 172, false, true, false, kHitNone, 2, 2, "below a collapsed tile: nothing to resize"},
        {20, 249, false, true, false, kHitNone, 3, 2, "a child that refuses height changes"},
        {20, 300, false, true, false, kHitNone, -1, 2, "below every tile"},
    };
    // Two rows show the order of the bands: y = 78 lies in the second tile's rectangle but still
    // resizes the first, while y = 80 is already the second tile's caption.
    for (auto& c : cases) {
        Metrics m = M(c.leftEdge);
        const Hit h = HitTest(POINT{c.x, c.y}, tiles, m, 100, c.canResize, c.locked);
        EXPECT_EQ(c.kind, h.kind) << c.what;
        EXPECT_EQ(c.index, h.index) << c.what;
        EXPECT_EQ(c.part, h.part) << c.what;
    }
    // A zero caption height gives strips that cannot be clicked.
    Metrics flat = M();
    // Other tests give the caption 18 pixels; at 0 even a point on the tile's top row must not
    // toggle it.
    flat.caption = 0;
    EXPECT_EQ(kHitNone, HitTest(POINT{20, 0}, tiles, flat, 100, true, false).kind);
}

// The middle of a tile decides: the first, 0 to 60, gives index 0 at y = 29 and 1 at y = 31. Past
// the last middle the index equals the number of tiles, which means appending.
TEST(TileLayout, DropIndexAndMarker)
{
    const std::vector<RECT> tiles = {R(6, 0, 96, 60), R(6, 60, 96, 100)};
    struct { int y; int index; int markerY; } cases[] = {
        {10, 0, 0}, {29, 0, 0}, {31, 1, 60}, {70, 1, 60}, {90, 2, 100}, {150, 2, 100},
    };
    for (auto& c : cases) {
        const int index = DropIndex(tiles, POINT{20, c.y});
        EXPECT_EQ(c.index, index) << c.y;
        // An index past the last tile has no top to use, so the marker goes to the last tile's
        // bottom, here 100.
        EXPECT_EQ(c.markerY, DropY(tiles, index)) << c.y;
    }
    EXPECT_EQ(0, DropIndex({}, POINT{20, 10}));
    EXPECT_EQ(0, DropY({}, 0));

    // The drop index counts gaps in the column before the dragged tile is taken out. Tile 0
    // therefore stays put at gap 0 and at gap 1, just before and just after itself. A drag of -1
    // is no tile of this group and is never in place.
    struct { int drag, drop; bool inPlace; } places[] = {
        {-1, 0, false}, {-1, 1, false}, {0, 0, true}, {0, 1, true}, {0, 2, false}, {2, 1, false}, {2, 3, true},
    };
    for (auto& c : places)
        EXPECT_EQ(c.inPlace, IsDropInPlace(c.drag, c.drop)) << c.drag << " -> " << c.drop;
}

// The sign of the margin chooses the side. A positive one counts from the right, 200 - 4 - 16 =
// 180; zero or a negative one counts from the left, 10 + 3 = 13.
TEST(TileLayout, CaptionIconRectangle)
{
    struct { RECT caption; int top, right; RECT icon; bool rightAligned; } cases[] = {
        {R(10, 20, 200, 40), 2, 0, R(10, 22, 26, 38), false},
        {R(10, 20, 200, 40), 0, 4, R(180, 20, 196, 36), true},
        {R(10, 20, 200, 40), 1, -3, R(13, 21, 29, 37), false},  // negative: further in from the left
        {R(10, 20, 200, 40), 0, 1, R(183, 20, 199, 36), true},
    };
    for (auto& c : cases) {
        // Set to the wrong answer first, so the check also proves that IconRect writes it in both
        // directions.
        bool right = !c.rightAligned;
        ExpectRect(c.icon, IconRect(c.caption, 16, 16, c.top, c.right, &right), std::to_string(c.right));
        EXPECT_EQ(c.rightAligned, right) << c.right;
    }
}

TEST(TileLayout, DraggedHeightNeverNegative)
{
    // The start height plus the mouse's way: 50 + 20 = 70, 50 - 20 = 30, and 50 - 80 would be -30
    // but stops at 0.
    struct { int start, y0, y, height; } cases[] = {{50, 100, 120, 70}, {50, 100, 80, 30}, {50, 100, 20, 0}};
    for (auto& c : cases)
        EXPECT_EQ(c.height, DraggedHeight(c.start, c.y0, c.y)) << c.y;
}

// Each flag decides one part of the list, and the order is fixed: "tp" or "tpempty" for the child,
// then "group" if there is one, and last "pelmora1" with autoHide or "pelmora2" without.
TEST(TileLayout, MenusMadeUp)
{
    typedef std::vector<std::string> Names;
    struct { bool child, group, autoHide; Names names; } cases[] = {
        {true, false, false, Names{"tp", "pelmora2"}},
        {false, false, true, Names{"tpempty", "pelmora1"}},
        {true, true, true, Names{"tp", "group", "pelmora1"}},
        {false, true, false, Names{"tpempty", "group", "pelmora2"}},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.names, ContextMenuNames(c.child, c.group, c.autoHide)) << c.child << c.group << c.autoHide;
    EXPECT_STREQ("tpaneliconmenu_expanded", IconMenuName(true));
    EXPECT_STREQ("tpaneliconmenu_collapsed", IconMenuName(false));
}
