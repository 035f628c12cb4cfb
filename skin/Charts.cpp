/*
 * Draws a value as a bar, curve, columns, blocks, pie, dial or plain box through GDI+. MakeChart
 * picks the class, the constructor copies the skin's colours, SetRange and SetValue store numbers,
 * and Draw maps them to pixels with the functions of the chart namespace. The Draw methods give up
 * without a Graphics or with an empty rectangle, and draw the outline last so that it covers the
 * edges of the content. The graph and the histogram record values only after a first Draw, and
 * each sample keeps the range in force when it was set, so SetRange belongs before SetValue.
 */
#include "Charts.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include "GraphicsPtr.h"
#include "SkinQuery.h"
#include "UndockedPanel.h"

using namespace Gdiplus;

namespace {

using skin::ElementOf;
using skin::IsHollowElement;
using skin::MetricOf;

// Calls the given colour getter on the element. A missing element or a failed call gives 0, which
// GDI+ reads as fully transparent, so that part is drawn but does not show.
template <class Getter>
DWORD ColorOf(ISkinElement* e, Getter get)
{
    ULONG c = 0;
    if (!e || FAILED((e->*get)(&c))) return 0;
    return c;
}

// A double limit as an int, truncated toward zero and kept inside the int range.
int TruncateLimit(double v)
{
    // Casting a double outside the int range is undefined, so both ends are caught first. NaN
    // would pass both tests, which is why SetRange turns it away before calling.
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }
bool IsDrawable(const RECT& r) { return Width(r) > 0 && Height(r) > 0; }

// A gradient over the rectangle; mirrored tiles keep the edge rows from taking
// the far colour.
class Gradient {
public:
    // GDI+ cannot build a linear gradient on an empty rectangle, hence the minimum of one pixel
    // each way.
    Gradient(const RECT& r, DWORD c1, DWORD c2, LinearGradientMode mode)
        : brush(Rect(r.left, r.top, std::max(1, Width(r)), std::max(1, Height(r))), Color(c1), Color(c2), mode)
    {
        brush.SetGammaCorrection(TRUE);
        brush.SetWrapMode(WrapModeTileFlipXY);
    }
    LinearGradientBrush brush;
};

void FillRect(Graphics& g, Brush& brush, const RECT& r)
{
    // A bar or column that scales to zero pixels ends here and draws nothing.
    if (IsDrawable(r)) g.FillRectangle(&brush, int(r.left), int(r.top), Width(r), Height(r));
}

}  // namespace

// ------------------------------------------------------------------ bases

IChart::IChart(HWND window, ISkinManager* skins, int backgroundItem) : m_window(window)
{
    m_backgroundHollow = IsHollowElement(ElementOf(skins, backgroundItem));
}

IChart::~IChart() {}

CChartBase::CChartBase(HWND window, ISkinManager* skins, int backgroundItem, int chartItem)
    : IChart(window, skins, backgroundItem)
{
    auto bg = ElementOf(skins, backgroundItem), item = ElementOf(skins, chartItem);
    m_background = ColorOf(bg.get(), &ISkinElement::GetFillColor);
    m_color1 = ColorOf(item.get(), &ISkinElement::GetFillColor);
    m_color2 = ColorOf(item.get(), &ISkinElement::GetFillColor2);
    m_line = ColorOf(item.get(), &ISkinElement::GetOutlineColor);
}

void CChartBase::SetRange(double min, double max)
{
    // A NaN limit leaves the previous range in force.
    if (std::isnan(min) || std::isnan(max)) return;
    // Fractions are lost: 0.2..0.9 becomes 0..0, an empty range for which the bar, progress and
    // pie charts draw no value. The dial overrides SetRange to keep doubles.
    m_min = TruncateLimit(min);
    m_max = TruncateLimit(max);
    if (m_max < m_min) std::swap(m_min, m_max);
}

bool CChartBase::SetValue(int value)
{
    // An unchanged value needs no redraw here. The graph and the histogram override this, because
    // the same value again still moves their history on.
    bool changed = value != m_value;
    m_value = value;
    return changed;
}

void CChartBase::FillBackground(Graphics& g, const RECT& r) const
{
    SolidBrush brush{Color(m_background)};
    FillRect(g, brush, r);
}

