/*
 * Draws skin fills, outlines and text into small memory bitmaps and reads the pixels back, and
 * feeds hand-built nodes to the readers that turn skin attributes into such parts. A drawing test
 * clears a Canvas to a known colour, draws through its graphics and checks single pixels, a
 * bounding box or a count of one colour. A reader test passes a base part, a node and an empty
 * record pointer; the record stays null when the attributes change nothing against the base. The
 * image tests share a fixture that writes its PNG files anew before each test. One of them also
 * changes the install folder, which outlives the test, and so puts it back at its end.
 */
#include <gtest/gtest.h>
#include "SkinNode.h"
#include "SkinParts.h"
#include "pmtest.h"
#include "skin_support.h"
#include <pmutils/Texts.h>

using namespace skin;
using namespace skintest;
using Gdiplus::Graphics;

namespace {

// Builds a node in memory so that the reader tests need no skin file. Attributes keep the order of
// the list, and duplicates are kept too.
SkinNode Node(std::initializer_list<std::pair<std::string, std::string>> attrs)
{
    SkinNode n;
    n.tag = "appearance";
    for (const auto& a : attrs) n.attrs.push_back(a);
    return n;
}

// Bounding box of the pixels that differ from the background.
RECT Painted(Canvas& c, int w, int h, DWORD background)
{
    // The box starts inside out, so the first differing pixel sets all four edges. If nothing was
    // painted, right and bottom stay -1, which callers use as the sign of an empty drawing. The
    // edges are inclusive: 10 pixels painted from column 5 give left 5 and right 14.
    RECT r = {w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c.Pixel(x, y) != background) {
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x);
                r.bottom = std::max<LONG>(r.bottom, y);
            }
    return r;
}

}  // namespace

TEST(SkinFill, SolidFillCoversTargetOnly)
{
    Canvas c(40, 40, 0xFF000000);
    CBrushFill fill(0, 0xFFFF0000, 0xFF00FF00, 1);
    // The target's right and bottom edges are exclusive: 10 to 20 by 10 to 30 paints columns 10 to
    // 19 and rows 10 to 29. The checks take the first and last painted pixel and then the
    // neighbours just outside.
    fill.Draw("", *c.g, RECT{0, 0, 40, 40}, RECT{10, 10, 20, 30});
    EXPECT_EQ(0xFFFF0000u, c.Pixel(10, 10));
    EXPECT_EQ(0xFFFF0000u, c.Pixel(19, 29));
    EXPECT_EQ(0xFF000000u, c.Pixel(20, 10));
    EXPECT_EQ(0xFF000000u, c.Pixel(9, 10));
    EXPECT_EQ(0xFF000000u, c.Pixel(10, 30));
    // Hollow paints nothing.
    CBrushFill hollow(2, 0xFFFF0000, 0xFFFF0000, 1);
    hollow.Draw("", *c.g, RECT{0, 0, 40, 40}, RECT{0, 0, 40, 40});
    EXPECT_EQ(0xFF000000u, c.Pixel(0, 0));
}

TEST(SkinFill, GradientSpreadsOverTheTargetAlone)
{
    Canvas c(10, 100, 0xFF000000);
    CBrushFill fill(1, 0xFF000000, 0xFFFFFFFF, 1);  // vertical, black to white
    // The skin rectangle is the whole height, the target its lower half: the
    // whole gradient is spread over the lower half.
    fill.Draw("", *c.g, RECT{0, 0, 10, 100}, RECT{0, 50, 10, 100});
    // The gradient is grey, so the blue byte alone gives its brightness. Row 51 is the second of
    // 50 target rows and must still be nearly black. Had the gradient been spread over the full
    // 100 rows, it would be about half bright there and fail the limit of 0x30.
    DWORD top = c.Pixel(5, 51) & 0xFF, bottom = c.Pixel(5, 98) & 0xFF;
    EXPECT_LT(top, 0x30u);
    EXPECT_GT(bottom, 0xD0u);
    EXPECT_EQ(0xFF000000u, c.Pixel(5, 49));
}

