/*
 * Loads the installed blue skin through the skins manager and checks that its items are complete,
 * their images load, their metrics exist and their drawing behaves. A fixture makes a manager with
 * blue as the current skin for each test, and its getter hands out one element of that skin for an
 * item id and a state. Most checks compare what the element getters report; others draw into
 * memory bitmaps and inspect the pixels. Elements come from whichever skin is current at the time
 * of the call, so a test that switches skins must read one skin's values before it loads the next.
 */
#include <gtest/gtest.h>
#include <set>
#include <vector>
#include "SkinNode.h"
#include "SkinParts.h"
#include "SkinTables.h"
#include "SkinsManager.h"
#include "pmtest.h"
#include "skin_support.h"

using namespace skintest;

namespace {

class BlueSkin : public testing::Test {
protected:
    // The install folder is set before blue is asked for by name. An ASSERT that fails here makes
    // gtest skip the test body, so the tests can rely on blue being loaded.
    void SetUp() override
    {
        skin::SetInstallFolder(pmtest::InstallDir());
        ASSERT_EQ(S_OK, CSkinsManagerImpl::Create(&m));
        m->Init(nullptr, pmtest::ScratchDir("user"));
        std::string error;
        ASSERT_TRUE(m->SetSkin("blue", error)) << error;
    }
    // Gives back the reference that Create handed out. Elements held by a test body's own ComPtr
    // locals are gone by now, because gtest runs this after the body has returned.
    void TearDown() override { m->Release(); }

    // Fetches an element of the current skin, by default in its normal state. The returned pointer
    // owns the reference, so a chained call such as Get(id)->GetFillColor(...) keeps the element
    // alive until the full statement ends. The check is an EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value.
    comkit::ComPtr<ISkinElement> Get(int id, ESkinState state = Normal)
    {
        comkit::ComPtr<ISkinElement> e;
        EXPECT_EQ(S_OK, m->Get(id, state, e.ReleaseAndGetAddressOf()));
        return e;
    }

    CSkinsManagerImpl* m = nullptr;
};

// Narrows each character by a plain cast, which is right for ASCII text only, such as the paths
// and names compared here. A null BSTR gives an empty string, and the caller still owns the BSTR.
std::string Ansi(BSTR b)
{
    std::string s;
    for (const wchar_t* p = b; p && *p; ++p) s += char(*p);
    return s;
}

}  // namespace

TEST_F(BlueSkin, EveryItemIsDefinedAndEveryImageLoads)
{
    EXPECT_EQ("blue", m->GetCurrentSkin().first);
    EXPECT_EQ("Pelmora", m->GetCurrentSkin().second);
    for (int id = 0; id < skin::kItemCount; ++id) {
        for (ESkinState state : {Normal, Hover, Pressed, Undocked}) {
            auto e = Get(id, state);
            ASSERT_TRUE(e) << id;
            // VARIANT_TRUE is -1, not 1, so the result is compared with that constant and starts
            // at 0, the false value.
            VARIANT_BOOL defined = 0;
            e->IsDefined(&defined);
            EXPECT_EQ(VARIANT_TRUE, defined) << skin::ItemName(id);
            EFillStyle style = fillSolid;
            e->GetFillStyle(&style);
            // Relies on the order of the fill style values: those below fillBitmap are taken to
            // have no image, so the path and size checks would be meaningless for them.
            if (style < fillBitmap) continue;
            comkit::Bstr path;
            e->GetImagePath(path.Out());
            EXPECT_TRUE(pmtest::FileExists(Ansi(path.Get()))) << skin::ItemName(id) << " " << Ansi(path.Get());
            SIZE size = {0, 0};
            e->GetImageSize(&size);
            EXPECT_GT(size.cx, 0) << skin::ItemName(id);
            EXPECT_GT(size.cy, 0) << skin::ItemName(id);
        }
    }
}

