// Command tables without documents: ids, groups, lookups, menus, and the image
// strips with their system colours.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include "CommandBitmap.h"
#include "CommandData.h"
#include "pmtest.h"

namespace {

// A packed DIB of the given depth; pixel(x, y) gives the palette index (deep
// bitmaps: 0x00RRGGBB) of the top-down pixel.
template <class F>
std::vector<BYTE> MakeDib(WORD bits, int width, int height, const std::vector<COLORREF>& palette, F pixel)
{
    // DIB rows are padded to a multiple of four bytes, so the bit count is rounded up to 32. Five
    // pixels take 20 bits at depth 4, and (20 + 31) / 32 = 1 word or 4 bytes; at depth 24 they
    // take 120 bits, which makes 4 words or 16 bytes.
    const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    // The size is exact, with no slack behind the last row, so the bounds test can take away one
    // byte and expect a refusal. The zero fill leaves biCompression at BI_RGB and gives the 4-bit
    // branch empty bytes to OR its pixels into.
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + palette.size() * 4 + stride * height, 0);
    BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;  // bottom-up
    h->biPlanes = 1;
    h->biBitCount = bits;
    // For palette depths a count of zero would mean the full 16 or 256 entries, so a shorter table
    // has to be announced here. An empty palette gives zero, which suits 24 and 32 bits.
    h->biClrUsed = DWORD(palette.size());
    BYTE* table = dib.data() + sizeof(BITMAPINFOHEADER);
    for (size_t i = 0; i < palette.size(); ++i) {
        table[i * 4] = GetBValue(palette[i]);
        table[i * 4 + 1] = GetGValue(palette[i]);
        table[i * 4 + 2] = GetRValue(palette[i]);
    }
    BYTE* bitsStart = table + palette.size() * 4;
    for (int y = 0; y < height; ++y) {
        // A positive height stores the bottom row first: with height 3, the top-down row 0 lands
        // in stored row 2.
        BYTE* row = bitsStart + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            unsigned v = pixel(x, y);
            if (bits == 8) {
                row[x] = BYTE(v);
            } else if (bits == 4) {
                // The even pixel takes the high half of the byte: values 2 and 3 at x = 2 and x =
                // 3 make 0x23 in byte 1. Values must stay below 16, or an odd pixel would spill
                // into its neighbour.
                row[x / 2] |= BYTE(x % 2 ? v : v << 4);
            } else {
                BYTE* p = row + size_t(x) * (bits / 8);
                p[0] = BYTE(v), p[1] = BYTE(v >> 8), p[2] = BYTE(v >> 16);
            }
        }
    }
    return dib;
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP bm = {};
    GetObject(bitmap, sizeof bm, &bm);
    return SIZE{bm.bmWidth, bm.bmHeight};
}

TEST(CommandBitmaps, StandardColoursTakeTheSystemColoursAtEveryDepth)
{
    // Columns: black, dark grey, light grey, white, and red, which stays.
    const std::vector<COLORREF> palette = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(192, 192, 192),
                                           RGB(255, 255, 255), RGB(255, 0, 0)};
    const COLORREF expected[] = {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNSHADOW),
                                 GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 0, 0)};
    for (WORD bits : {4, 8, 24, 32}) {
        std::vector<BYTE> dib;
        if (bits <= 8)
            dib = MakeDib(bits, 5, 3, palette, [](int x, int) { return unsigned(x); });
        else
            dib = MakeDib(bits, 5, 3, {}, [&](int x, int) {
                COLORREF c = palette[x];
                return unsigned(GetRValue(c)) << 16 | unsigned(GetGValue(c)) << 8 | GetBValue(c);
            });
        HBITMAP b = MapBitmapSysColors(dib.data(), dib.size());
        ASSERT_NE(b, nullptr) << bits;
        EXPECT_EQ(SizeOf(b).cx, 5);
        EXPECT_EQ(SizeOf(b).cy, 3);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pmtest::PixelOf(b, x, 1), expected[x]) << "bits " << bits << " column " << x;
        DeleteObject(b);
    }
}

