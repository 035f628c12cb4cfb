#pragma once
// The vocabulary of canvas and control descriptions: layout and control
// classes, event names, skin states and skin attribute names. Every reader
// and writer of descriptions and event routing uses these constants.
#include <set>
#include <string>
#include <vector>

namespace qv {
namespace ControlDescriptionKeywords {

// Layout classes.
extern const std::string Canvas;       // "canvas"
extern const std::string FlowLayout;   // "flowlayout"
extern const std::string DockLayout;   // "docklayout"
extern const std::string GridLayout;   // "gridlayout"
extern const std::string FixedLayout;  // "fixedlayout"

// Control classes.
extern const std::string BarChart;     // "barchart"
extern const std::string Button;       // "button"
extern const std::string ListOutput;   // "listoutput"
extern const std::string Marquee;      // "marquee"
extern const std::string ProgressBar;  // "progressbar"
extern const std::string SlideBar;     // "slidebar"
extern const std::string TextOutput;   // "textoutput"

// Events.
extern const std::string Click;          // "click"
extern const std::string MouseHover;     // "mousehover"
extern const std::string MouseLeave;     // "mouseleave"
extern const std::string ShowDetails;    // "showdetails"
extern const std::string Scrolled;       // "scrolled"
extern const std::string ValueChanged;   // "valuechanged"

// Skin states.
extern const std::string StateNormal;    // "normal"
extern const std::string StateHover;     // "hover"
extern const std::string StatePressed;   // "pressed"
extern const std::string StateUndocked;  // "undocked"

// The skin a described skin starts from.
extern const std::string BaseSkin;  // "baseskin"

// Skin attribute names.
extern const std::string OutlineStyle;
extern const std::string OutlineColor;
extern const std::string OutlineWidth;
extern const std::string FillStyle;
extern const std::string FillColor;
extern const std::string FillColor2;
extern const std::string ImagePath;
extern const std::string ImageMargins;
extern const std::string FontFamily;
extern const std::string FontSize;
extern const std::string FontStyle;
extern const std::string TextColor;
extern const std::string Align;
extern const std::string VAlign;

// Standard-skin attribute names: each names a skin item whose property is taken.
extern const std::string StdOutlineStyle;
extern const std::string StdOutlineColor;
extern const std::string StdOutlineWidth;
extern const std::string StdFillStyle;
extern const std::string StdFillColor;
extern const std::string StdFillColor2;
extern const std::string StdImagePath;
extern const std::string StdImageMargins;
extern const std::string StdFontFamily;
extern const std::string StdFontSize;
extern const std::string StdFontStyle;
extern const std::string StdTextColor;
extern const std::string StdAlign;
extern const std::string StdVAlign;

// All 51 keywords in declaration order.
const std::vector<std::string>& All();

}  // namespace ControlDescriptionKeywords

// The 29 skin keywords ("baseskin", the 14 attribute names and the 14
// standard-skin names) in the order the reader walks them (ascending bytes).
const std::set<std::string>& SkinStyleKeywords();

}  // namespace qv
