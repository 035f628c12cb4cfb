// The panels manager: where descriptors are found, the compatibility question
// and the disabled list across starts, the crash marker, safe mode, panel
// cookies and enabling a plug-in while running.
#include <gtest/gtest.h>
#include <pmutils/Paths.h>
#include "panels_support.h"
#include "pmtest.h"

using namespace paneltest;

namespace {

// Keeps the manager's own order and any repeated names, as the tests check both.
std::vector<std::string> Names(const CPanelsManager& m)
{
    std::vector<std::string> names;
    for (int i = 0; i < m.GetPluginCount(); ++i) names.push_back(m.GetPlugin(i)->GetName());
    return names;
}

// Points the temporary folder (where the crash marker lies) elsewhere for a while.
struct TempFolder {
    explicit TempFolder(const std::string& folder)
    {
        // Windows looks at TMP before TEMP when it is asked for the temporary folder, so both are
        // set. A process started meanwhile inherits them and puts its crash marker in the same
        // place.
        GetEnvironmentVariableA("TMP", old, sizeof old);
        SetEnvironmentVariableA("TMP", folder.c_str());
        SetEnvironmentVariableA("TEMP", folder.c_str());
    }
    ~TempFolder()
    {
        SetEnvironmentVariableA("TMP", old);
        SetEnvironmentVariableA("TEMP", old);
    }
    char old[MAX_PATH] = "";
};

// One DLL with four classes, which behave differently when created: two succeed, "efailpanel"
// refuses, and "crashpanel" ends the process. As they are listed under "info", the DLL is loaded
// only with the first panel.
const char kPlugin[] =
    "<plugin compatible='75' path='tests.dll'><info>"
    "<panel class='okpanel' caption='OK Panel' category='Tests'/>"
    "<panel class='otherpanel' caption='Other Panel' category='Tests'/>"
    "<panel class='efailpanel' caption='Refusing Panel' category='Tests'/>"
    "<panel class='crashpanel' caption='Crash Panel' category='Tests'/>"
    "</info></plugin>";

}  // namespace

// The names expected below show the scan order: the installation folder itself, its plug-ins with
// all subfolders, then the user's plug-ins. A plug-in is identified by its path, so both
// descriptors called "b" stay in the list.
TEST(PanelsManager, ScansTheInstallationThenItsPluginsThenTheUsersPluginsOncePerPath)
{
    Folders f("manager-scan");
    f.Descriptor("install", "a", "<plugin compatible='75'/>");
    f.Descriptor("install\\sub", "notscanned", "<plugin compatible='75'/>");  // the top folder is not recursive
    f.Descriptor("install\\plugins", "b", "<plugin compatible='75'/>");
    f.Descriptor("install\\plugins\\sub", "c", "<plugin compatible='75'/>");
    f.Descriptor("install\\plugins\\sub\\deeper", "d", "<plugin compatible='75'/>");
    // The element is never closed, so this file can't be parsed. It is logged and left out of the
    // list, without a message box and without stopping the scan.
    f.Descriptor("install\\plugins", "broken", "<plugin compatible='75'>");
    f.Descriptor("config\\plugins", "e", "<plugin compatible='75'/>");
    f.Descriptor("config\\plugins\\x", "b", "<plugin compatible='75'/>");  // same name, another plug-in
    BoxRecorder boxes;
    LogCapture log;
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    EXPECT_EQ(Names(*host.panels), (std::vector<std::string>{"a", "b", "c", "d", "e", "b"}));
    EXPECT_TRUE(log.Contains("Cannot load XPlugin " + f.install + "\\plugins\\broken.pmplugin. "));
    EXPECT_TRUE(boxes.boxes.empty());

    // A re-scan lists only what is new, and loads it.
    host.panels->LoadPlugins(host.pelmora());
    // Nothing was added since the start, so the paths already known are not reported again.
    EXPECT_TRUE(host.panels->Rescan(host.pelmora()).empty());
    std::string dll = f.Plugin("config\\plugins\\new", "new.dll");
    std::string added = f.Descriptor("config\\plugins\\new", "new", "<plugin compatible='75' path='new.dll' register='newpanel'/>");
    std::set<std::string> found = host.panels->Rescan(host.pelmora());
    EXPECT_EQ(found, (std::set<std::string>{added}));
    EXPECT_EQ(host.panels->GetPluginCount(), 7);
    // Six plug-ins were listed before, with the indexes 0 to 5, so the new one is appended and
    // loaded with 6.
    EXPECT_TRUE(HasMark(dll, "Load cookie=6"));
    EXPECT_TRUE(host.panels->FindClass("newpanel"));
}

