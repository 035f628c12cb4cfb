// The link control: which addresses a click opens, what the parent is told, and
// where the links are drawn.
#include <gtest/gtest.h>
#include "testparent.h"

namespace {

// Follows link markup from the window text to a click: which addresses reach the opener, what the
// parent is told, and which pixels are drawn. RecordOpen takes the opener's place, so nothing is
// really launched and g_opened lists what would have been. The parent hears of refused addresses
// too, so tests compare parent.notices with g_opened. Click points and pixel bands are worked out
// from lineHeight, which holds only while the control uses the fixture's font.
std::vector<std::string> g_opened;

// Returning true reports a successful open, which the parent then sees in the notice's opened
// field.
bool RecordOpen(HWND, const char* address)
{
    g_opened.push_back(address);
    return true;
}

class Link : public ::testing::Test {
protected:
    TestParent parent{500, 300};
    HFONT font = nullptr;
    int lineHeight = 0;
    PmLinkOpener previous = nullptr;

    void SetUp() override
    {
        g_opened.clear();
        previous = SetLinkOpener(RecordOpen);
        // Without antialiasing the letters are drawn in the exact text colour, which ColourPerLine
        // needs because it compares pixels for equality.
        font = CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, "Arial");
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        lineHeight = tm.tmHeight;
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    void TearDown() override
    {
        SetLinkOpener(previous);
        DeleteObject(font);
    }

    HWND Make(const char* text, int width = 400, int height = 100, DWORD style = 0)
    {
        HWND w = parent.Child(PMC_LINKCLASS, 246, 0, 0, width, height, text, style);
        // Gives the control the font that lineHeight was measured with; otherwise the computed
        // click points could miss their line.
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        return w;
    }

    // Sends press and release at one point, since a press that is released away from the link
    // opens nothing.
    static void Click(HWND w, int x, int y)
    {
        SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, Pt(x, y));
        SendMessageA(w, WM_LBUTTONUP, 0, Pt(x, y));
    }

