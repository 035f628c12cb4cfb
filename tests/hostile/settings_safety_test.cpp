// The settings folder under faults: temporary files of a run that was ended
// during a save, damaged files kept aside, the file replaced in one step, a
// folder that cannot be written, and values of the settings kept within their
// bounds. Also the message loop when the platform fails to deliver a message.
#include <gtest/gtest.h>
#include "pmtest.h"
#include "GeneralSettings.h"
#include "GeneralSettingsTable.h"
#include "MessageLoop.h"
#include "SettingsFiles.h"
#include "ServicePtr.h"
#include "XmlNode.h"
#include <comkit/comkit.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/XML.h>

namespace {

using pmtest::SettingsDoc;

// Gives the bare names of the files that match, in the order glob returns them. A test that
// compares the result with a whole list, as the first one does, therefore checks the order as well
// as the content.
std::vector<std::string> Names(const std::string& pattern)
{
    std::vector<std::string> names;
    for (const std::string& f : glob(pattern)) names.push_back(getFileName(f));
    return names;
}

}  // namespace

TEST(SettingsFolder, StaleTemporaryFilesAreRemovedAndNothingElse)
{
    const std::string dir = pmtest::ScratchDir("stale");
    // The first three names must go: they start with pm and end in .tmp, in either case, and
    // pm.tmp shows that nothing is needed in between. other.tmp lacks the prefix and pm1.xml the
    // extension, so each near miss differs in one part only.
    for (const char* name : {"pm1A2.tmp", "PMFFFF.TMP", "pm.tmp", "other.tmp", "pm1.xml", "settings.xml"})
        pmtest::WriteText(dir + "\\" + name, "x");
    // DeleteFile refuses a read-only file, so the count of 3 is reached only if the removal copes
    // with the attribute.
    SetFileAttributesA((dir + "\\pm1A2.tmp").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(RemoveStaleTempFiles(dir), 3);
    EXPECT_EQ(Names(dir + "\\*"), (std::vector<std::string>{"other.tmp", "pm1.xml", "settings.xml"}));
    // The result counts the files removed, so a second run over the cleaned folder gives 0.
    EXPECT_EQ(RemoveStaleTempFiles(dir), 0);
}

TEST(SettingsFolder, ADamagedFileIsKeptAsideUnderADatedName)
{
    // The stamp goes in front of the last extension only. The backup keeps its .bak, so its
    // damaged copy cannot take the name of a copy of the main file.
    EXPECT_EQ(DamagedFileName("c:\\s\\settings.xml", "20261219-071500"), "c:\\s\\settings.damaged-20261219-071500.xml");
    EXPECT_EQ(DamagedFileName("c:\\s\\settings.bak.xml", "20261219-071500"),
              "c:\\s\\settings.bak.damaged-20261219-071500.xml");

    const std::string dir = pmtest::ScratchDir("aside");
    const std::string current = getSettingsFile(dir), backup = getSettingsBakFile(dir);
    // The text breaks off inside a tag and no backup is written, so no entry of the chain can be
    // loaded and the result is -1. Further down a clean first file gives 0.
    const std::string damaged = "<config><settings><item name=\"skin\" value=\"mine\"/><pelmora><panel class=\"tile\"";
    pmtest::WriteText(current, damaged);
    comkit::ComPtr<CXmlNodeFile> doc;
    // Each load gets a new document. ReleaseAndGetAddressOf lets go of the one before, so nothing
    // from a failed load is carried into the next.
    CreateXmlNodeFile(doc.ReleaseAndGetAddressOf());
    EXPECT_EQ(LoadSettingsChain(doc.Get(), {current, backup}), -1);
    std::vector<std::string> kept = glob(dir + "\\settings.damaged-*.xml");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(pmtest::ReadText(kept[0]), damaged);
    // The stamp comes from the clock, so only the length of the name can be compared, not its
    // digits.
    EXPECT_EQ(getFileName(kept[0]).size(), std::string("settings.damaged-20261219-071500.xml").size());

    // The same damage found again in the same second gets a name of its own.
    CreateXmlNodeFile(doc.ReleaseAndGetAddressOf());
    // This load finds damage again only because the first one left settings.xml in place: keeping
    // a file aside means copying it. A second copy under the same name would leave one file, and
    // the count below would fail.
    LoadSettingsChain(doc.Get(), {current, backup});
    EXPECT_GE(glob(dir + "\\settings.damaged-*.xml").size(), 2u);
    // A clean file and a missing one are never copied.
    const std::string clean = pmtest::ScratchDir("aside-clean");
    pmtest::WriteText(getSettingsFile(clean), SettingsDoc("a"));
    CreateXmlNodeFile(doc.ReleaseAndGetAddressOf());
    EXPECT_EQ(LoadSettingsChain(doc.Get(), {getSettingsFile(clean), getSettingsBakFile(clean)}), 0);
    EXPECT_TRUE(glob(clean + "\\*damaged*").empty());
}

TEST(SettingsFolder, TheSettingsFileIsReplacedInOneStepAndTheBackupOnlyByACleanFile)
{
    const std::string dir = pmtest::ScratchDir("commit-state");
    const std::string current = getSettingsFile(dir), backup = getSettingsBakFile(dir);
    // In the last two rows the content contradicts what the caller says about it, so the outcome
    // shows which of the two decides. "<config><told" is cut off, yet it becomes the backup
    // because the state passed is Clean.
    struct Case {
        const char* what;
        std::string current;
        SettingsFileState told;
        bool becomesBackup;
    } cases[] = {
        {"clean, read to find out", SettingsDoc("old"), SettingsFileState::Unknown, true},
        {"damaged, read to find out", "<config><sett", SettingsFileState::Unknown, false},
        // What the caller already read is not read again.
        {"told clean", "<config><told", SettingsFileState::Clean, true},
        {"told damaged", SettingsDoc("old"), SettingsFileState::Damaged, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A commit changes both files, so each case writes them afresh and does not depend on the
        // one before.
        pmtest::WriteText(backup, SettingsDoc("backup"));
        pmtest::WriteText(current, c.current);
        CXMLElement root("config", 1);
        root.push_elem("settings", 1)->push_elem("item")->push_attr("name", "new");
        std::string error;
        // An empty path means that the write failed, with the reason in error. The current file is
        // untouched until the commit takes the finished temporary file.
        const std::string temp = WriteSettingsTemp(root, dir, error);
        ASSERT_FALSE(temp.empty()) << error;
        EXPECT_EQ(getFileName(temp).compare(0, 2, "pm"), 0) << temp;
        ASSERT_TRUE(CommitSettingsFile(temp, dir, error, c.told)) << error;
        EXPECT_EQ(pmtest::ReadText(current), root.SaveToString(CXMLElement::XML_SAVE_INDENT));
        // Either the old text of the current file has moved to the backup unchanged, or the backup
        // is still the one written at the top of the loop.
        EXPECT_EQ(pmtest::ReadText(backup), c.becomesBackup ? c.current : SettingsDoc("backup"));
        EXPECT_TRUE(glob(dir + "\\pm*.tmp").empty());
    }
}

TEST(SettingsFolder, AFolderThatCannotBeWrittenIsToldOnceNamingTheFolder)
{
    const std::string dir = pmtest::ScratchDir("unwritable");
    EXPECT_TRUE(IsSettingsFolderWritable(dir));
    // The check for write access must leave nothing behind in the folder it tried.
    EXPECT_TRUE(glob(dir + "\\*").empty());
    const std::string blocked = dir + "\\blocked";
    // A plain file takes the name of the folder, so nothing can be created below it, whatever
    // rights the account has. The next path needs a machine without a drive Q.
    pmtest::WriteText(blocked, "a file where the folder should be");
    EXPECT_FALSE(IsSettingsFolderWritable(blocked));
    EXPECT_FALSE(IsSettingsFolderWritable("Q:\\no drive\\Pelmora"));

    std::vector<CMessageBoxRequest> boxes;
    SetMessageBoxHandler([&](CMessageBoxRequest& r) {
        // The request is copied because the handler gets only a reference, while the checks read
        // it after the call has ended.
        boxes.push_back(r);
        return IDOK;
    });
    // True means that the user was told now. The repeated call returns false and adds no second
    // box, which the count of 1 below confirms.
    EXPECT_TRUE(TellSettingsFolderUnwritable(blocked, blocked + "\\settings.xml", "reason", nullptr));
    EXPECT_FALSE(TellSettingsFolderUnwritable(blocked, blocked + "\\settings.xml", "reason", nullptr));
    // The handler holds a reference to the local vector. It is taken out before the ASSERT, which
    // can leave the test early and would otherwise leave the handler with a dead reference.
    SetMessageBoxHandler(MessageBoxHandler());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(blocked), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Pelmora");
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, UINT(MB_ICONWARNING));
}

TEST(SettingsFolder, FoldersOfAnyDepthAreMadeOrRefusedWithoutRecursion)
{
    const std::string dir = pmtest::ScratchDir("depth");
    std::string deep = dir;
    for (int i = 0; i < 20; ++i) deep += "\\d";
    EXPECT_TRUE(createDirectories(deep));
    EXPECT_TRUE(directoryExists(deep));
    // 15,000 levels: far beyond what the platform allows, refused cleanly.
    std::string hostile = dir;
    // This adds 30,000 characters. Code that called itself once for each level would go 15,000
    // calls deep here before it could refuse.
    for (int i = 0; i < 15000; ++i) hostile += "\\x";
    EXPECT_FALSE(createDirectories(hostile));
    // An equal length shows that the long path comes back whole and is not cut to a fixed buffer.
    // The next line shows that resolving a path does not create it.
    EXPECT_EQ(resolveSettingsPath(hostile).size(), hostile.size());
    EXPECT_FALSE(directoryExists(resolveSettingsPath(dir + "\\not made")));
    EXPECT_FALSE(createDirectories("Q:\\no drive\\x"));
}

TEST(SettingsValues, AnimationTimesAreBoundWhereverTheyComeFrom)
{
    const char* keys[] = {"autohideAnimationSpeed", "detailsAnimationSpeed", "groupAnimationSpeed",
                          "alertAnimationSpeed"};
    // The keys and these parameters name the same four settings. Each key is stored with the same
    // value, so the two lists need not line up.
    const EGlobalParam params[] = {AUTOHIDE_ANIMATION_SPEED, DETAILS_ANIMATION_SPEED, GROUP_ANIMATION_SPEED,
                                   ALERT_ANIMATION_SPEED};
    // Values are held within 0 to 2000: 2001 reads as 2000 and -1 as 0. The largest and the
    // smallest int show that the bounds hold at the ends of the type, where any arithmetic before
    // the comparison could overflow.
    const struct {
        const char* stored;
        int read;
    } cases[] = {
        {"300", 300}, {"0", 0}, {"2000", 2000}, {"2001", 2000}, {"2147483647", 2000}, {"-1", 0}, {"-2147483648", 0},
    };
    const std::string dir = pmtest::ScratchDir("animation");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string text = "<config><settings>";
        for (const char* key : keys) text += std::string("<item name=\"") + key + "\" value=\"" + c.stored + "\"/>";
        text += "<item name=\"alertDuration\" value=\"" + std::string(c.stored) + "\"/></settings></config>";
        pmtest::WriteText(dir + "\\s.xml", text);
        pm::CXmlNodePtr user;
        std::string error;
        ASSERT_TRUE(OpenXmlNode(user.Out(), dir + "\\s.xml", error)) << error;
        comkit::ComPtr<CGeneralSettingsImpl> settings;
        ASSERT_HRESULT_SUCCEEDED(CreateGeneralSettings(settings.ReleaseAndGetAddressOf()));
        settings->Load(nullptr, user.GetNode("settings/").get());
        for (EGlobalParam p : params) {
            // -7 lies outside the range, so a GetInt that leaves the variable alone cannot pass
            // for a right answer.
            int value = -7;
            settings->GetInt(p, &value);
            EXPECT_EQ(value, c.read) << p;
            // Values written later are bound the same way.
            settings->SetInt(p, atoi(c.stored));
            settings->GetInt(p, &value);
            EXPECT_EQ(value, c.read) << p;
        }
        // Not an animation time: kept as it is.
        int duration = 0;
        settings->GetInt(ALERT_DURATION, &duration);
        // The duration goes through the same file and the same load, yet 2147483647 comes back as
        // it was stored: the bounds belong to the four parameters, not to every int.
        EXPECT_EQ(duration, atoi(c.stored));
    }
}