// The limit lies between 60 and 61: "new61" is accepted silently, while "old60" and the descriptor
// without a value are asked about. Two starts in the same folders show that the answer is kept.
TEST(PanelsManager, AnOldPluginIsAskedForOnceAndANoSticksAcrossStarts)
{
    Folders f("manager-compatible");
    std::string dll = f.Plugin("install\\plugins", "old60.dll");
    f.Descriptor("install\\plugins", "new61", "<plugin compatible='61'/>");
    f.Descriptor("install\\plugins", "nocompat", "<plugin/>");
    f.Descriptor("install\\plugins", "old60", "<plugin compatible='60' path='old60.dll'/>");
    {
        BoxRecorder boxes;  // No to every question
        auto translator = MakeTranslator();
        Host host(MakeManager(f, translator.Get()), translator.Get());
        // The questions come while the manager is being created, before LoadPlugins is called.
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].text, Msg(338, "nocompat"));
        EXPECT_EQ(boxes.boxes[1].text, Msg(338, "old60"));
        for (const CMessageBoxRequest& b : boxes.boxes) {
            EXPECT_EQ(b.caption, "Pelmora");
            // The second button, No, is preselected, so pressing Enter does not let an old plug-in
            // in.
            EXPECT_EQ(b.type, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
        }
        // A refused plug-in stays in the list and keeps its index; it is only marked as disabled.
        EXPECT_EQ(Names(*host.panels), (std::vector<std::string>{"new61", "nocompat", "old60"}));
        EXPECT_TRUE(host.panels->GetPlugin(0)->IsEnabled());
        EXPECT_FALSE(host.panels->GetPlugin(1)->IsEnabled());
        EXPECT_FALSE(host.panels->GetPlugin(2)->IsEnabled());
    }  // Unload writes the list
    // Each line is the plug-in's name, a dot and its compatibility value, which is 0 where the
    // descriptor gives none.
    EXPECT_EQ(pmtest::ReadText(f.config + "\\plugins.disabled"), "nocompat.0\r\nold60.60\r\n");

    BoxRecorder boxes;
    LogCapture log;
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    // The saved list is read at this start and settles both plug-ins, so no question is asked
    // again.
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(host.panels->GetPlugin(1)->IsEnabled());
    EXPECT_FALSE(host.panels->GetPlugin(2)->IsEnabled());
    host.panels->LoadPlugins(host.pelmora());
    EXPECT_TRUE(log.Contains("Panel old60.pmplugin is disabled"));
    // Disabled means that the DLL is not even attached.
    EXPECT_TRUE(Marks(dll).empty());
}

