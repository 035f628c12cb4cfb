// Event handlers with the real JScript and VBScript engines: each control
// callback fires its event, the canvas's action names the script function,
// and the function receives the arguments in reverse order of the list
// (a list click calls OnNews(dbclk, row, list)).
#include <gtest/gtest.h>
#include <pmtest.h>
#include <pmutils/Log.h>
#include <pmutils/ScriptEngine.h>
#include <functional>
#include "CanvasImpl.h"
#include "EventHandlers.h"
#include "EventHandlersManagerImpl.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

// A list row whose only working state is its text. The setters other than SetText accept their
// value and drop it, so a test sees a row through GetText alone, which is also how the scripts
// read it.
class FakeRow : public comkit::Dispatch<IListRow> {
public:
    // The map answers for IListRow and, through it, for IDispatch, which a script engine needs to
    // call row.GetText(). IControl is not in it, and the silent-cases test relies on that to pass
    // an object that is no control.
    COMKIT_BEGIN_MAP(FakeRow)
        COMKIT_INTERFACE(IListRow)
        COMKIT_INTERFACE_AS(IDispatch, IListRow)
    COMKIT_END_MAP()
    explicit FakeRow(const std::string& text) : text(text) {}
    std::string text;
    STDMETHODIMP SetImageIndex(INT) override { return S_OK; }
    STDMETHODIMP SetImageSkin(INT) override { return S_OK; }
    STDMETHODIMP SetTextSkin(INT) override { return S_OK; }
    STDMETHODIMP SetBackgroundSkin(INT) override { return S_OK; }
    STDMETHODIMP SetText(BSTR t) override
    {
        text = comkit::ToAnsi(t);
        return S_OK;
    }
    // Allocates a new string on each call; the caller owns it and frees it, as COM asks of an out
    // BSTR.
    STDMETHODIMP GetText(BSTR* t) override
    {
        *t = comkit::AllocBstr(text);
        return S_OK;
    }
    STDMETHODIMP SetDetailsText(BSTR) override { return S_OK; }
    // Answers an allocated empty string, which the caller frees like any other BSTR.
    STDMETHODIMP GetDetailsText(BSTR* t) override
    {
        *t = SysAllocString(L"");
        return S_OK;
    }
    STDMETHODIMP GetUserData(INT, INT* v) override
    {
        *v = 0;
        return S_OK;
    }
    STDMETHODIMP SetUserData(INT, INT) override { return S_OK; }
};

// Each working function leaves one line in the global "seen" that tells what it received and in
// which parameter. typeof shows the type of the first value, and arguments.length shows that
// nothing extra was passed: a double click on "Row three" of the list "news" leaves
// "boolean:true|Row three|news|3".
const char kJScript[] =
    "var seen = '';\n"
    "function OnNews(dbclk, row, list) { seen = typeof(dbclk) + ':' + dbclk + '|' + row.GetText() + '|' +"
    " list.GetControlId() + '|' + arguments.length; }\n"
    "function OnButton(commandId, button) { seen = typeof(commandId) + ':' + commandId + '|' +"
    " button.GetControlId(); }\n"
    "function OnSlide(value, slider) { seen = typeof(value) + ':' + value + '|' + slider.GetControlId(); }\n"
    "function OnOne(control) { seen = 'one|' + control.GetControlId() + '|' + arguments.length; }\n"
    "function OnClick2(dbclk, control) { seen = 'click:' + dbclk + '|' + control.GetControlId(); }\n"
    "function OnRow(row, list) { seen = 'row|' + row.GetText() + '|' + list.GetControlId(); }\n"
    "function Fails() { throw new Error('the script broke on purpose'); }\n";