void CChartBase::DrawOutline(Graphics& g, const RECT& r) const
{
    if (!IsDrawable(r)) return;
    Pen pen(Color(m_line), 1);
    // DrawRectangle includes the far edge with a 1-pixel pen, so one less in each direction keeps
    // the outline inside r.
    g.DrawRectangle(&pen, int(r.left), int(r.top), Width(r) - 1, Height(r) - 1);
}

void CChartBase::SwapColors()
{
    std::swap(m_color1, m_color2);
}

// ------------------------------------------------------------------ bars

CSimplyBarChart::CSimplyBarChart(HWND window, ISkinManager* skins, bool horizontal)
    : CChartBase(window, skins, seBarChartBackground, seBarChart), m_horizontal(horizontal)
{
    // The gradient runs from top to bottom or from left to right. Swapping puts the skin's first
    // colour at the full end in both cases: the top of a vertical bar, the right of a horizontal
    // one. Color1 and Color2 then return the swapped pair.
    if (m_horizontal) SwapColors();
}

void CSimplyBarChart::Draw(IGraphics* graphics, const RECT& r)
{
    Graphics* g = pm::GetGdiGraphics(graphics);
    if (!g || !IsDrawable(r)) return;
    FillBackground(*g, r);
    // The gradient spans the whole chart and not just the bar, so a growing bar uncovers more of
    // it while the colour at a given place stays the same.
    Gradient gradient(r, m_color1, m_color2, m_horizontal ? LinearGradientModeHorizontal : LinearGradientModeVertical);
    if (m_min < m_max) {
        // Only the growing edge moves: a vertical chart 50 pixels high with value 30 on 0..100
        // gets a bar whose top is 15 pixels above r.bottom.
        RECT bar = r;
        if (m_horizontal)
            bar.right = r.left + chart::Scale(m_value, m_min, m_max, Width(r));
        else
            bar.top = r.bottom - chart::Scale(m_value, m_min, m_max, Height(r));
        FillRect(*g, gradient.brush, bar);
    }
    DrawOutline(*g, r);
}

// ------------------------------------------------------------------ graph

CGraphChart::CGraphChart(HWND window, ISkinManager* skins)
    : CChartBase(window, skins, seGraphChartBackground, seGraphChart)
{
}

void CGraphChart::Draw(IGraphics* graphics, const RECT& r)
{
    Graphics* g = pm::GetGdiGraphics(graphics);
    if (!g || !IsDrawable(r)) return;
    FillBackground(*g, r);
    // Fits the history to one point per pixel column. On the first Draw this fills it with zero
    // samples, which SetValue then replaces one at a time.
    if (m_points.size() != size_t(Width(r))) chart::ResizeHistory(m_points, size_t(Width(r)));
    m_drawn = true;
    // A line needs at least two points, so a chart one pixel wide shows none.
    if (m_points.size() >= 2) {
        // A zero sample lies just above the lower outline and a full one on the top row: in a
        // chart 50 pixels high at 0, y goes from 48 to 0.
        const int y0 = r.bottom - 2, extent = Height(r) - 2;
        std::vector<Point> line;
        line.reserve(m_points.size());
        int x = r.left;
        for (const chart::Sample& s : m_points) line.push_back(Point(x++, y0 - s.Height(extent)));
        Pen pen(Color(m_color1), 1);
        g->DrawLines(&pen, line.data(), int(line.size()));
    }
    DrawOutline(*g, r);
}

bool CGraphChart::SetValue(int value)
{
    m_value = value;
    // Dropping the oldest point for each new one keeps the count equal to the drawn width.
    if (m_drawn && !m_points.empty()) {
        m_points.pop_front();
        m_points.push_back(chart::MakeSample(value, m_min, m_max));
    }
    return true;
}

// ------------------------------------------------------------------ histogram

CHistogramChart::CHistogramChart(HWND window, ISkinManager* skins)
    : CChartBase(window, skins, seHistogramChartBackground, seHistogramChart)
{
    auto item = ElementOf(skins, seHistogramChart);
    // HistogramColumnLeft and HistogramCapacity apply the same lower limits, so the width drawn
    // agrees with the spacing they compute.
    m_columnWidth = std::max(1, MetricOf(item.get(), L"width"));
    m_space = std::max(0, MetricOf(item.get(), L"space"));
}

