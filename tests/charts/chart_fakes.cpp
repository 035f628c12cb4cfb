/*
 * Paints skin elements as plain GDI+ colours and writes each drawing request to a log that a test
 * can read afterwards. Looks are put into the manager's table first. A chart then asks the manager
 * for an element by item and state, and the element gets its own copy of the matching look
 * together with the manager's log. Looks must therefore be set before the chart fetches its
 * elements, while log entries show up at once. LoadBlueSkins stands apart from this and sets up
 * the real skin manager.
 */
#include "chart_fakes.h"
#include <gtest/gtest.h>
#include "SkinParts.h"
#include "SkinsManager.h"
#include "pmcomfakes.h"
#include "pmfakecom.h"
#include "pmtest.h"

using namespace Gdiplus;

namespace charttest {

namespace {

// Gives null for a null wrapper or a failed Get. Paint and Line then draw nothing, but the request
// is in the log already because Note runs before them.
Graphics* GdiOf(IGraphics* g)
{
    INT p = 0;
    if (!g || FAILED(g->Get(&p))) return nullptr;
    return reinterpret_cast<Graphics*>(p);
}

// Takes the length from the BSTR itself, so embedded nulls survive; a null BSTR becomes an empty
// string.
std::wstring Wide(BSTR b) { return b ? std::wstring(b, SysStringLen(b)) : std::wstring(); }

class FakeElement : public pmtest::FakeDispatch<ISkinElement> {
public:
    FakeElement(int item, int state, const Look& look, std::shared_ptr<DrawLog> log)
        : m_item(item), m_state(state), m_look(look), m_log(log)
    {
    }
    // Copies the rectangle and the text, so an entry stays valid after the caller's own are gone.
    // A null rectangle is logged as all zeros.
    void Note(const char* what, const RECT* r, BSTR text = nullptr)
    {
        m_log->calls.push_back(Drawn{m_item, m_state, what, Wide(text), r ? *r : RECT{0, 0, 0, 0}});
    }
    void Paint(IGraphics* g, const RECT& r)
    {
        if (Graphics* gdi = GdiOf(g)) {
            SolidBrush b{Color(m_look.fill)};
            // GDI+ wants a width and a height, while right and bottom of a RECT lie just outside
            // it: {1, 1, 21, 9} fills 20 by 8 pixels.
            gdi->FillRectangle(&b, int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top));
        }
    }
    void Line(IGraphics* g, const RECT& r)
    {
        if (Graphics* gdi = GdiOf(g)) {
            Pen p(Color(m_look.outline), 1);
            // A one pixel pen also covers the column at x + width and the row at y + height.
            // Taking one off keeps the outline inside: for 0..40 the width is 39 and the last
            // column drawn is 39.
            gdi->DrawRectangle(&p, int(r.left), int(r.top), int(r.right - r.left - 1), int(r.bottom - r.top - 1));
        }
    }

