// The real pelmora.exe with a panel of the popup test plug-in in its bar: the
// user undocks it through the panel's menu (a right click and the keyboard),
// the popup is saved in "popups" on closing and shows again at the next start
// (a screenshot under the build folder), the bar's menu locks it, and it docks
// back into the bar through the popup's own menu.
#include <gtest/gtest.h>
#include "pmtest_e2e.h"

using namespace pmtest;

namespace {

const COLORREF kRed = RGB(220, 30, 30);
const char kPopupClass[] = "class CPopupPanel";

HWND WaitForPopup(bool present, DWORD timeoutMs = 30000)
{
    for (DWORD waited = 0; waited < timeoutMs; waited += 100) {
        HWND w = FindWindowA(kPopupClass, nullptr);
        if (present ? (w && IsWindowVisible(w)) : !w) return w ? w : HWND(1);
        Sleep(100);
    }
    return nullptr;
}

void Mouse(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

void Key(WORD key)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = key;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
    Sleep(150);
}

bool MenuShown()
{
    for (int i = 0; i < 100; ++i) {
        HWND menu = FindWindowA("#32768", nullptr);
        if (menu && IsWindowVisible(menu)) return true;
        Sleep(100);
    }
    return false;
}

// A right click at a screen point, then the menu's item at that position
// (separators are skipped by the arrow keys) chosen with the keyboard.
::testing::AssertionResult ChooseFromMenu(POINT at, int downs)
{
    SetCursorPos(at.x, at.y);
    Sleep(600);  // the popup's hover timer notices the mouse
    Mouse(MOUSEEVENTF_RIGHTDOWN);
    Sleep(100);
    Mouse(MOUSEEVENTF_RIGHTUP);
    if (!MenuShown()) return ::testing::AssertionFailure() << "no menu at " << at.x << "," << at.y;
    Sleep(300);
    for (int i = 0; i < downs; ++i) Key(VK_DOWN);
    Key(VK_RETURN);
    return ::testing::AssertionSuccess();
}

// The commands the started program dispatched, in order.
std::vector<std::string> Dispatched(const std::string& log)
{
    std::vector<std::string> out;
    const std::string tag = "DispatchCommand ";
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) {
        const size_t end = log.find_first_of("\r\n", at);
        out.push_back(log.substr(at + tag.size(), end - at - tag.size()));
    }
    return out;
}

std::string Element(const std::string& saved, const std::string& tag)
{
    const size_t start = saved.find("<" + tag);
    if (start == std::string::npos) return std::string();
    const size_t open = saved.find('>', start);
    if (open != std::string::npos && saved[open - 1] == '/') return saved.substr(start, open + 1 - start);
    const size_t end = saved.find("</" + tag + ">", start);
    return saved.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

TEST(PopupEndToEnd, APanelIsUndockedSavedRestoredAndDockedBack)
{
    ASSERT_FALSE(FindWindowA("PelmoraWndv10", nullptr)) << "a bar of another run is still there";
    const StagedBar staged("popup-e2e");
    InstallTestPlugin(staged.settings, "popups", "pmpopup_plugin.dll", "redpanel");
    ASSERT_TRUE(staged.WriteLayout("<panel class=\"redpanel\"/>"));
    const std::string& log = staged.log;
    RECT popupAtClose = {};

    // First start: undock the panel through its menu in the bar.
    {
        Child child;
        ASSERT_TRUE(staged.Start(child));
        RECT bar;
        ColourRows red;
        ASSERT_TRUE(WaitForColourInBar(kRed, bar, red)) << "the panel never showed in the bar";
        ASSERT_FALSE(FindWindowA(kPopupClass, nullptr));
        // The panel's menu: caption, rename, fit, expand, properties, move, undock.
        EXPECT_TRUE(ChooseFromMenu(POINT{(bar.left + bar.right) / 2, (red.first + red.last) / 2}, 7));
        HWND popup = WaitForPopup(true);
        ASSERT_TRUE(popup) << "no popup after the menu; dispatched: "
                           << (Dispatched(ReadText(log)).empty() ? "" : Dispatched(ReadText(log)).back());
        EXPECT_EQ("undock", Dispatched(ReadText(log)).back());
        Sleep(1000);
        EXPECT_EQ(-1, RowsOfColour(bar, kRed).first) << "the panel left the bar";
        GetWindowRect(popup, &popupAtClose);
        EXPECT_EQ(100, popupAtClose.left) << "a new popup opens at the cascade point";
        EXPECT_EQ(100, popupAtClose.top);
        ASSERT_TRUE(ClosedWithoutBar(child));
    }
    std::string saved = ReadText(staged.settings + "\\settings.xml");
    const std::string popups = Element(saved, "popups");
    EXPECT_NE(std::string::npos, popups.find("class=\"popup\"")) << saved;
    EXPECT_NE(std::string::npos, popups.find("class=\"redpanel\"")) << saved;
    EXPECT_NE(std::string::npos, popups.find("<item name=\"x\" value=\"100\"/>")) << saved;
    EXPECT_EQ(std::string::npos, Element(saved, "pelmora").find("redpanel")) << "no longer in the bar: " << saved;

    // Second start: the popup comes back where it was; dock it through its own menu.
    {
        Child child;
        ASSERT_TRUE(staged.Start(child));
        ASSERT_TRUE(WaitForBar(30000));
        HWND popup = WaitForPopup(true);
        ASSERT_TRUE(popup) << "the saved popup did not come back";
        RECT r;
        GetWindowRect(popup, &r);
        EXPECT_TRUE(EqualRect(&popupAtClose, &r));
        Sleep(1500);
        EXPECT_TRUE(SaveScreenshot(BuildDir() + "\\popup-e2e.png"));
        // With a popup the bar's menu offers to lock the undocked panels: new
        // panel, (separator), hide, auto-hide, lock the bar, lock undocked panels.
        HWND barWindow = FindWindowA("PelmoraWndv10", nullptr);
        RECT bar;
        GetWindowRect(barWindow, &bar);
        EXPECT_TRUE(ChooseFromMenu(POINT{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2}, 5));
        for (int i = 0; i < 50 && Dispatched(ReadText(log)).back() != "lockpopups"; ++i) Sleep(100);
        EXPECT_EQ("lockpopups", Dispatched(ReadText(log)).back());
        // Its menu: panel properties, settings, click-through, (separator), dock.
        EXPECT_TRUE(ChooseFromMenu(POINT{r.left + 6, r.top + 5}, 4));
        EXPECT_TRUE(WaitForPopup(false)) << "the popup stayed after docking";
        EXPECT_EQ("dock", Dispatched(ReadText(log)).back());
        ColourRows red;
        EXPECT_TRUE(WaitForColourInBar(kRed, bar, red)) << "the panel did not come back into the bar";
        ASSERT_TRUE(ClosedWithoutBar(child));
    }
    saved = ReadText(staged.settings + "\\settings.xml");
    EXPECT_NE(std::string::npos, Element(saved, "pelmora").find("class=\"redpanel\"")) << saved;
    EXPECT_EQ(std::string::npos, Element(saved, "popups").find("class=\"popup\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<item name=\"lockUndocked\" value=\"1\"/>")) << saved;
}
