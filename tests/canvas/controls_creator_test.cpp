// The controls creator: real skinned controls made from descriptions through
// the host's control factory, with their ids (one counter for the whole
// process), settings, default skins, event actions, and a control described
// as hidden staying hidden once the canvas window exists.
#include <gtest/gtest.h>
#include <pmtest.h>
#include "BstrConv.h"
#include "CanvasCreators.h"
#include "CanvasImpl.h"
#include "CommonControlsCreator.h"
#include "CommonLayoutsCreator.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

// Two creators are attached to one host, and the tests reach them mostly through the host's
// control factory. Build parses a description and asks that factory for a canvas. The controls
// creator refuses that class, so the layouts creator makes the canvas, while the controls inside
// it come from the controls creator. Get and Action then read the finished canvas by control id.
// Each test gets new creators and a new host, but the counter behind generated control ids runs on
// from test to test.
class ControlsCreator : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings = Make<FakeSettings>();
        skins = Make<FakeSkinManager>();
        host = Make<TestHost>();
        host->InitWithoutWindow(settings.Get(), skins.Get(), nullptr, nullptr, nullptr, "C:\\nowhere\\", false);
        layouts = Make<qv::CCommonLayoutsCreator>();
        // Factory() is only a cast of host, so the host has to exist before either creator is
        // initialised.
        layouts->Init(settings.Get(), skins.Get(), Factory());
        controls = Make<qv::CCommonControlsCreator>();
        controls->Init(settings.Get(), skins.Get(), Factory(), nullptr);
    }
    void TearDown() override
    {
        // Both creators are shut down while the host is still alive; the members are released only
        // after TearDown, in reverse order of declaration.
        controls->Shutdown();
        layouts->Shutdown();
    }
    IControlFactory* Factory() { return static_cast<IControlFactory*>(host.Get()); }

    // Failures are recorded with EXPECT because gtest's ASSERT macros need a function returning
    // void. Execution therefore continues to the return, and callers assert on the result before
    // using it.
    ComPtr<ICanvas> Build(const std::string& xml)
    {
        ComPtr<IXmlNode> node = ParseXml(xml);
        EXPECT_TRUE(node) << xml;
        ComPtr<IControl> control;
        EXPECT_EQ(Factory()->CreateControl(Bstr("canvas").Get(), node.Get(), nullptr, control.ReleaseAndGetAddressOf()),
                  S_OK)
            << xml;
        return control.Query<ICanvas>();
    }
    template <class I>
    ComPtr<I> Get(ICanvas* canvas, const char* id)
    {
        ComPtr<IControl> c;
        // An unknown id still gives S_OK with a null pointer, so the pointer is what gets checked,
        // not the result code.
        canvas->GetControl(Bstr(id).Get(), c.ReleaseAndGetAddressOf());
        EXPECT_TRUE(c) << id;
        // The query gives null when the control does not implement I, which is how the tests tell
        // one control class from another.
        return c.Query<I>();
    }
    std::string Action(ICanvas* canvas, const char* id, const char* event)
    {
        BSTR a = nullptr;
        canvas->GetEventAction(Bstr(id).Get(), Bstr(event).Get(), &a);
        // The text is copied before the BSTR is freed, and a null BSTR reads as an empty string,
        // so an event without an action compares equal to "".
        std::string text = a ? comkit::ToAnsi(a) : "";
        SysFreeString(a);
        return text;
    }

    comkit::ComPtr<comkit::Object<FakeSettings>> settings;
    comkit::ComPtr<comkit::Object<FakeSkinManager>> skins;
    HostPtr host;
    comkit::ComPtr<comkit::Object<qv::CCommonLayoutsCreator>> layouts;
    comkit::ComPtr<comkit::Object<qv::CCommonControlsCreator>> controls;
};

int Generated(const std::string& id)
{
    EXPECT_EQ(id.substr(0, 7), "control") << id;
    // Skips the seven letters of the prefix, so "control12" gives 12.
    return atoi(id.c_str() + 7);
}

