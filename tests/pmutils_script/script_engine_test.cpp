// The Active Scripting host over the system's JScript and VBScript engines:
// named items called from scripts, values back to C++, error texts with lines,
// silent mode and clean failures.
#include <gtest/gtest.h>
#include "pmtest.h"
#include <pmutils/MessageBox.h>
#include <pmutils/ScriptEngine.h>
#include <oleauto.h>
#include <atomic>
#include <mutex>
#include <thread>
#include "test_dispatch.h"

namespace {

// Watches for message boxes captioned "Pelmora" on a thread of its own, keeps their
// texts and closes them, so that a box shown by the code under test cannot hang it.
class BoxWatcher {
public:
    BoxWatcher() : m_thread([this] { Run(); }) {}
    ~BoxWatcher()
    {
        m_stop = true;
        m_thread.join();
    }
    std::vector<std::string> Texts()
    {
        Sleep(100);
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    // A box of this process only: other test programs may show theirs meanwhile.
    static BOOL CALLBACK IsOwnBox(HWND w, LPARAM p)
    {
        char cls[16] = "", title[16] = "";
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        GetClassNameA(w, cls, sizeof cls);
        GetWindowTextA(w, title, sizeof title);
        if (pid == GetCurrentProcessId() && !strcmp(cls, "#32770") && !strcmp(title, "Pelmora")) {
            *reinterpret_cast<HWND*>(p) = w;
            return FALSE;
        }
        return TRUE;
    }
    static HWND OwnBox()
    {
        HWND found = nullptr;
        EnumWindows(IsOwnBox, reinterpret_cast<LPARAM>(&found));
        return found;
    }
    void Run()
    {
        while (!m_stop) {
            HWND box = OwnBox();
            if (box && box != m_last) {
                char text[2048] = "";
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_texts.push_back(text);
                }
                m_last = box;
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(20);
        }
    }
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
    HWND m_last = nullptr;
    std::thread m_thread;
};

VARIANT Int(int v)
{
    VARIANT r;
    VariantInit(&r);
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

double AsDouble(VARIANT& v)
{
    VARIANT d;
    VariantInit(&d);
    EXPECT_EQ(VariantChangeType(&d, &v, 0, VT_R8), S_OK) << "vt=" << v.vt;
    return d.dblVal;
}

struct EngineFixture : testing::Test {
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(engine.Init(error)) << error;
        engine.SetSilent(true);
    }
    TestHost host;
    CScriptEngine engine;
};

struct Language {
    const char* name;
    const char* function;  // defines twice(x): logs "twice " & x and returns host.Add(x, x)
    const char* global;    // defines viaGlobals(): Say through the global members, returns Name
    const char* expression;
    const char* panel;     // OnClick(n): adds n to a count, tells pm, returns ctl.Name
};

const Language kLanguages[] = {
    {"js",
     "function twice(x) {\n  host.Say('twice ' + x);\n  return host.Add(x, x);\n}\n",
     "function viaGlobals() { Say('global'); return Name; }",
     "host.Add(2, 3) * 10",
     "var clicks = 0;\nfunction OnClick(n) { clicks += n; pm.Say('click ' + clicks); return ctl.Name; }\n"},
    {"VBScript",
     "Function twice(x)\n  host.Say \"twice \" & x\n  twice = host.Add(x, x)\nEnd Function\n",
     "Function viaGlobals()\n  Say \"global\"\n  viaGlobals = Name\nEnd Function\n",
     "host.Add(2, 3) * 10",
     "Dim clicks\nclicks = 0\nFunction OnClick(n)\n  clicks = clicks + n\n  pm.Say \"click \" & clicks\n"
     "  OnClick = ctl.Name\nEnd Function\n"},
};

class EachLanguage : public EngineFixture, public testing::WithParamInterface<Language> {};

TEST_P(EachLanguage, ScriptCallsNamedItemAndReturnsValues)
{
    const Language& lang = GetParam();
    ASSERT_EQ(engine.RegisterObject(L"host", &host, SCRIPTITEM_ISVISIBLE), S_OK);
    ASSERT_EQ(engine.AddScript("", lang.name, lang.function, "twice"), S_OK) << engine.GetLastErrorText();
    ASSERT_EQ(engine.SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);

    VARIANT arg = Int(21), result;
    ASSERT_EQ(engine.CallFunction("", "twice", &arg, 1, &result), S_OK) << engine.GetLastErrorText();
    EXPECT_EQ(AsDouble(result), 42.0);
    VariantClear(&result);
    ASSERT_EQ(host.log.size(), 1u);
    EXPECT_EQ(host.log[0], "twice 21");

    ASSERT_EQ(engine.CalcExpression(lang.name, lang.expression, "expr", &result), S_OK) << engine.GetLastErrorText();
    EXPECT_EQ(AsDouble(result), 50.0);
    VariantClear(&result);
    EXPECT_TRUE(engine.GetErrors().empty()) << engine.GetLastErrorText();
}

TEST_P(EachLanguage, GlobalMembersAreReachableWithoutTheItemName)
{
    const Language& lang = GetParam();
    ASSERT_EQ(engine.RegisterObject("app", &host, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS), S_OK);
    ASSERT_EQ(engine.RunScript("", lang.name, lang.global, "globals"), S_OK) << engine.GetLastErrorText();
    VARIANT result;
    ASSERT_EQ(engine.CallFunction("", "viaGlobals", nullptr, 0, &result), S_OK) << engine.GetLastErrorText();
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_STREQ(result.bstrVal, L"test host");
    VariantClear(&result);
    EXPECT_EQ(host.log, std::vector<std::string>{"global"});
}

TEST_P(EachLanguage, ItemScriptIsCalledThroughItsDispatchAfterConnecting)
{
    // The script panel's order: the site item first, the script under it, its
    // dispatch, further items, then the connected state.
    ASSERT_EQ(engine.RegisterObject(L"pm", &host, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE), S_OK);
    ASSERT_EQ(engine.AddScript("pm", GetParam().name, GetParam().panel, "panel"), S_OK) << engine.GetLastErrorText();
    IDispatch* script = nullptr;
    ASSERT_EQ(engine.GetScript("pm", &script), S_OK);
    ASSERT_NE(script, nullptr);
    TestHost control;
    ASSERT_EQ(engine.RegisterObject(L"ctl", &control, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE), S_OK);
    ASSERT_EQ(engine.SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
    EXPECT_EQ(engine.GetScriptState(), SCRIPTSTATE_CONNECTED);

    LPOLESTR name = const_cast<LPOLESTR>(L"OnClick");
    DISPID id = DISPID_UNKNOWN;
    ASSERT_EQ(script->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id), S_OK);
    for (int i = 0; i < 2; ++i) {
        VARIANT arg = Int(5), result;
        VariantInit(&result);
        DISPPARAMS dp = {&arg, nullptr, 1, 0};
        ASSERT_EQ(script->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &dp, &result, nullptr, nullptr),
                  S_OK);
        ASSERT_EQ(result.vt, VT_BSTR);
        VariantClear(&result);
    }
    EXPECT_EQ(host.log, (std::vector<std::string>{"click 5", "click 10"}));
    script->Release();
    engine.Shutdown();
    EXPECT_EQ(control.refs, 1);
    EXPECT_EQ(host.refs, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, EachLanguage, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& i) { return std::string(i.param.name); });

struct ErrorCase {
    const char* language;
    const char* text;
    const char* line;  // expected line mark in the error text
};

TEST_F(EngineFixture, ScriptErrorsCarryScriptNameAndLine)
{
    const ErrorCase cases[] = {
        {"js", "var a = 1;\nvar b = 2;\nnoSuchFunction(a, b);\n", "Line: 3"},       // run-time error
        {"js", "var a = 1;\nfunction f( {\n", "Line: 2"},                           // syntax error
        {"vbscript", "Dim a\na = 1\nCall NoSuchSub(a)\n", "Line: 3"},               // run-time error
        {"vbscript", "Dim a\na = 1\nIf a Then\n", "Line: "},                        // syntax error
    };
    for (const ErrorCase& c : cases) {
        CScriptEngine e;
        std::string error;
        ASSERT_TRUE(e.Init(error)) << error;
        e.SetSilent(true);
        EXPECT_NE(e.RunScript("", c.language, c.text, "Exec:broken"), S_OK) << c.text;
        ASSERT_EQ(e.GetErrors().size(), 1u) << c.text;
        const std::string msg = e.GetLastErrorText();
        EXPECT_NE(msg.find(c.line), std::string::npos) << msg;
        EXPECT_NE(msg.find("Script: Exec:broken"), std::string::npos) << msg;
        // The engine stays usable after the error.
        VARIANT v;
        EXPECT_EQ(e.CalcExpression(c.language, "6 * 7", "after", &v), S_OK) << e.GetLastErrorText();
        EXPECT_EQ(AsDouble(v), 42.0);
        VariantClear(&v);
    }
}

TEST_F(EngineFixture, ErrorInsideCalledFunctionFailsTheCall)
{
    ASSERT_EQ(engine.RunScript("", "js", "function bad() {\n  return missing.value;\n}\n", "calls"), S_OK);
    VARIANT result;
    EXPECT_HRESULT_FAILED(engine.CallFunction("", "bad", nullptr, 0, &result));
    EXPECT_EQ(result.vt, VT_EMPTY);
    ASSERT_FALSE(engine.GetErrors().empty());
    EXPECT_NE(engine.GetLastErrorText().find("missing"), std::string::npos) << engine.GetLastErrorText();
}

TEST_F(EngineFixture, SilentModeShowsNoBoxAndOtherwiseTheErrorIsShown)
{
    // As a script sent by another program runs: the host item, silent, run at once.
    BoxWatcher boxes;
    ASSERT_EQ(engine.RegisterObject("pelmora", &host, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE), S_OK);
    engine.SetSilent(true);
    EXPECT_NE(engine.RunScript("pelmora", "js", "pelmora.Say('before');\nthrow new Error('quiet');", "Exec:quiet"),
              S_OK);
    EXPECT_EQ(host.log, std::vector<std::string>{"before"});
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_NE(engine.GetLastErrorText().find("quiet"), std::string::npos) << engine.GetLastErrorText();

    engine.SetSilent(false);
    EXPECT_NE(engine.RunScript("", "js", "var x = 1;\nthrow new Error('loud');", "Exec:loud"), S_OK);
    auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("loud"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("Line: 2"), std::string::npos) << texts[0];
    EXPECT_EQ(engine.GetErrors().size(), 2u);
}

// Calls the failing script function bad() whenever it gets WM_APP.
LRESULT CALLBACK CallBadProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_APP) {
        VARIANT r;
        reinterpret_cast<CScriptEngine*>(GetWindowLongPtrA(w, GWLP_USERDATA))->CallFunction("", "bad", nullptr, 0, &r);
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

TEST_F(EngineFixture, ErrorsWhileTheBoxIsOpenAreOnlyCollected)
{
    pmtest::RegisterWindowClass("ScriptEventSource", CallBadProc);
    HWND events = CreateWindowA("ScriptEventSource", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(events, nullptr);
    SetWindowLongPtrA(events, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&engine));
    ASSERT_EQ(engine.RunScript("", "js", "function bad() { return nothing.here; }", "events"), S_OK);

    BoxWatcher boxes;
    engine.SetSilent(false);
    for (int i = 0; i < 3; ++i)
        PostMessageA(events, WM_APP, 0, 0);  // handled by the box's message loop
    EXPECT_NE(engine.RunScript("", "js", "throw new Error('first');", "Exec:first"), S_OK);
    auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("first"), std::string::npos) << texts[0];
    EXPECT_EQ(engine.GetErrors().size(), 4u);
    DestroyWindow(events);
}

