// Objects of the COM kit: identity, reference counts, failed construction,
// class factories, value holders and server registration.
#include <gtest/gtest.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <shlwapi.h>
#include <stdexcept>
#include <string>

namespace {

// Counts the CMultiPart objects whose constructor finished. A test that reads it sets it to 0
// first, because the tests share it.
int g_alive = 0;

// A node that is also a builder and a host-only saver: three interface parts.
class CMultiPart : public comkit::Dispatch<IXmlNode>,
                   public comkit::Dispatch<IXmlBuilder>,
                   public IPanelSaveEx {
public:
    // The order matters, since the first entry supplies the IUnknown pointer. IDispatch can be
    // reached through more than one base, so its entry has to name the part that answers for it.
    COMKIT_BEGIN_MAP(CMultiPart)
        COMKIT_INTERFACE(IXmlNode)
        COMKIT_INTERFACE_AS(IDispatch, IXmlNode)
        COMKIT_INTERFACE(IXmlBuilder)
        COMKIT_INTERFACE(IPanelSaveEx)
    COMKIT_END_MAP()

    explicit CMultiPart(bool fail = false) {
        // Throws before the count goes up. C++ does not run the destructor of an object whose
        // constructor threw, so g_alive stays balanced.
        if (fail) throw std::runtime_error("missing attribute name");
        ++g_alive;
    }
    ~CMultiPart() { --g_alive; }

    STDMETHODIMP GetName(BSTR* name) override {
        *name = comkit::AllocBstr(L"multi");
        return S_OK;
    }
    // Succeeds with a null BSTR, which by COM convention means an empty string.
    STDMETHODIMP GetBody(BSTR* body) override {
        *body = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetAttribute(BSTR, BSTR*) override { return E_FAIL; }
    STDMETHODIMP GetNode(BSTR, IXmlNode**) override { return E_FAIL; }
    STDMETHODIMP GetChildCount(INT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetChild(INT, IXmlNode**) override { return E_FAIL; }
    STDMETHODIMP AddAttribute(BSTR, BSTR) override { return S_OK; }
    STDMETHODIMP AddChild(BSTR, IXmlBuilder** child) override {
        // Hands itself out: the builder part, one reference added.
        *child = static_cast<IXmlBuilder*>(this);
        // The class has several interface bases, each with its own AddRef, so the reference is
        // taken through Identity(). The caller owns it and must release it.
        Identity()->AddRef();
        return S_OK;
    }
    STDMETHODIMP SaveEx(IXmlBuilder*, IXmlBuilder*, bool) override { return S_OK; }
};

TEST(ComkitObject, EveryInterfaceAnswersOneIdentity) {
    comkit::ComPtr<IXmlNode> node;
    ASSERT_EQ(S_OK, comkit::CreateInstance<CMultiPart>(node.ReleaseAndGetAddressOf()));
    comkit::ComPtr<IXmlBuilder> builder = node.Query<IXmlBuilder>();
    comkit::ComPtr<IPanelSaveEx> saver = node.Query<IPanelSaveEx>();
    comkit::ComPtr<IDispatch> disp = builder.Query<IDispatch>();
    ASSERT_TRUE(builder && saver && disp);

    IUnknown* parts[] = {node.Get(), builder.Get(), saver.Get(), disp.Get()};
    comkit::ComPtr<IUnknown> identity = node.Query<IUnknown>();
    // The first map entry is the identity.
    EXPECT_EQ(static_cast<IUnknown*>(node.Get()), identity.Get());
    // The four pointers may hold different addresses, as they point to different base parts. COM
    // compares objects by their IUnknown pointer, so a query for IUnknown must give the same
    // address from each part.
    for (IUnknown* p : parts) {
        comkit::ComPtr<IUnknown> u = comkit::Query<IUnknown>(p);
        EXPECT_EQ(identity.Get(), u.Get());
    }
    // IDispatch is the IXmlNode part, so scripts see the node's methods.
    EXPECT_EQ(static_cast<IDispatch*>(node.Get()), disp.Get());
    // Interfaces the map lacks, also ones the class inherits from IDispatch.
    void* none = reinterpret_cast<void*>(1);
    // The output starts as a non-null value, which shows that a failed query clears it and does
    // not merely leave it alone.
    EXPECT_EQ(E_NOINTERFACE, node->QueryInterface(IID_IGraphics, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(E_POINTER, node->QueryInterface(IID_IXmlNode, nullptr));
    // Takes two different interface types, so it cannot succeed by comparing the raw pointers of
    // equal parts.
    EXPECT_TRUE(comkit::SameObject(builder, saver));
}

// Follows one count by the returned values. Create leaves 1, AddRef makes 2, AddChild 3, and the
// AddRef and two Releases on b give 4, 3 and 2. In the block p and q make 4, and the end of the
// block brings it back to 2 for the last two Releases.
TEST(ComkitObject, ReferenceCountsAndDestruction) {
    g_alive = 0;
    // The module lock count is shared by the whole process, so the test compares with this
    // starting value and not with 0.
    long locks = comkit::ModuleLocks();
    comkit::Object<CMultiPart>* o = nullptr;
    ASSERT_EQ(S_OK, comkit::Object<CMultiPart>::Create(&o));
    EXPECT_EQ(1, g_alive);
    EXPECT_EQ(locks + 1, comkit::ModuleLocks());
    EXPECT_EQ(2u, o->AddRef());
    IXmlBuilder* b = nullptr;
    ASSERT_EQ(S_OK, o->AddChild(nullptr, &b));  // the object hands itself out
    // Counts through the builder pointer continue those of o, so the parts of the object share one
    // counter.
    EXPECT_EQ(4u, b->AddRef());
    EXPECT_EQ(3u, b->Release());
    EXPECT_EQ(2u, b->Release());
    {
        comkit::ComPtr<IXmlNode> p(static_cast<IXmlNode*>(o));  // copy adds
        comkit::ComPtr<IXmlNode> q = p;
        EXPECT_EQ(5u, o->AddRef());
        EXPECT_EQ(4u, o->Release());
        // The move takes over the reference of q without adding one. When the block ends, only p
        // and moved have a reference to give back.
        comkit::ComPtr<IXmlNode> moved = std::move(q);
        EXPECT_EQ(nullptr, q.Get());
    }
    EXPECT_EQ(1u, o->Release());
    EXPECT_EQ(1, g_alive);
    EXPECT_EQ(0u, o->Release());
    EXPECT_EQ(0, g_alive);
    // A living object holds one module lock, which has to go together with its last reference.
    EXPECT_EQ(locks, comkit::ModuleLocks());
}

TEST(ComkitObject, ThrowingConstructorGivesOutOfMemory) {
    g_alive = 0;
    long locks = comkit::ModuleLocks();
    IXmlNode* node = reinterpret_cast<IXmlNode*>(1);
    // The extra argument true reaches the constructor and makes it throw. The exception is a
    // runtime_error and not a bad_alloc, yet creation reports E_OUTOFMEMORY. The pointer, preset
    // to 1, must come back null.
    EXPECT_EQ(E_OUTOFMEMORY, comkit::CreateInstance<CMultiPart>(&node, true));
    EXPECT_EQ(nullptr, node);
    comkit::Object<CMultiPart>* o = reinterpret_cast<comkit::Object<CMultiPart>*>(1);
    EXPECT_EQ(E_OUTOFMEMORY, comkit::Object<CMultiPart>::Create(&o, true));
    EXPECT_EQ(nullptr, o);
    EXPECT_EQ(0, g_alive);
    EXPECT_EQ(locks, comkit::ModuleLocks());
    // Without a place for the result the call must refuse with E_POINTER and not write through the
    // null pointer.
    EXPECT_EQ(E_POINTER, comkit::CreateInstance<CMultiPart>(static_cast<IXmlNode**>(nullptr)));
}

TEST(ComkitObject, CreatingForAnInterfaceTheClassLacksReleasesTheObject) {
    g_alive = 0;
    IGraphics* g = reinterpret_cast<IGraphics*>(1);
    // The constructor would succeed here, and it is the interface that is missing. A count of 0
    // afterwards shows that no object outlives the failed request.
    EXPECT_EQ(E_NOINTERFACE, comkit::CreateInstance<CMultiPart>(&g));
    EXPECT_EQ(nullptr, g);
    EXPECT_EQ(0, g_alive);
}

// Covers both forms of CreateClassFactory: one given a class, which constructs an object for each
// request, and one given an existing object, which it hands out again.
TEST(ComkitFactory, MakesNewObjectsOrHandsOutOne) {
    g_alive = 0;
    comkit::ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, comkit::CreateClassFactory<CMultiPart>(factory.ReleaseAndGetAddressOf()));
    comkit::ComPtr<IXmlNode> a, b;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IXmlNode, reinterpret_cast<void**>(a.GetAddressOf())));
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IXmlNode, reinterpret_cast<void**>(b.GetAddressOf())));
    EXPECT_FALSE(comkit::SameObject(a, b));
    EXPECT_EQ(2, g_alive);
    void* out = reinterpret_cast<void*>(1);
    // A non-null first argument asks for aggregation, which the factory refuses. The output must
    // be cleared in this case too.
    EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(a, IID_IUnknown, &out));
    EXPECT_EQ(nullptr, out);

    // Read again here because the factory, a and b are alive and may hold locks of their own.
    // LockServer must move the same counter by exactly one each way.
    long locks = comkit::ModuleLocks();
    factory->LockServer(TRUE);
    EXPECT_EQ(locks + 1, comkit::ModuleLocks());
    factory->LockServer(FALSE);
    EXPECT_EQ(locks, comkit::ModuleLocks());

    comkit::ComPtr<IClassFactory> single;
    ASSERT_EQ(S_OK, comkit::CreateClassFactory(a, single.ReleaseAndGetAddressOf()));
    comkit::ComPtr<IXmlBuilder> same;
    // The factory was given an IXmlNode pointer but is asked for IXmlBuilder, so it has to query
    // the object for the interface and cannot just return the stored pointer.
    ASSERT_EQ(S_OK, single->CreateInstance(nullptr, IID_IXmlBuilder, reinterpret_cast<void**>(same.GetAddressOf())));
    EXPECT_TRUE(comkit::SameObject(a, same));
}

