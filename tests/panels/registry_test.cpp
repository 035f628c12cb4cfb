// The panel-class registry, guarded creation with its logs and reports, and
// the New-panel dialog on a real dialog.
#include <gtest/gtest.h>
#include <pmcontrols/pmcontrols.h>
#include <pmutils/Paths.h>
#include "NewPanelDlg.h"
#include "PanelIcons.h"
#include "PluginStartup.h"
#include "panels_support.h"
#include "pmfakecontrol.h"
#include "pmcomfakes.h"
#include "pmtest.h"
#include <stdexcept>

using namespace paneltest;

namespace {

// The caller owns the string and frees it with SysFreeString, or lets Bstrs do so.
BSTR B(const char* s) { return comkit::AllocBstr(std::string(s)); }

// Lets a test write BSTR arguments inline. The strings live until the object goes out of scope, so
// they stay valid during the calls they are passed to.
struct Bstrs {
    std::vector<BSTR> all;
    BSTR operator()(const char* s)
    {
        all.push_back(B(s));
        return all.back();
    }
    ~Bstrs()
    {
        for (BSTR b : all) SysFreeString(b);
    }
};

// One descriptor for the creation tests: its class names select the outcomes checked below, from a
// good panel to a thrown error. Only okpanel has defaults, a height of 88, which a test reads back
// from the created panel.
const char kPlugin[] =
    "<plugin compatible='75' path='tests.dll'><info>"
    "<panel class='okpanel' caption='OK Panel' category='Tests'/>"
    "<panel class='efailpanel' category='Tests'/>"
    "<panel class='invalidpanel' category='Tests'/>"
    "<panel class='nowindowpanel' category='Tests'/>"
    "<panel class='throwpanel' category='Tests'/>"
    "<panel class='fixedpanel' category='Tests'/>"
    "<panel class='ticketpanel' category='PERFORMANCE_TICKET'/>"
    "<panel class='plainticketpanel' category='PERFORMANCE_TICKET'/>"
    "</info>"
    "<defaults><panel name='okpanel'><item name='height' value='88'/></panel></defaults>"
    "</plugin>";

}  // namespace

// Registration through the host's COM methods ends up in the manager, where a second name that
// differs only in case is refused and leaves the first entry as it was.
TEST(PanelClassRegistry, TheFirstRegistrationWinsWithoutRegardToCase)
{
    Folders f("registry-first");
    auto m = MakeManager(f, nullptr);
    Host host(m);
    Bstrs s;
    EXPECT_EQ(host.pelmora()->RegisterPanel2(s("clock"), s("Clock"), s("d"), 0, s(""), s("Time"), s(""), s(""), s(""),
                                             PF_OBLIGATORY_PANEL, 3),
              S_OK);
    // "Clock" collides with "clock". The caption "Other" and the cookie 4 of this refused call
    // must not show up in the checks below.
    EXPECT_EQ(host.pelmora()->RegisterPanel(s("Clock"), s("Other"), s(""), 0, s(""), s(""), s(""), s(""), s(""), 4),
              E_FAIL);
    EXPECT_EQ(host.pelmora()->RegisterPanel(s("alarm"), s("Alarm"), s(""), 0, s(""), s(""), s(""), s(""), s(""), 4),
              S_OK);
    ASSERT_EQ(m->GetClassCount(), 2);
    std::shared_ptr<CCreator> clock = m->FindClass("CLOCK");
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->className, "clock");
    EXPECT_EQ(clock->caption, "Clock");
    EXPECT_EQ(clock->flags, PF_OBLIGATORY_PANEL);
    EXPECT_EQ(clock->pluginCookie, 3);
    // RegisterPanel has no flags argument, so the class gets 0.
    EXPECT_EQ(m->FindClass("alarm")->flags, 0);
    EXPECT_EQ(m->GetClassCaption("alarm"), "Alarm");
    // An unknown class gives its own name back as the caption, so a caller has something to show.
    EXPECT_EQ(m->GetClassCaption("unknown"), "unknown");
    EXPECT_EQ(m->GetPanelClass(1)->className, "alarm");
    // Indexes run from 0 to 1 here; the one past the end gives null.
    EXPECT_EQ(m->GetPanelClass(2), nullptr);
}

