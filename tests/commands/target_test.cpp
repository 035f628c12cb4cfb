// The command-target chain of the host's objects and the default control parents.
#include <gtest/gtest.h>
#include <comkit/comkit.h>
#include <string>
#include <vector>
#include "CommandManager.h"
#include "CommandTarget.h"
#include "ControlParents.h"
#include "manager_support.h"
#include "pmtest.h"

namespace {

// An answer object that records what the target told it.
class RecordingUpdateUI : public comkit::Dispatch<IUpdateUI> {
public:
    std::vector<std::string> calls;
    // Hands out the object without counting a reference, since the two methods below keep no
    // count; the output is cleared first, so a refused interface leaves a null pointer.
    STDMETHOD(QueryInterface)(REFIID riid, void** object) override
    {
        *object = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IUpdateUI) {
            *object = static_cast<IUpdateUI*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // The recorders live on a test's stack, so these return fixed numbers and never delete the
    // object.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(Remove)() override
    {
        calls.push_back("remove");
        return S_OK;
    }
    STDMETHOD(SetEnabled)(VARIANT_BOOL v) override
    {
        // VARIANT_TRUE is -1, so an enabling call is recorded as "enabled -1" and a disabling one
        // as "enabled 0".
        calls.push_back("enabled " + std::to_string(v));
        return S_OK;
    }
    STDMETHOD(SetChecked)(VARIANT_BOOL v) override
    {
        calls.push_back("checked " + std::to_string(v));
        return S_OK;
    }
};

// An implementation class with its command table, as the host's windows have.
class Owner {
public:
    // The target is given this object's address for calling the handlers, so an Owner has to stay
    // in place while its target is in use.
    Owner() : target(this)
    {
        target.AddCommand("close", &Owner::Close, &Owner::UpdateClose);
        target.AddCommand("close", &Owner::Other, nullptr);  // the first registration stays
        target.AddCommand("Close", &Owner::Other);           // another command
        target.AddCommand("options", &Owner::Options);
    }
    void Close() { log.push_back("close"); }
    void Other() { log.push_back("other"); }
    void Options() { log.push_back("options"); }
    void UpdateClose(const pm::CUpdateUIPtr& ui)
    {
        // The order of these two calls is part of what the update test compares: "checked -1"
        // comes before "enabled 0".
        ui.SetChecked(true);
        ui.SetEnabled(false);
    }
    pm::CCommandTargetImplBase<Owner> target;
    std::vector<std::string> log;
};

class Chain : public pm::CCommandTargetChain {
public:
    COMKIT_BEGIN_MAP(Chain)
        COMKIT_INTERFACE(ICommandTarget)
        COMKIT_INTERFACE_AS(IDispatch, ICommandTarget)
    COMKIT_END_MAP()
    Owner* owner = nullptr;
    // Without an owner there is no table to ask, and commands and updates are then answered with
    // E_FAIL.
    pm::CCommandTargetBase* GetCommandTarget() override { return owner ? &owner->target : nullptr; }
};

// The chain keeps a bare pointer to the owner, so the tests declare the Owner first: it is then
// destroyed after the target that uses it.
comkit::ComPtr<ICommandTarget> MakeChain(Owner* owner)
{
    comkit::Object<Chain>* chain = nullptr;
    EXPECT_EQ(comkit::Object<Chain>::Create(&chain), S_OK);
    chain->owner = owner;
    comkit::ComPtr<ICommandTarget> target;
    chain->QueryInterface(IID_ICommandTarget, reinterpret_cast<void**>(target.ReleaseAndGetAddressOf()));
    // QueryInterface has taken its own reference, so the one from creation is given back and the
    // returned pointer keeps the object alive. Releasing before the query would destroy it.
    chain->Release();
    return target;
}

TEST(CommandTargetChain, TableLookupIsExactAndTheFirstRegistrationWins)
{
    Owner owner;
    auto target = MakeChain(&owner);
    EXPECT_EQ(target->OnCommand(Bstr("close")), S_OK);
    // "Close" is an entry of its own that leads to Other, hence the "other" in the log below;
    // "CLOSE" matches neither spelling.
    EXPECT_EQ(target->OnCommand(Bstr("Close")), S_OK);
    EXPECT_EQ(target->OnCommand(Bstr("CLOSE")), E_FAIL);
    EXPECT_EQ(target->OnCommand(Bstr("missing")), E_FAIL);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"close", "other"}));
    EXPECT_EQ(target->OnPrivateCommand(50001), E_FAIL);
    RecordingUpdateUI ui;
    EXPECT_EQ(target->OnUpdatePrivateCommand(5, &ui), E_FAIL);
    INT image = 3;
    // The image starts at 3 and must still be 3 afterwards: a refused request leaves the output
    // alone.
    EXPECT_EQ(target->GetPrivateCommandImage(5, &image), E_FAIL);
    EXPECT_EQ(image, 3);
}

