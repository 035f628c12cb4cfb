// The bar chart control: where it puts label and chart, how it writes and
// repaints its value, its sizes, its chart types and the callbacks of its parent.
// Windows are real child windows driven by messages; the skin is plain colours.
#include <gtest/gtest.h>
#include <comkit/comkit.h>
#include <set>
#include "BarChart.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "chart_fakes.h"
#include "pmfakecom.h"
#include "pmtest.h"
#include "skin_support.h"

using namespace charttest;
using comkit::Bstr;
using comkit::ComPtr;

namespace {

// RECT has no comparison operator, so the four edges are compared one by one. A failed check shows
// only "false", which is why the table loops add the position to the message.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ------------------------------------------------------------------ pure parts

TEST(BarChartLayout, BandsAndChartForEveryTextPosition)
{
    // With the label on the left the text gets what the chart's width leaves, 100 - 40 = 60, and
    // the chart runs from 60 + 2 to 100 - 2. With it on top the band ends at 14 and the chart
    // starts at 14 + 1 = 15. An invisible label gives the whole area less the margins. The
    // vertical positions and the unknown 42 leave both rectangles empty.
    const RECT c = {0, 0, 100, 40};
    const int a = 14, width = 40;  // band height, chart width; margins 2 and 1
    struct Row {
        int position;
        RECT text, chart;
    } rows[] = {
        {HorizontalLeftChartText, {0, 14, 60, 28}, {62, 1, 98, 39}},
        {HorizontalRightChartText, {40, 14, 100, 28}, {2, 1, 38, 39}},  // the label centred right of the chart
        {HorizontalTopChartText, {0, 0, 100, 14}, {2, 15, 98, 39}},
        {HorizontalBottomChartText, {0, 26, 100, 40}, {2, 1, 98, 25}},
        {InvisibleChartText, {0, 0, 0, 0}, {2, 1, 98, 39}},
        {VerticalLeftChartText, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {VerticalRightChartText, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {VerticalTopChartText, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {VerticalBottomChartText, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {42, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        barchart::Layout l = barchart::ComputeLayout(c, r.position, a, width, 2, 1);
        EXPECT_TRUE(Same(r.text, l.text)) << r.position;
        EXPECT_TRUE(Same(r.chart, l.chart)) << r.position;
    }
    // Two pixels are added to the given height: 13 + 2 = 15. With the flag off the 13 drops out
    // and only those 2 remain.
    EXPECT_EQ(2, barchart::BandHeight(false, 13));
    EXPECT_EQ(15, barchart::BandHeight(true, 13));
}

TEST(BarChartLayout, FitSizeForEveryTextPosition)
{
    // Beside the chart the widths add up and the larger height counts: 60 + 40 = 100 and max(14,
    // 20) = 20. Above or below it the larger width counts and the heights add up with 2 pixels
    // more: 14 + 2 + 20 = 36. The vertical positions hand back the current size, here the odd 7 x
    // 9 so that it can be recognised.
    const SIZE text = {60, 14}, current = {7, 9};
    struct Row {
        int position;
        SIZE size;
    } rows[] = {
        {HorizontalLeftChartText, {100, 20}}, {HorizontalRightChartText, {100, 20}},
        {HorizontalTopChartText, {60, 36}},   {HorizontalBottomChartText, {60, 36}},
        {InvisibleChartText, {40, 20}},       {VerticalLeftChartText, {7, 9}},
        {VerticalBottomChartText, {7, 9}},
    };
    for (const Row& r : rows) {
        SIZE s = barchart::FitSize(r.position, text, 40, 20, current);
        EXPECT_EQ(r.size.cx, s.cx) << r.position;
        EXPECT_EQ(r.size.cy, s.cy) << r.position;
    }
    // A text taller and wider than the chart.
    SIZE s = barchart::FitSize(HorizontalLeftChartText, SIZE{10, 30}, 40, 20, current);
    // The width is still a sum, 10 + 40, but now the text decides the height: max(30, 20).
    EXPECT_EQ(50, s.cx);
    EXPECT_EQ(30, s.cy);
}

TEST(BarChartLayout, NumbersWithTwoDecimals)
{
    // The value is rounded to two decimals first, and sign and fraction are taken from the result.
    // So 1.999 becomes 2.00 and is written without decimals, while 1.5 keeps both digits. The
    // large values guard against going through a narrow integer: 2147483648 is one more than a
    // 32-bit int holds, and 1e19 is beyond a signed 64-bit one.
    struct Row {
        double value;
        char separator;
        const char* text;
    } rows[] = {
        {1.999, '.', "2"},
        {1.5, '.', "1.50"},
        {1.5, ',', "1,50"},
        {-1.25, '.', "-1.25"},
        {-0.001, '.', "0"},     // rounds to zero: no sign
        {-0.004, ',', "0"},
        {0.005, '.', "0.01"},
        {0.999, '.', "1"},      // the fraction carries into the whole part
        {-2.999, '.', "-3"},
        {42, '.', "42"},
        {2147483648.0, '.', "2147483648"},
        {-3000000000.25, '.', "-3000000000.25"},
        {1e19, '.', "10000000000000000000"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.text, barchart::FormatNumber(r.value, 2, r.separator)) << r.value;
    // A NaN has no digits to write and must come out as a plain zero.
    EXPECT_EQ("0", barchart::FormatNumber(std::nan(""), 2, '.'));
    // The flag picks which of the two numbers is written: true takes the integer, false the
    // double. The other number is ignored, as the 1 beside 1.5 and the 99.0 beside -7 show.
    EXPECT_EQ("42%", barchart::ValueText(true, 42, 0, "%", '.'));
    EXPECT_EQ("1,50 MB", barchart::ValueText(false, 1, 1.5, " MB", ','));
    EXPECT_EQ("-7", barchart::ValueText(true, -7, 99.0, "", '.'));
}

TEST(BarChartLayout, DecimalSeparatorIsTheUsersAndStaysTheSame)
{
    char buf[8] = {0};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, sizeof buf);
    // The buffer starts zeroed, so if the locale call fails it stays empty and the point is
    // expected. Only the first character counts, because the separator is a single char.
    const char expected = buf[0] ? buf[0] : '.';
    EXPECT_EQ(expected, barchart::DecimalSeparator());
    EXPECT_EQ(barchart::DecimalSeparator(), barchart::DecimalSeparator());
}

// ------------------------------------------------------------------ the control

struct ParentCall {
    std::string what;
    // Kept for comparing addresses only; no reference is taken on the chart.
    IBarChart* chart;
    // Carries something only for "click", where it is the double click flag. The other callbacks
    // store 0, which is also VARIANT_FALSE.
    VARIANT_BOOL flag;
};

// The parent callbacks, written down; the background paints green.
class FakeChartParent : public pmtest::FakeDispatch<IBarChartParent> {
public:
    STDMETHODIMP OnDrawBackground(IBarChart* c, IGraphics* g) override
    {
        calls.push_back({"background", c, 0});
        INT p = 0;
        // The address of the GDI+ object comes back as an INT, so it fits only where pointers are
        // 32 bits wide. If Get writes nothing, p stays 0 and the painting is skipped, but the call
        // has been recorded by then.
        g->Get(&p);
        if (auto* gdi = reinterpret_cast<Gdiplus::Graphics*>(p)) gdi->Clear(Gdiplus::Color(0xFF00FF00));
        return S_OK;
    }
    STDMETHODIMP OnClick(IBarChart* c, VARIANT_BOOL dbclk) override
    {
        calls.push_back({"click", c, dbclk});
        return S_OK;
    }
    STDMETHODIMP OnMouseHover(IBarChart* c) override
    {
        calls.push_back({"hover", c, 0});
        return S_OK;
    }
    STDMETHODIMP OnMouseLeave(IBarChart* c) override
    {
        calls.push_back({"leave", c, 0});
        return S_OK;
    }
    STDMETHODIMP OnShowDetails(IBarChart* c) override
    {
        calls.push_back({"details", c, 0});
        return S_OK;
    }
    int Count(const std::string& what) const
    {
        // Each comparison adds 0 or 1, so an unknown name simply gives 0.
        int n = 0;
        for (const ParentCall& c : calls) n += c.what == what;
        return n;
    }
    std::vector<ParentCall> calls;
};

// SetUp builds the surroundings and a bare chart object, but does not initialise it. A test calls
// Make for the usual 100 x 40 window, or Init and Create itself when the steps in between matter.
class BarChartControl : public testing::Test {
protected:
    void SetUp() override
    {
        skins = MakeChartSkins();
        Look outline;
        // A hollow outline makes the control ask its parent for the background, which is what the
        // "background" calls count.
        outline.hollow = true;
        // The label's band is this height plus 2, that is 15. With the vertical margin of 1 the
        // chart therefore starts at y = 16 in the 40 pixel high control.
        outline.fontHeight = 13;
        outline.metrics = {{L"chartwidth", 40}, {L"chartheight", 20}, {L"xmargin", 2}, {L"ymargin", 1}};
        SetLook(skins, seBarChartOutline, outline);
        Look value;
        value.fill = C1;
        value.fill2 = C2;
        value.outline = LINE;
        // A fixed text size keeps the fit sizes independent of the fonts installed.
        value.textSize = SIZE{60, 14};
        SetLook(skins, seBarChart, value);
        // The delay is in milliseconds. It must stay well below the 400 ms the details test
        // sleeps, and long enough that two messages sent in a row fall inside it.
        settings = MakeSettings({{SHOW_DETAILS, 1}, {DETAILS_SHOW_DELAY, 150}});
        parent = new FakeChartParent;
        window = Parent();
        ASSERT_TRUE(window);
        // The reference obtained here belongs to the fixture, which gives it back in TearDown.
        ASSERT_EQ(S_OK, comkit::Object<CBarChartImpl>::Create(&chart));
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, and one test releases the chart itself, so the
        // pointer may be null. The other objects are made before the first assertion in SetUp and
        // need no check. The chart goes first because it was given the other three.
        if (chart) chart->Release();
        parent->Release();
        settings->Release();
        AsManager(skins)->Release();
    }
    // Init, Create and a size of 100 x 40 with the label "CPU".
    void Make(IUnknown* callbacks = nullptr, const char* label = "CPU")
    {
        // Without callbacks of its own a test gets the recording parent.
        ASSERT_EQ(S_OK, chart->Init(settings, AsManager(skins), callbacks ? callbacks : parent, Bstr(label)));
        // Window handles have only 32 significant bits, so the way through INT and back loses
        // nothing.
        ASSERT_EQ(S_OK, Itf()->Create(INT(INT_PTR(window)), VARIANT_TRUE));
        ASSERT_EQ(S_OK, chart->MoveWindow(0, 0, 100, 40));
        // A borrowed pointer. Initialising the chart again replaces the object behind it, so a
        // test that does so must call GetImpl afresh.
        impl = chart->GetImpl();
        ASSERT_TRUE(impl);
    }
    // One visible parent for all the tests (only a visible window collects what
    // is to be repainted, and hiding one is slow here).
    static HWND Parent()
    {
        // Made on the first call and kept until the process ends. Should the creation fail, the
        // null stays too, and the assertion in SetUp stops each test. The styles keep the window
        // out of the taskbar and stop it from taking the focus.
        static HWND parent = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                                             pmtest::RegisterWindowClass("PelmoraChartTestParent"), "charts",
                                             WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 200, nullptr,
                                             nullptr, GetModuleHandleA(nullptr), nullptr);
        return parent;
    }
    // Object has a static Create of its own, which hides the Create of the interface. Calling
    // through IBarChart reaches the one that makes the window.
    IBarChart* Itf() const { return chart; }
    HWND Hwnd() const
    {
        // Starts at zero, so a chart that reports no window yields a null handle.
        INT h = 0;
        chart->GetHwnd(&h);
        return HWND(INT_PTR(h));
    }
    // Paints the control into a bitmap, as a parent rendering it would.
    void Print()
    {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // The bitmap is made from the screen DC: a fresh memory DC holds a monochrome bitmap, and
        // one compatible with it would be monochrome as well. Its size matches the control as Make
        // sizes it.
        HBITMAP bmp = CreateCompatibleBitmap(screen, 100, 40);
        HGDIOBJ old = SelectObject(dc, bmp);
        // The message is handled before SendMessage returns and needs no update region. The pixels
        // are thrown away; the tests look at the log of the skins and the calls of the parent.
        SendMessageA(Hwnd(), WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
        // A bitmap can't be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    std::vector<std::wstring> ValueTexts()
    {
        std::vector<std::wstring> texts;
        for (const Drawn& d : LogOf(skins).Of("text", seBarChart)) texts.push_back(d.text);
        return texts;
    }
    std::wstring Shown()
    {
        // Clearing first makes sure that the text comes from this painting and not from an earlier
        // one.
        LogOf(skins).Clear();
        Print();
        std::vector<std::wstring> t = ValueTexts();
        return t.empty() ? L"(none)" : t.back();
    }
    bool HasUpdate()
    {
        RECT r;
        // With FALSE the query neither erases nor validates, so asking does not change the answer.
        return GetUpdateRect(Hwnd(), &r, FALSE) != FALSE;
    }

    FakeSkins* skins = nullptr;
    IGlobalSettings* settings = nullptr;
    FakeChartParent* parent = nullptr;
    HWND window = nullptr;
    comkit::Object<CBarChartImpl>* chart = nullptr;
    CBarChartImpl::Impl* impl = nullptr;
};

TEST_F(BarChartControl, CreatesItsSkinnedChildWindow)
{
    // Create depends on Init having been called and must fail before it.
    EXPECT_EQ(E_FAIL, Itf()->Create(INT(INT_PTR(window)), VARIANT_TRUE));  // not initialised
    Make();
    HWND h = Hwnd();
    ASSERT_TRUE(IsWindow(h));
    char name[64] = {0};
    GetClassNameA(h, name, sizeof name);
    EXPECT_STREQ("class CBarChartImpl", name);
    char title[32] = {0};
    GetWindowTextA(h, title, sizeof title);
    EXPECT_STREQ("Pelmora", title);
    // The mask includes WS_POPUP, so the equality also proves that this style is absent.
    EXPECT_EQ(DWORD(WS_CHILD | WS_VISIBLE), DWORD(GetWindowLongA(h, GWL_STYLE)) & (WS_CHILD | WS_VISIBLE | WS_POPUP));
    // No double clicks reach it.
    EXPECT_EQ(0u, GetClassLongA(h, GCL_STYLE) & CS_DBLCLKS);
    // The type a chart has before anyone calls SetType.
    EXPECT_TRUE(dynamic_cast<CVerticalBarChart*>(impl->GetChart()));
    chart->MoveWindow(10, 20, 60, 30);
    RECT r;
    EXPECT_EQ(S_OK, chart->GetControlRect(&r));
    // MoveWindow takes a width and a height, the rectangle holds edges: 10 + 60 = 70 and 20 + 30 =
    // 50.
    EXPECT_TRUE(Same(RECT{10, 20, 70, 50}, r));
    INT id = 0;
    chart->GetId(&id);
    // The identifier stays -1 until one is set.
    EXPECT_EQ(-1, id);
    chart->SetIdentifier(7);
    chart->GetId(&id);
    EXPECT_EQ(7, id);
    // Without a parent window there is no child window.
    comkit::Object<CBarChartImpl>* orphan = nullptr;
    ASSERT_EQ(S_OK, comkit::Object<CBarChartImpl>::Create(&orphan));
    orphan->Init(settings, AsManager(skins), nullptr, Bstr("x"));
    EXPECT_EQ(E_FAIL, static_cast<IBarChart*>(orphan)->Create(0, VARIANT_TRUE));
    orphan->Release();
}

TEST_F(BarChartControl, TypesMakeTheirChartsAndSetTheirSuffixes)
{
    Make();
    chart->SetValueType(TRUE, Bstr(" MB"));
    // The order of the rows matters, since most types keep the suffix they find. " MB" survives
    // until BarChartProcent sets "%", BarChartRaw then clears it, and the last row shows that
    // VerticalBarChartRaw leaves the empty one alone.
    struct Row {
        int type;
        const char* suffix;
        bool (*is)(IChart*);
    } rows[] = {
        {VerticalBarChartRaw, " MB", [](IChart* c) { return dynamic_cast<CVerticalBarChart*>(c) != nullptr; }},
        {HorizontalBarChartRaw, " MB", [](IChart* c) { return dynamic_cast<CHorizontalBarChart*>(c) != nullptr; }},
        {GraphChart, " MB", [](IChart* c) { return dynamic_cast<CGraphChart*>(c) != nullptr; }},
        {HistogramChart, " MB", [](IChart* c) { return dynamic_cast<CHistogramChart*>(c) != nullptr; }},
        {HorizontalProgressChart, " MB",
         [](IChart* c) { return dynamic_cast<CHorizontalProgressChart*>(c) != nullptr; }},
        {VerticalProgressChart, " MB", [](IChart* c) { return dynamic_cast<CVerticalProgressChart*>(c) != nullptr; }},
        {AnalogChart, " MB", [](IChart* c) { return dynamic_cast<CAnalogChart*>(c) != nullptr; }},
        {PieChart, " MB", [](IChart* c) { return dynamic_cast<CPieChart*>(c) != nullptr; }},
        {TextChart, " MB", [](IChart* c) { return dynamic_cast<CTextChart*>(c) != nullptr; }},
        {BarChartProcent, "%", [](IChart* c) { return dynamic_cast<CVerticalBarChart*>(c) != nullptr; }},
        {BarChartRaw, "", [](IChart* c) { return dynamic_cast<CVerticalBarChart*>(c) != nullptr; }},
        {VerticalBarChartRaw, "", [](IChart* c) { return dynamic_cast<CVerticalBarChart*>(c) != nullptr; }},
    };
    for (const Row& r : rows) {
        // Gives the current chart a range and a value, so that there is something to lose when the
        // type changes.
        chart->SetRangeD(10, 20);
        chart->SetValue(15);
        IChart* before = impl->GetChart();
        EXPECT_EQ(S_OK, chart->SetType(EBarChartType(r.type)));
        // Only the addresses are compared, as the old chart may be gone by now. If it were freed
        // before the new one is made, the same address could be handed out again and this check
        // could fail.
        EXPECT_NE(before, impl->GetChart()) << r.type;
        EXPECT_TRUE(r.is(impl->GetChart())) << r.type;
        EXPECT_EQ(r.suffix, impl->GetSuffix()) << r.type;
        // A new chart starts over: range and value are not carried over.
        EXPECT_EQ(0, impl->GetChart()->GetValue()) << r.type;
    }
    // An unknown type is accepted with S_OK but ignored: chart and suffix stay as the last row
    // left them. 11 is the first number after the valid types.
    for (int bad : {11, -1, 1000}) {
        IChart* before = impl->GetChart();
        EXPECT_EQ(S_OK, chart->SetType(EBarChartType(bad)));
        EXPECT_EQ(before, impl->GetChart()) << bad;
        EXPECT_EQ("", impl->GetSuffix()) << bad;
    }
}

TEST_F(BarChartControl, ValueTextsFollowTheTypeAndTheMode)
{
    Make();
    // The steps build on each other: -1 stays with the type set before it, so from the second step
    // on the values are written without a percent sign.
    struct Step {
        int type;  // -1: keep
        bool integer;
        double value;
        std::string text;
    } steps[] = {
        {BarChartProcent, true, 42, "42%"},
        {BarChartRaw, true, 42, "42"},
        {-1, false, 1.999, "2"},
        {-1, false, 1.5, std::string("1") + barchart::DecimalSeparator() + "50"},
        {-1, false, -0.001, "0"},
        {-1, false, 3000000000.0, "3000000000"},
        {-1, true, -5, "-5"},
    };
    for (const Step& s : steps) {
        if (s.type >= 0) chart->SetType(EBarChartType(s.type));
        if (s.integer)
            chart->SetValue(int(s.value));
        else
            chart->SetValueD(s.value);
        EXPECT_EQ(s.text, impl->ValueText()) << s.value;
        // Widening character by character is enough for the digits, signs and separators used
        // here.
        std::wstring expected(s.text.begin(), s.text.end());
        // ValueText is only what the control would write; this compares it with what a painting
        // really hands to the skin.
        EXPECT_EQ(expected, Shown()) << s.value;
    }
    // The value is written into the chart's rectangle, the label into its band.
    LogOf(skins).Clear();
    Print();
    auto values = LogOf(skins).Of("text", seBarChart);
    auto labels = LogOf(skins).Of("text", seBarChartOutline);
    ASSERT_EQ(1u, values.size());
    ASSERT_EQ(1u, labels.size());
    barchart::Layout l = impl->CurrentLayout();
    EXPECT_TRUE(Same(l.chart, values[0].rect));
    EXPECT_TRUE(Same(l.text, labels[0].rect));
    EXPECT_TRUE(Same(RECT{2, 16, 98, 39}, l.chart));  // below a band of 13 + 2, inside the margins
    EXPECT_EQ(L"CPU", labels[0].text);
    // Hidden values draw no text.
    chart->SetValueType(FALSE, Bstr("%"));
    EXPECT_EQ(L"(none)", Shown());
}

TEST_F(BarChartControl, RepaintsWhenTheShownTextChanges)
{
    Make();
    chart->SetType(BarChartRaw);
    // Empties the update region, so that a later HasUpdate answers for the one call made since.
    auto settle = [&] { ValidateRect(Hwnd(), nullptr); };
    struct Step {
        bool integer;
        double value;
        bool repaint;
    } steps[] = {
        {false, 1.25, true},  // the text changes from "0"
        {false, 1.5, true},   // the same truncated value, another text
        {false, 1.5, false},
        {false, 1.501, false}, // "1.50" again
        {false, 2.0, true},
        {true, 2, false},      // "2" either way
        {true, 3, true},
        {false, 3.0, false},
    };
    // Each step is judged against the value left by the one before, so rows can't be moved or
    // removed on their own.
    for (const Step& s : steps) {
        settle();
        if (s.integer)
            chart->SetValue(int(s.value));
        else
            chart->SetValueD(s.value);
        EXPECT_EQ(s.repaint, HasUpdate()) << s.value;
    }
    // Without the value shown, only a change of the drawing repaints.
    chart->SetValueType(FALSE, Bstr(""));
    settle();
    // The drawing works with the truncated value. 3.7 still draws as the 3 set last, while 4.2
    // becomes 4 and changes it.
    chart->SetValueD(3.7);
    EXPECT_FALSE(HasUpdate());
    chart->SetValueD(4.2);
    EXPECT_TRUE(HasUpdate());
}

TEST_F(BarChartControl, FitSizeAndChartSize)
{
    Make();
    // The text is measured with the value's item (60 x 14 here), the chart is the skin's 40 x 20.
    SIZE s = {5, 6};
    EXPECT_EQ(S_OK, chart->GetFitSize(Bstr("100%"), &s));
    EXPECT_EQ(60, s.cx);
    // The label is above the chart by default, so the heights add up: 14 + 2 + 20.
    EXPECT_EQ(36, s.cy);
    chart->SetTextPosition(HorizontalRightChartText);
    EXPECT_EQ(S_OK, chart->GetFitSize(Bstr("100%"), &s));
    EXPECT_EQ(100, s.cx);
    EXPECT_EQ(20, s.cy);
    chart->SetTextPosition(VerticalTopChartText);
    // The vertical positions leave the size as it came in, so it is set back to values that no
    // calculation here would give.
    s = SIZE{5, 6};
    EXPECT_EQ(S_OK, chart->GetFitSize(Bstr("100%"), &s));
    EXPECT_EQ(5, s.cx);
    EXPECT_EQ(6, s.cy);
    EXPECT_EQ(E_POINTER, chart->GetFitSize(Bstr("x"), nullptr));
    chart->SetChartSize(SIZE{30, -1});  // one given: both are taken
    // The skin's size returns only when both numbers are -1. A single -1 is stored like any other
    // number.
    EXPECT_EQ(30, impl->GetChartSize().cx);
    EXPECT_EQ(-1, impl->GetChartSize().cy);
    chart->SetChartSize(SIZE{25, 12});
    EXPECT_EQ(25, impl->GetChartSize().cx);
    chart->SetChartSize(SIZE{-1, -1});  // back to the skin's
    EXPECT_EQ(40, impl->GetChartSize().cx);
    EXPECT_EQ(20, impl->GetChartSize().cy);
}

TEST_F(BarChartControl, HollowSkinAsksTheParentForTheBackground)
{
    Make();
    Print();
    // One painting asks for the background exactly once.
    EXPECT_EQ(1, parent->Count("background"));
    EXPECT_EQ(static_cast<IBarChart*>(chart), parent->calls[0].chart);
    // A skin that fills paints the background itself.
    Look filled;
    filled.fill = BG;
    filled.metrics = {{L"chartwidth", 40}, {L"chartheight", 20}};
    // The new look applies to the existing window from its next painting on; no new Init is
    // needed.
    SetLook(skins, seBarChartOutline, filled);
    LogOf(skins).Clear();
    Print();
    // Still the one call from the first painting: a filling skin does not ask the parent.
    EXPECT_EQ(1, parent->Count("background"));
    auto fills = LogOf(skins).Of("fill", seBarChartOutline);
    ASSERT_EQ(1u, fills.size());
    EXPECT_TRUE(Same(RECT{0, 0, 100, 40}, fills[0].rect));
}

TEST_F(BarChartControl, ARepaintInsideTheChartSkipsBackgroundAndLabel)
{
    Make();
    // Paints what Make left invalid. Otherwise the next painting would cover the whole window and
    // the background would be asked for again.
    UpdateWindow(Hwnd());
    parent->calls.clear();
    LogOf(skins).Clear();
    chart->SetValue(60);  // invalidates the chart only
    UpdateWindow(Hwnd());
    EXPECT_EQ(0, parent->Count("background"));
    EXPECT_TRUE(LogOf(skins).Of("text", seBarChartOutline).empty());
    ASSERT_EQ(1u, LogOf(skins).Of("text", seBarChart).size());
    EXPECT_EQ(L"60%", LogOf(skins).Of("text", seBarChart)[0].text);
    // A chart on a hollow background needs what lies under it: all is repainted.
    chart->SetType(PieChart);
    Look hollow;
    hollow.hollow = true;
    // The look is replaced before the last SetType, so that the pie is set up with the hollow
    // background in place.
    SetLook(skins, sePerfPieChartBackground, hollow);
    chart->SetType(PieChart);
    // Gets the repaint caused by the type change out of the way, so that the call counted below
    // comes from SetValue(61) alone.
    UpdateWindow(Hwnd());
    parent->calls.clear();
    chart->SetValue(61);
    UpdateWindow(Hwnd());
    EXPECT_EQ(1, parent->Count("background"));
}

TEST_F(BarChartControl, ClicksHoverAndLeaveReachTheParent)
{
    Make();
    SendMessageA(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(Hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(1, parent->Count("click"));
    EXPECT_EQ(VARIANT_FALSE, parent->calls[0].flag);
    EXPECT_EQ(static_cast<IBarChart*>(chart), parent->calls[0].chart);
    SendMessageA(Hwnd(), WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(1, parent->Count("hover"));
    SendMessageA(Hwnd(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(1, parent->Count("leave"));
    EXPECT_EQ(0, parent->Count("details"));
}

TEST_F(BarChartControl, DetailsAfterTheMouseRestedLongEnough)
{
    Make();
    HWND h = Hwnd();
    SendMessageA(h, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(0, parent->Count("details"));  // at once: too early
    // Sleep handles no messages, so the details reported below come from the second hover message
    // itself and not from a timer.
    Sleep(400);                              // more than DETAILS_SHOW_DELAY (150 ms)
    SendMessageA(h, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(1, parent->Count("details"));
    EXPECT_EQ(static_cast<IBarChart*>(chart), parent->calls.back().chart);
    // Leaving starts the wait over.
    SendMessageA(h, WM_MOUSELEAVE, 0, 0);
    SendMessageA(h, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(1, parent->Count("details"));
    // With details switched off there are none, however long the mouse rests.
    settings->SetInt(SHOW_DETAILS, 0);
    Sleep(400);
    SendMessageA(h, WM_MOUSEHOVER, 0, 0);
    EXPECT_EQ(1, parent->Count("details"));
    // Every hover message is passed on as such; details come in addition to it and do not replace
    // it.
    EXPECT_EQ(4, parent->Count("hover"));
}

TEST_F(BarChartControl, AParentWithoutTheCallbacksIsLeftOut)
{
    IUnknown* plain = skintest::MakePlainObject();
    Make(plain);
    EXPECT_FALSE(impl->HasParent());
    SendMessageA(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(Hwnd(), WM_MOUSEHOVER, 0, 0);
    SendMessageA(Hwnd(), WM_MOUSELEAVE, 0, 0);
    // The outline is hollow here too, so the painting has to manage without a parent to ask.
    Print();
    EXPECT_TRUE(parent->calls.empty());
    // SetParent keeps a control site and leaves the callbacks alone.
    chart->SetParent(plain);
    EXPECT_FALSE(impl->HasParent());
    // The plain object offers no site interface either, so no site is kept.
    EXPECT_EQ(nullptr, impl->GetControlSite());
    plain->Release();
}

TEST_F(BarChartControl, WhatIsSetBeforeTheWindowExistsIsKept)
{
    ASSERT_EQ(S_OK, chart->Init(settings, AsManager(skins), parent, Bstr("Disk")));
    // The type has to come first, because a new chart starts with a value of 0 and would drop what
    // was set before it.
    chart->SetType(PieChart);
    chart->SetRangeD(0, 10);
    chart->SetValue(5);
    ASSERT_EQ(S_OK, Itf()->Create(INT(INT_PTR(window)), VARIANT_TRUE));
    CBarChartImpl::Impl* i = chart->GetImpl();
    EXPECT_TRUE(dynamic_cast<CPieChart*>(i->GetChart()));
    EXPECT_EQ(5, i->GetChart()->GetValue());
    EXPECT_EQ(10, static_cast<CPieChart*>(i->GetChart())->GetMax());
    // The text is the value with the suffix, not its share of the range: 5 out of 10 is written as
    // "5%", not "50%".
    EXPECT_EQ("5%", i->ValueText());
}

TEST_F(BarChartControl, AControlSiteIsKeptAndTheCallbacksStay)
{
    class Site : public pmtest::FakeDispatch<IControlSite> {
    public:
        STDMETHODIMP OnLayoutChanged(IControl*) override { return S_OK; }
        STDMETHODIMP OnDrawBackground(IControl*, IGraphics*) override { return S_OK; }
    };
    Make();
    Site* site = new Site;
    EXPECT_EQ(S_OK, chart->SetParent(static_cast<IControlSite*>(site)));
    // SetParent fills the site, while the callbacks given to Init stay connected.
    EXPECT_EQ(static_cast<IControlSite*>(site), impl->GetControlSite());
    EXPECT_TRUE(impl->HasParent());
    EXPECT_EQ(S_OK, chart->SetControlSite(nullptr));
    EXPECT_EQ(nullptr, impl->GetControlSite());
    // Only the test's own reference is left, so the control has given back the one it held.
    EXPECT_EQ(1u, site->refs);
    // Starting at 5 makes it visible that both calls write a zero and do not just leave the
    // variable alone.
    INT h = 5, w = 5;
    EXPECT_EQ(S_OK, chart->GetFitHeightEx(100, &h));
    EXPECT_EQ(S_OK, chart->GetFitWidthEx(100, &w));
    EXPECT_EQ(0, h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(S_OK, chart->Refresh());
    site->Release();
}

TEST_F(BarChartControl, ReplacedWindowObjectTakesItsWindowAlong)
{
    Make();
    HWND first = Hwnd();
    // Initialising again drops the old window object, and its window with it. The member impl is
    // stale from here on, hence the fresh GetImpl below.
    ASSERT_EQ(S_OK, chart->Init2(settings, AsManager(skins), parent, Bstr("GPU"), 9));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ("GPU", chart->GetImpl()->GetLabel());
    INT id = 0;
    chart->GetId(&id);
    EXPECT_EQ(9, id);
    // The window goes when the object goes.
    ASSERT_EQ(S_OK, Itf()->Create(INT(INT_PTR(window)), VARIANT_TRUE));
    HWND second = Hwnd();
    EXPECT_TRUE(IsWindow(second));
    chart->Release();
    // The last reference is gone; the null keeps TearDown from releasing the chart a second time.
    chart = nullptr;
    EXPECT_FALSE(IsWindow(second));
}

// ------------------------------------------------------------------ the blue skin

// Every chart type side by side in the default skin, for a person to look at.
TEST(BarChartPicture, EveryTypeInTheBlueSkin)
{
    CSkinsManagerImpl* skins = LoadBlueSkins();
    ASSERT_TRUE(skins);

    // The background of the bar under every chart, as a panel would paint it.
    class Background : public pmtest::FakeDispatch<IBarChartParent> {
    public:
        // The manager is held without a reference, so this object must be released before the
        // skins are.
        explicit Background(ISkinManager* s) : skins(s) {}
        STDMETHODIMP OnDrawBackground(IBarChart* c, IGraphics* g) override
        {
            ComPtr<ISkinElement> panel;
            skins->Get(sePanel, Normal, panel.ReleaseAndGetAddressOf());
            RECT r = {0, 0, 96, 60};
            INT h = 0;
            c->GetHwnd(&h);
            // The panel is filled over the whole client area of the chart that asks; the rectangle
            // above only serves if the size can't be read.
            GetClientRect(HWND(INT_PTR(h)), &r);
            if (panel) panel->Fill(g, &r, &r);
            return S_OK;
        }
        STDMETHODIMP OnClick(IBarChart*, VARIANT_BOOL) override { return S_OK; }
        STDMETHODIMP OnMouseHover(IBarChart*) override { return S_OK; }
        STDMETHODIMP OnMouseLeave(IBarChart*) override { return S_OK; }
        STDMETHODIMP OnShowDetails(IBarChart*) override { return S_OK; }
        ISkinManager* skins;
    };
    Background* background = new Background(skins);

    const int W = 96, H = 60, N = 11;
    // The host is never shown. That is enough here, because the charts are painted on request and
    // not through update regions.
    HWND host = CreateWindowExA(0, pmtest::RegisterWindowClass("PelmoraChartPicture"), "charts", WS_POPUP, 0, 0,
                                W * N, H, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(host);
    const char* labels[N] = {"CPU", "Raw", "Memory", "Disk", "Network", "History", "Battery", "Volume", "Speed",
                             "Share", "Text"};
    std::vector<ComPtr<IBarChart>> charts;
    for (int type = 0; type < N; ++type) {
        ComPtr<IBarChart> c;
        ASSERT_EQ(S_OK, comkit::CreateInstance<CBarChartImpl>(c.ReleaseAndGetAddressOf()));
        // These charts run without settings, so Init has to accept a null there.
        c->Init(nullptr, skins, static_cast<IBarChartParent*>(background), Bstr(labels[type]));
        ASSERT_EQ(S_OK, c->Create(INT(INT_PTR(host)), VARIANT_TRUE));
        // Each chart gets its own cell of 96 pixels and leaves the last 4 free as a gap.
        c->MoveWindow(type * W, 0, W - 4, H);
        c->SetType(EBarChartType(type));
        c->SetTextPosition(type == PieChart ? HorizontalRightChartText : HorizontalTopChartText);
        // The pie gets a square of its own instead of the skin's size. In a width of 92 this
        // leaves 44 pixels for the label at its right.
        if (type == PieChart) c->SetChartSize(SIZE{48, 48});
        // Set after the type, since a new chart does not take over the range.
        c->SetRangeD(0, 100);
        charts.push_back(c);
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, W * N, H);
    HGDIOBJ old = SelectObject(dc, bmp);
    // The history charts need a few drawings to show their past.
    for (int step = 0; step < 40; ++step) {
        for (int type = 0; type < N; ++type) {
            // A wave between 10 and 90, shifted by the type so that the two history charts differ.
            // The text chart shows a tenth of it, and the others stand still at 62.5.
            double v = 50 + 40 * std::sin(step * 0.35 + type);
            if (type == GraphChart || type == HistogramChart)
                charts[size_t(type)]->SetValue(int(v));
            else
                charts[size_t(type)]->SetValueD(type == TextChart ? v / 10 : 62.5);
            INT h = 0;
            charts[size_t(type)]->GetHwnd(&h);
            // Each control paints from its own (0, 0), so the origin is moved to its cell: type 3
            // lands at x = 288, the same place it has in the host.
            SetViewportOrgEx(dc, type * W, 0, nullptr);
            SendMessageA(HWND(INT_PTR(h)), WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT);
        }
    }
    SetViewportOrgEx(dc, 0, 0, nullptr);
    // GDI+ must not be given a bitmap that is still selected into a DC. The block below ends the
    // life of the GDI+ picture before the GDI bitmap under it is deleted.
    SelectObject(dc, old);
    {
        Gdiplus::Bitmap picture(bmp, nullptr);
        EXPECT_TRUE(skintest::SavePng(picture, pmtest::BuildDir() + "\\tests\\charts_blue.png"));
        // Each chart put colours of its own into its cell.
        for (int type = 0; type < N; ++type) {
            std::set<DWORD> colours;
            // Every second pixel in both directions is enough, 46 x 30 samples for each cell. The
            // gap is left out, so that only the chart's own area counts.
            for (int y = 0; y < H; y += 2)
                for (int x = type * W; x < type * W + W - 4; x += 2) {
                    Gdiplus::Color c;
                    picture.GetPixel(x, y, &c);
                    // The alpha byte is masked off, so colours differ only by red, green and blue.
                    colours.insert(c.GetValue() & 0xFFFFFF);
                }
            EXPECT_GT(colours.size(), 6u) << labels[type];
        }
    }
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // The charts go first, while host, background and skins still exist; the background goes
    // before the skins it points to.
    charts.clear();
    DestroyWindow(host);
    background->Release();
    skins->Release();
}

}  // namespace