TEST(SkinOutline, FlatOutlineCoversTheRectangleLessOnePixel)
{
    Canvas c(20, 20, 0xFF000000);
    COutline o;
    o.style = 0;
    o.color = 0xFFFFFFFF;
    o.width = 1;
    o.Draw(*c.g, RECT{0, 0, 10, 10});
    // The rectangle is 10 wide and 10 high, and the one-pixel line must lie on rows and columns 0
    // and 9, within the exclusive edges. Pixels 10 are checked as outside and (5, 5) as the
    // unfilled middle.
    for (int i = 0; i <= 9; ++i) {
        EXPECT_EQ(0xFFFFFFFFu, c.Pixel(i, 0)) << i;
        EXPECT_EQ(0xFFFFFFFFu, c.Pixel(i, 9)) << i;
        EXPECT_EQ(0xFFFFFFFFu, c.Pixel(0, i)) << i;
        EXPECT_EQ(0xFFFFFFFFu, c.Pixel(9, i)) << i;
    }
    EXPECT_EQ(0xFF000000u, c.Pixel(10, 5));
    EXPECT_EQ(0xFF000000u, c.Pixel(5, 10));
    EXPECT_EQ(0xFF000000u, c.Pixel(5, 5));
}

TEST(SkinOutline, OnlyFlatAndBumpDraw)
{
    // Each style gets a fresh canvas, so paint left by one style cannot be taken for another's.
    for (int style : {1, 2, 4, 9}) {
        Canvas c(20, 20, 0xFF000000);
        COutline o;
        o.style = style;
        o.color = 0xFFFFFFFF;
        o.Draw(*c.g, RECT{0, 0, 20, 20});
        RECT r = Painted(c, 20, 20, 0xFF000000);
        // A right edge of -1 means that Painted met no changed pixel at all.
        EXPECT_EQ(-1, r.right) << style;
    }
    Canvas c(20, 20, 0xFF000000);
    COutline bump;
    bump.style = 3;
    bump.color = 0xFF00FF00;  // the colour is not used
    bump.Draw(*c.g, RECT{0, 0, 20, 20});
    // Two checks are needed: the first shows that the corner was painted, the second that the
    // paint is not the outline's own colour.
    EXPECT_NE(0xFF000000u, c.Pixel(0, 0));
    EXPECT_NE(0xFF00FF00u, c.Pixel(0, 0));
    EXPECT_EQ(0xFF000000u, c.Pixel(10, 10));
}

// Gives image tests a scratch folder with two plain red squares and a framed image. The folder is
// passed to the fills as the place where their relative file names are looked up.
class SkinImageFill : public testing::Test {
protected:
    void SetUp() override
    {
        dir = pmtest::ScratchDir("images");
        ASSERT_TRUE(WriteSolidPng(dir + "\\red20.png", 20, 20, 0xFFFF0000));
        ASSERT_TRUE(WriteSolidPng(dir + "\\red10.png", 10, 10, 0xFFFF0000));
        // A 30x30 image: 10-pixel blue border, magenta centre.
        Gdiplus::Bitmap b(30, 30, PixelFormat32bppARGB);
        {
            // The inner scope destroys the graphics before the bitmap is saved, so pending drawing
            // reaches the pixels first.
            Graphics g(&b);
            g.Clear(Gdiplus::Color(0xFF0000FF));
            // Opaque magenta is the key colour that image fills leave out, so this centre has to
            // act as a hole.
            Gdiplus::SolidBrush m{Gdiplus::Color(0xFFFF00FF)};
            g.FillRectangle(&m, 10, 10, 10, 10);
        }
        ASSERT_TRUE(SavePng(b, dir + "\\frame.png"));
    }
    std::string dir;
};

TEST_F(SkinImageFill, CentreBitmapOverhangsBothSides)
{
    Canvas c(60, 60, 0xFF000000);
    // Style 4 centres the image without scaling it: (20 - 10) / 2 = 5 pixels overhang on each
    // side, so it covers 15 to 34 in both directions. Neither the skin rectangle nor the target
    // cuts it off.
    CBitmapFill fill(4, "red20.png", false, 0, 0, 0, 0);
    // 20 pixels wide in a rectangle 10 wide: starts 5 pixels left of it.
    fill.Draw(dir, *c.g, RECT{20, 20, 30, 30}, RECT{20, 20, 30, 30});
    EXPECT_EQ(RECT({15, 15, 34, 34}).left, Painted(c, 60, 60, 0xFF000000).left);
    RECT r = Painted(c, 60, 60, 0xFF000000);
    EXPECT_EQ(15, r.left);
    EXPECT_EQ(15, r.top);
    EXPECT_EQ(34, r.right);
    EXPECT_EQ(34, r.bottom);
    // The size reported is that of the image file, not of the 10-pixel rectangle it was just drawn
    // into.
    SIZE s;
    fill.GetImageSize(dir, &s);
    EXPECT_EQ(20, s.cx);
    EXPECT_EQ(20, s.cy);
}

