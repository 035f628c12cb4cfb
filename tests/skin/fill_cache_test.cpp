// An image fill keeps what it rendered for the sizes it was drawn at; what it
// shows must still follow every change: another skin, another size, another
// state, another image or other margins. Checked on GDI+ bitmaps and on a
// screen-format memory device context (the way the bar paints).
#include <gtest/gtest.h>
#include "PaintBuffer.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "pmtest.h"
#include "skin_support.h"
#include <comkit/comkit.h>
#include <pmutils/Texts.h>
#include <functional>

using namespace skin;
using namespace skintest;

namespace {

const DWORD kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kBlack = 0xFF000000;

// A black surface of the screen's format drawn on through an HDC graphics.
struct ScreenSurface {
    ScreenSurface(int w, int h) : buffer(w, h)
    {
        RECT all = {0, 0, w, h};
        FillRect(buffer.DC(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    Gdiplus::Graphics& G() { return *buffer.Gdi(); }
    DWORD Pixel(int x, int y)
    {
        buffer.Gdi()->Flush(Gdiplus::FlushIntentionSync);
        const COLORREF c = GetPixel(buffer.DC(), x, y);
        return 0xFF000000 | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    CPaintBuffer buffer;
};

class FillCache : public testing::Test {
protected:
    void SetUp() override { dir = pmtest::ScratchDir("fill-cache"); }
    std::string dir;
};

}  // namespace

TEST_F(FillCache, EachSizeShowsItsOwnFrameWhateverWasDrawnBefore)
{
    // Frame blue, centre green: the frame stays 10 pixels thick at every size,
    // so the pixels just inside each edge tell a rendering of another size.
    ASSERT_TRUE(WriteFramedPng(dir + "\\frame.png", kBlue, kGreen));
    CBitmapFill fill(5, "frame.png", false, 10, 10, 10, 10);
    // More sizes than the fill keeps, then the first ones again.
    const SIZE sizes[] = {{100, 60}, {40, 30}, {160, 200}, {25, 25}, {70, 90}, {33, 44}, {100, 60}, {40, 30}};
    static_assert(sizeof(sizes) / sizeof(sizes[0]) > CBitmapFill::kRenderedSizes + 2, "sizes beyond the kept ones");
    for (const SIZE& s : sizes) {
        SCOPED_TRACE(std::to_string(s.cx) + " x " + std::to_string(s.cy));
        const RECT all = {0, 0, s.cx, s.cy};
        Canvas bitmap(s.cx + 10, s.cy + 10, kBlack);
        ScreenSurface screen(s.cx + 10, s.cy + 10);
        fill.Draw(dir, *bitmap.g, all, all);
        fill.Draw(dir, screen.G(), all, all);
        struct Probe { int x, y; DWORD colour; } probes[] = {
            {5, 5, kBlue}, {s.cx - 5, s.cy - 5, kBlue}, {s.cx - 5, s.cy / 2, kBlue},
            {s.cx - 11, s.cy - 11, kGreen}, {11, 11, kGreen},
            {s.cx + 2, s.cy / 2, kBlack}, {s.cx / 2, s.cy + 2, kBlack}};
        for (const Probe& p : probes) {
            EXPECT_EQ(p.colour, bitmap.Pixel(p.x, p.y)) << "bitmap at " << p.x << "," << p.y;
            EXPECT_EQ(p.colour, screen.Pixel(p.x, p.y)) << "screen at " << p.x << "," << p.y;
        }
    }
}

TEST_F(FillCache, PartsOfTheTargetAndMovedRectanglesComeFromTheSameRendering)
{
    ASSERT_TRUE(WriteFramedPng(dir + "\\frame.png", kBlue, kGreen));
    CBitmapFill fill(5, "frame.png", false, 10, 10, 10, 10);
    ScreenSurface whole(120, 120), part(120, 120);
    // The skin rectangle at an offset: what lands where follows the rectangle.
    const RECT skinRect = {20, 30, 100, 90};
    fill.Draw(dir, whole.G(), skinRect, skinRect);
    fill.Draw(dir, part.G(), skinRect, RECT{60, 60, 200, 200});  // reaches beyond the skin rectangle
    EXPECT_EQ(kBlue, whole.Pixel(21, 31));
    EXPECT_EQ(kGreen, whole.Pixel(60, 60));
    EXPECT_EQ(kBlack, whole.Pixel(19, 29));
    EXPECT_EQ(kBlack, part.Pixel(59, 59)) << "outside the target";
    EXPECT_EQ(kGreen, part.Pixel(60, 60));
    EXPECT_EQ(kBlue, part.Pixel(95, 85));
    EXPECT_EQ(kBlack, part.Pixel(101, 91)) << "outside the skin rectangle";
}

TEST_F(FillCache, NewImagesAndMarginsShowAtOnce)
{
    ASSERT_TRUE(WriteSolidPng(dir + "\\red.png", 10, 10, kRed));
    ASSERT_TRUE(WriteSolidPng(dir + "\\blue.png", 10, 10, kBlue));
    ASSERT_TRUE(WriteFramedPng(dir + "\\frame.png", kBlue, 0xFFFF00FF));
    const RECT all = {0, 0, 60, 60};
    struct Step {
        const char* what;
        std::function<void(CBitmapFill&)> change;
        DWORD centre, corner;
    } steps[] = {
        {"red image", [](CBitmapFill&) {}, kRed, kRed},
        {"blue image", [](CBitmapFill& f) { f.SetImagePath(comkit::Bstr(L"blue.png")); }, kBlue, kBlue},
        // The magenta centre is stretched over most of the rectangle.
        {"framed image", [](CBitmapFill& f) { f.SetImagePath(comkit::Bstr(L"frame.png")); }, kBlack, kBlue},
        {"back to the red", [](CBitmapFill& f) { f.SetImagePath(comkit::Bstr(L"red.png")); }, kRed, kRed},
    };
    CBitmapFill fill(5, "red.png", false, 0, 0, 0, 0);
    for (Step& s : steps) {
        s.change(fill);
        ScreenSurface screen(60, 60);
        fill.Draw(dir, screen.G(), all, all);
        EXPECT_EQ(s.centre, screen.Pixel(30, 30)) << s.what;
        EXPECT_EQ(s.corner, screen.Pixel(2, 2)) << s.what;
    }
    // Margins of the frame itself: with them the frame keeps 10 pixels, without
    // it is stretched to 20 of the 60.
    fill.SetImagePath(comkit::Bstr(L"frame.png"));
    ScreenSurface without(60, 60), with(60, 60);
    fill.Draw(dir, without.G(), all, all);
    fill.SetImageMargins(10, 10, 10, 10);
    fill.Draw(dir, with.G(), all, all);
    EXPECT_EQ(kBlue, without.Pixel(15, 30));
    EXPECT_EQ(kBlack, with.Pixel(15, 30));
}

TEST_F(FillCache, TheUnstretchedStylesKeepTheColourKeyAndTheirPlace)
{
    // 30 x 30, blue with a magenta centre: the centre shows what lies under it.
    ASSERT_TRUE(WriteFramedPng(dir + "\\frame.png", kBlue, 0xFFFF00FF));
    for (int style : {3, 4}) {
        SCOPED_TRACE(style);
        CBitmapFill fill(style, "frame.png", false, 0, 0, 0, 0);
        for (RECT skinRect : {RECT{0, 0, 50, 50}, RECT{10, 20, 70, 60}}) {
            ScreenSurface screen(80, 80);
            RECT under = {0, 0, 80, 80};
            HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
            FillRect(screen.buffer.DC(), &under, green);
            DeleteObject(green);
            fill.Draw(dir, screen.G(), skinRect, skinRect);
            const int x = style == 3 ? skinRect.left : skinRect.left + (skinRect.right - skinRect.left - 30) / 2;
            const int y = style == 3 ? skinRect.top : skinRect.top + (skinRect.bottom - skinRect.top - 30) / 2;
            EXPECT_EQ(kBlue, screen.Pixel(x, y));
            EXPECT_EQ(kBlue, screen.Pixel(x + 29, y + 29));
            EXPECT_EQ(kGreen, screen.Pixel(x + 15, y + 15)) << "the key colour is transparent";
            EXPECT_EQ(kGreen, screen.Pixel(x + 30, y + 30));
        }
    }
}

namespace {

// A skin of one element, "background", stretched from "bg.png" in the skin's
// folder, with another image for the hover state.
const char* kImageSkin = R"(<skin>
  <element name="background">
    <appearance name="standard" fillStyle="stretchbitmap" fillImage="bg.png"/>
    <appearance name="hover" fillImage="hover.png"/>
  </element>
</skin>)";

class FillCacheSkins : public testing::Test {
protected:
    void SetUp() override
    {
        root = pmtest::ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name());
        install = root + "\\install";
        for (const std::string& d : {install, install + "\\skins", install + "\\skins\\icons", root + "\\user",
                                     root + "\\user\\skins"})
            CreateDirectoryA(d.c_str(), nullptr);
        // The default skin, and two skins drawing the same element from their own pictures.
        AddSkin("blue", kBlue, kGreen);
        AddSkin("first", kRed, kGreen);
        AddSkin("second", kBlue, kRed);
        SetInstallFolder(install);
        ASSERT_EQ(S_OK, CSkinsManagerImpl::Create(&m));
        m->Init(nullptr, root + "\\user");
    }
    void TearDown() override
    {
        m->FreeImpl();
        m->Release();
        SetInstallFolder(pmtest::InstallDir());
    }
    void AddSkin(const std::string& name, DWORD standard, DWORD hover)
    {
        const std::string folder = install + "\\skins\\" + name;
        CreateDirectoryA(folder.c_str(), nullptr);
        ASSERT_TRUE(pmtest::WriteText(folder + "\\" + name + ".xml", kImageSkin));
        ASSERT_TRUE(WriteSolidPng(folder + "\\bg.png", 16, 8, standard));
        ASSERT_TRUE(WriteSolidPng(folder + "\\hover.png", 16, 8, hover));
    }
    void Load(const std::string& name)
    {
        std::string error;
        ASSERT_TRUE(m->SetSkin(name, error)) << error;
    }
    // The colour the background of the current skin paints in the middle of a
    // 160 x 400 bar (drawn twice: the second comes from what the first kept).
    DWORD Painted(ESkinState state)
    {
        ISkinElement* e = nullptr;
        if (m->Get(0, state, &e) != S_OK || !e) return 0;
        Canvas c(160, 400, kBlack);
        RECT all = {0, 0, 160, 400};
        e->Fill(c.graphics, &all, &all);
        RECT half = {0, 200, 160, 400};
        e->Fill(c.graphics, &all, &half);
        e->Release();
        return c.Pixel(80, 300);
    }
    std::string root, install;
    CSkinsManagerImpl* m = nullptr;
};

}  // namespace

TEST_F(FillCacheSkins, SkinChangesAndStatesShowTheirOwnPictures)
{
    struct Step { const char* skin; ESkinState state; DWORD colour; } steps[] = {
        {"first", Normal, kRed}, {"first", Hover, kGreen}, {"first", Normal, kRed},
        {"second", Normal, kBlue}, {"second", Hover, kRed}, {"first", Normal, kRed},
    };
    for (const Step& s : steps) {
        Load(s.skin);
        EXPECT_EQ(s.colour, Painted(s.state)) << s.skin << " state " << int(s.state);
    }
}

TEST_F(FillCacheSkins, AReloadedSkinShowsItsChangedPicture)
{
    Load("first");
    EXPECT_EQ(kRed, Painted(Normal));
    // The skin's picture is replaced and the skin loaded again, as after an edit.
    ASSERT_TRUE(WriteSolidPng(install + "\\skins\\first\\bg.png", 16, 8, kBlue));
    Load("second");
    Load("first");
    EXPECT_EQ(kBlue, Painted(Normal));
}