TEST_F(ControlsCreator, GeneratedIdsCountOnAcrossCanvasesAndClasses)
{
    ComPtr<ICanvas> first = Build("<canvas layout='flowlayout'><textoutput/><textoutput/><textoutput/></canvas>");
    ASSERT_TRUE(first);
    std::vector<std::string> ids = RegisteredIds(first);
    ASSERT_EQ(ids.size(), 4u);  // three outputs and the flow layout
    // The starting number is read from the first id because tests that ran earlier in the process
    // have already advanced the counter. With a base of 5 the outputs are control5 to control7,
    // and the button of the second canvas becomes control8. The flow layout is registered after
    // its children, so ids[0] belongs to an output.
    const int base = Generated(ids[0]);
    EXPECT_EQ(ids[1], "control" + std::to_string(base + 1));
    EXPECT_EQ(ids[2], "control" + std::to_string(base + 2));
    ComPtr<ICanvas> second = Build("<canvas layout='flowlayout'><button/><slidebar id='given'/></canvas>");
    ASSERT_TRUE(second);
    // Layout ids are numbered apart from control ids and start again with each fixture: the first
    // canvas of a new fixture has layout0, while this second canvas has layout2.
    EXPECT_EQ(RegisteredIds(second), (std::vector<std::string>{"control" + std::to_string(base + 3), "given", "layout2"}));
}

TEST_F(ControlsCreator, EveryClassIsMadeAsItsOwnControlAndAnswersIControl)
{
    ComPtr<ICanvas> canvas = Build(
        "<canvas layout='flowlayout'><button id='b'/><listoutput id='l'/><marquee id='m'/>"
        "<progressbar id='p'/><slidebar id='s'/><textoutput id='t'/></canvas>");
    ASSERT_TRUE(canvas);
    EXPECT_TRUE((Get<ISkinButton>(canvas.Get(), "b")));
    EXPECT_TRUE((Get<IListOutput>(canvas.Get(), "l")));
    EXPECT_TRUE((Get<IMarqueeOutput>(canvas.Get(), "m")));
    EXPECT_TRUE((Get<ISkinProgressBar>(canvas.Get(), "p")));
    EXPECT_TRUE((Get<ISkinSlider>(canvas.Get(), "s")));
    EXPECT_TRUE((Get<ITextOutput>(canvas.Get(), "t")));
    // Given ids are kept unchanged and registered in document order, with the layout last.
    EXPECT_EQ(RegisteredIds(canvas), (std::vector<std::string>{"b", "l", "m", "p", "s", "t", "layout0"}));
}

TEST_F(ControlsCreator, TextComesFromTheTrimmedBodyUnlessAnAttributeGivesIt)
{
    ComPtr<ICanvas> canvas = Build(
        "<canvas layout='flowlayout'><textoutput id='body'>   Hello  </textoutput>"
        "<textoutput id='attr' text='Bye' identifier='7' wrap='true'>Hello</textoutput><textoutput id='none'/></canvas>");
    ASSERT_TRUE(canvas);
    struct Case {
        const char* id;
        const char* text;
        INT identifier;
        // The first row loses the blanks around its body text, the second prefers its text
        // attribute "Bye" to the body "Hello", and the third has neither and stays empty. Without
        // attributes the identifier is -1 and wrapping is off.
        VARIANT_BOOL wrap;
    } cases[] = {{"body", "Hello", -1, VARIANT_FALSE}, {"attr", "Bye", 7, VARIANT_TRUE}, {"none", "", -1, VARIANT_FALSE}};
    for (const Case& c : cases) {
        ComPtr<ITextOutput> t = Get<ITextOutput>(canvas.Get(), c.id);
        ASSERT_TRUE(t) << c.id;
        BSTR text = nullptr;
        t->GetText(&text);
        EXPECT_EQ(comkit::ToAnsi(text), c.text) << c.id;
        SysFreeString(text);
        // Starts at 0, which no row expects, so a getter that wrote nothing would fail the
        // comparison.
        INT identifier = 0;
        t->GetId(&identifier);
        EXPECT_EQ(identifier, c.identifier) << c.id;
        VARIANT_BOOL wrap = VARIANT_FALSE;
        t->GetWrap(&wrap);
        EXPECT_EQ(wrap, c.wrap) << c.id;
        INT item = 0;
        t->GetSkinElement(&item);
        EXPECT_EQ(item, int(sePanel)) << c.id;
    }
}

