// The host object as plug-ins and panels see it: its interfaces, the
// control-creator registry, the built-in panel classes, the root panel's
// parent and the calls made through IDispatch.
#include <gtest/gtest.h>
#include <comkit/comkit.h>
#include <pmtest.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include "CommandManager.h"
#include "GeneralSettings.h"
#include "MainWndImpl.h"
#include "SkinsManager.h"
#include "TranslatorImpl.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

// A host without a main window over the given managers.
HostPtr HostOver(IGlobalSettings* settings, ISkinManager* skins, ITranslator* translator,
                                ICommandManager* commands, const std::string& folder = "C:\\settings\\")
{
    // The panels manager is an empty pointer, so RegisterPanel and RegisterPanel2 fail on a host
    // made here. Tests that need a manager call Init or InitWithoutWindow themselves.
    HostPtr host = Make<TestHost>();
    host->InitWithoutWindow(settings, skins, translator, commands, std::shared_ptr<CPanelsManager>(), folder,
                            false);
    return host;
}

HostPtr BareHost()
{
    // With all four managers null, the getters of this host have nothing to hand out and answer
    // E_FAIL.
    return HostOver(nullptr, nullptr, nullptr, nullptr);
}

IUnknown* IdentityOf(IUnknown* p)
{
    // COM requires a query for IUnknown to give the same pointer from every part of one object,
    // which makes it the value to compare. The reference is dropped on return, so the result
    // serves for comparison only while the caller still holds the object.
    ComPtr<IUnknown> u = comkit::Query<IUnknown>(p);
    return u.Get();
}

// ------------------------------------------------------------ QueryInterface

TEST(HostObject, AnswersExactlyItsInterfacesWithOneIdentity)
{
    HostPtr host = BareHost();
    IPelmora* pelmora = host.Get();
    struct Case {
        const char* name;
        const IID& iid;
    };
    const Case answered[] = {
        {"IUnknown", IID_IUnknown},           {"IPelmora", __uuidof(IPelmora)},
        {"IControlFactory", __uuidof(IControlFactory)}, {"IDispatch", IID_IDispatch},
        {"IPlugin", __uuidof(IPlugin)},       {"IPanelCreator", __uuidof(IPanelCreator)},
        {"IPanelParent", __uuidof(IPanelParent)}, {"ICommandTarget", __uuidof(ICommandTarget)},
        {"IStatDatabase", __uuidof(IStatDatabase)},
    };
    // The parts of an object with several interfaces can lie at different addresses, so the
    // pointers are compared through IdentityOf and not directly. The ASSERT comes before that
    // because a null pointer has no identity to ask for.
    for (const Case& c : answered) {
        ComPtr<IUnknown> p;
        EXPECT_EQ(pelmora->QueryInterface(c.iid, reinterpret_cast<void**>(p.ReleaseAndGetAddressOf())), S_OK)
            << c.name;
        ASSERT_TRUE(p) << c.name;
        // Every part leads back to the same object.
        EXPECT_EQ(IdentityOf(p), static_cast<IUnknown*>(pelmora)) << c.name;
    }
    const Case refused[] = {
        {"IPanel", __uuidof(IPanel)},
        {"IGroupPanel", __uuidof(IGroupPanel)},
        {"ITranslator", __uuidof(ITranslator)},
        {"IControlCreator", __uuidof(IControlCreator)},
        {"IProvideClassInfo", IID_IProvideClassInfo},
        {"IConnectionPointContainer", IID_IConnectionPointContainer},
    };
    for (const Case& c : refused) {
        // Starting from 1 instead of null shows that a refused query really clears the out
        // pointer, as COM demands; a caller may otherwise release a stray value.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(pelmora->QueryInterface(c.iid, &p), E_NOINTERFACE) << c.name;
        EXPECT_EQ(p, nullptr) << c.name;
    }
}

TEST(HostObject, DispatchIsThePelmoraPart)
{
    HostPtr host = BareHost();
    // More than one part of the host derives from IDispatch, so the query has to settle on one of
    // them. Script callers see only the names of the part chosen here.
    ComPtr<IDispatch> dispatch = comkit::Query<IDispatch>(static_cast<IPelmora*>(host.Get()));
    ASSERT_TRUE(dispatch);
    // Both sides are cast to void* so that the bare addresses are compared, with no conversion
    // between the two interface types.
    EXPECT_EQ(static_cast<void*>(dispatch.Get()), static_cast<void*>(static_cast<IPelmora*>(host.Get())));

    // Its names are IPelmora's, not those of the other dual parts.
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0, info.ReleaseAndGetAddressOf()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(IsEqualIID(attr->guid, __uuidof(IPelmora)));
    // The attributes belong to the type info and must go back to it; attr may not be read after
    // this call.
    info->ReleaseTypeAttr(attr);
    for (const wchar_t* name : {L"GetVersion", L"RegisterPanel2", L"OpenXml"}) {
        DISPID id = 0;
        LPOLESTR n = const_cast<LPOLESTR>(name);
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK);
    }
    // These are methods of the host as well, but of other parts. A late-bound caller has to query
    // for the right interface first, so the lookup must fail here.
    for (const wchar_t* name : {L"CreateControl", L"ArrangePanels", L"CreatePanel"}) {
        DISPID id = 0;
        LPOLESTR n = const_cast<LPOLESTR>(name);
        EXPECT_NE(dispatch->GetIDsOfNames(IID_NULL, &n, 1, 0, &id), S_OK);
    }
}

