#pragma once
// The bar chart control: a skinned child window that shows one value with a
// label, as a chart drawing of the chosen kind and, when asked, the value as a
// text with a suffix ("42%"). It reports clicks and hovering to its parent
// callback object and asks it for details once the mouse has rested on it.
//
//   IBarChart* chart;  host->CreateBarChart(&chart);
//   chart->Init(settings, skins, parentCallbacks, label);
//   chart->Create(parentWindow, VARIANT_TRUE);
//   chart->SetType(GraphChart);  chart->SetRangeD(0, 100);  chart->SetValue(42);
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <pmutils/Window.h>
#include <memory>
#include <string>
#include "BarChartLayout.h"
#include "Charts.h"

class CBarChartImpl : public comkit::Dispatch<IBarChart> {
public:
    COMKIT_BEGIN_MAP(CBarChartImpl)
    COMKIT_INTERFACE(IBarChart)
    COMKIT_INTERFACE_AS(IDispatch, IBarChart)
    COMKIT_END_MAP()

    class Impl;

    CBarChartImpl();
    virtual ~CBarChartImpl();

    // IBarChart
    STDMETHODIMP Init(IGlobalSettings* settings, ISkinManager* skinManager, IUnknown* barChartParent,
                      BSTR label) override;
    STDMETHODIMP Create(INT hwndParent, VARIANT_BOOL visible) override;
    STDMETHODIMP GetHwnd(INT* hwnd) override;
    STDMETHODIMP Close() override;
    STDMETHODIMP MoveWindow(INT x, INT y, INT width, INT height) override;
    STDMETHODIMP ShowWindow(VARIANT_BOOL show) override;
    STDMETHODIMP GetControlRect(RECT* rect) override;
    STDMETHODIMP SetValue(INT value) override;
    STDMETHODIMP SetType(EBarChartType type) override;
    STDMETHODIMP Init2(IGlobalSettings* settings, ISkinManager* skinManager, IUnknown* barChartParent, BSTR label,
                       INT identifier) override;
    STDMETHODIMP GetId(INT* identifier) override;
    STDMETHODIMP SetParent(IUnknown* parent) override;
    STDMETHODIMP SetValueD(DOUBLE value) override;
    STDMETHODIMP SetRangeD(DOUBLE min, DOUBLE max) override;
    STDMETHODIMP SetLabel(BSTR label) override;
    STDMETHODIMP GetFitSize(BSTR text, SIZE* size) override;
    STDMETHODIMP SetTextPosition(EChartTextPosition position) override;
    STDMETHODIMP SetChartSize(SIZE size) override;
    STDMETHODIMP SetValueType(BOOL showValue, BSTR suffix) override;
    STDMETHODIMP SetTextColor(ULONG argb) override;
    STDMETHODIMP SetIdentifier(INT identifier) override;

    // Beyond the type library, for the program's own callers: a refresh that does
    // nothing, fit sizes of 0 and a control site kept like SetParent's.
    virtual STDMETHODIMP Refresh();
    virtual STDMETHODIMP GetFitHeightEx(INT width, INT* height);
    virtual STDMETHODIMP GetFitWidthEx(INT height, INT* width);
    virtual STDMETHODIMP SetControlSite(IControlSite* site);

    // The window object (null before Init).
    Impl* GetImpl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
};

class CBarChartImpl::Impl : public KWindow {
public:
    Impl(CBarChartImpl* owner, IGlobalSettings* settings, ISkinManager* skins, IBarChartParent* parent,
         const std::string& label, int identifier);
    ~Impl() override;

    bool CreateWindowIn(HWND parent);
    void SetValue(int value);
    void SetValueD(double value);
    void SetType(int type);
    void SetRange(double min, double max);
    void SetLabel(const std::string& label) { m_label = label; }
    SIZE GetFitSize(const std::string& text, SIZE current) const;
    void SetTextPosition(int position);
    void SetChartSize(SIZE size);
    void SetValueType(bool showValue, const std::string& suffix);
    void SetTextColor(DWORD argb) { m_textColor = argb; }
    void SetIdentifier(int identifier) { m_identifier = identifier; }
    void SetControlSite(IControlSite* site) { m_site = site; }

    int GetIdentifier() const { return m_identifier; }
    const std::string& GetLabel() const { return m_label; }
    const std::string& GetSuffix() const { return m_suffix; }
    bool ShowsValue() const { return m_showValue; }
    bool IsIntegerMode() const { return m_integerMode; }
    int GetTextPosition() const { return m_textPosition; }
    SIZE GetChartSize() const { return SIZE{m_chartWidth, m_chartHeight}; }
    DWORD GetTextColor() const { return m_textColor; }
    IChart* GetChart() const { return m_chart.get(); }
    bool HasParent() const { return m_parent != nullptr; }
    IControlSite* GetControlSite() const { return m_site.Get(); }
    // The text written into the chart ("42%"); what is shown only when ShowsValue().
    std::string ValueText() const;
    // The label's band and the chart for the window's client area now.
    barchart::Layout CurrentLayout() const;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    pm::CInterfacePtr<ISkinElement> Element(int item, int state) const;
    void ReadChartSize();
    void InvalidateChart();
    void ShowValue(bool integerMode, int value, double valueD);
    void Paint(HDC dc, const RECT& paint);
    void TrackMouse();
    void OnMouseHover();

    CBarChartImpl* m_owner;  // the COM object (it owns this window object)
    comkit::ComPtr<ISkinManager> m_skins;
    comkit::ComPtr<IGlobalSettings> m_settings;
    std::string m_label;
    comkit::ComPtr<IBarChartParent> m_parent;
    comkit::ComPtr<IControlSite> m_site;
    int m_value = 0;
    double m_valueD = 0.0;
    bool m_tracking = false;
    bool m_hovering = false;  // the mouse rests on the chart since m_hoverStart
    DWORD m_hoverStart = 0;
    int m_identifier = -1;
    std::string m_suffix = "%";
    bool m_integerMode = true;
    bool m_showValue = true;
    std::shared_ptr<IChart> m_chart;
    int m_textPosition = HorizontalTopChartText;
    int m_chartWidth = 0, m_chartHeight = 0;
    DWORD m_textColor = 0x00FFFFFF;
};