    // Text is only logged; no pixels change, so pixel checks see just fills and outlines.
    STDMETHODIMP DrawText(IGraphics*, RECT* r, BSTR text, INT*, INT, BOOL) override
    {
        Note("text", r, text);
        return S_OK;
    }
    STDMETHODIMP DrawMultilineText(IGraphics*, RECT* r, BSTR text, BOOL) override
    {
        Note("multiline", r, text);
        return S_OK;
    }
    STDMETHODIMP DrawRect(IGraphics* g, RECT* r, IUnknown*, INT) override
    {
        Note("rect", r);
        // A hollow look loses only its fill here; the outline is still drawn.
        if (!m_look.hollow) Paint(g, *r);
        Line(g, *r);
        return S_OK;
    }
    // Only the target rectangle is logged and painted; the first one is ignored. The fill is
    // solid, so fill2 never shows, and hollow is not consulted.
    STDMETHODIMP Fill(IGraphics* g, RECT*, RECT* target) override
    {
        Note("fill", target);
        Paint(g, *target);
        return S_OK;
    }
    STDMETHODIMP Outline(IGraphics* g, RECT* r) override
    {
        Note("outline", r);
        Line(g, *r);
        return S_OK;
    }
    STDMETHODIMP GetAlign(ETextAlign* v) override { return Zero(v); }
    STDMETHODIMP GetOutlineColor(ULONG* v) override { return Value(v, m_look.outline); }
    STDMETHODIMP GetFillColor(ULONG* v) override { return Value(v, m_look.fill); }
    STDMETHODIMP GetFillColor2(ULONG* v) override { return Value(v, m_look.fill2); }
    STDMETHODIMP IsHollow(VARIANT_BOOL* v) override { return Value(v, VARIANT_BOOL(m_look.hollow ? -1 : 0)); }
    // A name missing from the look gives 0 and E_FAIL, so a caller can tell it from a metric that
    // is set to 0.
    STDMETHODIMP GetMetrics(BSTR name, INT* v) override
    {
        *v = 0;
        auto it = m_look.metrics.find(Wide(name));
        if (it == m_look.metrics.end()) return E_FAIL;
        *v = it->second;
        return S_OK;
    }
    STDMETHODIMP GetSize(BSTR, SIZE* v) override { return Zero(v); }
    STDMETHODIMP GetPoint(BSTR, POINT* v) override { return Zero(v); }
    STDMETHODIMP GetImageSize(SIZE* v) override { return Value(v, m_look.imageSize); }
    STDMETHODIMP GetImagePath(BSTR* v) override
    {
        *v = nullptr;
        return E_FAIL;
    }
    STDMETHODIMP GetFontFamily(BSTR* v) override
    {
        *v = SysAllocString(L"Tahoma");
        return S_OK;
    }
    STDMETHODIMP GetFontSize(INT* v) override { return Value(v, 8); }
    STDMETHODIMP GetFontStyle(EFontStyle* v) override { return Zero(v); }
    STDMETHODIMP GetLogFont(PMLOGFONT* v) override { return Zero(v); }
    STDMETHODIMP GetTextColor(ULONG* v) override { return Value(v, ULONG(0xFFFFFFFF)); }
    STDMETHODIMP GetFontHeight(INT* v) override { return Value(v, m_look.fontHeight); }
    STDMETHODIMP GetTextSize(BSTR, SIZE* v) override { return Value(v, m_look.textSize); }
    STDMETHODIMP GetTextMargin(RECT* v) override { return Zero(v); }
    STDMETHODIMP GetTextHeight(BSTR, INT, INT* v) override { return Value(v, m_look.fontHeight); }
    STDMETHODIMP GetVAlign(ETextVAlign* v) override { return Zero(v); }
    STDMETHODIMP GetOutlineStyle(EOutlineStyle* v) override { return Zero(v); }
    STDMETHODIMP GetOutlineWidth(INT* v) override { return Value(v, 1); }
    STDMETHODIMP GetFillStyle(EFillStyle* v) override { return Zero(v); }
    STDMETHODIMP GetImageMargins(INT* l, INT* t, INT* r, INT* b) override
    {
        *l = *t = *r = *b = 0;
        return S_OK;
    }
    STDMETHODIMP IsDefined(VARIANT_BOOL* v) override { return Value(v, VARIANT_BOOL(-1)); }

private:
    template <class T>
    static HRESULT Zero(T* v)
    {
        *v = T{};
        return S_OK;
    }
    template <class T, class U>
    static HRESULT Value(T* v, U value)
    {
        *v = T(value);
        return S_OK;
    }
    int m_item, m_state;
    // A copy taken when the element is made; a later SetLook does not reach it.
    Look m_look;
    // Shared ownership keeps the log alive for an element that outlives its manager.
    std::shared_ptr<DrawLog> m_log;
};

}  // namespace