TEST(CommandBitmaps, DataIsReadWithinItsBounds)
{
    // An 8-bit bitmap with a palette of 2 (not 256) entries and a 24-bit one
    // without a palette are read exactly; one byte less is refused.
    auto dib8 = MakeDib(8, 16, 15, {RGB(192, 192, 192), RGB(0, 0, 255)}, [](int x, int) { return unsigned(x & 1); });
    auto dib24 = MakeDib(24, 16, 15, {}, [](int, int) { return 0xFF0000u; });
    auto dib32 = MakeDib(32, 16, 15, {}, [](int, int) { return 0x00FF00u; });
    // The sizes are 40 + 8 + 240 = 288 bytes at 8 bits, 40 + 720 = 760 at 24 bits and 40 + 960 =
    // 1000 at 32 bits. If 256 palette entries were assumed for the first, it would need 1304 bytes
    // and be refused.
    for (auto* dib : {&dib8, &dib24, &dib32}) {
        HBITMAP whole = MapBitmapSysColors(dib->data(), dib->size());
        EXPECT_NE(whole, nullptr);
        DeleteObject(whole);
        EXPECT_EQ(MapBitmapSysColors(dib->data(), dib->size() - 1), nullptr);
    }
    HBITMAP b = MapBitmapSysColors(dib8.data(), dib8.size());
    // Pixel (1, 0) has index 1, the blue entry, which is no standard colour and stays as it is. A
    // wrong palette length would shift the pixel data and show up here.
    EXPECT_EQ(pmtest::PixelOf(b, 1, 0), RGB(0, 0, 255));
    DeleteObject(b);

    // Headers that describe something else than a plain bitmap.
    auto broken = dib24;
    // Each damaged header starts again from a good copy and changes one field, so a refusal can be
    // put down to that field.
    reinterpret_cast<BITMAPINFOHEADER*>(broken.data())->biBitCount = 7;
    EXPECT_EQ(MapBitmapSysColors(broken.data(), broken.size()), nullptr);
    broken = dib24;
    reinterpret_cast<BITMAPINFOHEADER*>(broken.data())->biSize = 0x7FFFFFFF;
    EXPECT_EQ(MapBitmapSysColors(broken.data(), broken.size()), nullptr);
    broken = dib8;
    reinterpret_cast<BITMAPINFOHEADER*>(broken.data())->biClrUsed = 5000;  // more than 256 entries
    EXPECT_EQ(MapBitmapSysColors(broken.data(), broken.size()), nullptr);
    EXPECT_EQ(MapBitmapSysColors(dib8.data(), 10), nullptr);
    EXPECT_EQ(MapBitmapSysColors(nullptr, 100), nullptr);
}

// A deep bitmap with colour masks: after a 40-byte header, or inside a longer
// header (as image editors write them); one red pixel in every case.
std::vector<BYTE> MaskedDib(DWORD headerSize, WORD bits, const DWORD (&masks)[3], DWORD red)
{
    // A plain 40-byte header has the three masks behind it, 12 bytes; headers of 108 and 124 bytes
    // hold them inside, at the same offset 40. The one-pixel bitmap thus takes 40 + 12 + 4 = 56
    // bytes, or 124 + 0 + 4 = 128.
    const size_t maskBytes = headerSize == sizeof(BITMAPINFOHEADER) ? sizeof masks : 0;
    std::vector<BYTE> dib(headerSize + maskBytes + 4, 0);
    BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    h->biSize = headerSize;
    h->biWidth = 1;
    h->biHeight = 1;
    h->biPlanes = 1;
    h->biBitCount = bits;
    h->biCompression = BI_BITFIELDS;
    memcpy(dib.data() + sizeof(BITMAPINFOHEADER), masks, sizeof masks);
    memcpy(dib.data() + headerSize + maskBytes, &red, bits / 8);
    return dib;
}

