// The real JScript engine calls comkit objects by name through IDispatch,
// with the type information of the embedded type library.
#include <gtest/gtest.h>
#include <activscp.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Settings held in maps; the script reads and writes them.
class CTestSettings : public comkit::Dispatch<IGlobalSettings> {
public:
    COMKIT_BEGIN_MAP(CTestSettings)
        COMKIT_INTERFACE(IGlobalSettings)
        COMKIT_INTERFACE_AS(IDispatch, IGlobalSettings)
    COMKIT_END_MAP()

    std::map<int, int> ints;
    std::map<int, std::string> texts;

    // Reading a parameter that was never set succeeds: the map inserts the key, so GetInt gives 0
    // and GetString an empty text.
    STDMETHODIMP GetInt(EGlobalParam p, INT* v) override {
        *v = ints[p];
        return S_OK;
    }
    STDMETHODIMP GetString(EGlobalParam p, BSTR* v) override {
        *v = comkit::AllocBstr(texts[p]);
        return S_OK;
    }
    STDMETHODIMP GetCodedString(EGlobalParam, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetInt(EGlobalParam p, INT v) override {
        ints[p] = v;
        return S_OK;
    }
    STDMETHODIMP SetString(EGlobalParam p, BSTR v) override {
        texts[p] = comkit::ToAnsi(v);
        return S_OK;
    }
    STDMETHODIMP SetCodedString(EGlobalParam, BSTR) override { return E_NOTIMPL; }
};

// A builder that writes what it is given as XML-like text, so a script's
// calls can be read back; AddChild hands out new builder objects.
struct Element {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attrs;
    // Owned by this element and deleted with it, so deleting or leaving the scope of the root
    // frees the whole tree. An Element must not be copied, or two parents would delete the same
    // children.
    std::vector<Element*> children;
    ~Element() {
        for (Element* c : children) delete c;
    }
    // Builds the text from the top down by recursion. An element without children closes itself,
    // as in <item name="lang"/>, and one with children puts their text between its two tags.
    // Values are written as they are, without escaping.
    std::string Text() const {
        std::string s = "<" + tag;
        for (const auto& a : attrs) s += " " + a.first + "=\"" + a.second + "\"";
        if (children.empty()) return s + "/>";
        s += ">";
        for (const Element* c : children) s += c->Text();
        return s + "</" + tag + ">";
    }
};

class CTestBuilder : public comkit::Dispatch<IXmlBuilder> {
public:
    COMKIT_BEGIN_MAP(CTestBuilder)
        COMKIT_INTERFACE(IXmlBuilder)
        COMKIT_INTERFACE_AS(IDispatch, IXmlBuilder)
    COMKIT_END_MAP()

    explicit CTestBuilder(Element* e) : element_(e) {}
    STDMETHODIMP AddAttribute(BSTR name, BSTR value) override {
        element_->attrs.emplace_back(comkit::ToAnsi(name), comkit::ToAnsi(value));
        return S_OK;
    }
    STDMETHODIMP AddChild(BSTR tag, IXmlBuilder** child) override {
        if (!child) return E_POINTER;
        Element* e = new Element{comkit::ToAnsi(tag), {}, {}};
        // The new element joins the tree before its builder is created, so the tree frees it even
        // when CreateInstance fails.
        element_->children.push_back(e);
        return comkit::CreateInstance<CTestBuilder>(child, e);
    }

private:
    // Not owned: a child belongs to its parent element and the root to the test. The site keeps
    // the builder until TearDown, when the test's local root is already gone, so destroying a
    // builder must not touch this pointer.
    Element* element_;
};

// The least a script host needs: named items and error reports.
class CTestSite : public IActiveScriptSite {
public:
    COMKIT_BEGIN_MAP(CTestSite)
        COMKIT_INTERFACE(IActiveScriptSite)
    COMKIT_END_MAP()

    std::map<std::wstring, comkit::ComPtr<IUnknown>> items;
    std::vector<std::string> errors;

    STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** unk, ITypeInfo** info) override {
        // Both outputs are cleared first, so an unknown name or an unanswered part of the request
        // leaves null behind.
        if (unk) *unk = nullptr;
        if (info) *info = nullptr;
        auto it = items.find(name);
        if (it == items.end()) return TYPE_E_ELEMENTNOTFOUND;
        // The mask says which of the two results the engine wants, and it may ask for both. The
        // object goes out with a reference of its own for the engine, while the map keeps its
        // reference.
        if ((mask & SCRIPTINFO_IUNKNOWN) && unk) it->second.CopyTo(unk);
        if ((mask & SCRIPTINFO_ITYPEINFO) && info) {
            comkit::ComPtr<IDispatch> d = it->second.Query<IDispatch>();
            if (d) d->GetTypeInfo(0, 0, info);
        }
        return S_OK;
    }
    STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    // GetExceptionInfo hands over strings that the caller must free. The description is copied
    // into errors before that. The structure starts zeroed, and SysFreeString accepts null for
    // fields that were not filled in.
    STDMETHODIMP OnScriptError(IActiveScriptError* error) override {
        EXCEPINFO ei = {};
        error->GetExceptionInfo(&ei);
        errors.push_back(comkit::ToAnsi(ei.bstrDescription));
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
        return S_OK;
    }
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }
};

class JScriptFixture : public ::testing::Test {
protected:
    comkit::ComPtr<IActiveScript> engine;
    comkit::ComPtr<IActiveScriptParse> parse;
    // A pointer to the class itself and not to an interface, so tests can reach items and errors
    // directly. It holds the reference from Create, which TearDown gives back.
    comkit::Object<CTestSite>* site = nullptr;

    void SetUp() override {
        CLSID clsid;
        ASSERT_EQ(S_OK, CLSIDFromProgID(L"JScript", &clsid));
        ASSERT_EQ(S_OK, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript),
                                         reinterpret_cast<void**>(engine.GetAddressOf())));
        ASSERT_EQ(S_OK, engine.As(&parse));
        ASSERT_EQ(S_OK, parse->InitNew());
        ASSERT_EQ(S_OK, comkit::Object<CTestSite>::Create(&site));
        ASSERT_EQ(S_OK, engine->SetScriptSite(site));
    }
    // Close comes first so that the engine lets go of the site and the named objects while they
    // still exist. The null checks cover a SetUp that stopped halfway.
    void TearDown() override {
        if (engine) engine->Close();
        parse.Reset();
        engine.Reset();
        if (site) site->Release();
    }
    void AddItem(const wchar_t* name, IUnknown* object) {
        // Stored before the name is announced, because the engine fetches the object through
        // GetItemInfo, which searches this map.
        site->items[name] = object;
        ASSERT_EQ(S_OK, engine->AddNamedItem(name, SCRIPTITEM_ISVISIBLE));
    }
    // The tests call this after AddItem, so the names are known before any script runs.
    void Start() { ASSERT_EQ(S_OK, engine->SetScriptState(SCRIPTSTATE_CONNECTED)); }
    // Runs the text as statements and drops any value. The HRESULT goes back unchecked because one
    // test expects a failure.
    HRESULT Run(const wchar_t* code) {
        EXCEPINFO ei = {};
        return parse->ParseScriptText(code, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, &ei);
    }
    // The expression flag makes the engine return the value of the text in result. The check is an
    // EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value.
    comkit::Variant Eval(const wchar_t* expression) {
        comkit::Variant result;
        EXCEPINFO ei = {};
        HRESULT hr = parse->ParseScriptText(expression, nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISEXPRESSION,
                                            result.Out(), &ei);
        EXPECT_EQ(S_OK, hr) << "evaluating a script expression";
        return result;
    }
};