// The same idea in VBScript. Here the numbers are proved by arithmetic instead of by a type name:
// a command id of 41 comes back as "number:42", and a slider value of 21 also as "number:42". The
// expected texts therefore differ from the JScript ones for the same events.
const char kVBScript[] =
    "Dim seen\n"
    "seen = \"\"\n"
    "Sub OnNews(dbclk, row, list)\n"
    "  seen = TypeName(dbclk) & \":\" & dbclk & \"|\" & row.GetText() & \"|\" & list.GetControlId()\n"
    "End Sub\n"
    "Sub OnButton(commandId, button)\n"
    "  seen = \"number:\" & (commandId + 1) & \"|\" & button.GetControlId()\n"
    "End Sub\n"
    "Sub OnSlide(value, slider)\n"
    "  seen = \"number:\" & (value * 2) & \"|\" & slider.GetControlId()\n"
    "End Sub\n";

// One engine with the script, its dispatch, and a canvas whose actions map
// the test controls' events to the script's functions.
class Handlers : public ::testing::Test {
protected:
    // Has to run first in each test, because Handler, Map and Seen use the script, the canvas and
    // the language it sets. It returns void because the ASSERT macros leave the function with a
    // plain return.
    void Start(const char* language, const char* text)
    {
        std::string error;
        ASSERT_TRUE(engine.Init(error)) << error;
        engine.SetSilent(true);
        ASSERT_EQ(engine.AddScript("", language, text, "handlers"), S_OK);
        ASSERT_EQ(engine.SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
        // This dispatch is what the handlers are given as their script; the functions of the text
        // are looked up on it by name.
        ASSERT_EQ(engine.GetScript("", script.ReleaseAndGetAddressOf()), S_OK);
        this->language = language;
        ASSERT_EQ(qv::CreateCanvas(canvas.ReleaseAndGetAddressOf()), S_OK);
    }
    // The script's dispatch comes from the engine, so the fixture lets go of it before the engine
    // is shut down.
    void TearDown() override
    {
        script.Reset();
        engine.Shutdown();
    }
    // May be called before or after a handler is made. Some tests map an action when the handler
    // already exists and still expect it to run, so the canvas has to be asked when the event
    // fires and not in Init.
    void Map(const char* id, const char* eventName, const char* action)
    {
        canvas->AddEventAction(Bstr(id).Get(), Bstr(eventName).Get(), Bstr(action).Get());
    }
    // Makes a new handler on each call, tied to the fixture's canvas. A null script is allowed and
    // gives a handler that has nothing to call. The check is an EXPECT because an ASSERT cannot be
    // used in a function that returns a value.
    ComPtr<IEventHandler> Handler(const char* ctrlClass, IDispatch* withScript)
    {
        ComPtr<IEventHandler> h;
        EXPECT_EQ(qv::CreateEventHandler(ctrlClass, h.ReleaseAndGetAddressOf()), S_OK) << ctrlClass;
        if (h) h->Init(canvas.Get(), withScript);
        return h;
    }
    ComPtr<IEventHandler> Handler(const char* ctrlClass) { return Handler(ctrlClass, script.Get()); }
    // Reads the global back by evaluating the expression "seen" in the engine, in the language
    // passed to Start. A value that is not a string gives a marker text that matches no
    // expectation, so a wrong type fails the comparison instead of being converted.
    std::string Seen()
    {
        comkit::Variant v;
        EXPECT_EQ(engine.CalcExpression(language, "seen", "read", &v), S_OK);
        return v.vt == VT_BSTR ? comkit::ToAnsi(v.bstrVal) : "(not a text)";
    }
    // Empties the trace so that the text of an earlier call cannot pass for the result of the
    // next. The two languages need their own statement: in VBScript a single quote starts a
    // comment, so the empty text must be written with double quotes.
    void Reset() { engine.RunScript("", language, language == "vbscript" ? "seen = \"\"" : "seen = '';", "reset"); }

    CScriptEngine engine;
    ComPtr<IDispatch> script;
    ComPtr<ICanvas> canvas;
    std::string language;
};

// Both flag values are sent because VARIANT_TRUE is -1: a flag passed on as a plain number would
// show as "number:-1" and not as "boolean:true". The trailing 3 is the count of arguments.
TEST_F(Handlers, JScriptGetsAListClickInReversedOrderWithABoolean)
{
    Start("jscript", kJScript);
    Map("news", "click", "OnNews");
    FakeControlPtr list = Make<FakeControl>("listoutput", "news", 10);
    auto row = Make<FakeRow>("Row three");
    // The handler returned by the helper is a temporary; the queried interface holds the reference
    // that keeps it alive for the two clicks.
    ComPtr<IListOutputParent> parent = Handler("listoutput").Query<IListOutputParent>();
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->OnClick(As<IListOutput>(list.Get()), row.Get(), VARIANT_TRUE), S_OK);
    EXPECT_EQ(Seen(), "boolean:true|Row three|news|3");
    EXPECT_EQ(parent->OnClick(As<IListOutput>(list.Get()), row.Get(), VARIANT_FALSE), S_OK);
    EXPECT_EQ(Seen(), "boolean:false|Row three|news|3");
}