// The number of commas decides the kind: one names an icon, two name a cell of a bitmap, and none
// or three are refused. An empty file part, as in ",254,3", means the program itself.
TEST(PanelClassRegistry, IconReferencesNameAnIconOrABitmapCell)
{
    struct Case {
        const char* text;
        panelicons::SpecKind kind;
        const char* file;
        int index, cell;
    } cases[] = {
        {",254,3", panelicons::kBitmap, "", 254, 3},
        {"c:\\x.dll,12", panelicons::kIcon, "c:\\x.dll", 12, 0},
        {"x.dll,7,2", panelicons::kBitmap, "x.dll", 7, 2},
        {"", panelicons::kNone, "", 0, 0},
        {"12", panelicons::kNone, "", 0, 0},
        {"a,1,2,3", panelicons::kNone, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        panelicons::Spec s = panelicons::ParseSpec(c.text);
        EXPECT_EQ(s.kind, c.kind);
        // For a refused text just the kind counts; the other fields are not compared.
        if (c.kind == panelicons::kNone) continue;
        EXPECT_EQ(s.file, c.file);
        EXPECT_EQ(s.index, c.index);
        EXPECT_EQ(s.cell, c.cell);
    }
    // The cell is the 16 x 16 block at 16 * cell of the program's strip.
    HBITMAP stack = LoadBitmapFromSpec(",254,0");
    HBITMAP folder = LoadBitmapFromSpec(",254,3");
    ASSERT_TRUE(stack && folder);
    // The corner has the colour that DialogFixture passes to ImageList_AddMasked as the
    // transparent one, so the bitmap must keep it unchanged.
    EXPECT_EQ(pmtest::PixelOf(stack, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(pmtest::PixelOf(stack, 1, 1), RGB(40, 40, 40));
    // Pixel (1, 3) of cell 3 is pixel (49, 3) of the strip, as the cell starts at 16 * 3 = 48.
    EXPECT_EQ(pmtest::PixelOf(folder, 1, 3), RGB(240, 200, 40));
    DeleteObject(stack);
    DeleteObject(folder);
    // Cell 99 would start at pixel 1584; a cell outside the strip gives null and not an empty
    // bitmap.
    EXPECT_FALSE(LoadBitmapFromSpec(",254,99"));
}

TEST(PanelClassRegistry, IconsAreAddedCategoryFirstAndANamedFileNeverRuns)
{
    Folders f("registry-icons");
    std::string dll = f.Plugin("icons", "icons.dll");
    const std::string exe = pmtest::InstallDir() + "\\pelmora.exe";
    auto m = MakeManager(f, nullptr);
    // The expected indexes are positions in the manager's image list and depend on the order of
    // the cases. In the first one the category's image takes 0 and the class's own image 1; the
    // second case then adds 2.
    struct Case {
        std::string icon, categoryIcon;
        int iconIndex, categoryIndex;
    } cases[] = {
        {",254,1", ",254,0", 1, 0},
        {exe + ",244", "", 2, -1},          // an icon of another file, mapped as data
        {",254,99", "nofile.dll,1,2", -1, -1},  // missing images: the class still registers
        {dll + ",1", dll + ",1,0", -1, -1},    // a DLL without such resources
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        std::string cls = "class" + std::to_string(n++);
        ASSERT_TRUE(m->RegisterPanelClass(cls, "", "", nullptr, c.icon, "", c.categoryIcon, "", "", 0, 0));
        EXPECT_EQ(m->FindClass(cls)->icon, c.iconIndex);
        EXPECT_EQ(m->FindClass(cls)->categoryIcon, c.categoryIndex);
    }
    // Two images from the first case and one from the second. A reference that cannot be loaded
    // gives -1 and adds no blank image.
    EXPECT_EQ(ImageList_GetImageCount(m->GetImageList()), 3);
    EXPECT_FALSE(HasMark(dll, "attach"));  // the DLL's code never ran

    // A plug-in's own image list: the icon reference is an index into it.
    HIMAGELIST own = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 2, 2);
    // An icon loaded with LR_SHARED belongs to the system, so it is not destroyed here.
    HICON icon = static_cast<HICON>(LoadImageA(nullptr, MAKEINTRESOURCEA(32512), IMAGE_ICON, 16, 16, LR_SHARED));
    ImageList_ReplaceIcon(own, -1, icon);
    // The image at index 0 of the plug-in's list is added after the three already there and gets
    // index 3. Index 1 is past the end of that list and "x" is no number, so both give -1.
    EXPECT_EQ(m->AddIcon("0", own), 3);
    EXPECT_EQ(m->AddIcon("1", own), -1);
    EXPECT_EQ(m->AddIcon("x", own), -1);
    ImageList_Destroy(own);
}

TEST(PanelClassRegistry, AnIconFileBesideTheDescriptorIsFoundThere)
{
    Folders f("registry-icon-beside");
    f.Descriptor("install\\plugins", "art",
                 "<plugin compatible='75'><info>"
                 "<panel class='beside' icon='art.exe,244' categoryIcon='nowhere.exe,244'/>"
                 "<panel class='own' icon=',254,2'/></info></plugin>");
    ASSERT_TRUE(CopyFileA((pmtest::InstallDir() + "\\pelmora.exe").c_str(), (f.install + "\\plugins\\art.exe").c_str(),
                          FALSE));
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    host.panels->LoadPlugins(host.pelmora());
    ASSERT_TRUE(host.panels->FindClass("beside"));
    // beside takes image 0 and own takes 1. The category icon from nowhere.exe is missing and uses
    // up no index.
    EXPECT_EQ(host.panels->FindClass("beside")->icon, 0);
    EXPECT_EQ(host.panels->FindClass("beside")->categoryIcon, -1);
    EXPECT_EQ(host.panels->FindClass("own")->icon, 1);
}

// Classes are asked in the order they were registered, and the first one whose list holds the type
// is given.
TEST(PanelClassRegistry, FileTypesMatchWithoutRegardToCaseAndAnEmptyListMatchesNothing)
{
    Folders f("registry-files");
    auto m = MakeManager(f, nullptr);
    m->RegisterPanelClass("nofiles", "", "", nullptr, "", "", "", "", "", 0, 0);
    m->RegisterPanelClass("calendar", "", "", nullptr, "", "", "", "ics;VCS", "", 0, 0);
    // This list has an empty entry, a leading dot and a lone dot. It becomes {"txt", "LOG"}: the
    // dot is cut, entries left empty are dropped, and the case is kept for the later comparison to
    // ignore.
    m->RegisterPanelClass("notes", "", "", nullptr, "", "", "", "txt;;.LOG;.", "", 0, 0);
    m->RegisterPanelClass("othercalendar", "", "", nullptr, "", "", "", "vcs", "", 0, 0);
    EXPECT_TRUE(m->FindClass("nofiles")->files.empty());
    EXPECT_EQ(m->FindClass("notes")->files, (std::vector<std::string>{"txt", "LOG"}));
    struct Case {
        const char* type;
        const char* cls;
    } cases[] = {{"vcs", "calendar"}, {"ICS", "calendar"}, {"txt", "notes"}, {"log", "notes"},
                 {".txt", "notes"}, {"", ""}, {".", ""}, {"doc", ""}};
    // "vcs" is listed by calendar and by othercalendar, and the earlier calendar wins. A type of
    // "" or "." gives no class, not even nofiles with its empty list.
    for (const Case& c : cases) EXPECT_EQ(m->FindClassForFile(c.type), c.cls) << c.type;
}

// Sets up two plug-ins, "tests" and "nocreator", over real DLL copies and lets a test create their
// panels under a real owner window. The translator is declared before the host and so is destroyed
// after it, which matters because manager and host were both given its raw pointer.
class GuardedCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        dll = f.Plugin("install\\plugins", "tests.dll");
        f.Descriptor("install\\plugins", "tests", kPlugin);
        f.Plugin("install\\plugins", "nocreator.dll");
        f.Descriptor("install\\plugins", "nocreator",
                     "<plugin compatible='75' path='nocreator.dll'><info><panel class='lonely'/></info></plugin>");
        host.reset(new Host(MakeManager(f, translator.Get()), translator.Get()));
        host->panels->LoadPlugins(host->pelmora());
    }
    // Creates a panel with no stored settings, so its values come from the class defaults. Pass
    // outcome to learn why a null panel came back.
    CPanelWrapperPtr Create(const char* cls, ECreateOutcome* outcome = nullptr)
    {
        return host->panels->CreatePanelEx(owner.hwnd, host->pelmora(), host->parent(), cls, nullptr, nullptr,
                                           outcome);
    }
    Folders f{"registry-create"};
    std::string dll;
    comkit::ComPtr<comkit::Object<FakeTranslator>> translator = MakeTranslator();
    std::unique_ptr<Host> host;
    OwnerWindow owner;
};

