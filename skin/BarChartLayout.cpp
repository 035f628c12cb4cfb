/*
 * Divides the control's client area between a text band and the chart, works out the size the
 * control wants for a text, and formats the value to be shown. ComputeLayout takes the band height
 * as an input, so it needs no font itself. ValueText sends a double through FormatNumber with two
 * decimals and passes an int on without a separator. The only state kept here is the cached
 * decimal separator.
 */
#include "BarChartLayout.h"
#include <pelmora.h>
#include <pmutils/Texts.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace barchart {

int BandHeight(bool hasLabel, int fontHeight)
{
    return hasLabel ? fontHeight + 2 : 2;
}

Layout ComputeLayout(const RECT& c, int position, int a, int chartWidth, int xMargin, int yMargin)
{
    Layout l = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    // Centres the band beside the chart, one pixel lower than the exact middle: a client from 0 to
    // 40 with a = 18 gives 11 + 1, so the text runs from 12 to 30.
    const int t = c.top + (((c.bottom - c.top) - a) >> 1) + 1;
    switch (position) {
    case HorizontalLeftChartText:
        l.text = RECT{c.left, t, c.right - chartWidth, t + a};
        l.chart = RECT{c.right - chartWidth, c.top, c.right, c.bottom};
        break;
    case HorizontalRightChartText:
        l.text = RECT{c.left + chartWidth, t, c.right, t + a};
        l.chart = RECT{c.left, c.top, c.left + chartWidth, c.bottom};
        break;
    case HorizontalTopChartText:
        l.text = RECT{c.left, c.top, c.right, c.top + a};
        l.chart = RECT{c.left, c.top + a, c.right, c.bottom};
        break;
    case HorizontalBottomChartText:
        l.text = RECT{c.left, c.bottom - a, c.right, c.bottom};
        l.chart = RECT{c.left, c.top, c.right, c.bottom - a};
        break;
    case InvisibleChartText:
        l.chart = c;
        break;
    // Returns before the margins are applied, which would turn the empty chart rectangle inside
    // out.
    default:
        return l;
    }
    l.chart.left += xMargin;
    l.chart.right -= xMargin;
    l.chart.top += yMargin;
    l.chart.bottom -= yMargin;
    return l;
}

SIZE FitSize(int position, SIZE text, int chartWidth, int chartHeight, SIZE current)
{
    switch (position) {
    case HorizontalLeftChartText:
    case HorizontalRightChartText:
        return SIZE{chartWidth + text.cx, std::max<LONG>(text.cy, chartHeight)};
    case HorizontalTopChartText:
    case HorizontalBottomChartText:
        return SIZE{std::max<LONG>(text.cx, chartWidth), chartHeight + text.cy + 2};
    case InvisibleChartText:
        return SIZE{chartWidth, chartHeight};
    default:
        return current;
    }
}

std::string FormatNumber(double x, int decimals, char separator)
{
    if (!std::isfinite(x)) return "0";
    // With at most 9 decimals scale stays within 10^9, so the scaled fraction fits easily in 64
    // bits.
    decimals = std::max(0, std::min(decimals, 9));
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const double a = std::fabs(x);
    // Past what 64 bits hold no fraction is left to show.
    if (a >= 9.0e18) {
        // The largest double has 309 digits before the point, so digits, sign and terminator fit.
        char buf[400];
        std::snprintf(buf, sizeof buf, "%s%.0f", x < 0 ? "-" : "", a);
        return buf;
    }
    long long i = (long long)std::floor(a);
    // Rounding the fraction on its own can fill it up: 1.996 with two decimals gives f = 100,
    // which is carried into i and prints "2".
    long long f = (long long)std::floor((a - double(i)) * double(scale) + 0.5);
    if (f >= scale) {
        i += 1;
        f = 0;
    }
    // The sign is chosen after rounding, so -0.004 with two decimals gives "0" and not "-0".
    const std::string sign = (x < 0 && (i != 0 || f != 0)) ? "-" : "";
    // The padding restores the zeros an integer loses: 1.05 has f = 5 and must print as "05" after
    // the separator.
    if (f != 0) return sign + cpp::itotsa(i) + separator + cpp::padLeft(cpp::itotsa(f), size_t(decimals), '0');
    return sign + cpp::itotsa(i);
}

char DecimalSeparator()
{
    static char separator = 0;
    if (!separator) {
        char buf[8] = {0};
        separator = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf) > 0 && buf[0] ? buf[0] : '.';
    }
    return separator;
}

std::string ValueText(bool integerMode, int intValue, double doubleValue, const std::string& suffix, char separator)
{
    return (integerMode ? cpp::itoa(intValue) : FormatNumber(doubleValue, 2, separator)) + suffix;
}

}  // namespace barchart
