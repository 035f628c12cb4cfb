// The embedded type library: interface identities, method order and counts,
// enumerations, and the host-only interfaces' IIDs.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <sstream>
#include <string>
#include <vector>
#include "pmtest.h"

namespace {

// Checks a compiled COM type library against tables of expected names, IIDs, vtable slots and
// enumeration values. The fixture loads the built .tlb before each of its tests and releases it
// afterwards; those tests walk the library through ITypeInfo and compare what it describes with
// the expected rows. Two further tests run without the fixture: one compares IID constants with
// __uuidof and fixed text, the other loads the library out of the program's executable. TYPEATTR,
// FUNCDESC and VARDESC blocks belong to the ITypeInfo that handed them out, so they go back to it
// before it is released.
struct TypeLibFixture : ::testing::Test {
    ITypeLib* lib = nullptr;
    void SetUp() override {
        // The library file the build made (the one every executable embeds).
        const std::string tlb = pmtest::BuildDir() + "\\typelib\\pelmora.tlb";
        // Each char becomes one wchar_t with no code page conversion, which is exact for ASCII
        // paths.
        const std::wstring path(tlb.begin(), tlb.end());
        // REGKIND_NONE loads the library without registering it, so a test run leaves the registry
        // alone. A failure here makes googletest skip the test body, so the tests can use lib
        // without checking it.
        ASSERT_EQ(S_OK, LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib)) << tlb;
    }
    // Runs even when SetUp failed, in which case lib is still null; hence the check.
    void TearDown() override {
        if (lib) lib->Release();
    }
    // The vtable part of a (dual) interface: its own functions only.
    ITypeInfo* VtblInfo(const std::wstring& name) {
        // On success the caller owns the returned ITypeInfo and must release it; null means that
        // the library has no such name.
        ITypeInfo* info = nullptr;
        MEMBERID id[1];
        // FindName reads this as the capacity of the output arrays and overwrites it with the
        // number of matches, so it must be 1 on entry.
        USHORT found = 1;
        // FindName takes a writable name buffer, so it gets a copy instead of the caller's const
        // string.
        std::wstring n = name;
        // A name that is not in the library is still a successful call with found set to 0, so
        // both conditions are needed before info can be used.
        if (FAILED(lib->FindName(&n[0], 0, &info, id, &found)) || found == 0) return nullptr;
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        // Copied out because attr is invalid once it is released on the next line.
        TYPEKIND kind = attr->typekind;
        info->ReleaseTypeAttr(attr);
        // A dual interface is found as its dispatch view, where the IDispatch methods are listed
        // too and an [out,retval] parameter is turned into the return type. The slot and parameter
        // checks need the vtable view instead.
        if (kind == TKIND_DISPATCH) {
            HREFTYPE ref;
            ITypeInfo* vt = nullptr;
            // Index -1 is the special value that leads from the dispatch view of a dual interface
            // to its vtable view. If either call fails, the dispatch view is returned and the
            // caller's TKIND_INTERFACE check reports it.
            if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &ref)) &&
                SUCCEEDED(info->GetRefTypeInfo(ref, &vt))) {
                // Ownership moves from the dispatch view to vt, so the caller has one object to
                // release on either path.
                info->Release();
                return vt;
            }
        }
        return info;
    }
};

std::wstring Widen(const char* s) {
    return std::wstring(s, s + strlen(s));
}

// StringFromGUID2 writes braces, dashes and uppercase hex digits, 38 characters plus the
// terminator, so 64 is ample and the narrowing cast loses nothing. The result is compared as text,
// so expected IIDs must be written in uppercase and with braces.
std::string GuidText(const GUID& g) {
    wchar_t buf[64];
    StringFromGUID2(g, buf, 64);
    std::string s;
    for (wchar_t* p = buf; *p; ++p) s += static_cast<char>(*p);
    return s;
}

// One row per interface: its IID (null where the library chose one) and its
// own methods in vtable order from slot 7. "Name/n" also fixes the number of
// parameters, the [out,retval] one included.
struct InterfaceRow {
    const char* name;
    const char* iid;
    const char* methods;
};

