// The command manager over commands documents: reading and merging, routing to
// targets, real menus and toolbars under Wine.
#include <gtest/gtest.h>
#include <pmutils/Log.h>
#include <algorithm>
#include <sstream>
#include "CommandManager.h"
#include "fakes.h"
#include "manager_support.h"
#include "pmtest.h"

namespace {

using Journal = std::vector<std::string>;

// Reads the item by position, since separators and submenu entries have no command id to look them
// up by. The buffer starts zeroed, so an item without text yields an empty string. Texts longer
// than 255 characters would be cut.
std::string MenuText(HMENU menu, int position)
{
    char text[256] = {0};
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

// Gives the raw MFS_ bits of one item. Callers must mask them before comparing, because other bits
// such as the highlight share the value. The structure starts zeroed, so a position that does not
// exist reads as 0, which looks the same as an enabled, unchecked item.
UINT MenuState(HMENU menu, int position)
{
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_FTYPE;
    GetMenuItemInfoA(menu, position, TRUE, &info);
    return info.fState;
}

// The type flag is the evidence used here, not an empty text or a missing id, because an ordinary
// item could have either.
bool IsSeparator(HMENU menu, int position)
{
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, position, TRUE, &info);
    return (info.fType & MFT_SEPARATOR) != 0;
}

// The configuration's and a plug-in's documents, read in that order.
class CommandDocuments : public ::testing::Test {
protected:
    // The order of the two loads matters to the tests: ids, image offsets and the winner among
    // equal names all follow from it. The log is redirected only while the documents are read, so
    // the file holds just the messages of loading. Each document gets its own error stream, which
    // lets a test tell which of the two caused a message.
    void SetUp() override
    {
        manager = CCommandManagerImpl::Create();
        ASSERT_NE(manager, nullptr);
        logFile = pmtest::ScratchDir("log") + "\\commands.log";
        CLog::redirect(logFile);
        const std::string scratch = pmtest::ScratchDir("documents");
        // The XML comes from the fixture directory, but the path handed to the manager lies in the
        // scratch directory. Relative strip modules are therefore resolved from there.
        ASSERT_TRUE(LoadDocument(*manager, pmtest::Fixture("commands\\config.xml"), scratch + "\\pelmora.xml",
                                 &configErrors));
        ASSERT_TRUE(LoadDocument(*manager, pmtest::Fixture("commands\\plugin.pmplugin"),
                                 scratch + "\\sample.pmplugin", &pluginErrors));
        CLog::reset();
    }
    // Runs before the members of a derived fixture are destroyed, so targets that are still
    // registered are alive when the manager goes. The null check covers a SetUp that stopped at
    // its first assertion.
    void TearDown() override
    {
        if (manager)
            manager->Release();
    }
    // Drops the result code, so an unknown name shows up as -1, the value GetCommandId writes on
    // failure. The initial 0 would remain only if nothing were written at all.
    int Id(const char* name)
    {
        INT id = 0;
        manager->GetCommandId(Bstr(name), &id);
        return id;
    }
    CCommandManagerImpl* manager = nullptr;
    std::ostringstream configErrors, pluginErrors;
    std::string logFile;
};

// One counter runs across both documents: the configuration takes 50001 to 50006 and the plug-in
// goes on with 50007 to 50009. Entries that are refused must not use up a number, or every later
// expectation here would shift.
TEST_F(CommandDocuments, IdsCountFrom50001InReadingOrder)
{
    EXPECT_EQ(Id("options"), 50001);
    EXPECT_EQ(Id("close"), 50002);  // trimmed name
    EXPECT_EQ(Id("tile.moveup"), 50003);
    EXPECT_EQ(Id("tile.movedown"), 50004);
    EXPECT_EQ(Id("group.showtitle"), 50005);  // rejected entries took no id
    EXPECT_EQ(Id("showtitle"), 50006);
    EXPECT_EQ(Id("sample.refresh"), 50008);  // the plug-in's "Close" is 50007
    EXPECT_EQ(Id("sample.about"), 50009);
    EXPECT_EQ(Id("SAMPLE.About"), 50009);
    // Starting from 7 proves that a failed lookup overwrites the output with -1 and does not leave
    // the caller's value in place.
    INT id = 7;
    EXPECT_EQ(manager->GetCommandId(Bstr("nothing"), &id), E_FAIL);
    EXPECT_EQ(id, -1);
}

// An equal name in a later document is not an error, unlike a repetition within one document. The
// later command still gets an id and can be reached by it, but lookups by name stay with the
// earlier one.
TEST_F(CommandDocuments, TheFirstDocumentWinsOnEqualNames)
{
    // "Close" of the plug-in exists by id, but the name keeps finding the
    // configuration's command and its caption.
    EXPECT_EQ(Id("CLOSE"), 50002);
    EXPECT_EQ(Name(*manager, 50002), "Close it");
    EXPECT_EQ(Name(*manager, 50007), "Plug-in close");
    // The plug-in's accelerator for close is dropped: the first one wins.
    ASSERT_EQ(manager->Data().Accelerators().size(), 4u);
    // Accelerators keep reading order: three from the configuration, then the plug-in's remaining
    // one.
    EXPECT_EQ(manager->Data().Accelerators()[0].key, "ctrl+alt+shift+F11");
    EXPECT_EQ(manager->Data().Accelerators()[1].key, "ctrl+alt+shift+F10");
    // The list holds keys as written, without parsing them. This entry is the one with
    // "ctrl+nokey", which is turned down only when hot keys are registered, so four stored
    // accelerators lead to three registered keys.
    EXPECT_EQ(manager->Data().Accelerators()[2].id, Id("tile.moveup"));
    EXPECT_EQ(manager->Data().Accelerators()[3].key, "win+Num +");
    // A menu of the same name read later stays behind the first one.
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), Bstr("tp")), S_OK);
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    DestroyMenu(menu);
    // Toolbars are found in any case, the first of a name winning.
    ASSERT_NE(manager->Data().GetToolbar("main"), nullptr);
    // In a toolbar's list of ids, -1 stands for a separator.
    EXPECT_EQ(*manager->Data().GetToolbar("main"), (std::vector<int>{50001, -1, 50002}));
}

