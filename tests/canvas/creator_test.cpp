// The layouts creator and the canvas lookup: canvases and flow layouts built
// from descriptions through the control factory, their generated ids and the
// order they are registered in, the descriptions that make nothing, and
// "canvases" found inline or through "srcfile" files.
#include <gtest/gtest.h>
#include <pmtest.h>
#include <pmutils/Log.h>
#include "CanvasLookup.h"
#include "CommonLayoutsCreator.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

// A host whose control factory knows the layouts creator and fake controls.
class LayoutsCreator : public ::testing::Test {
protected:
    // The host comes first because the creator's Init needs its factory. No class is registered by
    // hand for "canvas" or "flowlayout": Init does that, and Shutdown undoes it.
    void SetUp() override
    {
        host = Make<TestHost>();
        host->InitWithoutWindow(nullptr, nullptr, nullptr, nullptr, nullptr, "C:\\nowhere\\", false);
        creator = Make<qv::CCommonLayoutsCreator>();
        creator->Init(nullptr, nullptr, Factory());
        controls = Make<FakeControlsCreator>();
        // One fake creator serves all three classes, so controls->made lists the controls of a
        // test in the order they were made, whatever their class.
        for (const char* c : {"textoutput", "button", "listoutput"}) host->RegisterCreator(Bstr(c).Get(), controls.Get());
        log = pmtest::ScratchDir("log") + "\\canvas.log";
        CLog::redirect(log);
    }
    // Shutdown runs here, while the host member is still alive, because it takes the creator's
    // classes back from the host's factory.
    void TearDown() override
    {
        CLog::redirect(CLog::path());
        creator->Shutdown();
    }
    // A borrowed pointer without a reference of its own, good only as long as host lives.
    IControlFactory* Factory() { return static_cast<IControlFactory*>(host.Get()); }

    // The canvas built from the description text (null when none was made).
    ComPtr<ICanvas> Build(const std::string& xml, HRESULT expected = S_OK)
    {
        // The request goes through the factory and not straight to the creator, so the class
        // registration is tested along with the building. A canvas is the outermost object, hence
        // the null canvas argument. Tests of refused descriptions pass E_FAIL as expected and get
        // a null canvas back.
        ComPtr<IXmlNode> node = ParseXml(xml);
        EXPECT_TRUE(node) << xml;
        ComPtr<IControl> control;
        EXPECT_EQ(Factory()->CreateControl(Bstr("canvas").Get(), node.Get(), nullptr, control.ReleaseAndGetAddressOf()),
                  expected);
        return control.Query<ICanvas>();
    }
    std::string Log() { return pmtest::ReadText(log); }

    HostPtr host;
    comkit::ComPtr<comkit::Object<qv::CCommonLayoutsCreator>> creator;
    comkit::ComPtr<comkit::Object<FakeControlsCreator>> controls;
    std::string log;
};