    // Draws the control into a bitmap and counts the pixels of one colour in
    // each band of lines.
    std::vector<int> ColourPerLine(HWND w, COLORREF colour, int lines)
    {
        RECT rc;
        GetClientRect(w, &rc);
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
        // compatible with it would lose the colours.
        HBITMAP bmp = CreateCompatibleBitmap(screen, rc.right, rc.bottom);
        HGDIOBJ old = SelectObject(dc, bmp);
        // Has the control draw straight into the bitmap, so the result does not depend on what is
        // visible on the screen.
        SendMessageA(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
        std::vector<int> counts(lines, 0);
        // The bound keeps the index in range: with 3 lines of 16 pixels, y ends at 47 and 47 / 16
        // is 2, the last band. Rows below the client area are skipped.
        for (int y = 0; y < lines * lineHeight && y < rc.bottom; ++y)
            for (int x = 0; x < rc.right; ++x)
                if (GetPixel(dc, x, y) == colour) ++counts[y / lineHeight];
        // The bitmap must leave the DC before it is deleted, as GDI does not delete a selected
        // bitmap.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return counts;
    }
};

TEST_F(Link, OnlyWebAndMailAddressesAreOpened)
{
    const struct {
        const char* text;
        // Can differ from the decoded address: &quot; followed by a space and --flag reaches the
        // parent as a quote, a space and --flag, but goes to the opener as %22%20--flag, with no
        // bare quote or space left.
        const char* opened;   // what reaches the shell, null when nothing may
        const char* address;  // the decoded address the parent hears of
        const char* linkText;
    } cases[] = {
        {"<a href=\"https://example.com/x\">go</a>", "https://example.com/x", "https://example.com/x", "go"},
        {"<a href=\"http://a.example/?q=1&amp;r=2\">Tom &amp; Jerry</a>", "http://a.example/?q=1&r=2",
         "http://a.example/?q=1&r=2", "Tom & Jerry"},
        {"<A HREF='MAILTO:someone@example.com' >write</A>", "MAILTO:someone@example.com",
         "MAILTO:someone@example.com", "write"},
        {"<a href=\"http://x.example/a b\">spaced</a>", "http://x.example/a%20b", "http://x.example/a b", "spaced"},
        {"<a href=\"http://x.example/&quot; --flag\">quoted</a>", "http://x.example/%22%20--flag",
         "http://x.example/\" --flag", "quoted"},
        {"<a href=\"file:///C:/windows/system32/calc.exe\">file</a>", nullptr, "file:///C:/windows/system32/calc.exe",
         "file"},
        {"<a href=\"C:\\windows\\notepad.exe\">program</a>", nullptr, "C:\\windows\\notepad.exe", "program"},
        {"<a href=\"notepad.exe\">bare program</a>", nullptr, "notepad.exe", "bare program"},
        {"<a href=\"javascript:alert(1)\">script</a>", nullptr, "javascript:alert(1)", "script"},
        {"<a href=\"\\\\server\\share\\x.exe\">share</a>", nullptr, "\\\\server\\share\\x.exe", "share"},
        {"<a href=\"http://x.example/&#10;y\">newline</a>", nullptr, "http://x.example/\ny", "newline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g_opened.clear();
        parent.Clear();
        HWND w = Make(c.text);
        // Each text starts with its link, so three pixels in and half a line down hits the first
        // letter.
        Click(w, 3, lineHeight / 2);
        if (c.opened) {
            ASSERT_EQ(g_opened.size(), 1u);
            EXPECT_EQ(g_opened[0], c.opened);
        } else {
            EXPECT_TRUE(g_opened.empty());
        }
        // One notice is expected for refused addresses as well; only its opened field tells the
        // two outcomes apart.
        ASSERT_EQ(parent.notices.size(), 1u);
        const Notice& n = parent.notices[0];
        EXPECT_EQ(n.code, VLN_LINKCLICKED);
        EXPECT_EQ(n.id, 246u);
        EXPECT_EQ(n.from, w);
        EXPECT_EQ(n.address, c.address);
        EXPECT_EQ(n.text, c.linkText);
        EXPECT_EQ(n.opened != FALSE, c.opened != nullptr);
        // Every case creates its control at the same place with the same id, so the old one goes
        // first.
        DestroyWindow(w);
    }
}

TEST_F(Link, AddressCheck)
{
    const struct {
        const char* address;
        bool allowed;
    } cases[] = {
        {"http://example.com", true},   {"HTTPS://example.com", true}, {"mailto:a@b.c", true},
        {"  http://example.com", true}, {"ftp://example.com", false},
        {"file:///c:/x", false},        {"c:\\x.exe", false},          {"x.exe", false},
        {"", false},                    {"https://a\tb", false},       {"httpx://a", false},
        // Web addresses need "//" and a host.
        {"http:", false},
        {"http:calc.exe", false},
        {"http:C:\\windows\\system32\\calc.exe", false},
        {"http:\\\\host\\share\\x.exe", false},
        {"https:\\\\host\\share\\x.exe", false},
        {"http://", false},
        {"http:///c:/x.exe", false},
        {"http://\\host\\share\\x.exe", false},
        {"http://host\\share/x", false},
        {"http://@/x", false},
        {"http://host:80x/", false},
        {"http://www.example.com:8080/a?b=c#d", true},
        {"https://user@example.com/", true},
        {"http://192.168.0.1/", true},
        {"http://[::1]:8080/", true},
        {"http://example.com?q=\\x", true},
        // Mail addresses never attach a file.
        {"mailto:a@b.c?subject=Hi&body=attach%20this", true},
        {"mailto:a@b.c?attach=c:\\x.exe", false},
        {"mailto:a@b.c?subject=x&Attachment=\"c:\\x\"", false},
        {"mailto:a@b.c?%61ttach=c:\\x", false},
        {"MAILTO:a@b.c?body=x&ATTACH=x", false},
        {"mailto:a@b.c?subject=x; attach=x", false},
    };
    // The table covers near misses as well: httpx must not pass as http, and %61ttach must be
    // refused because %61 is the letter a, which makes the field name attach.
    for (const auto& c : cases) EXPECT_EQ(IsLinkAddressAllowed(c.address), c.allowed) << c.address;
    // A null pointer is refused, like the empty string in the table.
    EXPECT_FALSE(IsLinkAddressAllowed(nullptr));
}

TEST_F(Link, EscapedDataStaysInsideItsAnchor)
{
    // An address and a text from a plug-in's files that try to end the anchor early.
    const std::string address = "http://evil.example/\"><a href=\"file:///c:/x.exe\">&amp;'";
    const std::string text = "A & B <b>\"bold\"</a> it's";
    // The ampersand has to be escaped too: the literal &amp; in the address becomes &amp;amp; and
    // decodes back to the same five characters, where an unescaped one would come back as a bare
    // &.
    const std::string built = "<a href=\"" + EscapeLinkText(address) + "\">" + EscapeLinkText(text) + "</a>";
    HWND w = Make(built.c_str(), 480);
    Click(w, 3, lineHeight / 2);
    ASSERT_EQ(parent.notices.size(), 1u);
    // Address and text must come back character for character, which shows that the embedded quote
    // and the closing tag were read as data.
    EXPECT_EQ(parent.notices[0].address, address);
    EXPECT_EQ(parent.notices[0].text, text);
    // The whole text is one link: a click near its end opens the same address.
    RECT rc;
    GetClientRect(w, &rc);
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE sz;
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    // The text has to fit on one line, or the next click, placed by its measured width, would miss
    // its end.
    ASSERT_LT(sz.cx, rc.right);
    Click(w, sz.cx - 3, lineHeight / 2);
    ASSERT_EQ(parent.notices.size(), 2u);
    EXPECT_EQ(parent.notices[1].address, address);
    // Both kinds of quote are escaped, because the control accepts an href in either kind.
    EXPECT_EQ(EscapeLinkText("a&<>\"'z"), "a&amp;&lt;&gt;&quot;&#39;z");
}

TEST_F(Link, TheKeyboardWalksThroughTheLinks)
{
    HWND w = Make("<a href=\"https://one.example\">one</a> and <a href=\"https://two.example\">two</a>", 400, 100,
                  WS_TABSTOP);
    // WM_GETDLGCODE gets the pending key message in lParam, as the dialog manager passes it, so
    // the control can answer differently for each key.
    MSG tab = {w, WM_KEYDOWN, VK_TAB, 0};
    MSG enter = {w, WM_KEYDOWN, VK_RETURN, 0};
    SetFocus(w);
    ASSERT_EQ(GetFocus(), w);
    EXPECT_EQ(SendMessageA(w, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE,
              DLGC_WANTMESSAGE);
    EXPECT_EQ(SendMessageA(w, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTMESSAGE,
              DLGC_WANTMESSAGE) << "Tab moves on to the second link";
    // Enter opens the first link without a Tab before it, so taking the focus makes that link
    // current. Tab then moves to the second, which Space opens.
    SendMessageA(w, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageA(w, WM_KEYDOWN, VK_TAB, 0);
    SendMessageA(w, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"https://one.example", "https://two.example"}));
    EXPECT_EQ(SendMessageA(w, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTMESSAGE, 0)
        << "after the last link Tab leaves the control";
    // Without WS_TABSTOP the control is a static text for the dialog manager.
    HWND plain = Make("<a href=\"https://one.example\">one</a>");
    // Compared whole instead of masked: no other bit may be set, so the control does not claim
    // Enter from the dialog.
    EXPECT_EQ(SendMessageA(plain, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)), DLGC_STATIC);
}

TEST_F(Link, ClicksOutsideLinksDoNothing)
{
    // Plain text, an anchor without an address, and a press that ends elsewhere.
    HWND w = Make("plain words <a>no address</a>\r\n<a href=\"http://a.example\">link</a>");
    Click(w, 3, lineHeight / 2);
    Click(w, 300, lineHeight / 2);
    Click(w, 3, 3 * lineHeight);
    // The press lands on the link, but the release is two lines lower, so it must not count as a
    // click.
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, Pt(3, lineHeight + 3));
    SendMessageA(w, WM_LBUTTONUP, 0, Pt(3, 3 * lineHeight));
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(parent.notices.empty());
    // A proper click on the same link does open it, so the empty lists above are not the result of
    // a link that never works.
    Click(w, 3, lineHeight + lineHeight / 2);
    EXPECT_EQ(g_opened, std::vector<std::string>{"http://a.example"});
}

TEST_F(Link, LinksWrapWithTheTextAndShowInTheLinkColour)
{
    const COLORREF red = RGB(255, 0, 0);
    // A narrow control: the words fill the first line, the link goes to the second.
    HWND w = Make("some plain words <a href=\"https://b.example\">the link</a> and more", 130, 5 * 16);
    // The setter returns the previous colour: first the system's link colour, then the red that
    // the first call stored.
    EXPECT_EQ(SendMessageA(w, VLM_SETLINKCOLOR, 0, red), static_cast<LRESULT>(GetSysColor(COLOR_HOTLIGHT)));
    EXPECT_EQ(SendMessageA(w, VLM_SETLINKCOLOR, 0, red), static_cast<LRESULT>(red));
    std::vector<int> reds = ColourPerLine(w, red, 3);
    EXPECT_EQ(reds[0], 0);
    EXPECT_GT(reds[1], 20);  // letters and the underline
    Click(w, 3, lineHeight / 2);
    EXPECT_TRUE(parent.notices.empty());
    Click(w, 3, lineHeight + lineHeight / 2);
    ASSERT_EQ(parent.notices.size(), 1u);
    EXPECT_EQ(parent.notices[0].address, "https://b.example");

    // New text from SetWindowText (as the translator sets it) is read again.
    SetWindowTextA(w, "<a href=\"https://c.example\">first</a> plain");
    reds = ColourPerLine(w, red, 3);
    EXPECT_GT(reds[0], 20);
    EXPECT_EQ(reds[1], 0);
    Click(w, 3, lineHeight / 2);
    // The click before the text change already added an address, so only the last entry is
    // checked.
    EXPECT_EQ(g_opened.back(), "https://c.example");
}

TEST_F(Link, ATransparentLinkShowsWhatItsParentPaintsUnderIt)
{
    const COLORREF green = RGB(0, 200, 0);
    parent.printColour = green;
    HWND opaque = Make("<a href=\"https://e.example\">link</a>");
    // Without the transparent style the control covers its area itself, and none of the parent's
    // green shows.
    EXPECT_EQ(ColourPerLine(opaque, green, 1)[0], 0);
    DestroyWindow(opaque);
    // Created directly, because Make has no parameter for the extended style.
    HWND w = parent.Child(PMC_LINKCLASS, 247, 10, 10, 200, 40, "<a href=\"https://e.example\">link</a>", 0,
                          WS_EX_TRANSPARENT);
    SendMessageA(w, VLM_SETLINKCOLOR, 0, RGB(255, 0, 0));
    EXPECT_GT(ColourPerLine(w, green, 1)[0], 100);
    EXPECT_GT(ColourPerLine(w, RGB(255, 0, 0), 1)[0], 10);
    // A parent that prints its children while printing itself does not loop.
    parent.printsChildren = true;
    // Reset so that the limit below counts only the prints caused by the next drawing; endless
    // recursion between parent and child would run past it.
    parent.prints = 0;
    EXPECT_GT(ColourPerLine(w, RGB(255, 0, 0), 1)[0], 10);
    EXPECT_LE(parent.prints, 2);
}

TEST_F(Link, ADisabledLinkIsGreyAndOpensNothing)
{
    HWND w = Make("<a href=\"https://d.example\">link</a>");
    SendMessageA(w, VLM_SETLINKCOLOR, 0, RGB(255, 0, 0));
    EnableWindow(w, FALSE);
    EXPECT_EQ(ColourPerLine(w, RGB(255, 0, 0), 1)[0], 0);
    EXPECT_GT(ColourPerLine(w, GetSysColor(COLOR_GRAYTEXT), 1)[0], 10);
    // SendMessage reaches even a disabled window, although Windows would hold back real mouse
    // input, so the control itself has to ignore the click.
    Click(w, 3, lineHeight / 2);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(parent.notices.empty());
    EnableWindow(w, TRUE);
    // Enabling brings back the red set before, so the grey replaces the link colour only while
    // drawing.
    EXPECT_GT(ColourPerLine(w, RGB(255, 0, 0), 1)[0], 10);
}

}  // namespace