TEST_F(SkinImageFill, BitmapIsDrawnAtItsOwnSizeAtTheSkinCorner)
{
    Canvas c(60, 60, 0xFF000000);
    // Style 3 takes just the left top corner of the skin rectangle. From (5, 7) a 10-pixel image
    // ends at 14 and 16, far short of the rectangle's end at 50.
    CBitmapFill fill(3, "red10.png", false, 0, 0, 0, 0);
    fill.Draw(dir, *c.g, RECT{5, 7, 50, 50}, RECT{0, 0, 1, 1});  // the target does not clip
    RECT r = Painted(c, 60, 60, 0xFF000000);
    EXPECT_EQ(5, r.left);
    EXPECT_EQ(7, r.top);
    EXPECT_EQ(14, r.right);
    EXPECT_EQ(16, r.bottom);
}

TEST_F(SkinImageFill, StretchFillsTheSkinRectangleAndCopiesOnlyTheTarget)
{
    Canvas c(100, 100, 0xFF000000);
    CBitmapFill fill(5, "red10.png", false, 0, 0, 0, 0);
    fill.Draw(dir, *c.g, RECT{0, 0, 100, 100}, RECT{0, 0, 100, 100});
    EXPECT_EQ(0xFFFF0000u, c.Pixel(0, 0));
    EXPECT_EQ(0xFFFF0000u, c.Pixel(99, 99));
    // The second drawing needs a new canvas, since the first has already turned the old one red.
    // The skin rectangle stays the same and the target shrinks to the lower right quarter.
    Canvas part(100, 100, 0xFF000000);
    fill.Draw(dir, *part.g, RECT{0, 0, 100, 100}, RECT{50, 50, 100, 100});
    EXPECT_EQ(0xFF000000u, part.Pixel(49, 49));
    EXPECT_EQ(0xFFFF0000u, part.Pixel(50, 50));
    EXPECT_EQ(0xFFFF0000u, part.Pixel(99, 99));
}

TEST_F(SkinImageFill, StretchWithoutMarginsLeavesOutTheLastColumnButNotTheLastRow)
{
    // 10x10: red, with a green last column and a blue last row.
    Gdiplus::Bitmap b(10, 10, PixelFormat32bppARGB);
    {
        Graphics g(&b);
        g.Clear(Gdiplus::Color(0xFFFF0000));
        Gdiplus::SolidBrush green{Gdiplus::Color(0xFF00FF00)}, blue{Gdiplus::Color(0xFF0000FF)};
        // The blue row stops at column 8 and the green column takes the full height, so the two do
        // not overlap and the corner pixel is green.
        g.FillRectangle(&blue, 0, 9, 9, 1);
        g.FillRectangle(&green, 9, 0, 1, 10);
    }
    ASSERT_TRUE(SavePng(b, dir + "\\edges.png"));
    Canvas c(100, 100, 0xFF000000);
    CBitmapFill fill(5, "edges.png", false, 0, 0, 0, 0);
    fill.Draw(dir, *c.g, RECT{0, 0, 100, 100}, RECT{0, 0, 100, 100});
    // Sampling lets the column right of the source bleed into the last stretched
    // pixels; with the whole image as source the green would reach much further left.
    int firstGreen = 100, firstBlue = 100;
    // A value of 100 means that the colour was never found. That satisfies the green check, where
    // the column may be missing altogether, but fails the blue one, where the row has to show.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            DWORD p = c.Pixel(x, y);
            // Green sits in bits 8 to 15 and blue in the low byte. The limit of 0x20 ignores faint
            // traces of blending.
            if (((p >> 8) & 0xFF) > 0x20) firstGreen = std::min(firstGreen, x);
            if ((p & 0xFF) > 0x20) firstBlue = std::min(firstBlue, y);
        }
    // Nine source columns over 100 pixels are about 11 pixels each, so the last red one starts
    // near 89. Ten source rows are 10 pixels each, and smoothing between the last two lets blue
    // start before row 90.
    EXPECT_GT(firstGreen, 88) << "the source is one pixel narrower than the image";
    EXPECT_LT(firstBlue, 88) << "and has the image's full height";
    EXPECT_EQ(0xFFFF0000u, c.Pixel(10, 10));
}

