#pragma once
// Geometry of the chart drawings as pure functions: how much of a chart a value
// fills, where the pie turns, where the dial's needle points, which progress
// blocks are lit and where the graph and histogram put their history.
#include <windows.h>
#include <deque>
#include <vector>

namespace chart {

// The value clamped to min..max (min <= max): a value past the range draws at
// the range's end, never outside the chart.
long long Clamp(long long value, long long min, long long max);

// The part of extent that value fills on the range min..max, in 64 bits so that
// large counters never overflow; 0 when the range is empty (min >= max).
int Scale(long long value, long long min, long long max, long long extent);

// The pie's sweep in whole degrees (0..360) for the value.
int PieAngle(long long value, long long min, long long max);

// Where the dial's needle ends for the value: it points left at min, up half-way
// and right at max. centre and the half axes are those of the dial's half ellipse.
struct DialNeedle {
    double x0, y0;  // the centre of the dial's lower edge
    double x1, y1;  // the needle's tip
};
DialNeedle Needle(const RECT& r, double value, double min, double max);

// The lit blocks of a horizontal progress chart inside the inner rectangle:
// blocks of blockWidth separated by one pixel from the left edge, the first as
// soon as anything is filled and each further one while its start lies inside
// the filled width (the last one is drawn whole, clipped to the inner rectangle).
std::vector<RECT> HorizontalBlocks(const RECT& inner, int filled, int blockWidth);
// The same upwards from the bottom for the vertical kind: whole blocks of
// blockHeight separated by one pixel while they fit in the filled height, then
// a shorter block with the rest of the filled height above the last gap.
std::vector<RECT> VerticalBlocks(const RECT& inner, int filled, int blockHeight);

// One remembered value of the graph or histogram: its place on the range it
// was given with, so that it scales to whatever height the chart has when drawn.
struct Sample {
    long long part = 0;   // value - min, clamped to the range
    long long range = 0;  // max - min (0: an empty range)
    // The height of the sample in a chart of that extent (0..extent).
    int Height(int extent) const;
};
Sample MakeSample(long long value, long long min, long long max);

// The graph's history holds one point per pixel column. Resizing keeps the
// newest points (at the back) and drops the oldest; new room is filled with
// zeros on the oldest side, so the curve stays at the right edge.
void ResizeHistory(std::deque<Sample>& points, size_t count);

// Left edge of the histogram column `age` steps old (0: newest) in a chart
// rectangle: the newest column ends at the inner side of the right outline.
int HistogramColumnLeft(const RECT& r, int columnWidth, int space, size_t age);
// How many columns a histogram of that width can show (partly shown ones included).
size_t HistogramCapacity(int width, int columnWidth, int space);

}  // namespace chart
