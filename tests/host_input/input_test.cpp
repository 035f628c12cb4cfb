// The bar's input from other processes, in this process: WM_COPYDATA texts and
// codes, who may run scripts, and what opening a file does, with its questions.
#include <gtest/gtest.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <zlib.h>
#include <string>
#include <vector>
#include "FileOpening.h"
#include "InstanceMessages.h"
#include "MainWnd.h"
#include "MainWndImpl.h"
#include "ManagerPlugins.h"
#include "PanelsManager.h"
#include "Startup.h"
#include "../maintenance_installer/TestZip.h"
#include "pmtest_host.h"

using namespace fileopen;

// CopyDataText must end the text at the first zero or at the stated size, whichever comes first,
// because the sender need not have sent a closing zero. Null data, a size of 0 and a null
// structure all give an empty text.
TEST(FileOpening, CopyDataTexts)
{
    // The path is 14 characters long, so 15 bytes include its zero. The whole array is 20 bytes:
    // the path, the zero inside, "rest" and the closing zero.
    char text[] = "C:\\a.pmpackage\0rest";
    const struct {
        const char* name;
        void* data;
        DWORD size;
        const char* expected;
    } cases[] = {
        {"with its zero", text, 15, "C:\\a.pmpackage"},
        {"zero before the end", text, sizeof text, "C:\\a.pmpackage"},
        {"without a zero", text, 4, "C:\\a"},
        {"no data", nullptr, 10, ""},
        {"no size", text, 0, ""},
    };
    for (const auto& c : cases) {
        COPYDATASTRUCT cds = {4097, c.size, c.data};
        EXPECT_EQ(CopyDataText(&cds), c.expected) << c.name;
    }
    EXPECT_EQ(CopyDataText(nullptr), "");
}

