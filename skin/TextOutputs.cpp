// The text output (a static skinned text, one line or wrapped) and the marquee
// output (a text scrolling from right to left). Both report clicks, hovering
// and leaving to their parent and keep the details window it hands over alive
// while the mouse rests on them.
#include "ControlKit.h"
#include "Controls.h"
#include "GraphicsPtr.h"
#include "SkinPtr.h"
#include "UndockedPanel.h"
#include <memory>

namespace {

// Window class names, used both to register the class and to create the window, so the two uses
// must keep the same string, space included.
const char kTextClass[] = "class CTextOutputImpl";
const char kMarqueeClass[] = "class CMarqueeOutputImpl";
// The skin item an output draws with until SetSkinElement picks another; GetSkinElement also
// answers it before Init2, when there is no window object to ask.
const int kPanelItem = 3;

// The window object both outputs share: their settings, skin, parent and the
// hover and details rules. Parent is the callback interface, Self the output's own.
template <class Parent, class Self>
class COutputWindow : public KWindow {
public:
    // A plain pointer back to the output, which owns this object through m_window. A counted
    // reference here would form a cycle, and neither object would ever be freed.
    Self* self = nullptr;
    IUnknown* identity = nullptr;
    pm::CInterfacePtr<IGlobalSettings> settings;
    pm::CSkinManagerPtr skins;
    pm::CInterfacePtr<Parent> parent;
    pm::CInterfacePtr<IControlSite> site;
    // Kept in ANSI form; SetText converts before it compares and stores.
    std::string text;
    int skinItem = kPanelItem;
    bool supportClick = false;
    // True from the first mouse move until WM_MOUSELEAVE, so that tracking is requested once per
    // visit and not on every move.
    bool tracking = false;
    // Tick count of the first hover of this visit; 0 means the mouse has not rested here yet.
    DWORD hoverStart = 0;
    // The skin state handed to skins.Get: 1 while hovered with click support, otherwise what
    // LeaveState or Create set.
    int state = 0;
    HCURSOR cursor = nullptr;
    int identifier = -1;
    // The details window taken over from the parent. While it is set, hovering shows it again and
    // OnShowDetails is not called.
    pm::CInterfacePtr<IDetailsWnd> details;

    // What Init2 gives: the hand cursor follows the click support given here.
    void Setup(Self* output, IUnknown* outputIdentity, IGlobalSettings* s, ISkinManager* m, IUnknown* parentObject,
               VARIANT_BOOL click, int id)
    {
        self = output;
        identity = outputIdentity;
        settings = s;
        skins = m;
        // An object without the callback interface leaves parent empty, which is why the callbacks
        // test it before each use.
        parent = pm::CInterfacePtr<Parent>::Query(parentObject);
        supportClick = pm::IsTrue(click);
        cursor = LoadCursor(nullptr, supportClick ? IDC_HAND : IDC_ARROW);
        identifier = id;
    }
    // Fetched anew on each call, so a changed skinItem or state takes effect with the next
    // measuring or painting. Without a skin manager the result is an empty pointer.
    pm::CSkinElementPtr Element() const { return skins ? skins.Get(skinItem, state) : pm::CSkinElementPtr(); }
    std::wstring WideText() const { return comkit::ToWide(text); }

    virtual void RepaintState() = 0;
    virtual int LeaveState() const = 0;
    virtual VARIANT_BOOL DoubleClickFlag() const = 0;

