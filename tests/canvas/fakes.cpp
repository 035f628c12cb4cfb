/*
 * Stands in for the parts around a canvas, so that tests can see what the code under test does to
 * its controls and skins. The creator turns XML descriptions into fake controls, keeps them in a
 * list and registers them with the canvas; each control then stores what it is told and writes
 * some of the calls to an optional shared log. The skin manager hands out elements that add their
 * Fill calls to one list owned by the manager. The helpers at the end turn COM results into plain
 * strings for comparison.
 */
#include "fakes.h"
#include <gdiplus.h>
#include <cstdlib>
#include <pmtest.h>
#include <pmutils/XML.h>
#include "EventHandlers.h"
#include "GraphicsPtr.h"
#include "XmlNode.h"

namespace {

// A fake control's window paints itself in the colour kept in its user data.
LRESULT CALLBACK FakeControlProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint also marks the window as painted; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(w, &ps);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(w, GWLP_USERDATA)));
        RECT rc;
        GetClientRect(w, &rc);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

// Gives width and height, not the right and bottom edges that FakeControl::rect holds.
std::string RectText(int x, int y, int w, int h)
{
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
}

}  // namespace

// In the initializers fitHeight means the parameter, so all three heights start out equal whatever
// the order of the members.
FakeControl::FakeControl(const std::string& ctrlClass, const std::string& id, int fitHeight, CallLog* log,
                         COLORREF color)
    : ctrlClass(ctrlClass), id(id), fitHeight(fitHeight), sizeHeight(fitHeight), heightAtWidth(fitHeight), log(log),
      color(color)
{
}

FakeControl::~FakeControl()
{
    // The window may be gone already, because Windows destroys child windows together with their
    // parent.
    if (window && IsWindow(window)) DestroyWindow(window);
}

void FakeControl::Note(const std::string& call)
{
    if (log) log->push_back(id + "." + call);
}

STDMETHODIMP FakeControl::Init(BSTR idctrl)
{
    // Later log entries carry the new id, as Note puts the current one in front.
    id = comkit::ToAnsi(idctrl);
    return S_OK;
}

STDMETHODIMP FakeControl::Create(INT hwndParent, VARIANT_BOOL visible)
{
    Note(std::string("Create ") + (visible == VARIANT_TRUE ? "visible" : "hidden"));
    const char* cls = pmtest::RegisterWindowClass("PmCanvasFakeControl", FakeControlProc);
    // The window starts with no size and gets one from MoveWindow. The parent arrives as an INT
    // and is widened through INT_PTR to a handle.
    window = CreateWindowExA(0, cls, id.c_str(), WS_CHILD | (visible == VARIANT_TRUE ? WS_VISIBLE : 0), 0, 0, 0, 0,
                             reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)), nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    // The window procedure reads the colour from here at each paint.
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, static_cast<LONG_PTR>(color));
    return S_OK;
}

STDMETHODIMP FakeControl::GetClass(BSTR* out)
{
    *out = comkit::AllocBstr(ctrlClass);
    return S_OK;
}

STDMETHODIMP FakeControl::GetControlId(BSTR* out)
{
    *out = comkit::AllocBstr(id);
    return S_OK;
}

STDMETHODIMP FakeControl::Close()
{
    // Only noted: the window stays until the destructor.
    Note("Close");
    return S_OK;
}

STDMETHODIMP FakeControl::MoveWindow(INT x, INT y, INT width, INT height)
{
    Note("MoveWindow " + RectText(x, y, width, height));
    // Position and size become edges: 5, 10, 100, 30 is stored as 5, 10, 105, 40.
    rect = {x, y, x + width, y + height};
    ++moves;
    // The leading :: picks the Windows function; without it the name would mean this method.
    // Before Create there is no window, and only the record changes.
    if (window) ::MoveWindow(window, x, y, width, height, TRUE);
    return S_OK;
}

STDMETHODIMP FakeControl::ShowWindow(VARIANT_BOOL show)
{
    // Kept as a flag; the real window's visibility does not change.
    shown = show == VARIANT_TRUE;
    Note(shown ? "ShowWindow shown" : "ShowWindow hidden");
    return S_OK;
}

STDMETHODIMP FakeControl::GetControlRect(RECT* out)
{
    *out = rect;
    return S_OK;
}

STDMETHODIMP FakeControl::GetFitHeightEx(INT width, INT* height)
{
    // Remembers the width so that a test can check what the layout offered. The answer does not
    // depend on it.
    askedWidth = width;
    *height = heightAtWidth;
    return S_OK;
}

STDMETHODIMP FakeControl::GetFitWidthEx(INT, INT* width)
{
    *width = 0;
    return S_OK;
}

STDMETHODIMP FakeControl::GetFitSize(SIZE* size)
{
    *size = SIZE{0, sizeHeight};
    return S_OK;
}

