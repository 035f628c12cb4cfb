// The nine chart looks painted into bitmaps with a skin of plain colours: the
// chart item fills with C1 to C2 and outlines with LINE, every background is BG.
#include <gtest/gtest.h>
#include <climits>
#include <memory>
#include "Charts.h"
#include "chart_fakes.h"
#include "skin_support.h"

using namespace charttest;

namespace {

const DWORD CLEAR = 0xFF123456;

DWORD Rgb(DWORD argb) { return argb & 0xFFFFFF; }
int Red(DWORD c) { return (c >> 16) & 0xFF; }
int Blue(DWORD c) { return c & 0xFF; }

class Painters : public testing::Test {
protected:
    void SetUp() override { skins = MakeChartSkins(); }
    void TearDown() override { AsManager(skins)->Release(); }

    template <class T>
    std::unique_ptr<T> Make()
    {
        return std::unique_ptr<T>(new T(nullptr, AsManager(skins)));
    }
    // Draws the chart at (0, 0, w, h) of a fresh canvas.
    std::unique_ptr<skintest::Canvas> Paint(IChart& c, int w, int h)
    {
        std::unique_ptr<skintest::Canvas> canvas(new skintest::Canvas(w + 4, h + 4, CLEAR));
        c.Draw(canvas->graphics, RECT{0, 0, w, h});
        return canvas;
    }
    // How many rows of column x, between the outlines, are not background.
    static int FilledRows(skintest::Canvas& c, int x, int h)
    {
        int n = 0;
        for (int y = 1; y < h - 1; ++y) n += Rgb(c.Pixel(x, y)) != Rgb(BG);
        return n;
    }
    static int FilledColumns(skintest::Canvas& c, int y, int w)
    {
        int n = 0;
        for (int x = 1; x < w - 1; ++x) n += Rgb(c.Pixel(x, y)) != Rgb(BG);
        return n;
    }
    // Background inside, the outline around: what a chart shows with nothing to draw.
    static void ExpectEmpty(skintest::Canvas& c, int w, int h, const char* what)
    {
        for (int y = 1; y < h - 1; y += 2)
            for (int x = 1; x < w - 1; x += 2) ASSERT_EQ(Rgb(BG), Rgb(c.Pixel(x, y))) << what << " " << x << "," << y;
        EXPECT_EQ(Rgb(LINE), Rgb(c.Pixel(0, 0))) << what;
        EXPECT_EQ(Rgb(LINE), Rgb(c.Pixel(w - 1, h - 1))) << what;
        EXPECT_EQ(Rgb(CLEAR), Rgb(c.Pixel(w, h))) << what << ": drawn outside its rectangle";
    }

    FakeSkins* skins = nullptr;
};

}  // namespace

TEST_F(Painters, VerticalBarAtHalfFillsTheBottom30Of61Pixels)
{
    auto bar = Make<CVerticalBarChart>();
    bar->SetRange(0, 100);
    EXPECT_TRUE(bar->SetValue(50));
    EXPECT_FALSE(bar->SetValue(50));
    auto c = Paint(*bar, 20, 61);
    EXPECT_EQ(Rgb(BG), Rgb(c->Pixel(10, 30)));
    EXPECT_NE(Rgb(BG), Rgb(c->Pixel(10, 31)));
    EXPECT_EQ(29, FilledRows(*c, 10, 61));  // rows 31..59; row 60 is the outline
    EXPECT_EQ(Rgb(LINE), Rgb(c->Pixel(10, 60)));
    EXPECT_EQ(Rgb(LINE), Rgb(c->Pixel(0, 45)));
}

TEST_F(Painters, BarsFillTheirShareOfTheClampedRange)
{
    struct Row {
        const char* what;
        double min, max;
        int value;
        int filled;  // pixels of 61 filled, the outline row included
    } rows[] = {
        {"half", 0, 100, 50, 30},
        {"inverted range", 100, 0, 50, 30},
        {"fractional limits", 0.9, 100.7, 50, 30},
        {"above max", 0, 100, 150, 61},
        {"far above max", 0, 100, INT_MAX, 61},
        {"below min", 0, 100, -20, 0},
        {"far below min", 0, 100, INT_MIN, 0},
        {"large counters", 0, 2100000000.0, 2000000000, 58},
        {"empty range", 50, 50, 50, 0},
    };
    for (const Row& r : rows) {
        auto v = Make<CVerticalBarChart>();
        v->SetRange(r.min, r.max);
        v->SetValue(r.value);
        auto c = Paint(*v, 20, 61);
        // The bar's pixels between the outlines: the top outline row never counts.
        EXPECT_EQ(std::max(0, std::min(r.filled, 60) - 1), FilledRows(*c, 10, 61)) << r.what;
        EXPECT_EQ(Rgb(CLEAR), Rgb(c->Pixel(10, 62))) << r.what;

        auto h = Make<CHorizontalBarChart>();
        h->SetRange(r.min, r.max);
        h->SetValue(r.value);
        auto ch = Paint(*h, 61, 20);
        EXPECT_EQ(std::max(0, std::min(r.filled, 60) - 1), FilledColumns(*ch, 10, 61)) << r.what << " (horizontal)";
    }
}