TEST_F(CommandDocuments, CaptionsGroupsAndImages)
{
    EXPECT_EQ(Name(*manager, 50001), "options");  // no caption: the name
    EXPECT_EQ(Name(*manager, 50005), "group.showtitle");
    BSTR untouched = nullptr;
    // 49999 lies just below the first id. The name pointer must stay null on failure, since a
    // caller would otherwise free a string it never received.
    EXPECT_EQ(manager->GetCommandName(49999, &untouched), E_FAIL);
    EXPECT_EQ(untouched, nullptr);

    const CCommandData& data = manager->Data();
    // Group numbers are compared with each other and with FindGroupId, not with constants, because
    // only their identity matters. "TILE" shows that group names are found in any case.
    EXPECT_EQ(data.GetCommand(50001)->group, data.GetCommand(50002)->group);
    EXPECT_EQ(data.GetCommand(50001)->group, data.FindGroupId("main"));
    EXPECT_EQ(data.GetCommand(50003)->group, data.FindGroupId("TILE"));
    EXPECT_EQ(data.GetCommand(50005)->group, data.FindGroupId("group"));
    EXPECT_EQ(data.GetCommand(50008)->group, data.FindGroupId("sample"));

    // The configuration's strip (3 images) starts at 0, the plug-in's, found
    // beside its document, at 3.
    EXPECT_EQ(ImageList_GetImageCount(data.ImageList()), 6);
    EXPECT_EQ(data.GetImage(50001), 0);
    EXPECT_EQ(data.GetImage(50002), 1);
    // An iimage value is taken as it stands. 7 is accepted although the shared list holds only 6
    // images, so the index is not checked against the size of the list.
    EXPECT_EQ(data.GetImage(50003), 7);   // iimage
    EXPECT_EQ(data.GetImage(50004), -1);  // neither
    // The second strip begins at 3, the number of images already in the list, so its image 2
    // becomes 3 + 2 = 5.
    EXPECT_EQ(data.GetImage(50008), 5);   // image 2 of the second strip
    EXPECT_EQ(data.GetImage(50009), 1);   // iimage, not moved by the offset
    INT image = 0;
    EXPECT_EQ(manager->GetCommandImage(Bstr("Close"), &image), S_OK);
    EXPECT_EQ(image, 1);
    // A command that exists but has no image fails in the same way as an unknown one, and the
    // output is set to -1.
    EXPECT_EQ(manager->GetCommandImage(Bstr("tile.movedown"), &image), E_FAIL);
    EXPECT_EQ(image, -1);
    EXPECT_EQ(manager->GetToolbarOffset(Bstr(",301"), &image), S_OK);
    EXPECT_EQ(image, 0);
    // The same bitmap number 301 gives 3 here and 0 above: a strip is identified by its module
    // text together with the number, not by the number alone.
    EXPECT_EQ(manager->GetToolbarOffset(Bstr("..\\..\\..\\bin\\commands_manager_test.exe,301"), &image), S_OK);
    EXPECT_EQ(image, 3);
    // Unlike GetCommandImage, a failed GetToolbarOffset leaves the output untouched, which the
    // preset 42 makes visible.
    image = 42;
    EXPECT_EQ(manager->GetToolbarOffset(Bstr(",302"), &image), E_FAIL);
    EXPECT_EQ(image, 42);

    // The bitmap handle travels through an INT and is widened through INT_PTR before it becomes a
    // handle again. The caller owns this bitmap and deletes it below.
    INT bitmap = 0;
    ASSERT_EQ(manager->GetImages(&bitmap), S_OK);
    BITMAP bm = {};
    ASSERT_TRUE(GetObject(reinterpret_cast<HBITMAP>(INT_PTR(bitmap)), sizeof bm, &bm));
    // The images stand side by side in one row: six of 16 pixels each make a width of 96.
    EXPECT_EQ(bm.bmWidth, 16 * 6);
    EXPECT_EQ(bm.bmHeight, 15);
    DeleteObject(reinterpret_cast<HBITMAP>(INT_PTR(bitmap)));
}

