/*
 * Shows one value as a drawn chart with an optional text, in a child window painted from skin
 * elements. CBarChartImpl is the COM face and forwards its calls to an Impl, which holds the state
 * and the window. Init or Init2 makes the Impl, so it has to come first; before it the setters
 * return S_OK and keep nothing. Create then adds the window, but type, range and value may already
 * be set. New values invalidate the chart area, Paint works out the layout afresh, and mouse
 * messages become calls to the parent callback.
 */
#include "BarChart.h"
#include <pmutils/Texts.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include "PaintBuffer.h"
#include "SkinQuery.h"
#include "UndockedPanel.h"

namespace {

const char kClassName[] = "class CBarChartImpl";

// Edges may coincide, so a rectangle contains itself. Paint relies on this when exactly the chart
// area was invalidated.
bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The shown value of a double: truncated toward zero and kept in the int range.
int Truncate(double v)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
    // numbers outside the int range. So 3e9 becomes INT_MAX, and -2.7 becomes -2.
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

void RegisterClassOnce()
{
    static bool registered = false;
    if (registered) return;
    // The flag keeps the outcome of the registration, so a failed one is tried again with the next
    // window.
    registered = KWindow::RegisterWindowClass(kClassName, CS_GLOBALCLASS, KWindowClass<CBarChartImpl::Impl>::WndProc,
                                              LoadCursor(nullptr, IDC_ARROW)) != 0;
}

}  // namespace

// ---------------------------------------------------------------- window object

CBarChartImpl::Impl::Impl(CBarChartImpl* owner, IGlobalSettings* settings, ISkinManager* skins,
                          IBarChartParent* parent, const std::string& label, int identifier)
    : m_owner(owner), m_skins(skins), m_settings(settings), m_label(label), m_parent(parent), m_identifier(identifier)
{
    // Reads the skin through m_skins, which the initialiser list has already set.
    ReadChartSize();
    // A vertical bar from the start, so that a type, range or value given before
    // the window exists is kept.
    m_chart = MakeChart(VerticalBarChartRaw, nullptr, m_skins.Get());
}

// The window is destroyed in this body because the messages sent meanwhile still reach WindowProc
// and its fields. In the base class's destructor both would already be gone.
CBarChartImpl::Impl::~Impl()
{
    // The window cannot outlive its object: it would be left without a painter.
    if (IsAlive()) Destroy();
}

pm::CInterfacePtr<ISkinElement> CBarChartImpl::Impl::Element(int item, int state) const
{
    return skin::ElementOf(m_skins.Get(), item, state);
}

void CBarChartImpl::Impl::ReadChartSize()
{
    auto outline = Element(seBarChartOutline, Normal);
    m_chartWidth = skin::MetricOf(outline.get(), L"chartwidth");
    m_chartHeight = skin::MetricOf(outline.get(), L"chartheight");
}

bool CBarChartImpl::Impl::CreateWindowIn(HWND parent)
{
    RegisterClassOnce();
    // The window starts visible but with size 0 by 0, and Paint skips an empty client area.
    // Nothing is seen until MoveWindow gives it a size.
    return CreateEx(0, kClassName, "Pelmora", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr) != nullptr;
}

std::string CBarChartImpl::Impl::ValueText() const
{
    return barchart::ValueText(m_integerMode, m_value, m_valueD, m_suffix, barchart::DecimalSeparator());
}

// Nothing is cached: client size, label, text position and skin state are read on each call, so a
// change to any of them counts from the next call on. Whether there is a label decides the height
// of its band.
barchart::Layout CBarChartImpl::Impl::CurrentLayout() const
{
    auto e = Element(seBarChartOutline, pm::GetDefaultSkinState(m_hWnd));
    INT font = 0;
    // A failed call may have left something in font; 0 gives the band a defined height.
    if (e && FAILED(e->GetFontHeight(&font))) font = 0;
    return barchart::ComputeLayout(ClientRect(), m_textPosition, barchart::BandHeight(!m_label.empty(), font),
                                   m_chartWidth, skin::MetricOf(e.get(), L"xmargin"), skin::MetricOf(e.get(), L"ymargin"));
}

void CBarChartImpl::Impl::InvalidateChart()
{
    if (!IsAlive()) return;
    RECT chart = CurrentLayout().chart;
    // Only the chart area is marked, which lets Paint take its short way and leave the label
    // alone.
    pm::InvalidateControl(m_hWnd, &chart, FALSE);
}

void CBarChartImpl::Impl::SetValue(int value)
{
    ShowValue(true, value, double(value));
}

void CBarChartImpl::Impl::SetValueD(double value)
{
    ShowValue(false, Truncate(value), value);
}