// The values are chosen for their range. 50017 does not fit a signed 16-bit integer, where it
// would turn into -15519, and -7 shows that the sign survives the way into the script.
TEST_F(Handlers, JScriptGetsButtonAndSlideBarNumbers)
{
    Start("jscript", kJScript);
    Map("ok", "click", "OnButton");
    Map("volume", "valuechanged", "OnSlide");
    FakeControlPtr button = Make<FakeControl>("button", "ok", 10);
    FakeControlPtr slider = Make<FakeControl>("slidebar", "volume", 10);
    ComPtr<ISkinButtonParent> bp = Handler("button").Query<ISkinButtonParent>();
    ComPtr<ISkinSliderParent> sp = Handler("slidebar").Query<ISkinSliderParent>();
    ASSERT_TRUE(bp && sp);
    EXPECT_EQ(bp->OnClick(As<ISkinButton>(button.Get()), 50017), S_OK);
    EXPECT_EQ(Seen(), "number:50017|ok");
    EXPECT_EQ(sp->OnValueChanged(As<ISkinSlider>(slider.Get()), -7), S_OK);
    EXPECT_EQ(Seen(), "number:-7|volume");
    // Their backgrounds are not the handlers' business.
    EXPECT_EQ(bp->OnDrawBackground(As<ISkinButton>(button.Get()), nullptr), E_FAIL);
    EXPECT_EQ(sp->OnDrawBackground(As<ISkinSlider>(slider.Get()), nullptr), E_FAIL);
}

// Runs the list, button and slide bar events through the second engine. As the handlers get
// nothing but a dispatch, the order of the arguments must not depend on the language behind it.
TEST_F(Handlers, VBScriptGetsTheSameArgumentsInTheSameOrder)
{
    Start("vbscript", kVBScript);
    Map("news", "click", "OnNews");
    Map("ok", "click", "OnButton");
    Map("volume", "valuechanged", "OnSlide");
    FakeControlPtr list = Make<FakeControl>("listoutput", "news", 10);
    FakeControlPtr button = Make<FakeControl>("button", "ok", 10);
    FakeControlPtr slider = Make<FakeControl>("slidebar", "volume", 10);
    auto row = Make<FakeRow>("Headline");

    Handler("listoutput").Query<IListOutputParent>()->OnClick(As<IListOutput>(list.Get()), row.Get(), VARIANT_TRUE);
    EXPECT_EQ(Seen(), "Boolean:True|Headline|news");
    EXPECT_EQ(Handler("button").Query<ISkinButtonParent>()->OnClick(As<ISkinButton>(button.Get()), 41), S_OK);
    // The engine was set silent in Start, so its last error text is added here to tell why a
    // script call went wrong.
    EXPECT_EQ(Seen(), "number:42|ok") << engine.GetLastErrorText();
    EXPECT_EQ(Handler("slidebar").Query<ISkinSliderParent>()->OnValueChanged(As<ISkinSlider>(slider.Get()), 21),
              S_OK);
    EXPECT_EQ(Seen(), "number:42|volume");
}