// These helpers decide from text alone, so the tables need no window, no DDE conversation and no
// files on disk.
TEST(FileOpening, DdeCommandsAndFolders)
{
    // The argument may be quoted, in braces, in both or plain, with extra blanks before it. A
    // command without an argument gives an empty path, and an opening brace without a partner
    // comes back unchanged.
    const struct {
        const char* command;
        const char* path;
    } commands[] = {
        {"open \"C:\\My Files\\a b.pmpackage\"", "C:\\My Files\\a b.pmpackage"},
        {"open {C:\\x\\b.pmpackage}", "C:\\x\\b.pmpackage"},
        {"open {\"C:\\x y\\c.pmi\"}", "C:\\x y\\c.pmi"},
        {"open   C:\\plain.pmcmd", "C:\\plain.pmcmd"},
        {"open", ""},
        {"open {", "{"},
    };
    for (const auto& c : commands)
        EXPECT_EQ(PathFromDdeCommand(c.command), c.path) << c.command;

    // Command memory: ANSI or UTF-16, up to the zero or the end, never too long.
    const std::string ansi = "open {C:\\a.pmi}";
    // A wchar_t has two bytes on Windows, hence the size (length + 1) * 2 below. DdeCommandText is
    // not told the encoding and has to find it from the bytes.
    const std::wstring wide = L"open \"C:\\w.pmi\"";
    // This is 5 + 1100 = 1105 characters. With its zero in view it is refused, but a memory size
    // of 1023 cuts it to a length that is still accepted, although no zero lies within that size.
    const std::string big = "open " + std::string(1100, 'x');
    char unterminated[] = {'o', 'p', 'e', 'n', ' ', 'x'};
    const struct {
        const char* name;
        const void* memory;
        size_t size;
        bool accepted;
        const char* command;
    } memories[] = {
        {"ansi", ansi.c_str(), ansi.size() + 1 + 15, true, "open {C:\\a.pmi}"},
        {"wide", wide.c_str(), (wide.size() + 1) * 2, true, "open \"C:\\w.pmi\""},
        {"no zero", unterminated, sizeof unterminated, true, "open x"},
        {"too long", big.c_str(), big.size() + 1, false, ""},
        {"1023 characters", big.c_str(), 1023, true, nullptr},
        {"no memory", nullptr, 0, true, ""},
    };
    for (const auto& m : memories) {
        // The starting text is one that no case expects, so a refused command has to clear the
        // output as well: "too long" wants false and an empty string.
        std::string command = "unchanged";
        EXPECT_EQ(DdeCommandText(m.memory, m.size, command), m.accepted) << m.name;
        // A null expected command stands for the first 1023 characters of big, which would be
        // unwieldy in the table.
        EXPECT_EQ(command, m.command ? std::string(m.command) : big.substr(0, 1023)) << m.name;
    }

    // Letter case, forward slashes and a missing backslash after the folder make no difference. A
    // shared beginning is not enough: C:\App2 is outside C:\App, and so is a path that climbs out
    // with "..". The folder itself and empty texts on either side also count as outside.
    const struct {
        const char* program;
        const char* folder;
        bool inside;
    } folders[] = {
        {"C:\\App\\pelmora.exe", "C:\\app\\", true},
        {"C:\\App\\tools\\x.exe", "C:\\App", true},
        {"c:/app/x.exe", "C:\\App\\", true},
        {"C:\\App2\\x.exe", "C:\\App\\", false},
        {"C:\\App\\..\\Other\\x.exe", "C:\\App\\", false},
        {"C:\\App\\", "C:\\App\\", false},
        {"", "C:\\App\\", false},
        {"C:\\App\\x.exe", "", false},
    };
    for (const auto& f : folders)
        EXPECT_EQ(IsInFolder(f.program, f.folder), f.inside) << f.program << " in " << f.folder;

    // A panel class wins over the extension: the same .pmpackage file is installed without a class
    // but opened in a panel when a class is given. Otherwise the extension decides, in any letter
    // case. C:\pmpackage has no dot, so it has no extension and is ignored.
    const struct {
        const char* path;
        const char* panelClass;
        EFileAction action;
    } actions[] = {
        {"C:\\a.pmi", "", kInstallMsi},
        {"C:\\a.PMI", "", kInstallMsi},
        {"C:\\a.pmpackage", "", kInstallPackage},
        {"C:\\a.PmPackage", "", kInstallPackage},
        {"C:\\a.pmpackage", "packages", kOpenInPanel},
        {"C:\\a.txt", "notes", kOpenInPanel},
        {"C:\\a.txt", "", kIgnoreFile},
        {"C:\\pmpackage", "", kIgnoreFile},
        {"C:\\a.zip", "", kIgnoreFile},
    };
    for (const auto& a : actions)
        EXPECT_EQ(ChooseFileAction(a.path, a.panelClass), a.action) << a.path;
    // Only the folder and the last extension are removed. The dot within [1.2] belongs to the
    // title and must stay.
    EXPECT_EQ(PackageTitle("C:\\d\\Weather [1.2].pmpackage"), "Weather [1.2]");
}