TEST_F(JScriptFixture, CallsMethodsByNameAndGetsResultsBack) {
    comkit::Object<CTestSettings>* settings = nullptr;
    ASSERT_EQ(S_OK, comkit::Object<CTestSettings>::Create(&settings));
    comkit::ComPtr<IGlobalSettings> keep;
    keep.Attach(settings);
    AddItem(L"settings", static_cast<IGlobalSettings*>(settings));
    Start();

    // The script's numbers must arrive as the enum and INT arguments of the methods: 41 is stored
    // under key 2, and reading it back plus 1 gives the 42 expected below.
    ASSERT_EQ(S_OK, Run(L"settings.SetInt(2, 41); settings.SetString(1, 'blue');"));
    EXPECT_EQ(41, settings->ints[2]);
    EXPECT_EQ("blue", settings->texts[1]);

    // [out,retval] results come back as the call's value.
    comkit::Variant sum = Eval(L"settings.GetInt(2) + 1");
    EXPECT_EQ(42, sum.ToInt());
    comkit::Variant text = Eval(L"settings.GetString(1) + '!'");
    EXPECT_EQ(VT_BSTR, text.vt);
    EXPECT_EQ("blue!", text.ToString());
    EXPECT_TRUE(site->errors.empty());
}

TEST_F(JScriptFixture, ObjectsReturnedThroughOutParametersAreScriptable) {
    Element root{"root", {}, {}};
    comkit::ComPtr<IXmlBuilder> builder;
    ASSERT_EQ(S_OK, comkit::CreateInstance<CTestBuilder>(builder.ReleaseAndGetAddressOf(), &root));
    AddItem(L"builder", builder);
    Start();

    // Each AddChild returns a builder for the new element, so p writes into panel and the chained
    // call into item. The item is added through p and must therefore appear inside panel and not
    // beside it.
    ASSERT_EQ(S_OK, Run(L"var p = builder.AddChild('panel');"
                        L"p.AddAttribute('class', 'tile');"
                        L"p.AddChild('item').AddAttribute('name', 'lang');"));
    EXPECT_EQ("<root><panel class=\"tile\"><item name=\"lang\"/></panel></root>", root.Text());
    EXPECT_TRUE(site->errors.empty());
}

TEST_F(JScriptFixture, UnknownMethodNamesAreScriptErrors) {
    comkit::ComPtr<IGlobalSettings> settings;
    ASSERT_EQ(S_OK, comkit::CreateInstance<CTestSettings>(settings.ReleaseAndGetAddressOf()));
    AddItem(L"settings", settings);
    Start();
    EXPECT_NE(S_OK, Run(L"settings.NoSuchMethod(1);"));
    // The failure must reach the site once, as well as the caller through the result of Run.
    EXPECT_EQ(1u, site->errors.size());
    // The engine and the object stay usable.
    EXPECT_EQ(S_OK, Run(L"settings.SetInt(0, 5);"));
    INT v = 0;
    // The script wrote parameter 0, so this check relies on LANGUAGE having the value 0.
    settings->GetInt(LANGUAGE, &v);
    EXPECT_EQ(5, v);
}

// The same by-name route without a script engine.
TEST(ComkitDispatch, NamesAndInvokeFromTheTypeLibrary) {
    comkit::ComPtr<IGlobalSettings> settings;
    ASSERT_EQ(S_OK, comkit::CreateInstance<CTestSettings>(settings.ReleaseAndGetAddressOf()));
    comkit::ComPtr<IDispatch> d = settings.Query<IDispatch>();
    UINT count = 0;
    ASSERT_EQ(S_OK, d->GetTypeInfoCount(&count));
    EXPECT_EQ(1u, count);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"setint")};  // names are case-insensitive
    DISPID id = 0;
    ASSERT_EQ(S_OK, d->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    // Invoke expects the last argument first, so this is SetInt(4, 9): parameter 4 receives the
    // value 9.
    comkit::Variant args[2] = {comkit::Variant(9), comkit::Variant(4)};  // reversed order
    DISPPARAMS params = {args, nullptr, 2, 0};
    ASSERT_EQ(S_OK, d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr));
    INT v = 0;
    settings->GetInt(static_cast<EGlobalParam>(4), &v);
    EXPECT_EQ(9, v);

    LPOLESTR bad[] = {const_cast<LPOLESTR>(L"NoSuch")};
    EXPECT_EQ(DISP_E_UNKNOWNNAME, d->GetIDsOfNames(IID_NULL, bad, 1, 0, &id));
    // The name itself is valid here. The call fails because the first argument is reserved and
    // must be IID_NULL.
    EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, d->GetIDsOfNames(IID_IGlobalSettings, names, 1, 0, &id));
}

}  // namespace