// Reads the skin's XML directly instead of asking the manager. The position of an element in the
// file must equal its item id, and a parent must have a lower id than its heir: the element at
// position 7 may inherit only from 0 to 6. A parent thus stands before its heirs and inheritance
// cannot form a circle. Inserting or moving an element in the file or in the table needs the same
// change in the other.
TEST_F(BlueSkin, ElementsFollowTheItemTableAndInheritOnlyFromLowerIds)
{
    skin::SkinNode root;
    std::string error;
    ASSERT_TRUE(skin::LoadSkinNode(pmtest::InstallDir() + "\\skins\\blue\\blue.xml", root, error)) << error;
    // Fatal on purpose: the loop below indexes the children by item id and would run past the end
    // of a shorter list.
    ASSERT_EQ(size_t(skin::kItemCount), root.children.size());
    for (int id = 0; id < skin::kItemCount; ++id) {
        const skin::SkinNode& e = root.children[size_t(id)];
        EXPECT_EQ(skin::ItemName(id), e.AttrOr("name", "")) << id;
        std::string inherit = e.AttrOr("inherit", "");
        if (!inherit.empty()) EXPECT_LT(skin::ItemId(inherit), id) << skin::ItemName(id) << " inherits " << inherit;
    }
}

TEST_F(BlueSkin, HasTheMetricsTheWindowsRead)
{
    struct Row {
        int item;
        const wchar_t* metric;
    } rows[] = {
        {seBackground, L"leftmargin"},       {seBackground, L"rightmargin"},     {seBackground, L"topmargin"},
        {seBackground, L"bottommargin"},     {seBorder, L"width"},               {seCaption, L"height"},
        {seCollapsedCaption, L"height"},     {seStartButton, L"leftOffset"},     {seStartButton, L"topOffset"},
        {seStackActiveCaption, L"height"},   {seSliderBar, L"height"},           {seDetails, L"margin"},
        {seDetails, L"offset"},              {seBarChartOutline, L"chartwidth"}, {seBarChartOutline, L"chartheight"},
        {seBarChartOutline, L"xmargin"},     {seBarChartOutline, L"ymargin"},
        {seHistogramChart, L"width"},        {seHistogramChart, L"space"},       {seProgressChart, L"progressWidth"},
        {seProgressChart, L"progressHeight"}, {seCaptionIcon, L"topMargin"},     {seCaptionIcon, L"rightMargin"},
        {seCaptionIcon, L"transparency"},    {sePopupResize, L"length"},         {sePopupResize, L"thick"},
    };
    for (const Row& r : rows) {
        comkit::Bstr name(r.metric);
        // Starts at -1 so that a metric which is reported as found but never written still fails
        // the check below. A metric of 0 fails as well.
        INT v = -1;
        EXPECT_EQ(S_OK, Get(r.item)->GetMetrics(name.Get(), &v)) << skin::ItemName(r.item);
        EXPECT_GT(v, 0) << skin::ItemName(r.item);
    }
    // Hover and pressed looks of the things one clicks differ from the normal one.
    for (int item : {seCaption, seStartButton, seDefaultbutton, seScrollUp, seCollapsePanelBtn, seCloseDetailsBtn,
                     seMPPlay, seAlertClose, seSliderButton}) {
        // The image paths are compared, so a hover or pressed look must name a different picture
        // file; a change of colour alone would not pass.
        comkit::Bstr normal, hover, pressed;
        Get(item, Normal)->GetImagePath(normal.Out());
        Get(item, Hover)->GetImagePath(hover.Out());
        Get(item, Pressed)->GetImagePath(pressed.Out());
        EXPECT_NE(Ansi(normal.Get()), Ansi(hover.Get())) << skin::ItemName(item);
        EXPECT_NE(Ansi(normal.Get()), Ansi(pressed.Get())) << skin::ItemName(item);
    }
}