TEST_F(GuardedCreation, ACreatedPanelIsLoggedHiddenAndFoundByItsClass)
{
    BoxRecorder boxes;
    LogCapture log;
    // Starts with a value other than the expected one, so the check below shows that the call
    // really wrote it.
    ECreateOutcome outcome = kFailed;
    CPanelWrapperPtr panel = Create("okpanel", &outcome);
    ASSERT_TRUE(panel);
    EXPECT_EQ(outcome, kCreated);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(log.Contains(">>> Create panel okpanel>>>"));
    EXPECT_TRUE(log.Contains("<<< Panel okpanel created in "));
    // 101 is the first panel cookie. "defaults=1" stands for the <defaults> element the descriptor
    // has for this class.
    EXPECT_TRUE(HasMark(dll, "Create okpanel cookie=101 root=1 defaults=1 settings=0 parent=1 config=1"));
    EXPECT_EQ(panel->GetSettings()->GetInt(PS_HEIGHT), 88);  // the class defaults
    HWND window = panel->GetHwnd();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(GetParent(window), owner.hwnd);
    // The panel is created hidden; showing it is left to the code that places it.
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(host->panels->GetCrashList().empty());
    // The panel's configuration root is its descriptor, read afresh.
    comkit::ComPtr<IPanelConfig> config;
    config.Attach(panel->GetConfig());
    IXmlNode* root = nullptr;
    ASSERT_EQ(config->GetConfigRoot(&root), S_OK);
    // Adopt takes over the reference that GetConfigRoot returned, so root needs no release of its
    // own.
    EXPECT_EQ(pm::CXmlNodePtr::Adopt(root).GetAttributeDef("path", ""), "tests.dll");

    // The host hands out the hosted panel of exactly that class.
    BSTR cls = B("okpanel");
    IUnknown* found = nullptr;
    EXPECT_EQ(host->pelmora()->GetPanel(cls, &found), S_OK);
    EXPECT_EQ(found, static_cast<IUnknown*>(panel->GetPanel()));
    if (found) found->Release();
    SysFreeString(cls);
    cls = B("OKPANEL");
    // A marker value that is never followed. GetPanel compares case exactly, unlike FindClass: for
    // "OKPANEL" it still returns S_OK but does not touch the output, so a caller has to set its
    // pointer to null first.
    IUnknown* untouched = reinterpret_cast<IUnknown*>(0x1234);
    EXPECT_EQ(host->pelmora()->GetPanel(cls, &untouched), S_OK);
    EXPECT_EQ(untouched, reinterpret_cast<IUnknown*>(0x1234));
    SysFreeString(cls);
}

