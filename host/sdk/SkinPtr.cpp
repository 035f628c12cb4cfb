/*
 * Forwards drawing, measuring and attribute calls to the skin interfaces, converting text to BSTRs
 * and rectangles to the non-const pointers those interfaces take. Narrow and wide variants end in
 * the same interface method and differ only in the string type converted. Getters replace the
 * output of a failed call with zeros, an empty string or a null wrapper. Elements come from the
 * manager's lookups, while elements built at run time come from Create, are filled by the static
 * setters and can then be given to Insert. Apart from those static setters, the methods here use
 * m_p untested and need a wrapper that holds an object.
 */
#include "SkinPtr.h"
#include <cstring>
#include "BstrConv.h"

namespace pm {

namespace {
// The interface takes RECT* even for input. No copy is made, so a write by the callee would land
// in the caller's rectangle, and the pointer is good only as long as that rectangle lives.
RECT* R(const RECT& r) { return const_cast<RECT*>(&r); }
}  // namespace

void CSkinElementPtr::DrawText(IGraphics* g, const RECT& rect, const std::string& text, int* tabs, int tabCount,
                               bool rightToLeft) const
{
    // tabs and tabCount are passed on as they are; the caller must keep them in step, with nullptr
    // and 0 for no tab stops.
    m_p->DrawText(g, R(rect), CTempBstr(text), tabs, tabCount, ToBOOL(rightToLeft));
}

void CSkinElementPtr::DrawTextW(IGraphics* g, const RECT& rect, const std::wstring& text, int* tabs, int tabCount,
                                bool rightToLeft) const
{
    // Calls the same interface method as the narrow variant; the wide text is never narrowed on
    // the way.
    m_p->DrawText(g, R(rect), CTempBstr(text), tabs, tabCount, ToBOOL(rightToLeft));
}

void CSkinElementPtr::DrawMultilineText(IGraphics* g, const RECT& rect, const std::string& text,
                                        bool rightToLeft) const
{
    m_p->DrawMultilineText(g, R(rect), CTempBstr(text), ToBOOL(rightToLeft));
}

void CSkinElementPtr::DrawMultilineTextW(IGraphics* g, const RECT& rect, const std::wstring& text,
                                         bool rightToLeft) const
{
    m_p->DrawMultilineText(g, R(rect), CTempBstr(text), ToBOOL(rightToLeft));
}

void CSkinElementPtr::DrawRect(IGraphics* g, const RECT& rect, IUnknown* panelParent, int cookie) const
{
    m_p->DrawRect(g, R(rect), panelParent, cookie);
}

// With rect (10,10,50,30) both arguments point to that same rectangle, so skin and target
// coincide. FillEx keeps them apart.
void CSkinElementPtr::Fill(IGraphics* g, const RECT& rect) const { m_p->Fill(g, R(rect), R(rect)); }

void CSkinElementPtr::FillEx(IGraphics* g, const RECT& skinRect, const RECT& targetRect) const
{
    m_p->Fill(g, R(skinRect), R(targetRect));
}

void CSkinElementPtr::Outline(IGraphics* g, const RECT& rect) const { m_p->Outline(g, R(rect)); }

ETextAlign CSkinElementPtr::GetAlign() const
{
    ETextAlign v = ETextAlign(0);
    // A failure yields the enumerator with value 0, so a caller cannot tell it from an element
    // that really has that alignment.
    if (FAILED(m_p->GetAlign(&v))) v = ETextAlign(0);
    return v;
}

ETextVAlign CSkinElementPtr::GetVAlign() const
{
    ETextVAlign v = ETextVAlign(0);
    if (FAILED(m_p->GetVAlign(&v))) v = ETextVAlign(0);
    return v;
}

// The macro argument names both the wrapper method and the interface method it calls, so the two
// must be spelled alike. The macro is undefined after its last use to keep it local.
#define PM_ULONG_GETTER(name)                        \
    ULONG CSkinElementPtr::name() const              \
    {                                                \
        ULONG v = 0;                                 \
        if (FAILED(m_p->name(&v))) v = 0;            \
        return v;                                    \
    }
PM_ULONG_GETTER(GetOutlineColor)
PM_ULONG_GETTER(GetFillColor)
PM_ULONG_GETTER(GetFillColor2)
PM_ULONG_GETTER(GetTextColor)
#undef PM_ULONG_GETTER

int CSkinElementPtr::GetOutlineStyle() const
{
    EOutlineStyle v = EOutlineStyle(0);
    // The style getters return plain int, the type the matching setters take, so a value read here
    // can be handed to them directly.
    if (FAILED(m_p->GetOutlineStyle(&v))) return 0;
    return int(v);
}

int CSkinElementPtr::GetFillStyle() const
{
    EFillStyle v = EFillStyle(0);
    if (FAILED(m_p->GetFillStyle(&v))) return 0;
    return int(v);
}

int CSkinElementPtr::GetFontStyle() const
{
    EFontStyle v = EFontStyle(0);
    if (FAILED(m_p->GetFontStyle(&v))) return 0;
    return int(v);
}

// Same pattern as the ULONG getters, but for INT outputs; the separate type matters because &v
// must match the interface's parameter exactly.
#define PM_INT_GETTER(name)                          \
    int CSkinElementPtr::name() const                \
    {                                                \
        INT v = 0;                                   \
        if (FAILED(m_p->name(&v))) v = 0;            \
        return v;                                    \
    }
PM_INT_GETTER(GetOutlineWidth)
PM_INT_GETTER(GetFontSize)
PM_INT_GETTER(GetFontHeight)
#undef PM_INT_GETTER

bool CSkinElementPtr::IsHollow() const
{
    VARIANT_BOOL v = VARIANT_FALSE;
    if (FAILED(m_p->IsHollow(&v))) return false;
    // Only the exact value VARIANT_TRUE (-1) counts as true; a callee that answers 1 would read as
    // false.
    return v == VARIANT_TRUE;
}

bool CSkinElementPtr::IsDefined() const
{
    VARIANT_BOOL v = VARIANT_FALSE;
    if (FAILED(m_p->IsDefined(&v))) return false;
    return v == VARIANT_TRUE;
}

int CSkinElementPtr::GetMetrics(const std::string& name) const
{
    INT v = 0;
    // An unknown name that makes the call fail gives 0, the same as a metric whose value is 0.
    if (FAILED(m_p->GetMetrics(CTempBstr(name), &v))) v = 0;
    return v;
}

SIZE CSkinElementPtr::GetImageSize() const
{
    SIZE s = {0, 0};
    if (FAILED(m_p->GetImageSize(&s))) s = SIZE{0, 0};
    return s;
}

std::string CSkinElementPtr::GetImagePath() const
{
    COutBstr s;
    return SUCCEEDED(m_p->GetImagePath(&s)) ? s.Str() : std::string();
}

std::wstring CSkinElementPtr::GetFontFamily() const
{
    COutBstr s;
    return SUCCEEDED(m_p->GetFontFamily(&s)) ? s.WStr() : std::wstring();
}

LOGFONTA CSkinElementPtr::GetLogFont() const
{
    PMLOGFONT f;
    // Zeroed first, so fields the callee does not fill are zero rather than stack contents.
    std::memset(&f, 0, sizeof f);
    LOGFONTA out;
    std::memset(&out, 0, sizeof out);
    // Copies raw bytes, so PMLOGFONT must be at least as large as LOGFONTA (60 bytes) and share
    // its layout. After a failure the result stays all zero.
    if (SUCCEEDED(m_p->GetLogFont(&f))) std::memcpy(&out, &f, sizeof out);
    return out;
}

SIZE CSkinElementPtr::GetTextSize(const std::string& text) const
{
    SIZE s = {0, 0};
    if (FAILED(m_p->GetTextSize(CTempBstr(text), &s))) s = SIZE{0, 0};
    return s;
}

SIZE CSkinElementPtr::GetTextSizeW(const std::wstring& text) const
{
    SIZE s = {0, 0};
    if (FAILED(m_p->GetTextSize(CTempBstr(text), &s))) s = SIZE{0, 0};
    return s;
}

int CSkinElementPtr::GetTextHeight(const std::string& text, int width) const
{
    INT v = 0;
    // width is an input for the measurement and only v is an output; a failed measurement gives
    // height 0.
    if (FAILED(m_p->GetTextHeight(CTempBstr(text), width, &v))) v = 0;
    return v;
}

int CSkinElementPtr::GetTextHeightW(const std::wstring& text, int width) const
{
    INT v = 0;
    if (FAILED(m_p->GetTextHeight(CTempBstr(text), width, &v))) v = 0;
    return v;
}

RECT CSkinElementPtr::GetTextMargin() const
{
    RECT r = {0, 0, 0, 0};
    if (FAILED(m_p->GetTextMargin(&r))) r = RECT{0, 0, 0, 0};
    return r;
}

RECT CSkinElementPtr::GetImageMargins() const
{
    INT l = 0, t = 0, r = 0, b = 0;
    if (FAILED(m_p->GetImageMargins(&l, &t, &r, &b))) l = t = r = b = 0;
    // The RECT is just a container for four margins, not an area: margins 2, 3, 4, 5 give {2, 3,
    // 4, 5}, and right - left is no width. SetImageMargins unpacks it in the same order.
    RECT out = {l, t, r, b};
    return out;
}

void CSkinElementCreatePtr::SetOutlineStyle(const CSkinElementCreatePtr& e, int v)
{
    e->SetOutlineStyle(EOutlineStyle(v));
}
// The cast keeps all 32 bits, so a colour whose top byte is set survives as a negative int:
// -16777216 becomes 0xFF000000.
void CSkinElementCreatePtr::SetOutlineColor(const CSkinElementCreatePtr& e, int v) { e->SetOutlineColor(ULONG(v)); }
void CSkinElementCreatePtr::SetOutlineWidth(const CSkinElementCreatePtr& e, int v) { e->SetOutlineWidth(v); }
void CSkinElementCreatePtr::SetFillStyle(const CSkinElementCreatePtr& e, int v) { e->SetFillStyle(EFillStyle(v)); }
void CSkinElementCreatePtr::SetFillColor(const CSkinElementCreatePtr& e, int v) { e->SetFillColor(ULONG(v)); }
void CSkinElementCreatePtr::SetFillColor2(const CSkinElementCreatePtr& e, int v) { e->SetFillColor2(ULONG(v)); }
void CSkinElementCreatePtr::SetImagePath(const CSkinElementCreatePtr& e, const std::string& v)
{
    e->SetImagePath(CTempBstr(v));
}
// Takes the four margins in one RECT so that the setter keeps the shape of wrapper plus one value.
void CSkinElementCreatePtr::SetImageMargins(const CSkinElementCreatePtr& e, const RECT& v)
{
    e->SetImageMargins(v.left, v.top, v.right, v.bottom);
}
void CSkinElementCreatePtr::SetFontFamily(const CSkinElementCreatePtr& e, const std::string& v)
{
    e->SetFontFamily(CTempBstr(v));
}
void CSkinElementCreatePtr::SetFontFamilyW(const CSkinElementCreatePtr& e, const std::wstring& v)
{
    e->SetFontFamily(CTempBstr(v));
}
void CSkinElementCreatePtr::SetFontSize(const CSkinElementCreatePtr& e, int v) { e->SetFontSize(v); }
void CSkinElementCreatePtr::SetFontStyle(const CSkinElementCreatePtr& e, int v) { e->SetFontStyle(EFontStyle(v)); }
void CSkinElementCreatePtr::SetTextColor(const CSkinElementCreatePtr& e, int v) { e->SetTextColor(ULONG(v)); }
void CSkinElementCreatePtr::SetAlign(const CSkinElementCreatePtr& e, int v) { e->SetAlign(ETextAlign(v)); }
void CSkinElementCreatePtr::SetVAlign(const CSkinElementCreatePtr& e, int v) { e->SetVAlign(ETextVAlign(v)); }

CSkinElementPtr CSkinManagerPtr::Get(int item, int state) const
{
    CSkinElementPtr r;
    // The explicit reset makes the result null after any failure, even if the callee had already
    // stored something through Out().
    if (FAILED(m_p->Get(item, ESkinState(state), r.Out()))) r.reset();
    return r;
}

CSkinElementPtr CSkinManagerPtr::GetCustom(const std::string& name, int state) const
{
    CSkinElementPtr r;
    // Like Get, but selects by name in a single call, without going through Name2Id.
    if (FAILED(m_p->GetCustom(CTempBstr(name), ESkinState(state), r.Out()))) r.reset();
    return r;
}

int CSkinManagerPtr::Name2Id(const std::string& name) const
{
    INT v = 0;
    // Returns 0 on failure, so 0 cannot be told apart from a successful answer of 0.
    if (FAILED(m_p->Name2Id(CTempBstr(name), &v))) v = 0;
    return v;
}

CSkinElementCreatePtr CSkinManagerPtr::Create(int item, int state) const
{
    CSkinElementCreatePtr r;
    // The result is a CSkinElementCreatePtr, the type the static setters expect; test it for null
    // before handing it to them.
    if (FAILED(m_p->Create(item, ESkinState(state), r.Out()))) r.reset();
    return r;
}

int CSkinManagerPtr::Insert(ISkinElementCreate* normal, ISkinElementCreate* hover, ISkinElementCreate* pressed,
                            ISkinElementCreate* undocked) const
{
    INT v = 0;
    // The elements are passed in the fixed order normal, hover, pressed, undocked. The first and
    // last positions, 0 and 3, match the states GetDefaultSkinState returns for normal and
    // undocked.
    if (FAILED(m_p->Insert(normal, hover, pressed, undocked, &v))) v = 0;
    return v;
}

}  // namespace pm