    // The mouse messages both outputs answer alike; true when handled.
    bool OnMouse(UINT msg, WPARAM, LPARAM)
    {
        // Handled messages do not reach the switch in the derived WindowProc. Callbacks may run
        // arbitrary parent code, so WindowProc holds a reference to the output before it calls
        // this.
        switch (msg) {
        case WM_MOUSEMOVE:
            if (!tracking) {
                skinctl::TrackMouse(m_hWnd, 0);
                tracking = true;
            }
            // Set on each move because the message is reported as handled and does not go on to
            // DefWindowProcA.
            SetCursor(cursor);
            return true;
        case WM_MOUSEHOVER: {
            // Windows ends hover tracking once it has delivered WM_MOUSEHOVER. Asking again makes
            // the message repeat while the mouse rests, and those repeats are what let the details
            // delay run out below.
            skinctl::TrackMouse(m_hWnd, 0);
            // Only a clickable output lights up; the state test spares a repaint on each repeated
            // hover.
            if (supportClick && state != 1) {
                state = 1;
                RepaintState();
            }
            if (hoverStart == 0) hoverStart = GetTickCount();
            if (details) details->show();
            // A local copy, so that a SetParent call made from inside OnMouseHover does not change
            // which object gets OnShowDetails.
            pm::CInterfacePtr<Parent> p = parent;
            if (p) {
                p->OnMouseHover(self);
                // Details is tested after OnMouseHover, since the parent may hand a window over
                // during that call. With a delay of 1000 and hoverStart 5000, a hover at tick 5400
                // does nothing, while one at 6010 gives 1010 > 1000 and asks for details. The
                // subtraction is unsigned, so a wrapping tick count still gives the right
                // distance.
                if (!details && int(GetTickCount() - hoverStart) > DetailsDelay()) p->OnShowDetails(self);
            }
            return true;
        }
        case WM_MOUSELEAVE: {
            // Leaving ends the tracking as well, so the next move has to request it again;
            // clearing hoverStart makes the details delay start from the beginning on the next
            // visit.
            tracking = false;
            hoverStart = 0;
            int s = LeaveState();
            // The state is stored before RepaintState because painting reads it through Element().
            // An output that never lit up has nothing to repaint.
            if (s != state) {
                state = s;
                RepaintState();
            }
            // Only faded, not dropped: the pointer stays until OnCloseDetailsWnd or Close, so
            // returning in the meantime shows the same window again.
            if (details) details->Fade();
            pm::CInterfacePtr<Parent> p = parent;
            if (p) p->OnMouseLeave(self);
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            pm::CInterfacePtr<Parent> p = parent;
            // Reported on the press, whether or not supportClick is set. Where the window class
            // has CS_DBLCLKS, a double click arrives as two calls: first with VARIANT_FALSE, then
            // with the flag from DoubleClickFlag.
            if (p) p->OnClick(self, msg == WM_LBUTTONDBLCLK ? DoubleClickFlag() : VARIANT_FALSE);
            return true;
        }
        }
        return false;
    }
    // Without settings the delay is 0, so details are asked for as soon as a hover arrives at a
    // later tick than the first one.
    int DetailsDelay() const
    {
        INT v = 0;
        if (settings) settings->GetInt(DETAILS_SHOW_DELAY, &v);
        return v;
    }
    // Replaces any window held before. Registering the output as its parent is what brings
    // OnCloseDetailsWnd back here, where the pointer is dropped.
    void TakeoverDetails(IUnknown* object, IDetailsWndParent* me)
    {
        details = pm::CInterfacePtr<IDetailsWnd>::Query(object);
        if (details) details->RegisterParent(me);
    }
};

// ---------------------------------------------------------------- text output

class CTextOutputImpl;

// The window of the text output. It paints straight from the text and the skin element each time,
// so a change of either needs no more than an invalidation.
class CTextWindow : public COutputWindow<ITextOutputParent, ITextOutput> {
public:
    // The same object as self, but with its concrete type, needed to reach Site() and the IControl
    // side when the background is drawn.
    CTextOutputImpl* owner = nullptr;
    bool wrap = false;