class FakeSkins : public pmtest::FakeDispatch<ISkinManager> {
public:
    // Looks for the exact state first, then for the entry under state -1, and otherwise uses a
    // default, black look. With only {item, -1} in the table, state 2 gets that entry. Valid items
    // run from 0 to seLast - 1.
    STDMETHODIMP Get(INT item, ESkinState state, ISkinElement** out) override
    {
        *out = nullptr;
        if (item < 0 || item >= seLast) return E_INVALIDARG;
        Look look;
        auto it = looks.find({item, int(state)});
        if (it == looks.end()) it = looks.find({item, -1});
        if (it != looks.end()) look = it->second;
        *out = new FakeElement(item, int(state), look, log);
        return S_OK;
    }
    STDMETHODIMP GetCustom(BSTR, ESkinState, ISkinElement** out) override
    {
        *out = nullptr;
        return E_FAIL;
    }
    // The id left behind on failure is one that Get rejects, so it cannot pass for a real item.
    STDMETHODIMP Name2Id(BSTR, INT* id) override
    {
        *id = seLast;
        return E_FAIL;
    }
    STDMETHODIMP Create(INT, ESkinState, ISkinElementCreate** out) override
    {
        *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP Insert(ISkinElementCreate*, ISkinElementCreate*, ISkinElementCreate*, ISkinElementCreate*,
                        INT* id) override
    {
        *id = 0;
        return E_NOTIMPL;
    }
    STDMETHODIMP Remove(INT) override { return E_NOTIMPL; }

    // Keyed by item and state, where -1 stands for the states without an entry of their own.
    std::map<std::pair<int, int>, Look> looks;
    std::shared_ptr<DrawLog> log = std::make_shared<DrawLog>();
};

// Keeps the order of the calls; a negative item matches every item. The result is a copy, so
// clearing the log leaves it intact.
std::vector<Drawn> DrawLog::Of(const std::string& what, int item) const
{
    std::vector<Drawn> r;
    for (const Drawn& d : calls)
        if (d.what == what && (item < 0 || d.item == item)) r.push_back(d);
    return r;
}

FakeSkins* MakeSkins() { return new FakeSkins; }
// Replaces the whole look under that key; nothing is merged with the earlier one.
void SetLook(FakeSkins* skins, int item, const Look& look, int state) { skins->looks[{item, state}] = look; }
DrawLog& LogOf(FakeSkins* skins) { return *skins->log; }
// Adds no reference; the pointer shares the one the caller already holds.
ISkinManager* AsManager(FakeSkins* skins) { return skins; }
IGlobalSettings* MakeSettings(const std::map<int, int>& values) { return MakeFakeSettings(values); }

FakeSkins* MakeChartSkins()
{
    FakeSkins* s = MakeSkins();
    Look chart;
    chart.fill = C1;
    chart.fill2 = C2;
    chart.outline = LINE;
    Look background;
    background.fill = BG;
    for (int item : {seBarChart, seGraphChart, seHistogramChart, seProgressChart, seAnalogChart, sePerfPieChart,
                     seTextChart})
        SetLook(s, item, chart);
    for (int item : {seBarChartBackground, seGraphChartBackground, seHistogramChartBackground,
                     seProgressChartBackground, seAnalogChartBackground, sePerfPieChartBackground,
                     seTextChartBackground})
        SetLook(s, item, background);
    // Starts from the chart look because SetLook overwrites the entry made in the loop above, and
    // the colours would be lost. Width 3 and space 1 put the columns 4 pixels apart.
    Look histogram = chart;
    histogram.metrics = {{L"width", 3}, {L"space", 1}};
    SetLook(s, seHistogramChart, histogram);
    Look progress = chart;
    progress.metrics = {{L"progressWidth", 4}, {L"progressHeight", 3}};
    SetLook(s, seProgressChart, progress);
    return s;
}

CSkinsManagerImpl* LoadBlueSkins()
{
    skin::SetInstallFolder(pmtest::InstallDir());
    CSkinsManagerImpl* skins = nullptr;
    EXPECT_EQ(S_OK, CSkinsManagerImpl::Create(&skins));
    // EXPECT_EQ records the failure but carries on, so a null manager has to be caught before
    // Init.
    if (!skins) return nullptr;
    skins->Init(nullptr, pmtest::ScratchDir("user"));
    std::string error;
    if (!skins->SetSkin("blue", error)) {
        ADD_FAILURE() << error;
        // The caller gets null and has nothing to release, so the reference is given up here.
        skins->Release();
        return nullptr;
    }
    return skins;
}

}  // namespace charttest
