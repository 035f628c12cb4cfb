// The real pelmora.exe with panels of the tile test plug-in in its saved
// layout: they show in the bar under their captions (a screenshot under the
// build folder and pixel checks), are saved on closing and come back at the
// next start; "close" with Shift held leaves the bar running.
#include <gtest/gtest.h>
#include <sstream>
#include "pmtest_e2e.h"

using namespace pmtest;

namespace {

const COLORREF kRed = RGB(220, 30, 30);
const COLORREF kBlue = RGB(30, 40, 220);

// Rows of the bar's rectangle where a colour fills the middle column.
struct Rows {
    int first = -1, last = -1;
};

Rows RowsOf(HDC screen, const RECT& bar, COLORREF colour)
{
    Rows r;
    const int x = (bar.left + bar.right) / 2;
    for (int y = bar.top; y < bar.bottom; ++y) {
        if (GetPixel(screen, x, y) == colour) {
            if (r.first < 0) r.first = y;
            r.last = y;
        }
    }
    return r;
}

// Whether a band of the bar holds text: a pixel far from the band's own colour.
bool HasText(HDC screen, const RECT& bar, int top, int bottom)
{
    const COLORREF ground = GetPixel(screen, bar.right - 3, (top + bottom) / 2);
    for (int y = top; y < bottom; ++y)
        for (int x = bar.left + 4; x < bar.right - 4; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            const int d = abs(GetRValue(c) - GetRValue(ground)) + abs(GetGValue(c) - GetGValue(ground)) +
                          abs(GetBValue(c) - GetBValue(ground));
            if (d > 150) return true;
        }
    return false;
}

// Waits until the bar shows both panels; their rows.
bool WaitForPanels(RECT& bar, Rows& red, Rows& blue)
{
    for (int i = 0; i < 300; ++i) {
        HWND w = FindWindowA("PelmoraWndv10", nullptr);
        if (w && GetWindowRect(w, &bar)) {
            HDC screen = GetDC(nullptr);
            red = RowsOf(screen, bar, kRed);
            blue = RowsOf(screen, bar, kBlue);
            ReleaseDC(nullptr, screen);
            if (red.first >= 0 && blue.first >= 0) return true;
        }
        Sleep(100);
    }
    return false;
}

void CheckBar(const std::string& shot)
{
    RECT bar = {};
    Rows red, blue;
    ASSERT_TRUE(WaitForPanels(bar, red, blue)) << "the panels never showed";
    Sleep(500);  // let the last paint land before the picture
    ASSERT_TRUE(WaitForPanels(bar, red, blue));
    EXPECT_TRUE(SaveScreenshot(BuildDir() + "\\" + shot));
    // In saved order, inside the bar, the first at its stored height.
    EXPECT_LT(red.last, blue.first);
    EXPECT_GE(red.first, bar.top);
    EXPECT_LE(blue.last, bar.bottom);
    EXPECT_EQ(60, red.last - red.first + 1);
    HDC screen = GetDC(nullptr);
    // The caption strips above each panel hold their text.
    EXPECT_TRUE(HasText(screen, bar, std::max<int>(bar.top, red.first - 20), red.first - 2)) << "red caption";
    EXPECT_TRUE(HasText(screen, bar, blue.first - 20, blue.first - 2)) << "blue caption";
    ReleaseDC(nullptr, screen);
}

}  // namespace

TEST(TileEndToEnd, SavedPanelsShowInTheBarAndComeBackAfterClosing)
{
    ASSERT_FALSE(FindWindowA("PelmoraWndv10", nullptr)) << "a bar of another run is still there";
    const std::string folder = StageInstallation("tile-e2e");
    const std::string settings = folder + "\\profile";
    const std::string temp = folder + "\\temp";
    const std::string plugins = settings + "\\plugins\\tiles";
    CreateDirectoryA(settings.c_str(), nullptr);
    CreateDirectoryA((settings + "\\plugins").c_str(), nullptr);
    CreateDirectoryA(plugins.c_str(), nullptr);
    CopyFileA((TestBinDir() + "\\pmtile_plugin.dll").c_str(), (plugins + "\\tiles.dll").c_str(), FALSE);
    WriteText(plugins + "\\tiles.pmplugin", "<plugin compatible='75' path='tiles.dll' register='redpanel;bluepanel'/>");
    ASSERT_TRUE(WriteText(settings + "\\settings.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<config><settings><item name=\"windowWidth\" value=\"200\"/></settings><pelmora>"
                          "<panel class=\"redpanel\"><panelsettings><item name=\"autofit\" value=\"0\"/>"
                          "<item name=\"height\" value=\"60\"/></panelsettings></panel>"
                          "<panel class=\"bluepanel\"/></pelmora></config>\n"));

    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Child child;
        {
            ChildTemp t(temp);
            ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
        }
        CheckBar(start == 0 ? "tile-e2e.png" : "tile-e2e-again.png");

        if (start == 1) {
            // "close" (a hot key of the command) with Shift held writes the report and stays.
            HWND w = FindWindowA("PelmoraWndv10", nullptr);
            keybd_event(VK_SHIFT, 0, 0, 0);
            PostMessageA(w, WM_HOTKEY, 50005, 0);
            Sleep(2000);
            keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
            EXPECT_TRUE(IsWindow(w)) << "the bar closed although Shift was held";
            EXPECT_NE(std::string::npos, ReadText(temp + "\\pelmora.log").find("Memory report"))
                << "the close command did not arrive";
        }
        EXPECT_EQ(0u, Probe("close PelmoraWndv10").exitCode);
        DWORD code = 999;
        ASSERT_TRUE(child.Wait(30000, &code)) << "the program did not end";
        EXPECT_EQ(0u, code);

        // Saved in place: the same two panels, the first with its height.
        const std::string saved = ReadText(settings + "\\settings.xml");
        const size_t red = saved.find("class=\"redpanel\""), blue = saved.find("class=\"bluepanel\"");
        ASSERT_NE(std::string::npos, red) << saved;
        ASSERT_NE(std::string::npos, blue) << saved;
        EXPECT_LT(red, blue);
        EXPECT_NE(std::string::npos, saved.find("value=\"60\"")) << saved;
    }
}