STDMETHODIMP FakeControl::SetControlSite(IControlSite* s)
{
    Note("SetControlSite");
    site = s;
    return S_OK;
}

STDMETHODIMP FakeControl::SetParent(IUnknown* p)
{
    Note(p ? "SetParent handler" : "SetParent null");
    parent = p;
    // Counts calls with null too, so setting and clearing a parent makes two.
    ++setParentCalls;
    return S_OK;
}

// ------------------------------------------------------------------ skins

COLORREF ItemColor(int item)
{
    // Items other than the two empty backgrounds share one grey and cannot be told apart by
    // colour.
    return item == seMirroredEmptyBackground ? RGB(30, 160, 60) : item == seEmptyBackground ? RGB(40, 70, 200)
                                                                                           : RGB(90, 90, 90);
}

STDMETHODIMP FakeSkinElement::Fill(IGraphics* graphics, RECT* skinRect, RECT* targetRect)
{
    Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics);
    // The rectangles are copied, so the record stays valid after the caller's are gone. The
    // offsets stay 0 when there is no GDI+ graphics.
    FillCall call = {item, *skinRect, *targetRect, 0, 0};
    if (g) {
        Gdiplus::Matrix m;
        g->GetTransform(&m);
        call.dx = m.OffsetX();
        call.dy = m.OffsetY();
        COLORREF c = ItemColor(item);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)));
        // The casts select the integer overload; LONG values would be ambiguous between INT and
        // REAL.
        g->FillRectangle(&brush, INT(targetRect->left), INT(targetRect->top),
                         INT(targetRect->right - targetRect->left), INT(targetRect->bottom - targetRect->top));
    }
    fills->push_back(call);
    return S_OK;
}

STDMETHODIMP FakeSkinManager::Get(INT skinItem, ESkinState, ISkinElement** element)
{
    asked.push_back(skinItem);
    // Each call makes a new element, but all write to this manager's list, so an element must not
    // be used after the manager is gone.
    return comkit::CreateInstance<FakeSkinElement>(element, skinItem, &fills);
}

// --------------------------------------------------------------- creator

STDMETHODIMP FakeControlsCreator::CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas,
                                                IControl** control)
{
    *control = nullptr;
    pm::CXmlNodePtr node(description);
    const std::string height = node.GetAttributeDef("height", "10");
    // "color": the window's colour as six hexadecimal digits RRGGBB.
    const unsigned long rgb = std::strtoul(node.GetAttributeDef("color", "C82828").c_str(), nullptr, 16);
    // A COLORREF keeps red in its lowest byte, so the RRGGBB digits are taken apart first: C82828
    // gives 200, 40, 40.
    FakeControlPtr c = Make<FakeControl>(comkit::ToAnsi(ctrlClass), node.GetAttributeDef("id", ""),
                                         std::atoi(height.c_str()), log,
                                         RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    if (!c) return E_FAIL;
    // This reference keeps the control alive for the test even after the canvas has let go of it.
    made.push_back(c);
    // Happens before the caller gets the control, and without a look at ids already in use.
    if (canvas) canvas->RegisterControl(c.Get());
    *control = c.Get();
    (*control)->AddRef();
    return S_OK;
}

STDMETHODIMP FakeControlsCreator::CreateEventHandler(BSTR ctrlClass, IEventHandler** handler)
{
    // The handlers are the real ones; only the controls are fake.
    return qv::CreateEventHandler(comkit::ToAnsi(ctrlClass), handler);
}

// ---------------------------------------------------------------- helpers

comkit::ComPtr<IXmlNode> ParseXml(const std::string& text)
{
    CXMLFile file;
    int status = 0;
    std::string error;
    comkit::ComPtr<IXmlNode> node;
    // Status and error text are dropped, so a null node is the only sign of a failure.
    if (file.LoadText(text, status, error)) CreateXmlNode(node.ReleaseAndGetAddressOf(), file.getRoot());
    return node;
}

std::string IdOf(IControl* control)
{
    if (!control) return "(null)";
    BSTR b = nullptr;
    control->GetControlId(&b);
    // Attach takes over the string, which is then freed with the temporary Bstr.
    return comkit::Bstr::Attach(b).Ansi();
}

std::vector<std::string> RegisteredIds(ICanvas* canvas)
{
    std::vector<std::string> ids;
    INT count = 0;
    canvas->GetControlsCount(&count);
    // Goes by index, so an id registered twice appears twice.
    for (int i = 0; i < count; ++i) {
        comkit::ComPtr<IControl> c;
        canvas->GetControlByIndex(i, c.ReleaseAndGetAddressOf());
        ids.push_back(IdOf(c.Get()));
    }
    return ids;
}

std::string ClassOf(IControl* control)
{
    if (!control) return "(null)";
    BSTR b = nullptr;
    control->GetClass(&b);
    return comkit::Bstr::Attach(b).Ansi();
}