TEST_F(Painters, EmptyRangeDrawsOnlyBackgroundAndOutline)
{
    std::vector<std::pair<const char*, std::shared_ptr<IChart>>> charts = {
        {"bar", MakeChart(VerticalBarChartRaw, nullptr, AsManager(skins))},
        {"horizontal bar", MakeChart(HorizontalBarChartRaw, nullptr, AsManager(skins))},
        {"progress", MakeChart(VerticalProgressChart, nullptr, AsManager(skins))},
        {"horizontal progress", MakeChart(HorizontalProgressChart, nullptr, AsManager(skins))},
        {"histogram", MakeChart(HistogramChart, nullptr, AsManager(skins))},
        {"pie", MakeChart(PieChart, nullptr, AsManager(skins))},
        {"dial", MakeChart(AnalogChart, nullptr, AsManager(skins))},
        {"text", MakeChart(TextChart, nullptr, AsManager(skins))},
    };
    for (auto& c : charts) {
        ASSERT_TRUE(c.second) << c.first;
        c.second->SetRange(40, 40);
        skintest::Canvas first(44, 34, CLEAR);
        c.second->Draw(first.graphics, RECT{0, 0, 40, 30});  // the histogram starts keeping values here
        c.second->SetValue(40);
        c.second->SetValue(70);
        auto canvas = Paint(*c.second, 40, 30);
        ExpectEmpty(*canvas, 40, 30, c.first);
    }
}

TEST_F(Painters, HorizontalKindsSwapTheirColours)
{
    // Vertical kinds run from colour 1 at the top to colour 2 at the bottom;
    // horizontal ones from colour 2 at the left to colour 1 at the right.
    struct Row {
        int type;
        int nearX, nearY, farX, farY;
    } rows[] = {
        {VerticalBarChartRaw, 10, 2, 10, 57},
        {VerticalProgressChart, 10, 2, 10, 57},
        {HorizontalBarChartRaw, 2, 10, 57, 10},
        {HorizontalProgressChart, 2, 10, 57, 10},
    };
    for (const Row& r : rows) {
        auto c = MakeChart(r.type, nullptr, AsManager(skins));
        c->SetValue(100);
        const bool horizontal = r.type == HorizontalBarChartRaw || r.type == HorizontalProgressChart;
        auto canvas = horizontal ? Paint(*c, 60, 20) : Paint(*c, 20, 60);
        DWORD nearPixel = canvas->Pixel(r.nearX, r.nearY), farPixel = canvas->Pixel(r.farX, r.farY);
        if (horizontal) {
            EXPECT_GT(Blue(nearPixel), Red(nearPixel)) << r.type;
            EXPECT_GT(Red(farPixel), Blue(farPixel)) << r.type;
        } else {
            EXPECT_GT(Red(nearPixel), Blue(nearPixel)) << r.type;
            EXPECT_GT(Blue(farPixel), Red(farPixel)) << r.type;
        }
    }
}

TEST_F(Painters, PieAtAQuarterFillsNinetyDegreesClockwiseFromThreeOClock)
{
    auto pie = Make<CPieChart>();
    pie->SetValue(25);
    auto c = Paint(*pie, 43, 43);  // pie rectangle (1, 1, 40, 40), centre (21, 21)
    EXPECT_EQ(Rgb(C1), Rgb(c->Pixel(28, 28)));  // down and right: inside the first 90 degrees
    EXPECT_EQ(Rgb(C2), Rgb(c->Pixel(28, 14)));  // up and right
    EXPECT_EQ(Rgb(C2), Rgb(c->Pixel(14, 28)));  // down and left
    EXPECT_EQ(Rgb(C2), Rgb(c->Pixel(14, 14)));
    EXPECT_EQ(Rgb(BG), Rgb(c->Pixel(3, 3)));    // the corner outside the circle
    EXPECT_EQ(Rgb(LINE), Rgb(c->Pixel(0, 0)));

    // Past max the pie is full, never more than one turn.
    pie->SetValue(500);
    auto full = Paint(*pie, 43, 43);
    for (POINT p : {POINT{28, 28}, POINT{28, 14}, POINT{14, 28}, POINT{14, 14}})
        EXPECT_EQ(Rgb(C1), Rgb(full->Pixel(p.x, p.y))) << p.x << "," << p.y;
    pie->SetValue(-500);
    auto none = Paint(*pie, 43, 43);
    EXPECT_EQ(Rgb(C2), Rgb(none->Pixel(28, 28)));
}

