// The whole chain once: the real pelmora.exe started from a private copy of the
// staged installation folder, watched from outside through the probe (its bar,
// the bar's child windows), ended by a close message, and its saved settings
// file read back.
#include <gtest/gtest.h>
#include <pmutils/XML.h>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>
#include "pmtest_e2e.h"

using namespace pmtest;

namespace {

struct Rect {
    long left = 0, top = 0, right = 0, bottom = 0;
};

// "rect=l,t,r,b" after the given position of a probe line.
bool ParseRect(const std::string& line, Rect& r)
{
    const size_t at = line.find("rect=");
    return at != std::string::npos &&
           sscanf(line.c_str() + at, "rect=%ld,%ld,%ld,%ld", &r.left, &r.top, &r.right, &r.bottom) == 4;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Takes the build's installation folder off this process's search path (the
// test runner puts it there), so that a program started now finds its DLLs only
// because they were staged beside it. Returns the search path as it was.
std::string DropInstallDirFromPath()
{
    char buf[32768] = "";
    GetEnvironmentVariableA("PATH", buf, sizeof buf);
    const std::string before = buf;
    std::string kept, entry;
    std::istringstream in(buf);
    while (std::getline(in, entry, ';')) {
        std::string bare = entry;
        while (!bare.empty() && bare.back() == '\\') bare.pop_back();
        if (bare.empty() || lstrcmpiA(bare.c_str(), InstallDir().c_str()) == 0) continue;
        kept += (kept.empty() ? "" : ";") + entry;
    }
    SetEnvironmentVariableA("PATH", kept.c_str());
    return before;
}

std::string Setting(const CXMLFile& file, const std::string& name)
{
    IXmlElementPtr item = file.get("settings/item[@name=" + name + "]");
    return item ? item->getAttrDefA("value", "<no value>") : "<missing>";
}

}  // namespace

TEST(HarnessEndToEnd, TheProgramShowsItsBarAndSavesItsSettingsOnClosing)
{
    ASSERT_FALSE(FindWindowA("PelmoraWndv10", nullptr)) << "a bar of another run is still there";
    const std::string folder = StageInstallation("pelmora");
    const std::string settings = folder + "\\profile";
    CreateDirectoryA(settings.c_str(), nullptr);
    // A user's settings: a wider bar and a layout of two panels, one undocked.
    ASSERT_TRUE(WriteText(settings + "\\settings.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<config><settings><item name=\"windowWidth\" value=\"210\"/></settings>"
                          "<pelmora><panel class=\"clock\"><panelsettings><item name=\"height\" value=\"80\"/>"
                          "</panelsettings></panel><panel class=\"notes\"/></pelmora>"
                          "<popups><panel class=\"popup\"/></popups></config>\n"));

    const std::string path = DropInstallDirFromPath();
    Child child;
    const bool started = StartPelmora(child, folder, "-config \"" + settings + "\"");
    SetEnvironmentVariableA("PATH", path.c_str());  // the probe runs from the build's folders
    ASSERT_TRUE(started);

    // The bar, from outside: docked at the right edge of the 1280 x 1024 screen at
    // the user's width, a tool window without caption, not layered (transparency 0).
    ProcessResult bar = Probe("window PelmoraWndv10 30000");
    ASSERT_EQ(0u, bar.exitCode) << bar.output;
    Rect r;
    ASSERT_TRUE(ParseRect(bar.output, r)) << bar.output;
    EXPECT_EQ(1280 - 210, r.left) << bar.output;
    EXPECT_EQ(0, r.top);
    EXPECT_EQ(1280, r.right);
    EXPECT_EQ(1024, r.bottom);
    EXPECT_NE(bar.output.find("visible=1"), std::string::npos) << bar.output;
    EXPECT_NE(bar.output.find("layered=-1"), std::string::npos) << bar.output;
    unsigned long exstyle = 0, style = 0;
    const size_t ex = bar.output.find("exstyle=0x"), st = bar.output.find(" style=0x");
    ASSERT_TRUE(ex != std::string::npos && st != std::string::npos) << bar.output;
    exstyle = strtoul(bar.output.c_str() + ex + 10, nullptr, 16);
    style = strtoul(bar.output.c_str() + st + 9, nullptr, 16);
    EXPECT_TRUE(exstyle & WS_EX_TOOLWINDOW) << bar.output;
    EXPECT_FALSE((style & WS_CAPTION) == WS_CAPTION) << bar.output;

    // Its child windows (the panels' windows and the bar's own controls): the probe
    // lists each, and each lies inside the bar's client area.
    ProcessResult children = Probe("children PelmoraWndv10 5000");
    ASSERT_EQ(0u, children.exitCode) << children.output;
    int listed = 0, counted = -1;
    for (const std::string& line : Lines(children.output)) {
        if (line.rfind("child ", 0) == 0) {
            ++listed;
            Rect c;
            ASSERT_TRUE(ParseRect(line, c)) << line;
            if (line.find("visible=1") == std::string::npos) continue;
            EXPECT_GE(c.left, 0) << line;
            EXPECT_GE(c.top, 0) << line;
            EXPECT_LE(c.right, r.right - r.left) << line;
            EXPECT_LE(c.bottom, r.bottom - r.top) << line;
        } else if (line.rfind("count=", 0) == 0) {
            counted = atoi(line.c_str() + 6);
        }
    }
    EXPECT_EQ(listed, counted) << children.output;

    // Closing the bar ends the program with exit code 0.
    ProcessResult close = Probe("close PelmoraWndv10");
    EXPECT_EQ(0u, close.exitCode);
    DWORD code = 999;
    ASSERT_TRUE(child.Wait(30000, &code)) << "the program did not end";
    EXPECT_EQ(0u, code);
    EXPECT_EQ(0u, Probe("nowindow PelmoraWndv10 5000").exitCode);

    // The saved settings: a "config" document with every global setting (the
    // user's value kept, the build that wrote it), and the user's layout with both
    // panels and the undocked one, not one of them lost.
    CXMLFile saved;
    int status = -1;
    std::string error;
    ASSERT_TRUE(saved.Load(settings + "\\settings.xml", status, error)) << error;
    ASSERT_TRUE(saved.getRoot());
    EXPECT_EQ("config", saved.getRoot()->getNameA());
    EXPECT_EQ("210", Setting(saved, "windowWidth"));
    EXPECT_EQ("75", Setting(saved, "build"));
    EXPECT_EQ("1", Setting(saved, "screenEdge"));  // a default of the installation's configuration
    IXmlElementPtr layout = saved.get("pelmora");
    ASSERT_TRUE(layout);
    // The root group writes its own "settings" first, then its panels.
    std::vector<std::string> classes;
    for (size_t i = 0; i < layout->getChildCount(); ++i)
        if (layout->getChild(i)->getNameA() == "panel") classes.push_back(layout->getChild(i)->getAttrDefA("class", ""));
    EXPECT_EQ((std::vector<std::string>{"clock", "notes"}), classes);
    EXPECT_EQ("80", saved.get("pelmora/panel[@class=clock]/panelsettings/item[@name=height]")
                        ? saved.get("pelmora/panel[@class=clock]/panelsettings/item[@name=height]")
                              ->getAttrDefA("value", "")
                        : "<missing>");
    ASSERT_TRUE(saved.get("popups/panel[@class=popup]"));
    // The file the user had became the backup.
    EXPECT_NE(ReadText(settings + "\\settings.bak.xml").find("class=\"notes\""), std::string::npos);
}
