/*
 * Turns values into pixel lengths, angles and rectangles for the chart classes, which do the
 * drawing. Scale does the clamped mapping, and the pie uses it with 360 as the extent. MakeSample
 * stores a value as a share of its range, and Sample::Height turns that share into pixels at
 * drawing time. The history itself belongs to the caller.
 */
#include "ChartGeometry.h"
#include <algorithm>
#include <cmath>

namespace chart {

long long Clamp(long long value, long long min, long long max)
{
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Scale(long long value, long long min, long long max, long long extent)
{
    if (min >= max || extent <= 0) return 0;
    // Clamping first keeps the result within 0..extent: 30 on 10..50 with extent 200 gives 20 *
    // 200 / 40 = 100.
    return int((Clamp(value, min, max) - min) * extent / (max - min));
}

int PieAngle(long long value, long long min, long long max)
{
    return Scale(value, min, max, 360);
}

int Sample::Height(int extent) const
{
    if (range <= 0 || extent <= 0) return 0;
    return int(std::min(part, range) * extent / range);
}

Sample MakeSample(long long value, long long min, long long max)
{
    Sample s;
    // The zero range left in the sample is what Height tests before it divides.
    if (min >= max) return s;
    s.part = Clamp(value, min, max) - min;
    s.range = max - min;
    return s;
}

DialNeedle Needle(const RECT& r, double value, double min, double max)
{
    const int x = r.left + 1, y = r.top + 1;
    // The same inset as the arc in CAnalogChart::Draw; change both together. For a rectangle of
    // 103 x 53 at 0,0 the centre is 51,51 and the tip moves from 2,51 at min through 51,2 to
    // 100,51.
    const int w = (r.right - r.left) - 3, h = (r.bottom - r.top) - 3;
    double t = 0;
    if (max > min) t = std::min(1.0, std::max(0.0, (value - min) / (max - min)));
    // NaN compares false both ways and lands at min.
    if (!(t == t)) t = 0;
    const double angle = t * 3.14159265358979323846;
    DialNeedle n;
    n.x0 = x + w / 2;
    n.y0 = y + h;
    n.x1 = n.x0 - std::cos(angle) * (w / 2 - 1);
    n.y1 = n.y0 - std::sin(angle) * (h - 1);
    return n;
}

std::vector<RECT> HorizontalBlocks(const RECT& inner, int filled, int blockWidth)
{
    std::vector<RECT> blocks;
    if (filled <= 0) return blocks;
    const int step = std::max(1, blockWidth) + 1;
    for (int x = 0; x == 0 || x < filled; x += step) {
        RECT b = {inner.left + x, inner.top, std::min<LONG>(inner.right, inner.left + x + std::max(1, blockWidth)),
                  inner.bottom};
        if (b.left >= inner.right) break;
        blocks.push_back(b);
    }
    return blocks;
}

std::vector<RECT> VerticalBlocks(const RECT& inner, int filled, int blockHeight)
{
    std::vector<RECT> blocks;
    if (filled <= 0) return blocks;
    const int bh = std::max(1, blockHeight);
    int used = 0;  // pixels from the bottom taken by whole blocks and their gaps
    while (used + bh <= filled) {
        blocks.push_back(RECT{inner.left, inner.bottom - used - bh, inner.right, inner.bottom - used});
        used += bh + 1;
    }
    // Negative when a whole block ends exactly at the filled height, since its gap is counted too:
    // 9 filled with blocks of 4 leaves 9 - 10 = -1 and adds no block, while 12 leaves one of 2.
    const int rest = filled - used;
    if (rest > 0) blocks.push_back(RECT{inner.left, inner.bottom - used - rest, inner.right, inner.bottom - used});
    return blocks;
}

void ResizeHistory(std::deque<Sample>& points, size_t count)
{
    while (points.size() > count) points.pop_front();
    while (points.size() < count) points.push_front(Sample());
}

int HistogramColumnLeft(const RECT& r, int columnWidth, int space, size_t age)
{
    const int c = std::max(1, columnWidth), s = std::max(0, space);
    // With r.right = 100, columns of 4 and a space of 1, ages 0 and 1 start at 95 and 90.
    return int(r.right - 1 - c - (long long)age * (c + s));
}

size_t HistogramCapacity(int width, int columnWidth, int space)
{
    const int c = std::max(1, columnWidth), s = std::max(0, space);
    if (width <= 0) return 0;
    return size_t(width / (c + s) + 1);
}

}  // namespace chart