// Text outputs, marquees and bar charts fire the same four events; the list
// fires hover, leave, details and scrolled with its row where it has one.
TEST_F(Handlers, EveryOutputFiresItsEventsWithTheControlLast)
{
    Start("jscript", kJScript);
    FakeControlPtr text = Make<FakeControl>("textoutput", "t", 10);
    FakeControlPtr marquee = Make<FakeControl>("marquee", "m", 10);
    FakeControlPtr chart = Make<FakeControl>("barchart", "c", 10);
    FakeControlPtr list = Make<FakeControl>("listoutput", "l", 10);
    auto row = Make<FakeRow>("r1");
    // The three outputs get identical mappings under their own ids, so the id at the end of the
    // trace tells which control's mapping was used.
    for (const char* id : {"t", "m", "c"}) {
        Map(id, "click", "OnClick2");
        Map(id, "mousehover", "OnOne");
        Map(id, "mouseleave", "OnOne");
        Map(id, "showdetails", "OnOne");
    }
    Map("l", "mousehover", "OnRow");
    Map("l", "mouseleave", "OnRow");
    Map("l", "showdetails", "OnRow");
    // Scrolling has no row to pass, so it is mapped to the one-parameter function; the expected
    // "one|l|1" shows that the list arrives alone.
    Map("l", "scrolled", "OnOne");

    ComPtr<ITextOutputParent> tp = Handler("textoutput").Query<ITextOutputParent>();
    ComPtr<IMarqueeOutputParent> mp = Handler("marquee").Query<IMarqueeOutputParent>();
    ComPtr<IBarChartParent> cp = Handler("barchart").Query<IBarChartParent>();
    ComPtr<IListOutputParent> lp = Handler("listoutput").Query<IListOutputParent>();
    ASSERT_TRUE(tp && mp && cp && lp);
    ITextOutput* t = As<ITextOutput>(text.Get());
    IMarqueeOutput* m = As<IMarqueeOutput>(marquee.Get());
    IBarChart* c = As<IBarChart>(chart.Get());
    IListOutput* l = As<IListOutput>(list.Get());

    // The calls are wrapped in lambdas so that each runs only inside the loop, after the trace has
    // been emptied.
    struct Step {
        const char* name;
        std::function<HRESULT()> call;
        const char* seen;
    } steps[] = {
        {"text click", [&] { return tp->OnClick(t, VARIANT_TRUE); }, "click:true|t"},
        {"text hover", [&] { return tp->OnMouseHover(t); }, "one|t|1"},
        {"text leave", [&] { return tp->OnMouseLeave(t); }, "one|t|1"},
        {"text details", [&] { return tp->OnShowDetails(t); }, "one|t|1"},
        {"marquee click", [&] { return mp->OnClick(m, VARIANT_FALSE); }, "click:false|m"},
        {"marquee hover", [&] { return mp->OnMouseHover(m); }, "one|m|1"},
        {"marquee leave", [&] { return mp->OnMouseLeave(m); }, "one|m|1"},
        {"marquee details", [&] { return mp->OnShowDetails(m); }, "one|m|1"},
        {"chart click", [&] { return cp->OnClick(c, VARIANT_TRUE); }, "click:true|c"},
        {"chart hover", [&] { return cp->OnMouseHover(c); }, "one|c|1"},
        {"chart leave", [&] { return cp->OnMouseLeave(c); }, "one|c|1"},
        {"chart details", [&] { return cp->OnShowDetails(c); }, "one|c|1"},
        {"list hover", [&] { return lp->OnHover(l, row.Get()); }, "row|r1|l"},
        {"list leave", [&] { return lp->OnLeave(l, row.Get()); }, "row|r1|l"},
        {"list details", [&] { return lp->OnShowDetails(l, row.Get()); }, "row|r1|l"},
        {"list scrolled", [&] { return lp->OnScrolled(l); }, "one|l|1"},
    };
    for (const Step& s : steps) {
        // Needed because neighbouring steps expect the same text: hover, leave and details of the
        // text output all give "one|t|1". Without the reset, an event that fired nothing would
        // still find the answer of the step before it.
        Reset();
        EXPECT_EQ(s.call(), S_OK) << s.name;
        EXPECT_EQ(Seen(), s.seen) << s.name;
    }
    // Backgrounds of these outputs are drawn by the canvas, not by the handler.
    EXPECT_EQ(tp->OnDrawBackground(t, nullptr), S_OK);
    EXPECT_EQ(lp->OnDrawBackground(l, nullptr), S_OK);
}