TEST_F(SkinImageFill, NinePartKeepsCornersAndMagentaStaysTransparent)
{
    Canvas c(100, 60, 0xFF000000);
    // The four margins match the 10-pixel border of the image, so the pieces are cut exactly where
    // blue meets magenta.
    CBitmapFill fill(5, "frame.png", false, 10, 10, 10, 10);
    fill.Draw(dir, *c.g, RECT{0, 0, 100, 60}, RECT{0, 0, 100, 60});
    // Border pieces stay 10 pixels thick whatever the size.
    EXPECT_EQ(0xFF0000FFu, c.Pixel(0, 0));
    EXPECT_EQ(0xFF0000FFu, c.Pixel(9, 30));
    // (95, 55) lies in the lower right corner piece, which covers columns 90 to 99 and rows 50 to
    // 59.
    EXPECT_EQ(0xFF0000FFu, c.Pixel(95, 55));
    EXPECT_EQ(0xFF0000FFu, c.Pixel(50, 5));
    // The magenta centre is a hole: the canvas shows through.
    EXPECT_EQ(0xFF000000u, c.Pixel(50, 30));
    // (12, 12) is just inside the centre, so the hole has to reach close to the border and not
    // just the middle.
    EXPECT_EQ(0xFF000000u, c.Pixel(12, 12));
}

TEST_F(SkinImageFill, NinePartIntoANarrowRectangleStartsTheRightColumnAtTheLeftMargin)
{
    // Geometry through a recording graphics: draw into a wide canvas with a
    // destination narrower than L + R and look where the right column lands.
    Gdiplus::Image* img = Gdiplus::Image::FromFile(std2w(dir + "\\frame.png").c_str());
    ASSERT_NE(nullptr, img);
    Canvas c(80, 40, 0xFF000000);
    // The destination is 15 wide, less than the two 10-pixel margins together, so D.right - R = 25
    // would fall inside the left column. Its 30 rows match the image, which keeps the vertical
    // split ordinary.
    DrawNinePart(*c.g, *img, nullptr, 10, 10, 10, 10, 30, 30, RECT{20, 0, 35, 30});
    delete img;
    // Right column = max(D.right - R, D.left + L) = 30: its 10 pixels reach 39.
    RECT r = Painted(c, 80, 40, 0xFF000000);
    EXPECT_EQ(20, r.left);
    EXPECT_EQ(39, r.right);
}

// Red and blue both well above green: a pixel the magenta key colour leaked into.
bool MagentaDominant(DWORD p)
{
    // The gap of 60 separates a leak from harmless blends. Half-transparent blue over black is
    // about (0, 0, 128), where red is no higher than green, so it does not count; pure magenta
    // (255, 0, 255) does.
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > g + 60 && b > g + 60;
}

TEST_F(SkinImageFill, PartlyTransparentPixelsDrawWithoutAMagentaFringe)
{
    // 30x30: a half-transparent blue border around an opaque green centre.
    ASSERT_TRUE(WriteFramedPng(dir + "\\soft.png", 0x800000FF, 0xFF00C000));
    // The same file is drawn along two paths: margins of 0 stretch the image as a whole, margins
    // of 10 cut it into nine pieces.
    struct Case {
        const char* what;
        int margin;
    } cases[] = {{"stretched", 0}, {"nine-part", 10}};
    for (const Case& k : cases) {
        Canvas c(100, 60, 0xFF000000);
        CBitmapFill fill(5, "soft.png", false, k.margin, k.margin, k.margin, k.margin);
        fill.Draw(dir, *c.g, RECT{0, 0, 100, 60}, RECT{0, 0, 100, 60});
        int magenta = 0;
        // The whole canvas is scanned because a fringe would show along the seams between frame
        // and centre, which move with the margins.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x) magenta += MagentaDominant(c.Pixel(x, y));
        EXPECT_EQ(0, magenta) << k.what;
        // The half-transparent corner blends with the canvas, not with the key colour.
        DWORD corner = c.Pixel(1, 1);
        // Blue at alpha 0x80 over black comes to about 0x80, above the limit of 0x60. Red has no
        // source in the image or the canvas, so a noticeable amount of it would have come from the
        // key colour.
        EXPECT_LT((corner >> 16) & 0xFF, 0x20u) << k.what;
        EXPECT_GT(corner & 0xFF, 0x60u) << k.what;
    }
}