// The rows fit one rule: a value is true when its low 16 bits are 0xFFFF, the bits of
// VARIANT_TRUE. So 0x1234FFFF is true, while 0x10000 has low bits 0 and is false. The Win32 TRUE
// is 1 and therefore false here.
TEST(ComkitValues, BooleanRuleOfTheTypeLibrary) {
    struct {
        int value;
        bool expected;
    } rows[] = {
        {-1, true},      {VARIANT_TRUE, true}, {0xFFFF, true}, {0x1234FFFF, true},
        {0, false},      {1, false},           {TRUE, false},  {0xFFFE, false},
        {0x7FFF, false}, {0x10000, false},
    };
    for (const auto& r : rows) EXPECT_EQ(r.expected, pm::IsTrue(r.value)) << r.value;
    VARIANT_BOOL vb = VARIANT_TRUE;
    EXPECT_TRUE(pm::IsTrue(vb));
    EXPECT_EQ(VARIANT_TRUE, pm::ToVariantBool(true));
    EXPECT_EQ(VARIANT_FALSE, pm::ToVariantBool(false));
}

TEST(ComkitValues, BstrAndVariantHolders) {
    comkit::Bstr empty;
    EXPECT_TRUE(empty.IsNull());
    EXPECT_EQ("", empty.Ansi());
    EXPECT_EQ("", comkit::ToAnsi(static_cast<BSTR>(nullptr)));

    // The check needs a code page that maps byte 0xE9 to U+00E9, as Windows-1252 does. Four bytes
    // then become four wide characters.
    comkit::Bstr text(std::string("Caf\xE9"));  // ANSI in, wide inside
    EXPECT_EQ(4u, text.Length());
    EXPECT_EQ(L'\x00E9', text.Get()[3]);
    EXPECT_EQ("Caf\xE9", text.Ansi());
    comkit::Bstr copy = text;
    // The pointers must differ while the text is equal: each holder owns its own BSTR, or the same
    // string would be freed twice.
    EXPECT_NE(text.Get(), copy.Get());
    EXPECT_EQ(text.Wide(), copy.Wide());

    // The explicit length 3 keeps the zero in the middle. The expected std::string also needs its
    // length, since without it the text would end after "a".
    BSTR withZero = SysAllocStringLen(L"a\0b", 3);
    // Attach takes over the string without copying it, so the test must not free withZero itself.
    comkit::Bstr owned = comkit::Bstr::Attach(withZero);
    EXPECT_EQ(std::string("a\0b", 3), owned.Ansi());
    BSTR* slot = owned.Out();  // frees the old one
    EXPECT_EQ(nullptr, *slot);

    // A string literal can also convert to bool in C++, so the type check shows that the text form
    // was chosen.
    comkit::Variant s("42");
    EXPECT_EQ(VT_BSTR, s.vt);
    EXPECT_EQ(42, s.ToInt());
    comkit::Variant b(true);
    EXPECT_EQ(VT_BOOL, b.vt);
    EXPECT_EQ(VARIANT_TRUE, b.boolVal);
    comkit::Variant i(7);
    EXPECT_EQ("7", i.ToString());
    // The source must end up VT_EMPTY, or both variants would free the same string.
    comkit::Variant moved = std::move(s);
    EXPECT_EQ(VT_EMPTY, s.vt);
    EXPECT_EQ("42", moved.ToString());
}