// Nothing happens, and nothing fails, without an action, for a function the
// script lacks, without a script, and for a control that is no IControl.
TEST_F(Handlers, SilentCasesCallNothingAndAnswerSuccess)
{
    Start("jscript", kJScript);
    // The action exists but names a function that is absent from the script text, so the lookup by
    // name is what comes up empty.
    Map("ok", "click", "NoSuchFunction");
    FakeControlPtr button = Make<FakeControl>("button", "ok", 10);
    FakeControlPtr other = Make<FakeControl>("button", "unmapped", 10);
    // A row answers no query for IControl, so it has no control id under which an action could be
    // found.
    auto notAControl = Make<FakeRow>("x");
    ComPtr<ISkinButtonParent> withScript = Handler("button").Query<ISkinButtonParent>();
    ComPtr<ISkinButtonParent> withoutScript = Handler("button", nullptr).Query<ISkinButtonParent>();
    // OnButton would write a trace if it ran. The click on this control staying silent shows that
    // an action is found by id and event name together, not by the id alone.
    Map("unmapped", "mousehover", "OnButton");  // another event of the same control

    struct Row {
        const char* name;
        ISkinButtonParent* parent;
        ISkinButton* control;
    } rows[] = {
        {"no action for the event", withScript.Get(), As<ISkinButton>(other.Get())},
        {"no such function", withScript.Get(), As<ISkinButton>(button.Get())},
        {"no script", withoutScript.Get(), As<ISkinButton>(button.Get())},
        {"not a control", withScript.Get(), reinterpret_cast<ISkinButton*>(static_cast<IListRow*>(notAControl.Get()))},
    };
    // Two things are checked for each row: the control gets S_OK, and the trace is still empty, so
    // no function ran. All rows send the same click with command id 5.
    for (const Row& r : rows) {
        Reset();
        EXPECT_EQ(r.parent->OnClick(r.control, 5), S_OK) << r.name;
        EXPECT_EQ(Seen(), "") << r.name;
    }
}

// Follows an exception thrown in the script to both places where it must show: the HRESULT
// returned to the control, and the log, which has to name the function and carry the message of
// the script's error.
TEST_F(Handlers, AFailingFunctionReportsItsErrorToTheControlAndTheLog)
{
    Start("jscript", kJScript);
    const std::string log = pmtest::ScratchDir("fails") + "\\canvas.log";
    // The log goes to a scratch file around the one click, so the text searched below comes from
    // this test's folder.
    CLog::redirect(log);
    Map("ok", "click", "Fails");
    FakeControlPtr button = Make<FakeControl>("button", "ok", 10);
    // Fails declares no parameters although the click passes two arguments. JScript ignores
    // surplus arguments, so the failure seen here is the thrown error and not a mismatch in the
    // call.
    HRESULT hr = Handler("button").Query<ISkinButtonParent>()->OnClick(As<ISkinButton>(button.Get()), 1);
    // The log is pointed back to CLog::path() before the file is read and before the checks.
    CLog::redirect(CLog::path());
    // Only failure is required, not a particular code.
    EXPECT_TRUE(FAILED(hr));
    const std::string text = pmtest::ReadText(log);
    EXPECT_NE(text.find("Script function Fails failed"), std::string::npos) << text;
    EXPECT_NE(text.find("the script broke on purpose"), std::string::npos) << text;
}