TEST_F(CommandDocuments, MalformedEntriesAreSkippedWithALogLine)
{
    // The messages are written to the stream without separators, so this single comparison checks
    // their number, their kind and their order together.
    EXPECT_EQ(configErrors.str(),
              "Invalid command name"     // no name
              "Invalid command name"     // blanks only
              "Invalid command name"     // "OPTIONS" again in the same document
              "Invalid command name"     // accelerator of an unknown command
              "Invalid key");            // empty key
    EXPECT_EQ(pluginErrors.str(), "Invalid command name");  // "sample.refresh" twice
    // The log tells more than the stream: it also quotes the offending name, which the stream
    // leaves out.
    const std::string log = pmtest::ReadText(logFile);
    EXPECT_NE(log.find("CommandManager.cpp"), std::string::npos) << log;
    EXPECT_NE(log.find("Invalid command name \"OPTIONS\" in "), std::string::npos) << log;
    EXPECT_NE(log.find("Invalid command name \"sample.refresh\" in "), std::string::npos) << log;
    EXPECT_NE(log.find("Invalid key \"showtitle\""), std::string::npos) << log;
    // Without a stream, reading still goes on.
    EXPECT_TRUE(LoadDocument(*manager, pmtest::Fixture("commands\\config.xml"), "x.xml", nullptr));
}

// A null root and a document without menus or toolbars must leave the manager usable. The first
// Load takes no id, so "a" still becomes 50001.
TEST(CommandDocumentsEdge, MissingSectionsAndBrokenAttributesAreHarmless)
{
    CCommandManagerImpl* manager = CCommandManagerImpl::Create();
    manager->Load("x.xml", nullptr, nullptr);
    const std::string path = pmtest::ScratchDir("edge") + "\\doc.xml";
    ASSERT_TRUE(pmtest::WriteText(path, "<root><commands images=\"nocomma\" imagesMask=\"bad\">"
                                        "<c name=\"a\" image=\"x\"/><c name=\"b\" image=\"2\"/></commands></root>"));
    ASSERT_TRUE(LoadDocument(*manager, path, path, nullptr));
    // No strip: "image" counts from the start of the shared list; "x" reads as 0.
    EXPECT_EQ(manager->Data().GetImage(50001), 0);
    // Without a readable images attribute there is no strip and no offset, so image 2 stays 2 even
    // though the shared list is empty.
    EXPECT_EQ(manager->Data().GetImage(50002), 2);
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), Bstr("tp")), E_FAIL);
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    DestroyMenu(menu);
    // The name is unknown and the window handle is 0, and the call has to answer with an error
    // code.
    EXPECT_EQ(manager->SetupToolbar(0, Bstr("none")), E_FAIL);
    manager->Release();
}

// ---------------------------------------------------------------- routing