TEST(CommandBitmaps, ColourMasksAreFoundAfterOrInsideTheHeader)
{
    const DWORD masks32[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    const DWORD masks16[3] = {0xF800, 0x07E0, 0x001F};
    struct Case {
        DWORD headerSize;
        WORD bits;
        const DWORD (&masks)[3];
        DWORD red;
    } cases[] = {
        {40, 32, masks32, 0x00FF0000}, {124, 32, masks32, 0x00FF0000}, {108, 32, masks32, 0x00FF0000},
        {40, 16, masks16, 0xF800},     {124, 16, masks16, 0xF800},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> dib = MaskedDib(c.headerSize, c.bits, c.masks, c.red);
        HBITMAP b = MapBitmapSysColors(dib.data(), dib.size());
        ASSERT_NE(b, nullptr) << c.headerSize << " " << c.bits;
        // Full red must come out as 255 at both depths, so the five red bits of the 16-bit pixel,
        // 31, have to be widened to eight; merely shifting them would give 248.
        EXPECT_EQ(pmtest::PixelOf(b, 0, 0), RGB(255, 0, 0)) << c.headerSize << " " << c.bits;
        DeleteObject(b);
    }
    // A header too short to hold the masks it announces is refused.
    std::vector<BYTE> shortHeader = MaskedDib(44, 32, masks32, 0x00FF0000);
    EXPECT_EQ(MapBitmapSysColors(shortHeader.data(), shortHeader.size()), nullptr);
}

TEST(CommandBitmaps, ImageReferencesSplitAtTheLastComma)
{
    // A comma is required, but the number behind it may be missing, which counts as 0, or be
    // followed by letters, which are ignored. The last comma splits because a module name may hold
    // one itself, as in "a,b.dll,7".
    struct Case {
        const char* text;
        bool ok;
        const char* module;
        int id;
    } cases[] = {
        {",225", true, "", 225},
        {"strips.dll,10", true, "strips.dll", 10},
        {"a,b.dll,7", true, "a,b.dll", 7},
        {"x.dll,", true, "x.dll", 0},
        {"x.dll,12abc", true, "x.dll", 12},
        {"x.dll", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        // Both results start with values that no case expects, so an empty module or an id of 0
        // proves that the function wrote them.
        std::string module = "unchanged";
        int id = -5;
        EXPECT_EQ(SplitImageReference(c.text, module, id), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(module, c.module) << c.text;
            EXPECT_EQ(id, c.id) << c.text;
        }
    }
}

TEST(CommandBitmaps, MaskColoursParseAndFormat)
{
    EXPECT_EQ(ParseColor("255,0,128"), RGB(255, 0, 128));
    EXPECT_EQ(ParseColor("256,257,-1"), RGB(0, 1, 255));  // each part keeps its low byte
    // A wrong number of parts gives black, the same as a real "0,0,0", so the result alone does
    // not tell the two apart.
    EXPECT_EQ(ParseColor("1,2"), RGB(0, 0, 0));
    EXPECT_EQ(ParseColor("1,2,3,4"), RGB(0, 0, 0));
    EXPECT_EQ(ParseColor(""), RGB(0, 0, 0));
    EXPECT_EQ(FormatColor(RGB(192, 10, 0)), "192,10,0");
    EXPECT_EQ(ParseColor(FormatColor(GetSysColor(COLOR_BTNFACE))), GetSysColor(COLOR_BTNFACE));
}

TEST(CommandTables, IdsGroupsAndLookups)
{
    CCommandData data;
    // AddCommand fills this table for one document, and AppendCommands then joins it to the shared
    // data, where the lookups below find it. Duplicates are judged within the document's own
    // table.
    CCommandData::DocumentCommands doc;
    std::string error;
    const std::string caption = "Shown caption";
    EXPECT_TRUE(data.AddCommand(doc, "close", nullptr, -1, -1, 0, error));
    EXPECT_TRUE(data.AddCommand(doc, "tile.remove.all", &caption, 2, -1, 40, error));
    EXPECT_FALSE(data.AddCommand(doc, "CLOSE", nullptr, -1, -1, 0, error));  // same document, any case
    EXPECT_EQ(error, "Invalid command name");
    EXPECT_FALSE(data.AddCommand(doc, "", nullptr, -1, -1, 0, error));
    // Here the image is an index into the shared list in place of a strip index. The 40 is passed
    // as well, yet the image stays 7, because the offset is added to strip indexes alone.
    EXPECT_TRUE(data.AddCommand(doc, "options", nullptr, -1, 7, 40, error));
    data.AppendCommands(doc);

    EXPECT_EQ(data.GetCommandId("Close"), 50001);
    EXPECT_EQ(data.GetCommandId("TILE.REMOVE.ALL"), 50002);
    EXPECT_EQ(data.GetCommandId("options"), 50003);  // rejected names took no id
    EXPECT_EQ(data.GetCommandId("missing"), -1);
    EXPECT_EQ(data.GetCommand(50002)->caption, "Shown caption");
    EXPECT_EQ(data.GetCommand(50001)->caption, "close");
    EXPECT_EQ(data.GetImage(50002), 42);  // strip index plus the document's offset
    EXPECT_EQ(data.GetImage(50003), 7);   // an index into the shared list
    EXPECT_EQ(data.GetImage(50001), -1);
    EXPECT_EQ(data.GetImage(49999), -1);
    // The group is the part of the name before the first dot, so "tile.remove.all" belongs to
    // "tile"; a name without a dot falls into "main". Group names are found in any case too.
    EXPECT_EQ(data.GetCommand(50001)->group, data.FindGroupId("main"));
    EXPECT_EQ(data.GetCommand(50002)->group, data.FindGroupId("Tile"));
    EXPECT_NE(data.FindGroupId("main"), data.FindGroupId("tile"));

    // Letters outside ASCII fold too ("\xC9" and "\xE9": E with acute accent).
    CCommandData::DocumentCommands accented;
    EXPECT_TRUE(data.AddCommand(accented, "\xC9tat.ouvrir", nullptr, -1, -1, 0, error));
    EXPECT_FALSE(data.AddCommand(accented, "\xE9TAT.OUVRIR", nullptr, -1, -1, 0, error));
    data.AppendCommands(accented);
    EXPECT_EQ(data.GetCommandId("\xE9tat.Ouvrir"), 50004);
    EXPECT_EQ(data.GetCommand(50004)->group, data.FindGroupId("\xE9TAT"));

    // A later document may reuse a name: the earlier command keeps it.
    CCommandData::DocumentCommands later;
    EXPECT_TRUE(data.AddCommand(later, "Close", nullptr, -1, -1, 0, error));
    data.AppendCommands(later);
    EXPECT_EQ(data.GetCommandId("close"), 50001);
    // The second "Close" still gets the next id and can be reached by it, although its name leads
    // to the older command.
    ASSERT_NE(data.GetCommand(50005), nullptr);
    EXPECT_EQ(data.GetCommand(50005)->caption, "Close");

    // Accelerators: unknown command, empty key, first one wins.
    EXPECT_FALSE(data.AddAccelerator("nothing", "F1", error));
    EXPECT_EQ(error, "Invalid command name");
    EXPECT_FALSE(data.AddAccelerator("close", "", error));
    EXPECT_EQ(error, "Invalid key");
    EXPECT_TRUE(data.AddAccelerator("close", "F2", error));
    // A second key for the same command is no error, so the call succeeds, but the list keeps its
    // one entry with F2.
    EXPECT_TRUE(data.AddAccelerator("CLOSE", "F3", error));
    ASSERT_EQ(data.Accelerators().size(), 1u);
    EXPECT_EQ(data.Accelerators()[0].key, "F2");
}

TEST(CommandTables, MenusAreCaseSensitiveAndToolbarsAreNot)
{
    CCommandData data;
    CCommandData::MenuTable menus;
    menus.push_back({"Tp", std::make_shared<CMenuItems>()});
    menus.push_back({"tp", std::make_shared<CMenuItems>(CMenuItems{std::make_shared<CMenuSeparator>()})});
    data.AppendMenus(menus);
    ASSERT_NE(data.GetMenu("tp"), nullptr);
    EXPECT_EQ(data.GetMenu("tp")->size(), 1u);
    EXPECT_EQ(data.GetMenu("Tp")->size(), 0u);
    EXPECT_EQ(data.GetMenu("TP"), nullptr);

    CCommandData::ToolbarTable bars;
    bars.push_back({"Main", {50001, -1}});
    data.AppendToolbars(bars);
    CCommandData::ToolbarTable later;
    later.push_back({"main", {50002}});
    data.AppendToolbars(later);
    ASSERT_NE(data.GetToolbar("MAIN"), nullptr);
    EXPECT_EQ(data.GetToolbar("main")->size(), 2u);  // the first read wins
}

TEST(CommandTables, StripsJoinTheSharedImageList)
{
    CCommandData data;
    const std::string doc = pmtest::ScratchDir("strips") + "\\commands.xml";
    // The program's own module: three images, then the shipped strip after them.
    EXPECT_EQ(data.AddImage(",301", GetSysColor(COLOR_BTNFACE), doc), 0);
    EXPECT_EQ(ImageList_GetImageCount(data.ImageList()), 3);
    EXPECT_EQ(data.AddImage(",225", GetSysColor(COLOR_BTNFACE), doc), 3);
    EXPECT_GT(ImageList_GetImageCount(data.ImageList()), 3);
    EXPECT_EQ(data.GetStripOffset("", 225), 3);
    EXPECT_EQ(data.GetStripOffset("", 301), 0);

    // A module named relative to the document's folder (the test program itself).
    const std::string exeName = "..\\..\\..\\bin\\commands_tables_test.exe";
    int before = ImageList_GetImageCount(data.ImageList());
    EXPECT_EQ(data.AddImage(exeName + ",301", RGB(0, 0, 0), doc), before);
    EXPECT_EQ(ImageList_GetImageCount(data.ImageList()), before + 3);
    EXPECT_EQ(data.GetStripOffset(exeName, 301), before);

    // Nothing to load: no strip, offset 0.
    int count = ImageList_GetImageCount(data.ImageList());
    EXPECT_EQ(data.AddImage(",999", RGB(0, 0, 0), doc), 0);
    EXPECT_EQ(data.AddImage("missing.dll,301", RGB(0, 0, 0), doc), 0);
    EXPECT_EQ(data.AddImage("no comma", RGB(0, 0, 0), doc), 0);
    EXPECT_EQ(ImageList_GetImageCount(data.ImageList()), count);
    // AddImage answers 0 for a failure and also for the very first strip, so this -1 is what tells
    // a missing strip from one at offset 0.
    EXPECT_EQ(data.GetStripOffset("", 999), -1);
    EXPECT_EQ(data.GetStripOffset("missing.dll", 301), -1);
}

TEST(CommandTables, AStripThatAddsNoImageGivesNoOffset)
{
    CCommandData data;
    ASSERT_EQ(data.AddImage(",301", GetSysColor(COLOR_BTNFACE), "x.xml"), 0);
    HDC screen = GetDC(nullptr);
    HBITMAP narrow = CreateCompatibleBitmap(screen, 8, 15);  // narrower than one image
    ReleaseDC(nullptr, screen);
    // Eight pixels hold no whole 16-pixel image, so nothing joins the list and no offset may be
    // recorded; otherwise a later strip's images would be found under this name. The bitmap stays
    // with the caller, who deletes it below.
    EXPECT_EQ(data.AddStrip(narrow, RGB(0, 0, 0), "narrow.dll", 5), 0);
    EXPECT_EQ(data.GetStripOffset("narrow.dll", 5), -1);
    EXPECT_EQ(data.AddStrip(nullptr, RGB(0, 0, 0), "none.dll", 5), 0);
    EXPECT_EQ(ImageList_GetImageCount(data.ImageList()), 3);
    DeleteObject(narrow);
}

TEST(CommandTables, LightGreyOfAStripIsTransparentWithTheDefaultMask)
{
    CCommandData data;
    // The mask is the button face colour and not light grey, because the strip's light grey has
    // already been replaced by that system colour when the mask is applied.
    ASSERT_EQ(data.AddImage(",301", GetSysColor(COLOR_BTNFACE), "x.xml"), 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // This is made from the screen DC because a fresh memory DC holds a one-pixel monochrome
    // bitmap, and a bitmap compatible with that would be monochrome too.
    HBITMAP target = CreateCompatibleBitmap(screen, 16 * 3, 15);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, target);
    const COLORREF behind = RGB(255, 0, 255);
    HBRUSH brush = CreateSolidBrush(behind);
    RECT all = {0, 0, 48, 15};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    for (int i = 0; i < 3; ++i)
        ImageList_Draw(data.ImageList(), i, dc, 16 * i, 0, ILD_TRANSPARENT);
    // Each image's top-left pixel was light grey: the background shows through.
    EXPECT_EQ(GetPixel(dc, 0, 0), behind);
    // x = 16 is the left edge of the second image. Further down, 21 and 37 are column 5 of the
    // second and third images, at 16 + 5 and 32 + 5.
    EXPECT_EQ(GetPixel(dc, 16, 0), behind);
    EXPECT_EQ(GetPixel(dc, 5, 5), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(GetPixel(dc, 21, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(GetPixel(dc, 37, 5), RGB(255, 0, 0));
    // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

}  // namespace