TEST_F(SkinImageFill, NinePartCentreCoversItsWholeRectangle)
{
    // A green centre inside a 10-pixel blue frame: no row or column of the
    // centre may stay uncovered, at any size.
    ASSERT_TRUE(WriteFramedPng(dir + "\\solid-centre.png", 0xFF0000FF, 0xFF00FF00));
    // The sizes leave centres of 80 x 40, 11 x 3 and 180 x 1 pixels. The small ones show a lost
    // row or column that a large centre could hide.
    for (SIZE size : {SIZE{100, 60}, SIZE{31, 23}, SIZE{200, 21}}) {
        Canvas c(size.cx, size.cy, 0xFF000000);
        CBitmapFill fill(5, "solid-centre.png", false, 10, 10, 10, 10);
        fill.Draw(dir, *c.g, RECT{0, 0, size.cx, size.cy}, RECT{0, 0, size.cx, size.cy});
        int uncovered = 0;
        // The image contains no black, so a black pixel is one that no piece covered.
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x) uncovered += c.Pixel(x, y) == 0xFF000000u;
        EXPECT_EQ(0, uncovered) << size.cx << " x " << size.cy;
        // This is the last pixel of the centre. At 31 wide the right column starts at 21, which
        // leaves 20 = 31 - 11 for the centre.
        EXPECT_EQ(0xFF00FF00u, c.Pixel(size.cx - 11, size.cy - 11)) << size.cx << " x " << size.cy;
    }
}

TEST_F(SkinImageFill, MissingImageFallsBackToTheIconsFolderThenDrawsNothing)
{
    std::string install = pmtest::ScratchDir("install");
    // CreateDirectoryA makes one level at a time, so the parent has to come first.
    CreateDirectoryA((install + "\\skins").c_str(), nullptr);
    CreateDirectoryA((install + "\\skins\\icons").c_str(), nullptr);
    ASSERT_TRUE(WriteSolidPng(install + "\\skins\\icons\\only-in-icons.png", 4, 4, 0xFF00FF00));
    // This setting outlasts the test. It comes after the last ASSERT, so an early return cannot
    // leave the scratch folder in place for later tests.
    SetInstallFolder(install);
    CBitmapFill fill(3, "only-in-icons.png", false, 0, 0, 0, 0);
    SIZE s;
    fill.GetImageSize(dir, &s);
    EXPECT_EQ(4, s.cx);
    CBitmapFill none(3, "nowhere.png", false, 0, 0, 0, 0);
    // The size still holds 4 from the call before, so reading 0 shows that a missing image sets
    // the size and does not leave it alone.
    none.GetImageSize(dir, &s);
    EXPECT_EQ(0, s.cx);
    Canvas c(10, 10, 0xFF000000);
    none.Draw(dir, *c.g, RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10});
    EXPECT_EQ(0xFF000000u, c.Pixel(0, 0));
    BSTR p = nullptr;
    none.GetImagePath(dir, &p);
    // When neither place has the file, the path still names the icons folder. The text is compared
    // exactly, so the mix of backslashes and forward slashes is part of what is checked.
    EXPECT_EQ(std2w(install + "\\skins/icons/nowhere.png"), std::wstring(p));
    SysFreeString(p);
    // Puts back the folder that the other tests rely on.
    SetInstallFolder(pmtest::InstallDir());
}