class Routing : public CommandDocuments {
protected:
    // All three targets write to this one journal, so the order of calls between different targets
    // can be compared. It is declared before them because members are built in declaration order
    // and each target is given a reference to it.
    Journal journal;
    RecordingTarget group{"group", journal}, panel{"panel", journal}, mainTarget{"main", journal};
};

// A dispatch makes two rounds. It first asks the targets for the state of the command, then offers
// them the command itself. Each round goes from group to panel to registered target and ends at
// the first one that handles it.
TEST_F(Routing, GroupTargetThenPanelTargetThenTheRegisteredTarget)
{
    INT cookie = 0;
    ASSERT_EQ(manager->RegisterCommandTarget(Bstr("main"), &mainTarget, &cookie), S_OK);
    // An entry in answers makes a target handle that key. Here only the registered target has one,
    // so both rounds run to the end and leave 3 + 3 journal lines.
    mainTarget.answers["options"] = TargetAnswer();

    // Nobody but the registered target handles "options".
    CLog::redirect(logFile);
    manager->DispatchCommand(&group, &panel, 50001);
    CLog::reset();
    EXPECT_EQ(journal, (Journal{"group:update:options", "panel:update:options", "main:update:options",
                                "group:do:options", "panel:do:options", "main:do:options"}));
    EXPECT_NE(pmtest::ReadText(logFile).find("DispatchCommand options"), std::string::npos);

    // The panel handles it: the registered target is not asked.
    journal.clear();
    panel.answers["options"] = TargetAnswer();
    // Now each round ends at the panel, which leaves 2 + 2 lines and none from the registered
    // target.
    manager->DispatchCommand(&group, &panel, 50001);
    EXPECT_EQ(journal, (Journal{"group:update:options", "panel:update:options", "group:do:options",
                                "panel:do:options"}));

    // Targets receive the caption; without targets only the registered one is asked.
    journal.clear();
    // The key is the caption "Close it", not the command name "close". A target that knew only the
    // name would never match.
    mainTarget.answers["Close it"] = TargetAnswer();
    manager->DispatchCommand(nullptr, nullptr, 50002);
    EXPECT_EQ(journal, (Journal{"main:update:Close it", "main:do:Close it"}));

    // A command of a group that has no target reaches nobody else.
    journal.clear();
    // The target registered for "main" is still in place, but this command belongs to the group
    // "tile", so it is not asked.
    manager->DispatchCommand(nullptr, nullptr, Id("tile.moveup"));
    EXPECT_TRUE(journal.empty());
    manager->UnregisterCommandTarget(cookie);
}

// 1234 is the id of no loaded command, so there is no name and no group to route by. The number
// itself goes to the panel through separate private calls, and neither the group target nor the
// registered one sees it.
TEST_F(Routing, PrivateIdsGoToThePanelTargetOnly)
{
    INT cookie = 0;
    manager->RegisterCommandTarget(Bstr("main"), &mainTarget, &cookie);
    panel.handlesPrivate = true;
    manager->DispatchCommand(&group, &panel, 1234);
    EXPECT_EQ(journal, (Journal{"panel:updateprivate:1234", "panel:private:1234"}));
    journal.clear();
    manager->DispatchCommand(&group, nullptr, 0);  // a cancelled menu
    EXPECT_TRUE(journal.empty());
    manager->UnregisterCommandTarget(cookie);
}