// Adjacent string literals are joined with nothing between them, so every piece of a method list
// except its last must end with a space; otherwise two names would merge into one word. Moving a
// name within a list changes the slot it is expected in.
const InterfaceRow kInterfaces[] = {
    {"IPelmora", nullptr,
     "GetPanel/2 RegisterPanel/10 GetTranslator GetSkinManager GetAlertManager GetCommandManager "
     "GetGlobalSettings GetControlFactory CreateGraphics/2 OpenXml/3 GetVersion/3 GetSettingsDir SaveConfiguration/0 "
     "Log/1 RegisterPanel2/11"},
    {"IGlobalSettings", "{9E11EE55-1FF0-4388-B84C-3C99836E8BB0}",
     "GetInt/2 GetString/2 GetCodedString/2 SetInt/2 SetString/2 SetCodedString/2"},
    {"IXmlNode", "{08B1D64F-1999-45CB-83DE-E251C1CF7BF8}",
     "GetName/1 GetBody/1 GetAttribute/2 GetNode/2 GetChildCount/1 GetChild/2"},
    {"IXmlBuilder", "{A292966D-6CA1-427A-8513-39A67FC4BDD6}", "AddAttribute/2 AddChild/2"},
    {"IGraphics", "{C4CD4C7C-2824-4337-859F-D1DCA1D3817B}", "TakeoverHDC/1 ReleaseHDC/0 Get/1"},
    {"IPlugin", "{5CDF749C-33B9-45F7-B80D-15E9B29D00E4}", "Load/8 Unload/0 OnPluginLoaded/1"},
    {"IPluginProperties", "{F3FE3755-9047-4B22-9382-805933C60C95}", "ReplacePage/2"},
    {"IPanelCreator", "{AD1577BD-164B-44E5-84CA-98324DDC2C40}", "CreatePanel/2"},
    {"IPanel", "{E1FC4C05-8CE9-4188-B929-203415B8D172}", "Create/10 Close/0 Save/2 Tick/2"},
    {"IPanelWindow", "{16BC2827-86A8-4EE3-8758-4223EED78D26}", "GetHwnd/1 GetFitHeight/2"},
    {"IPanelParent", "{530C544E-AAEA-4E50-B3C9-7521244C15B2}",
     "ActivatePanel/1 SetCaption/2 DrawBackground/3 DrawPanelBackground/2 DrawControlBackground/3 "
     "ArrangePanels/0 InvalidatePanel/3"},
    {"IPanelConfig", "{0F6E4D48-FEA9-41D5-81C5-FA07CBA56E1A}",
     "AutoFit/1 SetAutoFit/1 GetDetailsSize/1 SetDetailsSize/1 AutoStretch/1 SetAutoStretch/1 IsExpanded/1 "
     "Expand/1 GetHeight/1 SetHeight/1 ShowCaption/1 IsCaptionVisible/1 NeedUpdate/1 GetConfigRoot/1 "
     "IsUndocked/1 SetUndocked/1 SupportsOffScreen/1"},
    {"IPanelContextMenu", "{AFDAB0BD-DB1B-462F-A7B3-9A941B8C9DA4}", "GetContextMenu/2"},
    {"IPanelProperties", "{BE3396F9-EA15-41CB-8E93-66037B4DF602}", "ShowProperties/1"},
    {"IPanelFileHandler", "{8BB9B89E-C2B9-4B04-A974-98C911B14A0F}", "HandleFile/1"},
    {"IPanelNotification", "{6B028BEF-2D5D-4A40-8290-8F7D1EDC3679}", "SettingsChanged/1"},
    {"IPanelEvent", "{272CDFBA-82A3-4EC5-AE7A-9F05F1780DA7}", "OnPanelEvent/2"},
    {"IPanelPolicy", "{B63C51BF-C5CE-4863-AFC2-6ACDE419FD69}", "GetPolicy/2"},
    {"IPerfmonTicket", "{21A9063D-7AF8-4F15-8595-39D3085F4F52}", "GetMinimalSize/1"},
    {"ISkinManager", nullptr, "Get/3 GetCustom/3 Name2Id/2 Create/3 Insert/5 Remove/1"},
    {"ISkinElement", nullptr,
     "DrawText/6 DrawMultilineText/4 DrawRect/4 Fill/3 Outline/2 GetAlign GetOutlineColor GetFillColor "
     "GetFillColor2 IsHollow GetMetrics/2 GetSize/2 GetPoint/2 GetImageSize GetImagePath GetFontFamily GetFontSize "
     "GetFontStyle GetLogFont GetTextColor GetFontHeight GetTextSize/2 GetTextMargin GetTextHeight/3 GetVAlign "
     "GetOutlineStyle GetOutlineWidth GetFillStyle GetImageMargins/4 IsDefined"},
    {"ISkinElementCreate", nullptr,
     "SetOutlineStyle SetOutlineColor SetOutlineWidth SetFillStyle SetFillColor SetFillColor2 SetImagePath "
     "SetImageMargins/4 SetFontFamily SetFontSize SetFontStyle SetTextColor SetAlign SetVAlign"},
    {"ITranslator", nullptr,
     "TranslateCommand/2 TranslateMenu/1 TranslateDialog/2 TranslateControl/3 GetDialogCaption/2 Date2string/4 "
     "Msg/2 TranslateDialog2/2"},
    {"IDialogTranslator", nullptr, "SetCaption/1 SetControl/2"},
    {"ICommandManager", nullptr,
     "RegisterCommandTarget/3 UnregisterCommandTarget/1 AppendMenu/2 UpdateMenu/3 SetupToolbar/2 UpdateToolbar/3 "
     "DispatchCommand/3 DispatchCommandUpdate/5 GetCommandId/2 GetCommandImage/2 GetCommandName/2 GetImages/1 "
     "GetToolbarOffset/2"},
    {"ICommandTarget", nullptr,
     "OnCommand/1 OnUpdateCommand/2 OnPrivateCommand/1 OnUpdatePrivateCommand/2 GetPrivateCommandImage/2"},
    {"IUpdateUI", nullptr, "Remove/0 SetEnabled/1 SetChecked/1"},
    {"IControlFactory", nullptr,
     "CreateTextOutput CreateListOutput CreateMarqueeOutput CreateSkinButton CreateSkinProgressBar "
     "CreateSkinSlider CreateBarChart CreateDetailsWnd CreateTextDetailsWnd CreateLinkDetailsWnd "
     "CreateHTMLDetailsWnd CreateWebBrowserDetailsWnd InteriorToDetailsSize/3 HideAllDetails/0 "
     "IsDetailsDisplayed/1 CreatePopupMenu/1 InsertMenuSeparator/2 InsertMenuItem/4 RegisterCreator/2 "
     "UnregisterCreator/1 CreateControl/4 CreateEventHandler/2"},
    {"ITextOutput", nullptr,
     "Init/4 Create/2 GetHwnd Close MoveWindow/4 ShowWindow/1 GetControlRect SetText SetSkinElement "
     "GetSkinElement GetFitHeight TakeoverDetails SetWrap GetWrap GetText GetFitHeightEx/2 Init2/5 GetId "
     "SetParent SetIdentifier SetSupportClick"},
    {"ITextOutputParent", nullptr, "OnDrawBackground/2 OnClick/2 OnMouseHover/1 OnMouseLeave/1 OnShowDetails/1"},
    {"IListOutput", nullptr,
     "Init/4 Create/2 GetHwnd Close MoveWindow/4 ShowWindow GetControlRect Invalidate SetImageList "
     "SetSkinElement GetSkinElement ShowRowSeparator WrapText SetRightToLeft GetFitHeight/2 AddRow GetRow/2 size "
     "Delete GetFirstVisible GetLastVisible GetHoverRow Clear GetRowRect/2 GetRowFromPoint/2 ScrollToPrev "
     "ScrollToNext SetIndent/2 SetTabs/2 TakeoverDetails/2 ScrollToRow Init2/5 GetId InsertRow/2 SetParent "
     "SetIdentifier SetAutoScrolling SetMaxFitRows"},
    {"IListOutputParent", nullptr,
     "OnDrawBackground/2 OnClick/3 OnHover/2 OnLeave/2 OnShowDetails/2 OnScrolled/1"},
    {"IListRow", nullptr,
     "SetImageIndex SetImageSkin SetTextSkin SetBackgroundSkin SetText GetText SetDetailsText GetDetailsText "
     "GetUserData/2 SetUserData/2"},
    {"IMarqueeOutput", nullptr,
     "Init/4 Create/2 GetHwnd Close MoveWindow/4 ShowWindow GetControlRect SetText SetSkinElement GetSkinElement "
     "GetFitHeight SetSpeed/2 TakeoverDetails Init2/5 GetId SetParent SetIdentifier SetSupportClick"},
    {"IMarqueeOutputParent", nullptr,
     "OnDrawBackground/2 OnClick/2 OnMouseHover/1 OnMouseLeave/1 OnShowDetails/1"},
    {"ISkinButton", nullptr,
     "Init/5 Create/2 GetHwnd Close MoveWindow/4 ShowWindow GetControlRect SetNormalSkin GetNormalSkin "
     "SetCheckedSkin GetCheckedSkin IsChecked SetCheck GetCommandId GetSize SetStyle SetParent SetCommandId"},
    {"ISkinButtonParent", nullptr, "OnDrawBackground/2 OnClick/2"},
    {"ISkinProgressBar", nullptr,
     "Init/2 Init2/3 Create/2 GetHwnd Close MoveWindow/4 ShowWindow GetControlRect SetSkinElement GetSkinElement "
     "SetValue GetId SetParent SetIdentifier"},
    {"ISkinSlider", nullptr,
     "Init/2 Init2/3 Create/2 GetHwnd Close MoveWindow/4 ShowWindow GetControlRect SetValue SetRange/2 GetId "
     "SetParent SetIdentifier"},
    {"ISkinSliderParent", nullptr, "OnDrawBackground/2 OnValueChanged/2"},
    {"IBarChart", nullptr,
     "Init/4 Create/2 GetHwnd Close MoveWindow/4 ShowWindow GetControlRect SetValue SetType Init2/5 GetId "
     "SetParent SetValueD SetRangeD/2 SetLabel GetFitSize/2 SetTextPosition SetChartSize SetValueType/2 "
     "SetTextColor SetIdentifier"},
    {"IBarChartParent", nullptr, "OnDrawBackground/2 OnClick/2 OnMouseHover/1 OnMouseLeave/1 OnShowDetails/1"},
    {"IDetailsWnd", nullptr,
     "Init/5 RegisterParent/1 Create/4 GetHwnd SetCaption GetSize SetSize/2 SetFixedSize GetInteriorRect "
     "GetBkColor AreaToOrigin/2 show/0 Fade/0 Hide/0 PinWindow/0 UnpinWindow/0 SetInterior GetInterior "
     "SetUserParam GetUserParam SetUserUnk GetUserUnk"},
    {"ITextDetailsWnd", nullptr, "Set/1 Append/1"},
    {"ILinkDetailsWnd", nullptr, "Set/1"},
    {"IHTMLDetailsWnd", nullptr, "Set/1 SetExternal/1 ShowImages/1"},
    {"IWebBrowserDetailsWnd", nullptr, "Set/1 ShowImages/1"},
    {"IDetailsWndParent", nullptr, "OnCreateDetailsWnd/1 OnCloseDetailsWnd/1"},
    {"IAlertManager", nullptr, "ShowAlert/2"},
    {"IAlert", nullptr, "GetText/1 GetIcon/1 OnClick/0"},
    {"ICanvas", nullptr,
     "Init/2 GetControl/2 GetEventAction/3 AddEventAction/3 GetControlsCount/1 GetControlByIndex/2 "
     "RegisterControl/1"},
    {"IControl", nullptr,
     "Init/1 Create/2 GetClass GetControlId Close MoveWindow/4 ShowWindow GetControlRect Invalidate "
     "GetFitHeightEx/2 GetFitWidthEx/2 GetFitSize SetControlSite SetParent OnPaintEvent OnMouseEvent/3"},
    {"IControlSite", nullptr, "OnLayoutChanged/1 OnDrawBackground/2"},
    {"ILayout", nullptr, "AddControl/1 GetControl/2 SetEventHandlers/1"},
    {"IFlowLayout", nullptr, ""},
    {"IControlCreator", nullptr, "CreateControl/4 CreateEventHandler/2"},
    {"IEventHandler", nullptr, "Init/2"},
    {"IEventHandlersManager", nullptr, "Init/3 GetEventHandler/2"},
    {"IPelmoraSite", nullptr,
     "Init/2 GetPelmora/1 GetCanvas/1 GetControl/2 SetBackgroundProcessing/3 FillParameter/4"},
};

