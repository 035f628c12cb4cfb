/*
 * Holds the text part of a skin item (font, alignment, margins, colour, shadows) and measures and
 * draws strings with it through GDI+. Read layers the attributes of a skin node over a base part
 * and makes a new part only when something differs, so unchanged items go on sharing one. Font
 * changes run through SetFont into MakeFont, and the drawing and measuring methods ask FontOrNull
 * before they use the result. Alignment has no field of its own: it lives in the GDI+ format
 * object, which drawing clones so that settings for one call do not stick.
 */
#include "SkinNode.h"
#include "SkinParts.h"
#include "SkinTables.h"
#include <pmutils/Texts.h>

using namespace Gdiplus;

namespace skin {

namespace {

// Skin codes put far at 1 and centre at 2, while GDI+ numbers centre 1 and far 2, so a plain cast
// would swap them. Any other code returns keep.
StringAlignment ToAlignment(int v, StringAlignment keep)
{
    switch (v) {
    case 0: return StringAlignmentNear;
    case 1: return StringAlignmentFar;
    case 2: return StringAlignmentCenter;
    default: return keep;
    }
}

// Undocked text is drawn without smoothing and in the colour the settings
// give undocked text, when they give one.
DWORD PrepareTextColor(Graphics& g, DWORD color, bool undocked, IGlobalSettings* settings)
{
    if (!undocked) return color;
    // The hint is set on the caller's Graphics and stays there after the text is drawn.
    g.SetTextRenderingHint(TextRenderingHintSingleBitPerPixelGridFit);
    bool set = false;
    DWORD c = UndockedTextColor(settings, set);
    return set ? c : color;
}

// RectF takes a width and height, not a right and bottom edge: (10, 5, 110, 25) becomes origin
// (10, 5) with size 100 x 20.
RectF LayoutOf(const RECT& rect)
{
    return RectF(REAL(rect.left), REAL(rect.top), REAL(rect.right - rect.left), REAL(rect.bottom - rect.top));
}

// Inverse of ToAlignment, so a code read here can be passed back to SetAlign or SetVAlign.
int FromAlignment(StringAlignment a)
{
    switch (a) {
    case StringAlignmentFar: return 1;
    case StringAlignmentCenter: return 2;
    default: return 0;
    }
}

// Screens above 96 dpi read the 120-dpi font sizes; decided once per process.
bool HighDpiScreen()
{
    // -1 means not measured yet; later calls reuse the first answer.
    static int high = -1;
    if (high < 0) {
        HDC dc = GetDC(nullptr);
        high = GetDeviceCaps(dc, LOGPIXELSX) > 96 ? 1 : 0;
        ReleaseDC(nullptr, dc);
    }
    return high == 1;
}

}  // namespace

// Derives a contrasting shadow: the weighted brightness picks a dark and a light level, then
// channels above 128 take the dark one and the others the light one, with alpha kept. White has
// brightness 255 and gives black; black gives 0xFFDCDCDC; pure red 0xFFFF0000 has brightness 68
// and gives 0xFFA0C0C0.
DWORD ShadowColorFor(DWORD c)
{
    int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    int brightness = (55 * g + 18 * b + 27 * r) / 100;
    int dark, light;
    // The bounds are exclusive, so a brightness of exactly 192 falls into the second band.
    if (brightness > 192) dark = 0, light = 64;
    else if (brightness > 96) dark = 32, light = 96;
    else if (brightness > 48) dark = 160, light = 192;
    else dark = 192, light = 220;
    auto ch = [&](int v) { return DWORD(v > 128 ? dark : light); };
    return (c & 0xFF000000) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

CText::CText() : m_format(new StringFormat(0))
{
    MakeFont();
}

// Clones the format and builds a new font, so changing the copy never alters the original. The
// cached LOGFONT is not carried over.
CText::CText(const CText& o)
    : m_color(o.m_color),
      m_shadowColor(o.m_shadowColor),
      m_shadowOffset(o.m_shadowOffset),
      m_multiShadowColor(o.m_multiShadowColor),
      m_multiShadowOffset(o.m_multiShadowOffset),
      m_family(o.m_family),
      m_size(o.m_size),
      m_style(o.m_style),
      m_format(o.m_format ? o.m_format->Clone() : new StringFormat(0))
{
    std::copy(o.m_margins, o.m_margins + 4, m_margins);
    MakeFont();
}

CText::~CText() = default;

// Tries the wanted family, then the fallback faces in order, then the generic sans serif. m_family
// keeps the requested name even when another face is used, so the getters report what was asked
// for.
void CText::MakeFont()
{
    m_fontOk = true;
    m_font.reset(new Font(m_family.c_str(), m_size, m_style, UnitPoint));
    if (m_font->GetLastStatus() == Ok) return;
    // A family the system lacks still draws, in the first sans-serif face found.
    static const wchar_t* const kFallbacks[] = {L"Tahoma", L"Arial", L"Liberation Sans", L"DejaVu Sans"};
    for (const wchar_t* name : kFallbacks) {
        m_font.reset(new Font(name, m_size, m_style, UnitPoint));
        if (m_font->GetLastStatus() == Ok) return;
    }
    m_font.reset(new Font(FontFamily::GenericSansSerif(), m_size, m_style, UnitPoint));
    // False only when the generic face failed too; FontOrNull then returns null and text is
    // neither drawn nor measured.
    m_fontOk = m_font->GetLastStatus() == Ok;
}

const Font* CText::FontOrNull() const
{
    return m_font && m_fontOk ? m_font.get() : nullptr;
}

void CText::SetFont(const std::wstring& family, float size, int style)
{
    m_family = family;
    m_size = size;
    m_style = style;
    MakeFont();
}

// Margins are stored as signed bytes in the order left, top, right, bottom. They hold -128 to 127;
// 200 would be kept as -56.
void CText::SetMargins(int l, int t, int r, int b)
{
    m_margins[0] = static_cast<signed char>(l);
    m_margins[1] = static_cast<signed char>(t);
    m_margins[2] = static_cast<signed char>(r);
    m_margins[3] = static_cast<signed char>(b);
}

// An offset of 0 switches the matching shadow off, whatever its colour.
void CText::SetShadows(DWORD color, BYTE offset, DWORD multiColor, BYTE multiOffset)
{
    m_shadowColor = color;
    m_shadowOffset = offset;
    m_multiShadowColor = multiColor;
    m_multiShadowOffset = multiOffset;
}

HRESULT CText::GetAlign(int* align) const
{
    if (align) *align = FromAlignment(m_format->GetAlignment());
    return S_OK;
}

HRESULT CText::GetVAlign(int* valign) const
{
    if (valign) *valign = FromAlignment(m_format->GetLineAlignment());
    return S_OK;
}

// Returns a fixed buffer of 32 characters that the caller frees with SysFreeString. Names are cut
// to 31 characters, and SysStringLen reports 32 however short the name is.
HRESULT CText::GetFontFamily(BSTR* name) const
{
    if (!name) return E_POINTER;
    *name = SysAllocStringLen(nullptr, 32);
    if (!*name) return E_OUTOFMEMORY;
    size_t n = std::min<size_t>(m_family.size(), 31);
    std::copy(m_family.begin(), m_family.begin() + n, *name);
    // Clears index 32 as well, the terminator slot SysAllocStringLen adds: "Arial" fills 0 to 4
    // and zeros cover 5 to 32.
    std::fill(*name + n, *name + 33, L'\0');
    return S_OK;
}

HRESULT CText::GetFontSize(int* size) const
{
    if (size) *size = int(m_size);
    return S_OK;
}

HRESULT CText::GetFontStyle(int* style) const
{
    if (style) *style = m_style;
    return S_OK;
}

// The LOGFONT is computed on the first call that has both a graphics and a usable font, then
// cached, so later calls ignore the resolution of the graphics they pass.
HRESULT CText::GetLogFont(Graphics* g, LOGFONTA* lf)
{
    if (!lf) return E_POINTER;
    if (!m_haveLogFont && g && FontOrNull()) {
        m_font->GetLogFontA(g, &m_logFont);
        m_haveLogFont = true;
    }
    *lf = m_logFont;
    return S_OK;
}

HRESULT CText::GetTextColor(DWORD* color) const
{
    if (color) *color = m_color;
    return S_OK;
}

HRESULT CText::GetFontHeight(Graphics* g, int* height) const
{
    if (!height) return E_POINTER;
    *height = FontOrNull() ? int(m_font->GetHeight(g)) : 0;
    return S_OK;
}

// Measures from a point, so the width is not limited. Null or empty text gives just the sum of the
// margins.
HRESULT CText::GetTextSize(Graphics* g, const wchar_t* text, SIZE* size) const
{
    if (!size) return E_POINTER;
    RectF box(0, 0, 0, 0);
    if (g && FontOrNull() && text && *text) g->MeasureString(text, -1, m_font.get(), PointF(0, 0), m_format.get(), &box);
    // The fraction is dropped before the margins are added: 40.7 with margins 2 and 3 gives 45.
    size->cx = LONG(box.Width) + m_margins[0] + m_margins[2];
    size->cy = LONG(box.Height) + m_margins[1] + m_margins[3];
    return S_OK;
}

HRESULT CText::GetTextMargin(RECT* m) const
{
    if (m) *m = RECT{m_margins[0], m_margins[1], m_margins[2], m_margins[3]};
    return S_OK;
}

// Measures text wrapped at width, which is used as given; only the top and bottom margins enter
// the result.
HRESULT CText::GetTextHeight(Graphics* g, const wchar_t* text, int width, int* height) const
{
    if (!height) return E_POINTER;
    RectF box(0, 0, 0, 0);
    if (g && FontOrNull() && text && *text)
        g->MeasureString(text, -1, m_font.get(), RectF(0, 0, REAL(width), 0), m_format.get(), &box);
    *height = int(box.Height) + m_margins[1] + m_margins[3];
    return S_OK;
}

// The size passes through int, so a 10.5 point font becomes 10. The cached LOGFONT describes the
// old font and has to be dropped with it.
HRESULT CText::SetFontFamily(const wchar_t* name)
{
    SetFont(name ? name : L"", float(int(m_size)), m_style);
    m_haveLogFont = false;
    return S_OK;
}

HRESULT CText::SetFontSize(int size)
{
    SetFont(m_family, float(size), m_style);
    m_haveLogFont = false;
    return S_OK;
}

HRESULT CText::SetFontStyle(int style)
{
    SetFont(m_family, float(int(m_size)), style);
    m_haveLogFont = false;
    return S_OK;
}

HRESULT CText::SetTextColor(DWORD color)
{
    m_color = color;
    return S_OK;
}

// A code outside 0 to 2 leaves the current alignment as it is.
HRESULT CText::SetAlign(int align)
{
    StringAlignment line = m_format->GetLineAlignment();
    m_format->SetAlignment(ToAlignment(align, m_format->GetAlignment()));
    m_format->SetLineAlignment(line);
    return S_OK;
}

HRESULT CText::SetVAlign(int valign)
{
    m_format->SetLineAlignment(ToAlignment(valign, m_format->GetLineAlignment()));
    return S_OK;
}

// Draws a single line without wrapping or trimming. A null text or a missing font counts as
// success with nothing drawn.
HRESULT CText::DrawText(Graphics& g, const RECT& rect, const wchar_t* text, const int* tabs, int tabCount,
                        bool rightToLeft, bool undocked, IGlobalSettings* settings) const
{
    if (!text || !FontOrNull()) return S_OK;
    const DWORD color = PrepareTextColor(g, m_color, undocked, settings);
    std::unique_ptr<StringFormat> format(m_format->Clone());
    // SetFormatFlags replaces the whole set, so the flags have to be combined in one call.
    format->SetFormatFlags(StringFormatFlagsNoWrap | (rightToLeft ? StringFormatFlagsDirectionRightToLeft : 0));
    format->SetTrimming(StringTrimmingNone);
    if (tabs && tabCount > 0) {
        std::vector<REAL> stops(tabs, tabs + tabCount);
        format->SetTabStops(0, tabCount, stops.data());
    }
    const RectF layout = LayoutOf(rect);
    // The shadow goes first so that the text covers it. It is skipped when it would have the
    // part's own text colour.
    if (m_shadowOffset != 0 && m_shadowColor != m_color) {
        SolidBrush shadow{Gdiplus::Color(m_shadowColor)};
        RectF moved = layout;
        moved.Offset(REAL(m_shadowOffset), REAL(m_shadowOffset));
        g.DrawString(text, -1, m_font.get(), moved, format.get(), &shadow);
    }
    SolidBrush brush{Gdiplus::Color(color)};
    g.DrawString(text, -1, m_font.get(), layout, format.get(), &brush);
    return S_OK;
}

// Unlike DrawText this lets lines wrap, takes no tab stops and uses the separate multiline shadow,
// which only a zero offset disables.
HRESULT CText::DrawMultilineText(Graphics& g, const RECT& rect, const wchar_t* text, bool rightToLeft, bool undocked,
                                 IGlobalSettings* settings) const
{
    if (!text || !FontOrNull()) return S_OK;
    const DWORD color = PrepareTextColor(g, m_color, undocked, settings);
    std::unique_ptr<StringFormat> format(m_format->Clone());
    if (rightToLeft) format->SetFormatFlags(StringFormatFlagsDirectionRightToLeft);
    const RectF layout = LayoutOf(rect);
    if (m_multiShadowOffset != 0) {
        SolidBrush shadow{Gdiplus::Color(m_multiShadowColor)};
        RectF moved = layout;
        moved.Offset(REAL(m_multiShadowOffset), REAL(m_multiShadowOffset));
        g.DrawString(text, -1, m_font.get(), moved, format.get(), &shadow);
    }
    SolidBrush brush{Gdiplus::Color(color)};
    g.DrawString(text, -1, m_font.get(), layout, format.get(), &brush);
    return S_OK;
}

// Attributes that are absent fall back to the base's values. When nothing differs, record keeps
// whatever it pointed to.
void CText::Read(const CText& base, std::shared_ptr<CText>& record, const SkinNode& e)
{
    std::wstring family = base.m_family;
    if (const std::string* v = e.Attr("fontName")) family = std2w(*v);
    int baseSize = int(base.m_size);
    int size = ReadIntAttribute(e, HighDpiScreen() ? "fontSize120dpi" : "fontSize", baseSize);
    int style = base.m_style;
    if (const std::string* v = e.Attr("fontStyle")) {
        // A fontStyle attribute replaces the base's style instead of adding to it.
        style = 0;
        FindKeywordNoCase(kFontStyleWords, *v, style);
    }
    bool fontChanged = family != base.m_family || style != base.m_style || float(size) != base.m_size;

    int baseAlign = 0, baseVAlign = 0;
    base.GetAlign(&baseAlign);
    base.GetVAlign(&baseVAlign);
    int align = ReadEnumAttribute(e, "align", kAlignWords, baseAlign);
    // Vertical alignment in skin files spells its centre "center".
    int valign = ReadEnumAttribute(e, "valign", kVAlignWords, baseVAlign);
    DWORD color = ReadColorAttribute(e, "textColor", base.m_color);
    RECT bm = {base.m_margins[0], base.m_margins[1], base.m_margins[2], base.m_margins[3]};
    RECT m = ReadRectAttribute(e, "textMargins", bm);
    // Narrowed before the comparison below, so that the margins are compared in the form they are
    // stored in.
    signed char sm[4] = {static_cast<signed char>(m.left), static_cast<signed char>(m.top),
                         static_cast<signed char>(m.right), static_cast<signed char>(m.bottom)};

    // The default shadows follow the colour just read, not the base's shadow colours, so a node
    // that changes only textColor to white also gets a black shadow.
    DWORD autoShadow = ShadowColorFor(color);
    DWORD shadow = ReadColorAttribute(e, "textShadowColor", autoShadow);
    DWORD multiShadow = ReadColorAttribute(e, "textMultilineShadowColor", autoShadow);
    BYTE offset = BYTE(ReadIntAttribute(e, "textShadowOffset", base.m_shadowOffset));
    BYTE multiOffset = BYTE(ReadIntAttribute(e, "textMultilineShadowOffset", base.m_multiShadowOffset));

    bool differs = fontChanged || align != baseAlign || valign != baseVAlign || color != base.m_color ||
                   offset != base.m_shadowOffset || multiOffset != base.m_multiShadowOffset ||
                   !std::equal(sm, sm + 4, base.m_margins) || shadow != autoShadow || multiShadow != autoShadow;
    if (!differs) return;

    // Works on a copy because other items may share the base.
    auto t = std::make_shared<CText>(base);
    if (fontChanged) t->SetFont(family, float(size), style);
    // The part is new, so an alignment the format cannot hold ("hidden") leaves
    // it at its start, near (left), whatever the base's alignment was.
    t->SetAlign(align >= 0 && align <= 2 ? align : 0);
    // An unknown code keeps the base's vertical alignment, which came along with the copy.
    t->SetVAlign(valign);
    t->m_color = color;
    std::copy(sm, sm + 4, t->m_margins);
    t->SetShadows(shadow, offset, multiShadow, multiOffset);
    record = t;
}

}  // namespace skin