// Ids are given once a layout's children are made: inner layouts first.
TEST_F(LayoutsCreator, GivesLayoutIdsInnermostFirstAndCountsOnAcrossCanvases)
{
    // One counter serves layouts and canvases. The nested flowlayout is finished first and takes
    // layout0, the root layout follows with layout1, and the canvas itself, finished last, takes
    // layout2.
    ComPtr<ICanvas> first = Build("<canvas name='n' layout='flowlayout'><flowlayout/></canvas>");
    ASSERT_TRUE(first);
    EXPECT_EQ(IdOf(comkit::Query<IControl>(first)), "layout2");
    ComPtr<IControl> root, nested;
    first->GetControl(Bstr("layout1").Get(), root.ReleaseAndGetAddressOf());
    first->GetControl(Bstr("layout0").Get(), nested.ReleaseAndGetAddressOf());
    EXPECT_EQ(ClassOf(root), "flowlayout");
    EXPECT_EQ(ClassOf(nested), "flowlayout");
    ComPtr<IControl> inRoot;
    // The nested layout can be reached by its id from the canvas and from the root layout that
    // holds it; both ways must end at the same object.
    root.Query<ILayout>()->GetControl(Bstr("layout0").Get(), inRoot.ReleaseAndGetAddressOf());
    EXPECT_TRUE(comkit::SameObject(inRoot.Get(), nested.Get()));

    // The counter goes on from 3: the root layout takes layout3 and the canvas layout4.
    ComPtr<ICanvas> second = Build("<canvas layout='flowlayout'/>");
    ASSERT_TRUE(second);
    EXPECT_EQ(IdOf(comkit::Query<IControl>(second)), "layout4");

    // Each creator counts for itself.
    HostPtr otherHost = Make<TestHost>();
    // With a second host and creator the numbers start again: layout0 for the root layout, layout1
    // for the canvas. A counter shared between creators would give layout6 here.
    otherHost->InitWithoutWindow(nullptr, nullptr, nullptr, nullptr, nullptr, "C:\\nowhere\\", false);
    auto otherCreator = Make<qv::CCommonLayoutsCreator>();
    otherCreator->Init(nullptr, nullptr, static_cast<IControlFactory*>(otherHost.Get()));
    ComPtr<IControl> fresh;
    ComPtr<IXmlNode> node = ParseXml("<canvas layout='flowlayout'/>");
    otherHost->CreateControl(Bstr("canvas").Get(), node.Get(), nullptr, fresh.ReleaseAndGetAddressOf());
    EXPECT_EQ(IdOf(fresh), "layout1");
    // Shut down, the creator takes its classes back from the factory.
    otherCreator->Shutdown();
    // The same description that has just worked now fails, since no creator is left for "canvas"
    // in this factory.
    EXPECT_EQ(otherHost->CreateControl(Bstr("canvas").Get(), node.Get(), nullptr, fresh.ReleaseAndGetAddressOf()),
              E_FAIL);
}

// A container is registered only after its content, so a maintainer who moves the registration
// before the creation of the children breaks this order.
TEST_F(LayoutsCreator, RegistersControlsAsTheyAreCompletedButNotTheCanvas)
{
    ComPtr<ICanvas> canvas = Build(
        "<canvas layout='flowlayout'>"
        "  <textoutput id='a'/>"
        "  <flowlayout><button id='b'/></flowlayout>"
        "  <textoutput id='c'/>"
        "</canvas>");
    ASSERT_TRUE(canvas);
    // b comes before layout0, the layout around it, and c follows once that layout is done. The
    // root layout closes the list as layout1. The canvas has an id, layout2, but does not appear
    // among its own controls.
    EXPECT_EQ(RegisteredIds(canvas), (std::vector<std::string>{"a", "b", "layout0", "c", "layout1"}));
    EXPECT_EQ(IdOf(comkit::Query<IControl>(canvas)), "layout2");
}

// Elements that make no control are left out; their siblings are still made.
TEST_F(LayoutsCreator, SkipsElementsThatMakeNoControl)
{
    ComPtr<ICanvas> canvas = Build(
        "<canvas layout='flowlayout'>"
        "  <textoutput id='a'/><docklayout><textoutput id='lost1'/></docklayout>"
        "  <gridlayout/><fixedlayout/><nosuchcontrol id='lost2'/><button id='b'/>"
        "</canvas>");
    ASSERT_TRUE(canvas);
    // The children of the refused docklayout are missing too: lost1 was never registered. The root
    // layout still gets layout0, so the refused elements used up no number.
    EXPECT_EQ(RegisteredIds(canvas), (std::vector<std::string>{"a", "b", "layout0"}));
    for (const char* c : {"docklayout", "gridlayout", "fixedlayout"}) {
        ComPtr<IControl> none;
        ComPtr<IXmlNode> node = ParseXml("<x/>");
        // Asked directly, without the factory in between, the creator refuses these three classes
        // itself. The class argument decides here; the element is just a plain "x".
        EXPECT_EQ(creator->CreateControl(Bstr(c).Get(), node.Get(), canvas.Get(), none.ReleaseAndGetAddressOf()),
                  E_FAIL)
            << c;
        EXPECT_FALSE(none) << c;
    }
}

