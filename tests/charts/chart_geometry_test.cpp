// How much of a chart a value fills, where the pie turns and the needle points,
// which progress blocks light up and where the history of the graph and the
// histogram goes.
#include <gtest/gtest.h>
#include <climits>
#include <cmath>
#include "ChartGeometry.h"

namespace {

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(ChartGeometry, ScaleClampsAndNeverOverflows)
{
    struct Row {
        long long value, min, max, extent;
        int expected;
    } rows[] = {
        {50, 0, 100, 61, 30},          // the bottom 30 of 61 pixels
        {0, 0, 100, 61, 0},
        {100, 0, 100, 61, 61},
        {150, 0, 100, 61, 61},         // past max: the whole chart, not more
        {-20, 0, 100, 61, 0},          // below min: nothing
        {50, 50, 50, 61, 0},           // an empty range fills nothing
        {50, 60, 40, 61, 0},           // nor does a reversed one here (the charts turn it round first)
        {2000000000, 0, 2100000000, 61, 58},   // the product passes 32 bits
        {INT_MAX, INT_MIN, INT_MAX, 360, 360},
        {0, INT_MIN, INT_MAX, 100, 50},
        {5, 0, 10, 0, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.expected, chart::Scale(r.value, r.min, r.max, r.extent))
            << r.value << " of " << r.min << ".." << r.max << " in " << r.extent;
}

TEST(ChartGeometry, PieAngleStaysWithinOneTurn)
{
    struct Row {
        long long value;
        int angle;
    } rows[] = {{25, 90}, {0, 0}, {100, 360}, {1000, 360}, {-3, 0}, {50, 180}};
    for (const Row& r : rows) EXPECT_EQ(r.angle, chart::PieAngle(r.value, 0, 100)) << r.value;
}

TEST(ChartGeometry, SamplesScaleToTheHeightTheyAreDrawnAt)
{
    chart::Sample half = chart::MakeSample(50, 0, 100), over = chart::MakeSample(500, 0, 100),
                  empty = chart::MakeSample(7, 7, 7);
    EXPECT_EQ(9, half.Height(18));
    EXPECT_EQ(29, half.Height(58));
    EXPECT_EQ(18, over.Height(18));
    EXPECT_EQ(0, empty.Height(18));
    EXPECT_EQ(0, half.Height(0));
}

TEST(ChartGeometry, NeedlePointsLeftAtMinUpHalfWayAndRightAtMax)
{
    const RECT r = {0, 0, 63, 33};  // dial 60 x 30, centre (31, 31)
    struct Row {
        double value;
        double x, y;
    } rows[] = {
        {0, 2, 31}, {-50, 2, 31}, {100, 60, 31}, {250, 60, 31}, {50, 31, 2},
    };
    for (const Row& row : rows) {
        chart::DialNeedle n = chart::Needle(r, row.value, 0, 100);
        EXPECT_DOUBLE_EQ(31, n.x0);
        EXPECT_DOUBLE_EQ(31, n.y0);
        EXPECT_NEAR(row.x, n.x1, 1e-9) << row.value;
        EXPECT_NEAR(row.y, n.y1, 1e-9) << row.value;
    }
}

TEST(ChartGeometry, HorizontalBlocksStartFromTheLeftOnePixelApart)
{
    const RECT inner = {1, 1, 21, 9};  // 20 wide
    struct Row {
        int filled;
        std::vector<LONG> lefts;
    } rows[] = {
        {0, {}}, {1, {1}}, {4, {1}}, {6, {1, 6}}, {11, {1, 6, 11}}, {20, {1, 6, 11, 16}}, {50, {1, 6, 11, 16}},
    };
    for (const Row& r : rows) {
        std::vector<RECT> blocks = chart::HorizontalBlocks(inner, r.filled, 4);
        ASSERT_EQ(r.lefts.size(), blocks.size()) << r.filled;
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_TRUE(Same(RECT{r.lefts[i], 1, std::min<LONG>(21, r.lefts[i] + 4), 9}, blocks[i])) << r.filled;
        }
    }
}

TEST(ChartGeometry, VerticalBlocksGrowFromTheBottom)
{
    const RECT inner = {1, 1, 9, 21};  // 20 high, bottom at 21
    struct Row {
        int filled;
        std::vector<RECT> blocks;
    } rows[] = {
        {0, {}},
        {2, {{1, 19, 9, 21}}},                                    // less than a block: the part that is filled
        {3, {{1, 18, 9, 21}}},                                    // one whole block
        {7, {{1, 18, 9, 21}, {1, 14, 9, 17}}},                    // two blocks, nothing left above the gap
        {10, {{1, 18, 9, 21}, {1, 14, 9, 17}, {1, 11, 9, 13}}},   // and a shorter one above
    };
    for (const Row& r : rows) {
        std::vector<RECT> blocks = chart::VerticalBlocks(inner, r.filled, 3);
        ASSERT_EQ(r.blocks.size(), blocks.size()) << r.filled;
        for (size_t i = 0; i < blocks.size(); ++i) EXPECT_TRUE(Same(r.blocks[i], blocks[i])) << r.filled << " " << i;
    }
}

TEST(ChartGeometry, ResizedHistoryKeepsTheNewestPoints)
{
    std::deque<chart::Sample> points;
    for (long long v : {10, 20, 30, 40}) points.push_back(chart::MakeSample(v, 0, 100));
    chart::ResizeHistory(points, 2);
    ASSERT_EQ(2u, points.size());
    EXPECT_EQ(30, points[0].part);
    EXPECT_EQ(40, points[1].part);
    chart::ResizeHistory(points, 5);
    ASSERT_EQ(5u, points.size());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(0, points[size_t(i)].Height(100)) << i;
    EXPECT_EQ(30, points[3].part);
    EXPECT_EQ(40, points[4].part);
}

TEST(ChartGeometry, NewestHistogramColumnEndsAtTheRightEdge)
{
    const RECT r = {10, 0, 50, 20};  // 40 wide; the outline takes x = 49
    EXPECT_EQ(46, chart::HistogramColumnLeft(r, 3, 1, 0));
    EXPECT_EQ(42, chart::HistogramColumnLeft(r, 3, 1, 1));
    EXPECT_EQ(38, chart::HistogramColumnLeft(r, 3, 1, 2));
    // Odd skin values still give columns one pixel wide and no negative gaps.
    EXPECT_EQ(48, chart::HistogramColumnLeft(r, 0, -4, 0));
    EXPECT_EQ(47, chart::HistogramColumnLeft(r, 0, -4, 1));
    EXPECT_EQ(11u, chart::HistogramCapacity(40, 3, 1));
    EXPECT_EQ(0u, chart::HistogramCapacity(0, 3, 1));
}