// Checks each handler against every callback interface, not just its own: seven classes times six
// interfaces, of which six pairs must answer and the others must refuse.
TEST(HandlerFactory, MakesAHandlerPerControlClassAndNoneForOthers)
{
    // A progress bar has a handler like the others but answers none of the callbacks, which the
    // null stands for.
    struct Row {
        const char* ctrlClass;
        const IID* parent;  // the callbacks it answers (null: none)
    } rows[] = {
        {"barchart", &__uuidof(IBarChartParent)},     {"button", &__uuidof(ISkinButtonParent)},
        {"listoutput", &__uuidof(IListOutputParent)}, {"marquee", &__uuidof(IMarqueeOutputParent)},
        {"progressbar", nullptr},                     {"slidebar", &__uuidof(ISkinSliderParent)},
        {"textoutput", &__uuidof(ITextOutputParent)},
    };
    const IID* parents[] = {&__uuidof(IBarChartParent),      &__uuidof(ISkinButtonParent),
                            &__uuidof(IListOutputParent),    &__uuidof(IMarqueeOutputParent),
                            &__uuidof(ISkinSliderParent),    &__uuidof(ITextOutputParent)};
    for (const Row& r : rows) {
        // Both handlers are held at the same time, so the comparison below is between two live
        // objects and cannot be misled by a reused address.
        ComPtr<IEventHandler> h, h2;
        ASSERT_EQ(qv::CreateEventHandler(r.ctrlClass, h.ReleaseAndGetAddressOf()), S_OK) << r.ctrlClass;
        qv::CreateEventHandler(r.ctrlClass, h2.ReleaseAndGetAddressOf());
        EXPECT_FALSE(comkit::SameObject(h.Get(), h2.Get())) << r.ctrlClass << ": handlers are never shared";
        for (const IID* p : parents) {
            ComPtr<IUnknown> cb;
            const bool answers = SUCCEEDED(h->QueryInterface(*p, reinterpret_cast<void**>(cb.ReleaseAndGetAddressOf())));
            // The expected side is false for a null parent before the ids are compared, so the
            // progress bar must refuse all six interfaces.
            EXPECT_EQ(answers, r.parent && IsEqualIID(*p, *r.parent)) << r.ctrlClass;
        }
    }
    // Layouts and the canvas have no handler, and "TextOutput" shows that the class name is
    // matched with its case.
    for (const char* other : {"flowlayout", "canvas", "TextOutput", ""}) {
        // Starts as a non-null value that is never used as a pointer, so finding null afterwards
        // proves that the factory wrote the out parameter on failure.
        IEventHandler* h = reinterpret_cast<IEventHandler*>(1);
        EXPECT_EQ(qv::CreateEventHandler(other, &h), E_FAIL) << other;
        EXPECT_EQ(h, nullptr) << other;
    }
}