TEST_F(BlueSkin, ElementsMeasureOnTheManagersGraphics)
{
    auto panel = Get(sePanel), caption = Get(seCaption), small = Get(seSmallFontPanel);
    comkit::Bstr one(L"Pelmora"), two(L"Pelmora Pelmora"), empty(L"");
    // The size for the empty text starts at 9 by 9, so only a call that really writes a zero width
    // passes. The others start at zero, so a call that writes nothing fails their greater-than
    // checks.
    SIZE a = {0, 0}, b = {0, 0}, e = {9, 9}, c = {0, 0}, s = {0, 0};
    panel->GetTextSize(one.Get(), &a);
    panel->GetTextSize(two.Get(), &b);
    panel->GetTextSize(empty.Get(), &e);
    caption->GetTextSize(one.Get(), &c);
    small->GetTextSize(one.Get(), &s);
    EXPECT_GT(a.cx, 10);
    EXPECT_GT(b.cx, a.cx);
    EXPECT_EQ(0, e.cx);
    RECT m;
    caption->GetTextMargin(&m);
    EXPECT_GT(c.cx, a.cx) << "bold, with its margins";
    EXPECT_LT(s.cx, a.cx) << "the small-font panel";
    INT height = 0, wrapped = 0, font = 0;
    panel->GetTextHeight(two.Get(), 1000, &height);
    // A width of one word plus 4 pixels has room for the first "Pelmora" but not for both, which
    // forces a second line. The 1000 pixels above keep the same text on one line, so the wrapped
    // height must be larger.
    panel->GetTextHeight(two.Get(), a.cx + 4, &wrapped);
    panel->GetFontHeight(&font);
    EXPECT_GT(wrapped, height);
    EXPECT_GT(font, 8);
    PMLOGFONT lf = {};
    panel->GetLogFont(&lf);
    // Checked for being non-zero, not positive, because Windows font descriptions use a negative
    // height to give the character height.
    EXPECT_NE(0, lf.lfHeight);
    EXPECT_NE('\0', lf.lfFaceName[0]);
    comkit::Bstr family;
    panel->GetFontFamily(family.Out());
    EXPECT_EQ("Tahoma", Ansi(family.Get()));
}

TEST_F(BlueSkin, ASecondSkinInheritsBlueAndOverridesAFewItems)
{
    std::string error;
    // SetSkin takes the path of a skin file here, where the other tests pass a name; the skin's
    // reported name is still the short one.
    ASSERT_TRUE(m->SetSkin(pmtest::Fixture("skin\\ocean\\ocean.xml"), error)) << error;
    EXPECT_EQ("ocean", m->GetCurrentSkin().first);
    ULONG ocean = 0, blue = 0;
    Get(sePanel)->GetFillColor(&ocean);
    EXPECT_EQ(0xFF0F5560u, ocean);
    // The caption uses the skin's own picture, the start button blue's.
    comkit::Bstr caption, start;
    Get(seCaption)->GetImagePath(caption.Out());
    Get(seStartButton)->GetImagePath(start.Out());
    EXPECT_NE(std::string::npos, Ansi(caption.Get()).find("ocean")) << Ansi(caption.Get());
    EXPECT_NE(std::string::npos, Ansi(start.Get()).find("icons")) << Ansi(start.Get());
    // Items the skin leaves alone look as in blue; those inheriting panel follow it.
    ULONG oceanBorder = 0, oceanClock = 0;
    // Read while ocean is still current, since after the switch below the same calls would answer
    // for blue.
    Get(seBorder)->GetFillColor(&oceanBorder);
    Get(seClockPanel)->GetFillColor(&oceanClock);
    ASSERT_TRUE(m->SetSkin("blue", error));
    ULONG blueBorder = 0;
    Get(sePanel)->GetFillColor(&blue);
    Get(seBorder)->GetFillColor(&blueBorder);
    // Needed for the last check to mean something: as the two panel colours differ, a clock panel
    // equal to ocean's panel must have inherited the overridden colour and not blue's.
    EXPECT_NE(blue, ocean);
    EXPECT_EQ(blueBorder, oceanBorder);
    EXPECT_EQ(ocean, oceanClock);
}

