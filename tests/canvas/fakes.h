#pragma once
// Test doubles for the canvas tests: controls that record what the tree does
// to them (and own a real child window once created), a skin manager whose
// elements paint one solid colour per item, a creator of
// such controls for the control factory, and the host object without its
// main window.
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <map>
#include <string>
#include <vector>
#include "MainWnd.h"
#include "pmcomfakes.h"

// The host object with its services but without a main window.
class TestHost : public CMainWnd {};
typedef comkit::ComPtr<comkit::Object<TestHost>> HostPtr;

// Calls seen by the fakes, in order ("b.Create", "a.MoveWindow 0,0,10,5", ...).
typedef std::vector<std::string> CallLog;

class FakeControl : public comkit::Dispatch<IControl> {
public:
    COMKIT_BEGIN_MAP(FakeControl)
        COMKIT_INTERFACE(IControl)
        COMKIT_INTERFACE_AS(IDispatch, IControl)
    COMKIT_END_MAP()

    FakeControl(const std::string& ctrlClass, const std::string& id, int fitHeight, CallLog* log = nullptr,
                COLORREF color = RGB(200, 40, 40));
    ~FakeControl();

    std::string ctrlClass, id;
    int fitHeight;
    // What GetFitSize and GetFitHeightEx answer as heights (both fitHeight
    // unless a test sets them apart), and the width the latter was last asked for.
    int sizeHeight, heightAtWidth;
    int askedWidth = -1;
    CallLog* log;
    COLORREF color;
    RECT rect = {0, 0, 0, 0};  // of the last MoveWindow
    int moves = 0;
    bool shown = false;
    HWND window = nullptr;  // a real child window after Create
    comkit::ComPtr<IControlSite> site;
    comkit::ComPtr<IUnknown> parent;
    int setParentCalls = 0;

    STDMETHODIMP Init(BSTR idctrl) override;
    STDMETHODIMP Create(INT hwndParent, VARIANT_BOOL visible) override;
    STDMETHODIMP GetClass(BSTR* out) override;
    STDMETHODIMP GetControlId(BSTR* out) override;
    STDMETHODIMP Close() override;
    STDMETHODIMP MoveWindow(INT x, INT y, INT width, INT height) override;
    STDMETHODIMP ShowWindow(VARIANT_BOOL show) override;
    STDMETHODIMP GetControlRect(RECT* out) override;
    STDMETHODIMP Invalidate() override { return S_OK; }
    STDMETHODIMP GetFitHeightEx(INT, INT* height) override;
    STDMETHODIMP GetFitWidthEx(INT, INT* width) override;
    STDMETHODIMP GetFitSize(SIZE* size) override;
    STDMETHODIMP SetControlSite(IControlSite* s) override;
    STDMETHODIMP SetParent(IUnknown* p) override;
    STDMETHODIMP OnPaintEvent(IGraphics*) override { return S_OK; }
    STDMETHODIMP OnMouseEvent(EMouseEvent, VARIANT_BOOL, POINT) override { return S_OK; }

private:
    void Note(const std::string& call);
};
typedef comkit::ComPtr<comkit::Object<FakeControl>> FakeControlPtr;

// A control of the tree as the interface its own class has: the handlers only
// pass it on as a COM object and ask it for IControl, so the fake stands in.
template <class I>
I* As(FakeControl* control)
{
    return reinterpret_cast<I*>(static_cast<IControl*>(control));
}

// What one Fill call received.
struct FillCall {
    int item;
    RECT skin, target;
    float dx, dy;  // the graphics' translation during the call
};

class FakeSkinElement : public comkit::Dispatch<ISkinElement> {
public:
    COMKIT_BEGIN_MAP(FakeSkinElement)
        COMKIT_INTERFACE(ISkinElement)
        COMKIT_INTERFACE_AS(IDispatch, ISkinElement)
    COMKIT_END_MAP()

    FakeSkinElement(int item, std::vector<FillCall>* fills) : item(item), fills(fills) {}
    int item;
    std::vector<FillCall>* fills;