namespace {

// A WM_QUIT left in the thread's queue would reach the message loop of the next test in this
// process. The filter takes out that message alone and leaves others queued.
void DrainQuit()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

// Runs a real bar window over a scratch folder named after the current test. Message boxes go to a
// handler that records each one and answers from a list, so a test sends WM_COPYDATA with Send and
// then compares the recorded boxes, the log file and the files on disk.
class BarInput : public testing::Test {
protected:
    // The order matters. The services are loaded before their settings are changed, AddPlugins
    // fills panels before Init receives it, and the window is created only after Init. The box
    // handler comes last, so boxes holds nothing from the creation of the bar.
    void SetUp() override
    {
        folder = pmtest::ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        CLog::redirect(folder + "\\pelmora.log");
        ASSERT_TRUE(services.LoadServices(folder));
        services.settings->SetInt(TRAY_ICON, 0);
        services.settings->SetInt(MONITOR, -1);
        configPath = services.configPath;
        configRoot = services.configRoot;
        AddPlugins();
        ASSERT_EQ(S_OK, comkit::Object<CMainWnd>::Create(&host));
        host->Init(services.settings.Get(), services.skins.Get(), services.translator.Get(), services.commands.Get(),
                   panels, folder, false);
        impl = host->GetImpl();
        ASSERT_TRUE(impl);
        bar = impl->Create(host, configPath, configRoot, nullptr);
        ASSERT_TRUE(bar);
        pmtest::Pump(50);
        // Answers are used up from the front, and once none are left a box returns IDOK. A test
        // therefore lists answers only for the questions: with {IDYES} the first box gets Yes and
        // the closing message gets OK.
        SetMessageBoxHandler([this](CMessageBoxRequest& r) {
            boxes.push_back(r.text);
            types.push_back(r.type);
            owners.push_back(r.owner);
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        });
    }
    // Runs even when an assertion stopped SetUp half way, hence the null checks. The box handler
    // captures this and must not outlast the fixture, so it is replaced first. The window is
    // destroyed before the host shuts down, and the host is released after the manager has
    // unloaded its plug-ins.
    void TearDown() override
    {
        SetMessageBoxHandler(MessageBoxHandler());
        SetPanelClassLookup(PanelClassLookup());
        if (bar && IsWindow(bar))
            DestroyWindow(bar);
        if (host)
            host->Shutdown();
        if (panels)
            panels->Unload();
        if (host)
            host->Release();
        DrainQuit();
    }
    // A fixture with plug-ins makes the panels manager here (the settings folder is made).
    virtual void AddPlugins() {}

    // The stated size includes the closing zero. SendMessage returns only after the bar has
    // handled the text, so results can be checked on the next line. WM_COPYDATA carries the
    // sender's window in WPARAM, and null stands for a sender that names none.
    LRESULT Send(ULONG_PTR code, const std::string& text, HWND sender = nullptr)
    {
        COPYDATASTRUCT cds = {code, DWORD(text.size() + 1), const_cast<char*>(text.c_str())};
        return SendMessageA(bar, WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&cds));
    }
    // Reads the whole file anew at each call, so a text found here may come from an earlier step
    // of the same test.
    std::string Log() { return pmtest::ReadText(folder + "\\pelmora.log"); }
    // Gives only the beginning of the question. The tests compare this many characters and leave
    // open what follows in the box.
    std::string Question(const std::string& path) { return "Do you want to install " + path + "?\n"; }

    std::string folder, configPath;
    pm::CXmlNodePtr configRoot;
    pmtest::HostServices services;
    // The fixture keeps one reference, which TearDown gives up with Release after the shutdown.
    comkit::Object<CMainWnd>* host = nullptr;
    CMainWnd::Impl* impl = nullptr;
    HWND bar = nullptr;
    std::vector<std::string> boxes;
    std::vector<UINT> types;
    std::vector<HWND> owners;
    std::vector<int> answers;
    // Stays null in this fixture. A derived one creates it in AddPlugins, which is the last moment
    // before Init receives it.
    std::shared_ptr<CPanelsManager> panels;
};

// Returns the path it was given, so that a package can be built and named in one expression.
std::string Package(const std::string& path, const std::vector<testzip::Entry>& entries)
{
    testzip::Write(path, testzip::Build(entries));
    return path;
}

}  // namespace