TEST_F(Painters, PieOnAHollowBackgroundLeavesTheParentsPixels)
{
    Look hollow;
    hollow.hollow = true;
    SetLook(skins, sePerfPieChartBackground, hollow);
    auto pie = Make<CPieChart>();
    EXPECT_TRUE(pie->IsBackgroundHollow());
    pie->SetValue(25);
    auto c = Paint(*pie, 43, 43);
    EXPECT_EQ(Rgb(CLEAR), Rgb(c->Pixel(0, 0)));  // no outline
    EXPECT_EQ(Rgb(CLEAR), Rgb(c->Pixel(3, 3)));  // no background
    EXPECT_EQ(Rgb(C1), Rgb(c->Pixel(28, 28)));
}

TEST_F(Painters, DialNeedleAtMinPointsLeftAndAtMaxRight)
{
    struct Row {
        double min, max;
        int value;
        bool left;
    } rows[] = {
        {0, 100, 0, true}, {0, 100, 100, false}, {0, 100, -40, true}, {0, 100, 400, false},
        {100, 0, 100, false},  // an inverted range is turned round
        {-1.5, 1.5, -2, true},
    };
    for (const Row& r : rows) {
        auto dial = Make<CAnalogChart>();
        dial->SetRange(r.min, r.max);
        dial->SetValue(r.value);
        auto c = Paint(*dial, 63, 33);  // needle along row 31 from the centre x = 31
        EXPECT_EQ(r.left, Rgb(c->Pixel(10, 31)) == Rgb(C2)) << r.value;
        EXPECT_EQ(!r.left, Rgb(c->Pixel(50, 31)) == Rgb(C2)) << r.value;
        EXPECT_EQ(Rgb(C1), Rgb(c->Pixel(31, 1))) << "the arc's top";
    }
}

TEST_F(Painters, GraphHoldsOnePointPerColumnAndKeepsTheNewestWhenResized)
{
    auto graph = Make<CGraphChart>();
    EXPECT_TRUE(graph->SetValue(50));  // before the first drawing nothing is kept
    EXPECT_EQ(0u, graph->PointCount());
    Paint(*graph, 30, 20);
    EXPECT_EQ(30u, graph->PointCount());
    for (int i = 0; i < 30; ++i) graph->SetValue(i < 28 ? 0 : 50);
    EXPECT_EQ(30u, graph->PointCount());
    // Narrower: the newest points stay at the right.
    auto narrow = Paint(*graph, 10, 20);
    EXPECT_EQ(10u, graph->PointCount());
    EXPECT_EQ(Rgb(C1), Rgb(narrow->Pixel(8, 9)));   // 50 of 0..100 over 18 pixels above the base row 18
    EXPECT_EQ(Rgb(C1), Rgb(narrow->Pixel(3, 18)));  // the older zeros on the base row
    EXPECT_EQ(Rgb(BG), Rgb(narrow->Pixel(3, 9)));
    // Wider: the curve stays at the right, zeros come in on the left.
    auto wide = Paint(*graph, 50, 20);
    EXPECT_EQ(50u, graph->PointCount());
    EXPECT_EQ(Rgb(C1), Rgb(wide->Pixel(48, 9)));
    EXPECT_EQ(Rgb(C1), Rgb(wide->Pixel(5, 18)));
}