// The manager asks the control factory for a fresh handler per control and
// ties it to its canvas and script.
TEST_F(Handlers, TheManagerHandsOutInitialisedHandlersFromTheControlFactory)
{
    Start("jscript", kJScript);
    HostPtr host = Make<TestHost>();
    host->InitWithoutWindow(nullptr, nullptr, nullptr, nullptr, nullptr, "C:\\nowhere\\", false);
    auto creator = Make<FakeControlsCreator>();
    // Only this one class is registered, which is what makes the request for a button handler fail
    // further down.
    host->RegisterCreator(Bstr("listoutput").Get(), creator.Get());
    ComPtr<IEventHandlersManager> manager;
    ASSERT_EQ(qv::CreateEventHandlersManager(manager.ReleaseAndGetAddressOf()), S_OK);
    // The host serves as the control factory here; the canvas and the script are what the manager
    // passes on to the handlers it hands out.
    EXPECT_EQ(manager->Init(static_cast<IControlFactory*>(host.Get()), canvas.Get(), script.Get()), S_OK);

    ComPtr<IEventHandler> handler;
    EXPECT_EQ(manager->GetEventHandler(Bstr("listoutput").Get(), handler.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_TRUE(handler);
    // Added after the handler was handed out, yet the click below must find it.
    Map("news", "click", "OnNews");
    FakeControlPtr list = Make<FakeControl>("listoutput", "news", 10);
    auto row = Make<FakeRow>("via manager");
    // The test never calls Init on this handler, so the trace can only appear if the manager has
    // already tied it to the canvas and the script.
    handler.Query<IListOutputParent>()->OnClick(As<IListOutput>(list.Get()), row.Get(), VARIANT_FALSE);
    EXPECT_EQ(Seen(), "boolean:false|via manager|news|3");

    // The non-null start value shows that the manager, too, clears the out parameter when it has
    // no handler to give.
    IEventHandler* none = reinterpret_cast<IEventHandler*>(1);
    EXPECT_EQ(manager->GetEventHandler(Bstr("button").Get(), &none), E_FAIL);
    EXPECT_EQ(none, nullptr);
    host->UnregisterCreator(Bstr("listoutput").Get());
}

}  // namespace

namespace {

// A script that records how it is called.
class RecordingScript : public IDispatch {
public:
    // Knows IUnknown and IDispatch only. As COM requires, a successful answer adds a reference,
    // and a refusal sets the pointer to null.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Only counts and never deletes, because the object lives on the test's stack. That also lets
    // the test read the count after the handlers are gone.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Keeps every name it is asked for, known or not, and recognises "OnNews" alone, under the id
    // 7. Any other name gets DISP_E_UNKNOWNNAME, the usual answer of a script that lacks the
    // function.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        asked.push_back(comkit::ToAnsi(std::wstring(names[0])));
        nameCount = count;
        namesLcid = lcid;
        if (asked.back() != "OnNews") return DISP_E_UNKNOWNNAME;
        *ids = 7;
        return S_OK;
    }
    // Notes down the form of the call and runs nothing. The arguments are appended, so a test that
    // looks at a second call has to empty the vector first.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO*, UINT*) override
    {
        invokedId = id;
        invokeLcid = lcid;
        invokeFlags = flags;
        hadResult = result != nullptr;
        named = params->cNamedArgs;
        // Copies the VARIANT structures as they are, without taking references. The object
        // pointers in them stay valid only because the test holds the list, the row and the button
        // itself.
        for (UINT i = 0; i < params->cArgs; ++i) args.push_back(params->rgvarg[i]);
        return S_OK;
    }

    // Starts at one for the test's own hold, so a count of one at the end means that every
    // reference taken by a handler has been given back.
    ULONG refs = 1;
    std::vector<std::string> asked;
    UINT nameCount = 0;
    LCID namesLcid = 0, invokeLcid = 0;
    DISPID invokedId = 0;
    WORD invokeFlags = 0;
    // Starts as the opposite of what the test expects, like the 99 below, so a call that never
    // arrives cannot pass the checks.
    bool hadResult = true;
    UINT named = 99;
    std::vector<VARIANT> args;
};

// The list is handed to Invoke exactly as built: the control first, the
// double-click flag last, so the script's last parameter is the control.
TEST(HandlerCall, InvokesTheActionWithTheArgumentsAsBuilt)
{
    ComPtr<ICanvas> canvas;
    qv::CreateCanvas(canvas.ReleaseAndGetAddressOf());
    canvas->AddEventAction(Bstr("news").Get(), Bstr("click").Get(), Bstr("OnNews").Get());
    canvas->AddEventAction(Bstr("news").Get(), Bstr("scrolled").Get(), Bstr("Missing").Get());
    RecordingScript script;
    ComPtr<IEventHandler> handler;
    qv::CreateEventHandler("listoutput", handler.ReleaseAndGetAddressOf());
    handler->Init(canvas.Get(), &script);
    FakeControlPtr list = Make<FakeControl>("listoutput", "news", 10);
    auto row = Make<FakeRow>("r");
    ComPtr<IListOutputParent> parent = handler.Query<IListOutputParent>();

    EXPECT_EQ(parent->OnClick(As<IListOutput>(list.Get()), row.Get(), VARIANT_TRUE), S_OK);
    // The whole vector is compared, so one click must ask for the name exactly once.
    EXPECT_EQ(script.asked, (std::vector<std::string>{"OnNews"}));
    EXPECT_EQ(script.nameCount, 1u);
    EXPECT_EQ(script.namesLcid, LCID(LOCALE_SYSTEM_DEFAULT));
    EXPECT_EQ(script.invokedId, 7);
    EXPECT_EQ(script.invokeLcid, LCID(LOCALE_SYSTEM_DEFAULT));
    EXPECT_EQ(script.invokeFlags, DISPATCH_METHOD);
    // The event has no use for a return value, so no place for one is passed to Invoke.
    EXPECT_FALSE(script.hadResult);
    EXPECT_EQ(script.named, 0u);
    ASSERT_EQ(script.args.size(), 3u);
    // DISPPARAMS holds positional arguments from last to first. The array {list, row, flag}
    // therefore reaches a script as OnNews(flag, row, list), and index 0 is the control.
    EXPECT_EQ(script.args[0].vt, VT_DISPATCH);
    EXPECT_TRUE(comkit::SameObject(script.args[0].pdispVal, list.Get()));
    EXPECT_EQ(script.args[1].vt, VT_DISPATCH);
    EXPECT_TRUE(comkit::SameObject(script.args[1].pdispVal, row.Get()));
    EXPECT_EQ(script.args[2].vt, VT_BOOL);
    EXPECT_EQ(script.args[2].boolVal, VARIANT_TRUE);

    // A number travels as a 32-bit integer.
    script.args.clear();
    // The button's action is also "OnNews" because the recording script knows no other name; it
    // does not look at how many arguments that function would take.
    canvas->AddEventAction(Bstr("ok").Get(), Bstr("click").Get(), Bstr("OnNews").Get());
    ComPtr<IEventHandler> buttonHandler;
    qv::CreateEventHandler("button", buttonHandler.ReleaseAndGetAddressOf());
    buttonHandler->Init(canvas.Get(), &script);
    FakeControlPtr button = Make<FakeControl>("button", "ok", 10);
    buttonHandler.Query<ISkinButtonParent>()->OnClick(As<ISkinButton>(button.Get()), 50100);
    ASSERT_EQ(script.args.size(), 2u);
    EXPECT_EQ(script.args[1].vt, VT_I4);
    // 50100 is above 32767, so it would not survive a signed 16-bit variant.
    EXPECT_EQ(script.args[1].lVal, 50100);

    // A name the script does not know is asked for and not called.
    script.args.clear();
    EXPECT_EQ(parent->OnScrolled(As<IListOutput>(list.Get())), S_OK);
    // The names were not cleared along with the arguments, so the vector now holds "OnNews" twice
    // and then "Missing"; only the last belongs to this event.
    EXPECT_EQ(script.asked.back(), "Missing");
    EXPECT_TRUE(script.args.empty());
    // This pointer and the next hold the same handler, so both must be released before the handler
    // can give up its reference to the script.
    parent.Reset();
    handler.Reset();
    buttonHandler.Reset();
    EXPECT_EQ(script.refs, 1u);  // the handlers let go of the script
}

}  // namespace