// Through the vtable, as a compiled plug-in calls it: RegisterPanel2 is the
// last method of IPelmora, after Log.
TEST(HostObject, PelmoraSlotOrderEndsWithRegisterPanel2)
{
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(comkit::TypeInfoOf(__uuidof(IPelmora), info.ReleaseAndGetAddressOf()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // The count is copied because the attributes are released before the loop runs.
    const int functions = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    std::vector<std::wstring> names;
    for (int i = 0; i < functions; ++i) {
        FUNCDESC* desc = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &desc), S_OK);
        BSTR name = nullptr;
        UINT count = 0;
        // Room for one name only: the first is the method's own, and the parameter names that
        // would follow are not wanted.
        info->GetNames(desc->memid, &name, 1, &count);
        // The first seven slots are the three of IUnknown and the four of IDispatch. With 4-byte
        // pointers they fill offsets 0 to 24, so the first method of IPelmora itself starts at 7 *
        // 4 = 28 and anything below that is skipped.
        if (desc->oVft >= 7 * static_cast<int>(sizeof(void*))) names.push_back(comkit::ToWideString(name));
        SysFreeString(name);
        info->ReleaseFuncDesc(desc);
    }
    // Compiled plug-ins call by slot and not by name, so this order is a binary contract. A method
    // inserted or moved among these fifteen would send existing plug-ins to the wrong function; a
    // new one can only go after the last.
    const std::vector<std::wstring> expected = {
        L"GetPanel",          L"RegisterPanel",     L"GetTranslator", L"GetSkinManager", L"GetAlertManager",
        L"GetCommandManager", L"GetGlobalSettings", L"GetControlFactory", L"CreateGraphics", L"OpenXml",
        L"GetVersion",        L"GetSettingsDir",    L"SaveConfiguration", L"Log",          L"RegisterPanel2"};
    EXPECT_EQ(names, expected);
}

// ------------------------------------------------------------ manager getters