// A failure is told in one of two ways: a plain failure code is just logged, while the other cases
// also put up a box that offers to disable the plug-in. The loop answers No, so the plug-ins stay
// enabled from case to case.
TEST_F(GuardedCreation, ReportedFailuresAskToDisableThePluginAndSilentOnesDoNot)
{
    struct Case {
        const char* cls;
        const char* plugin;
        std::string text;  // empty: silent
    } cases[] = {
        {"efailpanel", "tests", ""},
        {"invalidpanel", "tests", "IPanel::Create returned: "},
        {"nowindowpanel", "tests", "Panel window handle is invalid."},
        {"throwpanel", "tests", "IPanel::Create returned: "},
        {"lonely", "nocreator", "IPanelCreator interface is not implemented."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        BoxRecorder boxes;
        LogCapture log;
        ECreateOutcome outcome = kCreated;
        EXPECT_FALSE(Create(c.cls, &outcome));
        EXPECT_EQ(outcome, kFailed);
        EXPECT_TRUE(log.Contains("Panel " + std::string(c.cls) + " not created: creation failed"));
        // A failure that was caught is not a crash, so the class must not land on the crash list.
        EXPECT_TRUE(host->panels->GetCrashList().empty());
        if (c.text.empty()) {
            EXPECT_TRUE(boxes.boxes.empty());
            EXPECT_TRUE(HasMark(dll, std::string("Close ") + c.cls));  // the wrapper closed what was made
            continue;
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        const CMessageBoxRequest& box = boxes.boxes[0];
        EXPECT_EQ(box.caption, "Pelmora");
        EXPECT_EQ(box.type, UINT(MB_YESNO | MB_ICONERROR));
        EXPECT_EQ(box.owner, owner.hwnd);
        // The box joins two messages: "M22(invalidpanel|IPanel::Create returned: ...)", a blank
        // line, then "M374(tests|)". The end of the error text is not fixed, so just the head and
        // the second message are compared.
        const std::string head = "M22(" + std::string(c.cls) + "|" + c.text;
        EXPECT_EQ(box.text.compare(0, head.size(), head), 0) << box.text;
        EXPECT_NE(box.text.find(")\n\n" + Msg(374, c.plugin)), std::string::npos) << box.text;
        EXPECT_TRUE(log.Contains("<<<Cannot create panel " + std::string(c.cls) + " " + c.text));
    }
    // Yes disables the plug-in; its classes are then refused without a box.
    {
        BoxRecorder boxes;
        // This has to come after the loop: once Yes has disabled "tests", its classes can no
        // longer be created.
        boxes.defaultAnswer = IDYES;
        EXPECT_FALSE(Create("invalidpanel"));
        // "nocreator" is found before "tests" and has index 0, hence 1 here.
        EXPECT_EQ(host->panels->GetPlugin(1)->GetName(), "tests");
        EXPECT_FALSE(host->panels->GetPlugin(1)->IsEnabled());
    }
    BoxRecorder boxes;
    // okpanel itself works, as an earlier test shows; it is refused because its plug-in is
    // disabled, and the outcome tells this apart from a failed creation.
    ECreateOutcome outcome = kCreated;
    EXPECT_FALSE(Create("okpanel", &outcome));
    EXPECT_EQ(outcome, kPluginDisabled);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(GuardedCreation, ADescriptorGoneAfterStartUpIsReported)
{
    // Without the roots kept from start-up, creation has to read the descriptor from disk again,
    // and the file is deleted next.
    host->panels->ReleasePluginRoots();
    const std::string path = host->panels->GetPlugin(1)->GetPath();
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    BoxRecorder boxes;
    LogCapture log;
    EXPECT_FALSE(Create("okpanel"));
    EXPECT_TRUE(log.Contains("Cannot load: " + path + " Error:"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text.find("M22(okpanel|Cannot load PMPLUGIN file.)"), 0u) << boxes.boxes[0].text;
    // The first cookie is still free, so creation stopped before it numbered a panel.
    EXPECT_EQ(host->panels->NextCookie(), 101);  // nothing was made
}

// Two ways to fail early. "orphan" is registered, so its creation starts and then finds no
// plug-in; "nosuchclass" is not registered and is turned away before the start line is logged.
TEST_F(GuardedCreation, AMissingClassOrPluginCreatesNothingAndClearsTheMarker)
{
    BoxRecorder boxes;
    LogCapture log;
    // The last argument is the plug-in's cookie, and no plug-in here has 99.
    ASSERT_TRUE(host->panels->RegisterPanelClass("orphan", "", "", nullptr, "", "", "", "", "", 0, 99));
    ECreateOutcome outcome = kCreated;
    EXPECT_FALSE(Create("orphan", &outcome));
    EXPECT_EQ(outcome, kFailed);
    EXPECT_TRUE(log.Contains(">>> Create panel orphan>>>"));
    EXPECT_FALSE(log.Contains("<<< Panel orphan created in "));
    EXPECT_FALSE(Create("nosuchclass", &outcome));
    EXPECT_EQ(outcome, kClassMissing);
    EXPECT_FALSE(log.Contains(">>> Create panel nosuchclass"));
    EXPECT_TRUE(log.Contains("Panel nosuchclass not created: class not registered"));
    EXPECT_TRUE(boxes.boxes.empty());
    // The marker is written for the time of a creation. One left behind after an orderly failure
    // would look like a run that stopped half-way.
    EXPECT_EQ(pmtest::ReadText(host->panels->CrashMarkerPath()), "");
    // Neither used a cookie.
    EXPECT_EQ(host->panels->NextCookie(), 101);
}

TEST_F(GuardedCreation, PoliciesAreAppliedAndTicketsAnswerTheirSize)
{
    CPanelWrapperPtr fixed = Create("fixedpanel");
    ASSERT_TRUE(fixed);
    // Both settings are first put into the state that the policies of fixedpanel forbid, so
    // ApplyPolicies has something to correct.
    fixed->Expand(false);
    fixed->SetAutoFit(false);
    fixed->ApplyPolicies();
    EXPECT_TRUE(fixed->IsExpanded());
    EXPECT_TRUE(fixed->AutoFit());
    for (const char* cls : {"ticketpanel", "plainticketpanel"}) {
        CPanelWrapperPtr ticket = Create(cls);
        ASSERT_TRUE(ticket) << cls;
        comkit::ComPtr<IPerfmonTicket> t;
        // The result is not checked because a failed query leaves t null, which is what the next
        // line tests: both classes share the ticket category, but just ticketpanel has the
        // interface.
        ticket->GetPanel()->QueryInterface(__uuidof(IPerfmonTicket), reinterpret_cast<void**>(t.GetAddressOf()));
        EXPECT_EQ(bool(t), std::string(cls) == "ticketpanel");
        if (t) {
            SIZE size = {100, 100};
            t->GetMinimalSize(&size);
            // Puts width and height into one number, 40 and 20 giving 40020. The size starts at
            // 100 x 100, so an untouched value would give 100100 and fail.
            EXPECT_EQ(size.cx * 1000 + size.cy, 40 * 1000 + 20);
        }
    }
}

// ------------------------------------------------------------- canvases

namespace {

// The canvas a class names: a control that is a canvas and gives the panel's window.
class FakeCanvas : public pmtest::StubControl,
                   public comkit::Dispatch<ICanvas>,
                   public comkit::Dispatch<IPanelWindow> {
public:
    // The class has several dispatch interfaces, so the entry for IDispatch has to name the one to
    // go through, here IControl.
    COMKIT_BEGIN_MAP(FakeCanvas)
        COMKIT_INTERFACE(IControl)
        COMKIT_INTERFACE_AS(IDispatch, IControl)
        COMKIT_INTERFACE(ICanvas)
        COMKIT_INTERFACE(IPanelWindow)
    COMKIT_END_MAP()
    explicit FakeCanvas(HWND window) : window(window) {}
    // Belongs to whoever made it; the canvas hands it out and does not destroy it.
    HWND window;
    // ICanvas
    STDMETHODIMP Init(IUnknown*, INT) override { return S_OK; }
    // Creating a panel gets by without these methods. A test that comes to depend on one will see
    // E_NOTIMPL.
    STDMETHODIMP GetControl(BSTR, IControl**) override { return E_NOTIMPL; }
    STDMETHODIMP GetEventAction(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP AddEventAction(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP GetControlsCount(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetControlByIndex(INT, IControl**) override { return E_NOTIMPL; }
    STDMETHODIMP RegisterControl(IControl*) override { return E_NOTIMPL; }
    // IPanelWindow
    STDMETHODIMP GetHwnd(wireHWND* hwnd) override
    {
        *hwnd = reinterpret_cast<wireHWND>(window);
        return S_OK;
    }
    // Answers 44 whatever the width, a value the test can recognise when it asks the panel for its
    // height.
    STDMETHODIMP GetFitHeight(INT, INT* height) override
    {
        *height = 44;
        return S_OK;
    }
};

// Makes the "canvas" control, throws a description's error, or gives nothing.
class CanvasCreator : public comkit::Dispatch<IControlCreator> {
public:
    COMKIT_BEGIN_MAP(CanvasCreator)
        COMKIT_INTERFACE(IControlCreator)
        COMKIT_INTERFACE_AS(IDispatch, IControlCreator)
    COMKIT_END_MAP()
    enum Mode { kMake, kThrow, kNothing } mode = kMake;
    HWND window = nullptr;
    std::string layout;  // the "layout" of the description it was given
    // The output is cleared and the layout recorded before the mode is looked at, so both hold in
    // the failing modes too. In kThrow a C++ exception leaves a COM method, which the guarded
    // creation must catch and log.
    STDMETHODIMP CreateControl(BSTR, IXmlNode* description, ICanvas*, IControl** control) override
    {
        *control = nullptr;
        layout = pm::CXmlNodePtr(description).GetAttributeDef("layout", "");
        if (mode == kThrow) throw std::runtime_error("missing attribute layout");
        if (mode == kMake) return comkit::CreateInstance<FakeCanvas>(control, window);
        return E_FAIL;
    }
    STDMETHODIMP CreateEventHandler(BSTR, IEventHandler** handler) override
    {
        *handler = nullptr;
        return E_NOTIMPL;
    }
};

}  // namespace

// The descriptor gives facepanel a canvas by name. The host builds it with the creator registered
// for "canvas", and the panel then takes its window and its fitting height from that canvas.
TEST_F(GuardedCreation, AClassWithACanvasGetsItAndItsWindowFromIt)
{
    f.Plugin("install\\plugins", "canvased.dll");
    f.Descriptor("install\\plugins", "canvased",
                 "<plugin compatible='75' path='canvased.dll'><info><panel class='facepanel' canvas='face'/></info>"
                 "<canvases><canvas name='face' layout='flow'/></canvases></plugin>");
    // The fixture has loaded its plug-ins already; a rescan is needed for a descriptor written
    // after that.
    host->panels->Rescan(host->pelmora());
    comkit::Object<CanvasCreator>* creator = nullptr;
    comkit::Object<CanvasCreator>::Create(&creator);
    BSTR canvasClass = B("canvas");
    host->object->RegisterCreator(canvasClass, creator);
    SysFreeString(canvasClass);
    // A child of the owner window, so Windows destroys it together with the owner.
    creator->window = CreateWindowExA(0, "STATIC", "face", WS_CHILD, 0, 0, 10, 10, owner.hwnd, nullptr, nullptr, nullptr);
    struct Case {
        CanvasCreator::Mode mode;
        bool created;
        const char* log;
    } cases[] = {
        {CanvasCreator::kMake, true, "<<< Panel facepanel created in "},
        {CanvasCreator::kThrow, false, "missing attribute layout"},
        {CanvasCreator::kNothing, false, "The canvas face of the panel class facepanel cannot be built"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        BoxRecorder boxes;
        LogCapture log;
        // One creator serves the three cases, as it is registered once and just its mode changes.
        creator->mode = c.mode;
        CPanelWrapperPtr panel = Create("facepanel");
        EXPECT_EQ(bool(panel), c.created);
        EXPECT_EQ(creator->layout, "flow");
        EXPECT_TRUE(log.Contains(c.log));
        EXPECT_TRUE(boxes.boxes.empty());  // a canvas that cannot be built is not reported
        if (panel) {
            EXPECT_EQ(panel->GetHwnd(), creator->window);
            EXPECT_EQ(panel->GetFitHeight(100), 44);
            EXPECT_TRUE(panel->GetCanvas());
        }
    }
    // The panel was handed its canvas.
    EXPECT_TRUE(HasMark(f.root + "\\install\\plugins\\canvased.dll",
                        "Create facepanel cookie=101 root=1 defaults=0 settings=0 parent=1 config=1 canvas=1"));
    // Gives up the reference from Create, which the test has held to be able to set the mode and
    // read the layout.
    creator->Release();
}

// ------------------------------------------------------------- the dialog

namespace {

// Reads up to 255 characters. The buffer starts empty, so an item that cannot be read gives an
// empty string.
std::string ItemText(HWND tree, HTREEITEM item)
{
    char text[256] = "";
    TVITEMA tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    TreeView_GetItem(tree, &tv);
    return text;
}

// Searches depth first: an item, then its children, then its next sibling. "T:Alpha" is found by
// way of T:Groups, T:Tile and T:Tests. An empty tree or a missing text gives null.
HTREEITEM FindItem(HWND tree, HTREEITEM from, const std::string& text)
{
    for (HTREEITEM i = from; i; i = TreeView_GetNextSibling(tree, i)) {
        if (ItemText(tree, i) == text) return i;
        if (HTREEITEM c = FindItem(tree, TreeView_GetChild(tree, i), text)) return c;
    }
    return nullptr;
}

// The rows are out of order on purpose, beta before alpha and Tests before Groups, so that sorting
// shows. The ticket category is in lower case to prove that it is recognised without regard to
// case.
std::vector<CPanelClassInfo> DialogClasses()
{
    std::vector<CPanelClassInfo> classes(4);
    const char* rows[4][4] = {{"beta", "Beta", "Tests", "Beta desc"},
                              {"tile", "Tile", "Groups", "Tile desc"},
                              {"alpha", "Alpha", "Tests", "Alpha desc"},
                              {"gauge", "Gauge", "performance_ticket", "Gauge desc"}};
    const int icons[4] = {7, 1, 2, 5};  // cells of the program's strip
    for (int i = 0; i < 4; ++i) {
        classes[i].icon = icons[i];
        classes[i].categoryIcon = 3;
        classes[i].className = rows[i][0];
        classes[i].caption = rows[i][1];
        classes[i].category = rows[i][2];
        classes[i].description = rows[i][3];
    }
    return classes;
}

// Opens the dialog without a modal loop, so that a test can drive it by messages and look at it in
// between. The settings and the image list are lent to the dialog.
struct DialogFixture {
    DialogFixture()
    {
        // Comes before the dialog is created, because its template uses controls of that library.
        InitializeIControls();
        comkit::Object<FakeSettings>::Create(&settings);
        // Holds the characters that need escaping in the link: quotes, an ampersand and angle
        // brackets.
        settings->strings[ADDINS] = "addins.example.invalid/\"x\"&<y>";
        images = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR24, 8, 8);
        HBITMAP strip = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(254));
        ImageList_AddMasked(images, strip, RGB(0, 255, 0));
        // The image list keeps its own copy of the pixels, so the strip can go.
        DeleteObject(strip);
        dialog.reset(new CNewPanelDlg(translator.Get(), settings, DialogClasses(), images));
        hwnd = dialog->CreateModeless(owner.hwnd);
        tree = GetDlgItem(hwnd, IDC_NEWPANEL_TREE);
    }
    ~DialogFixture()
    {
        // The dialog goes first, while the settings and images it was given still exist.
        dialog.reset();
        settings->Release();
        ImageList_Destroy(images);
    }
    // A text that is not in the tree gives a null item, which clears the selection.
    void Select(const std::string& text) { TreeView_SelectItem(tree, FindItem(tree, TreeView_GetRoot(tree), text)); }
    // The message goes straight to the dialog, so it arrives even while the OK button is disabled.
    // The test of a selected category relies on this.
    void Ok() { SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(hwnd, IDOK))); }
    OwnerWindow owner;
    comkit::ComPtr<comkit::Object<FakeTranslator>> translator = MakeTranslator();
    comkit::Object<FakeSettings>* settings = nullptr;
    std::unique_ptr<CNewPanelDlg> dialog;
    HWND hwnd = nullptr, tree = nullptr;
    HIMAGELIST images = nullptr;
};

}  // namespace

TEST(NewPanelDialog, TheTreeHoldsTheClassesByCategorySortedWithoutTickets)
{
    DialogFixture d;
    ASSERT_TRUE(IsWindow(d.hwnd));
    EXPECT_EQ(d.translator->dialogs, (std::vector<std::string>{"NewPanel"}));
    std::vector<std::string> shown;
    for (HTREEITEM root = TreeView_GetRoot(d.tree); root; root = TreeView_GetNextSibling(d.tree, root)) {
        shown.push_back(ItemText(d.tree, root));
        for (HTREEITEM c = TreeView_GetChild(d.tree, root); c; c = TreeView_GetNextSibling(d.tree, c))
            shown.push_back("  " + ItemText(d.tree, c));
    }
    // Categories and the classes under them are sorted by their text, and gauge is left out
    // because of its ticket category.
    EXPECT_EQ(shown, (std::vector<std::string>{"T:Groups", "  T:Tile", "T:Tests", "  T:Alpha", "  T:Beta"}));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.hwnd, IDOK)));
    char link[512] = "";
    GetDlgItemTextA(d.hwnd, IDC_NEWPANEL_LINK, link, sizeof link);
    EXPECT_EQ(std::string(link),
              "<a href=\"http://addins.example.invalid/&quot;x&quot;&amp;&lt;y&gt;\" >M184(%1|%2)</a>");
    ShowWindow(d.hwnd, SW_SHOW);
    TreeView_Expand(d.tree, TreeView_GetRoot(d.tree), TVE_EXPAND);
    d.Select("T:Alpha");
    // Lets the dialog handle its paint messages before the picture is taken.
    pmtest::Pump(300);
    EXPECT_TRUE(pmtest::SaveScreenshot(pmtest::ScratchDir("newpanel") + "\\dialog.png", d.hwnd));
}

// Shows both guards: the button is disabled for a category, and the command itself is refused as
// well.
TEST(NewPanelDialog, OkNeedsAClassAndGivesItsName)
{
    DialogFixture d;
    d.Select("T:Tests");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d.hwnd, IDOK)));
    d.Ok();  // a category: a beep, and the dialog stays
    EXPECT_TRUE(IsWindow(d.hwnd));
    // The end code stays 0 while the dialog is open.
    EXPECT_EQ(d.dialog->GetEndCode(), 0);
    d.Select("T:Alpha");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d.hwnd, IDOK)));
    char description[256] = "";
    GetDlgItemTextA(d.hwnd, IDC_NEWPANEL_DESCRIPTION, description, sizeof description);
    EXPECT_EQ(std::string(description), "T:Alpha desc");
    d.Ok();
    EXPECT_FALSE(IsWindow(d.hwnd));
    EXPECT_EQ(d.dialog->GetEndCode(), IDOK);
    // The result is the class name and not the translated caption "T:Alpha" seen in the tree. It
    // can still be read after the window is gone.
    EXPECT_EQ(d.dialog->GetResult(), "alpha");
}