// Checks how the answers are written back. Only the low 16 bits of each BOOL change: VARIANT_TRUE
// is -1, so 0xABCD1234 becomes 0xABCDFFFF, and VARIANT_FALSE turns it into 0xABCD0000. Callers
// must therefore start from a clean value or look at the low half alone.
TEST_F(Routing, EnablingAndCheckingThroughTheAnswer)
{
    struct Case {
        VARIANT_BOOL enabled, checked;
        DWORD enabledOut, checkedOut;
        // Tells whether the command itself is expected to reach the target: a command reported as
        // disabled is asked about but never carried out.
        bool dispatched;
    } cases[] = {
        {VARIANT_TRUE, VARIANT_TRUE, 0xABCDFFFF, 0xABCDFFFF, true},
        {VARIANT_FALSE, VARIANT_FALSE, 0xABCD0000, 0xABCD0000, false},
        {VARIANT_BOOL(1), VARIANT_BOOL(1), 0xABCD0000, 0xABCD0000, false},  // 1 is not true
    };
    for (const Case& c : cases) {
        TargetAnswer a;
        a.update = true;
        a.enabled = c.enabled;
        a.checked = c.checked;
        group.answers["options"] = a;
        BOOL enabled = BOOL(0xABCD1234), checked = BOOL(0xABCD1234);
        EXPECT_EQ(manager->DispatchCommandUpdate(&enabled, &checked, &group, nullptr, 50001), S_OK);
        EXPECT_EQ(DWORD(enabled), c.enabledOut);
        EXPECT_EQ(DWORD(checked), c.checkedOut);
        journal.clear();
        manager->DispatchCommand(&group, nullptr, 50001);
        // Counting the lines also catches a command that is delivered twice.
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "group:do:options"), c.dispatched ? 1 : 0);
    }
    // A script answers through IDispatch.
    TargetAnswer script;
    // With byName set the target answers the way a script object does. The outputs must be the
    // same as for a direct answer.
    script.byName = true;
    script.enabled = VARIANT_FALSE;
    script.checked = VARIANT_TRUE;
    group.answers["options"] = script;
    // Both start at 0, so the untouched upper halves stay zero and the results compare as plain 0
    // and 0xFFFF.
    BOOL scriptEnabled = 0, scriptChecked = 0;
    manager->DispatchCommandUpdate(&scriptEnabled, &scriptChecked, &group, nullptr, 50001);
    EXPECT_EQ(scriptEnabled, BOOL(0));
    EXPECT_EQ(scriptChecked, BOOL(0xFFFF));

    // Nobody answers: enabled and unchecked.
    BOOL enabled = 0, checked = 5;
    // 777 is no known command and there are no targets, so the defaults must be written over both
    // starting values, 0 and 5.
    manager->DispatchCommandUpdate(&enabled, &checked, nullptr, nullptr, 777);
    EXPECT_EQ(enabled, BOOL(0xFFFF));
    EXPECT_EQ(checked, BOOL(0));
    EXPECT_EQ(manager->DispatchCommandUpdate(nullptr, &checked, nullptr, nullptr, 777), E_POINTER);
}

// A group holds at most one target. The manager takes a reference when it accepts one and gives it
// back when that registration is removed, which the counts make visible: a target starts at 1 and
// rises to 2.
TEST_F(Routing, RegisteredTargetsAreHeldAndOnlyTheirOwnCookieRemovesThem)
{
    RecordingTarget second{"second", journal};
    INT first = 0, other = 0;
    manager->RegisterCommandTarget(Bstr("main"), &mainTarget, &first);
    EXPECT_EQ(mainTarget.refs, 2);  // held while registered
    manager->RegisterCommandTarget(Bstr("MAIN"), &second, &other);
    EXPECT_EQ(second.refs, 1);      // ignored: the first target stays
    // The ignored registration still gets a cookie, and it has to differ from the first. If both
    // were equal, the second owner would remove the first owner's target when it unregisters.
    EXPECT_NE(first, other);
    EXPECT_EQ(first, manager->Data().FindGroupId("main"));

    // Unregistering the ignored registration leaves the first one in place.
    manager->UnregisterCommandTarget(other);
    mainTarget.answers["options"] = TargetAnswer();
    second.answers["options"] = TargetAnswer();
    manager->DispatchCommand(nullptr, nullptr, 50001);
    EXPECT_EQ(journal, (Journal{"main:update:options", "main:do:options"}));

    manager->UnregisterCommandTarget(first);
    EXPECT_EQ(mainTarget.refs, 1);
    journal.clear();
    manager->DispatchCommand(nullptr, nullptr, 50001);
    // The group still exists after its target is gone, but nobody is left to answer for it.
    EXPECT_TRUE(journal.empty());

    // A new group gets a number of its own; the registration's cookie is it.
    INT cookie = 0;
    manager->RegisterCommandTarget(Bstr("newgroup"), &second, &cookie);
    EXPECT_EQ(cookie, manager->Data().FindGroupId("newgroup"));
    // Lets go of the remaining targets without needing their cookies, so the count falls back to
    // 1.
    manager->ReleaseTargets();
    EXPECT_EQ(second.refs, 1);
}

// ---------------------------------------------------------------- menus

