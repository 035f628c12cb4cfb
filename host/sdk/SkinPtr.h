/*
 * Lets controls look up skin elements, draw and measure with them, and build new ones without
 * handling BSTRs or HRESULTs. CSkinManagerPtr is the source: its lookups return CSkinElementPtr
 * for use, and its Create returns CSkinElementCreatePtr for filling in. Both element wrappers hold
 * only the interface pointer, so attributes are asked of the object on each call rather than
 * cached. Lookups can return a null wrapper, which callers must test before drawing.
 */
#pragma once
// Typed wrappers of the skin interfaces: ISkinElement, ISkinElementCreate, ISkinManager.
#include <pelmora.h>
#include <string>
#include "InterfacePtr.h"

namespace pm {

// Needs no methods of its own, because the drawing calls below take a raw IGraphics* and only pass
// it on.
typedef CInterfacePtr<IGraphics> CGraphicsPtr;

// Reads and draws; changing attributes is left to CSkinElementCreatePtr. Methods ending in W take
// std::wstring, and their partners take narrow text.
class CSkinElementPtr : public CInterfacePtr<ISkinElement> {
public:
    CSkinElementPtr() {}
    CSkinElementPtr(ISkinElement* p) : CInterfacePtr<ISkinElement>(p) {}
    CSkinElementPtr(const CInterfacePtr<ISkinElement>& p) : CInterfacePtr<ISkinElement>(p) {}

    // The defaults mean no tab stops and left-to-right text. tabs must point to at least tabCount
    // integers whenever tabCount is not 0.
    void DrawText(IGraphics* graphics, const RECT& rect, const std::string& text, int* tabs = nullptr,
                  int tabCount = 0, bool rightToLeft = false) const;
    void DrawTextW(IGraphics* graphics, const RECT& rect, const std::wstring& text, int* tabs = nullptr,
                   int tabCount = 0, bool rightToLeft = false) const;
    void DrawMultilineText(IGraphics* graphics, const RECT& rect, const std::string& text,
                           bool rightToLeft = false) const;
    void DrawMultilineTextW(IGraphics* graphics, const RECT& rect, const std::wstring& text,
                            bool rightToLeft = false) const;
    // panelParent and cookie are handed to the element unchanged. The cookie has no default, so
    // the caller must name the panel it draws for.
    void DrawRect(IGraphics* graphics, const RECT& rect, IUnknown* panelParent, int cookie) const;
    // The one rectangle is both the skin and the target rectangle.
    void Fill(IGraphics* graphics, const RECT& rect) const;
    // The two rectangles are separate arguments of the same type, so swapping them compiles; the
    // skin rectangle comes first.
    void FillEx(IGraphics* graphics, const RECT& skinRect, const RECT& targetRect) const;
    void Outline(IGraphics* graphics, const RECT& rect) const;

    ETextAlign GetAlign() const;
    ETextVAlign GetVAlign() const;
    ULONG GetOutlineColor() const;
    ULONG GetFillColor() const;
    ULONG GetFillColor2() const;
    ULONG GetTextColor() const;
    int GetOutlineStyle() const;
    int GetOutlineWidth() const;
    int GetFillStyle() const;
    int GetFontSize() const;
    int GetFontStyle() const;
    int GetFontHeight() const;
    // Both bool getters answer false when the call fails.
    bool IsHollow() const;
    bool IsDefined() const;
    int GetMetrics(const std::string& name) const;
    SIZE GetImageSize() const;
    std::string GetImagePath() const;
    // Returned as wide text, unlike GetImagePath, so a font name is not narrowed; SetFontFamilyW
    // accepts it back as it is.
    std::wstring GetFontFamily() const;
    // All fields are zero after a failed call, so check the result before creating a font from it.
    LOGFONTA GetLogFont() const;
    SIZE GetTextSize(const std::string& text) const;
    SIZE GetTextSizeW(const std::wstring& text) const;
    // width is the input and the height is the result, 0 after a failure.
    int GetTextHeight(const std::string& text, int width) const;
    int GetTextHeightW(const std::wstring& text, int width) const;
    RECT GetTextMargin() const;
    // left, top, right, bottom
    RECT GetImageMargins() const;
};

// Setters of a skin element made at run time. Each is a plain function of the
// wrapper and one value, so that attribute tables can hold them as pointers.
class CSkinElementCreatePtr : public CInterfacePtr<ISkinElementCreate> {
public:
    CSkinElementCreatePtr() {}
    CSkinElementCreatePtr(ISkinElementCreate* p) : CInterfacePtr<ISkinElementCreate>(p) {}
    CSkinElementCreatePtr(const CInterfacePtr<ISkinElementCreate>& p) : CInterfacePtr<ISkinElementCreate>(p) {}

    // Static with the wrapper as first argument, so an int setter fits the type void (*)(const
    // CSkinElementCreatePtr&, int). Changing one signature would break its use in a table with the
    // others.
    static void SetOutlineStyle(const CSkinElementCreatePtr& e, int value);
    static void SetOutlineColor(const CSkinElementCreatePtr& e, int value);
    static void SetOutlineWidth(const CSkinElementCreatePtr& e, int value);
    static void SetFillStyle(const CSkinElementCreatePtr& e, int value);
    static void SetFillColor(const CSkinElementCreatePtr& e, int value);
    static void SetFillColor2(const CSkinElementCreatePtr& e, int value);
    // String, wide string and RECT setters have different pointer types from the int setters, so
    // they cannot share one plain table column with them.
    static void SetImagePath(const CSkinElementCreatePtr& e, const std::string& value);
    static void SetImageMargins(const CSkinElementCreatePtr& e, const RECT& value);
    static void SetFontFamily(const CSkinElementCreatePtr& e, const std::string& value);
    static void SetFontFamilyW(const CSkinElementCreatePtr& e, const std::wstring& value);
    static void SetFontSize(const CSkinElementCreatePtr& e, int value);
    static void SetFontStyle(const CSkinElementCreatePtr& e, int value);
    static void SetTextColor(const CSkinElementCreatePtr& e, int value);
    static void SetAlign(const CSkinElementCreatePtr& e, int value);
    static void SetVAlign(const CSkinElementCreatePtr& e, int value);
};

// item and state are passed on without a range check. State 0, the default, is the normal state,
// and 3 is the undocked one.
class CSkinManagerPtr : public CInterfacePtr<ISkinManager> {
public:
    CSkinManagerPtr() {}
    CSkinManagerPtr(ISkinManager* p) : CInterfacePtr<ISkinManager>(p) {}
    CSkinManagerPtr(const CInterfacePtr<ISkinManager>& p) : CInterfacePtr<ISkinManager>(p) {}

    CSkinElementPtr Get(int item, int state = 0) const;
    CSkinElementPtr GetCustom(const std::string& name, int state = 0) const;
    int Name2Id(const std::string& name) const;
    CSkinElementCreatePtr Create(int item, int state = 0) const;
    // The new item's number (0 when the call fails).
    int Insert(ISkinElementCreate* normal, ISkinElementCreate* hover, ISkinElementCreate* pressed,
               ISkinElementCreate* undocked) const;
};

}  // namespace pm