struct MethodSpec {
    std::wstring name;
    int params;  // -1: not fixed by the table
};

// Splits on whitespace, so an empty list gives no entries. "GetPanel/2 GetTranslator" gives
// {GetPanel, 2} and {GetTranslator, -1}.
std::vector<MethodSpec> ParseMethods(const char* text) {
    std::vector<MethodSpec> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        MethodSpec m{L"", -1};
        const size_t slash = word.find('/');
        if (slash != std::string::npos) {
            // The count has to be read before the erase below cuts the word at the slash.
            // std::stoi throws if no digits follow the slash.
            m.params = std::stoi(word.substr(slash + 1));
            word.erase(slash);
        }
        m.name = Widen(word.c_str());
        out.push_back(m);
    }
    return out;
}

// Slots 0 to 6 are the three IUnknown and four IDispatch methods, which is why an interface's own
// methods start at 7. The offsets assume 4-byte vtable entries, that is, a 32-bit library.
TEST_F(TypeLibFixture, InterfacesHaveTheirIidsAndMethodsInSlotOrder) {
    for (const InterfaceRow& row : kInterfaces) {
        // Adds the interface name to failures inside the loop, which would otherwise not tell
        // which row they belong to.
        SCOPED_TRACE(row.name);
        const std::vector<MethodSpec> methods = ParseMethods(row.methods);
        ITypeInfo* info = VtblInfo(Widen(row.name));
        // A missing interface ends the whole test here, so the rows after it are not checked in
        // that run.
        ASSERT_NE(nullptr, info);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
        EXPECT_EQ(TKIND_INTERFACE, attr->typekind);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
        // Rows with a null IID skip the comparison. GuidText returns a std::string, so this
        // compares characters and not pointers.
        if (row.iid) EXPECT_EQ(row.iid, GuidText(attr->guid));
        const bool derived = std::string(row.name) == "IFlowLayout";  // adds nothing to ILayout's three
        // Fatal on a mismatch, because the loop below uses the indexes of the expected list to ask
        // for functions. cFuncs counts the interface's own functions without inherited ones, so
        // IFlowLayout expects 0.
        ASSERT_EQ(static_cast<int>(methods.size()), attr->cFuncs);
        // cbSizeVft covers the inherited slots as well. IPanelWindow has two methods: 7 + 2 = 9
        // slots, 36 bytes. IFlowLayout has none of its own but inherits ILayout's three: 7 + 0 + 3
        // = 10 slots, 40 bytes. The derived term must follow any change in the number of ILayout's
        // methods.
        EXPECT_EQ(7 + static_cast<int>(methods.size()) + (derived ? 3 : 0), attr->cbSizeVft / 4);
        info->ReleaseTypeAttr(attr);
        for (size_t i = 0; i < methods.size(); ++i) {
            FUNCDESC* fd = nullptr;
            // Function i is expected to be the one in slot 7 + i; the name and offset checks below
            // confirm that the library's order agrees with the table's.
            ASSERT_EQ(S_OK, info->GetFuncDesc(static_cast<UINT>(i), &fd));
            BSTR name = nullptr;
            info->GetDocumentation(fd->memid, &name, nullptr, nullptr, nullptr);
            // The text is copied before the BSTR is freed. A null name becomes an empty string, so
            // the comparison below fails instead of crashing, and SysFreeString accepts null.
            const std::wstring got = name ? name : L"";
            SysFreeString(name);
            const std::string label(methods[i].name.begin(), methods[i].name.end());
            EXPECT_EQ(methods[i].name, got) << "slot " << 7 + i;
            // The offset is in bytes: the first own method is at 4 * 7 = 28, the second at 32. A
            // method inserted in the middle of an interface therefore shows up as a failure for
            // the methods after it too.
            EXPECT_EQ(static_cast<int>(4 * (7 + i)), fd->oVft) << label;
            EXPECT_EQ(FUNC_PUREVIRTUAL, fd->funckind) << label;
            // In the vtable view a method returns HRESULT and its logical result is an ordinary
            // last parameter, which is why the counts in the table include it.
            EXPECT_EQ(VT_HRESULT, fd->elemdescFunc.tdesc.vt) << label;
            // A count of 0 is a real expectation, as in "Close/0"; just the -1 of a name without a
            // slash turns the check off.
            if (methods[i].params >= 0) EXPECT_EQ(methods[i].params, fd->cParams) << label;
            // An [out,retval] parameter is always the last one.
            for (int p = 0; p + 1 < fd->cParams; ++p)
                EXPECT_FALSE(fd->lprgelemdescParam[p].paramdesc.wParamFlags & PARAMFLAG_FRETVAL) << label;
            info->ReleaseFuncDesc(fd);
        }
        info->Release();
    }
}