namespace {

// Draws an element's background and then its text inside the element's own text margins. Passing
// false for rect leaves the background out, so the text lands on what is already painted; passing
// no text draws the background alone. The null pointer and the 0 after the text mean no tab stops.
void Draw(ISkinElement* e, IGraphics* g, RECT rc, const wchar_t* text = nullptr, bool rect = true)
{
    if (rect) e->DrawRect(g, &rc, nullptr, 0);
    if (!text) return;
    RECT m = {0, 0, 0, 0};
    e->GetTextMargin(&m);
    RECT t = {rc.left + m.left, rc.top + m.top, rc.right - m.right, rc.bottom - m.bottom};
    comkit::Bstr b(text);
    e->DrawText(g, &t, b.Get(), nullptr, 0, 0);
}

}  // namespace

// Renders a sample of the skin the way the bar lays it out, for a person to look at.
TEST_F(BlueSkin, SamplePicture)
{
    const int W = 540, H = 380;
    // Windows paint through a graphics over a device context: so does the sample.
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = W;
    // A negative height makes the bitmap top-down, so the pixel at (x, y) is px[y * W + x] in the
    // checks at the end. At 32 bits a pixel the rows need no padding, which gives the stride of W
    // * 4 used there.
    bi.bmiHeader.biHeight = -H;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib);
    // The previous bitmap is kept because the new one has to be selected out of the device context
    // before it can be deleted.
    HGDIOBJ old = SelectObject(dc, dib);
    auto* gdi = new Gdiplus::Graphics(dc);
    // The pixel check near the end compares against this colour to see whether the bar was painted
    // at all; change both together.
    gdi->Clear(Gdiplus::Color(0xFF3A3F47));
    gdi->SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    IGraphics* g = MakeGraphics(gdi);
    // A bar docked at the right edge: border on its left, then the background.
    RECT bar = {0, 0, 220, H};
    comkit::ComPtr<ISkinElement> bg = Get(seBackground), border = Get(seBorder);
    INT bw = 0;
    comkit::Bstr width(L"width");
    border->GetMetrics(width.Get(), &bw);
    bg->Fill(g, &bar, &bar);
    // Starts above the picture and ends below it, so the top and bottom ends of the border fall
    // outside and only its vertical run shows.
    RECT b = {0, -3, bw, H + 6};
    border->DrawRect(g, &b, nullptr, 0);
    int x0 = bw + 3, x1 = 217;
    // Start button and caption.
    SIZE sb = {0, 0};
    Get(seStartButton)->GetImageSize(&sb);
    Draw(Get(seStartButton), g, RECT{x0 + 2, 3, x0 + 2 + sb.cx, 3 + sb.cy});
    Draw(Get(seStartCaption), g, RECT{x0 + 2 + sb.cx, 3, x1, 3 + sb.cy}, L"Pelmora", false);
    int y = 3 + sb.cy + 4;
    // Panels: caption (normal and hovered), content, collapsed caption.
    struct Tile {
        int caption;
        ESkinState state;
        const wchar_t* title;
        // Rows of content under the caption. 0 stands for a collapsed panel: it gets the expand
        // button and no content area.
        int lines;
    } tiles[] = {{seCaption, Normal, L"Weather", 2}, {seCaption, Hover, L"Stocks", 3},
                 {seCollapsedCaption, Normal, L"Notes", 0}, {seCaption, Pressed, L"Media player", 1}};
    for (const Tile& t : tiles) {
        Draw(Get(t.caption, t.state), g, RECT{x0, y, x1, y + 20}, t.title);
        SIZE btn;
        Get(seCollapsePanelBtn)->GetImageSize(&btn);
        // The button sits 4 pixels in from the right and top edges and takes the caption's state,
        // so a hovered caption shows a hovered button.
        Draw(Get(t.lines ? seCollapsePanelBtn : seExpandPanelBtn, t.state), g,
             RECT{x1 - 4 - btn.cx, y + 4, x1 - 4, y + 4 + btn.cy});
        y += 20;
        if (!t.lines) {
            y += 3;
            continue;
        }
        // 16 pixels a row plus 3 above and 3 below. Weather has 2 rows, so 38 pixels, which just
        // fits its 32 pixel icon from y + 3 to y + 35; the 3 stock rows need 54 and end at y + 51.
        int h = 6 + 16 * t.lines;
        Draw(Get(sePanel), g, RECT{x0, y, x1, y + h});
        // The first letter of the title picks the sample content, so a new tile with another
        // initial gets the media player's display.
        if (t.title[0] == L'W') {
            Draw(Get(seWeather32), g, RECT{x0 + 4, y + 3, x0 + 36, y + 35});
            Draw(Get(sePanel), g, RECT{x0 + 40, y, x1, y + 18}, L"Sunny, 24\x00B0");
            Draw(Get(seSmallFontPanel), g, RECT{x0 + 40, y + 18, x1, y + 34}, L"Tomorrow: showers");
        } else if (t.title[0] == L'S') {
            Draw(Get(seStockIcon), g, RECT{x0 + 2, y + 3, x0 + 20, y + 19});
            Draw(Get(seStock), g, RECT{x0 + 22, y + 3, x1, y + 19}, L"PELM  41.20");
            Draw(Get(seStockUp), g, RECT{x0 + 22, y + 19, x1, y + 35}, L"MORA  12.75  +0.40");
            Draw(Get(seStockDown), g, RECT{x0 + 22, y + 35, x1, y + 51}, L"BLUE   8.02  -0.11");
        } else {
            Draw(Get(seMPDisplay), g, RECT{x0 + 4, y + 3, x1 - 4, y + 19}, L"Now playing: Blue in Green");
        }
        y += h + 3;
    }
    // Media buttons in a row.
    int bx = x0 + 4;
    for (int item : {seMPPrev, seMPPlay, seMPPause, seMPStop, seMPNext, seMPMute, seMPUndock}) {
        Draw(Get(item), g, RECT{bx, y, bx + 16, y + 16});
        bx += 20;
    }
    y += 22;
    // Slider.
    Draw(Get(seSliderBar), g, RECT{x0 + 10, y + 5, x1 - 10, y + 9});
    Draw(Get(seSliderButton), g, RECT{x0 + 80, y, x0 + 89, y + 14});
    y += 20;
    RECT empty = {bw, y, 220, H};
    // The first rectangle is the whole bar and the second the part to paint, so the image is
    // placed as if the entire bar had been filled and only the strip below the panels is touched.
    Get(seEmptyBackground)->Fill(g, &bar, &empty);
    // Scroll buttons in their states.
    Draw(Get(seScrollUp), g, RECT{x0, y, x1, y + 12});
    Draw(Get(seScrollDown, Hover), g, RECT{x0, y + 14, x1, y + 26});

    // Right side: buttons in four states, details, alert, charts, icons.
    int cx = 236;
    const wchar_t* names[] = {L"Normal", L"Hover", L"Pressed", L"Undocked"};
    // The loop counter is cast to the state, so the labels must stand in the order of the enum's
    // values. Columns are 72 pixels apart and the last ends at 236 + 216 + 68 = 520, inside the
    // width of 540.
    for (int s = 0; s < 4; ++s) {
        Draw(Get(seDefaultbutton, ESkinState(s)), g, RECT{cx + s * 72, 8, cx + s * 72 + 68, 30}, names[s]);
        Draw(Get(seStartButton, ESkinState(s)), g, RECT{cx + s * 72 + 17, 36, cx + s * 72 + 39, 58});
        Draw(Get(seCloseDetailsBtn, ESkinState(s)), g, RECT{cx + s * 72 + 4, 64, cx + s * 72 + 18, 78});
        Draw(Get(seAlertClose, ESkinState(s)), g, RECT{cx + s * 72 + 24, 65, cx + s * 72 + 36, 77});
        Draw(Get(seStackActiveCaption, ESkinState(s)), g, RECT{cx + s * 72, 84, cx + s * 72 + 56, 102},
             L"Tab");
    }
    Draw(Get(seStackInactiveCaption), g, RECT{cx, 106, cx + 116, 124}, L"Inactive tab");
    Draw(Get(seStackInactiveCaption, Hover), g, RECT{cx + 120, 106, cx + 236, 124}, L"Hovered tab");
    // A details window.
    Draw(Get(seDetails), g, RECT{cx, 132, cx + 236, 196});
    Draw(Get(seDetailsTitle), g, RECT{cx + 6, 136, cx + 210, 152}, L"Details", false);
    Draw(Get(seCloseDetailsBtn), g, RECT{cx + 216, 136, cx + 230, 150});
    Draw(Get(seDetails), g, RECT{cx + 6, 156, cx + 230, 172}, L"A details window with its text.", false);
    Draw(Get(seDetailsText), g, RECT{cx + 6, 174, cx + 230, 190}, L"www.example.com", false);
    // An alert.
    // An alert as its window paints it: icon at (10, 10), the text below it.
    Draw(Get(seAlert, Hover), g, RECT{cx, 204, cx + 236, 290});
    Draw(Get(seMailAlert), g, RECT{cx + 10, 214, cx + 42, 246});
    Draw(Get(seAlertClose), g, RECT{cx + 218, 208, cx + 230, 220});
    {
        // The text starts at 256: the alert's top at 204, 10 pixels to the icon, the icon's 32 and
        // another 10 below it.
        RECT t = {cx, 204 + 32 + 20, cx + 236, 290};
        comkit::Bstr msg(L"You have 3 new messages");
        Get(seAlert, Hover)->DrawMultilineText(g, &t, msg.Get(), 0);
    }
    // Charts and gauges.
    Draw(Get(seBarChartBackground), g, RECT{cx, 298, cx + 60, 310});
    Draw(Get(seBarChart), g, RECT{cx, 298, cx + 38, 310});
    Draw(Get(seGraphChartBackground), g, RECT{cx + 66, 296, cx + 150, 318});
    Draw(Get(seTextChartBackground), g, RECT{cx + 156, 296, cx + 236, 318});
    Draw(Get(seTextChart), g, RECT{cx + 156, 296, cx + 236, 318}, L"42%", false);
    // Icons.
    int ix = cx;
    for (int item : {seMIMOnlineIcon, seMIMAwayIcon, seMIMBusyIcon, seMIMOfflineIcon, seMIMDNDIcon, seYellowNoteIcon,
                     seCpuIcon, seNetIcon, seDiskIcon, seNewsOnline, seStockIcon, seWeather12, seWeather4}) {
        SIZE s;
        Get(item)->GetImageSize(&s);
        Draw(Get(item), g, RECT{ix, 326, ix + s.cx, 326 + s.cy});
        ix += s.cx + 3;
    }
    Draw(Get(seClockFace), g, RECT{x0 + 70, y + 32, x0 + 134, y + 96});

    // The wrapper goes first because it draws through the GDI+ graphics, which this test created
    // and deletes itself.
    g->Release();
    delete gdi;
    // GDI may batch its drawing calls; they must be finished before the bitmap's memory is read
    // directly below.
    GdiFlush();
    // Wraps the same memory without copying it. The RGB format ignores the fourth byte of each
    // pixel, which GDI does not maintain as an alpha value.
    Gdiplus::Bitmap picture(W, H, W * 4, PixelFormat32bppRGB, static_cast<BYTE*>(bits));
    std::string png = pmtest::BuildDir() + "\\tests\\skin_sample.png";
    EXPECT_TRUE(SavePng(picture, png));
    // The sample is no flat picture: the bar and the buttons put many colours into it.
    std::set<DWORD> colours;
    const DWORD* px = static_cast<const DWORD*>(bits);
    // Every third pixel of every third row is enough: 180 by 127 samples. The mask drops the
    // unused fourth byte so that it cannot make equal colours count as different.
    for (int yy = 0; yy < H; yy += 3)
        for (int xx = 0; xx < W; xx += 3) colours.insert(px[yy * W + xx] & 0xFFFFFF);
    EXPECT_GT(colours.size(), 200u);
    // No pixel shows the image key colour: semi-transparent edges blend with
    // what lies under them.
    int magenta = 0;
    for (int i = 0; i < W * H; ++i) {
        int r = (px[i] >> 16) & 0xFF, gr = (px[i] >> 8) & 0xFF, bl = px[i] & 0xFF;
        // Catches blends as well as pure magenta. Half magenta over the grey 3A3F47 gives about
        // 9C1FA3: red and blue are above 0x90 and green is below half of either, so it counts.
        if (r > 0x90 && bl > 0x90 && gr < r / 2 && gr < bl / 2) ++magenta;
    }
    EXPECT_EQ(0, magenta);
    // The bar's background and a caption are where the layout put them.
    EXPECT_NE(0x3A3F47u, px[200 * W + 100] & 0xFFFFFF);
    // Order matters: a bitmap cannot be deleted while it is selected into a device context.
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
}

