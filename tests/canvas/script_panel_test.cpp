// Script panels with real JScript and VBScript engines: the plug-in's
// identity texts and classes, where a script comes from and in which
// language, the start (the site "pm" and every control known to the script
// before it runs), a click on a real button calling the script, a panel
// without a canvas refused, a second script name ending the first script, and
// a released panel freeing its canvas.
#include <gtest/gtest.h>
#include <pmfakecom.h>
#include <pmtest.h>
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include "BstrConv.h"
#include "CanvasCreators.h"
#include "CanvasLookup.h"
#include "ScriptPanel.h"
#include "fakes.h"

using comkit::Bstr;
using comkit::ComPtr;

namespace {

// Runs script panels, their plug-in and the script lookup against one plug-in description held in
// memory. The fixture builds a fake host, starts the canvas creators on it and sends the program's
// log to a scratch file. A panel test then builds the canvas, names the script, starts the panel
// and reads the log back, because the log line a script writes is the trace that shows it ran.
// Clicks go to the button's real window, so the log also shows that the way from window message to
// script function works.
const char kDescriptor[] =
    "<plugin>"
    " <info author='Ann' email='ann@example.invalid' copyright='(c) Notes' homepage='http://example.invalid/'"
    "       description='not this'>"
    "  <panel class='js' caption='J' canvas='face'/>"
    "  <anything class='vb' caption='V' canvas='face' category='Tools'/>"
    "  <panel class='bare'/>"
    " </info>"
    " <canvases><canvas name='face' layout='flowlayout'>"
    "  <flowlayout><button id='press' click='OnPress'/></flowlayout><textoutput id='title' text='T'/>"
    " </canvas></canvases>"
    " <scriptpanels>"
    "  <scriptpanel name='js' lang='jscript'>\n"
    "   pm.GetPelmora().Log('js started ' + (pm.GetControl('press') != null) + ' ' + typeof(press) + ' ' +"
    "       (pm.GetControl('nothing') == null));\n"
    "   function OnPress(id, button) { pm.GetPelmora().Log('js pressed ' + id); }\n"
    "  </scriptpanel>"
    "  <scriptpanel name='vb'>\n"
    "pm.GetPelmora().Log \"vb started \" &amp; TypeName(press)\n"
    "Sub OnPress(id, button)\n"
    "  pm.GetPelmora().Log \"vb pressed \" &amp; id\n"
    "End Sub\n"
    "  </scriptpanel>"
    " </scriptpanels>"
    "</plugin>";

// Members are destroyed in reverse order, so the description and the creators go before the host,
// and the host before the settings and skins it was given.
class ScriptPanels : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body but still run TearDown, which therefore
    // has to cope with a parent that is still null.
    void SetUp() override
    {
        settings = Make<FakeSettings>();
        skins = Make<FakeSkinManager>();
        host = Make<TestHost>();
        host->InitWithoutWindow(settings.Get(), skins.Get(), nullptr, nullptr, nullptr, "C:\\nowhere\\", false);
        // Has to come before BuildCanvas, which asks the host's factory for a control by the name
        // "canvas".
        ASSERT_TRUE(creators.Start(Host()));
        root = ParseXml(kDescriptor);
        ASSERT_TRUE(root);
        log = pmtest::ScratchDir("scriptlog") + "\\script.log";
        // A log left by an earlier run would upset the tests, since some of them check that a text
        // is absent.
        DeleteFileA(log.c_str());
        CLog::redirect(log);
        const char* cls = pmtest::RegisterWindowClass("PmScriptPanelParent");
        // The parent is never shown. It exists because Create takes the handle of a window to put
        // the canvas in.
        parent = CreateWindowExA(WS_EX_TOOLWINDOW, cls, "script", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 200, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(parent);
    }
    void TearDown() override
    {
        // The log goes back to its usual file first, so that nothing written from here on lands in
        // the scratch file.
        CLog::redirect(CLog::path());
        creators.Stop();
        DestroyWindow(parent);
    }
    IPelmora* Host() { return static_cast<IPelmora*>(host.Get()); }
    // Reads the whole file afresh on each call, so a search covers everything logged since SetUp
    // and not just the last step.
    std::string Log() { return pmtest::ReadText(log); }

    // Makes a new canvas from the same description on each call. The check inside is an EXPECT
    // because gtest's ASSERT needs a function returning void; callers test the returned pointer or
    // the result of Start instead.
    ComPtr<ICanvas> BuildCanvas()
    {
        pm::CXmlNodePtr description = qv::FindCanvas(pm::CXmlNodePtr(root.Get()), "face");
        EXPECT_TRUE(description);
        ComPtr<IControl> made;
        comkit::ComPtr<IControlFactory> factory;
        Host()->GetControlFactory(factory.ReleaseAndGetAddressOf());
        factory->CreateControl(Bstr("canvas").Get(), description.get(), nullptr, made.ReleaseAndGetAddressOf());
        return made.Query<ICanvas>();
    }
    // The 7 is the panel's cookie. The container gets it back with the caption, which is why the
    // caption test expects "7 J".
    HRESULT Start(IPanel* panel, ICanvas* canvas, IPanelParent* container = nullptr)
    {
        return panel->Create(pm::HandleToInt(parent), Host(), container, nullptr, canvas, root.Get(), nullptr, nullptr,
                             nullptr, 7);
    }
    // A click with the mouse in the middle of the canvas's button.
    void Click(ICanvas* canvas)
    {
        ComPtr<IControl> control;
        canvas->GetControl(Bstr("press").Get(), control.ReleaseAndGetAddressOf());
        ComPtr<ISkinButton> button = control.Query<ISkinButton>();
        ASSERT_TRUE(button);
        INT hwnd = 0;
        button->GetHwnd(&hwnd);
        // The handle arrives as a 32-bit INT. Going through LONG_PTR widens it to pointer size,
        // which works because Windows handles have just 32 significant bits.
        HWND w = HWND(LONG_PTR(hwnd));
        ASSERT_TRUE(IsWindow(w));
        ::MoveWindow(w, 0, 0, 40, 20, FALSE);
        // Sent, not posted: the window has handled both messages when Click returns, so the log
        // can be read straight away. The point 10,10 lies inside the 40 by 20 size set above.
        SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    }
    HWND CanvasWindow(ICanvas* canvas)
    {
        wireHWND w = nullptr;
        comkit::Query<IPanelWindow>(canvas)->GetHwnd(&w);
        return reinterpret_cast<HWND>(w);
    }

    comkit::ComPtr<comkit::Object<FakeSettings>> settings;
    comkit::ComPtr<comkit::Object<FakeSkinManager>> skins;
    HostPtr host;
    qv::CCanvasCreators creators;
    ComPtr<IXmlNode> root;
    std::string log;
    HWND parent = nullptr;
};

// Turns a returned text into a std::string and frees it; null reads as empty. The caller's
// variable keeps its old value, so it must be filled again before it is passed here a second time.
std::string Take(BSTR b)
{
    std::string s = b ? comkit::ToAnsi(b) : "";
    SysFreeString(b);
    return s;
}

TEST_F(ScriptPanels, LoadReportsTheInfoTextsAndKeepsEveryChildAsAClass)
{
    auto plugin = Make<qv::CScriptPlugin>();
    BSTR author = nullptr, email = nullptr, description = nullptr, website = nullptr;
    ASSERT_EQ(plugin->Load(&author, &email, &description, &website, 1, nullptr, root.Get(), 3), S_OK);
    EXPECT_EQ(Take(author) + "|" + Take(email) + "|" + Take(description) + "|" + Take(website),
              "Ann|ann@example.invalid|(c) Notes|http://example.invalid/");
    // The children of "info" count whatever their element name: panel, anything and panel make
    // three.
    ASSERT_EQ(plugin->Classes().size(), 3u);
    const qv::CScriptPanelCreator& vb = *plugin->Classes()[1];
    EXPECT_EQ(vb.className + "|" + vb.caption + "|" + vb.category + "|" + vb.canvas, "vb|V|Tools|face");

    ComPtr<IPanel> panel;
    // An unknown class fails and leaves the pointer null, so a caller cannot mistake it for a
    // panel.
    EXPECT_EQ(plugin->CreatePanel(panel.ReleaseAndGetAddressOf(), Bstr("unknown").Get()), E_FAIL);
    EXPECT_FALSE(panel);
    EXPECT_EQ(plugin->CreatePanel(panel.ReleaseAndGetAddressOf(), Bstr("js").Get()), S_OK);
    EXPECT_TRUE(panel.Query<IScriptPanel>());

    // Without "info" there is nothing to read, and that is no error.
    auto empty = Make<qv::CScriptPlugin>();
    ComPtr<IXmlNode> bare = ParseXml("<plugin/>");
    EXPECT_EQ(empty->Load(&author, &email, &description, &website, 1, nullptr, bare.Get(), 0), S_OK);
    EXPECT_EQ(Take(author) + Take(email) + Take(description) + Take(website), "");
    EXPECT_TRUE(empty->Classes().empty());
    ComPtr<IPlugin> made;
    EXPECT_EQ(CreateScriptPlugin(made.ReleaseAndGetAddressOf()), S_OK);
    // The same object has to serve as the plug-in and as the creator of its panels.
    EXPECT_TRUE(made.Query<IPanelCreator>());
}

TEST(ScriptSources, TheLanguageComesFromLangElseFromTheFileExtension)
{
    // The extension is compared without regard to case, and a dot in a folder name does not count:
    // "js.d\noext" has no extension. Whatever is not a JScript extension falls back to VBScript.
    struct Case {
        const char *srcfile, *language;
    } cases[] = {{"a.js", "jscript"}, {"a.JS", "jscript"}, {"dir\\b.JScript", "jscript"}, {"a.txt", "vbscript"},
                 {"", "vbscript"},    {"a.vbs", "vbscript"}, {"js.d\\noext", "vbscript"}};
    for (const Case& c : cases) EXPECT_EQ(qv::DefaultScriptLanguage(c.srcfile), c.language) << c.srcfile;
}

TEST(ScriptSources, AFileBeatsTheBodyAndAMissingFileGivesNoText)
{
    // A relative srcfile is looked up from the install directory, so the test's file has to be
    // written below it.
    const std::string dir = pathAddBackslash(getInstallDir()) + "scriptsource-test";
    // The result is ignored because the folder may be there from an earlier run; if it is really
    // missing, the WriteText below fails the test.
    CreateDirectoryA(dir.c_str(), nullptr);
    ASSERT_TRUE(pmtest::WriteText(dir + "\\one.JS", "var a = 1;\r\nvar b = 2;"));
    ComPtr<IXmlNode> root = ParseXml(
        "<plugin><scriptpanels>"
        "<scriptpanel name='file' srcfile='scriptsource-test\\one.JS'>var body;</scriptpanel>"
        "<scriptpanel name='lang' lang='vbscript' srcfile='scriptsource-test\\one.JS'/>"
        "<scriptpanel name='body'>Sub X\nEnd Sub</scriptpanel>"
        "<scriptpanel name='gone' srcfile='scriptsource-test\\missing.js'>var body;</scriptpanel>"
        "</scriptpanels></plugin>");
    ASSERT_TRUE(root);
    // Text from a file comes back with CRLF turned into LF and a closing LF, while a body stays as
    // written. The flag tells whether the element exists, so "gone" is found although its file is
    // missing, and its body is not used in place of the file. The last name contains quotes and
    // must simply match no element.
    struct Case {
        const char *name, *language, *text;
        bool found;
    } cases[] = {
        {"file", "jscript", "var a = 1;\nvar b = 2;\n", true},
        {"lang", "vbscript", "var a = 1;\nvar b = 2;\n", true},
        {"body", "vbscript", "Sub X\nEnd Sub", true},
        {"gone", "jscript", "", true},
        {"none", "", "", false},
        {"file' or '1'='1", "", "", false},
    };
    for (const Case& c : cases) {
        qv::ScriptSource s = qv::FindScript(pm::CXmlNodePtr(root.Get()), c.name);
        EXPECT_EQ(s.found, c.found) << c.name;
        EXPECT_EQ(s.language, c.language) << c.name;
        EXPECT_EQ(s.text, c.text) << c.name;
    }
    // A description with no "scriptpanels" element at all gives "not found" too.
    EXPECT_FALSE(qv::FindScript(pm::CXmlNodePtr(ParseXml("<plugin/>").Get()), "file").found);
}

TEST_F(ScriptPanels, BothLanguagesStartWithEveryControlKnownAndAnswerAClick)
{
    // In JScript the button is known both through GetControl and as the global name "press", and
    // an unknown id gives null. For VBScript just the start of the line is checked, as the type
    // name after it is not fixed here. The handler receives -1 as id, not the text "press".
    struct Case {
        const char *className, *started, *pressed;
    } cases[] = {
        {"js", "js started true object true", "js pressed -1"},
        {"vb", "vb started ", "vb pressed -1"},
    };
    for (const Case& c : cases) {
        auto panel = Make<qv::CScriptPanel>();
        panel->SetScriptName(Bstr(c.className).Get());
        ComPtr<ICanvas> canvas = BuildCanvas();
        ASSERT_TRUE(canvas);
        ASSERT_EQ(Start(panel.Get(), canvas.Get()), S_OK) << c.className;
        EXPECT_TRUE(IsWindow(CanvasWindow(canvas.Get()))) << c.className;
        EXPECT_NE(Log().find(c.started), std::string::npos) << c.className << "\n" << Log();
        // Checked before the click, so that the line found afterwards can come from nothing else.
        // Both rounds share one log, but the prefixes "js" and "vb" keep them apart.
        EXPECT_EQ(Log().find(c.pressed), std::string::npos) << c.className;
        Click(canvas.Get());
        EXPECT_NE(Log().find(c.pressed), std::string::npos) << c.className << "\n" << Log();
    }
}

// A container that records the captions its panels give it.
class CaptionParent : public pmtest::FakeDispatch<IPanelParent> {
public:
    STDMETHODIMP ActivatePanel(INT) override { return S_OK; }
    STDMETHODIMP SetCaption(INT cookie, BSTR caption) override
    {
        // Keeps the cookie with the caption, so a test sees which panel spoke as well as what it
        // said.
        captions.push_back(std::to_string(cookie) + " " + comkit::ToAnsi(caption));
        return S_OK;
    }
    STDMETHODIMP DrawBackground(IGraphics*, INT, RECT*) override { return S_OK; }
    STDMETHODIMP DrawPanelBackground(IGraphics*, INT) override { return S_OK; }
    STDMETHODIMP DrawControlBackground(IGraphics*, INT, INT) override { return S_OK; }
    STDMETHODIMP ArrangePanels() override { return S_OK; }
    STDMETHODIMP InvalidatePanel(INT, RECT*, BOOL) override { return S_OK; }
    std::vector<std::string> captions;
};

// The container learns the caption of the panel's class, whatever the name of
// the class's element; a class without caption gives none.
TEST_F(ScriptPanels, AStartedPanelGivesItsContainerTheCaptionOfItsClass)
{
    // "bare" expects an empty list: SetCaption is not called at all, rather than called with an
    // empty text.
    struct Case {
        const char* className;
        std::vector<std::string> captions;
    } cases[] = {{"js", {"7 J"}}, {"vb", {"7 V"}}, {"bare", {}}};
    for (const Case& c : cases) {
        // The test holds the first reference itself and gives it up after the captions have been
        // compared.
        CaptionParent* container = new CaptionParent;
        auto panel = Make<qv::CScriptPanel>();
        panel->SetScriptName(Bstr(c.className).Get());
        ComPtr<ICanvas> canvas = BuildCanvas();
        ASSERT_EQ(Start(panel.Get(), canvas.Get(), container), S_OK) << c.className;
        EXPECT_EQ(container->captions, c.captions) << c.className;
        container->Release();
    }
}

TEST_F(ScriptPanels, APanelWithoutACanvasRefusesToStart)
{
    auto panel = Make<qv::CScriptPanel>();
    panel->SetScriptName(Bstr("bare").Get());
    // The refusal has to show twice: as E_FAIL to the caller and as a log line naming the script.
    EXPECT_EQ(Start(panel.Get(), nullptr), E_FAIL);
    EXPECT_NE(Log().find("The script panel bare has no canvas to show"), std::string::npos) << Log();
}

TEST_F(ScriptPanels, ASecondScriptNameEndsTheFirstScript)
{
    auto panel = Make<qv::CScriptPanel>();
    panel->SetScriptName(Bstr("js").Get());
    ComPtr<ICanvas> canvas = BuildCanvas();
    ASSERT_TRUE(canvas);
    ASSERT_EQ(Start(panel.Get(), canvas.Get()), S_OK);
    ASSERT_TRUE(panel->Engine()->IsInitialized());
    // The name changes while the first script runs. The engine must be ended at once, not at the
    // next start.
    panel->SetScriptName(Bstr("vb").Get());
    EXPECT_EQ(panel->ScriptName(), "vb");
    EXPECT_FALSE(panel->Engine()->IsInitialized());
    // The old canvas's controls no longer reach any script.
    Click(canvas.Get());
    // Looks for "pressed" without a language, so neither the old nor the new script may have
    // answered.
    EXPECT_EQ(Log().find("pressed"), std::string::npos) << Log();
}

TEST_F(ScriptPanels, AReleasedPanelFreesItsCanvasAndItsWindow)
{
    auto panel = Make<qv::CScriptPanel>();
    panel->SetScriptName(Bstr("js").Get());
    ComPtr<ICanvas> canvas = BuildCanvas();
    ASSERT_TRUE(canvas);
    ASSERT_EQ(Start(panel.Get(), canvas.Get()), S_OK);
    // The bare handle is kept because it holds no reference; it can still be asked about after the
    // canvas has gone.
    HWND window = CanvasWindow(canvas.Get());
    ASSERT_TRUE(IsWindow(window));
    canvas.Reset();
    EXPECT_TRUE(IsWindow(window));  // the panel still shows it
    // This was the last reference to the panel, and through it to the canvas, so the window has to
    // be gone when Reset returns.
    panel.Reset();
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