TEST_F(ControlsCreator, AButtonKeepsItsDefaultSkinsAndTakesItsCommand)
{
    ComPtr<ICanvas> canvas = Build("<canvas layout='flowlayout'><button id='b' cmdid='42'/><button id='c'/></canvas>");
    ASSERT_TRUE(canvas);
    struct Case {
        const char* id;
        // A button without cmdid reports -1 as its command.
        INT command;
    } cases[] = {{"b", 42}, {"c", -1}};
    for (const Case& c : cases) {
        ComPtr<ISkinButton> b = Get<ISkinButton>(canvas.Get(), c.id);
        ASSERT_TRUE(b);
        INT normal = 0, checked = 0, command = 0;
        b->GetNormalSkin(&normal);
        b->GetCheckedSkin(&checked);
        b->GetCommandId(&command);
        EXPECT_EQ(normal, int(seDefaultbutton)) << c.id;
        EXPECT_EQ(checked, int(seLast)) << c.id;
        EXPECT_EQ(command, c.command) << c.id;
    }
}

TEST_F(ControlsCreator, EventActionsComeFromAttributesThenEventsWithLaterOnesWinning)
{
    // Event elements count both directly under the control and grouped inside an events element.
    // For the list, click goes from OnRow to OnRow2 through the direct child, and mousehover goes
    // from OnHover to OnHover2 through the group. Its mouseleave is given nowhere and reads as
    // empty.
    ComPtr<ICanvas> canvas = Build(
        "<canvas layout='flowlayout'>"
        "<listoutput id='l' click='OnRow' mousehover='OnHover' scrolled='Ignored'>"
        "  <event id='click' action='OnRow2'/>"
        "  <events><event id='mousehover' action='OnHover2'/><event id='scrolled' action='OnScroll'/></events>"
        "</listoutput>"
        "<slidebar id='s' valuechanged='Ignored'><event id='valuechanged' action='OnSlide'/></slidebar>"
        "<button id='b' click='OnPress' showdetails='OnMore' mouseleave='OnOut'/>"
        "</canvas>");
    ASSERT_TRUE(canvas);
    struct Case {
        const char *id, *event, *action;
    } cases[] = {
        {"l", "click", "OnRow2"},    {"l", "mousehover", "OnHover2"}, {"l", "scrolled", "OnScroll"},
        {"l", "mouseleave", ""},     {"s", "valuechanged", "OnSlide"}, {"b", "click", "OnPress"},
        {"b", "showdetails", "OnMore"}, {"b", "mouseleave", "OnOut"},
    };
    for (const Case& c : cases) EXPECT_EQ(Action(canvas.Get(), c.id, c.event), c.action) << c.id << " " << c.event;
}

