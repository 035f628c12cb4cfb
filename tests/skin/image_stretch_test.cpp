// The in-memory bilinear stretch of image fills: its colour mixing, and its
// pictures against what GDI+ draws for the same stretch.
#include <gtest/gtest.h>
#include "ImageStretch.h"
#include "skin_support.h"
#include <algorithm>
#include <cstdlib>

using namespace skin;

namespace {

int MaxChannelDifference(DWORD a, DWORD b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

// A test image: a diagonal colour ramp, partly transparent where asked, with
// magenta holes where asked.
ArgbPixels Ramp(int w, int h, bool soft, bool holes)
{
    ArgbPixels p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            DWORD a = soft ? DWORD(80 + (x * 170) / std::max(1, w - 1)) : 0xFF;
            DWORD c = (a << 24) | (DWORD((x * 255) / std::max(1, w - 1)) << 16) |
                      (DWORD((y * 255) / std::max(1, h - 1)) << 8) | 0x40;
            if (holes && (x + y) % 5 == 0) c = 0;  // magenta, already keyed out
            p.pixels.push_back(c);
        }
    return p;
}

}  // namespace

TEST(ImageStretch, BlendWeighsEachColourByItsAlpha)
{
    struct Case { DWORD first, second; float position; DWORD expected; } cases[] = {
        {0xFFFF0000, 0xFF0000FF, 0.0f, 0xFFFF0000},
        {0xFFFF0000, 0xFF0000FF, 1.0f, 0xFF0000FF},
        {0xFFFF0000, 0xFF0000FF, 0.5f, 0xFF7F0080},
        // A transparent neighbour lends transparency, not its colour.
        {0xFFFF0000, 0x000000FF, 0.5f, 0x7FFF0000},
        {0x00000000, 0x00FFFFFF, 0.5f, 0x00000000},
        {0x80FF0000, 0xFF00FF00, 0.0f, 0x80FF0000},
    };
    for (const Case& c : cases) {
        const DWORD got = BlendArgb(c.first, c.second, c.position);
        EXPECT_LE(MaxChannelDifference(c.expected, got), 1)
            << std::hex << c.first << " " << c.second << " at " << c.position << ": " << got;
    }
}

TEST(ImageStretch, EdgesMirrorForStretchedImagesAndWrapForTiles)
{
    // Two rows: red above blue. Stretched to 8 rows the last rows sample past
    // the bottom: mirrored they stay blue, tiled they turn towards the red top.
    ArgbPixels image;
    image.width = 1;
    image.height = 2;
    image.pixels = {0xFFFF0000, 0xFF0000FF};
    const ArgbPixels mirrored = StretchBilinear(image, 1, 2, 1, 8, true);
    const ArgbPixels tiled = StretchBilinear(image, 1, 2, 1, 8, false);
    ASSERT_EQ(8u, mirrored.pixels.size());
    EXPECT_EQ(0xFFFF0000u, mirrored.At(0, 0));
    EXPECT_EQ(0xFF0000FFu, mirrored.At(0, 7));
    EXPECT_GT((tiled.At(0, 7) >> 16) & 0xFF, 0x60u);
    // Nothing to stretch, or nowhere to: no pixels.
    EXPECT_TRUE(StretchBilinear(image, 1, 2, 0, 8, true).pixels.empty());
    EXPECT_TRUE(StretchBilinear(ArgbPixels(), 1, 2, 4, 8, true).pixels.empty());
}

TEST(ImageStretch, PicturesMatchWhatGdiplusDraws)
{
    struct Case { int iw, ih, w, h; bool soft, holes, mirror; } cases[] = {
        {64, 16, 160, 300, false, false, true},  // a bar background: wide and very tall
        {64, 16, 160, 300, false, false, false},
        {10, 10, 37, 23, true, true, true},       // partly transparent, with holes
        {30, 20, 12, 7, false, true, true},       // shrunk
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.iw) + "x" + std::to_string(c.ih) + " to " + std::to_string(c.w) + "x" +
                     std::to_string(c.h) + (c.mirror ? " mirrored" : " tiled"));
        const ArgbPixels image = Ramp(c.iw, c.ih, c.soft, c.holes);
        Gdiplus::Bitmap source(c.iw, c.ih, PixelFormat32bppARGB);
        for (int y = 0; y < c.ih; ++y)
            for (int x = 0; x < c.iw; ++x) source.SetPixel(x, y, Gdiplus::Color(image.At(x, y)));
        Gdiplus::Bitmap drawn(c.w, c.h, PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&drawn);
            g.Clear(Gdiplus::Color(0x00000000));
            Gdiplus::ImageAttributes wrap;
            wrap.SetWrapMode(c.mirror ? Gdiplus::WrapModeTileFlipXY : Gdiplus::WrapModeTile, Gdiplus::Color(0xFF000000));
            g.DrawImage(&source, Gdiplus::Rect(0, 0, c.w, c.h), 0, 0, c.iw - 1, c.ih, Gdiplus::UnitPixel, &wrap);
        }
        const ArgbPixels ours = StretchBilinear(image, c.iw - 1, c.ih, c.w, c.h, c.mirror);
        int worst = 0, off = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                Gdiplus::Color theirs;
                drawn.GetPixel(x, y, &theirs);
                const DWORD mine = ours.At(x, y);
                // Colours of (nearly) transparent pixels do not show.
                if ((theirs.GetValue() >> 24) < 8 && (mine >> 24) < 8) continue;
                const int d = MaxChannelDifference(theirs.GetValue(), mine);
                worst = std::max(worst, d);
                off += d > 4;
            }
        EXPECT_LE(off, (c.w * c.h) / 100) << "pixels off by more than 4, worst " << worst;
        EXPECT_LE(worst, 16);
    }
}