TEST_F(TypeLibFixture, LibraryCoclassAndDefaultInterface) {
    TLIBATTR* la = nullptr;
    ASSERT_EQ(S_OK, lib->GetLibAttr(&la));
    EXPECT_TRUE(IsEqualGUID(LIBID_PelmoraLib, la->guid));
    EXPECT_EQ(1, la->wMajorVerNum);
    lib->ReleaseTLibAttr(la);
    BSTR name = nullptr;
    // Index -1 asks for the documentation of the library itself instead of one of its types.
    ASSERT_EQ(S_OK, lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr));
    EXPECT_STREQ(L"PelmoraLib", name);
    SysFreeString(name);

    ITypeInfo* co = nullptr;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_Pelmora, &co));
    TYPEATTR* attr = nullptr;
    co->GetTypeAttr(&attr);
    EXPECT_EQ(TKIND_COCLASS, attr->typekind);
    // Kept in a local because the loop runs after attr has been released.
    int count = attr->cImplTypes;
    co->ReleaseTypeAttr(attr);
    bool sawDefault = false;
    for (int i = 0; i < count; ++i) {
        INT flags = 0;
        co->GetImplTypeFlags(i, &flags);
        // A coclass can list several interfaces. Those without the default flag are passed over,
        // and any that carries it has to be IPelmora.
        if (!(flags & IMPLTYPEFLAG_FDEFAULT)) continue;
        HREFTYPE ref;
        ITypeInfo* def = nullptr;
        // The coclass holds a reference handle, not the interface, so it takes two steps: index to
        // handle, then handle to ITypeInfo.
        co->GetRefTypeOfImplType(i, &ref);
        ASSERT_EQ(S_OK, co->GetRefTypeInfo(ref, &def));
        TYPEATTR* da = nullptr;
        def->GetTypeAttr(&da);
        EXPECT_TRUE(IsEqualGUID(IID_IPelmora, da->guid));
        def->ReleaseTypeAttr(da);
        def->Release();
        sawDefault = true;
    }
    // Without this flag the test would pass for a coclass that marks no default interface, since
    // the IID check in the loop would then never run.
    EXPECT_TRUE(sawDefault);
    co->Release();
}

