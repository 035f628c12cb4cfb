// Details windows: their geometry from tables, their windows by messages.
#include <gtest/gtest.h>
#include <pmutils/MessageBox.h>
#include "Controls.h"
#include "DetailsGeometry.h"
#include "controls_support.h"
#include "pmfakecom.h"
#include "pmtest.h"

using namespace ctltest;

namespace {

// Checks details windows from two sides: pure geometry functions are called with fixed rectangles
// and compared with tables, and real windows are created under a hidden owner and driven by sent
// messages. The fixture puts in its own animation handler, which records the flags and shows or
// hides the window in one step. Fake parents write into the shared event log, which SetUp empties,
// so the order of openings and closings can be compared as text. TearDown hides what is still open
// before it destroys the owner and puts the earlier handler back.
class DetailsParent : public pmtest::FakeDispatch<IDetailsWndParent> {
public:
    explicit DetailsParent(const std::string& name) : name(name) {}
    STDMETHODIMP OnCreateDetailsWnd(IDetailsWnd*) override
    {
        Events().push_back("create " + name);
        return S_OK;
    }
    STDMETHODIMP OnCloseDetailsWnd(IDetailsWnd*) override
    {
        Events().push_back("close " + name);
        return S_OK;
    }
    std::string name;
};

// Remembers one details size and counts how often it is written. The other getters, apart from
// GetConfigRoot, answer S_OK without touching their out parameter, so the caller keeps whatever
// value it started with.
class PanelConfig : public pmtest::FakeDispatch<IPanelConfig> {
public:
    STDMETHODIMP AutoFit(BOOL*) override { return S_OK; }
    STDMETHODIMP SetAutoFit(BOOL) override { return S_OK; }
    STDMETHODIMP GetDetailsSize(SIZE* s) override
    {
        *s = stored;
        return S_OK;
    }
    STDMETHODIMP SetDetailsSize(SIZE s) override
    {
        stored = s;
        ++sets;
        return S_OK;
    }
    STDMETHODIMP AutoStretch(BOOL*) override { return S_OK; }
    STDMETHODIMP SetAutoStretch(BOOL) override { return S_OK; }
    STDMETHODIMP IsExpanded(BOOL*) override { return S_OK; }
    STDMETHODIMP Expand(BOOL) override { return S_OK; }
    STDMETHODIMP GetHeight(INT*) override { return S_OK; }
    STDMETHODIMP SetHeight(INT) override { return S_OK; }
    STDMETHODIMP ShowCaption(BOOL) override { return S_OK; }
    STDMETHODIMP IsCaptionVisible(BOOL*) override { return S_OK; }
    STDMETHODIMP NeedUpdate(BOOL*) override { return S_OK; }
    STDMETHODIMP GetConfigRoot(IXmlNode** n) override
    {
        *n = nullptr;
        return S_OK;
    }
    STDMETHODIMP IsUndocked(BOOL*) override { return S_OK; }
    STDMETHODIMP SetUndocked(BOOL) override { return S_OK; }
    STDMETHODIMP SupportsOffScreen(BOOL*) override { return S_OK; }
    // Differs from the 220 by 130 window of the close test, so finding 220 here afterwards proves
    // that closing wrote the size.
    SIZE stored = {240, 160};
    int sets = 0;
};

// The interface passes window handles as INT. Widening through LONG_PTR gives back a full handle
// on 64-bit Windows too, and the zero start yields a null handle if GetHwnd writes nothing.
HWND HwndOf(IDetailsWnd* d)
{
    INT h = 0;
    d->GetHwnd(&h);
    return HWND(LONG_PTR(h));
}

class Details : public testing::Test {
protected:
    void SetUp() override
    {
        ClearEvents();
        // The lambda captures the fixture, so it must be taken out again before the fixture dies.
        // Showing without activation keeps the focus where it was, and AW_HIDE alone decides
        // between hiding and showing.
        old = SetAnimateHandler([this](const CAnimateRequest& r) {
            animations.push_back(r.flags);
            ShowWindow(r.window, (r.flags & AW_HIDE) ? SW_HIDE : SW_SHOWNOACTIVATE);
            return TRUE;
        });
        owner = MakeParentWindow();
        // Edge 1 is a bar at the right, so windows open to the left, and animation mode 1 slides.
        // The hide delay is so large that the countdown does not end by itself during a test;
        // tests send its timer message instead. Keys not named here answer 0.
        settings.Attach(MakeSettings({{SCREEN_EDGE, 1}, {DETAILS_ANIMATION, 1}, {DETAILS_ANIMATION_SPEED, 10},
                                      {DETAILS_HIDE_DELAY, 100000}}));
    }
    void TearDown() override
    {
        // Hiding comes first because it may still call the animation handler, and because
        // destroying the owner would take its owned windows along. The handler goes last, while
        // the vector it writes to still exists.
        skinctl::HideAllDetails();
        DestroyWindow(owner);
        SetAnimateHandler(old);
    }
    // Init has to hand over settings, skin, configuration and parent before Create, which uses
    // them to place and announce the window. The checks are EXPECT because the fatal ASSERT forms
    // need a function returning void.
    comkit::ComPtr<IDetailsWnd> Open(const std::string& parentName, POINT origin, SIZE size,
                                     IUnknown* config = nullptr)
    {
        comkit::ComPtr<IDetailsWnd> d;
        EXPECT_EQ(S_OK, skinctl::CreateDetailsWnd(d.ReleaseAndGetAddressOf()));
        comkit::ComPtr<IDetailsWndParent> parent;
        parent.Attach(new DetailsParent(parentName));
        d->Init(settings.Get(), skin.manager, config, parent.Get(), comkit::Bstr(L"Caption"));
        EXPECT_EQ(S_OK, d->Create(INT(LONG_PTR(owner)), 0, &origin, &size));
        return d;
    }