// The start-up path: Init with the real managers.
TEST(HostObject, GettersHandOutTheManagersAndFailWithoutThem)
{
    ComPtr<CSkinsManagerImpl> skins;
    ASSERT_EQ(CSkinsManagerImpl::Create(skins.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<CTranslatorImpl> translator;
    ASSERT_EQ(CTranslatorImpl::Create(translator.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<CCommandManagerImpl> commands;
    // Create returns a pointer that already carries a reference, so Attach takes it over without
    // adding another. The other managers are handed out through an out parameter instead.
    commands.Attach(CCommandManagerImpl::Create());
    ASSERT_TRUE(commands);
    ComPtr<CGeneralSettingsImpl> settings;
    ASSERT_EQ(CreateGeneralSettings(settings.ReleaseAndGetAddressOf()), S_OK);

    // Init is the full start-up path and also makes the main window object, while
    // InitWithoutWindow behind BareHost leaves it out. The alert manager checks below rest on that
    // difference.
    HostPtr full = Make<TestHost>();
    full->Init(settings.Get(), skins.Get(), translator.Get(), commands.Get(), nullptr, "D:\\profile\\", true);
    HostPtr bare = BareHost();
    EXPECT_EQ(full->GetSettingsFolder(), "D:\\profile\\");
    EXPECT_TRUE(full->ShowsProcessId());

    ComPtr<ITranslator> t;
    EXPECT_EQ(full->GetTranslator(t.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(comkit::SameObject(t, translator.Get()));
    ComPtr<ISkinManager> s;
    EXPECT_EQ(full->GetSkinManager(s.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(comkit::SameObject(s, skins.Get()));
    ComPtr<ICommandManager> c;
    EXPECT_EQ(full->GetCommandManager(c.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(comkit::SameObject(c, commands.Get()));
    ComPtr<IGlobalSettings> g;
    EXPECT_EQ(full->GetGlobalSettings(g.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(comkit::SameObject(g, settings.Get()));
    ComPtr<IControlFactory> f;
    EXPECT_EQ(full->GetControlFactory(f.ReleaseAndGetAddressOf()), S_OK);
    // The host is its own control factory: the getter hands out another part of the same object,
    // not a separate one.
    EXPECT_TRUE(comkit::SameObject(f, static_cast<IPelmora*>(full.Get())));
    full->Shutdown();

    // Without the managers the getters report the failure and hand out nothing.
    ITranslator* tp = reinterpret_cast<ITranslator*>(1);
    // The pointer starts as 1, so the null check after the call proves that the getter cleared it
    // and did not just leave it alone. The other getters are tried in the same way.
    EXPECT_EQ(bare->GetTranslator(&tp), E_FAIL);
    EXPECT_EQ(tp, nullptr);
    ISkinManager* sp = reinterpret_cast<ISkinManager*>(1);
    EXPECT_EQ(bare->GetSkinManager(&sp), E_FAIL);
    EXPECT_EQ(sp, nullptr);
    ICommandManager* cp = reinterpret_cast<ICommandManager*>(1);
    EXPECT_EQ(bare->GetCommandManager(&cp), E_FAIL);
    EXPECT_EQ(cp, nullptr);
    IGlobalSettings* gp = reinterpret_cast<IGlobalSettings*>(1);
    EXPECT_EQ(bare->GetGlobalSettings(&gp), E_FAIL);
    EXPECT_EQ(gp, nullptr);
    // The alert manager belongs to the main window, which a bare host lacks.
    IAlertManager* ap = reinterpret_cast<IAlertManager*>(1);
    EXPECT_EQ(bare->GetAlertManager(&ap), E_FAIL);
    EXPECT_EQ(ap, nullptr);
    ComPtr<IAlertManager> alerts, again;
    // The full host has been shut down by now, yet it still hands out its alert manager, and the
    // same one on both calls.
    EXPECT_EQ(full->GetAlertManager(alerts.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_TRUE(alerts);
    EXPECT_EQ(full->GetAlertManager(again.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(alerts.Get(), again.Get());
    // A null alert is dropped and still answered with S_OK.
    EXPECT_EQ(alerts->ShowAlert(0, nullptr), S_OK);
}

// A settings object given in the place of the translator: the failed query is
// passed on, not reported as success.
TEST(HostObject, GetterPassesOnAFailedQuery)
{
    auto settings = Make<FakeSettings>();
    // The cast puts a settings object behind a translator pointer. That works because
    // QueryInterface, AddRef and Release fill the first three slots of any COM interface; calling
    // a real ITranslator method through this pointer would run a settings method instead.
    HostPtr host =
        HostOver(settings.Get(), nullptr, reinterpret_cast<ITranslator*>(static_cast<IGlobalSettings*>(settings.Get())),
                 nullptr);
    ITranslator* t = reinterpret_cast<ITranslator*>(1);
    // E_NOINTERFACE comes from the query itself. It differs from the E_FAIL of a host that has no
    // translator at all, so a caller can tell the two apart.
    EXPECT_EQ(host->GetTranslator(&t), E_NOINTERFACE);
    EXPECT_EQ(t, nullptr);
}

// ------------------------------------------------------ control creators

class CreatorRegistry : public ::testing::Test {
protected:
    HostPtr host = BareHost();
    // Creators keep a plain pointer to this list, and the list is destroyed before host, which may
    // still hold them. That is harmless as long as a creator writes to it only while making a
    // control or handler.
    std::vector<CreatorCall> calls;

    ComPtr<IControlCreator> Creator(const std::string& name, bool givesNothing = false)
    {
        // The creator gets the address of the fixture's list, so the calls of all creators in a
        // test land in one place in the order they were made.
        ComPtr<IControlCreator> c;
        comkit::CreateInstance<FakeCreator>(c.ReleaseAndGetAddressOf(), name, &calls, givesNothing);
        return c;
    }
    HRESULT Create(const char* ctrlClass, ComPtr<IControl>* control = nullptr)
    {
        // A caller that wants only the result code passes no pointer; the control then goes into
        // local and is released on return. ReleaseAndGetAddressOf also drops whatever the caller's
        // pointer held before.
        ComPtr<IControl> local;
        ComPtr<IControl>& out = control ? *control : local;
        return host->CreateControl(Bstr(ctrlClass), nullptr, nullptr, out.ReleaseAndGetAddressOf());
    }
};

TEST_F(CreatorRegistry, FirstRegistrationStaysAndMissesCallNothing)
{
    ComPtr<IControlCreator> first = Creator("first"), second = Creator("second");
    EXPECT_EQ(host->RegisterCreator(Bstr("button"), first), S_OK);
    // A taken name is refused and not replaced, so a plug-in cannot push out the creator of
    // another one without unregistering it first.
    EXPECT_EQ(host->RegisterCreator(Bstr("button"), second), E_FAIL);

    ComPtr<IControl> control;
    EXPECT_EQ(Create("button", &control), S_OK);
    ASSERT_TRUE(control);
    // The downcast holds because FakeCreator makes nothing but FakeControl objects; madeBy then
    // tells which of the two creators was asked.
    EXPECT_EQ(static_cast<FakeControl*>(control.Get())->madeBy, "first");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].creator, "first");
    EXPECT_EQ(calls[0].ctrlClass, "button");

    // Keys are exact: other letter case, spaces or an unknown class reach no creator.
    calls.clear();
    for (const char* miss : {"Button", "BUTTON", "button ", "", "textoutput"}) {
        ComPtr<IControl> none;
        IControl* raw = reinterpret_cast<IControl*>(1);
        // A miss has to fail and also clear the pointer, which starts as 1. The empty list after
        // the loop shows that neither registered creator was even tried.
        EXPECT_EQ(host->CreateControl(Bstr(miss), nullptr, nullptr, &raw), E_FAIL) << miss;
        EXPECT_EQ(raw, nullptr) << miss;
        IEventHandler* handler = reinterpret_cast<IEventHandler*>(1);
        EXPECT_EQ(host->CreateEventHandler(Bstr(miss), &handler), E_FAIL) << miss;
        EXPECT_EQ(handler, nullptr) << miss;
    }
    EXPECT_TRUE(calls.empty());

    // Case-different names are separate classes.
    EXPECT_EQ(host->RegisterCreator(Bstr("Button"), second), S_OK);
    // "button" is still registered to first at this point, so getting a control of second proves
    // that the two spellings have entries of their own.
    EXPECT_EQ(Create("Button", &control), S_OK);
    EXPECT_EQ(static_cast<FakeControl*>(control.Get())->madeBy, "second");
}

TEST_F(CreatorRegistry, UnregisterFreesTheClassForANewCreator)
{
    ComPtr<IControlCreator> first = Creator("first"), second = Creator("second");
    ASSERT_EQ(host->RegisterCreator(Bstr("canvas"), first), S_OK);
    EXPECT_EQ(host->UnregisterCreator(Bstr("canvas")), S_OK);
    // The second removal fails because the first one left no entry, which is the same answer as
    // for a name that was never registered.
    EXPECT_EQ(host->UnregisterCreator(Bstr("canvas")), E_FAIL);
    EXPECT_EQ(host->UnregisterCreator(Bstr("never")), E_FAIL);
    EXPECT_EQ(Create("canvas"), E_FAIL);
    EXPECT_TRUE(calls.empty());

    // With the entry gone the name is free again; the same call would give E_FAIL while first was
    // still registered.
    EXPECT_EQ(host->RegisterCreator(Bstr("canvas"), second), S_OK);
    ComPtr<IControl> control;
    EXPECT_EQ(Create("canvas", &control), S_OK);
    EXPECT_EQ(static_cast<FakeControl*>(control.Get())->madeBy, "second");
}

TEST_F(CreatorRegistry, ArgumentsPassThroughAndEmptyAnswersFail)
{
    ComPtr<IControlCreator> maker = Creator("maker"), empty = Creator("empty", true);
    host->RegisterCreator(Bstr("textoutput"), maker);
    host->RegisterCreator(Bstr("flowlayout"), empty);

    // These addresses point at nothing. They may be used because the host only hands them on and
    // FakeCreator only stores them; a creator that read them would crash.
    IXmlNode* description = reinterpret_cast<IXmlNode*>(0x1234);
    ICanvas* canvas = reinterpret_cast<ICanvas*>(0x5678);
    ComPtr<IControl> control;
    EXPECT_EQ(host->CreateControl(Bstr("textoutput"), description, canvas, control.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].description, description);
    EXPECT_EQ(calls[0].canvas, canvas);

    ComPtr<IEventHandler> handler;
    EXPECT_EQ(host->CreateEventHandler(Bstr("textoutput"), handler.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(handler);

    // A creator that makes nothing: the factory fails.
    EXPECT_EQ(Create("flowlayout", &control), E_FAIL);
    EXPECT_FALSE(control);
    EXPECT_EQ(host->CreateEventHandler(Bstr("flowlayout"), handler.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_FALSE(handler);

    // No creator is kept for a null one.
    EXPECT_EQ(host->RegisterCreator(Bstr("grid"), nullptr), E_INVALIDARG);
    // Success here proves that the refused null left no entry behind, since a taken name would
    // answer E_FAIL.
    EXPECT_EQ(host->RegisterCreator(Bstr("grid"), maker), S_OK);
}

TEST_F(CreatorRegistry, ShutdownReleasesTheCreators)
{
    ComPtr<IControlCreator> creator = Creator("held");
    host->RegisterCreator(Bstr("button"), creator);
    // Release returns the number of references left, so an AddRef and Release pair reads the count
    // without changing it. With the test's reference and the host's it reads 2, and after Shutdown
    // it reads 1.
    creator->AddRef();
    const ULONG whileRegistered = creator->Release();
    host->Shutdown();
    creator->AddRef();
    EXPECT_EQ(creator->Release(), whileRegistered - 1);
    // The shut-down host can still be called: the class is simply unknown to it now, and the
    // creator is not asked.
    EXPECT_EQ(Create("button"), E_FAIL);
    EXPECT_TRUE(calls.empty());
}

// ------------------------------------------------------------ control factory

TEST(ControlFactory, HandsOutTheSkinnedControlsAndDetailsWindows)
{
    HostPtr host = BareHost();
    IControlFactory* f = host.Get();
    // A lambda without captures converts to a plain function pointer, which lets calls with
    // different out types share one table. The casts are good for a later Release because every
    // COM interface begins with the IUnknown methods.
    struct Case {
        const char* what;
        HRESULT (*make)(IControlFactory*, IUnknown**);
    } cases[] = {
        {"text", [](IControlFactory* f, IUnknown** o) { return f->CreateTextOutput((ITextOutput**)o); }},
        {"list", [](IControlFactory* f, IUnknown** o) { return f->CreateListOutput((IListOutput**)o); }},
        {"marquee", [](IControlFactory* f, IUnknown** o) { return f->CreateMarqueeOutput((IMarqueeOutput**)o); }},
        {"button", [](IControlFactory* f, IUnknown** o) { return f->CreateSkinButton((ISkinButton**)o); }},
        {"progress", [](IControlFactory* f, IUnknown** o) { return f->CreateSkinProgressBar((ISkinProgressBar**)o); }},
        {"slider", [](IControlFactory* f, IUnknown** o) { return f->CreateSkinSlider((ISkinSlider**)o); }},
        {"details", [](IControlFactory* f, IUnknown** o) { return f->CreateDetailsWnd((IDetailsWnd**)o); }},
        {"text details",
         [](IControlFactory* f, IUnknown** o) { return f->CreateTextDetailsWnd((ITextDetailsWnd**)o); }},
        {"link details",
         [](IControlFactory* f, IUnknown** o) { return f->CreateLinkDetailsWnd((ILinkDetailsWnd**)o); }},
        {"HTML details",
         [](IControlFactory* f, IUnknown** o) { return f->CreateHTMLDetailsWnd((IHTMLDetailsWnd**)o); }},
        {"web details",
         [](IControlFactory* f, IUnknown** o) { return f->CreateWebBrowserDetailsWnd((IWebBrowserDetailsWnd**)o); }},
    };
    for (const Case& c : cases) {
        IUnknown* out = nullptr;
        EXPECT_EQ(S_OK, c.make(f, &out)) << c.what;
        // Stops the test before Release is called through a null pointer.
        ASSERT_NE(nullptr, out) << c.what;
        out->Release();
    }
    EXPECT_EQ(f->CreateSkinButton(nullptr), E_POINTER);
    EXPECT_EQ(f->HideAllDetails(), S_OK);
}

TEST(ControlFactory, BarChartsAreNewObjectsEachTime)
{
    HostPtr host = BareHost();
    ComPtr<IBarChart> a, b;
    EXPECT_EQ(host->CreateBarChart(a.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(host->CreateBarChart(b.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(comkit::SameObject(a, b));
    // Not initialised yet: it has no window to create.
    EXPECT_EQ(a->Create(0, VARIANT_TRUE), E_FAIL);
    EXPECT_EQ(host->CreateBarChart(nullptr), E_POINTER);
}

// The type library says BOOL: all 32 bits are written, not only the low 16.
TEST(ControlFactory, IsDetailsDisplayedWritesTheWholeBool)
{
    HostPtr host = BareHost();
    // With all bits in use a partial write shows up: clearing only the low 16 bits would leave
    // 0x12340000, which still reads as true.
    BOOL displayed = 0x12345678;
    EXPECT_EQ(host->IsDetailsDisplayed(&displayed), S_OK);
    EXPECT_EQ(displayed, 0);
    EXPECT_EQ(host->IsDetailsDisplayed(nullptr), E_POINTER);
}

TEST(ControlFactory, MenusGetSeparatorsAndItemsByPosition)
{
    HostPtr host = BareHost();
    wireHMENU wire = nullptr;
    // wireHMENU is the type under which a menu handle crosses a COM interface. The value is the
    // handle itself, so a cast is enough to use it with the Windows menu functions.
    ASSERT_EQ(host->CreatePopupMenu(&wire), S_OK);
    HMENU menu = reinterpret_cast<HMENU>(wire);
    ASSERT_TRUE(IsMenu(menu));
    EXPECT_EQ(host->InsertMenuItem(wire, 0, Bstr(L"Second"), 502), S_OK);
    // Inserting at 0 again pushes "Second" down to position 1. The separator then goes in at 1,
    // which gives "First", separator, "Second".
    EXPECT_EQ(host->InsertMenuItem(wire, 0, Bstr(L"First"), 501), S_OK);
    EXPECT_EQ(host->InsertMenuSeparator(wire, 1), S_OK);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    char text[32] = "";
    GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "First");
    EXPECT_EQ(GetMenuItemID(menu, 0), 501u);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    GetMenuStringA(menu, 2, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Second");
    EXPECT_EQ(GetMenuItemID(menu, 2), 502u);
    // Position -1 appends; a caption of "-" or none is a separator.
    EXPECT_EQ(host->InsertMenuItem(wire, -1, Bstr(L"Last"), 503), S_OK);
    EXPECT_EQ(host->InsertMenuItem(wire, 1, Bstr(L"-"), 504), S_OK);
    EXPECT_EQ(host->InsertMenuItem(wire, -1, Bstr(L""), 505), S_OK);
    // "Last" is appended at 3, and the "-" inserted at 1 moves everything from there on down by
    // one, so "Last" ends at 4. The empty caption is appended at 5, which makes six entries.
    ASSERT_EQ(GetMenuItemCount(menu), 6);
    GetMenuStringA(menu, 4, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Last");
    EXPECT_EQ(GetMenuItemID(menu, 4), 503u);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(menu, 5, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    // The menu belongs to the caller of CreatePopupMenu. Windows frees a menu along with its
    // window only when it is attached to one, and this one is not.
    DestroyMenu(menu);
}

// ----------------------------------------------------- panels and plug-ins

TEST(HostObject, GetPanelOfAnAbsentClassLeavesTheOutParameter)
{
    HostPtr host = BareHost();
    // An absent panel is answered with S_OK and an untouched pointer. The result code does not
    // tell whether a panel was found, so a caller must set its pointer to null before the call.
    IUnknown* sentinel = reinterpret_cast<IUnknown*>(0xBAD0);
    IUnknown* panel = sentinel;
    EXPECT_EQ(host->GetPanel(Bstr("clock"), &panel), S_OK);
    EXPECT_EQ(panel, sentinel);
}

TEST(HostObject, RegisterPanelWithoutPanelsManagerFails)
{
    HostPtr host = BareHost();
    // One empty string stands for all the text arguments; with no panels manager behind the host
    // both calls fail whatever they are given.
    Bstr e("");
    EXPECT_EQ(host->RegisterPanel2(Bstr("clock"), e, e, 0, e, e, e, e, e, 0, 1), E_FAIL);
    EXPECT_EQ(host->RegisterPanel(Bstr("clock"), e, e, 0, e, e, e, e, e, 1), E_FAIL);
}

TEST(HostObject, BuiltInPanelRecords)
{
    HostPtr host = BareHost();
    const CPanelCreators& records = host->GetPanelCreators();
    // The order counts as well as the number: later tests replace records by index, with 0 for
    // stack, 1 for tile and 2 for perfmon. The ASSERT also keeps the loop below from reading past
    // the end.
    ASSERT_EQ(records.size(), 3u);
    struct Expected {
        const char *name, *caption, *description;
        int icon;
        const char* category;
        int categoryIcon;
    };
    const Expected expected[] = {{"stack", "stack", "stack_desc", 0, "groups_cat", 0},
                                 {"tile", "tile", "tile_desc", 1, "groups_cat", 0},
                                 {"perfmon", "perfmon", "perfmon_desc", 6, "system_cat", 4}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i]->className, expected[i].name);
        EXPECT_EQ(records[i]->captionKey, expected[i].caption);
        EXPECT_EQ(records[i]->descriptionKey, expected[i].description);
        EXPECT_EQ(records[i]->icon, expected[i].icon);
        EXPECT_EQ(records[i]->categoryKey, expected[i].category);
        EXPECT_EQ(records[i]->categoryIcon, expected[i].categoryIcon);
        EXPECT_TRUE(records[i]->files.empty());
        EXPECT_TRUE(records[i]->canvas.empty());
    }
    EXPECT_EQ(CPanelCreator::IconText(6), ",254,6");
}

// The tile, stack and performance classes make their groups; "popup" is no
// class of the host (popups are made by the bar itself) and answers E_FAIL
// with nothing handed out, as does a class of no creator.
TEST(PanelCreator, BuiltInGroupsAreMadeAndOtherClassesFail)
{
    HostPtr host = BareHost();
    for (const char* name : {"popup", "clock"}) {
        IPanel* panel = reinterpret_cast<IPanel*>(1);
        EXPECT_EQ(host->CreatePanel(&panel, Bstr(name)), E_FAIL) << name;
        EXPECT_EQ(panel, nullptr) << name;
    }
    // The spellings differ from the record names on purpose, since panel classes match in any
    // letter case, unlike the control classes of the creator registry.
    for (const char* name : {"TILE", "PerfMon", "Stack"}) {
        IPanel* made = nullptr;
        EXPECT_EQ(host->CreatePanel(&made, Bstr(name)), S_OK) << name;
        ASSERT_NE(made, nullptr) << name;
        IGroupPanel* group = nullptr;
        EXPECT_EQ(made->QueryInterface(__uuidof(IGroupPanel), reinterpret_cast<void**>(&group)), S_OK) << name;
        // The failed query is only an EXPECT, so the test goes on and has to skip this release
        // when no group came back.
        if (group) group->Release();
        made->Release();
    }
}

// Keeps the host's own search for a class name but replaces what each record makes. The created
// list then shows which record was picked, without building real panels.
class PanelCreatorMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = Make<TestHost>();
        host->InitWithoutWindow(nullptr, nullptr, nullptr, nullptr, panels, "C:\\s\\", false);
        // Each record notes its creation and makes a group panel.
        for (auto& record : host->PanelCreators()) {
            // The name is copied because reset destroys the record that holds it. The lambda keeps
            // its own copy too, as it runs long after this loop.
            const std::string name = record->className;
            record.reset(new FakePanelRecord(name.c_str(), [this, name](IPanel** panel) {
                created.push_back(name);
                return comkit::CreateInstance<FakePanel>(panel);
            }));
        }
    }
    // A made-up address with a deleter that does nothing: the tests only check that this very
    // pointer is passed on. Anything that followed it would crash.
    std::shared_ptr<CPanelsManager> panels{reinterpret_cast<CPanelsManager*>(0x4000), [](CPanelsManager*) {}};
    HostPtr host;
    std::vector<std::string> created;
};

TEST_F(PanelCreatorMatch, ClassNamesMatchInAnyCase)
{
    struct Case {
        const char* requested;
        const char* record;  // null: no record matches
    };
    // The whole name has to match: "til" is too short, "tiles" and "perfmon2" are too long, and
    // the space in " tile" is not trimmed.
    const Case cases[] = {{"tile", "tile"},     {"TILE", "tile"},       {"Tile", "tile"},
                          {"stack", "stack"},   {"sTaCk", "stack"},     {"PERFMON", "perfmon"},
                          {"tiles", nullptr},   {"til", nullptr},       {" tile", nullptr},
                          {"popup", nullptr},   {"", nullptr},          {"perfmon2", nullptr}};
    for (const Case& c : cases) {
        // Cleared for each case, so the size check below counts only the record used by this
        // request.
        created.clear();
        ComPtr<IPanel> panel;
        HRESULT hr = host->CreatePanel(panel.ReleaseAndGetAddressOf(), Bstr(c.requested));
        if (c.record) {
            EXPECT_EQ(hr, S_OK) << c.requested;
            EXPECT_TRUE(panel) << c.requested;
            ASSERT_EQ(created.size(), 1u) << c.requested;
            EXPECT_EQ(created[0], c.record) << c.requested;
        } else {
            EXPECT_EQ(hr, E_FAIL) << c.requested;
            EXPECT_FALSE(panel) << c.requested;
            EXPECT_TRUE(created.empty()) << c.requested;
        }
    }
}

TEST_F(PanelCreatorMatch, NewGroupIsInitialisedToLoadItsChildren)
{
    ComPtr<IPanel> panel;
    ASSERT_EQ(host->CreatePanel(panel.ReleaseAndGetAddressOf(), Bstr("Tile")), S_OK);
    FakePanel* group = static_cast<FakePanel*>(panel.Get());
    EXPECT_EQ(group->initCalls, 1);
    EXPECT_EQ(group->initManager, panels.get());
    EXPECT_TRUE(group->initLoadOnCreate);
    // The fake starts with 1 in this field, so null here means the host called Init with null and
    // not that the field was left as it was.
    EXPECT_EQ(group->initCallback, nullptr);  // no main window in this test
}

TEST_F(PanelCreatorMatch, CreationResultIsPassedOn)
{
    // Index 0 is the stack record. The replacement fails with a code of its own, so the test can
    // tell a failed creation from a class that was not found.
    host->PanelCreators()[0].reset(new FakePanelRecord("stack", [](IPanel** panel) {
        *panel = nullptr;
        return E_OUTOFMEMORY;
    }));
    host->PanelCreators()[2].reset(
        new FakePanelRecord("perfmon", [](IPanel** panel) { return comkit::CreateInstance<FakePlainPanel>(panel); }));
    IPanel* panel = reinterpret_cast<IPanel*>(1);
    // The record's error comes through unchanged and is not flattened to the E_FAIL of an unknown
    // class.
    EXPECT_EQ(host->CreatePanel(&panel, Bstr("stack")), E_OUTOFMEMORY);
    EXPECT_EQ(panel, nullptr);
    // A panel that is no group is handed out as it is.
    ComPtr<IPanel> plain;
    // This panel does not answer to IGroupPanel, so there is no Init to call. That must neither
    // fail the creation nor lose the panel.
    EXPECT_EQ(host->CreatePanel(plain.ReleaseAndGetAddressOf(), Bstr("perfmon")), S_OK);
    EXPECT_TRUE(plain);
}

TEST(HostObject, PluginPartDoesNothingAndSucceeds)
{
    HostPtr host = BareHost();
    BSTR author = reinterpret_cast<BSTR>(1), mail = reinterpret_cast<BSTR>(1), description = reinterpret_cast<BSTR>(1),
         site = reinterpret_cast<BSTR>(1);
    // The out strings start as 1 and come back null, so a caller may free them without a check,
    // since SysFreeString accepts null.
    EXPECT_EQ(host->Load(&author, &mail, &description, &site, 75, host.Get(), nullptr, 0), S_OK);
    EXPECT_EQ(author, nullptr);
    EXPECT_EQ(site, nullptr);
    EXPECT_EQ(host->Unload(), S_OK);
    EXPECT_EQ(host->OnPluginLoaded(Bstr("x")), S_OK);
}

TEST(HostObject, CommandTargetWithoutMainWindowPassesEveryCommandOn)
{
    HostPtr host = BareHost();
    ICommandTarget* target = host.Get();
    EXPECT_EQ(host->GetCommandTarget(), nullptr);
    // E_FAIL tells the caller that the command was not handled here, so that it can offer it to
    // another target. S_OK would swallow the command.
    EXPECT_EQ(target->OnCommand(Bstr("options")), E_FAIL);
    EXPECT_EQ(target->OnPrivateCommand(1), E_FAIL);
    INT image = 0;
    EXPECT_EQ(target->GetPrivateCommandImage(1, &image), E_FAIL);
}

TEST(HostObject, StatisticsPartKeepsTheCountersItIsGiven)
{
    HostPtr host = BareHost();
    ComPtr<IStatDatabase> stat = comkit::Query<IStatDatabase>(static_cast<IPelmora*>(host.Get()));
    ASSERT_TRUE(stat);
    // Register returns the index by which later calls name the counter. Asking again with the same
    // category and name finds the first entry, while "notes" gets an index of its own.
    const int index = stat->Register("tile", "clock", 2);
    EXPECT_EQ(index, stat->Register("tile", "clock", 2)) << "one counter for one category and name";
    EXPECT_NE(index, stat->Register("tile", "notes", 2));
    stat->AddSample(index, 10);
    stat->SetValue(index, 99);   // no counter kind takes a value
    stat->AddSample(12345, 1);   // no such counter: ignored
    const stats::Average* average = host->GetAverage(index);
    ASSERT_NE(average, nullptr);
    // Only the sample of 10 has been counted, giving 1 sample with an average of 10. Had the 99
    // been taken in, the count or the average would differ.
    EXPECT_EQ(average->count, 1);
    EXPECT_EQ(average->average, 10);
}

// ---------------------------------------------------------------- IPanelParent

// Counts WM_ERASEBKGND of a plain window.
int g_erases = 0;
LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_ERASEBKGND) {
        // Returning 1 tells Windows that the background is done. The message comes while a paint
        // is being handled, and only if the invalidation asked for an erase, so the counter shows
        // which flag was used.
        ++g_erases;
        return 1;
    }
    return DefWindowProcA(w, m, wp, lp);
}

TEST(PanelParent, InvalidatePanelErasesOnlyForVariantTrue)
{
    const char* cls = pmtest::RegisterWindowClass("HostComEraseCounter", CountingProc);
    // Off the screen, so that no other test's screenshot shows it.
    HWND w = CreateWindowExA(0, cls, "", WS_POPUP | WS_VISIBLE, -3000, -3000, 60, 40, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(w);
    // Gets the first paint of the new window, with its erase, out of the way before counting
    // begins.
    UpdateWindow(w);
    HostPtr host = BareHost();
    IPanelParent* parent = host.Get();
    const INT hwnd = static_cast<INT>(reinterpret_cast<INT_PTR>(w));
    struct Case {
        BOOL erase;
        int erases;
    };
    // Only the low 16 bits count, read as a VARIANT_BOOL in which true is -1. So -1 and 0xFFFF
    // both erase, while 1 is not VARIANT_TRUE and 0x10000 has a low half of 0, and neither erases.
    const Case cases[] = {{-1, 1}, {0, 0}, {1, 0}, {0xFFFF, 1}, {0x10000, 0}};
    for (const Case& c : cases) {
        // Clears any pending update, so that the update found below can only come from this case's
        // call.
        ValidateRect(w, nullptr);
        g_erases = 0;
        EXPECT_EQ(parent->InvalidatePanel(hwnd, nullptr, c.erase), S_OK);
        RECT update;
        // The window is marked for repainting in every case, whatever the erase flag. FALSE keeps
        // this query from sending the erase message itself, which would spoil the count.
        EXPECT_TRUE(GetUpdateRect(w, &update, FALSE)) << c.erase;
        // Sends WM_PAINT at once instead of waiting for a message loop, so the erase, if there is
        // one, has been counted before the next line.
        UpdateWindow(w);
        EXPECT_EQ(g_erases, c.erases) << c.erase;
    }
    RECT part = {5, 5, 10, 10};
    ValidateRect(w, nullptr);
    // With a rectangle given, only that part is marked: the update runs from 5 to 10 and not over
    // the full width of 60.
    EXPECT_EQ(parent->InvalidatePanel(hwnd, &part, 0), S_OK);
    RECT update;
    GetUpdateRect(w, &update, FALSE);
    EXPECT_EQ(update.left, 5);
    EXPECT_EQ(update.right, 10);

    // A null window names no panel: nothing else on the desktop is invalidated.
    // The witness lies on the screen but is fully transparent, so no screenshot
    // of another test shows it.
    HWND witness = CreateWindowExA(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, cls, "",
                                   WS_POPUP, 0, 0, 60, 40, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(witness);
    // A layered window is not drawn until its attributes are set, so the alpha of 0 is in place
    // before it is shown and it never flashes up.
    SetLayeredWindowAttributes(witness, 0, 0, LWA_ALPHA);
    ShowWindow(witness, SW_SHOWNOACTIVATE);
    UpdateWindow(witness);
    ValidateRect(witness, nullptr);
    // InvalidateRect with a null window marks every window on the desktop, so the host has to stop
    // a null handle before it gets there. The witness would otherwise show a pending update.
    EXPECT_EQ(parent->InvalidatePanel(0, nullptr, -1), S_OK);
    EXPECT_FALSE(GetUpdateRect(witness, &update, FALSE));
    DestroyWindow(witness);

    // The drawing calls of the root panel's parent paint nothing and succeed.
    EXPECT_EQ(parent->ActivatePanel(1), S_OK);
    EXPECT_EQ(parent->SetCaption(1, Bstr("x")), S_OK);
    EXPECT_EQ(parent->DrawBackground(nullptr, 1, &part), S_OK);
    EXPECT_EQ(parent->DrawPanelBackground(nullptr, 1), S_OK);
    EXPECT_EQ(parent->DrawControlBackground(nullptr, 1, hwnd), S_OK);
    DestroyWindow(w);
}

TEST(PanelParent, CallsThatNeedTheMainWindowWithoutOne)
{
    HostPtr host = BareHost();
    // With no main window there is nothing to arrange, and that counts as success; saving and
    // adding a panel report failure because the caller relies on their effect.
    EXPECT_EQ(host->ArrangePanels(), S_OK);
    // Nothing was saved, and the caller hears so.
    EXPECT_EQ(host->SaveConfiguration(), E_FAIL);
    EXPECT_FALSE(host->AddPanelToRoot("clock"));
}

// ------------------------------------------- with the main window object

// The start-up path: real managers, the main window object, no window.
class HostWithWindowObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CSkinsManagerImpl::Create(skins.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(CTranslatorImpl::Create(translator.ReleaseAndGetAddressOf()), S_OK);
        commands.Attach(CCommandManagerImpl::Create());
        ASSERT_TRUE(commands);
        ASSERT_EQ(CreateGeneralSettings(settings.ReleaseAndGetAddressOf()), S_OK);
        // The folder ends in a backslash like the other settings folders here. It is a scratch
        // folder, so saving cannot touch real settings.
        folder = pmtest::ScratchDir("window object") + "\\";
        host = Make<TestHost>();
        host->Init(settings.Get(), skins.Get(), translator.Get(), commands.Get(), panels, folder, false);
        // The window object exists although no window has been created. The tests below depend on
        // it, so they do not run without it.
        ASSERT_TRUE(host->GetImpl());
    }
    void TearDown() override
    {
        // TearDown runs even after an ASSERT in SetUp has failed, when host may still be empty.
        if (host) host->Shutdown();
    }

    ComPtr<CSkinsManagerImpl> skins;
    ComPtr<CTranslatorImpl> translator;
    ComPtr<CCommandManagerImpl> commands;
    ComPtr<CGeneralSettingsImpl> settings;
    // The same kind of placeholder address as in PanelCreatorMatch. A test that makes the host
    // really use its panels manager needs a real one instead.
    std::shared_ptr<CPanelsManager> panels{reinterpret_cast<CPanelsManager*>(0x4000), [](CPanelsManager*) {}};
    std::string folder;
    // Declared last and so destroyed first, while the managers it was given are still alive.
    HostPtr host;
};

// The host's command target is the main window's table of the group "main":
// exact names, unknown ones passed on.
TEST_F(HostWithWindowObject, CommandTargetIsTheMainCommandTable)
{
    ICommandTarget* target = host.Get();
    ASSERT_NE(host->GetCommandTarget(), nullptr);

    ComPtr<comkit::Object<FakeUpdateUI>> ui = Make<FakeUpdateUI>();
    EXPECT_EQ(target->OnUpdateCommand(Bstr("options"), ui.Get()), S_OK);
    EXPECT_EQ(ui->enabled, 1);  // no update handler: shown enabled

    for (const char* other : {"Options", "OPTIONS", "nosuchcommand", ""}) {
        // A new object for each name, so that 0 proves this very call left the item alone and no
        // earlier state is carried over.
        ComPtr<comkit::Object<FakeUpdateUI>> untouched = Make<FakeUpdateUI>();
        EXPECT_EQ(target->OnUpdateCommand(Bstr(other), untouched.Get()), E_FAIL) << other;
        EXPECT_EQ(untouched->enabled, 0) << other;
        // Unlike panel classes, command names are case-sensitive: "Options" is passed on although
        // "options" is in the table.
        EXPECT_EQ(target->OnCommand(Bstr(other)), E_FAIL) << other;
    }
    EXPECT_EQ(target->OnPrivateCommand(1), E_FAIL);
}

TEST_F(HostWithWindowObject, GroupsGetTheMainWindowAsTheirCallback)
{
    // Index 1 is the tile record; the fake it now makes keeps the arguments of Init for the checks
    // below.
    host->PanelCreators()[1].reset(
        new FakePanelRecord("tile", [](IPanel** panel) { return comkit::CreateInstance<FakePanel>(panel); }));
    ComPtr<IPanel> panel;
    ASSERT_EQ(host->CreatePanel(panel.ReleaseAndGetAddressOf(), Bstr("TILE")), S_OK);
    FakePanel* group = static_cast<FakePanel*>(panel.Get());
    EXPECT_EQ(group->initCalls, 1);
    // The cast turns the window object into its callback part, which may lie at another address
    // within the object. Without a window object the same field is null.
    EXPECT_EQ(group->initCallback, static_cast<CTilePanelCallback*>(host->GetImpl()));
    EXPECT_EQ(group->initManager, panels.get());
    EXPECT_TRUE(group->initLoadOnCreate);
}

TEST_F(HostWithWindowObject, SaveConfigurationWritesTheSettingsFile)
{
    const std::string file = getSettingsFile(folder);
    // The file must be absent first; otherwise finding it later would not prove that
    // SaveConfiguration wrote it.
    ASSERT_FALSE(pmtest::FileExists(file));
    // Saving works without a real window: the window object alone is enough, whereas a bare host
    // answers E_FAIL.
    EXPECT_EQ(host->SaveConfiguration(), S_OK);
    EXPECT_TRUE(pmtest::FileExists(file)) << file;
    EXPECT_NE(pmtest::ReadText(file).find("<settings"), std::string::npos);
    EXPECT_EQ(host->ArrangePanels(), S_OK);
}

}  // namespace
