/*
 * Computes row layout and scroll positions from plain numbers, with no window or skin involved.
 * The caller measures the row heights and passes them in with the client height; the results are
 * row indexes or pixel offsets that it stores and paints from. Nothing is kept between calls.
 */
#include "GridMath.h"
#include <algorithm>

namespace grid {

int LineCount(const std::wstring& text)
{
    int breaks = int(std::count(text.begin(), text.end(), L'\n'));
    size_t last = text.rfind(L'\n');
    // "a\nb" gives 2 lines, "a\n" gives 1, and an empty text still takes 1.
    bool tail = last == std::wstring::npos || last + 1 < text.size();
    return breaks + (tail ? 1 : 0);
}

int ScrollStep(int distance)
{
    // At least 5 pixels, so that a scroll of fewer than 10 pixels ends too.
    int step = distance / 10;
    if (distance > 0 && step < 5) step = 5;
    if (distance < 0 && step > -5) step = -5;
    return step;
}

std::vector<int> ScrollOffsets(int distance)
{
    std::vector<int> out;
    if (distance == 0) return out;
    const int step = ScrollStep(distance);
    // For a distance of 30 the step is 5, and the offsets are -25, -20, -15, -10, -5, 0; a
    // negative distance mirrors the signs.
    int offset = -distance;
    for (;;) {
        bool shortOfZero = distance > 0 ? offset + step < 0 : offset + step > 0;
        if (!shortOfZero) {
            out.push_back(0);
            return out;
        }
        offset += step;
        out.push_back(offset);
    }
}

int FirstVisibleAtEnd(const std::vector<int>& heights, int clientHeight)
{
    const int n = int(heights.size());
    int h = clientHeight;
    for (int i = n - 1; i >= 0; --i) {
        h -= heights[size_t(i)];
        // A row may overflow by up to half its height and still count. Ten rows of 20 in a client
        // of 50 leave 30, 10, -10, -30, so row 7 comes first.
        if (h < -(heights[size_t(i)] / 2)) return std::min(i + 1, n - 1);
    }
    return 0;
}

int LastVisible(const std::vector<int>& heights, int firstVisible, int clientHeight)
{
    const int n = int(heights.size());
    if (n == 0) return 0;
    int bottom = 0;
    for (int i = std::max(firstVisible, 0); i < n; ++i) {
        bottom += heights[size_t(i)];
        // A row cut off at the bottom does not count: three rows of 20 in 50 pixels give row 1.
        if (bottom > clientHeight) return i > 0 ? std::max(i - 1, 0) : 0;
    }
    return n - 1;
}

int RowAt(const std::vector<int>& heights, int firstVisible, int clientHeight, int y)
{
    int top = 0;
    for (int i = std::max(firstVisible, 0); i < int(heights.size()) && top < clientHeight; ++i) {
        int h = heights[size_t(i)];
        if (y >= top && y < top + h) return i;
        top += h;
    }
    return -1;
}

int IndexAfterInsert(int index, int at) { return index >= 0 && index >= at ? index + 1 : index; }

}  // namespace grid
