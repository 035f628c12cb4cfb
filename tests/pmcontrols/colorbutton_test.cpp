// The colour button: its messages, and the changes the user makes as the parent hears them.
#include <gtest/gtest.h>
#include "testparent.h"

namespace {

// Drives a real colour button through window messages and checks three things after each step: the
// colour it holds, the calls it made to the colour dialog, and the commands its parent received. A
// fake dialog replaces the real one for the length of each test; it logs what it was given in
// g_calls and answers from g_answer and g_pick. SetUp resets the log and the answer but not
// g_pick, so a test sets its pick before a click that opens the dialog.
struct ChooserCall {
    COLORREF color;
    COLORREF defaultColor;
};
std::vector<ChooserCall> g_calls;
BOOL g_answer = TRUE;
COLORREF g_pick = 0;

BOOL FakeChooser(HWND, COLORREF* color, COLORREF defaultColor)
{
    // Logged before the pick overwrites *color, so g_calls holds the colour the button passed in.
    g_calls.push_back({*color, defaultColor});
    if (g_answer) *color = g_pick;
    return g_answer;
}

class ColorButton : public ::testing::Test {
protected:
    TestParent parent;
    HWND button = nullptr;
    PmColorChooser previous = nullptr;

    void SetUp() override
    {
        g_calls.clear();
        g_answer = TRUE;
        // Swapped in before any click can open a dialog; the old chooser is kept for TearDown to
        // put back.
        previous = SetColorChooser(FakeChooser);
        button = parent.Child(PMC_COLORBUTTONCLASS, 341, 10, 10, 90, 24, "", WS_TABSTOP);
        ASSERT_NE(button, nullptr);
    }
    void TearDown() override { SetColorChooser(previous); }

    LRESULT Send(UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(button, msg, wp, lp); }
    void Click(int x, int y)
    {
        // SendMessage returns only after the button has handled the message, so a test can check
        // results right after a click.
        Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(x, y));
        Send(WM_LBUTTONUP, 0, Pt(x, y));
    }
};

TEST_F(ColorButton, ColourMessages)
{
    // Setting a colour returns the one it replaces, so this also shows that a new button starts
    // black and, below, without a default (CLR_NONE).
    EXPECT_EQ(Send(CCBM_SETCOLOR, 0, RGB(1, 2, 3)), static_cast<LRESULT>(RGB(0, 0, 0)));
    EXPECT_EQ(Send(CCBM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(1, 2, 3)));
    EXPECT_EQ(Send(CCBM_SETDEFAULTCOLOR, 0, RGB(9, 9, 9)), static_cast<LRESULT>(CLR_NONE));
    EXPECT_EQ(Send(CCBM_SETDEFAULTCOLOR, 0, RGB(8, 8, 8)), static_cast<LRESULT>(RGB(9, 9, 9)));
    EXPECT_EQ(Send(CCBM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(1, 2, 3))) << "the default does not replace the colour";
    EXPECT_TRUE(parent.commands.empty()) << "messages are not reported as user changes";
}

TEST_F(ColorButton, AColourChosenInTheDialogIsReportedWithCodeZero)
{
    Send(CCBM_SETDEFAULTCOLOR, 0, RGB(0, 0, 255));
    Send(CCBM_SETCOLOR, 0, RGB(10, 20, 30));
    g_pick = RGB(200, 100, 50);
    Click(20, 12);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].color, RGB(10, 20, 30));
    EXPECT_EQ(g_calls[0].defaultColor, RGB(0, 0, 255));
    EXPECT_EQ(Send(CCBM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(200, 100, 50)));
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0].id, 341);
    EXPECT_EQ(parent.commands[0].code, CCBN_COLORPICKED);
    EXPECT_EQ(parent.commands[0].from, button);

    // The same colour again, or a cancelled dialog, is no change.
    Click(20, 12);
    g_answer = FALSE;
    // A different pick, so a button that ignored the cancel would show it in its colour.
    g_pick = RGB(1, 1, 1);
    Click(20, 12);
    EXPECT_EQ(g_calls.size(), 3u);
    EXPECT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(Send(CCBM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(200, 100, 50)));

    // The space bar works like a click; a press that leaves the button does nothing.
    g_answer = TRUE;
    g_pick = RGB(7, 7, 7);
    Send(WM_KEYDOWN, VK_SPACE, 0);
    Send(WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(Send(CCBM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(7, 7, 7)));
    EXPECT_EQ(parent.commands.size(), 2u);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Pt(20, 12));
    // x = 200 is outside the 90 pixel wide button, so the count stays at four: three clicks and
    // one space.
    Send(WM_LBUTTONUP, 0, Pt(200, 12));
    EXPECT_EQ(g_calls.size(), 4u);
}

TEST_F(ColorButton, TheDefaultCellTakesTheDefaultBackWithCodeOne)
{
    // Without a default colour the whole button opens the dialog.
    g_pick = RGB(50, 50, 50);
    // x = 85 is near the right edge, where the default cell appears once a default is set.
    Click(85, 12);
    EXPECT_EQ(g_calls.size(), 1u);
    parent.Clear();

    Send(CCBM_SETDEFAULTCOLOR, 0, RGB(0, 128, 0));
    Click(85, 12);
    EXPECT_EQ(g_calls.size(), 1u) << "the default cell opens no dialog";
    EXPECT_EQ(Send(CCBM_GETCOLOR, 0, 0), static_cast<LRESULT>(RGB(0, 128, 0)));
    ASSERT_EQ(parent.commands.size(), 1u);
    EXPECT_EQ(parent.commands[0].code, CCBN_DEFAULTPICKED);
    EXPECT_EQ(parent.commands[0].id, 341);
    Click(85, 12);
    EXPECT_EQ(parent.commands.size(), 1u) << "already the default";
}

}  // namespace