TEST_F(EngineFixture, OnlyTheLatestErrorsAreKept)
{
    ASSERT_EQ(engine.RunScript("", "js", "function fail(n) { throw new Error('failure ' + n); }", "s"), S_OK);
    for (int i = 1; i <= 150; ++i) {
        VARIANT n = Int(i), r;
        EXPECT_HRESULT_FAILED(engine.CallFunction("", "fail", &n, 1, &r));
    }
    ASSERT_EQ(engine.GetErrors().size(), 100u);
    EXPECT_NE(engine.GetErrors().front().find("failure 51"), std::string::npos) << engine.GetErrors().front();
    EXPECT_NE(engine.GetLastErrorText().find("failure 150"), std::string::npos) << engine.GetLastErrorText();

    // With the list full, each further error is still reported exactly once.
    std::vector<std::string> shown;
    MessageBoxHandler old = SetMessageBoxHandler([&](CMessageBoxRequest& r) {
        shown.push_back(r.text);
        return IDOK;
    });
    engine.SetSilent(false);
    const char* failing[][2] = {
        {"js", "var a = 1;\nthrow new Error('past the cap');"},
        {"js", "function f( {"},
        {"vbscript", "Dim a\na = 1\nCall NoSuchSub(a)"},
    };
    for (const auto& f : failing) {
        shown.clear();
        EXPECT_NE(engine.RunScript("", f[0], f[1], "Exec:cap"), S_OK) << f[1];
        EXPECT_EQ(shown.size(), 1u) << f[1];
        ASSERT_EQ(engine.GetErrors().size(), 100u);
        EXPECT_NE(engine.GetErrors()[98], engine.GetErrors()[99]) << "reported twice: " << f[1];
    }
    shown.clear();
    VARIANT n = Int(151), r;
    EXPECT_HRESULT_FAILED(engine.CallFunction("", "fail", &n, 1, &r));
    EXPECT_EQ(shown.size(), 1u);
    SetMessageBoxHandler(old);
}