// Reads the named enumeration's members as (name, value).
std::vector<std::pair<std::wstring, long>> EnumMembers(ITypeLib* lib, const wchar_t* enumName) {
    std::vector<std::pair<std::wstring, long>> out;
    ITypeInfo* info = nullptr;
    MEMBERID id[1];
    USHORT found = 1;
    std::wstring n = enumName;
    if (FAILED(lib->FindName(&n[0], 0, &info, id, &found)) || !found) return out;
    TYPEATTR* attr = nullptr;
    info->GetTypeAttr(&attr);
    // For such a typedef the name leads to an alias that has no members of its own; they belong to
    // the enumeration it refers to, so the alias is followed one step.
    if (attr->typekind == TKIND_ALIAS) {  // typedef enum X {...} X
        ITypeInfo* target = nullptr;
        if (attr->tdescAlias.vt == VT_USERDEFINED &&
            SUCCEEDED(info->GetRefTypeInfo(attr->tdescAlias.hreftype, &target))) {
            // The order matters: attr goes back to the alias that supplied it before the alias is
            // released, and only then does info take over the target. The releases after the loop
            // then work for both paths.
            info->ReleaseTypeAttr(attr);
            info->Release();
            info = target;
            info->GetTypeAttr(&attr);
        }
    }
    for (int i = 0; i < attr->cVars; ++i) {
        VARDESC* vd = nullptr;
        info->GetVarDesc(i, &vd);
        BSTR name = nullptr;
        info->GetDocumentation(vd->memid, &name, nullptr, nullptr, nullptr);
        VARIANT v;
        VariantInit(&v);
        // Converts into a separate VARIANT, so lVal is valid whatever integer type the constant is
        // stored in, and the one owned by the VARDESC stays unchanged. The result is a plain
        // VT_I4, which needs no VariantClear.
        VariantChangeType(&v, vd->lpvarValue, 0, VT_I4);
        // emplace_back copies the name, so the BSTR can be freed right after.
        out.emplace_back(name ? name : L"", v.lVal);
        SysFreeString(name);
        info->ReleaseVarDesc(vd);
    }
    info->ReleaseTypeAttr(attr);
    info->Release();
    return out;
}

