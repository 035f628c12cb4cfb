// The real program on the staged installation: it shows the skinned bar at the
// right edge of the screen and ends cleanly when the bar is closed; started in
// safe mode it starts from the defaults only when the user asks for it.
#include <gtest/gtest.h>
#include <pmutils/Paths.h>
#include <pmutils/XML.h>
#include <cstring>
#include <string>
#include <vector>
#include "SkinParts.h"
#include "SkinsManager.h"
#include "Graphics.h"
#include "SkinPtr.h"
#include "pmtest.h"
#include "pmtest_e2e.h"

namespace {

// The colour the skin's background gives at a point of a bar of the given size.
COLORREF SkinBackgroundAt(int width, int height, int x, int y)
{
    skin::SetInstallFolder(pmtest::InstallDir());
    comkit::ComPtr<CSkinsManagerImpl> skins;
    CSkinsManagerImpl::Create(skins.ReleaseAndGetAddressOf());
    skins->Init(nullptr, pmtest::ScratchDir("skin"));
    std::string error;
    if (!skins->SetSkin("blue", error))
        return CLR_INVALID;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    COLORREF colour = CLR_INVALID;
    {
        pm::CGraphicsPtr graphics = CreateGraphicsPtr(dc);
        pm::CSkinManagerPtr manager(static_cast<ISkinManager*>(skins.Get()));
        RECT all = {0, 0, width, height};
        manager.Get(seBackground).Fill(graphics, all);
    }
    colour = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return colour;
}

}  // namespace

