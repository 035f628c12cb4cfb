// The real pelmora.exe started without a settings file: the default layout
// shows both sample script panels in the bar with every control; clicks sent
// to the tally's button, to a row of its latest totals and to the checklist's
// list and button run their scripts (their lines in the program's log); a
// screenshot under the build folder shows the bar; closing saves the layout.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "pmtest_e2e.h"

using namespace pmtest;

namespace {

const char kCanvasClass[] = "class qv::CCanvasImpl";
const char kButtonClass[] = "class CSkinButtonImpl";
const char kListClass[] = "class CGridOutputImpl";
const char kSliderClass[] = "class CSkinSlideBarImpl";

struct Shown {
    HWND window;
    RECT rect;  // on the screen
};

struct Search {
    const char* cls;
    std::vector<Shown> found;
};

BOOL CALLBACK Collect(HWND w, LPARAM p)
{
    Search* s = reinterpret_cast<Search*>(p);
    char name[128] = "";
    GetClassNameA(w, name, sizeof name);
    RECT r;
    if (strcmp(name, s->cls) == 0 && IsWindowVisible(w) && GetWindowRect(w, &r)) s->found.push_back({w, r});
    return TRUE;
}

// The visible windows of a class below a window, from the top of the screen down.
std::vector<Shown> ShownBelow(HWND ancestor, const char* cls)
{
    Search search = {cls, {}};
    EnumChildWindows(ancestor, Collect, LPARAM(&search));
    std::sort(search.found.begin(), search.found.end(),
              [](const Shown& a, const Shown& b) { return a.rect.top < b.rect.top; });
    return search.found;
}

std::vector<Shown> Inside(const std::vector<Shown>& all, HWND canvas)
{
    std::vector<Shown> mine;
    for (const Shown& s : all)
        if (IsChild(canvas, s.window)) mine.push_back(s);
    return mine;
}

int Height(const RECT& r) { return r.bottom - r.top; }

// A press and release at a point of a window's client area, as messages.
void ClickAt(HWND w, int x, int y)
{
    PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void ClickMiddle(HWND w)
{
    RECT r = {0, 0, 0, 0};
    GetClientRect(w, &r);
    ClickAt(w, r.right / 2, r.bottom / 2);
}

// Polls the log for a line, with a generous time-out.
bool LogShows(const std::string& log, const std::string& text)
{
    for (int i = 0; i < 200; ++i) {
        if (ReadText(log).find(text) != std::string::npos) return true;
        Sleep(100);
    }
    return false;
}

// Waits until the bar shows two canvases, each with its buttons.
bool WaitForSamples(HWND bar, std::vector<Shown>& canvases)
{
    for (int i = 0; i < 300; ++i) {
        canvases = ShownBelow(bar, kCanvasClass);
        const std::vector<Shown> buttons = ShownBelow(bar, kButtonClass);
        if (canvases.size() == 2 && Inside(buttons, canvases[0].window).size() == 2 &&
            Inside(buttons, canvases[1].window).size() == 1)
            return true;
        Sleep(100);
    }
    return false;
}

// Waits until a window has grown to at least the height.
bool WaitForHeight(HWND w, int atLeast)
{
    for (int i = 0; i < 100; ++i) {
        RECT r = {0, 0, 0, 0};
        GetClientRect(w, &r);
        if (r.bottom >= atLeast) return true;
        Sleep(100);
    }
    return false;
}

}  // namespace

TEST(SamplesEndToEnd, AFreshStartShowsBothSamplesAndTheirControlsRunTheirScripts)
{
    ASSERT_FALSE(FindWindowA("PelmoraWndv10", nullptr)) << "a bar of another run is still there";
    const StagedBar staged("samples-e2e");
    const std::string& log = staged.log;
    ASSERT_FALSE(FileExists(staged.settings + "\\settings.xml"));

    Child child;
    ASSERT_TRUE(staged.Start(child));
    HWND bar = BarOf(child, 60000);
    ASSERT_TRUE(bar) << "no bar showed";
    std::vector<Shown> canvases;
    ASSERT_TRUE(WaitForSamples(bar, canvases)) << "the sample panels never showed\n" << ReadText(log);
    RECT barRect;
    GetWindowRect(bar, &barRect);

    // The tally above the checklist, as in the default layout; each control
    // inside the bar with room of its own.
    const HWND tally = canvases[0].window, checklist = canvases[1].window;
    const std::vector<Shown> buttons = ShownBelow(bar, kButtonClass), lists = ShownBelow(bar, kListClass),
                             sliders = ShownBelow(bar, kSliderClass);
    ASSERT_EQ(Inside(sliders, tally).size(), 1u);
    ASSERT_EQ(Inside(sliders, checklist).size(), 1u);
    ASSERT_EQ(Inside(lists, tally).size(), 1u);
    ASSERT_EQ(Inside(lists, checklist).size(), 1u);
    const Shown tasks = Inside(lists, checklist)[0];
    for (const Shown& s : {Inside(sliders, tally)[0], Inside(sliders, checklist)[0], tasks}) {
        EXPECT_GT(Height(s.rect), 0);
        EXPECT_GE(s.rect.left, barRect.left);
        EXPECT_LE(s.rect.right, barRect.right);
        EXPECT_LE(s.rect.bottom, barRect.bottom);
    }
    EXPECT_GT(Height(tasks.rect), 4 * 10) << "four tasks";

    // The tally's "add" button, twice: its script logs through the host.
    const HWND add = Inside(buttons, tally)[0].window;
    ClickMiddle(add);
    EXPECT_TRUE(LogShows(log, "Tally: added 1, total 1")) << ReadText(log);
    ClickMiddle(add);
    EXPECT_TRUE(LogShows(log, "Tally: added 1, total 2")) << ReadText(log);

    // Two rows of latest totals, the newest on top: a click on the lower one
    // reaches the script's OnNews, which takes the tally back to 1.
    const HWND news = Inside(lists, tally)[0].window;
    ASSERT_TRUE(WaitForHeight(news, 2 * 10)) << "the list of totals did not grow";
    RECT r = {0, 0, 0, 0};
    GetClientRect(news, &r);
    ClickAt(news, r.right / 2, r.bottom * 3 / 4);
    EXPECT_TRUE(LogShows(log, "Tally: back to 1")) << ReadText(log);

    // The checklist's first task, then its button.
    GetClientRect(tasks.window, &r);
    ClickAt(tasks.window, r.right / 2, r.bottom / 8);
    EXPECT_TRUE(LogShows(log, "Checklist: task 1 ticked")) << ReadText(log);
    ClickMiddle(Inside(buttons, checklist)[0].window);
    EXPECT_TRUE(LogShows(log, "Checklist: reset")) << ReadText(log);

    Sleep(500);  // let the last paint land before the picture
    EXPECT_TRUE(SaveScreenshot(BuildDir() + "\\samples-e2e.png"));
    EXPECT_EQ(std::string::npos, ReadText(log).find("Cannot create panel")) << ReadText(log);

    ASSERT_TRUE(ClosedWithoutBar(child));
    // The default layout became the user's: both samples saved in order.
    const std::string saved = ReadText(staged.settings + "\\settings.xml");
    const size_t first = saved.find("class=\"sampletally\""), second = saved.find("class=\"samplechecklist\"");
    ASSERT_NE(std::string::npos, first) << saved;
    ASSERT_NE(std::string::npos, second) << saved;
    EXPECT_LT(first, second);
}