TEST_F(TypeLibFixture, EnumerationsCarryTheirMembers) {
    auto items = EnumMembers(lib, L"ESkinItem");
    // Fatal on a mismatch, since the fixed indexes below would otherwise run past the end of the
    // vector.
    ASSERT_EQ(236u, items.size());
    EXPECT_EQ(L"seBackground", items[0].first);
    EXPECT_EQ(L"seFirstRow", items[17].first);
    // The two ends of the weather block also fix its length: from 67 to 113 are 47 members, so a
    // member added or dropped inside it moves seWeather47 and fails here.
    EXPECT_EQ(L"seWeather1", items[67].first);
    EXPECT_EQ(L"seWeather47", items[113].first);
    EXPECT_EQ(L"seWeatherLogo", items[114].first);
    EXPECT_EQ(L"seLowPriorityTask", items[168].first);
    EXPECT_EQ(L"seDefaultbutton", items[213].first);
    EXPECT_EQ(L"seAlertClose", items[234].first);
    EXPECT_EQ(L"seLast", items[235].first);
    // Values have to equal positions, 0 to 235. Inserting a member anywhere but at the end would
    // renumber those after it and break programs built with the old numbers.
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(static_cast<long>(i), items[i].second);

    auto params = EnumMembers(lib, L"EGlobalParam");
    // With 63 members the last index is 62, and the checks below want UNDOCKED_TEXT_COLOR there
    // with that same value.
    ASSERT_EQ(63u, params.size());
    EXPECT_EQ(L"LANGUAGE", params[0].first);
    EXPECT_EQ(L"INTERNET_OFFLINE", params[8].first);
    EXPECT_EQ(L"PELMORA_BUILD", params[59].first);
    EXPECT_EQ(L"UNDOCKED_TEXT_COLOR", params[62].first);
    EXPECT_EQ(62, params[62].second);

    // One member per enumeration is checked by name and value; its position and the total number
    // of members are left open.
    struct { const wchar_t* name; const wchar_t* member; long value; } rows[] = {
        {L"ESkinState", L"Undocked", 3},         {L"EFillStyle", L"fillTiledBitmap", 6},
        {L"EOutlineStyle", L"outlineNone", 4},   {L"EFontStyle", L"fontStrikeoutUnderline", 12},
        {L"ETextAlign", L"alignHidden", 3},      {L"ETextVAlign", L"valignCenter", 2},
        {L"EPanelNotification", L"SC_POPUPS", 8}, {L"EPanelEvent", L"PE_TESTSKIN", 8},
        {L"EPanelPolicy", L"PP_ALLOW_CHANGE_HEIGHT", 3}, {L"EPanelFlags", L"PF_HIDDEN_PANEL", 2},
        {L"EPropSheetPage", L"PSP_ABOUT", 1},    {L"EBarChartType", L"TextChart", 10},
        {L"EChartTextPosition", L"InvisibleChartText", 8},
        {L"ESkinButtonStyle", L"sbsContinuousClick", 2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.name, r.name + wcslen(r.name)));
        // Needed because a missing enumeration or member would give the inner loop nothing to
        // compare and so no failure.
        bool found = false;
        for (const auto& m : EnumMembers(lib, r.name))
            if (m.first == r.member) {
                found = true;
                EXPECT_EQ(r.value, m.second);
            }
        EXPECT_TRUE(found);
    }
}