TEST(SkinFillReader, ReadsOnlyWhatDiffers)
{
    // The two bases differ in kind, so the rows cover both changes within one kind of fill and a
    // switch from image to colour.
    FillPtr image = std::make_shared<CBitmapFill>(5, "bg.png", false, 1, 2, 3, 4);
    FillPtr colour = std::make_shared<CBrushFill>(0, 0xFF112233, 0xFF112233, 1);
    struct Row {
        const char* what;
        FillPtr base;
        SkinNode node;
        bool writes;
    } rows[] = {
        // Solid with no colours over an image: equals the colour defaults, nothing written.
        {"solid over image", image, Node({{"fillStyle", "solid"}}), false},
        {"red over image", image, Node({{"fillStyle", "solid"}, {"fillColor1", "255,0,0"}}), true},
        {"same colour", colour, Node({{"fillColor1", "255,17,34,51"}}), false},
        {"unknown style keeps base", colour, Node({{"fillStyle", "plaid"}}), false},
        {"gradient mode", colour, Node({{"gradientMode", "horz"}}), true},
        {"same image", image, Node({{"fillImage", "bg.png"}, {"sizingMargins", "1,2,3,4"}}), false},
        {"mirror", image, Node({{"mirror", "true"}}), true},
        {"tiled", image, Node({{"fillStyle", "tiledbitmap"}}), true},
    };
    // The record starts out null for each row, so a non-null pointer afterwards can come from that
    // row's read alone. Colours may have four numbers with alpha first: 255,17,34,51 is 0xFF112233
    // and so equals the base.
    for (Row& r : rows) {
        FillPtr record;
        ReadFill(r.base, r.node, record, "");
        EXPECT_EQ(r.writes, record != nullptr) << r.what;
    }
    FillPtr record;
    // The node names no first colour, so 0xFF112233 has to come from the base. The second is given
    // by three numbers, and its alpha becomes 0xFF.
    ReadFill(colour, Node({{"fillStyle", "gradient"}, {"fillColor2", "0,0,255"}}), record, "");
    ASSERT_TRUE(record);
    DWORD c1 = 0, c2 = 0;
    record->GetFillColor(&c1);
    record->GetFillColor2(&c2);
    EXPECT_EQ(1, record->GetFillStyle());
    EXPECT_EQ(0xFF112233u, c1);
    EXPECT_EQ(0xFF0000FFu, c2);
    // A plug-in's relative image goes into its own folder.
    FillPtr plugin;
    ReadFill(colour, Node({{"fillStyle", "bitmap"}, {"fillImage", "x.png"}}), plugin, "C:\\plug");
    ASSERT_TRUE(plugin);
    // The cast relies on the bitmap style having made an image fill, although the base here is a
    // colour fill.
    EXPECT_EQ("C:\\plug\\x.png", static_cast<CBitmapFill*>(plugin.get())->Path());
}

TEST(SkinFillReader, MarginsWrapToSignedBytes)
{
    CBitmapFill f;
    // Values from 128 to 255 come back less 256: 200 gives -56 and 128 gives -128, while 127 is
    // the largest that stays as it is.
    f.SetImageMargins(200, -1, 127, 128);
    int l, t, r, b;
    f.GetImageMargins(&l, &t, &r, &b);
    EXPECT_EQ(-56, l);
    EXPECT_EQ(-1, t);
    EXPECT_EQ(127, r);
    EXPECT_EQ(-128, b);
    // Colour setters do not fit an image fill, and the other way round.
    EXPECT_EQ(E_FAIL, f.SetFillColor(0));
    CBrushFill brush;
    EXPECT_EQ(E_FAIL, brush.SetImageMargins(1, 1, 1, 1));
    EXPECT_EQ(E_FAIL, brush.SetImagePath(nullptr));
}

TEST(SkinOutlineReader, ReadsOnlyWhatDiffers)
{
    COutline base;
    std::shared_ptr<COutline> rec;
    // These three values equal those of a new outline, so stating them outright counts as no
    // change.
    ReadOutline(base, rec, Node({{"outlineStyle", "none"}, {"outlineColor", "0,0,0"}, {"outlineWidth", "1"}}));
    EXPECT_FALSE(rec);
    ReadOutline(base, rec, Node({{"outlineStyle", "flat"}, {"outlineWidth", "258"}}));
    ASSERT_TRUE(rec);
    EXPECT_EQ(0, rec->style);
    // 258 is 256 + 2, and the part above 8 bits is dropped.
    EXPECT_EQ(2, rec->width);  // low 8 bits
}

TEST(SkinText, ShadowColourTable)
{
    // The shadow keeps the alpha of the text: 0x80FFFFFF gives 0x80000000. White text gets a black
    // shadow, while black and very dark text share one light grey.
    struct Row {
        DWORD text, shadow;
    } rows[] = {
        {0xFFFFFFFF, 0xFF000000}, {0xFF102030, 0xFFDCDCDC}, {0x80FFFFFF, 0x80000000},
        {0xFF000000, 0xFFDCDCDC}, {0xFFFF0000, 0xFFA0C0C0},  // brightness 68: (160, 192)
        {0xFF808080, 0xFF606060},                            // brightness 128: (32, 96)
    };
    for (const Row& r : rows) EXPECT_EQ(r.shadow, ShadowColorFor(r.text)) << std::hex << r.text;
}

