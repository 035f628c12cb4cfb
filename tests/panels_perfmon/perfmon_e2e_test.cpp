// The real pelmora.exe with a performance panel in its saved layout: its two
// tickets of the panels test plug-in show side by side in the bar (a
// screenshot under the build folder and pixel checks), tick every second with
// the shipped class default, and are saved back in order on closing.
#include <gtest/gtest.h>
#include <sstream>
#include "pmtest_e2e.h"

using namespace pmtest;

namespace {

const COLORREF kRed = RGB(220, 30, 30);
const COLORREF kBlue = RGB(30, 40, 220);

// The first row of the bar in which both colours show, and where each starts.
struct Row {
    int y = -1, red = -1, blue = -1;
};

Row SideBySide(const RECT& bar)
{
    Row row;
    HDC screen = GetDC(nullptr);
    for (int y = bar.top; y < bar.bottom && row.y < 0; y += 2) {
        int red = -1, blue = -1;
        for (int x = bar.left; x < bar.right; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            if (c == kRed && red < 0) red = x;
            if (c == kBlue && blue < 0) blue = x;
        }
        if (red >= 0 && blue >= 0)
            row = Row{y, red, blue};
    }
    ReleaseDC(nullptr, screen);
    return row;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(PerfmonEndToEnd, TicketsShowSideBySideTickAndAreSavedBack)
{
    ASSERT_FALSE(FindWindowA("PelmoraWndv10", nullptr)) << "a bar of another run is still there";
    const StagedBar staged("perfmon-e2e");
    InstallTestPlugin(staged.settings, "tickets", "pmtest_plugin.dll", "redticket_90x40;blueticket_90x40");
    const std::string dll = staged.settings + "\\plugins\\tickets\\tickets.dll";  // its marks beside it
    ASSERT_TRUE(staged.WriteLayout("<panel class=\"perfmon\"><panelsettings><item name=\"autofit\" value=\"0\"/>"
                                   "<item name=\"height\" value=\"60\"/></panelsettings><tickets>"
                                   "<panel class=\"redticket_90x40\"/><panel class=\"blueticket_90x40\"/>"
                                   "</tickets></panel>"));

    Child child;
    ASSERT_TRUE(staged.Start(child));
    ASSERT_TRUE(BarOf(child, 30000));
    RECT bar = {};
    // The bar may still be sliding in or laying out: read until two readings
    // in a row agree.
    Row row, previous;
    for (int i = 0; i < 300; ++i) {
        Sleep(100);
        HWND w = FindWindowA("PelmoraWndv10", nullptr);
        if (!w || !GetWindowRect(w, &bar))
            continue;
        row = SideBySide(bar);
        if (row.y >= 0 && row.y == previous.y && row.red == previous.red && row.blue == previous.blue)
            break;
        previous = row;
    }
    ASSERT_GE(row.y, 0) << "the tickets never showed side by side";
    EXPECT_TRUE(SaveScreenshot(BuildDir() + "\\perfmon-e2e.png"));
    EXPECT_EQ(90, row.blue - row.red) << "the second ticket starts where the first ends";

    // The shipped default ticks the tickets every second.
    size_t ticks = 0;
    for (int i = 0; i < 200 && ticks < 4; ++i) {
        Sleep(100);
        ticks = Count(ReadText(dll + ".marks"), "Tick redticket_90x40");
    }
    EXPECT_GE(ticks, 4u);

    ASSERT_TRUE(ClosedWithoutBar(child));
    const std::string saved = ReadText(staged.settings + "\\settings.xml");
    const size_t tickets = saved.find("<tickets>"), red = saved.find("class=\"redticket_90x40\""),
                 blue = saved.find("class=\"blueticket_90x40\"");
    ASSERT_NE(std::string::npos, tickets) << saved;
    ASSERT_NE(std::string::npos, red) << saved;
    ASSERT_NE(std::string::npos, blue) << saved;
    EXPECT_LT(tickets, red);
    EXPECT_LT(red, blue);
}