TEST_F(BlueSkin, NinePartItemsLeaveNoSeamInsideTheirRectangle)
{
    // A colour the skin is not expected to paint, so a pixel that still has it after the fill was
    // left uncovered.
    const DWORD sentinel = 0xFF01FE01;
    int checked = 0;
    for (int id = 0; id < skin::kItemCount; ++id) {
        auto e = Get(id);
        EFillStyle style = fillSolid;
        e->GetFillStyle(&style);
        INT l = 0, t = 0, r = 0, b = 0;
        e->GetImageMargins(&l, &t, &r, &b);
        // Only stretched images with at least one sizing margin are drawn in nine parts; the
        // others have no inner joins to check.
        if (style != 5 || (!l && !t && !r && !b)) continue;
        ++checked;
        const int w = 150, h = 40;
        Canvas c(w, h, sentinel);
        RECT rc = {0, 0, w, h};
        e->Fill(c.graphics, &rc, &rc);
        // A row or column between the sizing margins left entirely uncovered is a seam.
        int seams = 0;
        // A row counts only when its whole run between the margins is uncovered, so single
        // transparent pixels pass; the scan of a row stops at its first covered pixel. The margins
        // must leave a middle in the 150 by 40 rectangle: with l + r at 150 or more the inner loop
        // would not run and each row would count as a seam.
        for (int y = t; y < h - b; ++y) {
            bool open = true;
            for (int x = l; x < w - r && open; ++x) open = c.Pixel(x, y) == sentinel;
            seams += open;
        }
        for (int x = l; x < w - r; ++x) {
            bool open = true;
            for (int y = t; y < h - b && open; ++y) open = c.Pixel(x, y) == sentinel;
            seams += open;
        }
        EXPECT_EQ(0, seams) << skin::ItemName(id);
    }
    // Keeps the test from passing without having examined a single item.
    EXPECT_GT(checked, 0);
}