// All steps share one bar, and the handler keeps appending, so boxes and types are cleared before
// a step that counts them again.
TEST_F(BarInput, OpeningAFileChoosesAPanelClassAnMsiOrAPackageAndAsksFirst)
{
    // Only txt has a class here. The files ending in doc, pmpackage and pmi get an empty class and
    // go on to the choice by extension.
    SetPanelClassLookup([](const std::string& extension) { return extension == "txt" ? "notes" : ""; });

    // A panel class takes its files without a question.
    EXPECT_EQ(0, Send(pm::CDC_OPEN_FILE, folder + "\\list.txt"));
    EXPECT_TRUE(boxes.empty());
    // No class of that name is registered: the root group adds nothing.
    EXPECT_NE(Log().find("not opened: no panel of the class notes is on the bar"), std::string::npos) << Log();

    // Nothing takes an unknown type.
    Send(pm::CDC_OPEN_FILE, folder + "\\a.doc");
    EXPECT_TRUE(boxes.empty());

    // A package: the question names the file; No installs nothing.
    const std::string skinsFolder = folder + "\\skins\\pkgskin";
    // The script copies into the skins folder, so whether pkgskin.xml exists there tells if the
    // installation really ran.
    const std::string package =
        Package(folder + "\\My Skin.pmpackage",
                {{"install.xml", "<install><filegroups><g destination=\"$SKINS\\pkgskin\"><f name=\"*.*\"/></g>"
                                 "</filegroups></install>"},
                 {"pkgskin.xml", "<skin/>"}});
    answers = {IDNO};
    Send(pm::CDC_OPEN_FILE, package);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].compare(0, Question(package).size(), Question(package)), 0) << boxes[0];
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter without reading does not
    // install anything.
    EXPECT_EQ(types[0], UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(owners[0], bar);
    EXPECT_FALSE(fileExists(skinsFolder + "\\pkgskin.xml"));

    // Yes installs it and says so.
    boxes.clear();
    types.clear();
    answers = {IDYES};
    Send(pm::CDC_OPEN_FILE, package);
    // The first box is the question and the second the result. Only the question uses up an
    // answer.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "The package My Skin has been installed.");
    EXPECT_EQ(types[1], UINT(MB_ICONINFORMATION));
    EXPECT_TRUE(fileExists(skinsFolder + "\\pkgskin.xml"));

    // A file named by a package's own script: the user agreed to that package,
    // so there is no second question.
    DeleteFileA((skinsFolder + "\\pkgskin.xml").c_str());
    boxes.clear();
    impl->HandleFile(package);
    EXPECT_EQ(boxes, (std::vector<std::string>{"The package My Skin has been installed."}));
    EXPECT_TRUE(fileExists(skinsFolder + "\\pkgskin.xml"));

    // An MSI file that cannot be installed: the question, then the error with its number.
    const std::string msi = folder + "\\broken.pmi";
    pmtest::WriteText(msi, "not an installer database");
    boxes.clear();
    types.clear();
    answers = {IDYES};
    Send(pm::CDC_OPEN_FILE, msi);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].compare(0, Question(msi).size(), Question(msi)), 0) << boxes[0];
    EXPECT_EQ(boxes[1].compare(0, 33, "The package broken could not be i"), 0) << boxes[1];
    // An error number of 0 would mean success, so finding it here would show that the real error
    // was lost on the way to the message.
    EXPECT_EQ(boxes[1].find("(error 0)"), std::string::npos) << boxes[1];
    EXPECT_EQ(types[1], UINT(MB_ICONERROR));
}

