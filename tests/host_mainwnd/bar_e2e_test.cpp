// The real program on the staged installation: it shows the skinned bar at the
// right edge of the screen and ends cleanly when the bar is closed.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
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
