#pragma once
// Where the bar chart control puts its label and its chart, how big it wants to
// be for a text, and how it writes its value.
#include <windows.h>
#include <string>

namespace barchart {

struct Layout {
    RECT text;   // the label's band (empty when the label is hidden)
    RECT chart;  // the chart drawing, inside the skin's margins
};

// The label's band is two pixels high, or the font height and two when there is
// a label.
int BandHeight(bool hasLabel, int fontHeight);

// The label's band and the chart for a text position (EChartTextPosition): beside
// the chart (0 left, 1 right, vertically centred), above (2) or below (3) it, or
// no label (8, the chart takes everything). The vertical positions (4 to 7) lay
// out nothing, so only the background shows.
Layout ComputeLayout(const RECT& client, int position, int bandHeight, int chartWidth, int xMargin, int yMargin);

// The size that shows a chart of chartWidth x chartHeight with a text of that size
// beside, above or below it; positions that lay out nothing keep `current`.
SIZE FitSize(int position, SIZE text, int chartWidth, int chartHeight, SIZE current);

// A number with `decimals` decimals rounded half up ("1.50"); whole numbers
// lose their decimals ("2"), and a value that rounds to zero shows no sign.
std::string FormatNumber(double value, int decimals, char separator);

// The first character of the user's decimal separator, read once ('.' when it
// cannot be read).
char DecimalSeparator();

// The text the chart shows for its value.
std::string ValueText(bool integerMode, int intValue, double doubleValue, const std::string& suffix, char separator);

}  // namespace barchart