TEST(BarEndToEnd, ShowsTheSkinnedBarOnTheRightEdge)
{
    ASSERT_FALSE(FindWindowA("PelmoraWndv10", nullptr)) << "a bar of another run is still there";
    const std::string folder = pmtest::ScratchDir("settings");
    const std::string command =
        "\"" + pmtest::InstallDir() + "\\pelmora.exe\" -config \"" + folder + "\"";
    HANDLE process = pmtest::Start(command, pmtest::InstallDir());
    ASSERT_TRUE(process);

    HWND bar = pmtest::WaitForBar(30000);
    if (!bar) {
        TerminateProcess(process, 1);
        CloseHandle(process);
        FAIL() << "no bar appeared";
    }
    pmtest::Pump(1500);  // let it paint

    RECT rect;
    GetWindowRect(bar, &rect);
    // The shipped configuration docks a 160 pixel bar at the right edge.
    EXPECT_EQ(1120, rect.left);
    EXPECT_EQ(0, rect.top);
    EXPECT_EQ(1280, rect.right);
    EXPECT_EQ(1024, rect.bottom);
    EXPECT_TRUE(GetWindowLongA(bar, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongA(bar, GWL_STYLE) & WS_CAPTION);

    const std::string shot = pmtest::BuildDir() + "\\mainwnd_bar.png";
    EXPECT_TRUE(pmtest::SaveScreenshot(shot));
    EXPECT_TRUE(pmtest::FileExists(shot));

    // The start button with its caption sits at the top of the bar.
    int buttons = 0, captions = 0;
    RECT startButton = {0, 0, 0, 0};
    for (HWND c = GetWindow(bar, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (!IsWindowVisible(c)) continue;
        if (strcmp(cls, "class CSkinButtonImpl") == 0 && !buttons++) GetWindowRect(c, &startButton);
        if (strcmp(cls, "class CTextOutputImpl") == 0) ++captions;
    }
    EXPECT_GE(buttons, 1) << "the start button";
    EXPECT_GE(captions, 1) << "the start caption";
    EXPECT_LT(startButton.top - rect.top, 40);
    EXPECT_GT(startButton.right - startButton.left, 0);

    // Painted with the skin: inside the bar (away from the border and the
    // children) the screen shows the skin's background.
    HDC screen = GetDC(nullptr);
    const int x = 80, y = 1000;
    const COLORREF onScreen = GetPixel(screen, rect.left + x, rect.top + y);
    ReleaseDC(nullptr, screen);
    const COLORREF expected = SkinBackgroundAt(rect.right - rect.left, rect.bottom - rect.top, x, y);
    ASSERT_NE(CLR_INVALID, expected);
    EXPECT_EQ(expected, onScreen);

    // Closing the bar ends the program, which always exits with 0, and saves the settings.
    PostMessageA(bar, WM_CLOSE, 0, 0);
    const DWORD waited = WaitForSingleObject(process, 30000);
    EXPECT_EQ(WAIT_OBJECT_0, waited);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(process, 1);
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(0u, code);
    CloseHandle(process);
    EXPECT_FALSE(FindWindowA("PelmoraWndv10", nullptr));
}

namespace {

// The "class" attributes of the "panel" children of an element, in order.
std::vector<std::string> LayoutClasses(const IXmlElementPtr& layout)
{
    std::vector<std::string> classes;
    for (size_t i = 0; layout && i < layout->getChildCount(); ++i)
        if (layout->getChild(i)->getNameA() == "panel")
            classes.push_back(layout->getChild(i)->getAttrDefA("class", ""));
    return classes;
}

std::vector<std::string> LayoutClassesOf(const std::string& file, const char* tag)
{
    CXMLFile doc;
    int status = 0;
    std::string error;
    if (!doc.Load(file, status, error))
        return {"cannot load " + file + ": " + error};
    return LayoutClasses(doc.get(tag));
}

}  // namespace

TEST(BarEndToEnd, SafeModeResetsToTheDefaultLayoutOnlyWhenTheUserSaysYes)
{
    ASSERT_FALSE(FindWindowA("PelmoraWndv10", nullptr)) << "a bar of another run is still there";
    struct Case {
        const char* answer;  // to "Do you want to reset all settings?"
        bool reset;
    } cases[] = {{"yes", true}, {"no", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string folder = pmtest::StageInstallation(std::string("safemode-") + c.answer);
        const std::string profile = folder + "\\profile", temp = folder + "\\temp";
        const std::string plugins = profile + "\\plugins\\probe";
        createDirectories(plugins);
        createDirectories(temp);
        ASSERT_TRUE(CopyFileA((pmtest::TestBinDir() + "\\pmtile_plugin.dll").c_str(), (plugins + "\\probe.dll").c_str(),
                              FALSE));
        pmtest::WriteText(plugins + "\\probe.pmplugin", "<plugin compatible='75' path='probe.dll' register='redpanel'/>");
        const std::string settingsFile = profile + "\\settings.xml";
        ASSERT_TRUE(pmtest::WriteText(settingsFile, "<?xml version=\"1.0\"?>\n<config><settings>"
                                                    "<item name=\"windowWidth\" value=\"200\"/></settings>"
                                                    "<pelmora><panel class=\"redpanel\"/></pelmora></config>\n"));

        pmtest::Child child;
        {
            pmtest::ChildTemp t(temp);
            ASSERT_TRUE(pmtest::StartPelmora(child, folder, "-safemode -config \"" + profile + "\""));
        }
        const pmtest::ProcessResult question =
            pmtest::Probe("msgbox Pelmora 30000 " + std::string(c.answer) + " " + std::to_string(child.pid), 40000);
        EXPECT_NE(std::string::npos, question.output.find("Do you want to reset all settings?")) << question.output;
        // Safe mode asks before every panel is made: the user's own one is
        // allowed, any of the default layout refused (it stays in the layout).
        bool loaded = false;
        for (int i = 0; i < 60 && !loaded; ++i) {
            loaded = pmtest::ReadText(temp + "\\pelmora.log").find("Panels loaded in ") != std::string::npos;
            pmtest::Probe("msgbox SafeMode 1000 " + std::string(c.reset ? "no" : "yes") + " " +
                              std::to_string(child.pid), 15000);
        }
        EXPECT_TRUE(loaded) << "the panels were never loaded";
        HWND bar = pmtest::WaitForBar(30000);
        ASSERT_TRUE(bar) << "no bar appeared";
        RECT rect = {};
        GetWindowRect(bar, &rect);
        // The default width, or the user's.
        EXPECT_EQ(c.reset ? 160 : 200, rect.right - rect.left);
        const std::string told = pmtest::ReadText(plugins + "\\probe.dll.told");
        EXPECT_EQ(!c.reset, told.find("Create redpanel") != std::string::npos) << told;

        EXPECT_EQ(0u, pmtest::Probe("close PelmoraWndv10").exitCode);
        DWORD code = 999;
        ASSERT_TRUE(child.Wait(30000, &code)) << "the program did not end";
        EXPECT_EQ(0u, code);
        const std::vector<std::string> expected =
            c.reset ? LayoutClassesOf(folder + "\\pelmora.xml", "pelmora") : std::vector<std::string>{"redpanel"};
        EXPECT_EQ(expected, LayoutClassesOf(settingsFile, "pelmora"));
    }
}