TEST_F(BlueSkin, DrawTextReadsNoMoreTabStopsThanALineCanUse)
{
    Canvas c(200, 30, 0xFF000000);
    RECT rc = {0, 0, 200, 30};
    comkit::Bstr text(L"a\tb\tc");
    // Far more stops claimed than exist: drawn with a bounded count, no fault
    // and no exception out of the call.
    std::vector<INT> stops(skin::kMaxTabStops, 20);
    for (INT claimed : {INT(0x7FFFFFFF), INT(100000), INT(-5)})
        EXPECT_EQ(S_OK, Get(sePanel)->DrawText(c.graphics, &rc, text.Get(), stops.data(), claimed, 0)) << claimed;
    // Without an array the claimed count must not matter, so the null pointer may not be read.
    EXPECT_EQ(S_OK, Get(sePanel)->DrawText(c.graphics, &rc, text.Get(), nullptr, 0x7FFFFFFF, 0));
}

namespace {

// What an element draws with: its fill, outline and text parts as the getters tell them.
std::string Looks(const comkit::ComPtr<ISkinElement>& e)
{
    // The starting values are the same on each call, so a getter that writes nothing adds no
    // difference between two looks.
    EFillStyle fill = fillSolid;
    ULONG c1 = 0, c2 = 0, outlineColor = 0, textColor = 0;
    EOutlineStyle outline = outlineNone;
    INT outlineWidth = 0, size = 0;
    EFontStyle style = EFontStyle(0);
    comkit::Bstr image, family;
    e->GetFillStyle(&fill);
    e->GetFillColor(&c1);
    e->GetFillColor2(&c2);
    e->GetImagePath(image.Out());
    e->GetOutlineStyle(&outline);
    e->GetOutlineColor(&outlineColor);
    e->GetOutlineWidth(&outlineWidth);
    e->GetTextColor(&textColor);
    e->GetFontSize(&size);
    e->GetFontStyle(&style);
    char text[256];
    // Puts the parts into one string, so a single comparison notices a difference in any of them
    // and a failing test prints both looks in full view.
    snprintf(text, sizeof text, "fill %d %08lx %08lx %s outline %d %08lx %d text %08lx %d %d", int(fill), c1, c2,
             Ansi(image.Get()).c_str(), int(outline), outlineColor, outlineWidth, textColor, int(size), int(style));
    return text;
}

}  // namespace