    Skin skin;
    HWND owner = nullptr;
    comkit::ComPtr<IGlobalSettings> settings;
    std::vector<DWORD> animations;
    AnimateHandler old;
};

}  // namespace

// Width is 200 + 2 * 4 = 208. Height is 100 + 2 * 4, plus the larger of the last two arguments,
// plus 2: with 14 and 16 that gives 126.
TEST(DetailsGeometry, OuterSize)
{
    SIZE s = details::OuterSize(SIZE{200, 100}, 4, 14, 16);
    EXPECT_EQ(208, s.cx);
    EXPECT_EQ(126, s.cy);
    s = details::OuterSize(SIZE{200, 100}, 4, 20, 16);
    EXPECT_EQ(100 + 8 + 20 + 2, s.cy) << "the close button is higher than the caption";
}

// The last two arguments are the upward shift and the sideways gap. From (300, 200) to the right,
// left is 300 + 2 and top is 200 - 4; to the left, the right edge is 300 - 2. From y 700 the
// bottom would be 846, so top becomes 768 - 150 = 618. From y 0 the top would be -4 and is raised
// to 2.
TEST(DetailsGeometry, Placement)
{
    const RECT screen = {0, 0, 1024, 768};
    struct Case {
        const char* what;
        POINT origin;
        bool side;
        RECT expected;
    } cases[] = {
        {"right of the origin", {300, 200}, true, {302, 196, 502, 346}},
        {"left of the origin", {300, 200}, false, {98, 196, 298, 346}},
        {"moved up to end at the screen bottom", {300, 700}, true, {302, 618, 502, 768}},
        {"not above the screen top plus offset", {300, 0}, true, {302, 2, 502, 152}},
    };
    for (const Case& c : cases) {
        RECT r = details::Placement(c.origin, SIZE{200, 150}, c.side, screen, 4, 2);
        EXPECT_EQ(c.expected.left, r.left) << c.what;
        EXPECT_EQ(c.expected.top, r.top) << c.what;
        EXPECT_EQ(c.expected.right, r.right) << c.what;
        EXPECT_EQ(c.expected.bottom, r.bottom) << c.what;
    }
    // Taller than the screen: starts at the top.
    RECT tall = details::Placement(POINT{10, 100}, SIZE{50, 900}, true, screen, 4, 2);
    // Ending at the screen bottom would put the top at 768 - 900 = -132; the top of the screen
    // wins, without the offset of 2.
    EXPECT_EQ(0, tall.top);
}

