/*
 * Defines the words that descriptions are written in and gathers them into two collections. All()
 * copies the constants into one list in declaration order; SkinKeywordList cuts off its tail from
 * BaseSkin on, and SkinStyleKeywords turns that tail into a sorted set. Position in All()
 * therefore decides what counts as a skin keyword. Both collections are built on first use, which
 * must come after the constants here are initialised, so not from a static initialiser in another
 * source file.
 */
#include "ControlDescriptionKeywords.h"

namespace qv {
namespace ControlDescriptionKeywords {

// A namespace-scope const has internal linkage by default; the extern declarations in the included
// header are what let other source files link to these.
const std::string Canvas = "canvas";
const std::string FlowLayout = "flowlayout";
const std::string DockLayout = "docklayout";
const std::string GridLayout = "gridlayout";
const std::string FixedLayout = "fixedlayout";

const std::string BarChart = "barchart";
const std::string Button = "button";
const std::string ListOutput = "listoutput";
const std::string Marquee = "marquee";
const std::string ProgressBar = "progressbar";
const std::string SlideBar = "slidebar";
const std::string TextOutput = "textoutput";

const std::string Click = "click";
const std::string MouseHover = "mousehover";
const std::string MouseLeave = "mouseleave";
const std::string ShowDetails = "showdetails";
const std::string Scrolled = "scrolled";
const std::string ValueChanged = "valuechanged";

const std::string StateNormal = "normal";
const std::string StateHover = "hover";
const std::string StatePressed = "pressed";
const std::string StateUndocked = "undocked";

const std::string BaseSkin = "baseskin";

const std::string OutlineStyle = "outlinestyle";
const std::string OutlineColor = "outlinecolor";
const std::string OutlineWidth = "outlinewidth";
const std::string FillStyle = "fillstyle";
const std::string FillColor = "fillcolor";
const std::string FillColor2 = "fillcolor2";
const std::string ImagePath = "imagepath";
const std::string ImageMargins = "imagemargins";
const std::string FontFamily = "fontfamily";
const std::string FontSize = "fontsize";
const std::string FontStyle = "fontstyle";
const std::string TextColor = "textcolor";
const std::string Align = "align";
const std::string VAlign = "valign";

// Each text is "std" plus the attribute text above, in the same order (fillcolor, stdfillcolor),
// but neither is derived from the other, so the pairs are kept in step by hand.
const std::string StdOutlineStyle = "stdoutlinestyle";
const std::string StdOutlineColor = "stdoutlinecolor";
const std::string StdOutlineWidth = "stdoutlinewidth";
const std::string StdFillStyle = "stdfillstyle";
const std::string StdFillColor = "stdfillcolor";
const std::string StdFillColor2 = "stdfillcolor2";
const std::string StdImagePath = "stdimagepath";
const std::string StdImageMargins = "stdimagemargins";
const std::string StdFontFamily = "stdfontfamily";
const std::string StdFontSize = "stdfontsize";
const std::string StdFontStyle = "stdfontstyle";
const std::string StdTextColor = "stdtextcolor";
const std::string StdAlign = "stdalign";
const std::string StdVAlign = "stdvalign";

const std::vector<std::string>& All()
{
    // A new constant is missing from both collections until it is listed here; placed after
    // BaseSkin it also becomes a skin keyword.
    static const std::vector<std::string> all = {
        Canvas, FlowLayout, DockLayout, GridLayout, FixedLayout,
        BarChart, Button, ListOutput, Marquee, ProgressBar, SlideBar, TextOutput,
        Click, MouseHover, MouseLeave, ShowDetails, Scrolled, ValueChanged,
        StateNormal, StateHover, StatePressed, StateUndocked,
        BaseSkin,
        OutlineStyle, OutlineColor, OutlineWidth, FillStyle, FillColor, FillColor2, ImagePath, ImageMargins,
        FontFamily, FontSize, FontStyle, TextColor, Align, VAlign,
        StdOutlineStyle, StdOutlineColor, StdOutlineWidth, StdFillStyle, StdFillColor, StdFillColor2,
        StdImagePath, StdImageMargins, StdFontFamily, StdFontSize, StdFontStyle, StdTextColor, StdAlign,
        StdVAlign,
    };
    return all;
}

}  // namespace ControlDescriptionKeywords

namespace {

// "baseskin" and the 28 attribute names, in the order of their declaration.
std::vector<std::string> SkinKeywordList()
{
    const std::vector<std::string>& all = ControlDescriptionKeywords::All();
    std::vector<std::string> list;
    bool inSkin = false;
    for (const std::string& k : all) {
        // The flag never goes back to false. BaseSkin has index 22 of 51, so indexes 22 to 50 are
        // copied, 29 words; setting the flag before the test below keeps BaseSkin itself.
        if (k == ControlDescriptionKeywords::BaseSkin) inSkin = true;
        if (inSkin) list.push_back(k);
    }
    return list;
}

}  // namespace

const std::set<std::string>& SkinStyleKeywords()
{
    // Filled once, before the first description is read.
    static const std::set<std::string> keywords = [] {
        std::vector<std::string> list = SkinKeywordList();
        // The set orders by bytes whatever the list order was: it starts with align and baseskin
        // and ends with valign.
        return std::set<std::string>(list.begin(), list.end());
    }();
    return keywords;
}

}  // namespace qv
