// Plug-in descriptors and the plug-in loader: where the code comes from, when
// it is loaded, what the plug-in says about itself, load errors and the end
// of a plug-in's DLL.
#include <gtest/gtest.h>
#include <pmutils/Texts.h>
#include <shlwapi.h>
#include "XmlNode.h"
#include "panels_support.h"
#include "pmtest.h"

using namespace paneltest;

namespace {

// Writes the text as a descriptor in the "texts" folder and opens it through the same checked call
// for every test. A parse error is only recorded, because gtest's ASSERT macros cannot be used in
// a function that returns a value; the caller then goes on with whatever root came back.
pm::CXmlNodePtr OpenText(const Folders& f, const std::string& xml)
{
    std::string path = f.Descriptor("texts", "d" + std::to_string(GetTickCount()), xml);
    pm::CXmlNodePtr root;
    std::string error;
    EXPECT_TRUE(OpenXmlNodeChecked(root.Out(), path, error)) << error;
    return root;
}

}  // namespace

// The order of choice is path, progid, clsid, and a descriptor with none of them counts as a
// script. In the second row path is present but empty, so it is passed over and progid wins
// although clsid is given too.
TEST(PluginDescriptor, TheFirstCodeAttributeThatIsNotEmptyDecides)
{
    Folders f("descriptor-code");
    struct Case {
        const char* attributes;
        CPluginDescriptor::CodeKind kind;
        const char* text;
    } cases[] = {
        {"path='a.dll' progid='A.B' clsid='{1}'", CPluginDescriptor::kDll, "a.dll"},
        {"path='' progid='A.B' clsid='{1}'", CPluginDescriptor::kProgId, "A.B"},
        {"clsid='{1}'", CPluginDescriptor::kClsId, "{1}"},
        {"compatible='75'", CPluginDescriptor::kScript, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The attributes are put into a minimal plugin element, so that nothing but the code
        // attributes can influence the result.
        CPluginDescriptor d = CPluginDescriptor::Read(OpenText(f, std::string("<plugin ") + c.attributes + "/>"));
        EXPECT_EQ(d.Code(), c.kind);
        EXPECT_EQ(d.CodeText(), c.text);
    }
}

// One descriptor holds all the sections, first read into the plain structure, then through the
// section functions and at last through a wrapper. The root element is called "anything" on
// purpose: its name plays no part.
TEST(PluginDescriptor, ReadsEverySection)
{
    Folders f("descriptor-sections");
    pm::CXmlNodePtr root = OpenText(f,
        "<anything compatible='61'>"
        " <info author='Ann' email='ann@example.invalid' homepage='http://example.invalid/' description='Clocks'>"
        "  <panel class='clock' caption='Clock' description='A clock' icon='c.dll,3' category='Time'"
        "         categoryIcon=',254,4' files='ics;VCS' canvas='face'/>"
        "  <other class='alarm'/>"
        " </info>"
        " <skins><skin name='blue' file='one.xml'/><skin name='blue' file='two.xml'/><skin name='red' file='c:\\r.xml'/></skins>"
        " <languages><language name='english' file='en.xml'/></languages>"
        " <defaults><panel name='clock'><item name='height' value='80'/></panel></defaults>"
        " <canvases><canvas name='face' layout='flow'/></canvases>"
        " <scriptpanels/><commands/>"
        "</anything>");
    CPluginDescriptor d = CPluginDescriptor::Read(root);
    EXPECT_EQ(d.compatible, "61");
    EXPECT_TRUE(d.hasInfo);
    // Joining the fields with "|" checks them in one comparison and also shows when two of them
    // have been swapped.
    EXPECT_EQ(d.author + "|" + d.email + "|" + d.homepage + "|" + d.description,
              "Ann|ann@example.invalid|http://example.invalid/|Clocks");
    ASSERT_EQ(d.classes.size(), 2u);  // any element name under "info" is a class
    const CPluginClassEntry& c = d.classes[0];
    EXPECT_EQ(c.className + "|" + c.caption + "|" + c.description + "|" + c.icon + "|" + c.category + "|" +
                  c.categoryIcon + "|" + c.files + "|" + c.canvas,
              "clock|Clock|A clock|c.dll,3|Time|,254,4|ics;VCS|face");
    EXPECT_EQ(d.classes[1].className, "alarm");
    EXPECT_EQ(d.skins["blue"], "two.xml");  // the later entry of a name wins
    EXPECT_EQ(d.languages["english"], "en.xml");
    EXPECT_EQ(DescriptorClassDefaults(root, "clock").GetNode("item").GetAttributeDef("value", ""), "80");
    // A class without defaults gives an empty node, which callers have to test before using it.
    EXPECT_FALSE(DescriptorClassDefaults(root, "alarm"));
    EXPECT_EQ(DescriptorCanvas(root, "face").GetAttributeDef("layout", ""), "flow");
    // An unknown canvas name gives the enclosing "canvases" node and not an empty one, so a caller
    // can't tell by a null test that the name was missing.
    EXPECT_EQ(DescriptorCanvas(root, "missing").GetName(), "canvases");
    EXPECT_TRUE(DescriptorSection(root, "scriptpanels"));
    EXPECT_TRUE(DescriptorSection(root, "commands"));
    // A missing compatibility value counts as 0, which is older than any real build.
    EXPECT_EQ(DescriptorCompatibility(""), 0);
    EXPECT_EQ(DescriptorCompatibility("61"), 61);

    // Skin and language files: relative ones lie beside the descriptor.
    CPluginWrapper w("c:\\x\\plugins\\clock.pmplugin", root.get(), 61, true);
    // The name of a plug-in is its descriptor's file name without folder and extension.
    EXPECT_EQ(w.GetName(), "clock");
    EXPECT_EQ(w.GetSkinFile("blue"), "c:\\x\\plugins\\two.xml");
    // A full path is kept as it is, while "two.xml" above was joined to the descriptor's folder.
    EXPECT_EQ(w.GetSkinFile("red"), "c:\\r.xml");
    // An unknown skin gives an empty string, not the bare plug-in folder.
    EXPECT_EQ(w.GetSkinFile("green"), "");
    EXPECT_EQ(w.GetLanguageFile("english"), "c:\\x\\plugins\\en.xml");
}

// Two plug-ins show the two ways of loading. One lists its classes under "info" and is left alone
// until a panel is wanted; the other has no "info", so its DLL has to be loaded at start-up to
// learn its classes. The marks left by each test DLL prove what was called and in which order.
TEST(PluginLoader, InfoClassesComeAtStartAndTheirCodeWithTheFirstPanel)
{
    Folders f("loader-ondemand");
    BoxRecorder boxes;
    // "info" and "path": classes now, code later; "progid" is never used.
    std::string lazyDll = f.Plugin("install\\plugins\\lazy", "lazy.dll");
    f.Descriptor("install\\plugins\\lazy", "lazy",
                 "<plugin compatible='75' path='lazy.dll' progid='Pelmora.NoSuchPlugin' out-author='Dll Author'"
                 " out-description='From the DLL'>"
                 " <info author='Info Author' email='info@example.invalid' homepage='http://info.invalid/'"
                 "       description='From the descriptor'><panel class='lazypanel' caption='Lazy' category='Tests'/></info>"
                 "</plugin>");
    // No "info": loaded at start-up, registering from Load; the DLL lies one folder up.
    std::string eagerDll = f.Plugin("config\\plugins\\bin", "eager.dll");
    // The path is taken from the descriptor's own folder: config\plugins\eager\..\bin\eager.dll is
    // the copy made above in config\plugins\bin.
    f.Descriptor("config\\plugins\\eager", "eager",
                 "<plugin compatible='75' path='..\\bin\\eager.dll' register='eagerpanel'/>");
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    CPanelsManager& m = *host.panels;
    // Creating the manager already reads the descriptors; no plug-in code runs before LoadPlugins.
    ASSERT_EQ(m.GetPluginCount(), 2);
    // The installation's plug-ins come before the user's. This position is also the cookie passed
    // to a plug-in's Load, so the order matters to the checks below.
    EXPECT_EQ(m.GetPlugin(0)->GetName(), "lazy");
    EXPECT_EQ(m.GetPlugin(1)->GetName(), "eager");

    m.LoadPlugins(host.pelmora());
    // No marks at all means that the DLL was not even attached, although its class can already be
    // found.
    EXPECT_TRUE(Marks(lazyDll).empty());
    EXPECT_EQ(Marks(eagerDll), (std::vector<std::string>{"attach", "Load cookie=1 build=75"}));
    ASSERT_TRUE(m.FindClass("lazypanel"));
    // The class carries its plug-in's index before the DLL is loaded; that is how a later creation
    // finds the plug-in to load.
    EXPECT_EQ(m.FindClass("lazypanel")->pluginCookie, 0);
    ASSERT_TRUE(m.FindClass("eagerpanel"));
    EXPECT_EQ(m.FindClass("eagerpanel")->pluginCookie, 1);
    // Until the DLL is loaded, the author comes from the descriptor. The same question gets
    // another answer after the creation below.
    EXPECT_EQ(m.GetPlugin(0)->GetAuthor(), "Info Author");

    OwnerWindow owner;
    CPanelWrapperPtr panel = m.CreatePanel(owner.hwnd, host.pelmora(), host.parent(), "lazypanel");
    ASSERT_TRUE(panel);
    // The first panel brings the whole sequence at once: attach, Load with the plug-in's index 0,
    // then Create with the panel cookie 101. The two cookies are counted separately.
    EXPECT_EQ(Marks(lazyDll), (std::vector<std::string>{
                                  "attach", "Load cookie=0 build=75",
                                  "Create lazypanel cookie=101 root=1 defaults=0 settings=0 parent=1 config=1"}));
    // The DLL's answers replace the descriptor's texts, empty answers do not.
    CPluginWrapperPtr lazy = m.GetPlugin(0);
    EXPECT_EQ(lazy->GetAuthor(), "Dll Author");
    // The descriptor has no out-email or out-homepage, so the DLL has nothing to say here and the
    // "info" texts stay.
    EXPECT_EQ(lazy->GetEmail(), "info@example.invalid");
    EXPECT_EQ(lazy->GetHomepage(), "http://info.invalid/");
    EXPECT_EQ(lazy->GetDescription(), "From the DLL");
    // Had the progid been tried as well, its unknown name would have brought up an error box.
    EXPECT_TRUE(boxes.boxes.empty());
}

// Seven ways to fail, each run with both answers, so fourteen separate installations. In every one
// the plug-in stays unloaded; the answer decides only whether it also becomes disabled.
TEST(PluginLoader, EachLoadErrorIsReportedAndYesDisablesThePlugin)
{
    struct Case {
        const char* name;
        const char* attributes;
        // At most one of the two flags is set: a copy of the test DLL with the plug-in entry
        // point, or one without it. With neither, the code named by the attributes does not exist.
        bool copyEntryDll;
        bool copyNoEntryDll;
        std::string error;  // the start of the error text
    } cases[] = {
        {"missingdll", "path='absent.dll'", false, false, GetErrorMsg(ERROR_MOD_NOT_FOUND)},
        {"noentry", "path='noentry.dll'", false, true, GetErrorMsg(ERROR_PROC_NOT_FOUND)},
        {"failload", "path='failload.dll' load='fail'", true, false, "IPlugin::Load returned:"},
        {"throwload", "path='throwload.dll' load='throw'", true, false, "IPlugin::Load returned: "},
        {"badprogid", "progid='Pelmora.NoSuchPlugin'", false, false, "Invalid progid: Pelmora.NoSuchPlugin "},
        {"badclsid", "clsid='not-a-guid'", false, false, "Invalid clsid: not-a-guid "},
        {"unregistered", "clsid='{0D1C2B3A-4F5E-4D6C-8B7A-112233445566}'", false, false,
         "Cannot create IPlugin instance: "},
    };
    for (const Case& c : cases) {
        for (int answer : {IDYES, IDNO}) {
            SCOPED_TRACE(std::string(c.name) + (answer == IDYES ? " yes" : " no"));
            // Each answer gets its own folders, so a disabled list saved by the Yes run can't
            // change the No run.
            Folders f(std::string("loader-error-") + c.name + (answer == IDYES ? "-yes" : "-no"));
            std::string folder = "install\\plugins";
            if (c.copyEntryDll) f.Plugin(folder, std::string(c.name) + ".dll");
            if (c.copyNoEntryDll) f.Plugin(folder, std::string(c.name) + ".dll", false);
            f.Descriptor(folder, c.name, std::string("<plugin compatible='75' ") + c.attributes + "/>");
            // The recorder has to exist before the plug-ins are loaded, since it takes the message
            // box and gives the answer.
            BoxRecorder boxes;
            boxes.defaultAnswer = answer;
            LogCapture log;
            auto translator = MakeTranslator();
            Host host(MakeManager(f, translator.Get()), translator.Get());
            host.panels->LoadPlugins(host.pelmora());
            // This must stop the test on failure, because the first box is read right after it.
            ASSERT_EQ(boxes.boxes.size(), 1u);
            const CMessageBoxRequest& box = boxes.boxes[0];
            EXPECT_EQ(box.caption, "Pelmora");
            EXPECT_EQ(box.type, UINT(MB_YESNO | MB_ICONERROR));
            // Load errors are shown without an owner window, unlike the question about a crashed
            // panel, which belongs to the window passed to the creation.
            EXPECT_EQ(box.owner, nullptr);
            // The test translator writes a text as its number and arguments. For "badprogid" the
            // box starts with "M165(badprogid|Invalid progid: Pelmora.NoSuchPlugin " and ends with
            // text 374. Only these two ends are compared, as the middle may hold an error text of
            // the system.
            const std::string head = "M165(" + std::string(c.name) + "|" + c.error;
            EXPECT_EQ(box.text.compare(0, head.size(), head), 0) << box.text;
            const std::string tail = ")\n\n" + Msg(374, c.name);
            // Without this check a shorter text would make the subtraction below wrap around and
            // substr throw.
            ASSERT_GE(box.text.size(), tail.size());
            EXPECT_EQ(box.text.substr(box.text.size() - tail.size()), tail) << box.text;
            EXPECT_TRUE(log.Contains("Cannot load plugin: M165(" + std::string(c.name) + "|"));
            CPluginWrapperPtr p = host.panels->GetPlugin(0);
            EXPECT_FALSE(p->IsLoaded());
            // Yes to the question means "disable", so the plug-in is still enabled only after No.
            EXPECT_EQ(p->IsEnabled(), answer == IDNO);
        }
    }
}

// Both plug-ins are loaded and ended together and differ only in their canunload answer. S_FALSE
// must leave the DLL in the process, since its code may still be in use; S_OK lets it go.
TEST(PluginLoader, TheDllIsFreedOnlyWhenItSaysItCanUnload)
{
    Folders f("loader-unload");
    std::string keep = f.Plugin("install\\plugins", "keep.dll");
    std::string free = f.Plugin("install\\plugins", "free.dll");
    f.Descriptor("install\\plugins", "keep", "<plugin compatible='75' path='keep.dll' canunload='S_FALSE'/>");
    f.Descriptor("install\\plugins", "free", "<plugin compatible='75' path='free.dll' canunload='S_OK'/>");
    {
        auto translator = MakeTranslator();
        Host host(MakeManager(f, translator.Get()), translator.Get());
        host.panels->LoadPlugins(host.pelmora());
        // GetModuleHandle does not add a reference, so these checks can't themselves keep a DLL
        // loaded. Each plug-in has its own copy of the file, which lets the two be told apart by
        // path.
        EXPECT_TRUE(GetModuleHandleA(keep.c_str()));
        EXPECT_TRUE(GetModuleHandleA(free.c_str()));
    }  // Unload
    // The host is gone by now, but this DLL is still mapped and has seen no detach.
    EXPECT_TRUE(GetModuleHandleA(keep.c_str()));
    EXPECT_FALSE(HasMark(keep, "detach"));
    EXPECT_FALSE(GetModuleHandleA(free.c_str()));
    EXPECT_TRUE(HasMark(free, "detach"));
}

namespace {

// The test plug-in registered for this user as a COM class. Wine's COM looks
// classes up only in the machine's part of HKEY_CLASSES_ROOT, so the same keys
// are written there too.
struct ComRegistration {
    const char* clsid = "{7B5D2E41-0C3A-4B8F-9E61-2D4C8A1F3B70}";
    const char* progid = "Pelmora.TestPlugin";
    HKEY roots[2] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    // Two links are written under each root: the class id leads to the DLL, and the program id
    // leads to the class id. A lookup by program id needs both, one by class id only the first.
    explicit ComRegistration(const std::string& dll)
    {
        for (HKEY root : roots) {
            std::string key = std::string("Software\\Classes\\CLSID\\") + clsid + "\\InprocServer32";
            // The size of a REG_SZ value includes the closing zero, hence the + 1. "Apartment"
            // below has 9 letters, so its size is 10.
            SHSetValueA(root, key.c_str(), nullptr, REG_SZ, dll.c_str(), DWORD(dll.size() + 1));
            SHSetValueA(root, key.c_str(), "ThreadingModel", REG_SZ, "Apartment", 10);
            key = std::string("Software\\Classes\\") + progid + "\\CLSID";
            SHSetValueA(root, key.c_str(), nullptr, REG_SZ, clsid, DWORD(strlen(clsid) + 1));
        }
    }
    // SHDeleteKey removes a key together with its subkeys, which is needed here because
    // InprocServer32 and CLSID lie below the deleted keys.
    ~ComRegistration()
    {
        for (HKEY root : roots) {
            SHDeleteKeyA(root, (std::string("Software\\Classes\\CLSID\\") + clsid).c_str());
            SHDeleteKeyA(root, (std::string("Software\\Classes\\") + progid).c_str());
        }
    }
};

}  // namespace

// Both descriptors lead to the same DLL, one by name and one by class id. It lies in a folder of
// its own and no descriptor gives its path, so the registry is the only way to it.
TEST(PluginLoader, ComPluginsAreMadeByProgIdAndByClassId)
{
    Folders f("loader-com");
    std::string dll = f.Plugin("com", "comtest.dll");
    // Declared before the host, and so destroyed after it: the keys are there for as long as
    // plug-ins can be loaded.
    ComRegistration registration(dll);
    f.Descriptor("install\\plugins", "byprogid",
                 std::string("<plugin compatible='75' progid='") + registration.progid + "' register='viaprogid'/>");
    f.Descriptor("install\\plugins", "byclsid",
                 std::string("<plugin compatible='75' clsid='") + registration.clsid + "' register='viaclsid'/>");
    BoxRecorder boxes;
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    host.panels->LoadPlugins(host.pelmora());
    // The text of the first box is added to the failure message; the condition avoids reading from
    // an empty list.
    EXPECT_TRUE(boxes.boxes.empty()) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
    EXPECT_TRUE(host.panels->FindClass("viaprogid"));
    EXPECT_TRUE(host.panels->FindClass("viaclsid"));
    EXPECT_TRUE(host.panels->GetPlugin(0)->IsLoaded());
    EXPECT_TRUE(host.panels->GetPlugin(1)->IsLoaded());
    // One DLL serves two plug-ins, so its marks hold a Load for each index, whichever descriptor
    // was listed first.
    EXPECT_TRUE(HasMark(dll, "Load cookie=0"));
    EXPECT_TRUE(HasMark(dll, "Load cookie=1"));
}

// Neither descriptor names any code. "bare" has no classes and is tried at start-up, where this
// only leaves a log line; "scripted" has a class and is tried when a panel of it is created, where
// the user does get a message.
TEST(PluginLoader, ADescriptorWithoutCodeKeepsOnlyItsInfoClasses)
{
    Folders f("loader-script");
    f.Descriptor("install\\plugins", "scripted",
                 "<plugin compatible='75'><info><panel class='scriptpanel' caption='S' category='Tests'/></info></plugin>");
    f.Descriptor("install\\plugins", "bare", "<plugin compatible='75'/>");
    BoxRecorder boxes;
    LogCapture log;
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    host.panels->LoadPlugins(host.pelmora());
    EXPECT_TRUE(host.panels->FindClass("scriptpanel"));
    EXPECT_TRUE(log.Contains("No script plug-in in this build: bare"));
    EXPECT_TRUE(boxes.boxes.empty());
    OwnerWindow owner;
    // Preset to the opposite of what is expected, so an outcome that was never written would be
    // noticed.
    ECreateOutcome outcome = kCreated;
    EXPECT_FALSE(host.panels->CreatePanelEx(owner.hwnd, host.pelmora(), host.parent(), "scriptpanel", nullptr, nullptr,
                                            &outcome));
    // Failed, not refused: the user was asked nothing, the plug-in could not deliver the panel.
    EXPECT_EQ(outcome, kFailed);
    EXPECT_TRUE(log.Contains("No script plug-in in this build: scripted"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("IPanelCreator interface is not implemented."), std::string::npos);
}
