// The skin button, progress bar and slide bar, driven by sent messages.
#include <gtest/gtest.h>
#include "Controls.h"
#include "controls_support.h"
#include "pmfakeparents.h"

using namespace ctltest;

namespace {

// Turns the button's callbacks into log entries, so their order can be compared with the
// WM_COMMAND entries of the parent window.
class ButtonParent : public pmtest::FakeDispatch<ISkinButtonParent> {
public:
    STDMETHODIMP OnDrawBackground(ISkinButton*, IGraphics*) override
    {
        Events().push_back("background");
        return S_OK;
    }
    STDMETHODIMP OnClick(ISkinButton* button, INT command) override
    {
        VARIANT_BOOL checked = 0;
        // Asked from inside the callback on purpose: the logged word shows whether the button had
        // already changed its state when it called.
        button->IsChecked(&checked);
        Events().push_back("OnClick " + std::to_string(command) + (checked ? " checked" : " unchecked"));
        return S_OK;
    }
};

using pmtest::SliderParent;

class Buttons : public testing::Test {
protected:
    void SetUp() override
    {
        ClearEvents();
        parentWindow = MakeParentWindow();
        parent = new ButtonParent;
    }
    void TearDown() override
    {
        // The window goes first, while the button and its parent object still exist, so messages
        // sent during its destruction reach live objects. The test's own reference to the parent
        // is released last.
        DestroyWindow(parentWindow);
        button.Reset();
        parent->Release();
    }
    // Init must come before Create, which fails without it. An earlier button is released first,
    // so a test may call this in a loop. The size of 40 by 20 decides which points in the tests
    // count as inside.
    HWND Make(int normal, int checked, int command = 7)
    {
        EXPECT_EQ(S_OK, skinctl::CreateSkinButton(button.ReleaseAndGetAddressOf()));
        EXPECT_EQ(S_OK, button->Init(skin.manager, parent, normal, checked, command));
        EXPECT_EQ(S_OK, button->Create(INT(LONG_PTR(parentWindow)), VARIANT_TRUE));
        button->MoveWindow(10, 10, 40, 20);
        INT h = 0;
        button->GetHwnd(&h);
        return HWND(LONG_PTR(h));
    }
    // The item the button draws now (the last one it asked the skin for).
    int DrawnItem(HWND w)
    {
        // Clears the recorded requests, has the button paint into the memory DC and reads the last
        // request, so no pixels are compared. The result is -1 if the button asked for no item.
        skin.gets->clear();
        SendMessageA(w, WM_PRINTCLIENT, WPARAM(memDc.dc), PRF_CLIENT);
        return skin.gets->empty() ? -1 : skin.gets->back().first;
    }
    void Click(HWND w)
    {
        Mouse(w, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
        Mouse(w, WM_LBUTTONUP, 5, 5);
    }
    bool Checked()
    {
        VARIANT_BOOL c = 0;
        button->IsChecked(&c);
        // Compares with VARIANT_TRUE, which is -1, so another nonzero value from the button would
        // not pass as checked.
        return c == VARIANT_TRUE;
    }

    // A drawing target of 64 by 64 pixels in 32 bits, large enough for the 40 by 20 button and
    // independent of the screen.
    struct MemoryDc {
        MemoryDc()
        {
            dc = CreateCompatibleDC(nullptr);
            bmp = CreateBitmap(64, 64, 1, 32, nullptr);
            old = SelectObject(dc, bmp);
        }
        ~MemoryDc()
        {
            // The old bitmap must be selected back first, because GDI does not delete a bitmap
            // that is still selected into a DC.
            SelectObject(dc, old);
            DeleteObject(bmp);
            DeleteDC(dc);
        }
        operator HDC() const { return dc; }
        HDC dc;
        HBITMAP bmp;
        HGDIOBJ old;
    } memDc;
    Skin skin;
    HWND parentWindow = nullptr;
    ButtonParent* parent = nullptr;
    // Declared after skin, and members are destroyed in reverse order, so the skin manager
    // outlives the button that uses it.
    comkit::ComPtr<ISkinButton> button;
};

}  // namespace

TEST_F(Buttons, TheToggleRuleIsSetAtInit)
{
    struct Case {
        int normal, checked;
        int drawnWhenChecked;
    } cases[] = {
        {126, 235, 126},  // no checked item: no toggle, always the normal item
        {6, 6, 6},        // the same item twice: no toggle
        {6, 7, 7},        // a toggle shows its checked item
    };
    // For 6 and 7 the loop sees 6, then 7 after one click and 6 after the next. In the other two
    // rows the state flips just the same and only the drawing stays put.
    for (const Case& c : cases) {
        HWND w = Make(c.normal, c.checked);
        EXPECT_EQ(c.normal, DrawnItem(w)) << c.normal << "/" << c.checked;
        Click(w);
        EXPECT_TRUE(Checked()) << "every button inverts its checked state on a click";
        EXPECT_EQ(c.drawnWhenChecked, DrawnItem(w)) << c.normal << "/" << c.checked;
        Click(w);
        EXPECT_EQ(c.normal, DrawnItem(w));
    }
}

TEST_F(Buttons, SetCheckTakesOnlyTrueAsChecked)
{
    HWND w = Make(6, 7);
    button->SetCheck(VARIANT_TRUE);
    EXPECT_TRUE(Checked());
    EXPECT_EQ(7, DrawnItem(w));
    // VARIANT_TRUE is -1, so a plain 1 is not true here and even clears a button that was checked.
    button->SetCheck(1);
    EXPECT_FALSE(Checked());
    EXPECT_EQ(6, DrawnItem(w));
}

TEST_F(Buttons, ACheckedSkinOfNoItemOnAToggleDrawsTheNormalItem)
{
    HWND w = Make(6, 7);
    button->SetCheck(VARIANT_TRUE);
    // The value is stored as given, and the fallback to the normal item happens when drawing:
    // GetCheckedSkin still reports 235 below.
    button->SetCheckedSkin(235);
    EXPECT_EQ(6, DrawnItem(w)) << "235 is no item: the white default box must never show";
    INT checked = 0;
    button->GetCheckedSkin(&checked);
    EXPECT_EQ(235, checked);
}

TEST_F(Buttons, AClickChecksThenCallsOnClickThenSendsWmCommand)
{
    HWND w = Make(6, 7, 42);
    Mouse(w, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    // The press takes the mouse capture, so the release reaches the button even if the pointer has
    // left it by then.
    EXPECT_EQ(w, GetCapture());
    EXPECT_EQ(0, CountEvents("OnClick"));
    Mouse(w, WM_LBUTTONUP, 5, 5);
    EXPECT_NE(w, GetCapture());
    std::vector<std::string> order(Events().begin(), Events().end());
    // Drawing also logs entries, and the number of repaints is not part of the rule under test, so
    // they are removed before the order is compared.
    order.erase(std::remove(order.begin(), order.end(), "background"), order.end());
    EXPECT_EQ((std::vector<std::string>{"OnClick 42 checked", "WM_COMMAND 42"}), order);
}

TEST_F(Buttons, AReleaseOutsideTheButtonIsNoClick)
{
    HWND w = Make(6, 7);
    Mouse(w, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    // The button is 40 wide, so x = 60 lies past its right edge; the second pair of messages tries
    // the other side with negative coordinates.
    Mouse(w, WM_LBUTTONUP, 60, 5);
    Mouse(w, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Mouse(w, WM_LBUTTONUP, -3, -3);
    EXPECT_EQ(0, CountEvents("OnClick"));
    EXPECT_EQ(0, CountEvents("WM_COMMAND"));
    EXPECT_FALSE(Checked());
}

TEST_F(Buttons, AHeldContinuousButtonClicksOnEveryTimerTickAndOnceAtRelease)
{
    HWND w = Make(6, 235, 3);
    button->SetStyle(ESkinButtonStyle(2));
    Mouse(w, WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    // 175 ms held: the 50 ms timer has fired three times.
    for (int i = 0; i < 3; ++i) SendMessageA(w, WM_TIMER, 0, 0);
    // The ticks are sent by hand, so the test does not wait. Ticks reach only the parent object;
    // the parent window gets no command until the release.
    EXPECT_EQ(3, CountEvents("OnClick"));
    EXPECT_EQ(0, CountEvents("WM_COMMAND"));
    Mouse(w, WM_LBUTTONUP, 5, 5);
    // The release inside the button is a click of its own: three ticks plus one make 4, along with
    // the single WM_COMMAND.
    EXPECT_EQ(4, CountEvents("OnClick"));
    EXPECT_EQ(1, CountEvents("WM_COMMAND 3"));
    // The timer is gone after the release.
    EXPECT_FALSE(KillTimer(w, 0));
}

TEST_F(Buttons, AParentWithoutTheCallbackInterfaceIsNotCalled)
{
    comkit::ComPtr<IUnknown> plain;
    // This parent answers only IUnknown, so the button finds no ISkinButtonParent. Toggling,
    // drawing and WM_COMMAND must work without it.
    plain.Attach(MakePlainObject());
    ASSERT_EQ(S_OK, skinctl::CreateSkinButton(button.ReleaseAndGetAddressOf()));
    button->Init(skin.manager, plain.Get(), 6, 7, 9);
    ASSERT_EQ(S_OK, button->Create(INT(LONG_PTR(parentWindow)), VARIANT_TRUE));
    INT h = 0;
    button->GetHwnd(&h);
    HWND w = HWND(LONG_PTR(h));
    button->MoveWindow(0, 0, 30, 20);
    EXPECT_EQ(6, DrawnItem(w));
    Click(w);
    EXPECT_TRUE(Checked());
    EXPECT_EQ(1, CountEvents("WM_COMMAND 9"));
}

TEST_F(Buttons, CreateNeedsInitAndTheDispatchIsTheButtonsOwn)
{
    ASSERT_EQ(S_OK, skinctl::CreateSkinButton(button.ReleaseAndGetAddressOf()));
    EXPECT_EQ(E_FAIL, button->Create(INT(LONG_PTR(parentWindow)), VARIANT_TRUE));
    comkit::ComPtr<IControl> control = button.Query<IControl>();
    ASSERT_TRUE(control);
    comkit::Bstr cls;
    control->GetClass(cls.Out());
    EXPECT_EQ(L"button", cls.Wide());
    // An object with several dual interfaces has several IDispatch parts to choose from. That
    // SetCheck can be looked up by name shows which one the query returns.
    comkit::ComPtr<IDispatch> d = button.Query<IDispatch>();
    ASSERT_TRUE(d);
    comkit::Bstr name(L"SetCheck");
    LPOLESTR names[] = {name.Get()};
    DISPID id = 0;
    EXPECT_EQ(S_OK, d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) << "scripts reach ISkinButton's own methods";
}

TEST(ProgressBarMath, FilledPartFollowsTheValue)
{
    // The value is a percentage of the width, added to the left edge: 1 + 100 * 50 / 100 = 51. In
    // the last row 2000000 * 2000 is 4000000000, too large for a signed 32-bit number before the
    // division by 100.
    struct Case {
        int left, right, value, expected;
    } cases[] = {
        {1, 101, 50, 51},     // client 102 wide, inset by 1: 50 pixels filled
        {1, 101, 0, 1},       // nothing filled
        {1, 101, 100, 101},   // all of it
        {1, 101, 150, 151},   // not clamped: draws beyond the bar
        {0, 2000000, 2000, 40000000},  // no overflow of the 32-bit product
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, barmath::ProgressFillRight(c.left, c.right, c.value)) << c.value;
}

TEST(SliderMath, PositionsAndValues)
{
    // The result is the percentage of the way from minimum to maximum: (15 - 10) * 100 / 10 = 50.
    // An empty range gives 0 instead of a division by zero. In the last row even the range,
    // 4000000000, does not fit in a signed 32-bit number.
    struct Position {
        int value, minimum, maximum, expected;
    } positions[] = {
        {50, 0, 200, 25}, {5, 0, 0, 0}, {0, 0, 0, 0}, {20, 10, 20, 100}, {15, 10, 20, 50},
        {2000000000, -2000000000, 2000000000, 100},  // computed in 64 bits
    };
    for (const Position& p : positions)
        EXPECT_EQ(p.expected, barmath::SliderPosition(p.value, p.minimum, p.maximum)) << p.value;
    // The way back from a pixel to a value: 10 + (100 - 10) * 10 / 180 = 15. The x is held within
    // the track, and a track without width gives the minimum.
    struct Value {
        int x, left, right, minimum, maximum, expected;
    } values[] = {
        {190, 10, 190, 10, 20, 20},  // right end
        {400, 10, 190, 10, 20, 20},  // beyond it: clamped
        {-50, 10, 190, 10, 20, 10},  // beyond the left end
        {100, 10, 190, 10, 20, 15},  // the middle
        {30, 30, 30, 0, 100, 0},     // a track of no width
        {80, 10, 190, 0, 0, 0},      // a range of 0
    };
    for (const Value& v : values)
        EXPECT_EQ(v.expected, barmath::SliderValueAt(v.x, v.left, v.right, v.minimum, v.maximum)) << v.x;
}

TEST(SliderMath, TrackAndThumb)
{
    RECT track = barmath::SliderTrack(RECT{0, 0, 200, 20}, 4);
    EXPECT_EQ(4, track.left);
    EXPECT_EQ(196, track.right);
    EXPECT_EQ(8, track.top);
    EXPECT_EQ(12, track.bottom);
    // The track is 192 wide, so 50 percent lies 96 from its left end. The thumb is centred there;
    // half of its width of 9 is 4 in whole numbers, and half of its height of 14 is 7.
    RECT thumb = barmath::SliderThumb(track, SIZE{9, 14}, 50);
    EXPECT_EQ(4 + 96 - 4, thumb.left);
    EXPECT_EQ(10 - 7, thumb.top);
    EXPECT_EQ(thumb.left + 9, thumb.right);
}

TEST(Bars, AProgressBarIsVisibleWhateverCreateIsTold)
{
    Skin skin;
    HWND parent = MakeParentWindow();
    comkit::ComPtr<ISkinProgressBar> bar;
    ASSERT_EQ(S_OK, skinctl::CreateSkinProgressBar(bar.ReleaseAndGetAddressOf()));
    EXPECT_EQ(E_FAIL, bar->Create(INT(LONG_PTR(parent)), VARIANT_FALSE));
    bar->Init(skin.manager, 3);
    ASSERT_EQ(S_OK, bar->Create(INT(LONG_PTR(parent)), VARIANT_FALSE));
    INT h = 0;
    bar->GetHwnd(&h);
    // Reads the style bit because IsWindowVisible would also depend on the parent window.
    EXPECT_TRUE(GetWindowLongA(HWND(LONG_PTR(h)), GWL_STYLE) & WS_VISIBLE);
    INT id = 0;
    bar->GetId(&id);
    EXPECT_EQ(-1, id);
    DestroyWindow(parent);
}

TEST(Bars, DraggingTheSliderReportsBothEnds)
{
    Skin skin;
    HWND parentWindow = MakeParentWindow();
    auto* parent = new SliderParent;
    comkit::ComPtr<ISkinSlider> slider;
    ASSERT_EQ(S_OK, skinctl::CreateSkinSlider(slider.ReleaseAndGetAddressOf()));
    slider->Init(skin.manager, parent);
    ASSERT_EQ(S_OK, slider->Create(INT(LONG_PTR(parentWindow)), VARIANT_TRUE));
    slider->MoveWindow(0, 0, 200, 30);
    // A range that does not start at 0 shows that the minimum is added to the reported value.
    slider->SetRange(10, 20);
    INT h = 0;
    slider->GetHwnd(&h);
    HWND w = HWND(LONG_PTR(h));
    Mouse(w, WM_LBUTTONDOWN, 100, 15, MK_LBUTTON);
    ASSERT_EQ(1u, parent->values.size()) << "a press on the track reports at once";
    // 199 is the last pixel of the 200 wide window and gives the maximum. The next move, to -40,
    // lies outside the window and must still count as part of the drag, held at the minimum.
    Mouse(w, WM_MOUSEMOVE, 199, 15, MK_LBUTTON);
    Mouse(w, WM_MOUSEMOVE, -40, 15, MK_LBUTTON);
    Mouse(w, WM_LBUTTONUP, -40, 15);
    Mouse(w, WM_MOUSEMOVE, 150, 15);
    // One press and two moves make three; neither the release nor the move after it adds a report.
    ASSERT_EQ(3u, parent->values.size()) << "no report once released";
    EXPECT_EQ(20, parent->values[1]);
    EXPECT_EQ(10, parent->values[2]);
    // A press far off the track and thumb is no drag.
    Mouse(w, WM_LBUTTONDOWN, 100, 0, MK_LBUTTON);
    EXPECT_EQ(3u, parent->values.size());
    DestroyWindow(parentWindow);
    slider.Reset();
    parent->Release();
}