TEST(NewPanelDialog, CancelAndTheLinkEndTheDialogWithoutAClass)
{
    for (bool viaLink : {false, true}) {
        // Both ways close the window, so each round needs a new dialog. A class is selected first
        // to show that it is not given as the result.
        DialogFixture d;
        d.Select("T:Beta");
        if (viaLink) {
            // The structure may live on the stack, as SendMessage returns after the dialog has
            // handled it.
            NMHDR hdr = {GetDlgItem(d.hwnd, IDC_NEWPANEL_LINK), UINT_PTR(IDC_NEWPANEL_LINK), UINT(-100)};
            SendMessageA(d.hwnd, WM_NOTIFY, IDC_NEWPANEL_LINK, LPARAM(&hdr));
        } else {
            SendMessageA(d.hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        EXPECT_FALSE(IsWindow(d.hwnd));
        EXPECT_EQ(d.dialog->GetEndCode(), IDCANCEL);
        EXPECT_EQ(d.dialog->GetResult(), "");
    }
}

namespace {

// Picks a class in the New-panel dialog once it is open, as a user would.
std::string g_pick;
// Runs from the message loop of the modal dialog, while the test itself waits inside NewPanel. If
// the dialog is not open yet, the timer stays and tries again on the next tick.
void CALLBACK PickInDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = FindWindowA("#32770", "New Panel");
    if (!dialog) return;
    // Stopped before the dialog is answered, so that no later tick acts on it or on the dialog of
    // the next round.
    KillTimer(nullptr, id);
    HWND tree = GetDlgItem(dialog, IDC_NEWPANEL_TREE);
    // An empty pick stands for a user who cancels.
    if (g_pick.empty()) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
    }
    TreeView_SelectItem(tree, FindItem(tree, TreeView_GetRoot(tree), g_pick));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
}

}  // namespace