TEST_F(EngineFixture, UnknownFunctionAndLanguageFailCleanly)
{
    ASSERT_EQ(engine.RunScript("", "js", "function known() { return 1; }", "s"), S_OK);
    VARIANT result;
    EXPECT_EQ(engine.CallFunction("", "unknownFunction", nullptr, 0, &result), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_NE(engine.GetLastErrorText().find("unknownFunction"), std::string::npos);

    EXPECT_HRESULT_FAILED(engine.AddScript("", "klingon", "qapla'", "s"));
    EXPECT_NE(engine.GetLastErrorText().find("klingon"), std::string::npos);

    IDispatch* none = nullptr;
    EXPECT_HRESULT_FAILED(engine.GetScript("noSuchItem", &none));
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(engine.CallFunction("", "known", nullptr, 0, &result), S_OK);
    EXPECT_EQ(AsDouble(result), 1.0);
}

TEST(ScriptEngine, UninitializedEngineRefusesEverything)
{
    // A panel whose engine could not start goes on calling it.
    CScriptEngine engine;
    TestHost host;
    IDispatch* script = reinterpret_cast<IDispatch*>(1);
    VARIANT v;
    EXPECT_FALSE(engine.IsInitialized());
    EXPECT_HRESULT_FAILED(engine.RegisterObject(L"pm", &host, 6));
    EXPECT_HRESULT_FAILED(engine.AddScript("pm", "js", "var a;", "s"));
    EXPECT_HRESULT_FAILED(engine.GetScript("pm", &script));
    EXPECT_EQ(script, nullptr);
    EXPECT_HRESULT_FAILED(engine.SetScriptState(SCRIPTSTATE_CONNECTED));
    EXPECT_HRESULT_FAILED(engine.CalcExpression("js", "1", "s", &v));
    EXPECT_HRESULT_FAILED(engine.CallFunction("", "f", nullptr, 0, &v));
    EXPECT_EQ(host.refs, 1);
    engine.Shutdown();
}

TEST(ScriptEngine, ShutdownReleasesItemsAndInitStartsAgain)
{
    TestHost host;
    CScriptEngine engine;
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    engine.SetSilent(true);
    ASSERT_EQ(engine.RegisterObject(L"host", &host, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISSOURCE), S_OK);
    TestHost other;  // a second object under a taken name is refused; the first stays
    EXPECT_EQ(engine.RegisterObject(L"host", &other, SCRIPTITEM_ISVISIBLE), E_INVALIDARG);
    EXPECT_EQ(other.refs, 1);
    ASSERT_EQ(engine.RunScript("", "js", "host.Say('js');", "a"), S_OK);
    ASSERT_EQ(engine.RunScript("", "vbs", "host.Say \"vbs\"", "b"), S_OK) << engine.GetLastErrorText();
    EXPECT_EQ(host.log, (std::vector<std::string>{"js", "vbs"}));
    EXPECT_GT(host.refs, 1);
    engine.Shutdown();
    EXPECT_EQ(host.refs, 1);
    EXPECT_FALSE(engine.IsInitialized());
    engine.Shutdown();

    ASSERT_TRUE(engine.Init(error)) << error;
    VARIANT v;
    ASSERT_EQ(engine.CalcExpression("js", "'true' == 'true'", "PackageInstaller:cond", &v), S_OK);
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
}

}  // namespace