// Both packages try to replace the same locked file. What differs in their contents is
// busy.pmplugin, and its presence decides between an offer to disable the plug-in and a plain
// error.
TEST_F(BarInput, AFileInUseOffersToDisableOnlyANamedPlugin)
{
    const std::string target = folder + "\\plugins\\busy";
    createDirectories(target);
    pmtest::WriteText(target + "\\busy.dll", "old");
    // A share mode of 0 shuts out other opens of the file while the handle is held, so the
    // installer cannot overwrite it. The content need not be a real library.
    HANDLE locked = CreateFileA((target + "\\busy.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    const std::string script =
        "<install><filegroups><g destination=\"$PLUGINS\\busy\"><f name=\"busy.dll\"/></g></filegroups></install>";

    // The archive contains busy.pmplugin, though the script copies only busy.dll. The descriptor
    // is there to tell the installer which plug-in the file belongs to.
    const std::string withPlugin =
        Package(folder + "\\busy.pmpackage", {{"install.xml", script}, {"busy.dll", "new"}, {"busy.pmplugin", "<p/>"}});
    // The first Yes agrees to the installation, the second to disabling the plug-in. The third box
    // only reports and gets the default IDOK.
    answers = {IDYES, IDYES};
    Send(pm::CDC_OPEN_FILE, withPlugin);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1], "A file of the plug-in busy is in use and cannot be replaced. Do you want to disable the "
                        "plug-in, so that the package can be installed after the next start?");
    EXPECT_EQ(types[1], UINT(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(boxes[2].compare(0, 25, "The plug-in busy has been"), 0) << boxes[2];

    // Without a plug-in there is nothing to disable: the error is shown.
    const std::string without = Package(folder + "\\nameless.pmpackage", {{"install.xml", script}, {"busy.dll", "new"}});
    boxes.clear();
    types.clear();
    answers = {IDYES};
    Send(pm::CDC_OPEN_FILE, without);
    // Closed before the assertions below, because a failed ASSERT leaves the test at once and
    // would keep the file locked.
    CloseHandle(locked);
    ASSERT_EQ(boxes.size(), 2u);
    // The 39 characters compared are 27 of fixed text and the first 12 of the path. The reason is
    // searched for separately, after the colon and the line break.
    EXPECT_EQ(boxes[1].compare(0, 39, "Cannot install the package " + without.substr(0, 12)), 0) << boxes[1];
    EXPECT_NE(boxes[1].find(":\nCannot copy "), std::string::npos) << boxes[1];
    EXPECT_EQ(types[1], UINT(MB_ICONERROR));
}

// Covers what the bar does with each kind of request, apart from the file types: codes it does not
// know, a text at the very end of readable memory, and scripts with and without a sender window.
TEST_F(BarInput, CopyDataCodesTextsAndScripts)
{
    // Unknown codes are answered 0 and do nothing.
    EXPECT_EQ(0, Send(5000, "C:\\x.pmpackage"));
    EXPECT_EQ(0, Send(4095, "C:\\x.pmpackage"));
    EXPECT_TRUE(boxes.empty());

    // A text without its zero, ending right before memory that cannot be read,
    // is taken up to the end of the data.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // The first page is readable and the second is not. A read of even one byte past the text then
    // fails at once instead of passing unnoticed.
    char* pages = static_cast<char*>(VirtualAlloc(nullptr, 2 * system.dwPageSize, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_TRUE(pages);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(pages + system.dwPageSize, system.dwPageSize, PAGE_NOACCESS, &old));
    const std::string text = "C:\\edge.pmpackage";
    // The last character lands on the last byte of the first page. With pages of 4096 bytes and 17
    // characters, the text starts at offset 4079.
    char* start = pages + system.dwPageSize - text.size();
    memcpy(start, text.data(), text.size());
    COPYDATASTRUCT cds = {pm::CDC_OPEN_FILE, DWORD(text.size()), start};
    // No ends the matter after the question. The file does not have to exist, since only the text
    // taken from the message is of interest.
    answers = {IDNO};
    EXPECT_EQ(0, SendMessageA(bar, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].compare(0, Question(text).size(), Question(text)), 0) << boxes[0];
    VirtualFree(pages, 0, MEM_RELEASE);

    // A script request that names no window is dropped (programs outside the
    // installation folder are refused in the end-to-end test).
    EXPECT_EQ(0, Send(pm::CDC_RUN_SCRIPT, "pelmora.Log('from no window')"));
    const std::string log = Log();
    EXPECT_EQ(log.find("from no window"), std::string::npos);
    EXPECT_NE(log.find("Script request dropped: its sender names no window"), std::string::npos) << log;
    // The test program lies in its own folder, which is this process's installation folder.
    HWND sender = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(0, Send(pm::CDC_RUN_SCRIPT, "pelmora.Log('from this program')", sender));
    // Destroyed only after Send has returned, so the handle is valid while the bar looks at the
    // sender.
    DestroyWindow(sender);
    EXPECT_NE(Log().find("from this program"), std::string::npos);

    // The script itself runs with the host object as "pelmora"; a script that
    // throws shows nothing.
    boxes.clear();
    // The sum shows that the script was evaluated: the log must contain 3, which does not appear
    // in the source text.
    impl->ExecScript("pelmora.Log('script ran ' + (1 + 2))");
    impl->ExecScript("throw new Error('bad script')");
    EXPECT_NE(Log().find("script ran 3"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

// CDC_ACTIVATE is sent with no data and a size of 0, so the bar must act on the code alone.
TEST_F(BarInput, BringToFrontActivatesTheBar)
{
    HWND other = CreateWindowA("STATIC", "other", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, nullptr, nullptr, nullptr,
                               nullptr);
    SetForegroundWindow(other);
    pmtest::Pump(50);
    // Without this check the test could pass although the message did nothing, because the bar
    // might have been in front all along.
    ASSERT_EQ(GetForegroundWindow(), other);
    COPYDATASTRUCT cds = {pm::CDC_ACTIVATE, 0, nullptr};
    EXPECT_EQ(0, SendMessageA(bar, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    pmtest::Pump(50);
    EXPECT_EQ(GetForegroundWindow(), bar);
    DestroyWindow(other);
}

namespace {

// The bar with a panels manager over its settings folder's plug-ins: "notes"
// (classes from its descriptor, taking ".pmnote" and ".pmlist" files) and
// "later", which the user disabled at an earlier start.
class BarInputWithPlugins : public BarInput {
protected:
    // The libraries, the descriptors and the list of disabled plug-ins are written before the
    // manager is constructed over the folder. The lookup is set at the end, since it needs the
    // manager.
    void AddPlugins() override
    {
        notesDll = CopyTestPlugin("notes");
        // The files list names one type without a dot and one with it. Both spellings have to
        // match files of that type.
        pmtest::WriteText(folder + "\\plugins\\notes\\notes.pmplugin",
                          "<plugin compatible='75' path='notes.dll'><info author='Ann'>"
                          "<panel class='notepanel' caption='Notes' files='pmnote;.pmlist'/></info></plugin>");
        laterDll = CopyTestPlugin("later");
        pmtest::WriteText(folder + "\\plugins\\later\\later.pmplugin",
                          "<plugin compatible='75' path='later.dll' register='laterpanel'/>");
        pmtest::WriteText(folder + "\\plugins.disabled", "later.75\n");
        panels = std::make_shared<CPanelsManager>(static_cast<ITranslator*>(services.translator.Get()),
                                                  folder + "\\install", folder, false);
        SetPanelClassLookup(ManagerClassLookup(panels));
    }
    // Each plug-in is a copy of the same test library under its own name, and each copy has its
    // own .marks file beside it. Old marks are deleted, so that calls recorded in an earlier run
    // are not counted.
    std::string CopyTestPlugin(const std::string& name)
    {
        const std::string dir = folder + "\\plugins\\" + name;
        createDirectories(dir);
        const std::string dll = dir + "\\" + name + ".dll";
        CopyFileA((pmtest::TestBinDir() + "\\pmtest_plugin.dll").c_str(), dll.c_str(), FALSE);
        DeleteFileA((dll + ".marks").c_str());
        return dll;
    }
    // The tests read from here which calls a library received. A plug-in that was never loaded has
    // to give an empty text.
    std::string Marks(const std::string& dll) { return pmtest::ReadText(dll + ".marks"); }
    // The index is more than a position: the tests expect the same number as the cookie passed to
    // the plug-in's Load. It is -1 for a name that is not listed.
    int IndexOf(const std::string& name)
    {
        for (int i = 0; i < panels->GetPluginCount(); ++i)
            if (panels->GetPlugin(i)->GetName() == name)
                return i;
        return -1;
    }
    IPelmora* Pelmora() { return static_cast<IPelmora*>(host); }
    // Gives -1 both when the call fails and when it leaves the id untouched, so a test can tell an
    // unknown command from a known one. The BSTR is allocated and freed here.
    int CommandId(const char* name)
    {
        INT id = -1;
        BSTR text = comkit::AllocBstr(name);
        if (FAILED(services.commands->GetCommandId(text, &id)))
            id = -1;
        SysFreeString(text);
        return id;
    }

    std::string notesDll, laterDll;
};

}  // namespace

// The lookup is kept longer than the manager on purpose. Once the manager is gone, it has to
// answer with an empty class.
TEST(FileOpening, TheManagersLookupAnswersWhileTheManagerLives)
{
    const std::string folder = pmtest::ScratchDir("lookup-lifetime");
    auto panels = std::make_shared<CPanelsManager>(nullptr, folder, folder, false);
    // The files list again mixes entries with and without a dot, and here also letter case. The
    // questions below vary the same way, so both sides have to be compared without regard to
    // either.
    panels->RegisterPanelClass("notepanel", "Notes", "", nullptr, "", "", "", "pmnote;.PmList", "", 0, -1);
    PanelClassLookup lookup = ManagerClassLookup(panels);
    const struct {
        const char* extension;
        const char* panelClass;
    } cases[] = {{"pmnote", "notepanel"}, {"PMNOTE", "notepanel"}, {"pmlist", "notepanel"},
                 {".pmnote", "notepanel"}, {"txt", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(lookup(c.extension), c.panelClass) << c.extension;
    panels->Unload();
    panels.reset();
    EXPECT_EQ(lookup("pmnote"), "");
}

// Follows a file from the message to the plug-in: the bar logs the class it chose, and the
// library's marks show that the path arrived unchanged.
TEST_F(BarInputWithPlugins, AFileOfAPluginsTypeGoesToThePanelOfItsClass)
{
    const std::string note = folder + "\\todo.pmnote";
    pmtest::WriteText(note, "milk");
    Send(pm::CDC_OPEN_FILE, note);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(Log().find("Opening " + note + " in a panel of the class notepanel"), std::string::npos) << Log();
    // No panel of the class is on the bar: the root group adds one and hands it the file.
    EXPECT_EQ(Log().find("no panel of the class notepanel is on the bar"), std::string::npos) << Log();
    EXPECT_NE(Marks(notesDll).find("HandleFile notepanel " + note + "\r\n"), std::string::npos) << Marks(notesDll);

    // With a panel of the class on the bar, that panel gets each file of its types.
    CPanelWrapperPtr panel = panels->CreatePanel(bar, Pelmora(), static_cast<IPanelParent*>(host), "notepanel");
    ASSERT_TRUE(panel);
    // The upper-case extension must match the .pmlist entry of the descriptor.
    const std::string list = folder + "\\shopping.PMLIST";
    Send(pm::CDC_OPEN_FILE, note);
    impl->HandleFile(list);
    Send(pm::CDC_OPEN_FILE, folder + "\\other.pmother");
    EXPECT_NE(Marks(notesDll).find("HandleFile notepanel " + note + "\r\n"), std::string::npos) << Marks(notesDll);
    EXPECT_NE(Marks(notesDll).find("HandleFile notepanel " + list + "\r\n"), std::string::npos);
    EXPECT_EQ(Marks(notesDll).find("other.pmother"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
    // Let go here, before TearDown destroys the bar and unloads the manager that created the
    // panel.
    panel.reset();
}

// Installs two packages with an ADDPANEL action: one brings a plug-in that is not yet listed, the
// other the descriptor of one that is listed but disabled. In both cases the commands are unknown
// before and have an id right after, without a restart.
TEST_F(BarInputWithPlugins, APackageThatAddsAPanelBringsItsPluginIn)
{
    // The archive carries the bytes of the real test library, because the plug-in has to be loaded
    // after the installation and not just copied.
    const std::string dll = pmtest::ReadText(pmtest::TestBinDir() + "\\pmtest_plugin.dll");
    ASSERT_FALSE(dll.empty());
    const int before = panels->GetPluginCount();

    // A new plug-in: the folders are scanned again and it is loaded at once.
    const std::string clock =
        Package(folder + "\\Clock.pmpackage",
                {{"install.xml", "<install><filegroups><g destination=\"$PLUGINS\\clock\"><f name=\"clock.*\"/></g>"
                                 "</filegroups><actions><a cmd=\"ADDPANEL clockpanel\"/></actions></install>"},
                 {"clock.dll", dll},
                 {"clock.pmplugin", "<plugin compatible='75' path='clock.dll' register='clockpanel'>"
                                    "<commands><command name='clock.settime'/></commands></plugin>"}});
    EXPECT_EQ(CommandId("clock.settime"), -1);
    answers = {IDYES};
    Send(pm::CDC_OPEN_FILE, clock);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "The package Clock has been installed.");
    ASSERT_EQ(panels->GetPluginCount(), before + 1);
    const int index = IndexOf("clock");
    ASSERT_GE(index, 0);
    EXPECT_EQ(panels->GetPlugin(index)->GetPath(), folder + "\\plugins\\clock\\clock.pmplugin");
    const std::string clockMarks = Marks(folder + "\\plugins\\clock\\clock.dll");
    // The blank after the number keeps cookie 1 from matching a cookie such as 10.
    EXPECT_NE(clockMarks.find("Load cookie=" + std::to_string(index) + " "), std::string::npos) << clockMarks;
    EXPECT_TRUE(panels->FindClass("clockpanel"));
    EXPECT_NE(Log().find("Plug-in folders scanned again: 1 new plug-in(s)"), std::string::npos);
    EXPECT_GT(CommandId("clock.settime"), 0);  // its commands are known at once

    // A plug-in already listed but disabled: the package enables it, and it
    // is loaded now, once.
    EXPECT_EQ(Marks(laterDll), "");
    // This package holds only a descriptor. The library has been in the folder since the fixture's
    // setup, and its empty marks above show that it was not loaded until now.
    const std::string later = Package(
        folder + "\\later.pmpackage",
        {{"install.xml", "<install><filegroups><g destination=\"$PLUGINS\\later\"><f name=\"later.pmplugin\"/></g>"
                         "</filegroups><actions><a cmd=\"ADDPANEL\"/></actions></install>"},
         {"later.pmplugin", "<plugin compatible='75' path='later.dll' register='laterpanel'>"
                            "<commands><command name='later.remind'/></commands></plugin>"}});
    EXPECT_EQ(CommandId("later.remind"), -1);
    boxes.clear();
    answers = {IDYES};
    Send(pm::CDC_OPEN_FILE, later);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "The package later has been installed.");
    // The count stays where the first package left it: the listed plug-in is enabled in place and
    // gets no second entry.
    EXPECT_EQ(panels->GetPluginCount(), before + 1);
    EXPECT_TRUE(panels->GetPlugin(IndexOf("later"))->IsEnabled());
    const std::string laterMarks = Marks(laterDll);
    EXPECT_NE(laterMarks.find("Load cookie=" + std::to_string(IndexOf("later")) + " build=75"), std::string::npos)
        << laterMarks;
    // The first and the last "Load " are at the same position, so the library was loaded exactly
    // once.
    EXPECT_EQ(laterMarks.find("Load "), laterMarks.rfind("Load "));
    EXPECT_TRUE(panels->FindClass("laterpanel"));
    EXPECT_GT(CommandId("later.remind"), 0);
}

// The same lock as in the test without a manager, but here the manager knows the plug-in, so its
// enabled state can be followed.
TEST_F(BarInputWithPlugins, AFileInUseDisablesTheNamedPluginForTheNextStart)
{
    HANDLE locked = CreateFileA(notesDll.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    const std::string package = Package(
        folder + "\\notes.pmpackage",
        {{"install.xml",
          "<install><filegroups><g destination=\"$PLUGINS\\notes\"><f name=\"notes.dll\"/></g></filegroups></install>"},
         {"notes.dll", "new"},
         {"notes.pmplugin", "<plugin/>"}});
    ASSERT_TRUE(panels->GetPlugin(IndexOf("notes"))->IsEnabled());
    answers = {IDYES, IDYES};
    Send(pm::CDC_OPEN_FILE, package);
    // The lock has to go before the last check, which reads the same file.
    CloseHandle(locked);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].compare(0, 26, "The plug-in notes has been"), 0) << boxes[2];
    EXPECT_FALSE(panels->GetPlugin(IndexOf("notes"))->IsEnabled());
    // The library must still be the original one. Agreeing to disable the plug-in does not put the
    // "new" file in its place.
    EXPECT_EQ(pmtest::ReadText(notesDll), pmtest::ReadText(pmtest::TestBinDir() + "\\pmtest_plugin.dll"));
}