// Compares three sources for an IID: the IID_ constant, the uuid attached to the type, and the
// text written here. The constant is checked against each of the others, so changing both header
// values together still fails on the text.
TEST(HostOnlyInterfaces, HaveTheirFixedIids) {
    struct { const GUID& iid; const GUID& uuidof; const char* text; } rows[] = {
        {IID_IStatDatabase, __uuidof(IStatDatabase), "{B450AC98-E9A8-4EE4-9DEB-4C5FAF2EE5E3}"},
        {IID_IGroupPanel, __uuidof(IGroupPanel), "{ECC8804F-F7D3-4472-9A86-C2EA8EEAB817}"},
        {IID_IPanelSaveEx, __uuidof(IPanelSaveEx), "{F3F9DDEF-5E82-4E95-BC78-7DBDE059DB0F}"},
        {IID_IPanelMinHeight, __uuidof(IPanelMinHeight), "{48764CA4-1DED-4560-B5B2-7D06F6650D35}"},
        {IID_IScrollPanel, __uuidof(IScrollPanel), "{E6A63E14-9719-429E-A174-C02DC9746FFC}"},
        {IID_IPanelCommands, __uuidof(IPanelCommands), "{982612DE-07E6-4670-B0DF-14565372B454}"},
        {IID_IPopupPanel, __uuidof(IPopupPanel), "{8713651D-E8CE-4EF8-99ED-EE3C1693E94A}"},
        {IID_IScriptPanel, __uuidof(IScriptPanel), "{C9E66EC2-196C-4EBE-B59F-304B2453CF89}"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.text, GuidText(r.iid));
        EXPECT_TRUE(IsEqualGUID(r.iid, r.uuidof)) << r.text;
    }
}

// Given an executable's path without a resource number, LoadTypeLibEx opens the first type library
// resource in it. Were another library placed before this one, the LIBID comparison would fail.
TEST(EmbeddedTypeLibrary, TheProgramCarriesItAsItsFirstTypeLibResource) {
    std::string exe = pmtest::InstallDir() + "\\pelmora.exe";
    std::wstring path(exe.begin(), exe.end());
    ITypeLib* lib = nullptr;
    ASSERT_EQ(S_OK, LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib));
    TLIBATTR* la = nullptr;
    ASSERT_EQ(S_OK, lib->GetLibAttr(&la));
    EXPECT_TRUE(IsEqualGUID(LIBID_PelmoraLib, la->guid));
    lib->ReleaseTLibAttr(la);
    ITypeInfo* info = nullptr;
    // Looking up an interface by IID goes beyond the library's header and shows that the type
    // descriptions are there too. The check is not fatal, so lib is still released when it fails,
    // and info may then be null.
    EXPECT_EQ(S_OK, lib->GetTypeInfoOfGuid(IID_IPanel, &info));
    if (info) info->Release();
    lib->Release();
}

}  // namespace