// Registering and placing are separate steps. The fake registers itself with the canvas while it
// is being made, before the layout can find out that its id is taken.
TEST_F(LayoutsCreator, ATakenIdIsNotPlacedButStaysRegistered)
{
    ComPtr<ICanvas> canvas = Build(
        "<canvas layout='flowlayout'><textoutput id='x' height='5'/><button id='x' height='7'/></canvas>");
    ASSERT_TRUE(canvas);
    // Both controls named x are listed, but a lookup by id gives the first one, the textoutput,
    // because the button was not placed.
    EXPECT_EQ(RegisteredIds(canvas), (std::vector<std::string>{"x", "x", "layout0"}));
    ComPtr<IControl> placed;
    canvas->GetControl(Bstr("x").Get(), placed.ReleaseAndGetAddressOf());
    EXPECT_EQ(ClassOf(placed), "textoutput");
}

// Children are stacked by id, not by their order in the description.
TEST_F(LayoutsCreator, TheBuiltTreeStacksItsControlsInIdOrder)
{
    ComPtr<ICanvas> canvas = Build(
        "<canvas layout='flowlayout'><textoutput id='b' height='20'/><textoutput id='a' height='30'/></canvas>");
    ASSERT_TRUE(canvas);
    // The area is only 15 high although the children need 30 + 20 = 50. They still get their full
    // fit heights and run past its lower edge.
    comkit::Query<IControl>(canvas)->MoveWindow(5, 10, 100, 15);
    ASSERT_EQ(controls->made.size(), 2u);
    // The list follows the description, so b is at index 0. On screen a is on top: it starts at 10
    // and ends at 10 + 30 = 40, where b starts, to end at 40 + 20 = 60.
    FakeControl* b = controls->made[0].Get();
    FakeControl* a = controls->made[1].Get();
    EXPECT_EQ(a->rect.top, 10);
    EXPECT_EQ(a->rect.bottom, 40);
    EXPECT_EQ(b->rect.top, 40);
    EXPECT_EQ(b->rect.bottom, 60);
}

// The empty list of made controls shows that the layout attribute is checked before a child is
// created.
TEST_F(LayoutsCreator, ACanvasWithoutLayoutIsLoggedAndNotMade)
{
    EXPECT_FALSE(Build("<canvas name='broken'><textoutput id='a'/></canvas>", E_FAIL));
    EXPECT_NE(Log().find("missing attribute layout"), std::string::npos) << Log();
    EXPECT_TRUE(controls->made.empty());
}

// A canvas as its own layout class would lead the creator back to making a canvas. It is refused
// before a child is made, and the log line names the canvas by its "name" attribute.
TEST_F(LayoutsCreator, ACanvasWhoseLayoutIsACanvasIsRefusedAndLogged)
{
    EXPECT_FALSE(Build("<canvas name='loop' layout='canvas'><textoutput id='a'/></canvas>", E_FAIL));
    EXPECT_NE(Log().find("Cannot create canvas loop"), std::string::npos) << Log();
    EXPECT_TRUE(controls->made.empty());
}

TEST_F(LayoutsCreator, AnswersNoEventHandlersAndNoOtherClasses)
{
    for (const char* c : {"canvas", "flowlayout", "textoutput"}) {
        // The pointer starts as a non-null dummy, so the check below proves that the creator
        // clears it on failure and does not merely leave it alone.
        IEventHandler* h = reinterpret_cast<IEventHandler*>(1);
        EXPECT_EQ(creator->CreateEventHandler(Bstr(c).Get(), &h), E_FAIL) << c;
        EXPECT_EQ(h, nullptr) << c;
    }
    ComPtr<IControl> none;
    ComPtr<IXmlNode> node = ParseXml("<textoutput id='a'/>");
    // The factory can make a textoutput through the fake creator, but the layouts creator asked
    // directly must turn it down and leave the result null.
    EXPECT_EQ(creator->CreateControl(Bstr("textoutput").Get(), node.Get(), nullptr, none.ReleaseAndGetAddressOf()),
              E_FAIL);
    EXPECT_FALSE(none);
    // A layout class without a creator gives an empty canvas.
    ComPtr<ICanvas> empty = Build("<canvas layout='nosuchlayout'><textoutput id='a'/></canvas>");
    // Unlike a missing layout attribute, an unknown layout class is no failure: Build has checked
    // for S_OK. With no layout to hold it, the textoutput is not made.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(RegisteredIds(empty).empty());
}