TEST_F(Routing, MenusAreBuiltFromTheDocument)
{
    HMENU menu = CreatePopupMenu();
    ASSERT_EQ(manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), Bstr("tp")), S_OK);
    ASSERT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetMenuItemID(menu, 0), 50001u);
    EXPECT_EQ(MenuText(menu, 0), "options");
    EXPECT_TRUE(IsSeparator(menu, 1));
    // GetMenuItemID gives -1 for an entry that opens a submenu, so such entries are recognised by
    // their text and by GetSubMenu.
    EXPECT_EQ(GetMenuItemID(menu, 2), UINT(-1));
    EXPECT_EQ(MenuText(menu, 2), "move");
    EXPECT_EQ(MenuText(menu, 3), "Close it");
    HMENU move = GetSubMenu(menu, 2);
    ASSERT_NE(move, nullptr);
    ASSERT_EQ(GetMenuItemCount(move), 3);
    EXPECT_EQ(GetMenuItemID(move, 0), 50003u);
    EXPECT_EQ(GetMenuItemID(move, 1), 50004u);
    HMENU deeper = GetSubMenu(move, 2);
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(MenuText(move, 2), "deeper");
    ASSERT_EQ(GetMenuItemCount(deeper), 1);
    EXPECT_EQ(GetMenuItemID(deeper, 0), 50002u);

    // A second menu appends after the first.
    ASSERT_EQ(manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), Bstr("sample")), S_OK);
    // The four entries of "tp" and the three of "sample" make seven, so the first appended one
    // stands at position 4.
    EXPECT_EQ(GetMenuItemCount(menu), 7);
    EXPECT_EQ(GetMenuItemID(menu, 4), 50008u);
    EXPECT_EQ(manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), Bstr("Sample")), E_FAIL);  // case matters
    DestroyMenu(menu);
}

TEST_F(Routing, MenuUpdatesReachEveryItemByPosition)
{
    // "Close it" stands twice at the top and once in a submenu.
    HMENU menu = CreatePopupMenu();
    manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), Bstr("tp"));
    manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), Bstr("sample"));
    TargetAnswer disabledChecked;
    disabledChecked.update = true;
    disabledChecked.enabled = VARIANT_FALSE;
    disabledChecked.checked = VARIANT_TRUE;
    group.answers["Close it"] = disabledChecked;
    TargetAnswer checked;
    checked.update = true;
    checked.checked = VARIANT_TRUE;
    panel.answers["options"] = checked;

    manager->UpdateMenu(&group, &panel, reinterpret_cast<wireHMENU>(menu));
    HMENU deeper = GetSubMenu(GetSubMenu(menu, 2), 2);
    // "Close it" has the same id in all three places. Looking it up by command would find only one
    // of them, so the items are named by menu and position.
    for (auto item : {std::make_pair(menu, 3), std::make_pair(menu, 5), std::make_pair(deeper, 0)}) {
        EXPECT_TRUE(MenuState(item.first, item.second) & MFS_GRAYED) << item.second;
        EXPECT_TRUE(MenuState(item.first, item.second) & MFS_CHECKED) << item.second;
    }
    // "options" stands at positions 0 and 6. The group target has no answer for it, so the panel's
    // answer applies: checked but not greyed.
    EXPECT_EQ(MenuState(menu, 0) & (MFS_GRAYED | MFS_CHECKED), UINT(MFS_CHECKED));
    EXPECT_EQ(MenuState(menu, 6) & (MFS_GRAYED | MFS_CHECKED), UINT(MFS_CHECKED));
    EXPECT_EQ(MenuState(menu, 4) & (MFS_GRAYED | MFS_CHECKED), 0u);  // nobody answered

    // Removal: every copy goes, each from its own menu.
    TargetAnswer removed;
    removed.update = true;
    removed.remove = true;
    group.answers["Close it"] = removed;
    manager->UpdateMenu(&group, &panel, reinterpret_cast<wireHMENU>(menu));
    // Seven entries lose positions 3 and 5. The plug-in's first entry moves up to 3 and the second
    // "options" to 4. The submenu loses its only entry but stays in place, empty.
    ASSERT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuItemID(menu, 3), 50008u);
    EXPECT_EQ(GetMenuItemID(menu, 4), 50001u);
    EXPECT_EQ(GetMenuItemCount(deeper), 0);
    DestroyMenu(menu);
}