TEST(CommandTargetChain, UpdatesGoToTheUpdateHandlerOrEnableTheItem)
{
    Owner owner;
    auto target = MakeChain(&owner);
    struct Case {
        const char* name;
        HRESULT result;
        std::vector<std::string> calls;
    } cases[] = {
        {"close", S_OK, {"checked -1", "enabled 0"}},
        {"options", S_OK, {"enabled -1"}},  // no update handler: enabled
        {"Options", E_FAIL, {}},            // not in the table: untouched
    };
    for (const Case& c : cases) {
        // A fresh recorder for each case keeps the calls of one from turning up in the next.
        RecordingUpdateUI ui;
        EXPECT_EQ(target->OnUpdateCommand(Bstr(c.name), &ui), c.result) << c.name;
        EXPECT_EQ(ui.calls, c.calls) << c.name;
    }
    // An object without a native target (before it is created) handles nothing.
    auto empty = MakeChain(nullptr);
    RecordingUpdateUI ui;
    EXPECT_EQ(empty->OnUpdateCommand(Bstr("close"), &ui), E_FAIL);
    EXPECT_EQ(empty->OnCommand(Bstr("close")), E_FAIL);
}

TEST(CommandTargetChain, ScriptsReachTheTargetByName)
{
    Owner owner;
    auto target = MakeChain(&owner);
    IDispatch* dispatch = target.Get();
    LPOLESTR name = const_cast<LPOLESTR>(L"OnCommand");
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(L"options");
    // One positional argument and no named ones. The variant owns the string, so VariantClear
    // below frees it.
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              S_OK);
    VariantClear(&arg);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"options"}));
}

TEST(CommandTargetChain, RoutedByTheManager)
{
    CCommandManagerImpl* manager = CCommandManagerImpl::Create();
    ASSERT_TRUE(LoadDocument(*manager, pmtest::Fixture("commands\\config.xml"), "x.xml", nullptr));
    Owner owner;
    auto target = MakeChain(&owner);
    INT cookie = 0;
    manager->RegisterCommandTarget(Bstr("main"), target.Get(), &cookie);
    // Both flags start at 0, so the enabled one is set by the manager. UpdateClose would have
    // checked and disabled the item; the opposite result shows that the update did not reach it.
    BOOL enabled = 0, checked = 0;
    // "close" has the caption "Close it", which the table does not list; "options" it does.
    manager->DispatchCommandUpdate(&enabled, &checked, nullptr, nullptr, 50001);
    EXPECT_TRUE(pm::IsTrue(enabled));
    EXPECT_FALSE(pm::IsTrue(checked));
    manager->DispatchCommand(nullptr, nullptr, 50001);
    manager->DispatchCommand(nullptr, nullptr, 50002);
    EXPECT_EQ(owner.log, (std::vector<std::string>{"options"}));
    manager->UnregisterCommandTarget(cookie);
    manager->Release();
}

// A parent that draws its background and takes the defaults for the rest.
class TextParent : public pm::CTextOutputParent {
public:
    COMKIT_BEGIN_MAP(TextParent)
        COMKIT_INTERFACE(ITextOutputParent)
    COMKIT_END_MAP()
    int drawn = 0;
    void OnDrawBackground(const ControlPtr&, const GraphicsPtr&) override { ++drawn; }
};

class ListParent : public pm::CListOutputParent {
public:
    COMKIT_BEGIN_MAP(ListParent)
        COMKIT_INTERFACE(IListOutputParent)
    COMKIT_END_MAP()
    std::vector<bool> clicks;
    void OnDrawBackground(const ListPtr&, const GraphicsPtr&) override {}
    void OnClick(const ListPtr&, const RowPtr&, bool doubleClick) override { clicks.push_back(doubleClick); }
};

TEST(ControlParents, DefaultsAnswerSuccessAndDoubleClicksAreMinusOne)
{
    comkit::Object<TextParent>* text = nullptr;
    ASSERT_EQ(comkit::Object<TextParent>::Create(&text), S_OK);
    // The calls go through the COM interface, as a host would make them, and arrive in the
    // overrides as smart pointers and bool.
    ITextOutputParent* parent = text;
    EXPECT_EQ(parent->OnClick(nullptr, VARIANT_TRUE), S_OK);  // not overridden: ignored
    EXPECT_EQ(parent->OnMouseHover(nullptr), S_OK);
    EXPECT_EQ(parent->OnMouseLeave(nullptr), S_OK);
    EXPECT_EQ(parent->OnShowDetails(nullptr), S_OK);
    EXPECT_EQ(parent->OnDrawBackground(nullptr, nullptr), S_OK);
    // The null arguments get as far as the override, which does nothing with them but count the
    // call.
    EXPECT_EQ(text->drawn, 1);
    text->Release();

    comkit::Object<ListParent>* list = nullptr;
    ASSERT_EQ(comkit::Object<ListParent>::Create(&list), S_OK);
    IListOutputParent* lp = list;
    lp->OnClick(nullptr, nullptr, VARIANT_TRUE);
    // 1 is non-zero but is not VARIANT_TRUE, which is -1, so it is recorded as a single click like
    // VARIANT_FALSE; a test for non-zero would give true here.
    lp->OnClick(nullptr, nullptr, VARIANT_BOOL(1));
    lp->OnClick(nullptr, nullptr, VARIANT_FALSE);
    EXPECT_EQ(list->clicks, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(lp->OnScrolled(nullptr), S_OK);
    EXPECT_EQ(lp->OnHover(nullptr, nullptr), S_OK);
    list->Release();
}

}  // namespace
