/*
 * Converts progress and slider values to pixels, and a mouse position back to a slider value, in
 * whole percent steps. SliderPosition yields the percentage that SliderThumb needs to centre the
 * thumb on the track. Nothing is stored between calls.
 */
#include "Controls.h"
#include <algorithm>
#include <cmath>

namespace barmath {

int ProgressFillRight(int left, int right, int value)
{
    return left + int((long long)(right - left) * value / 100);
}

int SliderPosition(int value, int minimum, int maximum)
{
    if (minimum == maximum) return 0;
    return int(((long long)value - minimum) * 100 / ((long long)maximum - minimum));
}

int SliderValueAt(int x, int trackLeft, int trackRight, int minimum, int maximum)
{
    const int width = trackRight - trackLeft;
    // On a track from 10 to 210, x = 61 is 25.5 percent, cut to 25; the range 0..200 then gives
    // 50. Positions off the track are caught by the limits below.
    double percent = width != 0 ? std::trunc(double(x - trackLeft) / width * 100.0) : 0.0;
    double value = percent * (double(maximum) - minimum) * 0.01 + minimum;
    value = std::max(value, double(minimum));
    value = std::min(value, double(maximum));
    return int(value);
}

RECT SliderTrack(const RECT& client, int h)
{
    RECT r;
    r.left = client.left + h;
    r.right = client.right - h;
    r.top = client.top + (client.bottom - client.top) / 2 - h / 2;
    r.bottom = r.top + h;
    return r;
}

RECT SliderThumb(const RECT& track, SIZE thumb, int position)
{
    RECT r;
    r.left = track.left + int((long long)(track.right - track.left) * position / 100) - thumb.cx / 2;
    r.top = track.top + (track.bottom - track.top) / 2 - thumb.cy / 2;
    r.right = r.left + thumb.cx;
    r.bottom = r.top + thumb.cy;
    return r;
}

}  // namespace barmath
