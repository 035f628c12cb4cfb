// The real pelmora.exe with a stack of two panels of the tile test plug-in in
// its saved layout: the saved shown child fills the stack between the caption
// rows (a screenshot under the build folder), a click on the other caption
// shows that one, and the shown child is saved on closing and comes back.
#include <gtest/gtest.h>
#include "pmtest_e2e.h"

using namespace pmtest;

namespace {

const COLORREF kRed = RGB(220, 30, 30);
const COLORREF kBlue = RGB(30, 40, 220);

void ClickAt(int x, int y)
{
    SetCursorPos(x, y);
    Sleep(100);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Sleep(50);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

// The value of the saved stack's "top" item (after from), empty when there is none.
std::string SavedTop(const std::string& saved, size_t from)
{
    const std::string key = "name=\"top\" value=\"";
    const size_t at = saved.find(key, from);
    return at == std::string::npos ? std::string() : saved.substr(at + key.size(), 1);
}

}  // namespace

TEST(StackEndToEnd, TheShownChildSwitchesOnAClickAndIsSaved)
{
    ASSERT_FALSE(FindWindowA("PelmoraWndv10", nullptr)) << "a bar of another run is still there";
    const StagedBar staged("stack-e2e");
    InstallTestPlugin(staged.settings, "tiles", "pmtile_plugin.dll", "redpanel;bluepanel");
    ASSERT_TRUE(staged.WriteLayout("<panel class=\"stack\"><panelsettings><item name=\"autofit\" value=\"0\"/>"
                                   "<item name=\"height\" value=\"220\"/></panelsettings>"
                                   "<settings><item name=\"top\" value=\"1\"/></settings>"
                                   "<panel class=\"redpanel\"/><panel class=\"bluepanel\"/></panel>"));

    struct Start { const char* shown; COLORREF colour; COLORREF hidden; const char* savedTop; } starts[] = {
        {"blue, as saved", kBlue, kRed, "0"},  // the click shows the red child, which is saved
        {"red, as saved after the click", kRed, kBlue, "0"},
    };
    for (int start = 0; start < 2; ++start) {
        const Start& s = starts[start];
        SCOPED_TRACE(s.shown);
        Child child;
        ASSERT_TRUE(staged.Start(child));
        RECT bar = {};
        ColourRows shown;
        ASSERT_TRUE(WaitForColourInBar(s.colour, bar, shown)) << "the shown child never showed";
        Sleep(500);  // let the last paint land
        ASSERT_TRUE(WaitForColourInBar(s.colour, bar, shown));
        EXPECT_EQ(-1, RowsOfColour(bar, s.hidden).first) << "only one child shows";
        if (start == 0) {
            EXPECT_TRUE(SaveScreenshot(BuildDir() + "\\stack-e2e.png"));
            // Two caption rows above the blue child: the red one is the upper.
            const int h = 18;  // the blue skin's stack caption height
            EXPECT_GE(shown.first - 2 * h, bar.top);
            ClickAt((bar.left + bar.right) / 2, shown.first - h - h / 2);
            RECT again = {};
            ColourRows red;
            EXPECT_TRUE(WaitForColourInBar(kRed, again, red)) << "the click did not show the red child";
            int blueTop = RowsOfColour(again, kBlue).first;
            for (int i = 0; i < 50 && blueTop >= 0; ++i, Sleep(100))
                blueTop = RowsOfColour(again, kBlue).first;
            EXPECT_TRUE(SaveScreenshot(BuildDir() + "\\stack-e2e-switched.png"));
            EXPECT_EQ(-1, blueTop) << "the blue child went";
        }
        ASSERT_TRUE(ClosedWithoutBar(child));

        const std::string saved = ReadText(staged.settings + "\\settings.xml");
        const size_t stack = saved.find("class=\"stack\""), red = saved.find("class=\"redpanel\""),
                     blue = saved.find("class=\"bluepanel\"");
        ASSERT_NE(std::string::npos, stack) << saved;
        EXPECT_LT(stack, red) << saved;
        EXPECT_LT(red, blue) << "the children in their order, inside the stack: " << saved;
        EXPECT_EQ(s.savedTop, SavedTop(saved, stack)) << saved;
    }
}