void CHistogramChart::Draw(IGraphics* graphics, const RECT& r)
{
    Graphics* g = pm::GetGdiGraphics(graphics);
    if (!g || !IsDrawable(r)) return;
    FillBackground(*g, r);
    // Recomputed at each Draw because the width may have changed; a narrower chart loses its
    // oldest columns for good. Unlike the graph's history this one is not padded, so it fills up
    // from the right.
    m_capacity = chart::HistogramCapacity(Width(r), m_columnWidth, m_space);
    while (m_columns.size() > m_capacity) m_columns.pop_front();
    m_drawn = true;
    if (!m_columns.empty()) {
        // The container confines the clip to the columns, since the oldest may stick out past the
        // left edge. Ending it brings back the former clip before the outline is drawn.
        GraphicsContainer state = g->BeginContainer();
        g->SetClip(Rect(r.left, r.top, Width(r), Height(r)));
        Gradient gradient(r, m_color1, m_color2, LinearGradientModeVertical);
        // Leaves out the top and bottom outline rows, so a full column just fits between them.
        const int extent = Height(r) - 2;
        size_t age = 0;
        // Walks from the newest sample at the back, so age counts columns from the right edge.
        for (auto it = m_columns.rbegin(); it != m_columns.rend(); ++it, ++age) {
            const int h = it->Height(extent);
            // The loop still advances age, so a zero sample keeps its place as a gap.
            if (h <= 0) continue;
            const int x = chart::HistogramColumnLeft(r, m_columnWidth, m_space, age);
            FillRect(*g, gradient.brush, RECT{x, r.bottom - 1 - h, x + m_columnWidth, r.bottom - 1});
        }
        g->EndContainer(state);
    }
    DrawOutline(*g, r);
}

bool CHistogramChart::SetValue(int value)
{
    m_value = value;
    // Before the first Draw m_capacity is 0, so no column could be kept anyway.
    if (m_drawn) {
        m_columns.push_back(chart::MakeSample(value, m_min, m_max));
        while (m_columns.size() > m_capacity) m_columns.pop_front();
    }
    return true;
}

// ------------------------------------------------------------------ progress blocks

CProgressChart::CProgressChart(HWND window, ISkinManager* skins, bool horizontal)
    : CChartBase(window, skins, seProgressChartBackground, seProgressChart), m_horizontal(horizontal)
{
    auto item = ElementOf(skins, seProgressChart);
    m_blockWidth = std::max(1, MetricOf(item.get(), L"progressWidth"));
    m_blockHeight = std::max(1, MetricOf(item.get(), L"progressHeight"));
    if (m_horizontal) SwapColors();
}

void CProgressChart::Draw(IGraphics* graphics, const RECT& r)
{
    Graphics* g = pm::GetGdiGraphics(graphics);
    if (!g || !IsDrawable(r)) return;
    // Leaves a 1-pixel frame for the outline; in a chart under 3 pixels either way nothing is left
    // inside and only the outline is drawn.
    const RECT inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (IsDrawable(inner)) {
        FillBackground(*g, inner);
        if (m_min < m_max) {
            Gradient gradient(inner, m_color1, m_color2,
                              m_horizontal ? LinearGradientModeHorizontal : LinearGradientModeVertical);
            // The two kinds end differently. With 49 pixels filled and blocks of 8, the horizontal
            // chart lights six whole blocks, the last from 45 to 53; the vertical one lights five
            // and a shorter one of 4.
            std::vector<RECT> blocks =
                m_horizontal
                    ? chart::HorizontalBlocks(inner, chart::Scale(m_value, m_min, m_max, Width(inner)), m_blockWidth)
                    : chart::VerticalBlocks(inner, chart::Scale(m_value, m_min, m_max, Height(inner)), m_blockHeight);
            for (const RECT& b : blocks) FillRect(*g, gradient.brush, b);
        }
    }
    DrawOutline(*g, r);
}

// ------------------------------------------------------------------ pie

CPieChart::CPieChart(HWND window, ISkinManager* skins)
    : CChartBase(window, skins, sePerfPieChartBackground, sePerfPieChart), m_skins(skins)
{
}