TEST(SkinText, ReaderRules)
{
    CText base;
    std::shared_ptr<CText> rec;
    CText::Read(base, rec, Node({}));
    EXPECT_FALSE(rec) << "nothing set";

    // Setting the text colour also derives both shadow colours from it. White gives black for
    // each, as in the first row of the colour table.
    CText::Read(base, rec, Node({{"textColor", "255,255,255"}}));
    ASSERT_TRUE(rec);
    EXPECT_EQ(0xFFFFFFFFu, rec->TextColor());
    EXPECT_EQ(0xFF000000u, rec->ShadowColor());
    EXPECT_EQ(0xFF000000u, rec->MultilineShadowColor());

    // The record is cleared before each new read, since one left from an earlier read would make
    // the null checks meaningless.
    rec.reset();
    CText::Read(base, rec, Node({{"fontStyle", "heavy"}, {"align", "sideways"}}));
    EXPECT_FALSE(rec) << "unknown style gives normal, unknown align keeps the base";

    CText right;
    right.SetAlign(1);
    rec.reset();
    CText::Read(right, rec, Node({{"fontStyle", "bold"}, {"align", "hidden"}}));
    ASSERT_TRUE(rec);
    // Starting at -1, which is none of the expected values, shows that the getters really write
    // their results.
    int a = -1, st = -1;
    rec->GetAlign(&a);
    rec->GetFontStyle(&st);
    EXPECT_EQ(0, a) << "hidden gives the new part's own alignment, left, over a right-aligned base";
    EXPECT_EQ(1, st);

    rec.reset();
    // An offset of -1 is kept as its low 8 bits, 255. The capital in Center makes no difference,
    // although another word for the same place is not accepted further down.
    CText::Read(base, rec, Node({{"textShadowOffset", "-1"}, {"valign", "Center"}, {"textMargins", "1,2,3,4"}}));
    ASSERT_TRUE(rec);
    EXPECT_EQ(255, rec->ShadowOffset());
    int v = -1;
    rec->GetVAlign(&v);
    EXPECT_EQ(2, v);
    RECT m;
    rec->GetTextMargin(&m);
    EXPECT_EQ(1, m.left);
    EXPECT_EQ(4, m.bottom);
    rec.reset();
    CText::Read(base, rec, Node({{"valign", "middle"}}));
    EXPECT_FALSE(rec) << "skin files spell the centre \"center\"";
}

TEST(SkinText, FamilyComesBackInA32CharacterString)
{
    CText t;
    BSTR f = nullptr;
    t.GetFontFamily(&f);
    EXPECT_EQ(32u, SysStringLen(f));
    // Building a wstring from the pointer stops at the first null character, so the name compares
    // equal although the string is 32 characters long.
    EXPECT_EQ(std::wstring(L"Tahoma"), std::wstring(f));
    // The caller owns the returned string and has to free it.
    SysFreeString(f);
    int size = 0;
    t.GetFontSize(&size);
    EXPECT_EQ(8, size);
}

TEST(SkinText, MeasuringIsConsistent)
{
    Canvas c(10, 10);
    CText t;
    SIZE a, b, empty;
    // Both sizes are taken before the margins are set, so they can serve as the plain measure
    // further down.
    t.GetTextSize(c.g, L"Pelmora", &a);
    t.GetTextSize(c.g, L"Pelmora Pelmora", &b);
    EXPECT_GT(a.cx, 0);
    EXPECT_GT(b.cx, a.cx);
    EXPECT_EQ(a.cy, b.cy);
    t.SetMargins(3, 4, 5, 6);
    t.GetTextSize(c.g, L"", &empty);
    // With no text the margins alone remain: 3 + 5 = 8 across and 4 + 6 = 10 down.
    EXPECT_EQ(8, empty.cx);
    EXPECT_EQ(10, empty.cy);
    SIZE withMargins;
    t.GetTextSize(c.g, L"Pelmora", &withMargins);
    EXPECT_EQ(a.cx + 8, withMargins.cx);
    // Wrapping at a narrow width makes the text taller.
    int one = 0, wrapped = 0;
    // Both heights include the same margins, so the difference comes from the wrapped lines alone.
    t.GetTextHeight(c.g, L"one two three four five six", 1000, &one);
    t.GetTextHeight(c.g, L"one two three four five six", 40, &wrapped);
    EXPECT_GT(wrapped, one);
    int fh = 0;
    t.GetFontHeight(c.g, &fh);
    EXPECT_GT(fh, 5);
    // A new part has none of the margins set above, so it is compared with the first measure and
    // not with the one that includes them.
    CText big;
    big.SetFontSize(20);
    SIZE bs;
    big.GetTextSize(c.g, L"Pelmora", &bs);
    EXPECT_GT(bs.cx, a.cx);
    EXPECT_GT(bs.cy, a.cy);
}

