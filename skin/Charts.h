#pragma once
// The chart drawings behind the bar chart control: one object draws one value
// inside a rectangle in one of nine looks. Each takes its colours and sizes once,
// when it is made, from a background item and a chart item of the skin (state
// Normal); the graph and the histogram remember the recent values.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <pelmora.h>
#include <deque>
#include <memory>
#include "ChartGeometry.h"
#include "InterfacePtr.h"

class IChart {
public:
    IChart(HWND window, ISkinManager* skins, int backgroundItem);
    virtual ~IChart();
    // The range of the values; a reversed range is turned round.
    virtual void SetRange(double min, double max) = 0;
    virtual void Draw(IGraphics* graphics, const RECT& rect) = 0;
    // Whether the chart looks different now.
    virtual bool SetValue(int value) = 0;

    // The background item is hollow: the chart cannot paint its own background.
    bool IsBackgroundHollow() const { return m_backgroundHollow; }
    // The window the chart belongs to, once it exists (for the skin state it draws in).
    void SetWindow(HWND window) { m_window = window; }
    int GetValue() const { return m_value; }

protected:
    HWND m_window;
    int m_value = 0;
    bool m_backgroundHollow = false;
};

// The colours, integer range and value shared by every chart but the dial and
// the text box's range.
class CChartBase : public IChart {
public:
    CChartBase(HWND window, ISkinManager* skins, int backgroundItem, int chartItem);
    void SetRange(double min, double max) override;
    bool SetValue(int value) override;

    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    DWORD BackgroundColor() const { return m_background; }
    DWORD Color1() const { return m_color1; }
    DWORD Color2() const { return m_color2; }
    DWORD LineColor() const { return m_line; }

protected:
    // R filled with the background colour; the 1-pixel outline of R.
    void FillBackground(Gdiplus::Graphics& g, const RECT& r) const;
    void DrawOutline(Gdiplus::Graphics& g, const RECT& r) const;
    void SwapColors();

    DWORD m_background = 0, m_color1 = 0, m_color2 = 0, m_line = 0;
    int m_min = 0, m_max = 100;
};

// A bar growing from the bottom (vertical) or from the left (horizontal).
class CSimplyBarChart : public CChartBase {
public:
    CSimplyBarChart(HWND window, ISkinManager* skins, bool horizontal);
    void Draw(IGraphics* graphics, const RECT& rect) override;

private:
    bool m_horizontal;
};

class CVerticalBarChart : public CSimplyBarChart {
public:
    CVerticalBarChart(HWND window, ISkinManager* skins) : CSimplyBarChart(window, skins, false) {}
};

class CHorizontalBarChart : public CSimplyBarChart {
public:
    CHorizontalBarChart(HWND window, ISkinManager* skins) : CSimplyBarChart(window, skins, true) {}
};

// A line of the recent values, one per pixel column, the newest at the right.
class CGraphChart : public CChartBase {
public:
    CGraphChart(HWND window, ISkinManager* skins);
    void Draw(IGraphics* graphics, const RECT& rect) override;
    // Values before the first Draw are not kept; always true afterwards.
    bool SetValue(int value) override;
    size_t PointCount() const { return m_points.size(); }

private:
    std::deque<chart::Sample> m_points;
    bool m_drawn = false;
};

// Columns of the recent values moving left, the newest at the right edge.
class CHistogramChart : public CChartBase {
public:
    CHistogramChart(HWND window, ISkinManager* skins);
    void Draw(IGraphics* graphics, const RECT& rect) override;
    bool SetValue(int value) override;
    size_t ColumnCount() const { return m_columns.size(); }
    int ColumnWidth() const { return m_columnWidth; }
    int Space() const { return m_space; }

private:
    std::deque<chart::Sample> m_columns;  // the newest at the back
    size_t m_capacity = 0;                // columns the last drawn width can show
    bool m_drawn = false;
    int m_columnWidth = 1, m_space = 0;
};

// Separate blocks lit from the left (horizontal) or from the bottom (vertical).
class CProgressChart : public CChartBase {
public:
    CProgressChart(HWND window, ISkinManager* skins, bool horizontal);
    void Draw(IGraphics* graphics, const RECT& rect) override;

private:
    bool m_horizontal;
    int m_blockWidth = 1, m_blockHeight = 1;
};

class CVerticalProgressChart : public CProgressChart {
public:
    CVerticalProgressChart(HWND window, ISkinManager* skins) : CProgressChart(window, skins, false) {}
};

class CHorizontalProgressChart : public CProgressChart {
public:
    CHorizontalProgressChart(HWND window, ISkinManager* skins) : CProgressChart(window, skins, true) {}
};

// A pie: the value's share clockwise from three o'clock in colour 1, the rest in colour 2.
class CPieChart : public CChartBase {
public:
    CPieChart(HWND window, ISkinManager* skins);
    void Draw(IGraphics* graphics, const RECT& rect) override;

private:
    pm::CInterfacePtr<ISkinManager> m_skins;
};

// A half-round dial whose needle points left at min and right at max.
class CAnalogChart : public CChartBase {
public:
    CAnalogChart(HWND window, ISkinManager* skins);
    void SetRange(double min, double max) override;
    void Draw(IGraphics* graphics, const RECT& rect) override;
    double GetMinD() const { return m_minD; }
    double GetMaxD() const { return m_maxD; }

private:
    double m_minD = 0.0, m_maxD = 100.0;
};

// A plain box; the control writes the value into it.
class CTextChart : public CChartBase {
public:
    CTextChart(HWND window, ISkinManager* skins);
    void SetRange(double, double) override {}
    void Draw(IGraphics* graphics, const RECT& rect) override;
};

// The chart of a bar-chart type (EBarChartType 0..10); null for any other type.
std::shared_ptr<IChart> MakeChart(int type, HWND window, ISkinManager* skins);