void CBarChartImpl::Impl::ShowValue(bool integerMode, int value, double valueD)
{
    // The old text has to be built before the fields change, since ValueText reads them. With 1.25
    // followed by 1.5 the chart receives 1 both times, and only the comparison of the texts asks
    // for the repaint.
    const std::string before = ValueText();
    m_integerMode = integerMode;
    m_value = value;
    m_valueD = valueD;
    const bool chartChanged = m_chart && m_chart->SetValue(value);
    // The text may change while the chart stays (1.25 -> 1.5).
    const bool textChanged = m_showValue && ValueText() != before;
    if (chartChanged || textChanged) InvalidateChart();
}

// When MakeChart returns nothing, the old chart and suffix stay. Otherwise the new chart replaces
// the old one, whose range and value are not handed on here, so give the type first, then range
// and value.
void CBarChartImpl::Impl::SetType(int type)
{
    std::shared_ptr<IChart> chart = MakeChart(type, m_hWnd, m_skins.Get());
    if (!chart) return;
    // These two types set the suffix themselves and the others keep the current one. A suffix of
    // the caller's own therefore has to be set after the type.
    if (type == BarChartProcent) m_suffix = "%";
    if (type == BarChartRaw) m_suffix.clear();
    m_chart = chart;
    if (IsAlive()) pm::InvalidateControl(m_hWnd, nullptr, FALSE);
}

// Requests no repaint; the new range shows with the next paint.
void CBarChartImpl::Impl::SetRange(double min, double max)
{
    if (m_chart) m_chart->SetRange(min, max);
}

SIZE CBarChartImpl::Impl::GetFitSize(const std::string& text, SIZE current) const
{
    SIZE t = {0, 0};
    if (auto e = Element(seBarChart, Normal)) {
        comkit::Bstr b(text);
        // After a failure t might be partly filled, so it goes back to 0 by 0 and the fit rests on
        // the chart size alone.
        if (FAILED(e->GetTextSize(b, &t))) t = SIZE{0, 0};
    }
    return barchart::FitSize(m_textPosition, t, m_chartWidth, m_chartHeight, current);
}

void CBarChartImpl::Impl::SetTextPosition(int position)
{
    m_textPosition = position;
    if (IsAlive()) pm::InvalidateControl(m_hWnd, nullptr, FALSE);
}

void CBarChartImpl::Impl::SetChartSize(SIZE size)
{
    // Only the pair -1, -1 returns to the skin's size. A size such as 50, -1 is stored exactly as
    // given.
    if (size.cx != -1 || size.cy != -1) {
        m_chartWidth = size.cx;
        m_chartHeight = size.cy;
    } else {
        ReadChartSize();
    }
}

void CBarChartImpl::Impl::SetValueType(bool showValue, const std::string& suffix)
{
    const bool changed = showValue != m_showValue || suffix != m_suffix;
    m_showValue = showValue;
    m_suffix = suffix;
    if (changed) InvalidateChart();
}

void CBarChartImpl::Impl::Paint(HDC dc, const RECT& paint)
{
    const RECT client = ClientRect();
    if (client.right <= client.left || client.bottom <= client.top) return;
    const barchart::Layout layout = CurrentLayout();
    // The short way: if the chart covers its own background and the area to paint lies inside it,
    // background and label need no drawing. With a chart at 0,16,100,36, a new value invalidates
    // just that rectangle and qualifies; a paint area starting at y = 0 does not.
    const bool chartOnly = m_chart && !m_chart->IsBackgroundHollow() && Contains(layout.chart, paint);
    CPaintBuffer buffer(client.right, client.bottom);
    if (!buffer.IsValid()) return;
    IGraphics* g = buffer.Graphics();
    if (!chartOnly) {
        auto e = Element(seBarChartOutline, pm::GetDefaultSkinState(m_hWnd));
        // Starts as true so that a missing skin element counts as hollow. The Fill branch is then
        // reached only when e exists.
        VARIANT_BOOL hollow = VARIANT_TRUE;
        if (e) e->IsHollow(&hollow);
        if (hollow != VARIANT_FALSE) {
            // A hollow element lets the background through, so the parent draws what lies behind
            // the chart into the buffer.
            if (m_parent) m_parent->OnDrawBackground(m_owner, g);
        } else {
            RECT c = client;
            e->Fill(g, &c, &c);
        }
        if (e && !m_label.empty()) {
            RECT t = layout.text;
            comkit::Bstr label(m_label);
            e->DrawText(g, &t, label, nullptr, 0, FALSE);
        }
    }
    const RECT& c = layout.chart;
    // The chart area can be empty in a small window; the label may still have been drawn above.
    // The value text comes after the chart so that it lies on top.
    if (c.right > c.left && c.bottom > c.top) {
        if (m_chart) m_chart->Draw(g, c);
        if (m_showValue) {
            if (auto value = Element(seBarChart, Normal)) {
                RECT r = c;
                comkit::Bstr text(ValueText());
                value->DrawText(g, &r, text, nullptr, 0, FALSE);
            }
        }
    }
    // On the short way only the chart area of the buffer was drawn, so only that part may be
    // copied; the rest would overwrite good pixels in the window.
    buffer.CopyTo(dc, chartOnly ? layout.chart : client);
}

