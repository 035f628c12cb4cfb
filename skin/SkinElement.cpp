/*
 * Puts the parts of a skin's look (outline, fill and text) behind COM interfaces. The read-only
 * element draws and measures by passing calls on to the parts in its ElementData, along with the
 * image folder and settings they need. The editable element works on its own copies, so its
 * setters leave the skin alone; it refuses to draw or measure. RebuildParts goes the other way: it
 * reads an element through its getters and builds fresh parts from the answers, whichever class
 * stands behind the interface.
 */
#include "SkinElement.h"
#include <comkit/comkit.h>
#include <algorithm>

using namespace Gdiplus;

namespace skin {

namespace {

// Takes only -1, the value of VARIANT_TRUE, as true; a plain BOOL of 1 counts as false.
bool IsTrue(BOOL v) { return v == -1; }

// The wrapper hands over the address of its GDI+ object as an INT. The pointer is borrowed, so
// nothing here deletes it, and callers must test for null, which stands for a missing wrapper or a
// failed Get.
Graphics* GraphicsOf(IGraphics* g)
{
    if (!g) return nullptr;
    INT p = 0;
    if (FAILED(g->Get(&p))) return nullptr;
    return reinterpret_cast<Graphics*>(p);
}

// SysStringLen keeps any NUL inside the string; a null BSTR is a valid empty string in COM and
// becomes one here.
std::wstring Wide(BSTR s) { return s ? std::wstring(s, SysStringLen(s)) : std::wstring(); }

}  // namespace

// Turns the stored colour, red in the low byte, into an opaque GDI+ colour with blue in the low
// byte: 0x00112233 gives 0x330000, 0x2200 and 0x11, so 0xFF332211. A stored -1 means no colour;
// set then stays false, and the returned 0 must not be used as a colour.
DWORD UndockedTextColor(IGlobalSettings* settings, bool& set)
{
    set = false;
    if (!settings) return 0;
    INT v = -1;
    if (FAILED(settings->GetInt(UNDOCKED_TEXT_COLOR, &v)) || v == -1) return 0;
    set = true;
    DWORD c = DWORD(v);
    return 0xFF000000 | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// ------------------------------------------------------------------ read-only element

class CSkinElementImpl : public comkit::Dispatch<ISkinElement> {
public:
    COMKIT_BEGIN_MAP(CSkinElementImpl)
    COMKIT_INTERFACE(ISkinElement)
    COMKIT_INTERFACE_AS(IDispatch, ISkinElement)
    COMKIT_END_MAP()

    explicit CSkinElementImpl(const ElementData& d) : m(d)
    {
        // Copying ElementData copies the raw settings pointer without counting it, so this object
        // takes its own reference, which the destructor gives back. Without it the settings could
        // go away while DrawText still passes them on.
        if (m.settings) m.settings->AddRef();
    }
    ~CSkinElementImpl()
    {
        if (m.settings) m.settings->Release();
    }

    STDMETHODIMP DrawText(IGraphics* graphics, RECT* rect, BSTR text, INT* tabs, INT tabsCount,
                          BOOL rightToLeft) override
    {
        Graphics* g = GraphicsOf(graphics);
        if (!g || !rect) return E_INVALIDARG;
        // The count is only a claim about the array: no stops without one, and
        // never more than a line of text can use.
        const int count = tabs ? std::min(std::max(tabsCount, 0), kMaxTabStops) : 0;
        return comkit::Guarded([&] {
            return m.parts.text->DrawText(*g, *rect, text ? text : L"", tabs, count, IsTrue(rightToLeft), m.undocked,
                                          m.settings);
        });
    }
    STDMETHODIMP DrawMultilineText(IGraphics* graphics, RECT* rect, BSTR text, BOOL rightToLeft) override
    {
        Graphics* g = GraphicsOf(graphics);
        if (!g || !rect) return E_INVALIDARG;
        return comkit::Guarded([&] {
            return m.parts.text->DrawMultilineText(*g, *rect, text ? text : L"", IsTrue(rightToLeft), m.undocked,
                                                   m.settings);
        });
    }
    STDMETHODIMP DrawRect(IGraphics* graphics, RECT* rect, IUnknown* panelParent, INT cookie) override
    {
        Graphics* g = GraphicsOf(graphics);
        // A missing graphics or rectangle counts as nothing to draw, not as an error; the text
        // drawing calls and Fill return E_INVALIDARG instead.
        if (!g || !rect) return S_OK;
        return comkit::GuardedVoid([&] { DrawRectUnguarded(*g, graphics, *rect, panelParent, cookie); });
    }
    void DrawRectUnguarded(Graphics& gr, IGraphics* graphics, RECT& r, IUnknown* panelParent, INT cookie)
    {
        Graphics* g = &gr;
        RECT* rect = &r;
        // A hollow fill paints nothing of its own, so the panel parent is asked to draw its
        // background there. Without a parent that offers IPanelParent, only the outline is drawn.
        if (m.parts.fill->IsHollow()) {
            IPanelParent* parent = nullptr;
            if (panelParent && SUCCEEDED(panelParent->QueryInterface(IID_IPanelParent, (void**)&parent)) && parent) {
                parent->DrawBackground(graphics, cookie, rect);
                parent->Release();
            }
        } else {
            // The same rectangle serves as skin area and target here; Fill lets the caller give
            // them separately.
            m.parts.fill->Draw(m.imageFolder, *g, *rect, *rect);
        }
        // Drawn last so that the fill cannot cover it.
        m.parts.outline->Draw(*g, *rect);
    }
    STDMETHODIMP Fill(IGraphics* graphics, RECT* skinRect, RECT* targetRect) override
    {
        Graphics* g = GraphicsOf(graphics);
        if (!g || !skinRect || !targetRect) return E_INVALIDARG;
        return comkit::Guarded([&] { return m.parts.fill->Draw(m.imageFolder, *g, *skinRect, *targetRect); });
    }
    STDMETHODIMP Outline(IGraphics* graphics, RECT* rect) override
    {
        Graphics* g = GraphicsOf(graphics);
        if (g && rect) m.parts.outline->Draw(*g, *rect);
        return S_OK;
    }
    STDMETHODIMP GetAlign(ETextAlign* v) override { return Int(v, [&](int* p) { return m.parts.text->GetAlign(p); }); }
    STDMETHODIMP GetOutlineColor(ULONG* v) override
    {
        if (!v) return E_POINTER;
        *v = m.parts.outline->color;
        return S_OK;
    }
    STDMETHODIMP GetFillColor(ULONG* v) override
    {
        if (!v) return E_POINTER;
        *v = 0;
        DWORD c = 0;
        HRESULT hr = m.parts.fill->GetFillColor(&c);
        *v = c;
        return hr;
    }
    STDMETHODIMP GetFillColor2(ULONG* v) override
    {
        if (!v) return E_POINTER;
        *v = 0;
        DWORD c = 0;
        HRESULT hr = m.parts.fill->GetFillColor2(&c);
        *v = c;
        return hr;
    }
    STDMETHODIMP IsHollow(VARIANT_BOOL* v) override
    {
        if (!v) return E_POINTER;
        *v = m.parts.fill->IsHollow() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP GetMetrics(BSTR name, INT* value) override
    {
        if (!value) return E_POINTER;
        *value = 0;
        // GetMetrics, GetSize and GetPoint read one table of number pairs. For an entry (4, 7)
        // this returns 4 and drops the 7, GetSize gives 4 by 7, and GetPoint gives x 4, y 7.
        const std::pair<int, int>* p = Metric(name);
        if (!p) return E_FAIL;
        *value = p->first;
        return S_OK;
    }
    STDMETHODIMP GetSize(BSTR name, SIZE* size) override
    {
        if (!size) return E_POINTER;
        *size = SIZE{0, 0};
        const std::pair<int, int>* p = Metric(name);
        if (!p) return E_FAIL;
        *size = SIZE{p->first, p->second};
        return S_OK;
    }
    STDMETHODIMP GetPoint(BSTR name, POINT* point) override
    {
        if (!point) return E_POINTER;
        *point = POINT{0, 0};
        const std::pair<int, int>* p = Metric(name);
        if (!p) return E_FAIL;
        *point = POINT{p->first, p->second};
        return S_OK;
    }
    STDMETHODIMP GetImageSize(SIZE* size) override
    {
        if (!size) return E_POINTER;
        *size = SIZE{0, 0};
        return m.parts.fill->GetImageSize(m.imageFolder, size);
    }
    STDMETHODIMP GetImagePath(BSTR* path) override
    {
        if (!path) return E_POINTER;
        *path = nullptr;
        return m.parts.fill->GetImagePath(m.imageFolder, path);
    }
    STDMETHODIMP GetFontFamily(BSTR* family) override
    {
        if (!family) return E_POINTER;
        *family = nullptr;
        return m.parts.text->GetFontFamily(family);
    }
    STDMETHODIMP GetFontSize(INT* v) override
    {
        if (!v) return E_POINTER;
        *v = 0;
        return m.parts.text->GetFontSize(v);
    }
    STDMETHODIMP GetFontStyle(EFontStyle* v) override
    {
        return Int(v, [&](int* p) { return m.parts.text->GetFontStyle(p); });
    }
    STDMETHODIMP GetLogFont(PMLOGFONT* lf) override
    {
        if (!lf) return E_POINTER;
        LOGFONTA l = {};
        HRESULT hr = m.parts.text->GetLogFont(m.measure, &l);
        // The memcpy needs both structures to have the same layout; this stops the build if their
        // sizes ever differ.
        static_assert(sizeof(PMLOGFONT) == sizeof(LOGFONTA), "PMLOGFONT mirrors LOGFONTA");
        memcpy(lf, &l, sizeof l);
        return hr;
    }
    STDMETHODIMP GetTextColor(ULONG* v) override
    {
        if (!v) return E_POINTER;
        DWORD c = 0;
        // This is the element's own colour: m.undocked, which the text drawing calls pass along,
        // plays no part in it.
        m.parts.text->GetTextColor(&c);
        *v = c;
        return S_OK;
    }
    STDMETHODIMP GetFontHeight(INT* v) override
    {
        if (!v) return E_POINTER;
        *v = 0;
        // The caller gives no graphics, so font heights and text sizes are measured with the
        // element's own m.measure.
        return m.parts.text->GetFontHeight(m.measure, v);
    }
    STDMETHODIMP GetTextSize(BSTR text, SIZE* size) override
    {
        if (!size) return E_POINTER;
        *size = SIZE{0, 0};
        return comkit::Guarded([&] { return m.parts.text->GetTextSize(m.measure, text ? text : L"", size); });
    }
    STDMETHODIMP GetTextMargin(RECT* margins) override
    {
        if (!margins) return E_POINTER;
        return m.parts.text->GetTextMargin(margins);
    }
    STDMETHODIMP GetTextHeight(BSTR text, INT width, INT* height) override
    {
        if (!height) return E_POINTER;
        *height = 0;
        return comkit::Guarded(
            [&] { return m.parts.text->GetTextHeight(m.measure, text ? text : L"", width, height); });
    }
    STDMETHODIMP GetVAlign(ETextVAlign* v) override
    {
        return Int(v, [&](int* p) { return m.parts.text->GetVAlign(p); });
    }
    STDMETHODIMP GetOutlineStyle(EOutlineStyle* v) override
    {
        if (!v) return E_POINTER;
        *v = EOutlineStyle(m.parts.outline->style);
        return S_OK;
    }
    STDMETHODIMP GetOutlineWidth(INT* v) override
    {
        if (!v) return E_POINTER;
        *v = m.parts.outline->width;
        return S_OK;
    }
    STDMETHODIMP GetFillStyle(EFillStyle* v) override
    {
        if (!v) return E_POINTER;
        *v = EFillStyle(m.parts.fill->GetFillStyle());
        return S_OK;
    }
    STDMETHODIMP GetImageMargins(INT* l, INT* t, INT* r, INT* b) override
    {
        for (INT* p : {l, t, r, b})
            if (p) *p = 0;
        return m.parts.fill->GetImageMargins(l, t, r, b);
    }
    // No other method here tests this flag, so an element that is not defined still draws and
    // answers with the parts it was given.
    STDMETHODIMP IsDefined(VARIANT_BOOL* v) override
    {
        if (!v) return E_POINTER;
        *v = m.defined ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

private:
    // Bridges the enum outputs of the interface to parts that write plain ints. The value is
    // stored even when get fails, and is then 0 unless get wrote one.
    template <class E, class F>
    static HRESULT Int(E* out, F get)
    {
        if (!out) return E_POINTER;
        *out = E(0);
        int v = 0;
        HRESULT hr = get(&v);
        *out = E(v);
        return hr;
    }
    const std::pair<int, int>* Metric(BSTR name) const
    {
        // Null covers both a missing table and an unknown name, and callers answer both with
        // E_FAIL and zeroed output. The pointer leads into the map, so it holds only while that
        // entry stays.
        if (!m.metrics) return nullptr;
        auto it = m.metrics->find(Wide(name));
        return it == m.metrics->end() ? nullptr : &it->second;
    }

    ElementData m;
};

// ------------------------------------------------------------------ editable element

class CSkinCreateImpl : public comkit::Dispatch<ISkinElementCreate>, public comkit::Dispatch<ISkinElement> {
public:
    // Both bases bring in IDispatch, so the map must name one of them to hand out;
    // ISkinElementCreate is the choice.
    COMKIT_BEGIN_MAP(CSkinCreateImpl)
    COMKIT_INTERFACE(ISkinElementCreate)
    COMKIT_INTERFACE(ISkinElement)
    COMKIT_INTERFACE_AS(IDispatch, ISkinElementCreate)
    COMKIT_END_MAP()

    CSkinCreateImpl(const ChosenParts& parts, const std::string& folder)
        : m_outline(std::make_shared<COutline>(*parts.outline)),
          m_text(std::make_shared<CText>(*parts.text)),
          m_fill(parts.fill->Clone()),
          m_folder(folder)
    {
    }

    // ISkinElement: drawing and measuring need a skin, so they are refused.
    STDMETHODIMP DrawText(IGraphics*, RECT*, BSTR, INT*, INT, BOOL) override { return E_FAIL; }
    STDMETHODIMP DrawMultilineText(IGraphics*, RECT*, BSTR, BOOL) override { return E_FAIL; }
    STDMETHODIMP DrawRect(IGraphics*, RECT*, IUnknown*, INT) override { return E_FAIL; }
    STDMETHODIMP Fill(IGraphics*, RECT*, RECT*) override { return E_FAIL; }
    STDMETHODIMP Outline(IGraphics*, RECT*) override { return E_FAIL; }
    // These fail like the drawing calls but still clear the output, so a caller that ignores the
    // result reads zeros, not stray memory.
    STDMETHODIMP GetMetrics(BSTR, INT* v) override { return Zero(v); }
    STDMETHODIMP GetSize(BSTR, SIZE* v) override { return Zero(v); }
    STDMETHODIMP GetPoint(BSTR, POINT* v) override { return Zero(v); }
    STDMETHODIMP GetImageSize(SIZE* v) override { return Zero(v); }
    STDMETHODIMP GetLogFont(PMLOGFONT* v) override { return Zero(v); }
    STDMETHODIMP GetFontHeight(INT* v) override { return Zero(v); }
    STDMETHODIMP GetTextSize(BSTR, SIZE* v) override { return Zero(v); }
    STDMETHODIMP GetTextHeight(BSTR, INT, INT* v) override { return Zero(v); }

    STDMETHODIMP GetAlign(ETextAlign* v) override
    {
        if (!v) return E_POINTER;
        int a = 0;
        m_text->GetAlign(&a);
        *v = ETextAlign(a);
        return S_OK;
    }
    STDMETHODIMP GetOutlineColor(ULONG* v) override
    {
        if (!v) return E_POINTER;
        *v = m_outline->color;
        return S_OK;
    }
    STDMETHODIMP GetFillColor(ULONG* v) override
    {
        if (!v) return E_POINTER;
        DWORD c = 0;
        HRESULT hr = m_fill->GetFillColor(&c);
        *v = c;
        return hr;
    }
    STDMETHODIMP GetFillColor2(ULONG* v) override
    {
        if (!v) return E_POINTER;
        DWORD c = 0;
        HRESULT hr = m_fill->GetFillColor2(&c);
        *v = c;
        return hr;
    }
    STDMETHODIMP IsHollow(VARIANT_BOOL* v) override
    {
        if (!v) return E_POINTER;
        *v = m_fill->IsHollow() ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP GetImagePath(BSTR* path) override
    {
        if (!path) return E_POINTER;
        *path = nullptr;
        // Resolved against the skin the copy was made from, so that an inserted
        // copy still finds the skin's own images.
        return m_fill->GetImagePath(m_folder, path);
    }
    STDMETHODIMP GetFontFamily(BSTR* v) override
    {
        if (!v) return E_POINTER;
        *v = nullptr;
        return m_text->GetFontFamily(v);
    }
    STDMETHODIMP GetFontSize(INT* v) override
    {
        if (!v) return E_POINTER;
        return m_text->GetFontSize(v);
    }
    STDMETHODIMP GetFontStyle(EFontStyle* v) override
    {
        if (!v) return E_POINTER;
        int s = 0;
        m_text->GetFontStyle(&s);
        *v = EFontStyle(s);
        return S_OK;
    }
    STDMETHODIMP GetTextColor(ULONG* v) override
    {
        if (!v) return E_POINTER;
        DWORD c = 0;
        m_text->GetTextColor(&c);
        *v = c;
        return S_OK;
    }
    STDMETHODIMP GetTextMargin(RECT* v) override
    {
        if (!v) return E_POINTER;
        return m_text->GetTextMargin(v);
    }
    STDMETHODIMP GetVAlign(ETextVAlign* v) override
    {
        if (!v) return E_POINTER;
        int a = 0;
        m_text->GetVAlign(&a);
        *v = ETextVAlign(a);
        return S_OK;
    }
    STDMETHODIMP GetOutlineStyle(EOutlineStyle* v) override
    {
        if (!v) return E_POINTER;
        *v = EOutlineStyle(m_outline->style);
        return S_OK;
    }
    STDMETHODIMP GetOutlineWidth(INT* v) override
    {
        if (!v) return E_POINTER;
        *v = m_outline->width;
        return S_OK;
    }
    STDMETHODIMP GetFillStyle(EFillStyle* v) override
    {
        if (!v) return E_POINTER;
        *v = EFillStyle(m_fill->GetFillStyle());
        return S_OK;
    }
    STDMETHODIMP GetImageMargins(INT* l, INT* t, INT* r, INT* b) override
    {
        for (INT* p : {l, t, r, b})
            if (p) *p = 0;
        return m_fill->GetImageMargins(l, t, r, b);
    }
    STDMETHODIMP IsDefined(VARIANT_BOOL* v) override
    {
        if (!v) return E_POINTER;
        *v = VARIANT_TRUE;
        return S_OK;
    }

    // ISkinElementCreate
    STDMETHODIMP SetOutlineStyle(EOutlineStyle s) override
    {
        m_outline->style = int(s);
        return S_OK;
    }
    STDMETHODIMP SetOutlineColor(ULONG c) override
    {
        m_outline->color = c;
        return S_OK;
    }
    STDMETHODIMP SetOutlineWidth(INT w) override
    {
        // The width is kept in a byte, so only 0 to 255 survive: 256 becomes 0 and 300 becomes 44.
        m_outline->width = BYTE(w);
        return S_OK;
    }
    STDMETHODIMP SetFillStyle(EFillStyle style) override
    {
        int s = int(style);
        // Setting the style it already has changes nothing, whereas a new style from 0 to 6 swaps
        // in a fresh fill and drops the colours, image and margins set so far. Even going from 0
        // to 1, both brushes, does so; callers must therefore set the style first and the rest
        // after.
        if (s == m_fill->GetFillStyle()) return S_OK;
        // Styles 0 to 2 are brushes and 3 to 6 bitmaps. Any other number keeps the current fill
        // object and only changes its style number.
        if (s >= 0 && s <= 2) m_fill = std::make_shared<CBrushFill>();
        else if (s >= 3 && s <= 6) m_fill = std::make_shared<CBitmapFill>();
        m_fill->SetStyleNumber(s);
        return S_OK;
    }
    STDMETHODIMP SetFillColor(ULONG c) override { return m_fill->SetFillColor(c); }
    STDMETHODIMP SetFillColor2(ULONG c) override { return m_fill->SetFillColor2(c); }
    STDMETHODIMP SetImagePath(BSTR path) override { return m_fill->SetImagePath(path); }
    STDMETHODIMP SetImageMargins(INT l, INT t, INT r, INT b) override { return m_fill->SetImageMargins(l, t, r, b); }
    // Passing c_str cuts the name at its first NUL; a null family arrives as an empty string.
    STDMETHODIMP SetFontFamily(BSTR family) override { return m_text->SetFontFamily(Wide(family).c_str()); }
    STDMETHODIMP SetFontSize(INT size) override { return m_text->SetFontSize(size); }
    STDMETHODIMP SetFontStyle(EFontStyle style) override { return m_text->SetFontStyle(int(style)); }
    STDMETHODIMP SetTextColor(ULONG c) override { return m_text->SetTextColor(c); }
    STDMETHODIMP SetAlign(ETextAlign a) override { return m_text->SetAlign(int(a)); }
    STDMETHODIMP SetVAlign(ETextVAlign a) override { return m_text->SetVAlign(int(a)); }

private:
    // Fits only plain structures and numbers, since it clears them with memset. A null output is
    // accepted, and the result is E_FAIL either way.
    template <class T>
    static HRESULT Zero(T* v)
    {
        if (v) memset(v, 0, sizeof *v);
        return E_FAIL;
    }

    // Own copies made in the constructor, so that the setters do not alter the parts they were
    // copied from.
    std::shared_ptr<COutline> m_outline;
    std::shared_ptr<CText> m_text;
    // Copied through Clone because only the fill object knows whether it is a brush or a bitmap.
    // SetFillStyle may replace it, so do not hold on to the bare pointer.
    FillPtr m_fill;
    std::string m_folder;
};

HRESULT CreateSkinElement(const ElementData& data, ISkinElement** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    return comkit::CreateInstance<CSkinElementImpl>(out, data);
}

HRESULT CreateEditableElement(const ChosenParts& parts, const std::string& imageFolder, ISkinElementCreate** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // The constructor reads through all three parts, so outline, text and fill must be non-null.
    return comkit::CreateInstance<CSkinCreateImpl>(out, parts, imageFolder);
}

AppearanceRecord RebuildParts(ISkinElement* e)
{
    AppearanceRecord rec;
    // A null element gives the record as it was constructed, with no part assigned.
    if (!e) return rec;
    auto outline = std::make_shared<COutline>();
    // The results of the getters are ignored from here on; the variables start with usable values
    // in case a getter fails without writing.
    EOutlineStyle os = outlineNone;
    ULONG oc = 0xFF000000;
    INT ow = 1;
    e->GetOutlineStyle(&os);
    e->GetOutlineColor(&oc);
    e->GetOutlineWidth(&ow);
    outline->style = int(os);
    outline->color = oc;
    outline->width = BYTE(ow);
    rec.outline = outline;

    EFillStyle fs = fillSolid;
    e->GetFillStyle(&fs);
    int style = int(fs);
    // The same split as in SetFillStyle. A style outside 0 to 6 builds neither kind, and rec.fill
    // keeps its initial value.
    if (style >= 0 && style <= 2) {
        ULONG c1 = 0xFFFFFFFF, c2 = 0xFFFFFFFF;
        e->GetFillColor(&c1);
        e->GetFillColor2(&c2);
        rec.fill = std::make_shared<CBrushFill>(style, c1, c2, 1);
    } else if (style >= 3 && style <= 6) {
        // GetImagePath hands over a string that this function must free. It is freed only after
        // SetImagePath has read it, and SysFreeString accepts the null left by a failed call.
        BSTR path = nullptr;
        e->GetImagePath(&path);
        INT l = 0, t = 0, r = 0, b = 0;
        e->GetImageMargins(&l, &t, &r, &b);
        auto fill = std::make_shared<CBitmapFill>(style, std::string(), false, l, t, r, b);
        fill->SetImagePath(path);
        SysFreeString(path);
        rec.fill = fill;
    }

    auto text = std::make_shared<CText>();
    ULONG tc = 0xFF000000;
    e->GetTextColor(&tc);
    BSTR family = nullptr;
    e->GetFontFamily(&family);
    INT size = 8;
    e->GetFontSize(&size);
    EFontStyle fstyle = fontNormal;
    e->GetFontStyle(&fstyle);
    ETextAlign align = alignLeft;
    ETextVAlign valign = valignTop;
    e->GetAlign(&align);
    e->GetVAlign(&valign);
    RECT margins = {0, 0, 0, 0};
    e->GetTextMargin(&margins);
    // The family is read up to its first NUL (the BSTR may be longer).
    text->SetFont(family ? std::wstring(family) : std::wstring(L"Tahoma"), float(size), int(fstyle));
    // SetFont has already been given a wstring copy, so the family can go.
    SysFreeString(family);
    text->SetTextColor(tc);
    text->SetAlign(int(align));
    text->SetVAlign(int(valign));
    text->SetMargins(margins.left, margins.top, margins.right, margins.bottom);
    // ISkinElement offers no way to read shadows, so the rebuilt text gets these fixed values
    // whatever the source element had.
    text->SetShadows(0xFF000000, 0, 0xFF606060, 0);
    rec.text = text;
    return rec;
}

}  // namespace skin