TEST_F(ControlsCreator, ClassesItDoesNotMakeFailAndHandlersComeForEveryControlClass)
{
    ComPtr<IXmlNode> node = ParseXml("<x/>");
    // The creator is called directly here, because the host's factory would also offer the layouts
    // creator, which does make canvases and flow layouts.
    for (const char* c : {"barchart", "canvas", "flowlayout", "nothing"}) {
        ComPtr<IControl> none;
        EXPECT_EQ(controls->CreateControl(Bstr(c).Get(), node.Get(), nullptr, none.ReleaseAndGetAddressOf()), E_FAIL)
            << c;
        EXPECT_FALSE(none) << c;
    }
    // Without a canvas the control is still made.
    ComPtr<IControl> alone;
    // The class comes from the first argument, not from the element's name, so even an x element
    // yields a text output.
    EXPECT_EQ(controls->CreateControl(Bstr("textoutput").Get(), node.Get(), nullptr, alone.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(ClassOf(alone), "textoutput");
    // The bar chart is in this list although the creator refused it above as a control: it
    // supplies the handler for that class without making the control itself. A canvas gets
    // neither.
    for (const char* c : {"barchart", "button", "listoutput", "marquee", "progressbar", "slidebar", "textoutput"}) {
        ComPtr<IEventHandler> handler;
        EXPECT_EQ(controls->CreateEventHandler(Bstr(c).Get(), handler.ReleaseAndGetAddressOf()), S_OK) << c;
        EXPECT_TRUE(handler) << c;
    }
    ComPtr<IEventHandler> none;
    EXPECT_EQ(controls->CreateEventHandler(Bstr("canvas").Get(), none.ReleaseAndGetAddressOf()), E_FAIL);
}

TEST_F(ControlsCreator, AControlDescribedHiddenStaysHiddenOnceTheCanvasWindowExists)
{
    // Hiding is described in two ways, by a visible attribute set to false and by an attrib child
    // with the value 0.
    ComPtr<ICanvas> canvas = Build(
        "<canvas layout='flowlayout'><button id='hidden' visible='false'/><textoutput id='shown' text='x'/>"
        "<slidebar id='alsohidden'><attrib name='visible' value='0'/></slidebar></canvas>");
    ASSERT_TRUE(canvas);
    const char* cls = pmtest::RegisterWindowClass("PmControlsCreatorParent");
    HWND parent = CreateWindowExA(WS_EX_TOOLWINDOW, cls, "controls", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 200,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
    // The control windows are created only now, as the canvas window is made, and the canvas asks
    // for them as visible. The hidden state read from the description has to survive that request.
    ASSERT_EQ(canvas->Init(static_cast<IPelmora*>(host.Get()), pm::HandleToInt(parent)), S_OK);
    auto visible = [](INT hwnd) {
        // Handles travel as 32-bit integers; widening through LONG_PTR extends the sign, which
        // restores the full handle in a 64-bit process.
        HWND w = HWND(LONG_PTR(hwnd));
        // The style bit is read instead of calling IsWindowVisible, which also looks at the
        // ancestors and would report false for every control here, since the parent is never
        // shown.
        return IsWindow(w) && (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0;
    };
    INT button = 0, text = 0, slider = 0;
    Get<ISkinButton>(canvas.Get(), "hidden")->GetHwnd(&button);
    Get<ITextOutput>(canvas.Get(), "shown")->GetHwnd(&text);
    Get<ISkinSlider>(canvas.Get(), "alsohidden")->GetHwnd(&slider);
    // Without this check a button that had no window at all would also pass as hidden.
    ASSERT_TRUE(IsWindow(HWND(LONG_PTR(button))));
    EXPECT_FALSE(visible(button));
    EXPECT_FALSE(visible(slider));
    EXPECT_TRUE(visible(text));
    // The canvas is closed while its parent still exists, since destroying the parent takes its
    // child windows with it.
    canvas.Query<IControl>()->Close();
    DestroyWindow(parent);
}

// What start-up does once the host object exists: both creators answer
// through the host's control factory until they are stopped.
TEST(CanvasCreators, StartRegistersBothCreatorsWithTheHostAndStopTakesThemBack)
{
    auto settings = Make<FakeSettings>();
    auto skins = Make<FakeSkinManager>();
    HostPtr host = Make<TestHost>();
    host->InitWithoutWindow(settings.Get(), skins.Get(), nullptr, nullptr, nullptr, "C:\\nowhere\\", false);
    IControlFactory* factory = static_cast<IControlFactory*>(host.Get());
    ComPtr<IXmlNode> node = ParseXml("<canvas layout='flowlayout'><button id='b'/></canvas>");
    ComPtr<IControl> made;
    // A host on its own can make no canvas, so the later success must come from Start.
    EXPECT_EQ(factory->CreateControl(Bstr("canvas").Get(), node.Get(), nullptr, made.ReleaseAndGetAddressOf()), E_FAIL);

    // Declared after the host, so it is destroyed before it.
    qv::CCanvasCreators creators;
    // A null host is refused, and the same object can still be started properly afterwards.
    EXPECT_FALSE(creators.Start(nullptr));
    ASSERT_TRUE(creators.Start(static_cast<IPelmora*>(host.Get())));
    // One request exercises both creators, since the canvas and the button nested in it come from
    // different ones.
    ASSERT_EQ(factory->CreateControl(Bstr("canvas").Get(), node.Get(), nullptr, made.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IControl> button;
    made.Query<ICanvas>()->GetControl(Bstr("b").Get(), button.ReleaseAndGetAddressOf());
    EXPECT_EQ(ClassOf(button), "button");
    creators.Stop();
    // The canvas built earlier is still held while the creators stop; the first pass of this loop
    // releases it when it reuses the pointer.
    for (const char* c : {"canvas", "button"})
        EXPECT_EQ(factory->CreateControl(Bstr(c).Get(), node.Get(), nullptr, made.ReleaseAndGetAddressOf()), E_FAIL)
            << c;
}

}  // namespace