namespace {

// A GetMessage that fails a number of times before it answers the real one.
int g_failuresLeft = 0;
unsigned g_calls = 0;
// Has the signature of GetMessage, so RunMessageLoop can take it as its source. GetMessage returns
// -1 for an error and 0 for WM_QUIT; a loop that only tests for nonzero would go on to dispatch a
// message that was never filled in.
BOOL WINAPI FailingGetMessage(LPMSG msg, HWND window, UINT first, UINT last)
{
    ++g_calls;
    if (g_failuresLeft > 0) {
        --g_failuresLeft;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    return GetMessageA(msg, window, first, last);
}

UINT g_dispatched = 0;
LRESULT CALLBACK CountingProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    // Only the posted test message is counted. The messages that come with creating and destroying
    // the window go to the default handling and cannot change the count.
    if (m == WM_USER + 7) {
        ++g_dispatched;
        return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

TEST(MessageLoop, AFailedGetMessageIsLoggedAtMostOnceASecondAndOnlyQuitEndsTheLoop)
{
    // The arguments are the time now, the time of the last log entry and whether there was one.
    // Without an earlier entry 5 ms is enough; after one at 0, 999 is too early and 1000 is due.
    EXPECT_TRUE(msgloop::ShouldLogFailure(5, 0, false));
    EXPECT_FALSE(msgloop::ShouldLogFailure(999, 0, true));
    EXPECT_TRUE(msgloop::ShouldLogFailure(1000, 0, true));
    // 0xFFFFFC00 lies 1024 ticks before the wrap, so unsigned subtraction gives 500 + 1024 = 1524
    // ms, which is over a second.
    EXPECT_TRUE(msgloop::ShouldLogFailure(500, 0xFFFFFC00u, true));  // across the tick counter's wrap

    HWND w = CreateWindowA(pmtest::RegisterWindowClass("HostileLoop", CountingProc), "", WS_POPUP, 0, 0, 1, 1,
                           nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    g_failuresLeft = 150;
    g_calls = 0;
    g_dispatched = 0;
    PostMessageA(w, WM_USER + 7, 0, 0);
    // WM_QUIT is handed out only when no posted message is left, so the test message is dispatched
    // before the loop ends with 42.
    PostQuitMessage(42);
    const DWORD start = GetTickCount();
    msgloop::LoopResult r = msgloop::RunMessageLoop(FailingGetMessage);
    const DWORD elapsed = GetTickCount() - start;
    DestroyWindow(w);
    EXPECT_EQ(r.exitCode, 42u);
    EXPECT_EQ(r.failures, 150u);
    EXPECT_EQ(g_dispatched, 1u);
    // A rest after each failure: 150 failures take a while, not a spin.
    EXPECT_GE(elapsed, 150u * 5);
    EXPECT_GE(r.failuresLogged, 1u);
    // The first failure may be logged at once and then one more for each full second: a run of
    // 2300 ms allows at most 3 entries.
    EXPECT_LE(r.failuresLogged, elapsed / 1000 + 1);
}
