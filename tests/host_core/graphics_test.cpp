// The graphics object over a device context.
#include <gtest/gtest.h>
#include "Graphics.h"
#include "GraphicsPtr.h"

namespace {

// Fixture that gives each test a 20 by 20 white bitmap selected into dc, with its pixels readable
// through bits, and a second context dc2 used only as a takeover target. GDI+ starts once for the
// suite and stops after the last test, so GDI+ objects must not outlive a test body.
class GraphicsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(token); }

    void SetUp() override
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = 20;
        // The negative height makes the rows run top-down, so Pixel can index y * 20 + x. At 32
        // bits per pixel the rows need no padding.
        bi.bmiHeader.biHeight = -20;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, bitmap);
        for (int i = 0; i < 400; ++i) bits[i] = 0x00FFFFFF;
        dc2 = CreateCompatibleDC(nullptr);
    }
    void TearDown() override
    {
        // A bitmap cannot be deleted while it is selected into a context, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        DeleteDC(dc2);
    }
    DWORD Pixel(int x, int y) const
    {
        // GDI may batch drawing calls, so they are flushed before the memory is read directly. The
        // mask drops the top byte, leaving only the colour to compare.
        GdiFlush();
        return bits[y * 20 + x] & 0x00FFFFFF;
    }

    static ULONG_PTR token;
    HDC dc = nullptr, dc2 = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    DWORD* bits = nullptr;
};
ULONG_PTR GraphicsTest::token = 0;

INT Held(IGraphics* g)
{
    // Starts at -1 so that a Get which writes nothing is not mistaken for 0, the value for no
    // context held.
    INT v = -1;
    EXPECT_EQ(g->Get(&v), S_OK);
    return v;
}

}  // namespace

TEST_F(GraphicsTest, TakeoverTwiceKeepsTheFirstAndReleaseEmpties)
{
    pm::CGraphicsPtr g = CreateGraphicsPtr(dc);
    ASSERT_TRUE(g);
    INT first = Held(g);
    EXPECT_NE(first, 0);

    EXPECT_EQ(g->TakeoverHDC(INT(ULONG_PTR(dc2))), S_OK);
    // The second takeover reports success, yet the held value is still the one taken from dc.
    EXPECT_EQ(Held(g), first);
    Gdiplus::Graphics* gdi = pm::GetGdiGraphics(g);
    ASSERT_NE(gdi, nullptr);
    EXPECT_EQ(gdi->GetHDC() != nullptr, true);
    gdi->ReleaseHDC(nullptr);

    EXPECT_EQ(g->ReleaseHDC(), S_OK);
    EXPECT_EQ(Held(g), 0);
    EXPECT_EQ(pm::GetGdiGraphics(g), nullptr);
    EXPECT_EQ(g->ReleaseHDC(), S_OK);  // nothing held: still fine

    // After a release the object can take over a context again.
    EXPECT_EQ(g->TakeoverHDC(INT(ULONG_PTR(dc2))), S_OK);
    EXPECT_NE(Held(g), 0);
    EXPECT_EQ(g->Get(nullptr), E_POINTER);

    IGraphics* raw = nullptr;
    EXPECT_EQ(CreateGraphics(dc, nullptr), E_POINTER);
    ASSERT_EQ(CreateGraphics(dc, &raw), S_OK);
    EXPECT_NE(Held(raw), 0);
    raw->Release();
}

TEST_F(GraphicsTest, DrawingOnAMemoryContextChangesItsPixels)
{
    EXPECT_EQ(Pixel(5, 5), 0xFFFFFFu);
    {
        pm::CGraphicsPtr g = CreateGraphicsPtr(dc);
        Gdiplus::Graphics* gdi = pm::GetGdiGraphics(g);
        ASSERT_NE(gdi, nullptr);
        Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
        EXPECT_EQ(gdi->FillRectangle(&red, 2, 2, 8, 8), Gdiplus::Ok);
        gdi->Flush(Gdiplus::FlushIntentionSync);
        g->ReleaseHDC();
    }
    // The fill covers 2 to 9 on both axes, so (5,5) is red and (15,15) stays white. Red is
    // 0xFF0000 here because a DIB keeps blue in the lowest byte.
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(15, 15), 0xFFFFFFu);
}