// ------------------------------------------------------------------ lookup

// Files for "srcfile", written into a scratch folder and named relative to
// the installation folder (this test program's folder).
class CanvasLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = pmtest::ScratchDir("lookup");
        const std::string tests = pmtest::BuildDir() + "\\tests\\";
        // Cuts the tests folder off the front of dir and steps up once from the program's folder
        // instead. A dir of tests\lookup gives "..\lookup\". This needs the scratch folder to lie
        // below the tests folder.
        relative = "..\\" + dir.substr(tests.size()) + "\\";
        log = dir + "\\canvas.log";
        CLog::redirect(log);
    }
    void TearDown() override { CLog::redirect(CLog::path()); }
    // Writes a file and answers its "srcfile" value.
    std::string File(const std::string& name, const std::string& xml)
    {
        EXPECT_TRUE(pmtest::WriteText(dir + "\\" + name, xml));
        return relative + name;
    }
    std::string Find(const std::string& xml, const std::string& name)
    {
        ComPtr<IXmlNode> root = ParseXml(xml);
        EXPECT_TRUE(root) << xml;
        // The result is flattened to "element:name:layout" so that a table row can hold it.
        // Missing attributes become empty text, which is why a bare canvases element reads
        // "canvases::", while "(null)" means that no element came back.
        pm::CXmlNodePtr found = qv::FindCanvas(pm::CXmlNodePtr(root.Get()), name);
        if (!found) return "(null)";
        return found.GetName() + ":" + found.GetAttributeDef("name", "") + ":" + found.GetAttributeDef("layout", "");
    }

    std::string dir, relative, log;
};

TEST_F(CanvasLookup, FindsInlineCanvasesByTheirExactName)
{
    // The panel shares the list but not the element name, so "c" must not be found. The names with
    // a bracket and an apostrophe would upset a lookup that pasted them into a path expression.
    const std::string descriptor =
        "<plugin><canvases>"
        "<canvas name='a' layout='flowlayout'/><canvas name='b' layout='docklayout'/>"
        "<panel name='c' layout='x'/><canvas name='a]b' layout='odd'/><canvas name=\"it's\" layout='quote'/>"
        "</canvases></plugin>";
    struct Row {
        const char* name;
        const char* expected;
    } rows[] = {
        {"b", "canvas:b:docklayout"},
        {"a", "canvas:a:flowlayout"},
        {"a]b", "canvas:a]b:odd"},
        {"it's", "canvas:it's:quote"},
        // Not found (also names that would read as a path): "canvases" itself.
        {"B", "canvases::"},
        {"c", "canvases::"},
        {"x][@name=b", "canvases::"},
        {"a' or '1'='1", "canvases::"},
        {"", "canvases::"},
    };
    for (const Row& r : rows) EXPECT_EQ(Find(descriptor, r.name), r.expected) << r.name;
    // A canvas directly below the root does not count. Without a canvases element the answer is
    // null, not the fallback used in the table above.
    EXPECT_EQ(Find("<plugin><canvas name='b' layout='flowlayout'/></plugin>", "b"), "(null)");
}