TEST_F(BlueSkin, WhatAPopupShowsHasAnUndockedLookOfItsOwn)
{
    // Backgrounds, captions, texts, buttons and charts of panels.
    const char* items[] = {
        "background", "mbackground", "panel", "sfpanel", "caption", "collapsePanelBtn", "expandPanelBtn",
        "gridGroupCaption", "gridRowSeparator", "barChart", "barChartBackground", "barChartOutline", "pieChart",
        "mpPanel", "mpDisplay", "mpPause", "mpPlay", "mpStop", "mpNext", "mpPrev", "mpMute", "mpUndock", "clock",
        "doneTask", "unreadMessage", "todayItem", "tomorrowItem", "freshHeadline", "cmdLineEdit", "cmdLineBtn",
        "stock", "stockup", "stockdown", "stockchanged", "sliderBar", "sliderButton", "volumeMute", "mpMuted",
        "volumeMuted", "markedHeadline", "emptybackground", "memptybackground", "collapsedCaption",
        "lowPriorytyTask", "highPriorytyTask", "listScrollUp", "listScrollDown", "listScrollUpDisabled",
        "listScrollDownDisabled", "graphChart", "graphChartBackground", "histogramChart",
        "histogramChartBackground", "progressChart", "progressChartBackground", "analogChart",
        "analogChartBackground", "perfPieChart", "perfPieChartBackground", "textChart", "textChartBackground",
        "defaultButton"};
    for (const char* name : items) {
        // Starts at a value the check below rejects, so a name the lookup leaves unresolved stops
        // the test instead of comparing some other item.
        INT id = 235;
        m->Name2Id(comkit::Bstr(name), &id);
        ASSERT_LT(id, 235) << name;
        // One differing part is enough, be it a colour, the image, the outline or the font size or
        // style.
        EXPECT_NE(Looks(Get(id, Normal)), Looks(Get(id, Undocked))) << name;
    }
    // A picture has no look of its own there: it falls back to its normal one.
    EXPECT_EQ(Looks(Get(seCpuIcon, Normal)), Looks(Get(seCpuIcon, Undocked)));
}