// A plug-in disabled by the saved list keeps its place, so when it is enabled later it is loaded
// with the index it would have had from the start.
TEST(PanelsManager, EnablingADisabledPluginLoadsItAtOnceWithItsIndex)
{
    Folders f("manager-enable");
    std::string dll = f.Plugin("install\\plugins", "late.dll");
    f.Descriptor("install\\plugins", "early", "<plugin compatible='75'/>");
    f.Descriptor("install\\plugins", "late", "<plugin compatible='75' path='late.dll' register='latepanel'/>");
    // Written before the manager is created, because that is when the list is read. Plain line
    // feeds are accepted too, though the manager itself writes CR LF.
    pmtest::WriteText(f.config + "\\plugins.disabled", "late.75\n");
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    host.panels->LoadPlugins(host.pelmora());
    EXPECT_TRUE(Marks(dll).empty());

    // An unknown name gives an empty result, the same as a call that had nothing to load.
    EXPECT_FALSE(host.panels->EnablePlugin(host.pelmora(), "nosuchplugin", true));
    // The name is compared without regard to case. The wrapper comes back only when the call
    // turned a disabled plug-in on.
    CPluginWrapperPtr late = host.panels->EnablePlugin(host.pelmora(), "LATE", true);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->GetName(), "late");
    EXPECT_TRUE(HasMark(dll, "Load cookie=1"));
    EXPECT_TRUE(host.panels->FindClass("latepanel"));
    // Enabling an enabled plug-in, or disabling, returns nothing and only sets the flag.
    EXPECT_FALSE(host.panels->EnablePlugin(host.pelmora(), "late", true));
    EXPECT_FALSE(host.panels->EnablePlugin(host.pelmora(), "late", false));
    EXPECT_FALSE(late->IsEnabled());
}

// The manager notes a class in the marker file before creating it and removes it when the creation
// returns. A process that ends in between leaves the name behind, and the next start asks before
// it tries that class again.
TEST(PanelsManager, AProcessEndingInCreateLeavesTheCrashMarkerAndTheNextStartAsks)
{
    Folders f("manager-crash");
    std::string dll = f.Plugin("install\\plugins", "tests.dll");
    f.Descriptor("install\\plugins", "tests", kPlugin);
    std::string temp = f.root + "\\temp";
    createDirectories(temp);
    {
        TempFolder t(temp);
        // The creation runs in the driver program, since it would otherwise end the test process
        // itself.
        pmtest::ProcessResult r = pmtest::Run("\"" + pmtest::TestBinDir() + "\\pmpanels_driver.exe\" \"" + f.install +
                                              "\" \"" + f.config + "\" crashpanel", 60000);
        // The driver's own codes are 0, 1 and 2, so 3 proves that the process ended inside the
        // panel's creation.
        EXPECT_EQ(r.exitCode, 3u) << r.output;
    }
    EXPECT_EQ(pmtest::ReadText(temp + "\\pelmora.crash"), "crashpanel\r\n");
    EXPECT_TRUE(HasMark(dll, "Create crashpanel cookie=101"));

    // Set before the manager is created, so that it finds the marker left by the driver.
    TempFolder t(temp);
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    host.panels->LoadPlugins(host.pelmora());
    EXPECT_EQ(host.panels->GetCrashList(), (std::set<std::string>{"crashpanel"}));
    OwnerWindow owner;
    {
        BoxRecorder boxes;  // No, the preselected answer
        ECreateOutcome outcome = kCreated;
        EXPECT_FALSE(host.panels->CreatePanelEx(owner.hwnd, host.pelmora(), host.parent(), "crashpanel", nullptr,
                                                nullptr, &outcome));
        // Refused tells the caller that the user said No, as opposed to a creation that was tried
        // and failed.
        EXPECT_EQ(outcome, kRefused);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, Msg(57, "Crash Panel"));
        EXPECT_EQ(boxes.boxes[0].caption, "Pelmora");
        EXPECT_EQ(boxes.boxes[0].type, UINT(MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2));
        EXPECT_EQ(boxes.boxes[0].owner, owner.hwnd);
        // A No leaves the class in the marker, so later starts will ask again.
        EXPECT_EQ(pmtest::ReadText(temp + "\\pelmora.crash"), "crashpanel\r\n");
    }
    // A creation that returns clears the class from the marker.
    pmtest::WriteText(temp + "\\pelmora.crash", "crashpanel\nokpanel\n");
    Host second(MakeManager(f, translator.Get()), translator.Get());
    second.panels->LoadPlugins(second.pelmora());
    BoxRecorder boxes;
    // The question about "okpanel" has to be answered with Yes, or the creation that clears the
    // name would never run.
    boxes.defaultAnswer = IDYES;
    EXPECT_TRUE(second.panels->CreatePanel(owner.hwnd, second.pelmora(), second.parent(), "okpanel"));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Only the class that was created is removed; "crashpanel" keeps its entry.
    EXPECT_EQ(pmtest::ReadText(temp + "\\pelmora.crash"), "crashpanel\r\n");
}