void CBarChartImpl::Impl::TrackMouse()
{
    // Windows ends the hover request once WM_MOUSEHOVER has been sent, so OnMouseHover calls this
    // again to be told repeatedly while the mouse stays.
    TRACKMOUSEEVENT t = {sizeof t, TME_HOVER | TME_LEAVE, m_hWnd, HOVER_DEFAULT};
    TrackMouseEvent(&t);
    m_tracking = true;
}

void CBarChartImpl::Impl::OnMouseHover()
{
    TrackMouse();
    if (!m_hovering) {
        m_hovering = true;
        // The time runs from the first hover message of a stay and not from the moment the mouse
        // entered.
        m_hoverStart = GetTickCount();
    }
    if (!m_parent) return;
    INT delay = 0, show = 0;
    if (m_settings) {
        if (FAILED(m_settings->GetInt(DETAILS_SHOW_DELAY, &delay))) delay = 0;
        if (FAILED(m_settings->GetInt(SHOW_DETAILS, &show))) show = 0;
    }
    // With a delay of 1000 and a start at tick 5000, a hover at 5400 gives 400 and shows nothing,
    // while one at 6100 gives 1100 and asks for details. The unsigned subtraction stays right when
    // the tick count wraps, and a negative delay counts as 0.
    const bool details = show != 0 && GetTickCount() - m_hoverStart > DWORD(std::max(0, int(delay)));
    // The parent may drop this chart from inside a callback: nothing of this
    // object is used after the first call.
    comkit::ComPtr<IBarChartParent> parent = m_parent;
    // This reference keeps the COM object, and with it this window object, alive until both calls
    // are done.
    comkit::ComPtr<IBarChart> self(m_owner);
    parent->OnMouseHover(self);
    if (details) parent->OnShowDetails(self);
}

LRESULT CBarChartImpl::Impl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        // The chart made in the constructor had no window yet. Charts made later by SetType get
        // the handle directly.
        if (m_chart) m_chart->SetWindow(m_hWnd);
        return 0;
    case WM_ERASEBKGND:
        // Reported as erased because Paint covers the area from its buffer; a separate erase would
        // flicker.
        return 1;
    case WM_PAINT:
        PaintWindow(m_hWnd, [this](HDC dc, const RECT& r) { Paint(dc, r); });
        return 0;
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam), ClientRect());
        return 0;
    case WM_MOUSEMOVE:
        if (!m_tracking) TrackMouse();
        return 0;
    case WM_MOUSEHOVER:
        OnMouseHover();
        return 0;
    case WM_MOUSELEAVE:
        // The hover state is cleared before the parent is called, so the next stay starts its
        // delay afresh whatever the callback does.
        m_hovering = false;
        m_hoverStart = 0;
        m_tracking = false;
        if (m_parent) {
            comkit::ComPtr<IBarChartParent> parent = m_parent;
            comkit::ComPtr<IBarChart> self(m_owner);
            parent->OnMouseLeave(m_owner);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (m_parent) {
            comkit::ComPtr<IBarChartParent> parent = m_parent;
            comkit::ComPtr<IBarChart> self(m_owner);
            parent->OnClick(m_owner, VARIANT_FALSE);
        }
        return 0;
    }
    return KWindow::WindowProc(msg, wParam, lParam);
}

// ---------------------------------------------------------------- COM object

CBarChartImpl::CBarChartImpl() {}

CBarChartImpl::~CBarChartImpl() {}

STDMETHODIMP CBarChartImpl::Init(IGlobalSettings* settings, ISkinManager* skinManager, IUnknown* barChartParent,
                                 BSTR label)
{
    return Init2(settings, skinManager, barChartParent, label, -1);
}

STDMETHODIMP CBarChartImpl::Create(INT hwndParent, VARIANT_BOOL)
{
    if (!m_impl) return E_FAIL;
    // Window handles carry 32 significant bits even in 64-bit Windows, so one fits an INT; the
    // cast through INT_PTR extends the sign.
    HWND parent = reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent));
    return m_impl->CreateWindowIn(parent) ? S_OK : E_FAIL;
}