    // Records the call and paints the target in the item's colour.
    STDMETHODIMP Fill(IGraphics* graphics, RECT* skinRect, RECT* targetRect) override;

    STDMETHODIMP DrawText(IGraphics*, RECT*, BSTR, INT*, INT, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP DrawMultilineText(IGraphics*, RECT*, BSTR, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP DrawRect(IGraphics*, RECT*, IUnknown*, INT) override { return E_NOTIMPL; }
    STDMETHODIMP Outline(IGraphics*, RECT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAlign(ETextAlign*) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutlineColor(ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFillColor(ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFillColor2(ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP IsHollow(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMetrics(BSTR, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSize(BSTR, SIZE*) override { return E_NOTIMPL; }
    STDMETHODIMP GetPoint(BSTR, POINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetImageSize(SIZE*) override { return E_NOTIMPL; }
    STDMETHODIMP GetImagePath(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFontFamily(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFontSize(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFontStyle(EFontStyle*) override { return E_NOTIMPL; }
    STDMETHODIMP GetLogFont(PMLOGFONT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTextColor(ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFontHeight(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTextSize(BSTR, SIZE*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTextMargin(RECT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTextHeight(BSTR, INT, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetVAlign(ETextVAlign*) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutlineStyle(EOutlineStyle*) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutlineWidth(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetFillStyle(EFillStyle*) override { return E_NOTIMPL; }
    STDMETHODIMP GetImageMargins(INT*, INT*, INT*, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDefined(VARIANT_BOOL*) override { return E_NOTIMPL; }
};

// The colour a fake element of an item paints.
COLORREF ItemColor(int item);

class FakeSkinManager : public comkit::Dispatch<ISkinManager> {
public:
    COMKIT_BEGIN_MAP(FakeSkinManager)
        COMKIT_INTERFACE(ISkinManager)
        COMKIT_INTERFACE_AS(IDispatch, ISkinManager)
    COMKIT_END_MAP()

    std::vector<FillCall> fills;
    std::vector<int> asked;  // items of Get, in order

    STDMETHODIMP Get(INT skinItem, ESkinState state, ISkinElement** element) override;
    STDMETHODIMP GetCustom(BSTR, ESkinState, ISkinElement**) override { return E_NOTIMPL; }
    STDMETHODIMP Name2Id(BSTR, INT*) override { return E_NOTIMPL; }
    STDMETHODIMP Create(INT, ESkinState, ISkinElementCreate**) override { return E_NOTIMPL; }
    STDMETHODIMP Insert(ISkinElementCreate*, ISkinElementCreate*, ISkinElementCreate*, ISkinElementCreate*,
                        INT*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Remove(INT) override { return E_NOTIMPL; }
};

// Makes a FakeControl for every class it is registered for: the id from "id",
// the fit height from "height" (default 10), the colour from "color" (RRGGBB),
// registered with the canvas; its
// event handlers come from the canvas's handler factory.
class FakeControlsCreator : public comkit::Dispatch<IControlCreator> {
public:
    COMKIT_BEGIN_MAP(FakeControlsCreator)
        COMKIT_INTERFACE(IControlCreator)
        COMKIT_INTERFACE_AS(IDispatch, IControlCreator)
    COMKIT_END_MAP()

    explicit FakeControlsCreator(CallLog* log = nullptr) : log(log) {}
    CallLog* log;
    std::vector<FakeControlPtr> made;

    STDMETHODIMP CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas, IControl** control) override;
    STDMETHODIMP CreateEventHandler(BSTR ctrlClass, IEventHandler** handler) override;
};

// An XML element from text (null when the text does not parse).
comkit::ComPtr<IXmlNode> ParseXml(const std::string& text);
// A control's id, class and the ids of an ILayout's lookups, as plain text.
std::string IdOf(IControl* control);
// The ids of a canvas's registered controls, in registration order.
std::vector<std::string> RegisteredIds(ICanvas* canvas);
std::string ClassOf(IControl* control);