namespace {
// Counts pixels of exactly one colour.
int CountColour(Canvas& c, int w, int h, DWORD colour)
{
    // Blended edge pixels do not match, so callers switch text smoothing off before they draw what
    // is to be counted.
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c.Pixel(x, y) == colour) ++n;
    return n;
}
}  // namespace

TEST(SkinText, SingleLineShadowOnlyWhenItsColourDiffers)
{
    const DWORD bg = 0xFF0000FF;
    CText t;
    t.SetFont(L"Tahoma", 14, 1);
    t.SetTextColor(0xFFFFFFFF);
    RECT rc = {0, 0, 120, 30};
    {
        // Shadow colour equal to the text colour: no shadow.
        t.SetShadows(0xFFFFFFFF, 1, 0xFF606060, 1);
        // The blue background differs from both text and shadow, so neither can be confused with
        // untouched canvas.
        Canvas c(120, 30, bg);
        c.g->SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
        t.DrawText(*c.g, rc, L"Shadow", nullptr, 0, false, false, nullptr);
        // The count of white pixels proves that text was drawn; without it, finding no black would
        // show nothing.
        EXPECT_GT(CountColour(c, 120, 30, 0xFFFFFFFF), 20);
        EXPECT_EQ(0, CountColour(c, 120, 30, 0xFF000000));
    }
    {
        t.SetShadows(0xFF000000, 2, 0xFF606060, 1);
        Canvas c(120, 30, bg);
        c.g->SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
        t.DrawText(*c.g, rc, L"Shadow", nullptr, 0, false, false, nullptr);
        EXPECT_GT(CountColour(c, 120, 30, 0xFF000000), 10);
        // The text itself is at the rectangle's position; the shadow 2 pixels lower right.
        RECT text = {1000, 1000, -1, -1}, shadow = {1000, 1000, -1, -1};
        // Text and shadow are boxed in one pass, each starting inside out like the box in Painted.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x) {
                DWORD p = c.Pixel(x, y);
                RECT* r = p == 0xFFFFFFFF ? &text : p == 0xFF000000 ? &shadow : nullptr;
                if (!r) continue;
                r->left = std::min<LONG>(r->left, x);
                r->top = std::min<LONG>(r->top, y);
                r->right = std::max<LONG>(r->right, x);
                r->bottom = std::max<LONG>(r->bottom, y);
            }
        // Right and bottom edges are compared because the shadow sticks out there by its offset.
        // At the left and top, glyphs may lie over parts of the shadow and hide its true edge.
        EXPECT_EQ(text.right + 2, shadow.right);
        EXPECT_EQ(text.bottom + 2, shadow.bottom);
    }
}

TEST(SkinText, DefaultPartShadowsWrappedTextButNotOneLine)
{
    const DWORD bg = 0xFFFFFFFF;
    CText t;  // text and single-line shadow both black: no single-line shadow
    EXPECT_EQ(t.TextColor(), t.ShadowColor());
    EXPECT_EQ(0xFF606060u, t.MultilineShadowColor());
    EXPECT_EQ(1, t.MultilineShadowOffset());
    // A marker colour for the multi-line shadow makes it countable.
    t.SetShadows(t.ShadowColor(), t.ShadowOffset(), 0xFF00C000, t.MultilineShadowOffset());
    RECT rc = {0, 0, 120, 40};
    Canvas one(120, 40, bg);
    one.g->SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
    t.DrawText(*one.g, rc, L"Pelmora text", nullptr, 0, false, false, nullptr);
    EXPECT_EQ(0, CountColour(one, 120, 40, 0xFF00C000));
    Canvas multi(120, 40, bg);
    multi.g->SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
    // The text and rectangle are the same as in the single-line drawing and fit in one line, so
    // the shadow depends on the method called and not on an actual line break.
    t.DrawMultilineText(*multi.g, rc, L"Pelmora text", false, false, nullptr);
    // How much of a one-pixel shadow shows beside the glyphs depends on the font.
    EXPECT_GT(CountColour(multi, 120, 40, 0xFF00C000), 0);
}