    void RepaintState() override { pm::InvalidateControl(m_hWnd, nullptr, TRUE); }
    // The resting state is worked out from the window and is not a fixed 0, unlike the marquee's.
    int LeaveState() const override { return pm::GetDefaultSkinState(m_hWnd); }
    VARIANT_BOOL DoubleClickFlag() const override { return VARIANT_TRUE; }
    void Draw(HDC dc);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// Owns its window object, which exists from Init2 on. Before that the setters do nothing and
// return S_OK, the getters answer defaults, and Create fails; so the order is Init or Init2, then
// Create.
class CTextOutputImpl : public skinctl::IdentifiedControl<ITextOutput, CTextOutputImpl>,
                        public comkit::Dispatch<IDetailsWndParent>,
                        public skinctl::ControlPart<CTextOutputImpl> {
public:
    // A query for IDispatch leads to the ITextOutput side; the IDetailsWndParent side is reached
    // only through its own interface.
    COMKIT_BEGIN_MAP(CTextOutputImpl)
    COMKIT_INTERFACE(ITextOutput)
    COMKIT_INTERFACE_AS(IDispatch, ITextOutput)
    COMKIT_INTERFACE(IDetailsWndParent)
    COMKIT_INTERFACE(IControl)
    COMKIT_END_MAP()

    CTextOutputImpl() : skinctl::ControlPart<CTextOutputImpl>(L"textoutput") {}
    // Null until Init2 has made the window object that stores the number.
    int* IdentifierSlot() { return m_window ? &m_window->identifier : nullptr; }
    IControlSite* Site() const { return m_site; }

    STDMETHODIMP Init(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, VARIANT_BOOL click) override
    {
        // An output set up without an identifier carries -1.
        return Init2(settings, skins, parent, click, -1);
    }
    STDMETHODIMP Init2(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, VARIANT_BOOL click,
                       INT identifier) override
    {
        return comkit::GuardedVoid([&] {
            // Filled completely before it replaces m_window: if Setup throws, the previous window
            // object stays in place.
            std::unique_ptr<CTextWindow> w(new CTextWindow);
            w->owner = this;
            w->Setup(this, Identity(), settings, skins, parent, click, identifier);
            m_window = std::move(w);
        });
    }
    STDMETHODIMP Create(INT hwndParent, VARIANT_BOOL visible) override
    {
        if (!m_window) return E_FAIL;
        skinctl::RegisterControlClass<CTextWindow>(kTextClass, CS_GLOBALCLASS | CS_DBLCLKS, false);
        HWND parent = HWND(LONG_PTR(hwndParent));
        // The new window covers the parent's whole client area; the marquee starts empty instead
        // and waits to be sized.
        RECT rc = {0, 0, 0, 0};
        GetClientRect(parent, &rc);
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (pm::IsTrue(visible) ? WS_VISIBLE : 0);
        HWND w = m_window->CreateEx(0, kTextClass, "", style, 0, 0, rc.right, rc.bottom, parent, nullptr);
        if (!w) return E_FAIL;
        // Needs the window handle, so it can only follow CreateEx; messages sent during creation
        // still see state 0.
        m_window->state = pm::GetDefaultSkinState(w);
        return S_OK;
    }
    STDMETHODIMP Close() override
    {
        // Only the details window is let go; the output keeps its own window, text and settings.
        if (m_window) m_window->details.reset();
        return S_OK;
    }
    STDMETHODIMP SetText(BSTR text) override
    {
        if (!m_window) return S_OK;
        return comkit::GuardedVoid([&] {
            std::string t = comkit::ToAnsi(text);
            // Setting the same text again causes neither a repaint nor a new layout. The
            // comparison is made after the conversion to ANSI.
            const bool changed = t != m_window->text;
            if (changed) pm::InvalidateControl(Hwnd(), nullptr, TRUE);
            m_window->text = t;
            // Comes after the new text is stored, because whoever lays out the controls may ask
            // for the fitting size during this call and must get that of the new text.
            if (changed) NotifyLayoutChanged();
        });
    }
    STDMETHODIMP SetSkinElement(INT item) override
    {
        // Takes effect at the next paint; nothing is invalidated here.
        if (m_window) m_window->skinItem = item;
        return S_OK;
    }
    STDMETHODIMP GetSkinElement(INT* item) override
    {
        if (!item) return E_POINTER;
        *item = m_window ? m_window->skinItem : kPanelItem;
        return S_OK;
    }
    STDMETHODIMP GetFitHeight(INT* height) override
    {
        RECT rc = {0, 0, 0, 0};
        // The current client width serves as the width to wrap at; it is 0 while there is no
        // window. A null height is rejected by GetFitHeightEx.
        if (Hwnd()) GetClientRect(Hwnd(), &rc);
        return GetFitHeightEx(rc.right, height);
    }
    STDMETHODIMP TakeoverDetails(IUnknown* details) override
    {
        if (m_window) m_window->TakeoverDetails(details, static_cast<IDetailsWndParent*>(this));
        return S_OK;
    }
    STDMETHODIMP SetWrap(VARIANT_BOOL wrap) override
    {
        if (!m_window) return S_OK;
        bool w = pm::IsTrue(wrap);
        const bool changed = w != m_window->wrap;
        if (changed) pm::InvalidateControl(Hwnd(), nullptr, TRUE);
        m_window->wrap = w;
        // Wrapping changes the height that GetFitHeightEx reports, so the layout is told once the
        // new mode is stored.
        if (changed) NotifyLayoutChanged();
        return S_OK;
    }
    STDMETHODIMP GetWrap(VARIANT_BOOL* wrap) override
    {
        if (!wrap) return E_POINTER;
        *wrap = pm::ToVariantBool(m_window && m_window->wrap);
        return S_OK;
    }
    STDMETHODIMP GetText(BSTR* text) override
    {
        if (!text) return E_POINTER;
        *text = comkit::AllocBstr(m_window ? m_window->text : std::string());
        return S_OK;
    }
    STDMETHODIMP GetFitHeightEx(INT width, INT* height) override
    {
        if (!height) return E_POINTER;
        *height = 0;
        // Without a skin there is no font to measure with; the height stays at the 0 set above.
        if (!m_window || !m_window->skins) return S_OK;
        return comkit::GuardedVoid([&] {
            // The width matters only for wrapped text; a single line has the same height at any
            // width.
            if (m_window->wrap)
                *height = m_window->Element().GetTextHeight(Measured(), width);
            else
                *height = m_window->Element().GetTextSize(Measured()).cy;
        });
    }
    STDMETHODIMP SetParent(IUnknown* parent) override
    {
        // The old parent is replaced even when the new object lacks the callback interface, which
        // then leaves the output without a parent.
        if (m_window) m_window->parent = pm::CInterfacePtr<ITextOutputParent>::Query(parent);
        return S_OK;
    }
    STDMETHODIMP SetSupportClick(VARIANT_BOOL click) override
    {
        // Decides whether hovering changes the skin state; the cursor remains the one chosen in
        // Setup.
        if (m_window) m_window->supportClick = pm::IsTrue(click);
        return S_OK;
    }

    // IDetailsWndParent
    STDMETHODIMP OnCreateDetailsWnd(IDetailsWnd*) override { return S_OK; }
    STDMETHODIMP OnCloseDetailsWnd(IDetailsWnd*) override
    {
        // With the pointer gone, the next hover past the delay asks the parent for a new details
        // window.
        if (m_window) m_window->details.reset();
        return S_OK;
    }

    // IControl
    STDMETHODIMP GetFitSize(SIZE* size) override
    {
        if (!size) return E_POINTER;
        *size = SIZE{0, 0};
        if (!m_window || !m_window->skins) return S_OK;
        // The size of the text on one line, even when wrapping is on; GetFitHeightEx is the call
        // that respects the wrap width.
        return comkit::GuardedVoid([&] { *size = m_window->Element().GetTextSize(Measured()); });
    }

    HWND Hwnd() const { return m_window ? m_window->m_hWnd : nullptr; }

private:
    // An empty text measures as "X".
    std::string Measured() const { return m_window->text.empty() ? std::string("X") : m_window->text; }

    std::unique_ptr<CTextWindow> m_window;
};

// Draws from back to front: background, outline, then text. WM_PAINT and WM_PRINTCLIENT share it,
// so a printed window looks like a painted one.
void CTextWindow::Draw(HDC dc)
{
    pm::CInterfacePtr<IGraphics> g = skinctl::GraphicsFor(dc);
    if (!g || !skins) return;
    RECT rc = ClientRect();
    pm::CSkinElementPtr e = Element();
    // A hollow element has no fill of its own, so what lies behind must be drawn by someone else:
    // the control site if there is one, otherwise the parent.
    if (e.IsHollow()) {
        if (owner->Site())
            owner->Site()->OnDrawBackground(static_cast<IControl*>(owner), g);
        else if (parent)
            parent->OnDrawBackground(self, g);
    } else {
        e.FillEx(g, rc, rc);
    }
    e.Outline(g, rc);
    if (wrap)
        e.DrawMultilineText(g, rc, text, false);
    else
        e.DrawText(g, rc, text);
}

LRESULT CTextWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A callback may drop the last outside reference to the output, and its destructor deletes
    // this window object too. Holding one here keeps both alive until the message is done.
    comkit::ComPtr<IUnknown> hold(static_cast<ITextOutput*>(owner));
    if (OnMouse(msg, wParam, lParam)) return 0;
    switch (msg) {
    case WM_PAINT:
        PaintBuffered(m_hWnd, [&](HDC dc, const RECT&) { Draw(dc); });
        return 0;
    case WM_PRINTCLIENT:
        Draw(HDC(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased, since Draw covers it; a separate erase would flicker
        // before the buffered picture arrives.
        return 1;
    case WM_SIZE:
        // Centred text moves when the width changes, so the whole area must be repainted and not
        // just the strip a resize uncovers.
        if (skins && Element().GetAlign() == alignCenter) pm::InvalidateControl(m_hWnd, nullptr, TRUE);
        return 0;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------- marquee output

class CMarqueeOutputImpl;

// The window of the marquee. Text and skin element are baked into a bitmap by Render, so a change
// of text, element or width needs a new bitmap; the timer only moves offset and blits.
class CMarqueeWindow : public COutputWindow<IMarqueeOutputParent, IMarqueeOutput> {
public:
    ~CMarqueeWindow() override { FreeBitmap(); }
    HBITMAP bitmap = nullptr;
    // Includes the empty margins, so for a scrolling text it is wider than the text by two client
    // widths.
    SIZE bitmapSize = {0, 0};
    int renderedWidth = 0;  // the client width the bitmap was made for
    // The bitmap column shown at the window's left edge; raising it moves the text to the left.
    int offset = 0;
    // Pixels added to offset on each timer tick.
    int step = 3;
    int frequency = 0;  // 0 until SetSpeed

    void RepaintState() override { InvalidateRect(m_hWnd, nullptr, TRUE); }
    int LeaveState() const override { return 0; }
    // The class has no double clicks; a press is all a marquee reports.
    VARIANT_BOOL DoubleClickFlag() const override { return VARIANT_TRUE; }
    // GDI does not delete a bitmap that is selected into a device context, so Render and Paint
    // both select the old object back before they finish.
    void FreeBitmap()
    {
        if (bitmap) DeleteObject(bitmap);
        bitmap = nullptr;
        bitmapSize = SIZE{0, 0};
    }
    // Without a window the call does nothing, so Create calls it again and a SetSpeed made earlier
    // is not lost. The old timer is killed first, which is how a frequency of 0 stops the
    // scrolling. The frequency is the interval in milliseconds: 50 with a step of 3 gives 20
    // ticks, or 60 pixels, a second.
    void StartTimer()
    {
        if (!m_hWnd) return;
        KillTimer(m_hWnd, 1);
        if (frequency > 0) SetTimer(m_hWnd, 1, UINT(frequency), nullptr);
    }
    void Render();
    void Paint(HDC dc);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

class CMarqueeOutputImpl : public skinctl::IdentifiedControl<IMarqueeOutput, CMarqueeOutputImpl>,
                           public comkit::Dispatch<IDetailsWndParent>,
                           public skinctl::ControlPart<CMarqueeOutputImpl> {
public:
    COMKIT_BEGIN_MAP(CMarqueeOutputImpl)
    COMKIT_INTERFACE(IMarqueeOutput)
    COMKIT_INTERFACE_AS(IDispatch, IMarqueeOutput)
    COMKIT_INTERFACE(IDetailsWndParent)
    COMKIT_INTERFACE(IControl)
    COMKIT_END_MAP()

    CMarqueeOutputImpl() : skinctl::ControlPart<CMarqueeOutputImpl>(L"marquee") {}
    int* IdentifierSlot() { return m_window ? &m_window->identifier : nullptr; }

    STDMETHODIMP Init(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, VARIANT_BOOL click) override
    {
        return Init2(settings, skins, parent, click, -1);
    }
    STDMETHODIMP Init2(IGlobalSettings* settings, ISkinManager* skins, IUnknown* parent, VARIANT_BOOL click,
                       INT identifier) override
    {
        return comkit::GuardedVoid([&] {
            std::unique_ptr<CMarqueeWindow> w(new CMarqueeWindow);
            w->Setup(this, Identity(), settings, skins, parent, click, identifier);
            m_window = std::move(w);
        });
    }
    STDMETHODIMP Create(INT hwndParent, VARIANT_BOOL visible) override
    {
        if (!m_window) return E_FAIL;
        skinctl::RegisterControlClass<CMarqueeWindow>(kMarqueeClass, CS_GLOBALCLASS, false);
        DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (pm::IsTrue(visible) ? WS_VISIBLE : 0);
        // Created with no size, so the Render in WM_CREATE finds an empty client area and returns;
        // the bitmap is made once WM_SIZE brings a real width.
        HWND w = m_window->CreateEx(0, kMarqueeClass, "", style, 0, 0, 0, 0, HWND(LONG_PTR(hwndParent)), nullptr);
        if (!w) return E_FAIL;
        m_window->StartTimer();
        return S_OK;
    }
    STDMETHODIMP Close() override
    {
        if (m_window) m_window->details.reset();
        return S_OK;
    }
    STDMETHODIMP SetText(BSTR text) override
    {
        if (!m_window) return S_OK;
        return comkit::GuardedVoid([&] {
            std::string t = comkit::ToAnsi(text);
            // Leaves only the lambda. An unchanged text keeps its bitmap and its place, whereas
            // Render would send the scrolling back to the start.
            if (t == m_window->text) return;
            m_window->text = t;
            m_window->Render();
            if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
        });
    }
    STDMETHODIMP SetSkinElement(INT item) override
    {
        if (!m_window) return S_OK;
        return comkit::GuardedVoid([&] {
            m_window->skinItem = item;
            // The element's look is part of the bitmap, so a repaint alone would still show the
            // old one.
            m_window->Render();
            if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
        });
    }
    STDMETHODIMP GetSkinElement(INT* item) override
    {
        if (!item) return E_POINTER;
        *item = m_window ? m_window->skinItem : kPanelItem;
        return S_OK;
    }
    STDMETHODIMP GetFitHeight(INT* height) override
    {
        if (!height) return E_POINTER;
        *height = 0;
        if (!m_window || !m_window->skins) return S_OK;
        // Measures the text as it is; an empty one is not replaced by "X" as in the text output.
        return comkit::GuardedVoid(
            [&] { *height = barmath::MarqueeFitHeight(m_window->Element().GetTextSize(m_window->text).cy); });
    }
    STDMETHODIMP SetSpeed(INT frequency, INT delta) override
    {
        if (!m_window) return S_OK;
        m_window->step = delta;
        m_window->frequency = frequency;
        m_window->StartTimer();
        return S_OK;
    }
    STDMETHODIMP TakeoverDetails(IUnknown* details) override
    {
        if (m_window) m_window->TakeoverDetails(details, static_cast<IDetailsWndParent*>(this));
        return S_OK;
    }
    STDMETHODIMP SetParent(IUnknown* parent) override
    {
        // The one slot of IMarqueeOutput::SetParent and IControl::SetParent: a
        // callback object becomes the parent, a control site the site.
        if (!m_window) return S_OK;
        // Each pointer changes only if the object offers its interface: one with both sets both,
        // one with neither leaves the old parent and site in place.
        if (auto p = pm::CInterfacePtr<IMarqueeOutputParent>::Query(parent)) m_window->parent = p;
        if (auto site = pm::CInterfacePtr<IControlSite>::Query(parent)) m_window->site = site;
        return S_OK;
    }
    STDMETHODIMP SetSupportClick(VARIANT_BOOL click) override
    {
        if (m_window) m_window->supportClick = pm::IsTrue(click);
        return S_OK;
    }

    // IDetailsWndParent
    STDMETHODIMP OnCreateDetailsWnd(IDetailsWnd*) override { return S_OK; }
    STDMETHODIMP OnCloseDetailsWnd(IDetailsWnd*) override
    {
        if (m_window) m_window->details.reset();
        return S_OK;
    }

    // IControl
    STDMETHODIMP Invalidate() override
    {
        if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
        return S_OK;
    }
    // The marquee is one line at any width, so the width is ignored.
    STDMETHODIMP GetFitHeightEx(INT, INT* height) override { return GetFitHeight(height); }
    STDMETHODIMP GetFitSize(SIZE* size) override
    {
        if (!size) return E_POINTER;
        *size = SIZE{0, 0};
        if (!m_window || !m_window->skins) return S_OK;
        return comkit::GuardedVoid([&] { *size = m_window->Element().GetTextSize(m_window->text); });
    }

    // The bitmap's width and the scroll offset, for tests and the paint.
    CMarqueeWindow* Window() const { return m_window.get(); }

    HWND Hwnd() const { return m_window ? m_window->m_hWnd : nullptr; }

private:
    std::unique_ptr<CMarqueeWindow> m_window;
};

// The text is rendered once into a bitmap with a whole client width of empty
// space on both sides when it is wider than the window; scrolling only blits.
void CMarqueeWindow::Render()
{
    // This and the other early returns leave the former bitmap and offset untouched.
    if (!m_hWnd || !skins) return;
    RECT rc = ClientRect();
    const int cw = rc.right, ch = rc.bottom;
    if (cw <= 0 || ch <= 0) return;
    pm::CSkinElementPtr e = Element();
    SIZE text = e.GetTextSize(this->text);
    int margin = 0, bw = cw;
    // A text of 300 in a window of 100 gets a margin of 100 and a bitmap of 300 + 200 = 500. A
    // text of 60 gets no margin and a bitmap of 100, as wide as the window, which is how WM_TIMER
    // knows not to scroll.
    if (text.cx > cw) {
        margin = cw;
        bw = text.cx + 2 * cw;
    }
    int bh = std::max<int>(text.cy, ch);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bw;
    // A negative height makes a top-down bitmap, with row 0 at the top.
    bi.bmiHeader.biHeight = -bh;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP made = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!made) return;
    // The old bitmap goes only after the new one exists, so a failed creation leaves something to
    // paint.
    FreeBitmap();
    bitmap = made;
    bitmapSize = SIZE{bw, bh};
    renderedWidth = cw;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    {
        // The inner block releases the graphics object before the bitmap is selected out and its
        // device context deleted; the graphics must not outlive the context it draws on.
        pm::CInterfacePtr<IGraphics> g = skinctl::GraphicsFor(dc);
        if (g) {
            Gdiplus::Graphics* gdi = pm::GetGdiGraphics(g);
            // The text output has its parent draw behind a hollow element; here the whole bitmap,
            // margins included, is filled with the element's fill colour.
            if (e.IsHollow() && gdi) {
                Gdiplus::SolidBrush brush{Gdiplus::Color(e.GetFillColor())};
                gdi->FillRectangle(&brush, 0, 0, bw, bh);
            }
            // The part between the margins, exactly as wide as a scrolling text: in the example
            // above from 100 to 400.
            RECT r = {margin, 0, bw - margin, ch};
            e.DrawRect(g, r, nullptr, 0);
            e.DrawText(g, r, this->text);
        }
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    // At offset 0 the window shows only the left margin, so a scrolling text enters from the right
    // edge.
    offset = 0;
}

void CMarqueeWindow::Paint(HDC dc)
{
    // Makes up for a bitmap that could not be made earlier; if it fails again, nothing is drawn.
    if (!bitmap) Render();
    if (!bitmap) return;
    RECT rc = ClientRect();
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, offset, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

LRESULT CMarqueeWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Keeps the output, and with it this window object, alive while callbacks run.
    comkit::ComPtr<IUnknown> hold(identity);
    if (OnMouse(msg, wParam, lParam)) return 0;
    if (skinctl::PaintMessage(m_hWnd, msg, wParam, [&](HDC dc) { Paint(dc); })) return 0;
    switch (msg) {
    case WM_CREATE:
        Render();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER: {
        RECT rc = ClientRect();
        // A hidden window does not advance, and a bitmap no wider than the window has nothing to
        // scroll.
        if (!IsWindowVisible(m_hWnd) || !bitmap || rc.right >= bitmapSize.cx) return 0;
        offset += step;
        InvalidateRect(m_hWnd, nullptr, TRUE);
        // Paints at once, so the new offset reaches the screen before the next line may reset it.
        UpdateWindow(m_hWnd);
        // With a bitmap of 500, a window of 100 and a step of 3, offset 399 leaves 101 columns and
        // goes on; 402 leaves 98 and returns to 0. The text ends at column 400, so the window is
        // blank both before and after the jump and the restart is not seen.
        if (bitmapSize.cx - offset < rc.right) offset = 0;
        return 0;
    }
    case WM_SIZE: {
        // A new width needs a new bitmap: its margins are one client width each.
        int width = LOWORD(lParam);
        if (!bitmap || width != renderedWidth) {
            Render();
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        if (skins && Element().GetAlign() == alignCenter) InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    }
    case WM_DESTROY:
        KillTimer(m_hWnd, 1);
        return 0;
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

}  // namespace

namespace skinctl {

// Both functions give an output without a window; the caller goes on with Init or Init2 and then
// Create.
HRESULT CreateTextOutput(ITextOutput** out) { return comkit::CreateInstance<CTextOutputImpl>(out); }
HRESULT CreateMarqueeOutput(IMarqueeOutput** out) { return comkit::CreateInstance<CMarqueeOutputImpl>(out); }

// For tests: the marquee's bitmap width and scroll offset (0, 0 without one).
void MarqueeScrollState(IMarqueeOutput* marquee, int* bitmapWidth, int* offset)
{
    *bitmapWidth = 0;
    *offset = 0;
    // A null pointer or a marquee of another class gives null here, and the zeros set above stand.
    auto* impl = dynamic_cast<CMarqueeOutputImpl*>(marquee);
    if (!impl || !impl->Window()) return;
    *bitmapWidth = impl->Window()->bitmap ? int(impl->Window()->bitmapSize.cx) : 0;
    *offset = impl->Window()->offset;
}

}  // namespace skinctl
