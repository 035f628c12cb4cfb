// The package installer over packages made at test time: the script found in
// the package, variables, file groups, macros, external programs, requirements
// and every failure, with the temporary folder gone after each run.
#include <gtest/gtest.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <functional>
#include <string>
#include <vector>
#include "PackageInstaller.h"
#include "TestZip.h"
#include "pmtest.h"

namespace {

// Keeps the callbacks as text in one list, so a test checks their order as well as their
// arguments. The "|" between plug-in and class makes a stray blank on either side visible.
struct Recorder : CPackageInstallerCallback {
    std::vector<std::string> calls;
    void SetSkin(const std::string& file) override { calls.push_back("SetSkin " + file); }
    void AddPanel(const std::string& plugin, const std::string& cls) override
    {
        calls.push_back("AddPanel " + plugin + "|" + cls);
    }
    void HandleFile(const std::string& path) override { calls.push_back("HandleFile " + path); }
};

std::string Helper()
{
    return pmtest::TestBinDir() + "\\pminstallhelper.exe";
}

// The body goes in as raw XML with nothing escaped. A command that holds double quotes therefore
// needs an attribute in single quotes, as the external program test writes it.
std::string Script(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<install>" + body + "</install>";
}

// What one run left behind. The result starts at -1, a value no test expects, so an unset result
// cannot pass for success. The two folders are filled in before the installer starts, which lets a
// test's hook use them.
struct Outcome {
    int result = -1;
    std::string plugin, error;
    std::vector<std::string> calls, boxes;
    std::string settings, folder;
};

// Gives the test a scratch folder and swaps process-wide state for its own: the temporary folder
// variables, the log, the message box handler. A test may call Install several times; those runs
// share the log and the temporary folder but have separate settings folders.
class Installer : public testing::Test {
protected:
    void SetUp() override
    {
        root = pmtest::ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        // A temporary folder of the test's own, so that whatever the installer
        // leaves there can be seen; the log goes elsewhere.
        temp = root + "\\temp";
        CreateDirectoryA(temp.c_str(), nullptr);
        char old[MAX_PATH] = "";
        GetEnvironmentVariableA("TMP", old, MAX_PATH);
        oldTmp = old;
        GetEnvironmentVariableA("TEMP", old, MAX_PATH);
        oldTemp = old;
        // Both variables are set because Windows looks at TMP first and at TEMP only when TMP is
        // missing.
        SetEnvironmentVariableA("TMP", temp.c_str());
        SetEnvironmentVariableA("TEMP", temp.c_str());
        CLog::redirect(root + "\\install.log");
        // Answers at once with IDOK, so no box waits for a user during a test, and records
        // caption, type and text joined by "|".
        SetMessageBoxHandler([this](CMessageBoxRequest& r) {
            boxes.push_back(r.caption + "|" + std::to_string(r.type) + "|" + r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The handler from SetUp captures this, so it has to be replaced before the fixture is
        // destroyed.
        SetMessageBoxHandler(MessageBoxHandler());
        SetEnvironmentVariableA("TMP", oldTmp.c_str());
        SetEnvironmentVariableA("TEMP", oldTemp.c_str());
        // Undoes the short limit set by the external program test, which would otherwise stay in
        // force for later tests in the same process.
        installer::SetProgramTimeLimit(5 * 60 * 1000);
    }

    // Installs a package of these entries under the file name; afterwards the
    // temporary folder must be empty again.
    Outcome Install(const std::string& name, const std::string& fileName, const std::vector<testzip::Entry>& entries,
                const std::function<void(const Outcome&)>& before = nullptr)
    {
        Outcome run;
        // The run's name becomes its folder, so names must differ within one test or a later run
        // would find the files of an earlier one.
        run.folder = root + "\\" + name;
        run.settings = run.folder + "\\settings";
        createDirectories(run.settings);
        const std::string package = run.folder + "\\" + fileName;
        // The file name matters as well as the content, because the installer can derive $PACKAGE
        // from it. EXPECT is used since ASSERT cannot return from a function that has a result.
        EXPECT_TRUE(testzip::Write(package, testzip::Build(entries)));
        // The hook runs when the settings folder and the package exist but nothing is installed
        // yet, which is the moment to prepare an obstacle such as a locked target.
        if (before)
            before(run);
        Recorder recorder;
        // Cleared for each run, so the copy taken after the install holds only that run's boxes.
        boxes.clear();
        run.result = InstallPackage(run.plugin, &recorder, package, run.settings, run.error);
        run.calls = recorder.calls;
        run.boxes = boxes;
        const std::vector<std::string> left = globEntries(temp + "\\*");
        EXPECT_TRUE(left.empty()) << name << ": the temporary folder keeps " << (left.empty() ? "" : left[0]);
        return run;
    }

    // The log covers all runs of a test so far, so a search should use text that belongs to the
    // run in question.
    std::string LogText() { return pmtest::ReadText(root + "\\install.log"); }

    std::string root, temp, oldTmp, oldTemp;
    std::vector<std::string> boxes;
};

// A script without file groups fails, so tests of actions and conditions add this one. It copies
// the package's files to "out" under the settings folder, where a test can see whether the copy
// step was reached.
const std::string kAllFiles = "<filegroups><g destination=\"$CONFIG\\out\"><f name=\"*.*\"/></g></filegroups>";

}  // namespace

TEST_F(Installer, SkinAndPluginPackagesReachTheCallback)
{
    // A skin: every file but the script, sub-folders recreated, then the skin macro
    // on the copied skin file.
    Outcome skin = Install("skin", "blue2.zip",
                       {{"install.xml", Script("<filegroups><g destination=\"$SKINS\\blue2\">"
                                               "<f name=\"*.*\"/><f name=\"blue2.xml\" action=\"SETSKIN %1\"/>"
                                               "</g></filegroups>")},
                        {"blue2.xml", "<skin/>"},
                        {"images/back.png", "png bytes", false},
                        {"images/more/deep.png", "deeper"}});
    EXPECT_EQ(skin.result, 0) << skin.error;
    EXPECT_EQ(skin.error, "");
    // Stays empty because the package holds no .pmplugin file.
    EXPECT_EQ(skin.plugin, "");
    const std::string skins = skin.settings + "\\skins\\blue2";
    EXPECT_EQ(pmtest::ReadText(skins + "\\blue2.xml"), "<skin/>");
    EXPECT_EQ(pmtest::ReadText(skins + "\\images\\back.png"), "png bytes");
    EXPECT_EQ(pmtest::ReadText(skins + "\\images\\more\\deep.png"), "deeper");
    EXPECT_FALSE(fileExists(skins + "\\install.xml"));
    // "%1" stands for the copied file in its destination, not for the unpacked one, which is gone
    // once the run ends.
    EXPECT_EQ(skin.calls, (std::vector<std::string>{"SetSkin " + skins + "\\blue2.xml"}));

    // A plug-in with a versioned file name: PACKAGE is the text before the last
    // "[", its blank kept; the plug-in's name comes from its descriptor.
    Outcome plugin = Install(
        "plugin", "Weather [1.2].zip",
        {{"install.xml",
          Script("<requirements><r condition=\"'$PACKAGE'=='Weather '\" text=\"wrong package name\"/></requirements>"
                 "<filegroups><g destination=\"$PLUGINS\\weather\"><f name=\"*.pmplugin\"/></g></filegroups>"
                 "<actions><a cmd=\"ADDPANEL  weatherpanel |FILEHANDLER $CONFIG\\city.txt\"/>"
                 "<a cmd=\"SETSKIN 100%% sure\"/></actions>")},
         {"weather.pmplugin", "<plugin/>"}});
    EXPECT_EQ(plugin.result, 0) << plugin.error;
    EXPECT_EQ(plugin.plugin, "weather");
    EXPECT_TRUE(fileExists(plugin.settings + "\\plugins\\weather\\weather.pmplugin"));
    // The "|" splits one cmd into two commands. The two blanks after ADDPANEL are skipped, but the
    // one before the "|" stays, hence "weatherpanel " with its blank. In the last command "%%"
    // becomes a single "%".
    EXPECT_EQ(plugin.calls, (std::vector<std::string>{"AddPanel weather|weatherpanel ",
                                                      "HandleFile " + plugin.settings + "\\city.txt",
                                                      "SetSkin 100% sure"}));
    const std::string log = LogText();
    // These are fragments, searched one by one, so neither their order nor the text between "File
    // " and " copied to" is checked.
    for (const std::string& line : std::vector<std::string>
         {"packageInstaller.cpp(", "Installation of " + plugin.folder + "\\Weather [1.2].zip started!",
          "Checking condition '$PACKAGE'=='Weather ' returned true", "Execution of macro ADDPANEL weatherpanel ",
          "File ", " copied to " + plugin.settings + "\\plugins\\weather\\weather.pmplugin",
          "Installation succeeded."})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(Installer, AScriptInASubFolderNamesThePackageAndIsTheSourceFolder)
{
    // The package is called anything.zip, yet $PACKAGE must be "myplugin", the script's own name
    // without its extension. With data.txt both at the top and in x, the copied text shows which
    // folder was used as the source.
    Outcome run = Install("subfolder", "anything.zip",
                      {{"readme.txt", "top"},
                       {"x/myplugin.install",
                        Script("<requirements><r condition=\"'$PACKAGE'=='myplugin'\" text=\"wrong name\"/>"
                               "</requirements><filegroups><g destination=\"$CONFIG\\out\">"
                               "<f name=\"data.txt\"/></g></filegroups>")},
                       {"x/data.txt", "from x"},
                       {"data.txt", "from the top"},
                       {"y/sub/p.pmplugin", "<plugin/>"}});
    EXPECT_EQ(run.result, 0) << run.error;
    EXPECT_EQ(pmtest::ReadText(run.settings + "\\out\\data.txt"), "from x");
    EXPECT_FALSE(fileExists(run.settings + "\\out\\readme.txt"));
    // The descriptor lies in y/sub, outside the script's folder, and no file group names it, so
    // the plug-in's name does not depend on what is copied.
    EXPECT_EQ(run.plugin, "p");
}

TEST_F(Installer, VariablesExpandOnceFromLeftToRight)
{
    // Here $PACKAGE is "pkg" and $CONFIG is "C:\set", from which $SKINS and $PLUGINS follow. The
    // callback can be null because these calls only expand text and run no macro.
    CInstallContext context("plug", nullptr, "pkg", "C:\\set");
    // Both values contain text that would change if it were scanned a second time.
    context.SetVariable("PCT", "50%1 %%");
    context.SetVariable("SELF", "$PACKAGE");
    // A null expansion means that Expand must throw. In "$$$PACKAGE" the first two signs give one
    // "$" and the third starts the name, so the result is "$pkg".
    const struct {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"$SKINS\\blue", "C:\\set\\skins\\blue"},
        {"$$HOME", "$HOME"},
        {"$$$PACKAGE", "$pkg"},
        {"$PACKAGE_x", nullptr},  // "_" belongs to the name
        {"a$PACKAGE-b", "apkg-b"},
        {"$SELF", "$PACKAGE"},    // a value is not expanded again
        {"$FOO", nullptr},
        {"$ x", nullptr},
        {"trailing $", nullptr},
        {"$PLUGINS;$CONFIG", "C:\\set\\plugins;C:\\set"},
    };
    for (const auto& c : cases) {
        if (c.expanded) {
            EXPECT_EQ(context.Expand(c.text), c.expanded) << c.text;
            continue;
        }
        try {
            context.Expand(c.text);
            ADD_FAILURE() << c.text << " expanded";
        } catch (const std::runtime_error& e) {
            const std::string text = c.text;
            // For "$ x" and a trailing "$" the name is empty, so the expected message has two
            // blanks in a row after "variable".
            const std::string name = text == "$FOO" ? "FOO" : text == "$PACKAGE_x" ? "PACKAGE_x" : "";
            EXPECT_EQ(std::string(e.what()), "unknown variable " + name + " in install script") << c.text;
        }
    }
    // Cutting off as many characters as WINDIR has leaves the fixed part, so the check does not
    // depend on where Windows is installed.
    EXPECT_EQ(context.Variables().at("NET11DIR").substr(context.Variables().at("WINDIR").size()),
              "\\Microsoft.NET\\Framework\\v1.1.4322");
    // Commands: "%1" is the file and "%%" one "%", but a "%" of a value stays.
    EXPECT_EQ(context.ExpandCommand("copy 100%% $PCT %1", "C:\\f.txt"), "copy 100% 50%1 %% C:\\f.txt");
    // Conditions: values become string-literal text.
    context.SetVariable("Q", "it's \"C:\\x\"\r\n");
    // Both kinds of quote and the backslash get a backslash in front, and the line break turns
    // into the four characters \r\n. A value can then neither end the quotes around it nor break
    // the line.
    EXPECT_EQ(context.ExpandCondition("'$Q'"), "'it\\'s \\\"C:\\\\x\\\"\\r\\n'");
}

TEST_F(Installer, ExternalProgramsTheirOutputAndExitCodes)
{
    // A program in a folder with blanks, named by its quoted path.
    const std::string tools = root + "\\my tools";
    createDirectories(tools);
    const std::string helper = tools + "\\helper.exe";
    // All but one of the runs below start this copy, so the test stops here if it cannot be made.
    ASSERT_TRUE(CopyFileA(Helper().c_str(), helper.c_str(), FALSE));

    Outcome three = Install("exit3", "p.zip",
                        {{"install.xml", Script(kAllFiles + "<actions><a cmd='\"" + helper +
                                                "\" exit 3 something went wrong'/></actions>")},
                         {"f.txt", "f"}});
    EXPECT_EQ(three.result, 1);
    // The error is the command line, the exit code and then what the program printed, including
    // its line end.
    EXPECT_EQ(three.error, "\"" + helper + "\" exit 3 something went wrong returned 3\nsomething went wrong\n");
    // Output of a failing program goes into the error text and not into a box.
    EXPECT_TRUE(three.boxes.empty());
    EXPECT_TRUE(fileExists(three.settings + "\\out\\f.txt"));  // nothing is rolled back

    Outcome zero = Install("exit0", "p.zip",
                       {{"install.xml",
                         Script(kAllFiles + "<actions><a cmd='\"" + helper + "\" exit 0 all done|\"" + helper +
                                "\" exit 0'/></actions>")},
                        {"f.txt", "f"}});
    EXPECT_EQ(zero.result, 0) << zero.error;
    // Two commands ran but there is one box: the second prints nothing, and a success without
    // output shows none.
    EXPECT_EQ(zero.boxes, (std::vector<std::string>{"Pelmora|" + std::to_string(MB_ICONINFORMATION) + "|all done\n"}));

    Outcome missing = Install("missing", "p.zip",
                          {{"install.xml", Script(kAllFiles + "<actions><a cmd='" + root +
                                                  "\\nothing-here.exe x'/></actions>")},
                           {"f.txt", "f"}});
    EXPECT_EQ(missing.result, 1);
    const std::string cannot = "Cannot execute: " + root + "\\nothing-here.exe x\n";
    // Only the start is compared. Some further text has to follow, but its wording is left open.
    EXPECT_EQ(missing.error.compare(0, cannot.size(), cannot), 0) << missing.error;
    EXPECT_GT(missing.error.size(), cannot.size());

    // A program that does not end is stopped, and the step fails.
    installer::SetProgramTimeLimit(1500);
    Outcome hung = Install("hung", "p.zip",
                       {{"install.xml",
                         Script(kAllFiles + "<actions><a cmd='\"" + helper + "\" sleep 120000'/></actions>")},
                        {"f.txt", "f"}});
    EXPECT_EQ(hung.result, 1);
    EXPECT_EQ(hung.error, "\"" + helper + "\" sleep 120000 did not end in time and was stopped\n");
    const std::string log = LogText();
    EXPECT_NE(log.find("Execution of external exe \"" + helper + "\" exit 3 something went wrong"), std::string::npos);
    EXPECT_NE(log.find("Installation failed. \"" + helper + "\" exit 3"), std::string::npos);
}

TEST_F(Installer, RequirementsAndInjectedNames)
{
    // Makes a package with one requirement and one file. The condition is placed in a
    // double-quoted attribute, so it may use single quotes only.
    const auto withCondition = [](const std::string& condition) {
        return std::vector<testzip::Entry>{
            {"install.xml", Script("<requirements><r condition=\"" + condition + "\" text=\"The condition failed.\"/>"
                                   "</requirements>" + kAllFiles)},
            {"f.txt", "f"}};
    };
    // Without .NET 1.1 the comparison with "true" fails with the requirement's text.
    Outcome net = Install("net11", "p.zip", withCondition("'$NET11'=='true'"));
    EXPECT_EQ(net.result, 1);
    EXPECT_EQ(net.error, "The condition failed.");
    // Requirements are checked before the copying starts, so a failed one leaves no file behind.
    EXPECT_FALSE(fileExists(net.settings + "\\out\\f.txt"));
    EXPECT_NE(LogText().find("Checking condition '$NET11'=='true' returned false"), std::string::npos);
    // The counterpart to the run above: the variable holds the text "false" and is not empty. Both
    // runs need a machine without .NET 1.1.
    EXPECT_EQ(Install("net11-false", "p.zip", withCondition("'$NET11'=='false'")).result, 0);

    // Windows paths keep their backslashes inside the script's quotes.
    const std::string skins = root + "\\paths\\settings\\skins";
    Outcome paths = Install("paths", "p.zip", withCondition("'$SKINS'.length==" + std::to_string(skins.size())));
    EXPECT_EQ(paths.result, 0) << paths.error;

    // A file name made to close the quotes stays text: the comparison is false.
    Outcome injected = Install("injected", "x'+'1.zip", withCondition("'$PACKAGE'=='x'"));
    EXPECT_EQ(injected.result, 1);
    EXPECT_EQ(injected.error, "The condition failed.");
    // The package name is a');(1 and the right-hand side is the same text already escaped. The two
    // are equal only if the installer escapes the quote in the value; left alone, it would end the
    // string after the "a".
    Outcome quoted = Install("quoted", "a');(1.zip", withCondition("'$PACKAGE'=='a\\');(1'"));
    EXPECT_EQ(quoted.result, 0) << quoted.error;
}

TEST_F(Installer, ALockedTargetGivesResultTwo)
{
    // Starts out invalid so that the check after the run notices if the hook could not lock the
    // file.
    HANDLE locked = INVALID_HANDLE_VALUE;
    Outcome run = Install("locked", "p.zip",
                      {{"install.xml", Script("<filegroups><g destination=\"$CONFIG\\out\"><f name=\"a.txt\"/>"
                                              "</g></filegroups>")},
                       {"a.txt", "new"}},
                      [&locked](const Outcome& r) {
                          createDirectories(r.settings + "\\out");
                          pmtest::WriteText(r.settings + "\\out\\a.txt", "old");
                          // Share mode 0 refuses any other open of the file, so the installer
                          // cannot overwrite it. The handle stays open for the whole install.
                          locked = CreateFileA((r.settings + "\\out\\a.txt").c_str(), GENERIC_READ, 0, nullptr,
                                               OPEN_EXISTING, 0, nullptr);
                      });
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    // Closed before the file is read back below, since the lock would keep the test out too.
    CloseHandle(locked);
    // A failed copy has its own result, 2, while the other failures in these tests give 1.
    EXPECT_EQ(run.result, 2);
    // The 12 characters are "Cannot copy " and the last six are "\a.txt". The folder between them
    // is not compared, but the message must name a single path and not a source and a target.
    EXPECT_EQ(run.error.compare(0, 12, "Cannot copy "), 0) << run.error;
    EXPECT_EQ(run.error.substr(run.error.size() - 6), "\\a.txt") << run.error;
    EXPECT_EQ(run.error.find(" to "), std::string::npos) << run.error;
    EXPECT_EQ(pmtest::ReadText(run.settings + "\\out\\a.txt"), "old");
}

TEST_F(Installer, EachFailureHasItsText)
{
    // Well beyond the 260 characters of MAX_PATH, whatever the length of the scratch folder.
    const std::string longName(1100, 'n');
    // Each row is a package that must fail with result 1. The unknown variable and the overlong
    // path sit in groups without files, so the destination itself is checked even when there is
    // nothing to copy. The corrupt entry is marked as method 12.
    const struct {
        const char* name;
        std::vector<testzip::Entry> entries;
        const char* error;  // exact; a trailing "*" compares the start only
    } cases[] = {
        {"no-script", {{"readme.txt", "x"}}, "Package doesn't include *.install"},
        {"no-filegroups", {{"install.xml", Script("<actions/>")}}, "missing filegroups section in install script"},
        {"empty-filegroups", {{"install.xml", Script("<filegroups/>")}}, "empty filegroups section in install script"},
        {"empty-destination",
         {{"install.xml", Script("<filegroups><g destination=\"\"><f name=\"*.*\"/></g></filegroups>")}},
         "empty destination directory in install script"},
        {"unknown-variable",
         {{"install.xml", Script("<filegroups><g destination=\"$NOWHERE\\x\"/></filegroups>")}},
         "unknown variable NOWHERE in install script"},
        {"broken-script", {{"install.xml", "<install><filegroups>"}}, "*"},
        {"corrupt-entry", {{"install.xml", Script(kAllFiles), true, 12}}, "Invalid file format"},
        {"zip-slip", {{"install.xml", Script(kAllFiles)}, {"../../evil.txt", "x"}},
         "The package holds an entry that would be written outside its folder: ../../evil.txt"},
        {"too-long",
         {{"install.xml", Script("<filegroups><g destination=\"$CONFIG\\" + longName + "\"/></filegroups>")}},
         "The path is too long: *"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome run = Install(c.name, "p.zip", c.entries);
        EXPECT_EQ(run.result, 1);
        std::string expected = c.error;
        // The "*" is removed and the rest compared as a prefix, with more text required after it.
        // For the broken script the prefix is empty, so any error text that is not empty passes.
        if (!expected.empty() && expected.back() == '*') {
            expected.pop_back();
            EXPECT_EQ(run.error.compare(0, expected.size(), expected), 0) << run.error;
            EXPECT_GT(run.error.size(), expected.size());
        } else {
            EXPECT_EQ(run.error, expected);
        }
        // Only the first line of the error is looked for in the log; without a line break, find
        // gives npos and substr keeps the whole text.
        EXPECT_NE(LogText().find("Installation failed. " + run.error.substr(0, run.error.find('\n'))),
                  std::string::npos);
    }
    // Two levels up from a folder directly inside temp is the scratch folder, so "../../evil.txt"
    // would land there. The second check covers the folder that holds the package.
    EXPECT_FALSE(fileExists(root + "\\evil.txt"));
    EXPECT_FALSE(fileExists(root + "\\zip-slip\\evil.txt"));
    // A corrupt file that is no zip at all.
    const std::string junk = root + "\\junk.zip";
    // The text begins with "PK" like a real archive, so the first two bytes alone must not be
    // enough to accept it.
    pmtest::WriteText(junk, "PK but not really a zip archive");
    std::string plugin, error;
    // Calls the installer directly because Install can only write archives made by Build, so the
    // check for an empty temporary folder is repeated below. The callback can be null, as the run
    // fails before there is anything to report to it.
    EXPECT_EQ(InstallPackage(plugin, nullptr, junk, root, error), 1);
    EXPECT_EQ(error, "Invalid file format");
    EXPECT_TRUE(globEntries(temp + "\\*").empty());
}