// The origin is halfway down the area, (100 + 140) / 2 = 120, on the side the window opens
// towards. For edge 2 the screen's middle, 500, decides: the area from 900 opens left from its
// left edge, the one ending at 110 opens right from its right edge.
TEST(DetailsGeometry, SideOriginAndAnimation)
{
    const RECT screen = {0, 0, 1000, 800};
    const RECT area = {900, 100, 1000, 140};
    struct Case {
        int edge;
        RECT area;
        LONG x;
        bool right;
    } cases[] = {
        {0, area, 1000, true},                  // bar at the left: opens to the right
        {1, area, 900, false},                  // bar at the right: opens to the left
        {2, area, 900, false},                  // floating right of the middle
        {2, RECT{10, 100, 110, 140}, 110, true},  // floating left of the middle
    };
    for (const Case& c : cases) {
        POINT o = details::AreaOrigin(c.area, c.edge, screen);
        EXPECT_EQ(c.x, o.x) << c.edge;
        EXPECT_EQ(120, o.y);
        EXPECT_EQ(c.right, details::OpensRight(o, c.edge, screen)) << c.edge;
    }
    // Mode 1 slides, and hiding reverses the direction: a window that came in leftwards leaves
    // rightwards. Mode 2 blends if blending is available and otherwise gives 0, no animation,
    // rather than falling back to sliding.
    struct Anim {
        int mode;
        bool show, right, blend;
        DWORD flags;
    } anims[] = {
        {1, true, true, false, AW_SLIDE | AW_HOR_POSITIVE},
        {1, true, false, false, AW_SLIDE | AW_HOR_NEGATIVE},  // docked right: slides leftwards
        {1, false, false, false, AW_SLIDE | AW_HOR_POSITIVE | AW_HIDE},
        {2, true, true, true, AW_BLEND},
        {2, false, true, true, AW_BLEND | AW_HIDE},
        {2, true, true, false, 0},
        {0, true, true, true, 0},
    };
    for (const Anim& a : anims)
        EXPECT_EQ(a.flags, details::AnimationFlags(a.mode, a.show, a.right, a.blend)) << a.mode << a.show << a.right;
}

