// The text and marquee outputs, driven by sent messages.
#include <gtest/gtest.h>
#include "Controls.h"
#include "controls_support.h"
#include "pmfakecom.h"
#include "pmtest.h"

using namespace ctltest;

namespace {

// Sends window messages to text and marquee outputs and checks what follows: parent callbacks,
// skin requests, measured sizes and update regions. The fake parent turns callbacks into strings
// in one shared event log, which the fixture empties before each test. A test calls Open first,
// because MakeText and MakeMarquee need the window, settings and parents it creates. Those two
// then return the window handle that the messages go to. DrawnState makes a control paint into
// memory and reads its state from the skin's request log.
template <class I, class Output>
class OutputParent : public pmtest::FakeDispatch<I> {
public:
    STDMETHODIMP OnDrawBackground(Output*, IGraphics*) override { return S_OK; }
    STDMETHODIMP OnClick(Output*, VARIANT_BOOL dbclk) override
    {
        // VARIANT_TRUE is -1, so a double click is logged as "OnClick -1" and a single one as
        // "OnClick 0".
        Events().push_back("OnClick " + std::to_string(dbclk));
        return S_OK;
    }
    STDMETHODIMP OnMouseHover(Output*) override
    {
        Events().push_back("OnMouseHover");
        return S_OK;
    }
    STDMETHODIMP OnMouseLeave(Output*) override
    {
        Events().push_back("OnMouseLeave");
        return S_OK;
    }
    STDMETHODIMP OnShowDetails(Output*) override
    {
        Events().push_back("OnShowDetails");
        return S_OK;
    }
};
typedef OutputParent<ITextOutputParent, ITextOutput> TextParent;
typedef OutputParent<IMarqueeOutputParent, IMarqueeOutput> MarqueeParent;

// The interfaces pass window handles as INT. Going through LONG_PTR sign-extends the value, which
// is how Windows widens a 32-bit handle.
HWND HwndOf(INT h) { return HWND(LONG_PTR(h)); }

class Outputs : public testing::Test {
protected:
    void SetUp() override { ClearEvents(); }
    // Tests that look at update regions need a visible window, since Windows gathers none for a
    // hidden one. The others can stay hidden.
    void Open(bool visible, int detailsDelay = 0)
    {
        parentWindow = MakeParentWindow(400, 300, visible);
        settings.Attach(MakeSettings({{DETAILS_SHOW_DELAY, detailsDelay}}));
        textParent.Attach(new TextParent);
        marqueeParent.Attach(new MarqueeParent);
    }
    // This runs before the fixture's members are destroyed, so the parent window goes while the
    // objects still held are alive.
    void TearDown() override
    {
        if (parentWindow) DestroyWindow(parentWindow);
    }
    // The fixture holds one text output at a time: a second call drops the earlier object, though
    // its window stays. Init has to come before Create, and the handle exists only after Create.
    HWND MakeText(bool click)
    {
        EXPECT_EQ(S_OK, skinctl::CreateTextOutput(text.ReleaseAndGetAddressOf()));
        text->Init(settings.Get(), skin.manager, textParent.Get(), pm::ToVariantBool(click));
        EXPECT_EQ(S_OK, text->Create(INT(LONG_PTR(parentWindow)), VARIANT_TRUE));
        text->MoveWindow(0, 0, 150, 20);
        INT h = 0;
        text->GetHwnd(&h);
        return HwndOf(h);
    }
    HWND MakeMarquee(int width)
    {
        EXPECT_EQ(S_OK, skinctl::CreateMarqueeOutput(marquee.ReleaseAndGetAddressOf()));
        marquee->Init(settings.Get(), skin.manager, marqueeParent.Get(), VARIANT_TRUE);
        EXPECT_EQ(S_OK, marquee->Create(INT(LONG_PTR(parentWindow)), VARIANT_TRUE));
        marquee->MoveWindow(0, 30, width, 20);
        INT h = 0;
        marquee->GetHwnd(&h);
        return HwndOf(h);
    }
    // The state the window draws in now.
    int DrawnState(HWND w)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        // A new memory DC holds a single monochrome pixel, so a 32-bit bitmap is selected, large
        // enough for the 150 by 20 text window.
        HBITMAP b = CreateBitmap(200, 40, 1, 32, nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        // Earlier requests are dropped, so the last entry after the message belongs to this paint.
        // If the control asked the skin for nothing, the result is -1.
        skin.gets->clear();
        // WM_PRINTCLIENT draws into the given DC even when the window is hidden and would receive
        // no WM_PAINT.
        SendMessageA(w, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(b);
        DeleteDC(dc);
        return skin.gets->empty() ? -1 : skin.gets->back().second;
    }
    SIZE TextSize(int item, const wchar_t* t)
    {
        comkit::ComPtr<ISkinElement> e;
        skin.manager->Get(item, Normal, e.ReleaseAndGetAddressOf());
        SIZE s = {0, 0};
        comkit::Bstr b(t);
        e->GetTextSize(b.Get(), &s);
        return s;
    }
    // With FALSE the query neither erases nor validates anything, so asking leaves the pending
    // update as it was.
    bool UpdatePending(HWND w)
    {
        RECT r;
        return GetUpdateRect(w, &r, FALSE) != 0;
    }

    // Members are destroyed in reverse order, so the skin, declared first, outlives the controls
    // that were given its manager.
    Skin skin;
    HWND parentWindow = nullptr;
    comkit::ComPtr<IGlobalSettings> settings;
    comkit::ComPtr<ITextOutputParent> textParent;
    comkit::ComPtr<IMarqueeOutputParent> marqueeParent;
    comkit::ComPtr<ITextOutput> text;
    comkit::ComPtr<IMarqueeOutput> marquee;
};

}  // namespace

TEST_F(Outputs, FitHeights)
{
    Open(false);
    MakeText(true);
    INT h = 0;
    text->GetFitHeight(&h);
    EXPECT_EQ(TextSize(3, L"X").cy, h) << "an empty text measures as X";
    text->SetText(comkit::Bstr(L"Weather"));
    comkit::ComPtr<IControl> control = text.Query<IControl>();
    SIZE fit = {0, 0};
    control->GetFitSize(&fit);
    EXPECT_EQ(TextSize(3, L"Weather").cx, fit.cx);
    text->SetWrap(VARIANT_TRUE);
    text->SetText(comkit::Bstr(L"a long text that wraps onto more lines than one in a narrow window"));
    INT narrow = 0, wide = 0;
    // Only the order of the two heights is checked, because the exact values depend on the font:
    // at 60 the text needs more lines than at 2000.
    text->GetFitHeightEx(60, &narrow);
    text->GetFitHeightEx(2000, &wide);
    EXPECT_GT(narrow, wide);
    // The pairs agree with the text height plus a fifth, rounded down: 13 gives 15.6 and so 15, 16
    // gives 19.2 and so 19.
    struct Case {
        int textHeight, fit;
    } cases[] = {{13, 15}, {10, 12}, {16, 19}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.fit, barmath::MarqueeFitHeight(c.textHeight)) << c.textHeight;
    MakeMarquee(100);
    marquee->SetText(comkit::Bstr(L"News"));
    marquee->GetFitHeight(&h);
    EXPECT_EQ(barmath::MarqueeFitHeight(TextSize(3, L"News").cy), h);
}

TEST_F(Outputs, TheTextOutputRepaintsOnlyForANewTextOrWrap)
{
    Open(true);
    HWND w = MakeText(true);
    text->SetText(comkit::Bstr(L"one"));
    // UpdateWindow paints at once and empties the update region, so an update found later comes
    // from the call just before the check.
    UpdateWindow(w);
    ASSERT_FALSE(UpdatePending(w));
    text->SetText(comkit::Bstr(L"one"));
    EXPECT_FALSE(UpdatePending(w)) << "the same text";
    text->SetSkinElement(213);
    EXPECT_FALSE(UpdatePending(w)) << "a new skin item waits for the next paint";
    text->SetWrap(VARIANT_FALSE);
    EXPECT_FALSE(UpdatePending(w)) << "wrap unchanged";
    text->SetText(comkit::Bstr(L"two"));
    EXPECT_TRUE(UpdatePending(w));
    UpdateWindow(w);
    text->SetWrap(VARIANT_TRUE);
    EXPECT_TRUE(UpdatePending(w));
}

TEST_F(Outputs, HoverHighlightsOnlyWithClickSupport)
{
    Open(false, 100000);
    // Each pass works on a new control. Hover and leave reach the parent in both passes, hence the
    // counts of two below; only the drawn state depends on click support.
    for (bool click : {false, true}) {
        HWND w = MakeText(click);
        EXPECT_EQ(0, DrawnState(w));
        SendMessageA(w, WM_MOUSEHOVER, 0, 0);
        EXPECT_EQ(click ? 1 : 0, DrawnState(w)) << click;
        SendMessageA(w, WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(0, DrawnState(w)) << click;
    }
    EXPECT_EQ(2, CountEvents("OnMouseHover"));
    EXPECT_EQ(2, CountEvents("OnMouseLeave"));
    EXPECT_EQ(0, CountEvents("OnShowDetails")) << "the delay has not passed";
}

TEST_F(Outputs, DetailsAreAskedForAfterTheDelayUntilHandedOverThenShownAndFaded)
{
    // With a delay of -1 the request comes with the hover message itself, so no waiting is needed.
    Open(false, -1);
    for (int kind = 0; kind < 2; ++kind) {
        ClearEvents();
        HWND w = kind == 0 ? MakeText(true) : MakeMarquee(100);
        SendMessageA(w, WM_MOUSEHOVER, 0, 0);
        // No window has been handed over yet, so the second hover asks again and the count becomes
        // two.
        SendMessageA(w, WM_MOUSEHOVER, 0, 0);
        EXPECT_EQ(2, CountEvents("OnShowDetails")) << kind;
        comkit::ComPtr<IDetailsWnd> details;
        details.Attach(MakeFakeDetails());
        if (kind == 0)
            text->TakeoverDetails(details.Get());
        else
            marquee->TakeoverDetails(details.Get());
        EXPECT_EQ(1, CountEvents("RegisterParent"));
        SendMessageA(w, WM_MOUSEHOVER, 0, 0);
        EXPECT_EQ(2, CountEvents("OnShowDetails")) << "a held window is shown instead";
        // The third hover shows the window taken over, which leaves the request count at two.
        // After the close notice below, the fourth hover makes it three.
        EXPECT_EQ(1, CountEvents("show"));
        SendMessageA(w, WM_MOUSELEAVE, 0, 0);
        EXPECT_EQ(1, CountEvents("Fade"));
        // Told that the window closed, the output lets it go and asks again.
        comkit::ComPtr<IDetailsWndParent> me;
        if (kind == 0)
            me = text.Query<IDetailsWndParent>();
        else
            me = marquee.Query<IDetailsWndParent>();
        ASSERT_TRUE(me);
        me->OnCloseDetailsWnd(details.Get());
        SendMessageA(w, WM_MOUSEHOVER, 0, 0);
        EXPECT_EQ(3, CountEvents("OnShowDetails"));
    }
}

TEST_F(Outputs, OnlyTheTextOutputPassesADoubleClick)
{
    Open(false);
    HWND w = MakeText(true);
    // The press alone counts as the click; no button-up message is sent in this test.
    Mouse(w, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    Mouse(w, WM_LBUTTONDBLCLK, 3, 3, MK_LBUTTON);
    EXPECT_EQ((std::vector<std::string>{"OnClick 0", "OnClick -1"}), Events());
    EXPECT_TRUE(GetClassLongA(w, GCL_STYLE) & CS_DBLCLKS);
    HWND m = MakeMarquee(100);
    // Windows sends WM_LBUTTONDBLCLK only to classes with CS_DBLCLKS. Without it, the second press
    // of a pair arrives as another WM_LBUTTONDOWN.
    EXPECT_FALSE(GetClassLongA(m, GCL_STYLE) & CS_DBLCLKS);
    ClearEvents();
    Mouse(m, WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    EXPECT_EQ((std::vector<std::string>{"OnClick 0"}), Events());
}

TEST_F(Outputs, TheMarqueeBitmapHasAClientWidthOfSpaceOnBothSidesAndWraps)
{
    Open(true);
    const wchar_t* t = L"A headline that is much wider than the marquee window it scrolls in";
    const int textWidth = TextSize(3, t).cx;
    ASSERT_GT(textWidth, 100);
    HWND w = MakeMarquee(100);
    marquee->SetText(comkit::Bstr(t));
    int bw = 0, offset = 0;
    skinctl::MarqueeScrollState(marquee.Get(), &bw, &offset);
    // The client width is 100, so a text 400 wide would give a bitmap of 600.
    EXPECT_EQ(textWidth + 200, bw);
    // KillTimer returns zero when no such timer exists, so here it serves as a query.
    EXPECT_FALSE(KillTimer(w, 1)) << "no timer before SetSpeed";
    SendMessageA(w, WM_TIMER, 1, 0);
    // The interval is long enough that the real timer stays out of the test; the ticks are sent by
    // hand and move the offset by 3.
    marquee->SetSpeed(100000, 3);
    int ticks = 0, last = 0;
    // The loop keeps the offset from before the tick in last and ends when a tick brings it back
    // to 0. With a bitmap of 600 the limit is 500: 498 is still allowed, 501 would pass it, so the
    // offset returns to 0 and last is 498. The tick bound stops a marquee that never wraps from
    // hanging the test.
    do {
        skinctl::MarqueeScrollState(marquee.Get(), &bw, &last);
        SendMessageA(w, WM_TIMER, 1, 0);
        skinctl::MarqueeScrollState(marquee.Get(), &bw, &offset);
        ++ticks;
    } while (offset != 0 && ticks < 10000);
    EXPECT_GT(last + 3, bw - 100) << "wrapped at the tick that brought the offset above bitmap width - client width";
    EXPECT_LE(last, bw - 100);
    // A new width renders the bitmap again for it.
    marquee->MoveWindow(0, 30, 150, 20);
    skinctl::MarqueeScrollState(marquee.Get(), &bw, &offset);
    EXPECT_EQ(textWidth + 300, bw);
    // A text that fits does not move.
    marquee->SetText(comkit::Bstr(L"Hi"));
    skinctl::MarqueeScrollState(marquee.Get(), &bw, &offset);
    // A fitting text gets a bitmap of just the client width, without the space on both sides, and
    // a tick leaves its offset at 0.
    EXPECT_EQ(150, bw);
    SendMessageA(w, WM_TIMER, 1, 0);
    skinctl::MarqueeScrollState(marquee.Get(), &bw, &offset);
    EXPECT_EQ(0, offset);
}

TEST_F(Outputs, TheMarqueeRendersWithItsOwnSkinItem)
{
    Open(false);
    MakeMarquee(100);
    // No message is sent between this and the checks, so SetSkinElement itself must render the
    // marquee, whereas the text output waits for its next paint.
    skin.gets->clear();
    marquee->SetSkinElement(213);
    EXPECT_TRUE(skin.Requested(213, 0));
    EXPECT_FALSE(skin.Requested(37));
}

TEST_F(Outputs, EachOutputsDispatchIsItsOwnInterface)
{
    Open(false);
    MakeText(true);
    MakeMarquee(100);
    struct Case {
        IUnknown* object;
        const wchar_t* method;
        const wchar_t* controlClass;
    } cases[] = {{text.Get(), L"SetWrap", L"textoutput"}, {marquee.Get(), L"SetSpeed", L"marquee"}};
    for (const Case& c : cases) {
        // The method name belongs to the output's own interface, so finding it shows which
        // interface the object's IDispatch stands for.
        comkit::ComPtr<IDispatch> d = comkit::Query<IDispatch>(c.object);
        ASSERT_TRUE(d);
        comkit::Bstr name(c.method);
        // GetIDsOfNames takes pointers to writable strings, so the literal is copied into a Bstr
        // first.
        LPOLESTR names[] = {name.Get()};
        DISPID id = 0;
        EXPECT_EQ(S_OK, d->GetIDsOfNames(IID_NULL, names, 1, 0, &id)) << c.controlClass;
        comkit::ComPtr<IControl> control = comkit::Query<IControl>(c.object);
        ASSERT_TRUE(control);
        comkit::Bstr cls;
        control->GetClass(cls.Out());
        EXPECT_EQ(c.controlClass, cls.Wide());
    }
}

TEST_F(Outputs, AWindowOutlivingItsObjectOrAReplacedInitIsLeftAlone)
{
    Open(false);
    HWND first = MakeText(true);
    // Calling Init2 on an object that already has a window makes it let go of that window and take
    // the new id.
    text->Init2(settings.Get(), skin.manager, textParent.Get(), VARIANT_TRUE, 5);
    // The first window's object is gone: its messages reach the default procedure.
    SendMessageA(first, WM_MOUSEHOVER, 0, 0);
    SendMessageA(first, WM_PRINTCLIENT, 0, 0);
    EXPECT_EQ(0, CountEvents("OnMouseHover"));
    INT id = 0;
    text->GetId(&id);
    EXPECT_EQ(5, id);
    HWND second = MakeText(true);
    // Dropping the object leaves its window in place, and a hover sent there must no longer reach
    // the parent.
    text.Reset();
    SendMessageA(second, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(0, CountEvents("OnMouseHover"));
    EXPECT_TRUE(IsWindow(second));
}