// The safe mode question comes first, and a No ends the matter: the third row is in the crash list
// but still shows one box. Only after a Yes does the crash question follow, and it needs a Yes of
// its own.
TEST(PanelsManager, SafeModeAsksBeforeEveryCreationAndThenTheCrashQuestion)
{
    struct Case {
        int safeAnswer;
        bool inCrashList;
        int crashAnswer;
        size_t boxes;
        bool created;
    } cases[] = {
        {IDNO, false, IDNO, 1, false},
        {IDYES, false, IDNO, 1, true},
        {IDNO, true, IDNO, 1, false},
        {IDYES, true, IDNO, 2, false},
        {IDYES, true, IDYES, 2, true},
    };
    Folders f("manager-safemode");
    f.Plugin("install\\plugins", "tests.dll");
    f.Descriptor("install\\plugins", "tests", kPlugin);
    auto translator = MakeTranslator();
    // The last argument of MakeManager turns safe mode on.
    Host host(MakeManager(f, translator.Get(), true), translator.Get());
    host.panels->LoadPlugins(host.pelmora());
    EXPECT_TRUE(host.panels->IsSafeMode());
    OwnerWindow owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        // All rows share one manager, and a successful creation takes the class off the crash
        // list, so each row sets the state it needs.
        if (c.inCrashList) host.panels->AddToCrashList("okpanel");
        else host.panels->RemoveFromCrashList("okpanel");
        BoxRecorder boxes;
        // The answers are used up in the order of the questions; where only one box appears, the
        // second answer is left over.
        boxes.answers = {c.safeAnswer, c.crashAnswer};
        CPanelWrapperPtr panel = host.panels->CreatePanel(owner.hwnd, host.pelmora(), host.parent(), "okpanel");
        EXPECT_EQ(bool(panel), c.created);
        ASSERT_EQ(boxes.boxes.size(), c.boxes);
        EXPECT_EQ(boxes.boxes[0].caption, "SafeMode");
        // No button is preselected by a flag here, unlike the crash question, which defaults to
        // No.
        EXPECT_EQ(boxes.boxes[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(boxes.boxes[0].text, Msg(56, "OK Panel"));
        if (c.boxes == 2) {
            EXPECT_EQ(boxes.boxes[1].text, Msg(57, "OK Panel"));
        }
    }
}

// Four requests give the cookies 101, 102, none and 103. A number is taken once the class has been
// found, and one used by a failed creation is not given out again.
TEST(PanelsManager, PanelCookiesCountFrom101WhateverTheClassAndOutcome)
{
    Folders f("manager-cookies");
    std::string dll = f.Plugin("install\\plugins", "tests.dll");
    f.Descriptor("install\\plugins", "tests", kPlugin);
    BoxRecorder boxes;
    auto translator = MakeTranslator();
    Host host(MakeManager(f, translator.Get()), translator.Get());
    host.panels->LoadPlugins(host.pelmora());
    OwnerWindow owner;
    auto create = [&](const char* cls) {
        return host.panels->CreatePanel(owner.hwnd, host.pelmora(), host.parent(), cls);
    };
    CPanelWrapperPtr first = create("okpanel");
    EXPECT_FALSE(create("efailpanel"));     // uses 102
    EXPECT_FALSE(create("nosuchclass"));    // no class: no cookie
    CPanelWrapperPtr third = create("otherpanel");
    ASSERT_TRUE(first);
    ASSERT_TRUE(third);
    EXPECT_EQ(first->GetCookie(), 101);
    EXPECT_EQ(third->GetCookie(), 103);
    EXPECT_TRUE(HasMark(dll, "Create efailpanel cookie=102"));
    // Asking for the next number shows that nothing beyond 103 has been used.
    EXPECT_EQ(host.panels->NextCookie(), 104);
    // Neither the panel that refused nor the unknown class brings up a message box.
    EXPECT_TRUE(boxes.boxes.empty());
}