void CPieChart::Draw(IGraphics* graphics, const RECT& r)
{
    Graphics* g = pm::GetGdiGraphics(graphics);
    if (!g || !IsDrawable(r)) return;
    // Fetched at each Draw, for the skin state the window has at that moment, which is why this
    // chart holds on to the skin manager. The pie's own colours stay those read in the
    // constructor.
    auto background = ElementOf(m_skins.get(), sePerfPieChartBackground, pm::GetDefaultSkinState(m_window));
    // With a missing or hollow background the pie is drawn alone, without the box outline as well.
    const bool fills = background && !IsHollowElement(background.get());
    if (fills) {
        RECT rr = r;
        background->Fill(graphics, &rr, &rr);
    }
    const Rect pie(r.left + 1, r.top + 1, Width(r) - 3, Height(r) - 3);
    if (m_min < m_max && pie.Width > 0 && pie.Height > 0) {
        // Whole degrees: 25 on 0..100 gives 90, so the first slice covers 0 to 90 and the rest the
        // other 270. A slice of zero degrees is skipped, so at either end of the range a single
        // full pie is drawn.
        const int angle = chart::PieAngle(m_value, m_min, m_max);
        SolidBrush first{Color(m_color1)}, rest{Color(m_color2)};
        Pen pen(Color(m_line), 1);
        if (angle > 0) {
            g->FillPie(&first, pie, 0.0f, REAL(angle));
            g->DrawPie(&pen, pie, 0.0f, REAL(angle));
        }
        if (angle < 360) {
            g->FillPie(&rest, pie, REAL(angle), REAL(360 - angle));
            g->DrawPie(&pen, pie, REAL(angle), REAL(360 - angle));
        }
    }
    if (fills) DrawOutline(*g, r);
}

// ------------------------------------------------------------------ dial

CAnalogChart::CAnalogChart(HWND window, ISkinManager* skins)
    : CChartBase(window, skins, seAnalogChartBackground, seAnalogChart)
{
}

// Keeps the limits as doubles, so a range such as 0..0.5 works although the value is an int. The
// base class's integer range is not touched, so GetMin and GetMax do not follow; GetMinD and
// GetMaxD do.
void CAnalogChart::SetRange(double min, double max)
{
    if (std::isnan(min) || std::isnan(max)) return;
    m_minD = min;
    m_maxD = max;
    if (m_minD > m_maxD) std::swap(m_minD, m_maxD);
}

void CAnalogChart::Draw(IGraphics* graphics, const RECT& r)
{
    Graphics* g = pm::GetGdiGraphics(graphics);
    if (!g || !IsDrawable(r)) return;
    FillBackground(*g, r);
    const int w = Width(r) - 3, h = Height(r) - 3;
    if (m_maxD > m_minD && w > 0 && h > 0) {
        Pen arc(Color(m_color1), 1), needle(Color(m_color2), 1);
        // The ellipse is twice as high as the space, and only its upper half is drawn: from 180
        // degrees, at the left, clockwise over the top to the right.
        g->DrawArc(&arc, int(r.left + 1), int(r.top + 1), w, 2 * h, 180.0f, 180.0f);
        chart::DialNeedle n = chart::Needle(r, m_value, m_minD, m_maxD);
        g->DrawLine(&needle, REAL(n.x0), REAL(n.y0), REAL(n.x1), REAL(n.y1));
    }
    DrawOutline(*g, r);
}

// ------------------------------------------------------------------ text box

CTextChart::CTextChart(HWND window, ISkinManager* skins)
    : CChartBase(window, skins, seTextChartBackground, seTextChart)
{
}

void CTextChart::Draw(IGraphics* graphics, const RECT& r)
{
    Graphics* g = pm::GetGdiGraphics(graphics);
    if (!g || !IsDrawable(r)) return;
    FillBackground(*g, r);
    DrawOutline(*g, r);
}

// ------------------------------------------------------------------ by type

std::shared_ptr<IChart> MakeChart(int type, HWND window, ISkinManager* skins)
{
    switch (type) {
    // These three types share one drawing; nothing here tells the chart which of them was asked
    // for.
    case BarChartProcent:
    case BarChartRaw:
    case VerticalBarChartRaw:
        return std::make_shared<CVerticalBarChart>(window, skins);
    case HorizontalBarChartRaw:
        return std::make_shared<CHorizontalBarChart>(window, skins);
    case GraphChart:
        return std::make_shared<CGraphChart>(window, skins);
    case HistogramChart:
        return std::make_shared<CHistogramChart>(window, skins);
    case HorizontalProgressChart:
        return std::make_shared<CHorizontalProgressChart>(window, skins);
    case VerticalProgressChart:
        return std::make_shared<CVerticalProgressChart>(window, skins);
    case AnalogChart:
        return std::make_shared<CAnalogChart>(window, skins);
    case PieChart:
        return std::make_shared<CPieChart>(window, skins);
    case TextChart:
        return std::make_shared<CTextChart>(window, skins);
    default:
        return nullptr;
    }
}
