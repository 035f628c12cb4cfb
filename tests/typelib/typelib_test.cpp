// The embedded type library: interface identities, method order and counts,
// enumerations, and the host-only interfaces' IIDs.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <string>
#include "pmtest.h"

namespace {

struct TypeLibFixture : ::testing::Test {
    ITypeLib* lib = nullptr;
    void SetUp() override {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        ASSERT_EQ(S_OK, LoadTypeLibEx(path, REGKIND_NONE, &lib));
    }
    void TearDown() override {
        if (lib) lib->Release();
    }
    // The vtable part of a (dual) interface: its own functions only.
    ITypeInfo* VtblInfo(const std::wstring& name) {
        ITypeInfo* info = nullptr;
        MEMBERID id[1];
        USHORT found = 1;
        std::wstring n = name;
        if (FAILED(lib->FindName(&n[0], 0, &info, id, &found)) || found == 0) return nullptr;
        TYPEATTR* attr = nullptr;
        info->GetTypeAttr(&attr);
        TYPEKIND kind = attr->typekind;
        info->ReleaseTypeAttr(attr);
        if (kind == TKIND_DISPATCH) {
            HREFTYPE ref;
            ITypeInfo* vt = nullptr;
            if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &ref)) &&
                SUCCEEDED(info->GetRefTypeInfo(ref, &vt))) {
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

std::string GuidText(const GUID& g) {
    wchar_t buf[64];
    StringFromGUID2(g, buf, 64);
    std::string s;
    for (wchar_t* p = buf; *p; ++p) s += static_cast<char>(*p);
    return s;
}

struct InterfaceRow {
    const char* name;
    const char* iid;   // null: the library's own choice, only checked for presence
    int ownMethods;
    const char* method; // one method and the vtable slot it must sit in
    int slot;
};

const InterfaceRow kInterfaces[] = {
    {"IPelmora", nullptr, 15, "RegisterPanel2", 21},
    {"IGlobalSettings", "{9E11EE55-1FF0-4388-B84C-3C99836E8BB0}", 6, "GetInt", 7},
    {"IXmlNode", "{08B1D64F-1999-45CB-83DE-E251C1CF7BF8}", 6, "GetChild", 12},
    {"IXmlBuilder", "{A292966D-6CA1-427A-8513-39A67FC4BDD6}", 2, "AddChild", 8},
    {"IGraphics", "{C4CD4C7C-2824-4337-859F-D1DCA1D3817B}", 3, "Get", 9},
    {"IPlugin", "{5CDF749C-33B9-45F7-B80D-15E9B29D00E4}", 3, "Load", 7},
    {"IPluginProperties", "{F3FE3755-9047-4B22-9382-805933C60C95}", 1, "ReplacePage", 7},
    {"IPanelCreator", "{AD1577BD-164B-44E5-84CA-98324DDC2C40}", 1, "CreatePanel", 7},
    {"IPanel", "{E1FC4C05-8CE9-4188-B929-203415B8D172}", 4, "Tick", 10},
    {"IPanelWindow", "{16BC2827-86A8-4EE3-8758-4223EED78D26}", 2, "GetFitHeight", 8},
    {"IPanelParent", "{530C544E-AAEA-4E50-B3C9-7521244C15B2}", 7, "InvalidatePanel", 13},
    {"IPanelConfig", "{0F6E4D48-FEA9-41D5-81C5-FA07CBA56E1A}", 17, "SetAutoFit", 8},
    {"IPanelContextMenu", "{AFDAB0BD-DB1B-462F-A7B3-9A941B8C9DA4}", 1, "GetContextMenu", 7},
    {"IPanelProperties", "{BE3396F9-EA15-41CB-8E93-66037B4DF602}", 1, "ShowProperties", 7},
    {"IPanelFileHandler", "{8BB9B89E-C2B9-4B04-A974-98C911B14A0F}", 1, "HandleFile", 7},
    {"IPanelNotification", "{6B028BEF-2D5D-4A40-8290-8F7D1EDC3679}", 1, "SettingsChanged", 7},
    {"IPanelEvent", "{272CDFBA-82A3-4EC5-AE7A-9F05F1780DA7}", 1, "OnPanelEvent", 7},
    {"IPanelPolicy", "{B63C51BF-C5CE-4863-AFC2-6ACDE419FD69}", 1, "GetPolicy", 7},
    {"IPerfmonTicket", "{21A9063D-7AF8-4F15-8595-39D3085F4F52}", 1, "GetMinimalSize", 7},
    {"ISkinManager", nullptr, 6, "Remove", 12},
    {"ISkinElement", nullptr, 30, "IsDefined", 36},
    {"ISkinElementCreate", nullptr, 14, "SetVAlign", 20},
    {"ITranslator", nullptr, 8, "TranslateDialog", 9},
    {"IDialogTranslator", nullptr, 2, "SetControl", 8},
    {"ICommandManager", nullptr, 13, "DispatchCommand", 13},
    {"ICommandTarget", nullptr, 5, "GetPrivateCommandImage", 11},
    {"IUpdateUI", nullptr, 3, "SetEnabled", 8},
    {"IControlFactory", nullptr, 22, "CreateEventHandler", 28},
    {"ITextOutput", nullptr, 21, "SetSupportClick", 27},
    {"ITextOutputParent", nullptr, 5, "OnShowDetails", 11},
    {"IListOutput", nullptr, 38, "SetMaxFitRows", 44},
    {"IListOutputParent", nullptr, 6, "OnScrolled", 12},
    {"IListRow", nullptr, 10, "SetUserData", 16},
    {"IMarqueeOutput", nullptr, 18, "SetSpeed", 18},
    {"IMarqueeOutputParent", nullptr, 5, "OnClick", 8},
    {"ISkinButton", nullptr, 18, "SetCommandId", 24},
    {"ISkinButtonParent", nullptr, 2, "OnClick", 8},
    {"ISkinProgressBar", nullptr, 14, "SetValue", 17},
    {"ISkinSlider", nullptr, 13, "SetRange", 16},
    {"ISkinSliderParent", nullptr, 2, "OnValueChanged", 8},
    {"IBarChart", nullptr, 21, "SetIdentifier", 27},
    {"IBarChartParent", nullptr, 5, "OnShowDetails", 11},
    {"IDetailsWnd", nullptr, 22, "GetUserUnk", 28},
    {"ITextDetailsWnd", nullptr, 2, "Append", 8},
    {"ILinkDetailsWnd", nullptr, 1, "Set", 7},
    {"IHTMLDetailsWnd", nullptr, 3, "ShowImages", 9},
    {"IWebBrowserDetailsWnd", nullptr, 2, "ShowImages", 8},
    {"IDetailsWndParent", nullptr, 2, "OnCloseDetailsWnd", 8},
    {"IAlertManager", nullptr, 1, "ShowAlert", 7},
    {"IAlert", nullptr, 3, "OnClick", 9},
    {"ICanvas", nullptr, 7, "RegisterControl", 13},
    {"IControl", nullptr, 16, "OnMouseEvent", 22},
    {"IControlSite", nullptr, 2, "OnDrawBackground", 8},
    {"ILayout", nullptr, 3, "SetEventHandlers", 9},
    {"IFlowLayout", nullptr, 0, nullptr, 0},
    {"IControlCreator", nullptr, 2, "CreateEventHandler", 8},
    {"IEventHandler", nullptr, 1, "Init", 7},
    {"IEventHandlersManager", nullptr, 2, "GetEventHandler", 8},
    {"IPelmoraSite", nullptr, 6, "FillParameter", 12},
};

TEST_F(TypeLibFixture, InterfacesHaveTheirIidsMethodCountsAndSlots) {
    for (const InterfaceRow& row : kInterfaces) {
        SCOPED_TRACE(row.name);
        ITypeInfo* info = VtblInfo(Widen(row.name));
        ASSERT_NE(nullptr, info);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
        EXPECT_EQ(TKIND_INTERFACE, attr->typekind);
        EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
        if (row.iid) {
            EXPECT_EQ(row.iid, GuidText(attr->guid));
        }
        EXPECT_EQ(row.ownMethods, attr->cFuncs);
        EXPECT_EQ(7 + row.ownMethods + (std::string(row.name) == "IFlowLayout" ? 3 : 0),
                  attr->cbSizeVft / 4);
        info->ReleaseTypeAttr(attr);
        if (row.method) {
            bool found = false;
            for (int i = 0; i < row.ownMethods; ++i) {
                FUNCDESC* fd = nullptr;
                ASSERT_EQ(S_OK, info->GetFuncDesc(i, &fd));
                BSTR name = nullptr;
                info->GetDocumentation(fd->memid, &name, nullptr, nullptr, nullptr);
                if (name && Widen(row.method) == name) {
                    found = true;
                    EXPECT_EQ(row.slot * 4, fd->oVft);
                }
                SysFreeString(name);
                info->ReleaseFuncDesc(fd);
            }
            EXPECT_TRUE(found) << row.method;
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
    ASSERT_EQ(S_OK, lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr));
    EXPECT_STREQ(L"PelmoraLib", name);
    SysFreeString(name);

    ITypeInfo* co = nullptr;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(CLSID_Pelmora, &co));
    TYPEATTR* attr = nullptr;
    co->GetTypeAttr(&attr);
    EXPECT_EQ(TKIND_COCLASS, attr->typekind);
    int count = attr->cImplTypes;
    co->ReleaseTypeAttr(attr);
    bool sawDefault = false;
    for (int i = 0; i < count; ++i) {
        INT flags = 0;
        co->GetImplTypeFlags(i, &flags);
        if (!(flags & IMPLTYPEFLAG_FDEFAULT)) continue;
        HREFTYPE ref;
        ITypeInfo* def = nullptr;
        co->GetRefTypeOfImplType(i, &ref);
        ASSERT_EQ(S_OK, co->GetRefTypeInfo(ref, &def));
        TYPEATTR* da = nullptr;
        def->GetTypeAttr(&da);
        EXPECT_TRUE(IsEqualGUID(IID_IPelmora, da->guid));
        def->ReleaseTypeAttr(da);
        def->Release();
        sawDefault = true;
    }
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
    if (attr->typekind == TKIND_ALIAS) {  // typedef enum X {...} X
        ITypeInfo* target = nullptr;
        if (attr->tdescAlias.vt == VT_USERDEFINED &&
            SUCCEEDED(info->GetRefTypeInfo(attr->tdescAlias.hreftype, &target))) {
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
        VariantChangeType(&v, vd->lpvarValue, 0, VT_I4);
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
    ASSERT_EQ(236u, items.size());
    EXPECT_EQ(L"seBackground", items[0].first);
    EXPECT_EQ(L"seFirstRow", items[17].first);
    EXPECT_EQ(L"seWeather1", items[67].first);
    EXPECT_EQ(L"seWeather47", items[113].first);
    EXPECT_EQ(L"seWeatherLogo", items[114].first);
    EXPECT_EQ(L"seLowPriorityTask", items[168].first);
    EXPECT_EQ(L"seDefaultbutton", items[213].first);
    EXPECT_EQ(L"seAlertClose", items[234].first);
    EXPECT_EQ(L"seLast", items[235].first);
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(static_cast<long>(i), items[i].second);

    auto params = EnumMembers(lib, L"EGlobalParam");
    ASSERT_EQ(63u, params.size());
    EXPECT_EQ(L"LANGUAGE", params[0].first);
    EXPECT_EQ(L"INTERNET_OFFLINE", params[8].first);
    EXPECT_EQ(L"PELMORA_BUILD", params[59].first);
    EXPECT_EQ(L"UNDOCKED_TEXT_COLOR", params[62].first);
    EXPECT_EQ(62, params[62].second);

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
        bool found = false;
        for (const auto& m : EnumMembers(lib, r.name))
            if (m.first == r.member) {
                found = true;
                EXPECT_EQ(r.value, m.second);
            }
        EXPECT_TRUE(found);
    }
}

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
    EXPECT_EQ(S_OK, lib->GetTypeInfoOfGuid(IID_IPanel, &info));
    if (info) info->Release();
    lib->Release();
}

}  // namespace