// A host-only interface that declares the IDispatch methods itself forwards
// them to a dual part of the object.
class CPopupLike : public comkit::Dispatch<IPanelNotification>,
                   public comkit::ForwardDispatch<IPopupPanel, IPanelNotification> {
public:
    COMKIT_BEGIN_MAP(CPopupLike)
        COMKIT_INTERFACE(IPanelNotification)
        COMKIT_INTERFACE_AS(IDispatch, IPanelNotification)
        COMKIT_INTERFACE(IPopupPanel)
    COMKIT_END_MAP()
    int flags = 0;
    STDMETHODIMP SettingsChanged(INT f) override {
        // Kept so the test can see that the argument of a call made by name arrived unchanged.
        flags = f;
        return S_OK;
    }
    STDMETHODIMP SetOwner(CPopupCallback*, CPanelsManager*) override { return S_OK; }
    STDMETHODIMP LoadPanel(IXmlNode*, IXmlNode*) override { return E_FAIL; }
};

TEST(ComkitDispatchForwarding, HostOnlyDispatchSlotsReachTheDualPart) {
    comkit::Object<CPopupLike>* o = nullptr;
    ASSERT_EQ(S_OK, comkit::Object<CPopupLike>::Create(&o));
    comkit::ComPtr<IPanelNotification> keep;
    // Attach takes the one reference that Create gave out. The raw pointer o stays usable for
    // reading flags as long as keep lives.
    keep.Attach(o);
    comkit::ComPtr<IPopupPanel> popup = keep.Query<IPopupPanel>();
    ASSERT_TRUE(popup);
    // SettingsChanged is a method of IPanelNotification, yet its name is looked up through the
    // IPopupPanel pointer. That works only if the call is forwarded to the other part.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"SettingsChanged")};
    DISPID id = -1;
    ASSERT_EQ(S_OK, popup->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    comkit::Variant arg(SC_SKIN);
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    ASSERT_EQ(S_OK, popup->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
    EXPECT_EQ(SC_SKIN, o->flags);
    UINT count = 0;
    EXPECT_EQ(S_OK, popup->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
}

// Registration writes to HKEY_CLASSES_ROOT; the test maps that root to a
// private key of its own so that it never touches the machine's classes.
class ComkitRegistration : public ::testing::Test {
protected:
    HKEY root = nullptr;
    const wchar_t* kRootPath = L"Software\\PelmoraComkitTest";
    void SetUp() override {
        // Removes what an interrupted earlier run may have left, so each test begins with an empty
        // key.
        SHDeleteKeyW(HKEY_CURRENT_USER, kRootPath);
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, kRootPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &root, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegOverridePredefKey(HKEY_CLASSES_ROOT, root));
    }
    // The override applies to the whole process, so it is lifted first, before the key behind it
    // is closed and deleted. GoogleTest also runs TearDown after a fatal failure in SetUp, when
    // root may still be null.
    void TearDown() override {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (root) RegCloseKey(root);
        SHDeleteKeyW(HKEY_CURRENT_USER, kRootPath);
    }
    // Reads the default value of a key, as the value name is null. A missing key, another value
    // type or a text too long for the buffer gives "<missing>", which then shows up in the failed
    // comparison.
    std::wstring Value(const std::wstring& key) {
        wchar_t buf[1024];
        DWORD size = sizeof(buf);
        if (RegGetValueW(root, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
            return L"<missing>";
        return buf;
    }
    bool Exists(const std::wstring& key) {
        HKEY k;
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
        RegCloseKey(k);
        return true;
    }
};

// Gives the text form with braces, which registry keys use. It takes 38 characters and a
// terminator, so 64 are enough.
std::wstring Guid(REFGUID g) {
    wchar_t buf[64];
    StringFromGUID2(g, buf, 64);
    return buf;
}

TEST_F(ComkitRegistration, RegistersAndRemovesTypeLibraryAndCoclass) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::wstring clsid = L"CLSID\\" + Guid(CLSID_Pelmora);
    const std::wstring lib = L"TypeLib\\" + Guid(LIBID_PelmoraLib);

    ASSERT_EQ(S_OK, comkit::RegisterServer(CLSID_Pelmora, L"Pelmora", L"Pelmora.Pelmora"));
    EXPECT_EQ(L"Pelmora", Value(clsid));
    // LocalServer32 holds a command line, so the path is in quotes in case it contains spaces. The
    // type library entry checked further down holds the bare path.
    EXPECT_EQ(std::wstring(L"\"") + exe + L"\"", Value(clsid + L"\\LocalServer32"));
    EXPECT_EQ(Guid(LIBID_PelmoraLib), Value(clsid + L"\\TypeLib"));
    EXPECT_EQ(L"1.0", Value(clsid + L"\\Version"));
    EXPECT_EQ(L"Pelmora.Pelmora", Value(clsid + L"\\ProgID"));
    EXPECT_EQ(Guid(CLSID_Pelmora), Value(L"Pelmora.Pelmora\\CLSID"));
    EXPECT_EQ(exe, Value(lib + L"\\1.0\\0\\win32"));
    // Dual interfaces are registered with the library (for marshalling).
    EXPECT_TRUE(Exists(L"Interface\\" + Guid(IID_IPelmora)));

    ASSERT_EQ(S_OK, comkit::UnregisterServer(CLSID_Pelmora, L"Pelmora.Pelmora"));
    EXPECT_FALSE(Exists(clsid));
    EXPECT_FALSE(Exists(L"Pelmora.Pelmora"));
    EXPECT_FALSE(Exists(lib + L"\\1.0"));
    // A second removal finds nothing to remove and still succeeds.
    EXPECT_EQ(S_OK, comkit::UnregisterServer(CLSID_Pelmora, L"Pelmora.Pelmora"));
}

}  // namespace

// Each row runs a body inside the guard and compares the HRESULT that comes out. S_FALSE must pass
// unchanged, a bad_alloc becomes E_OUTOFMEMORY, and other exceptions, even a thrown int, become
// E_FAIL. In the last row at(3) on an empty vector throws std::out_of_range.
TEST(Guarded, NoExceptionLeavesAComMethod)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        HRESULT (*body)();
        HRESULT expected;
    } cases[] = {
        {"a result passes", [] { return comkit::Guarded([] { return S_FALSE; }); }, S_FALSE},
        {"allocation failure", [] { return comkit::Guarded([]() -> HRESULT { throw std::bad_alloc(); }); },
         E_OUTOFMEMORY},
        {"any other exception",
         [] { return comkit::Guarded([]() -> HRESULT { throw std::runtime_error("broken"); }); }, E_FAIL},
        {"not even a non-standard one", [] { return comkit::Guarded([]() -> HRESULT { throw 42; }); }, E_FAIL},
        {"a body without result", [] { return comkit::GuardedVoid([] {}); }, S_OK},
        {"a body without result that throws",
         [] { return comkit::GuardedVoid([] { std::vector<int> v; v.at(3); }); }, E_FAIL},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, c.body()) << c.what;
}