TEST_F(Painters, HistogramShowsTheNewestColumnAtTheRightEdge)
{
    auto h = Make<CHistogramChart>();
    EXPECT_EQ(3, h->ColumnWidth());
    EXPECT_EQ(1, h->Space());
    h->SetValue(100);  // ignored: not drawn yet
    EXPECT_EQ(0u, h->ColumnCount());
    Paint(*h, 40, 20);
    h->SetValue(100);
    auto c = Paint(*h, 40, 20);
    EXPECT_EQ(18, FilledRows(*c, 37, 20));  // the column x = 36..38, rows 1..18
    EXPECT_EQ(18, FilledRows(*c, 36, 20));
    EXPECT_EQ(0, FilledRows(*c, 35, 20));   // the space
    EXPECT_EQ(Rgb(LINE), Rgb(c->Pixel(39, 10)));
    h->SetValue(50);
    auto moved = Paint(*h, 40, 20);
    EXPECT_EQ(9, FilledRows(*moved, 37, 20));
    EXPECT_EQ(18, FilledRows(*moved, 33, 20));  // the older column moved left by width and space
    // After growing, the history is laid out again against the new right edge.
    auto grown = Paint(*h, 60, 20);
    EXPECT_EQ(9, FilledRows(*grown, 57, 20));
    EXPECT_EQ(18, FilledRows(*grown, 53, 20));
    EXPECT_EQ(0, FilledRows(*grown, 37, 20));
    // Narrower than its history: only what fits is kept.
    for (int i = 0; i < 5; ++i) h->SetValue(i * 20);
    EXPECT_EQ(7u, h->ColumnCount());
    Paint(*h, 8, 20);
    EXPECT_EQ(3u, h->ColumnCount());
}

TEST_F(Painters, ProgressBlocksFollowTheChartsSize)
{
    auto p = Make<CHorizontalProgressChart>();
    p->SetValue(50);
    auto small = Paint(*p, 22, 10);  // inner 20 wide: 10 filled, blocks at x = 1..4 and 6..9
    EXPECT_NE(Rgb(BG), Rgb(small->Pixel(2, 5)));
    EXPECT_EQ(Rgb(BG), Rgb(small->Pixel(5, 5)));  // the gap
    EXPECT_NE(Rgb(BG), Rgb(small->Pixel(9, 5)));
    EXPECT_EQ(Rgb(BG), Rgb(small->Pixel(12, 5)));
    p->SetValue(100);
    auto grown = Paint(*p, 62, 10);
    EXPECT_NE(Rgb(BG), Rgb(grown->Pixel(58, 5)));  // the whole new width lights up
    EXPECT_EQ(Rgb(LINE), Rgb(grown->Pixel(61, 5)));
}

TEST_F(Painters, TextBoxIsBackgroundAndOutlineAndIgnoresTheRange)
{
    auto t = Make<CTextChart>();
    t->SetRange(10, 20);
    EXPECT_EQ(0, t->GetMin());
    EXPECT_EQ(100, t->GetMax());
    t->SetValue(15);
    auto c = Paint(*t, 30, 12);
    ExpectEmpty(*c, 30, 12, "text");
}

TEST_F(Painters, EveryTypeHasItsChartAndOthersNone)
{
    struct Row {
        int type;
        bool (*is)(IChart*);
    } rows[] = {
        {BarChartProcent, [](IChart* c) { return dynamic_cast<CVerticalBarChart*>(c) != nullptr; }},
        {BarChartRaw, [](IChart* c) { return dynamic_cast<CVerticalBarChart*>(c) != nullptr; }},
        {VerticalBarChartRaw, [](IChart* c) { return dynamic_cast<CVerticalBarChart*>(c) != nullptr; }},
        {HorizontalBarChartRaw, [](IChart* c) { return dynamic_cast<CHorizontalBarChart*>(c) != nullptr; }},
        {GraphChart, [](IChart* c) { return dynamic_cast<CGraphChart*>(c) != nullptr; }},
        {HistogramChart, [](IChart* c) { return dynamic_cast<CHistogramChart*>(c) != nullptr; }},
        {HorizontalProgressChart, [](IChart* c) { return dynamic_cast<CHorizontalProgressChart*>(c) != nullptr; }},
        {VerticalProgressChart, [](IChart* c) { return dynamic_cast<CVerticalProgressChart*>(c) != nullptr; }},
        {AnalogChart, [](IChart* c) { return dynamic_cast<CAnalogChart*>(c) != nullptr; }},
        {PieChart, [](IChart* c) { return dynamic_cast<CPieChart*>(c) != nullptr; }},
        {TextChart, [](IChart* c) { return dynamic_cast<CTextChart*>(c) != nullptr; }},
    };
    for (const Row& r : rows) {
        auto c = MakeChart(r.type, nullptr, AsManager(skins));
        ASSERT_TRUE(c) << r.type;
        EXPECT_TRUE(r.is(c.get())) << r.type;
        EXPECT_EQ(0, c->GetValue());
    }
    EXPECT_FALSE(MakeChart(11, nullptr, AsManager(skins)));
    EXPECT_FALSE(MakeChart(-1, nullptr, AsManager(skins)));
    // Without a skin manager a chart is still made (and draws in black).
    EXPECT_TRUE(MakeChart(PieChart, nullptr, nullptr));
}