TEST_F(GuardedCreation, NewPanelCreatesTheClassChosenInTheDialog)
{
    InitializeIControls();
    for (const char* pick : {"T:OK Panel", ""}) {
        SCOPED_TRACE(pick);
        g_pick = pick;
        // Must be set before NewPanel, which returns once the dialog has closed. A timer without a
        // window gets a new id, which the callback receives and uses to stop it.
        SetTimer(nullptr, 0, 100, PickInDialog);
        CPanelWrapperPtr panel = host->panels->NewPanel(owner.hwnd, host->pelmora(), host->parent());
        // Cancelling gives a null panel, and choosing a class gives a created one.
        EXPECT_EQ(bool(panel), !g_pick.empty());
        if (panel) {
            EXPECT_EQ(panel->GetClass(), "okpanel");
        }
    }
}

// The prefix is put before whatever the setting holds, so a text that begins with another scheme
// becomes part of an http address. Address and label are both escaped, so a quote cannot end the
// attribute and start a new one.
TEST(NewPanelDialog, TheLinkIsAlwaysAnEscapedHttpAddress)
{
    struct Case {
        const char* addins;
        const char* label;
        const char* link;
    } cases[] = {
        {"example.invalid/more", "More", "<a href=\"http://example.invalid/more\" >More</a>"},
        {"x\" onclick=\"y", "a<b>", "<a href=\"http://x&quot; onclick=&quot;y\" >a&lt;b&gt;</a>"},
        {"javascript:alert(1)", "", "<a href=\"http://javascript:alert(1)\" ></a>"},
    };
    for (const Case& c : cases) EXPECT_EQ(NewPanelLinkText(c.addins, c.label), c.link);
}