// Removing position n moves the next item into n. A walk that then steps on to n + 1 would pass
// over that neighbour and leave it in the menu.
TEST_F(Routing, NeighboursAskingForRemovalAreBothRemoved)
{
    HMENU menu = CreatePopupMenu();
    manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), Bstr("Group"));
    TargetAnswer removed;
    removed.update = true;
    removed.remove = true;
    group.answers["showtitle"] = removed;
    group.answers["tile.moveup"] = removed;
    manager->UpdateMenu(&group, nullptr, reinterpret_cast<wireHMENU>(menu));
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(menu, 0), UINT(Id("group.showtitle")));
    EXPECT_EQ(GetMenuItemID(menu, 1), UINT(Id("tile.movedown")));
    DestroyMenu(menu);
}

TEST_F(Routing, MenuImageTable)
{
    HMENU menu = CreatePopupMenu();
    manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), Bstr("tp"));
    // Ids 77 and 78 belong to no command, so their images can only come from the panel target. It
    // knows one for 77 alone, and 78 must not appear in the table.
    AppendMenuA(menu, MF_STRING, 77, "private");
    AppendMenuA(menu, MF_STRING, 78, "private without image");
    panel.privateImages[77] = 4;
    CMenuImageTable table;
    BuildMenuImageTable(table, manager, &panel, menu);
    // Submenus first; commands without images and separators are left out.
    // "close" is shown as "Close it": its image is found by its id, at the top
    // and in the submenu alike.
    EXPECT_EQ(table, (CMenuImageTable{{50001u, 0}, {50003u, 7}, {50002u, 1}, {50002u, 1}, {77u, 4}}));
    DestroyMenu(menu);
}

// ---------------------------------------------------------------- toolbars

TEST_F(Routing, ToolbarsAreFilledAndUpdatedThroughTheTargets)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    // The toolbar window class exists only once the common controls have registered it, so this
    // has to come before the bar is created.
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    WNDCLASSA frameClass = {};
    frameClass.lpfnWndProc = DefWindowProcA;
    frameClass.hInstance = GetModuleHandleA(nullptr);
    frameClass.lpszClassName = "CommandsToolbarFrame";
    RegisterClassA(&frameClass);
    HWND frame = CreateWindowExA(0, frameClass.lpszClassName, "frame", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr,
                                 frameClass.hInstance, nullptr);
    ASSERT_NE(frame, nullptr) << GetLastError();
    HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS, 0, 0, 300, 30, frame,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(bar, nullptr) << GetLastError();
    // A toolbar made with CreateWindowEx must learn the size of TBBUTTON before the first button
    // is added, because it uses that size to tell versions of the structure apart.
    SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    const INT handle = INT(reinterpret_cast<INT_PTR>(bar));

    EXPECT_EQ(manager->SetupToolbar(handle, Bstr("MAIN")), S_OK);  // any case
    ASSERT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 3);
    TBBUTTON button = {};
    SendMessageA(bar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&button));
    EXPECT_EQ(button.idCommand, 50001);
    EXPECT_EQ(button.iBitmap, 0);
    SendMessageA(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&button));
    EXPECT_TRUE(button.fsStyle & TBSTYLE_SEP);
    SendMessageA(bar, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&button));
    EXPECT_EQ(button.idCommand, 50002);
    // The bar uses the manager's own image list, not a copy, so the list must outlive the bar. The
    // window is destroyed at the end of the test, and the manager goes later, in TearDown.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(bar, TB_GETIMAGELIST, 0, 0)), manager->Data().ImageList());

    TargetAnswer disabled;
    disabled.update = true;
    disabled.enabled = VARIANT_FALSE;
    group.answers["options"] = disabled;
    TargetAnswer checked;
    checked.update = true;
    checked.checked = VARIANT_TRUE;
    panel.answers["Close it"] = checked;
    // The two answers come from different targets: the group disables "options" and the panel
    // checks "Close it". Each button must get only its own state.
    EXPECT_EQ(manager->UpdateToolbar(&group, &panel, handle), S_OK);
    EXPECT_FALSE(SendMessageA(bar, TB_ISBUTTONENABLED, 50001, 0));
    EXPECT_FALSE(SendMessageA(bar, TB_ISBUTTONCHECKED, 50001, 0));
    EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONENABLED, 50002, 0));
    EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONCHECKED, 50002, 0));
    // The separator is asked as the private id -1.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "panel:updateprivate:-1"), journal.end());
    // Destroying the frame also destroys the bar, its child.
    DestroyWindow(frame);
}

}  // namespace