TEST_F(CanvasLookup, FollowsSourceFilesOfCanvasesAndOfOneCanvas)
{
    // The roots here are named more, p and f, so the lookup cannot depend on the root's name.
    const std::string more = File("more.xml",
                                  "<more><canvases><canvas name='b' layout='flowlayout'/>"
                                  "<canvas name='c' layout='docklayout'/></canvases></more>");
    // The elements are never closed, so the file exists but does not parse. The lookup answers
    // null, as it does for a missing file.
    const std::string broken = File("broken.xml", "<more><canvases>");
    struct Row {
        std::string descriptor;
        const char* name;
        const char* expected;
    } rows[] = {
        {"<p><canvases srcfile='" + more + "'/></p>", "b", "canvas:b:flowlayout"},
        {"<p><canvases srcfile='" + more + "'/></p>", "c", "canvas:c:docklayout"},
        {"<p><canvases><canvas name='b' srcfile='" + more + "'/></canvases></p>", "b", "canvas:b:flowlayout"},
        // A pointer in one canvas looks up the same name in the other file.
        {"<p><canvases><canvas name='c' srcfile='" + more + "'/><canvas name='b' layout='local'/></canvases></p>",
         "c", "canvas:c:docklayout"},
        {"<p><canvases srcfile='" + relative + "missing.xml'/></p>", "b", "(null)"},
        {"<p><canvases srcfile='" + broken + "'/></p>", "b", "(null)"},
        {"<p><canvases srcfile=''><canvas name='b' layout='here'/></canvases></p>", "b", "canvas:b:here"},
    };
    // An empty srcfile, in the last row, counts as none and the inline canvases are used.
    for (const Row& r : rows) EXPECT_EQ(Find(r.descriptor, r.name), r.expected) << r.descriptor;
}

// A chain of source files is followed eight files deep; a ninth, or a file
// that names itself, ends the lookup with a log line.
TEST_F(CanvasLookup, StopsALongOrEndlessChainOfSourceFiles)
{
    // step1.xml -> step2.xml -> ... -> step9.xml, which holds the canvas.
    for (int i = 1; i <= 9; ++i) {
        // In the last round this name, step10.xml, goes unused, since step9.xml gets the canvas
        // itself.
        const std::string next = relative + "step" + std::to_string(i + 1) + ".xml";
        File("step" + std::to_string(i) + ".xml",
             i == 9 ? "<f><canvases><canvas name='deep' layout='flowlayout'/></canvases></f>"
                    : "<f><canvases srcfile='" + next + "'/></f>");
    }
    // Starting at step2.xml, the files 2 to 9 make exactly eight, the longest chain allowed.
    // Starting at step1.xml makes nine.
    EXPECT_EQ(Find("<p><canvases srcfile='" + relative + "step2.xml'/></p>", "deep"), "canvas:deep:flowlayout");
    // The log grows over the test, so this check for silence has to stand before the lookup that
    // fails.
    EXPECT_EQ(pmtest::ReadText(log).find("source files in a row"), std::string::npos);
    EXPECT_EQ(Find("<p><canvases srcfile='" + relative + "step1.xml'/></p>", "deep"), "(null)");
    EXPECT_NE(pmtest::ReadText(log).find("more than 8 source files in a row"), std::string::npos);

    const std::string self = File("self.xml", "<f><canvases srcfile='" + relative + "self.xml'/></f>");
    EXPECT_EQ(Find("<p><canvases srcfile='" + self + "'/></p>", "any"), "(null)");
    // The log still holds the line from the step1.xml lookup; searching for the name "any" as well
    // makes sure this line is the new one.
    EXPECT_NE(pmtest::ReadText(log).find("Canvas any: more than 8"), std::string::npos);
}

// Without a srcfile the very same node comes back, not a copy, and a null element gives null.
TEST_F(CanvasLookup, AnElementWithoutSourceIsItsOwnSource)
{
    ComPtr<IXmlNode> node = ParseXml("<canvas name='a' layout='flowlayout'/>");
    pm::CXmlNodePtr same = qv::LoadCanvasSource(pm::CXmlNodePtr(node.Get()), "a");
    EXPECT_EQ(same.get(), node.Get());
    EXPECT_FALSE(qv::LoadCanvasSource(pm::CXmlNodePtr(), "a"));
}

}  // namespace