STDMETHODIMP CBarChartImpl::GetHwnd(INT* hwnd)
{
    if (!hwnd) return E_POINTER;
    *hwnd = m_impl ? INT(reinterpret_cast<INT_PTR>(m_impl->GetHwnd())) : 0;
    return S_OK;
}

STDMETHODIMP CBarChartImpl::Close()
{
    // The window is left as it is; it goes when the Impl is destroyed.
    return S_OK;
}

STDMETHODIMP CBarChartImpl::MoveWindow(INT x, INT y, INT width, INT height)
{
    if (m_impl && m_impl->IsAlive()) ::MoveWindow(m_impl->GetHwnd(), x, y, width, height, TRUE);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::ShowWindow(VARIANT_BOOL show)
{
    // Only VARIANT_TRUE (-1) shows the window, any other value hides it. Showing does not take the
    // activation away from the window in use.
    if (m_impl && m_impl->IsAlive()) ::ShowWindow(m_impl->GetHwnd(), show == VARIANT_TRUE ? SW_SHOWNOACTIVATE : SW_HIDE);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::GetControlRect(RECT* rect)
{
    if (!rect) return E_POINTER;
    *rect = RECT{0, 0, 0, 0};
    if (!m_impl || !m_impl->IsAlive()) return S_OK;
    HWND w = m_impl->GetHwnd();
    GetWindowRect(w, rect);
    // Turns both corners from screen to parent coordinates, the system MoveWindow expects.
    MapWindowPoints(nullptr, ::GetParent(w), reinterpret_cast<POINT*>(rect), 2);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetValue(INT value)
{
    if (m_impl) m_impl->SetValue(value);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetType(EBarChartType type)
{
    if (m_impl) m_impl->SetType(int(type));
    return S_OK;
}

STDMETHODIMP CBarChartImpl::Init2(IGlobalSettings* settings, ISkinManager* skinManager, IUnknown* barChartParent,
                                  BSTR label, INT identifier)
{
    comkit::ComPtr<IBarChartParent> parent = comkit::Query<IBarChartParent>(barChartParent);
    // The new Impl is complete before it replaces the old one. A second Init destroys the earlier
    // Impl together with its window, so Create has to be called again. The Impl gets this as a
    // plain pointer, since a counted one would keep both alive for ever.
    std::unique_ptr<Impl> made(new Impl(this, settings, skinManager, parent.Get(), comkit::ToAnsi(label), identifier));
    m_impl = std::move(made);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::GetId(INT* identifier)
{
    if (!identifier) return E_POINTER;
    *identifier = m_impl ? m_impl->GetIdentifier() : -1;
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetParent(IUnknown* parent)
{
    // Sets the control site only; the callback parent stays the one given to Init or Init2.
    if (m_impl) m_impl->SetControlSite(comkit::Query<IControlSite>(parent).Get());
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetValueD(DOUBLE value)
{
    if (m_impl) m_impl->SetValueD(value);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetRangeD(DOUBLE min, DOUBLE max)
{
    if (m_impl) m_impl->SetRange(min, max);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetLabel(BSTR label)
{
    // Stored without a repaint, so the new label shows when the label band is next painted.
    if (m_impl) m_impl->SetLabel(comkit::ToAnsi(label));
    return S_OK;
}

STDMETHODIMP CBarChartImpl::GetFitSize(BSTR text, SIZE* size)
{
    if (!size) return E_POINTER;
    // The size is input as well as output: its old content goes into the calculation, so the
    // caller must fill it in first.
    if (m_impl) *size = m_impl->GetFitSize(comkit::ToAnsi(text), *size);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetTextPosition(EChartTextPosition position)
{
    if (m_impl) m_impl->SetTextPosition(int(position));
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetChartSize(SIZE size)
{
    if (m_impl) m_impl->SetChartSize(size);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetValueType(BOOL showValue, BSTR suffix)
{
    if (m_impl) m_impl->SetValueType(showValue != 0, comkit::ToAnsi(suffix));
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetTextColor(ULONG argb)
{
    if (m_impl) m_impl->SetTextColor(argb);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetIdentifier(INT identifier)
{
    if (m_impl) m_impl->SetIdentifier(identifier);
    return S_OK;
}

STDMETHODIMP CBarChartImpl::Refresh()
{
    return S_OK;
}

STDMETHODIMP CBarChartImpl::GetFitHeightEx(INT, INT* height)
{
    if (!height) return E_POINTER;
    *height = 0;
    return S_OK;
}

STDMETHODIMP CBarChartImpl::GetFitWidthEx(INT, INT* width)
{
    if (!width) return E_POINTER;
    *width = 0;
    return S_OK;
}

STDMETHODIMP CBarChartImpl::SetControlSite(IControlSite* site)
{
    if (m_impl) m_impl->SetControlSite(site);
    return S_OK;
}