// Runs the start-up sequence with one plug-in that registers a class by itself, to show how the
// host's own classes fit in between finding plug-ins and loading them.
TEST(PanelClassRegistry, TheHostRegistersItselfWithTheBuiltInClassesAndTheirIcons)
{
    Folders f("registry-host");
    f.Plugin("install\\plugins", "eager.dll");
    f.Descriptor("install\\plugins", "eager", "<plugin compatible='75' path='eager.dll' register='eagerpanel'/>");
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    LogCapture log;
    LoadPluginsAtStartup(host.object, *host.panels, f.install + "\\pelmora.xml", nullptr);
    ASSERT_EQ(host.panels->GetPluginCount(), 2);
    EXPECT_TRUE(host.panels->GetPlugin(0)->IsLoaded());  // loaded with the host's IPelmora
    // The host is listed like a plug-in, after those found in the folder, so its cookie is 1 and
    // its built-in classes carry that number.
    EXPECT_EQ(host.panels->GetPlugin(1)->GetName(), "pelmora");
    struct Expected {
        const char* cls;
        const char* caption;
        const char* category;
    } builtIn[] = {{"stack", "stack", "groups_cat"}, {"tile", "tile", "groups_cat"}, {"perfmon", "perfmon", "system_cat"}};
    for (const Expected& e : builtIn) {
        SCOPED_TRACE(e.cls);
        std::shared_ptr<CCreator> c = host.panels->FindClass(e.cls);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->caption, e.caption);
        EXPECT_EQ(c->category, e.category);
        EXPECT_EQ(c->pluginCookie, 1);
        // An index of -1 would mean that the image was not found in the program's resources.
        EXPECT_GE(c->icon, 0);
        EXPECT_GE(c->categoryIcon, 0);
    }
    // The plug-in was found first and has cookie 0, yet the built-in class has index 0: the host
    // registers its classes before plug-in code runs. Since the first registration wins, a plug-in
    // cannot take the name "stack".
    EXPECT_EQ(host.panels->GetPanelClass(0)->className, "stack");  // before the plug-in loads
    EXPECT_TRUE(host.panels->FindClass("eagerpanel"));
    EXPECT_TRUE(log.Contains("Panels loaded in "));
}
