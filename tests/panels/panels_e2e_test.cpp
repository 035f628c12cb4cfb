// The real pelmora.exe loading plug-ins from its installation's and its
// settings folder's "plugins", and a plug-in disabled in "plugins.disabled".
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>
#include "pmtest_e2e.h"

using namespace pmtest;

namespace {

// Reads the file anew on each call, so a caller can poll a log that is still growing. One trailing
// carriage return is cut from a line: "a\r\nb\r\n" gives "a" and "b".
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(ReadText(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// Counts lines, not occurrences: a line that holds the text twice adds one.
size_t Count(const std::vector<std::string>& lines, const std::string& text)
{
    size_t n = 0;
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

// With the name "mine" this makes mine.dll and mine.pmplugin, whose descriptor registers the class
// "minepanel" and asks for build 75.
void CopyPlugin(const std::string& folder, const std::string& name)
{
    // Makes just the last level of the path, so the parent folder must exist before the call. A
    // folder that is already there is fine, as the result is not looked at.
    CreateDirectoryA(folder.c_str(), nullptr);
    CopyFileA((TestBinDir() + "\\pmtest_plugin.dll").c_str(), (folder + "\\" + name + ".dll").c_str(), FALSE);
    WriteText(folder + "\\" + name + ".pmplugin",
              "<plugin compatible='75' path='" + name + ".dll' register='" + name + "panel'/>");
}

// Runs the bar until its plug-ins are loaded, then closes it; the log lines of the run.
std::vector<std::string> RunOnce(const std::string& folder, const std::string& settings, const std::string& temp)
{
    // A log left by an earlier run would already hold "Panels loaded in " and end the wait below
    // at once.
    DeleteFileA((temp + "\\pelmora.log").c_str());
    Child child;
    {
        ChildTemp t(temp);
        EXPECT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
    }
    // Looks up to 600 times, 100 ms apart, so for about a minute. Running out of time is no
    // failure here; the caller checks the returned lines.
    for (int i = 0; i < 600 && !Contains(Lines(temp + "\\pelmora.log"), "Panels loaded in "); ++i) Sleep(100);
    // The log is read after the process has ended, so that lines written while closing, such as
    // "Plugin unloaded", are in it.
    EXPECT_EQ(RunToEnd(child), 0u);
    return Lines(temp + "\\pelmora.log");
}

}  // namespace

TEST(PanelsEndToEnd, PluginsOfBothFoldersLoadAndADisabledOneStaysUnloaded)
{
    std::string folder = StageInstallation("e2e-plugins");
    std::string settings = folder + "\\settings";
    std::string temp = folder + "\\temp";
    CreateDirectoryA(settings.c_str(), nullptr);
    // CopyPlugin makes one folder level, so "plugins" has to exist before "plugins\mine" can be
    // made.
    CreateDirectoryA((settings + "\\plugins").c_str(), nullptr);
    // The cookies counted below are those of these two plug-ins alone.
    for (const char* sample : {"tally", "checklist"})
        DeleteFileA((folder + "\\plugins\\" + sample + ".pmplugin").c_str());
    CopyPlugin(folder + "\\plugins\\shipped", "shipped");
    CopyPlugin(settings + "\\plugins\\mine", "mine");
    const std::string shippedMarks = folder + "\\plugins\\shipped\\shipped.dll.marks";
    const std::string mineMarks = settings + "\\plugins\\mine\\mine.dll.marks";

    std::vector<std::string> log = RunOnce(folder, settings, temp);
    EXPECT_TRUE(Contains(log, "Panels loaded in ")) << ReadText(temp + "\\pelmora.log");
    EXPECT_TRUE(Contains(log, "Plugin unloaded"));
    EXPECT_FALSE(Contains(log, "Cannot load plugin"));
    // The shipped plug-in is found before the user's; the host comes after both.
    EXPECT_EQ(Count(Lines(shippedMarks), "Load cookie=0 build=75"), 1u);
    // Cookies follow the order of discovery: shipped takes 0 and mine takes 1.
    EXPECT_EQ(Count(Lines(mineMarks), "Load cookie=1 build=75"), 1u);
    EXPECT_EQ(ReadText(settings + "\\plugins.disabled"), "");

    // The key is the descriptor's name, a dot and its "compatible" number: mine with 75 gives
    // "mine.75".
    WriteText(settings + "\\plugins.disabled", "mine.75\n");
    log = RunOnce(folder, settings, temp);
    EXPECT_TRUE(Contains(log, "Panels loaded in "));
    EXPECT_TRUE(Contains(log, "Panel mine.pmplugin is disabled"));
    // The marks file is kept between runs, so counts add up: shipped was loaded in both runs and
    // has two lines, while mine stays at its one from the first run.
    EXPECT_EQ(Count(Lines(shippedMarks), "Load cookie=0"), 2u);
    EXPECT_EQ(Count(Lines(mineMarks), "Load "), 1u);   // not loaded again
    EXPECT_EQ(Count(Lines(mineMarks), "attach"), 1u);  // not even mapped
    EXPECT_EQ(ReadText(settings + "\\plugins.disabled"), "mine.75\r\n");  // kept at the end
}

TEST(PanelsEndToEnd, AnOldPluginRefusedOnceIsNeitherAskedForNorLoadedAgain)
{
    std::string folder = StageInstallation("e2e-compatible");
    std::string settings = folder + "\\settings";
    std::string temp = folder + "\\temp";
    CreateDirectoryA(settings.c_str(), nullptr);
    std::string plugin = folder + "\\plugins\\old";
    CopyPlugin(plugin, "old");
    // Replaces the descriptor CopyPlugin has just written, which did carry the number.
    WriteText(plugin + "\\old.pmplugin", "<plugin path='old.dll' register='oldpanel'/>");  // no "compatible"

    Child child;
    {
        ChildTemp t(temp);
        ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\""));
    }
    // The box has to be answered before the wait for the log below. The outer limit of 40000 is
    // longer than the 30000 in the command, so the probe can report its own timeout.
    ProcessResult box = Probe("msgbox Pelmora 30000 no " + std::to_string(child.pid), 40000);
    box.output.erase(std::remove(box.output.begin(), box.output.end(), '\r'), box.output.end());
    EXPECT_EQ(box.exitCode, 0u) << box.output;
    EXPECT_NE(box.output.find("The plug-in old was written for an older version of Pelmora"), std::string::npos)
        << box.output;
    for (int i = 0; i < 600 && !Contains(Lines(temp + "\\pelmora.log"), "Panels loaded in "); ++i) Sleep(100);
    EXPECT_EQ(RunToEnd(child), 0u);
    // A missing "compatible" counts as 0, hence "old.0". Answering no is what put the key in the
    // file.
    EXPECT_EQ(ReadText(settings + "\\plugins.disabled"), "old.0\r\n");
    // The DLL writes an "attach" mark when it is mapped, so a missing marks file shows it was not
    // even mapped.
    EXPECT_FALSE(FileExists(plugin + "\\old.dll.marks"));

    // The next start finds the plug-in under the same key: no question, not loaded.
    std::vector<std::string> log = RunOnce(folder, settings, temp);
    EXPECT_TRUE(Contains(log, "Panel old.pmplugin is disabled"));
    EXPECT_FALSE(FileExists(plugin + "\\old.dll.marks"));
}

TEST(PanelsEndToEnd, AFileOnTheCommandLineFindsThePluginClassOfItsType)
{
    std::string folder = StageInstallation("e2e-open-file");
    std::string settings = folder + "\\settings";
    std::string temp = folder + "\\temp";
    CreateDirectoryA(settings.c_str(), nullptr);
    CopyPlugin(folder + "\\plugins\\notes", "notes");
    // This descriptor has no "register" attribute: the class and its file type come from the
    // <panel> element, so the type can be matched from the descriptor.
    WriteText(folder + "\\plugins\\notes\\notes.pmplugin",
              "<plugin compatible='75' path='notes.dll'><info>"
              "<panel class='notepanel' caption='Notes' files='pmnote'/></info></plugin>");
    const std::string note = folder + "\\todo.pmnote";
    WriteText(note, "milk");

    DeleteFileA((temp + "\\pelmora.log").c_str());
    Child child;
    {
        ChildTemp t(temp);
        ASSERT_TRUE(StartPelmora(child, folder, "-config \"" + settings + "\" \"" + note + "\""));
    }
    const std::string opening = "Opening " + note + " in a panel of the class notepanel";
    // Waits for the line about the file instead of "Panels loaded in ", because the opening of the
    // file is what this test checks.
    for (int i = 0; i < 600 && !Contains(Lines(temp + "\\pelmora.log"), opening); ++i) Sleep(100);
    EXPECT_EQ(RunToEnd(child), 0u);
    std::vector<std::string> log = Lines(temp + "\\pelmora.log");
    EXPECT_TRUE(Contains(log, opening)) << ReadText(temp + "\\pelmora.log");
    EXPECT_FALSE(Contains(log, "nothing handles files of its type"));
}