// Edges count clockwise from 1 at the top, and 0 is the inside. A point 3 pixels in still hits,
// one 5 pixels in does not. In the corner (1, 1) both top and left would match, and the top wins.
TEST(DetailsGeometry, EdgeHits)
{
    const RECT client = {0, 0, 200, 100};
    struct Case {
        POINT p;
        int edge;
    } cases[] = {{{100, 2}, 1}, {{197, 50}, 2}, {{100, 98}, 3}, {{3, 50}, 4}, {{100, 50}, 0}, {{1, 1}, 1},
                 {{100, 5}, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.edge, details::EdgeAt(client, c.p)) << c.p.x << "," << c.p.y;
}

TEST_F(Details, CreationFlagsAndPlacementBesideTheOrigin)
{
    comkit::ComPtr<IDetailsWnd> d = Open("a", POINT{600, 300}, SIZE{200, 120});
    HWND w = HwndOf(d.Get());
    ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(DWORD(WS_EX_TOOLWINDOW | WS_EX_TOPMOST), DWORD(GetWindowLongA(w, GWL_EXSTYLE)) &
                                                      (WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_EQ(owner, GetWindow(w, GW_OWNER));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_LT(r.right, 600) << "the bar at the right edge opens details to the left";
    EXPECT_EQ(200, r.right - r.left);
    ASSERT_EQ(1u, animations.size());
    EXPECT_EQ(DWORD(AW_SLIDE | AW_HOR_NEGATIVE), animations[0]);
    char title[64] = "";
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ("Caption", title);
    // The size from the panel configuration is needed and there is none.
    comkit::ComPtr<IDetailsWnd> e;
    skinctl::CreateDetailsWnd(e.ReleaseAndGetAddressOf());
    e->Init(settings.Get(), skin.manager, nullptr, nullptr, comkit::Bstr(L"x"));
    POINT o = {10, 10};
    EXPECT_EQ(E_FAIL, e->Create(INT(LONG_PTR(owner)), 2, &o, nullptr));
}

// Create succeeds and the window exists, but showing it waits for a usable size. The single
// recorded animation shows that SetSize did the opening.
TEST_F(Details, AWindowOfNoSizeStaysHiddenUntilItGetsOne)
{
    comkit::ComPtr<IDetailsWnd> d = Open("a", POINT{600, 300}, SIZE{0, 0});
    HWND w = HwndOf(d.Get());
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_TRUE(animations.empty());
    d->SetSize(SIZE{150, 90}, VARIANT_TRUE);
    EXPECT_EQ(1u, animations.size());
    SIZE s = {0, 0};
    d->GetSize(&s);
    EXPECT_EQ(150, s.cx);
    EXPECT_EQ(90, s.cy);
}

TEST_F(Details, OneIsOpenAtATimeAndTheParentsAreTold)
{
    comkit::ComPtr<IDetailsWnd> first = Open("first", POINT{600, 300}, SIZE{200, 120});
    EXPECT_TRUE(skinctl::IsDetailsDisplayed());
    comkit::ComPtr<IDetailsWnd> second = Open("second", POINT{600, 300}, SIZE{200, 120});
    EXPECT_EQ((std::vector<std::string>{"create first", "close first", "create second"}), Events());
    // Either outcome is accepted for the closed window, a destroyed handle or a hidden window; the
    // test does not depend on which.
    EXPECT_FALSE(IsWindow(HwndOf(first.Get())) && IsWindowVisible(HwndOf(first.Get())));
    // Two openings leave two entries; an animated closing of the first would have made three.
    EXPECT_EQ(1u, animations.size() - 1) << "the first closed at once, without animation";
    skinctl::HideAllDetails();
    EXPECT_FALSE(skinctl::IsDetailsDisplayed());
    EXPECT_EQ("close second", Events().back());
    // Hiding a closed window does nothing.
    second->Hide();
    EXPECT_EQ(1, CountEvents("close second"));
}

TEST_F(Details, TheCloseButtonClosesAndTheSizeIsKept)
{
    comkit::ComPtr<IPanelConfig> config;
    auto* c = new PanelConfig;
    config.Attach(c);
    comkit::ComPtr<IDetailsWnd> d = Open("a", POINT{600, 300}, SIZE{220, 130}, config.Get());
    HWND w = HwndOf(d.Get());
    // Command id 1 is the close button. The message is sent, not posted, so the window is already
    // gone when the call returns.
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(1, 0), 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(1, c->sets);
    EXPECT_EQ(220, c->stored.cx);
    EXPECT_EQ(1, CountEvents("close a"));
    // With DC_IGNORESIZE the stored size comes back.
    comkit::ComPtr<IDetailsWnd> e;
    skinctl::CreateDetailsWnd(e.ReleaseAndGetAddressOf());
    e->Init(settings.Get(), skin.manager, config.Get(), nullptr, comkit::Bstr(L"x"));
    POINT o = {600, 300};
    // Unlike the stored size in both directions, so a result of 220 by 130 can come only from the
    // configuration.
    SIZE ignored = {10, 10};
    ASSERT_EQ(S_OK, e->Create(INT(LONG_PTR(owner)), 2, &o, &ignored));
    SIZE s;
    e->GetSize(&s);
    EXPECT_EQ(220, s.cx);
    EXPECT_EQ(130, s.cy);
}

TEST_F(Details, APinnedWindowDoesNotStartClosing)
{
    comkit::ComPtr<IDetailsWnd> d = Open("a", POINT{600, 300}, SIZE{200, 120});
    HWND w = HwndOf(d.Get());
    d->PinWindow();
    d->Fade();
    // KillTimer tells whether timer 2, the countdown, was running, but it also stops it. After the
    // successful probe below no countdown is left, so the last probe shows that the watch tick of
    // timer 1 did not start a new one.
    EXPECT_FALSE(KillTimer(w, 2)) << "pinned: no countdown";
    d->UnpinWindow();
    d->Fade();
    EXPECT_TRUE(KillTimer(w, 2)) << "unpinned: the countdown runs";
    d->show();
    SendMessageA(w, WM_TIMER, 1, 0);
    EXPECT_FALSE(KillTimer(w, 2)) << "shown: the watch keeps it open wherever the mouse is";
    // The countdown's end closes the window.
    d->Fade();
    SendMessageA(w, WM_TIMER, 2, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(1, CountEvents("close a"));
}

TEST_F(Details, InitAgainReplacesTheButtonsWindows)
{
    comkit::ComPtr<IDetailsWnd> d = Open("a", POINT{600, 300}, SIZE{200, 120});
    HWND w = HwndOf(d.Get());
    // Counts direct children only, which here are the two buttons. Four after the second Init
    // would mean the old ones had stayed.
    auto children = [&] {
        int n = 0;
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
        return n;
    };
    EXPECT_EQ(2, children());
    d->Init(settings.Get(), skin.manager, nullptr, nullptr, comkit::Bstr(L"again"));
    EXPECT_EQ(2, children()) << "the old buttons' windows are gone, the new ones in their place";
}

TEST_F(Details, EdgesResizeTheWindow)
{
    comkit::ComPtr<IDetailsWnd> d = Open("a", POINT{600, 300}, SIZE{200, 120});
    HWND w = HwndOf(d.Get());
    RECT before;
    GetWindowRect(w, &before);
    // Press on the left edge and move: the right edge stays.
    Mouse(w, WM_LBUTTONDOWN, 1, 60, MK_LBUTTON);
    EXPECT_EQ(w, GetCapture());
    // The real cursor and the message name the same point, so the result is the same whichever of
    // them the window reads. The press was at x 1, yet the edge moves by exactly 30 and not 31: it
    // lands on the cursor instead of following the distance dragged.
    SetCursorPos(before.left - 30, before.top + 60);
    Mouse(w, WM_MOUSEMOVE, -30, 60, MK_LBUTTON);
    Mouse(w, WM_LBUTTONUP, -30, 60);
    RECT after;
    GetWindowRect(w, &after);
    EXPECT_EQ(before.right, after.right);
    EXPECT_EQ(before.left - 30, after.left);
    // A fixed size turns it off.
    d->SetFixedSize(VARIANT_TRUE);
    Mouse(w, WM_LBUTTONDOWN, 1, 60, MK_LBUTTON);
    EXPECT_NE(w, GetCapture());
}

TEST_F(Details, TheTextKindShowsAnEditWithItsStyles)
{
    comkit::ComPtr<ITextDetailsWnd> t;
    ASSERT_EQ(S_OK, skinctl::CreateTextDetailsWnd(t.ReleaseAndGetAddressOf()));
    comkit::ComPtr<IDetailsWnd> d = t.Query<IDetailsWnd>();
    d->Init(settings.Get(), skin.manager, nullptr, nullptr, comkit::Bstr(L"Text"));
    // Set before there is a window: the text must be kept until Create makes the edit. The later
    // Append has to reach the living edit.
    t->Set(comkit::Bstr(L"first"));
    POINT o = {600, 300};
    SIZE s = {200, 120};
    ASSERT_EQ(S_OK, d->Create(INT(LONG_PTR(owner)), 0, &o, &s));
    INT h = 0;
    d->GetInterior(&h);
    HWND edit = HWND(LONG_PTR(h));
    ASSERT_TRUE(IsWindow(edit));
    char cls[32] = "";
    GetClassNameA(edit, cls, sizeof cls);
    EXPECT_STRCASEEQ("edit", cls);
    const DWORD want = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
    EXPECT_EQ(want, DWORD(GetWindowLongA(edit, GWL_STYLE)) & want);
    EXPECT_TRUE(GetWindowLongA(edit, GWL_EXSTYLE) & WS_EX_STATICEDGE);
    t->Append(comkit::Bstr(L" and more"));
    char text[64] = "";
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ("first and more", text);
    RECT interior, placed;
    d->GetInteriorRect(&interior);
    GetWindowRect(edit, &placed);
    // Passing two points converts the whole rectangle from screen to client coordinates, the
    // system GetInteriorRect answers in.
    MapWindowPoints(nullptr, HwndOf(d.Get()), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(interior.left, placed.left);
    EXPECT_EQ(interior.top, placed.top);
    comkit::ComPtr<IDispatch> disp = t.Query<IDispatch>();
    comkit::Bstr name(L"Append");
    LPOLESTR names[] = {name.Get()};
    DISPID id = 0;
    EXPECT_EQ(S_OK, disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
}
