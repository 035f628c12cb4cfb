// "VKLINK": text with HTML anchor links.
#include "internal.h"
#include <shellapi.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool DefaultOpener(HWND owner, const char* address)
{
    // ShellExecuteA answers a number dressed up as a handle: values above 32 mean success, smaller
    // ones are error codes. That is why the number is compared and the handle is not tested for
    // null.
    HINSTANCE r = ShellExecuteA(owner, "open", address, nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(r) > 32;
}

// Shared by all link controls of the module. SetLinkOpener turns null into DefaultOpener, so
// Activate may call it without a check.
PmLinkOpener g_opener = DefaultOpener;

// Only s is folded to lower case, so prefix must be given in lower case. A string shorter than the
// prefix fails at its terminating zero, before anything behind it is read.
bool StartsWithNoCase(const char* s, const char* prefix)
{
    for (; *prefix; ++s, ++prefix)
        if (tolower(static_cast<unsigned char>(*s)) != *prefix) return false;
    return true;
}

// IsLinkAddressAllowed and ShellAddress both start here, so the address that is checked and the
// one that is opened begin at the same character.
const char* SkipBlanks(const char* s)
{
    while (*s == ' ' || *s == '\t') ++s;
    return s;
}

// The address handed to the shell: blanks and quotes are escaped so that the
// address stays one argument of whatever program the shell starts for it.
std::string ShellAddress(const char* address)
{
    std::string out;
    for (const char* p = SkipBlanks(address); *p; ++p) {
        if (*p == ' ') out += "%20";
        else if (*p == '"') out += "%22";
        else out += *p;
    }
    return out;
}

// ---- parsing --------------------------------------------------------------

struct Run {
    std::string text;
    int link;  // index into the links, -1 for plain text
};

// The position in the vector is the link's number: runs and fragments refer to it, Tab follows it
// and the parent receives it in the notification.
struct Link {
    std::string address;
    std::string text;
};

// Appends cp in the ANSI code page, which the window text and the drawing calls use. Zero and
// values above 0x10FFFF add nothing, yet Decode still consumes their reference.
void AppendCodePoint(std::string& out, unsigned long cp)
{
    if (cp == 0 || cp > 0x10FFFF) return;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    wchar_t w[2];
    int n = 1;
    if (cp >= 0x10000) {
        // Code points beyond 16 bits need a surrogate pair. 0x1F600 leaves 0xF600 here; its upper
        // bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
        cp -= 0x10000;
        w[0] = static_cast<wchar_t>(0xD800 + (cp >> 10));
        w[1] = static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        n = 2;
    } else {
        w[0] = static_cast<wchar_t>(cp);
    }
    char buf[8];
    // The input length is passed explicitly, so no terminating zero is written and len counts just
    // the bytes of the character. A failed conversion shows as a question mark.
    int len = WideCharToMultiByte(CP_ACP, 0, w, n, buf, sizeof(buf), nullptr, nullptr);
    if (len > 0) out.append(buf, len);
    else out += '?';
}

// Decodes the character references of s[begin, end).
std::string Decode(const std::string& s, size_t begin, size_t end)
{
    // Names are compared with their case, so "&amp;" is decoded while "&AMP;" stays as typed.
    static const struct {
        const char* name;
        unsigned long cp;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    std::string out;
    for (size_t i = begin; i < end; ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i + 1);
        // At most nine characters may stand between "&" and ";", enough for "#x10FFFF". Otherwise
        // the "&" is literal and the scan goes on right behind it, which keeps a query such as
        // "?a=1&b=2" intact.
        if (semi == std::string::npos || semi >= end || semi - i > 10) {
            out += '&';
            continue;
        }
        std::string ref = s.substr(i + 1, semi - i - 1);
        bool done = false;
        if (ref.size() > 1 && ref[0] == '#') {
            bool hex = ref[1] == 'x' || ref[1] == 'X';
            const char* digits = ref.c_str() + (hex ? 2 : 1);
            char* stop = nullptr;
            unsigned long cp = strtoul(digits, &stop, hex ? 16 : 10);
            // There must be digits and strtoul must have used them all: "&#65;" becomes "A", while
            // "&#x;" and "&#12a;" are kept as text.
            if (*digits && stop && *stop == 0) {
                AppendCodePoint(out, cp);
                done = true;
            }
        } else {
            for (const auto& n : named)
                if (ref == n.name) {
                    AppendCodePoint(out, n.cp);
                    done = true;
                }
        }
        // The loop's own increment then steps over the semicolon. An unknown reference gives back
        // just its "&"; its other characters follow as ordinary text.
        if (done) i = semi;
        else out += '&';
    }
    return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// At text[i] == '<': is this the opening tag of an anchor?
bool IsAnchorStart(const std::string& t, size_t i)
{
    // The character behind the "a" decides: "<a>" and "<a href" are anchors, "<abbr>" is not. The
    // length test comes first so that i + 2 can be read.
    return i + 2 < t.size() && (t[i + 1] == 'a' || t[i + 1] == 'A') && (IsSpace(t[i + 2]) || t[i + 2] == '>');
}

// Finds "</a" followed by blanks and ">" from position i; answers its start and
// sets after to the position behind it.
size_t FindAnchorEnd(const std::string& t, size_t i, size_t& after)
{
    for (size_t p = t.find('<', i); p != std::string::npos; p = t.find('<', p + 1)) {
        // The length test guarantees that p + 2 exists. A tag such as "</abbr>" passes this line
        // but fails below, where ">" must follow the optional blanks.
        if (p + 3 > t.size() || t[p + 1] != '/' || (t[p + 2] != 'a' && t[p + 2] != 'A')) continue;
        size_t q = p + 3;
        while (q < t.size() && IsSpace(t[q])) ++q;
        if (q < t.size() && t[q] == '>') {
            after = q + 1;
            return p;
        }
    }
    // An anchor that is never closed reaches to the end of the text; Parse turns npos into that
    // end and resumes at after, which finishes its loop.
    after = t.size();
    return std::string::npos;
}

// Reads the attributes of a tag from i (behind "<a") to its ">"; answers the
// decoded href (empty when there is none) and sets i behind the tag.
bool ReadHref(const std::string& t, size_t& i, std::string& href)
{
    // Kept apart from href because an empty address counts as present: href="" still makes a link.
    // IsLinkAddressAllowed refuses to open it, but the parent hears of the click.
    bool found = false;
    while (i < t.size()) {
        while (i < t.size() && IsSpace(t[i])) ++i;
        if (i >= t.size()) break;
        if (t[i] == '>') {
            ++i;
            return found;
        }
        size_t nameStart = i;
        while (i < t.size() && !IsSpace(t[i]) && t[i] != '=' && t[i] != '>') ++i;
        std::string name = t.substr(nameStart, i - nameStart);
        while (i < t.size() && IsSpace(t[i])) ++i;
        std::string value;
        if (i < t.size() && t[i] == '=') {
            ++i;
            while (i < t.size() && IsSpace(t[i])) ++i;
            if (i < t.size() && (t[i] == '"' || t[i] == '\'')) {
                char q = t[i++];
                size_t close = t.find(q, i);
                // Without its closing quote a value takes the rest of the text. No anchor text is
                // left then, so Parse adds neither a run nor a link for it.
                if (close == std::string::npos) close = t.size();
                value = Decode(t, i, close);
                i = close < t.size() ? close + 1 : close;
            } else {
                // An unquoted value ends at a blank or ">", so slashes and equal signs belong to
                // it.
                size_t vs = i;
                while (i < t.size() && !IsSpace(t[i]) && t[i] != '>') ++i;
                value = Decode(t, vs, i);
            }
        } else if (name.empty()) {
            ++i;  // a stray character such as '='
        }
        // The first href wins and later ones are ignored. The other attributes are read too,
        // because a ">" inside their quotes must not end the tag.
        if (lstrcmpiA(name.c_str(), "href") == 0 && !found) {
            href = value;
            found = true;
        }
    }
    return found;
}

// Splits the text into runs in reading order. 'See <a href="u">this</a>.' gives "See " with link
// -1, "this" with link 0 and "." with link -1, plus one entry in links. Tags other than anchors
// stay visible as typed.
void Parse(const std::string& t, std::vector<Run>& runs, std::vector<Link>& links)
{
    runs.clear();
    links.clear();
    // plainStart is the first character not yet put into a run; i runs ahead of it until an anchor
    // begins.
    size_t plainStart = 0, i = 0;
    auto flushPlain = [&](size_t end) {
        if (end > plainStart) {
            std::string s = Decode(t, plainStart, end);
            if (!s.empty()) runs.push_back({s, -1});
        }
    };
    while (i < t.size()) {
        if (t[i] != '<' || !IsAnchorStart(t, i)) {
            ++i;
            continue;
        }
        flushPlain(i);
        size_t p = i + 2;
        std::string href;
        bool hasHref = ReadHref(t, p, href);
        size_t after = 0;
        // The first closing tag ends the anchor, so anchors do not nest and any tag inside one
        // becomes part of its visible text.
        size_t end = FindAnchorEnd(t, p, after);
        if (end == std::string::npos) end = t.size();
        std::string text = Decode(t, p, end);
        // An anchor with no text is dropped, since there would be nothing to click. One without an
        // href keeps its text as a plain run.
        if (hasHref && !text.empty()) {
            links.push_back({href, text});
            runs.push_back({text, static_cast<int>(links.size()) - 1});
        } else if (!text.empty()) {
            runs.push_back({text, -1});
        }
        // Both positions move behind the closing tag, so the tag itself never turns up in a plain
        // run.
        i = plainStart = after;
    }
    flushPlain(t.size());
}

// ---- the window ----------------------------------------------------------

struct Fragment {
    // In client coordinates, with the shift for centred or right alignment already applied, so
    // drawing and hit testing can use it directly.
    RECT rc;
    std::string text;
    int link;
};

// ReadText fills runs and links from the window text, Layout turns the runs into placed fragments,
// and Paint and HitTest work from those. A change of text, font or size must therefore go through
// Layout, while a change of colour needs just a repaint.
struct LinkWindow {
    HWND hwnd = nullptr;
    HFONT font = nullptr;      // given by WM_SETFONT, not owned
    HFONT linkFont = nullptr;  // the font underlined, owned
    COLORREF linkColor = GetSysColor(COLOR_HOTLIGHT);
    std::vector<Run> runs;
    std::vector<Link> links;
    std::vector<Fragment> frags;
    // The link on which the left button went down, -1 for none. It is an index into links, so
    // ReadText resets it when the links are replaced.
    int pressed = -1;
    int focusLink = 0;          // the link Enter opens while the control has the focus
    bool askingParent = false;  // a parent that prints its children must not loop back

    ~LinkWindow()
    {
        if (linkFont) DeleteObject(linkFont);
    }

    HFONT BaseFont() const { return pmc::FontOr(font); }

    // Made on first use from the base font and kept until SetFont discards it. If it cannot be
    // created, links are drawn in the base font without underline.
    HFONT LinkFont()
    {
        if (!linkFont) {
            LOGFONTA lf = {};
            GetObjectA(BaseFont(), sizeof(lf), &lf);
            lf.lfUnderline = TRUE;
            linkFont = CreateFontIndirectA(&lf);
        }
        return linkFont ? linkFont : BaseFont();
    }

    // The old underlined font has to go before Layout runs, because Layout measures links through
    // LinkFont and would otherwise use the widths of the previous font.
    void SetFont(HFONT f)
    {
        font = f;
        if (linkFont) DeleteObject(linkFont);
        linkFont = nullptr;
        Layout();
    }

    void ReadText()
    {
        int len = GetWindowTextLengthA(hwnd);
        std::string t(len + 1, '\0');
        GetWindowTextA(hwnd, &t[0], len + 1);
        // GetWindowTextLengthA may answer more than the text really has, so the string is cut at
        // its terminating zero before it is parsed.
        t.resize(lstrlenA(t.c_str()));
        Parse(t, runs, links);
        pressed = -1;
        focusLink = 0;
        Layout();
    }

    // Places the runs piece by piece, a piece being a stretch of blanks or a word. x and y are the
    // pen position. Words may wrap, blanks do not, and a fragment belongs to exactly one run.
    void Layout()
    {
        frags.clear();
        RECT client;
        GetClientRect(hwnd, &client);
        const int width = client.right - client.left;
        HDC dc = GetDC(hwnd);
        HGDIOBJ oldFont = SelectObject(dc, BaseFont());
        TEXTMETRICA tm = {};
        GetTextMetricsA(dc, &tm);
        const int lineHeight = tm.tmHeight;
        int x = 0, y = 0;
        size_t lineStart = 0;
        bool wrapped = false;  // the current line began by wrapping

        auto measure = [&](const std::string& s, int link) {
            SelectObject(dc, link >= 0 ? LinkFont() : BaseFont());
            SIZE sz = {};
            GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &sz);
            return sz.cx;
        };
        auto endLine = [&](bool byWrap) {
            // Trailing blanks of a wrapped line neither show nor count for alignment.
            while (frags.size() > lineStart && frags.back().text.find_first_not_of(" \t") == std::string::npos)
                frags.pop_back();
            // A line starts at x = 0, so the right edge of its last fragment is its width.
            int lineWidth = frags.size() > lineStart ? frags.back().rc.right : 0;
            LONG style = GetWindowLongA(hwnd, GWL_STYLE) & SS_TYPEMASK;
            // With a width of 200 and a line of 120, centring shifts by 40 and right alignment by
            // 80. A line wider than the control gives a negative shift and stays at the left edge.
            int shift = style == SS_CENTER ? (width - lineWidth) / 2 : style == SS_RIGHT ? width - lineWidth : 0;
            if (shift > 0)
                for (size_t k = lineStart; k < frags.size(); ++k) OffsetRect(&frags[k].rc, shift, 0);
            lineStart = frags.size();
            x = 0;
            // An empty line moves down as well, so two line breaks in a row leave a gap.
            y += lineHeight;
            wrapped = byWrap;
        };
        auto add = [&](const std::string& s, int link, int w) {
            Fragment f;
            SetRect(&f.rc, x, y, x + w, y + lineHeight);
            f.text = s;
            f.link = link;
            frags.push_back(f);
            x += w;
        };

        for (const Run& run : runs) {
            const std::string& t = run.text;
            size_t i = 0;
            while (i < t.size()) {
                char c = t[i];
                if (c == '\r' || c == '\n') {
                    i += (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
                    endLine(false);
                    continue;
                }
                size_t j = i;
                bool blank = c == ' ' || c == '\t';
                while (j < t.size() && t[j] != '\r' && t[j] != '\n' && ((t[j] == ' ' || t[j] == '\t') == blank)) ++j;
                std::string piece = t.substr(i, j - i);
                i = j;
                if (blank) {
                    // Tabs are shown as single spaces, and replacing them before measuring keeps
                    // the measured width equal to the drawn one.
                    for (char& b : piece) b = ' ';
                    // Blanks after a line break in the text are kept as an indent; those after a
                    // wrap are dropped.
                    if (x == 0 && wrapped) continue;  // no blanks at the start of a wrapped line
                    add(piece, run.link, measure(piece, run.link));
                    continue;
                }
                int w = measure(piece, run.link);
                // With a width of 100, a word of 40 at x = 70 would end at 110 and moves to the
                // next line. At x = 0 wrapping would gain no room and just leave an empty line.
                if (x > 0 && x + w > width) {
                    endLine(true);
                }
                // A word wider than the whole line is broken where it must be.
                while (w > width && piece.size() > 1 && width > 0) {
                    SelectObject(dc, run.link >= 0 ? LinkFont() : BaseFont());
                    int fit = 0;
                    SIZE sz = {};
                    GetTextExtentExPointA(dc, piece.c_str(), static_cast<int>(piece.size()), width, &fit, nullptr, &sz);
                    // At least one character is taken per round even if it does not fit, otherwise
                    // the loop would not advance. For a width of 100 and 25 characters of 10 each,
                    // the lines get 10, 10 and 5.
                    if (fit < 1) fit = 1;
                    if (fit >= static_cast<int>(piece.size())) break;
                    std::string head = piece.substr(0, fit);
                    add(head, run.link, measure(head, run.link));
                    endLine(true);
                    piece = piece.substr(fit);
                    w = measure(piece, run.link);
                }
                add(piece, run.link, w);
            }
        }
        // The last line has no break of its own and gets its alignment here.
        endLine(false);
        SelectObject(dc, oldFont);
        ReleaseDC(hwnd, dc);
    }

    // PtInRect leaves out the right and bottom edges, so a point on the border of two fragments
    // belongs to just one of them. Blanks inside a link are fragments of that link and can be
    // clicked.
    int HitTest(POINT pt) const
    {
        for (const Fragment& f : frags)
            if (f.link >= 0 && PtInRect(&f.rc, pt)) return f.link;
        return -1;
    }

    // Draws into a bitmap and copies it over in one step, which avoids flicker. If the bitmap or
    // its device context cannot be had, everything is drawn straight to target.
    void Paint(HDC target)
    {
        RECT client;
        GetClientRect(hwnd, &client);
        HWND parent = GetParent(hwnd);
        const bool transparent = (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;

        HDC dc = target;
        HDC mem = CreateCompatibleDC(target);
        HBITMAP bmp = CreateCompatibleBitmap(target, client.right > 0 ? client.right : 1, client.bottom > 0 ? client.bottom : 1);
        HGDIOBJ oldBmp = nullptr;
        if (mem && bmp) {
            oldBmp = SelectObject(mem, bmp);
            dc = mem;
        }
        // These are defaults and must be set before the parent is asked: WM_CTLCOLORSTATIC lets it
        // change the colours in dc, and the text colour is read back afterwards.
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORSTATIC,
                                                                       reinterpret_cast<WPARAM>(dc),
                                                                       reinterpret_cast<LPARAM>(hwnd)))
                              : nullptr;
        const COLORREF textColor = GetTextColor(dc);
        LOGBRUSH lb = {};
        // A hollow brush paints nothing and would leave the fresh bitmap undefined, so the face
        // colour is used in its place.
        if (brush && GetObjectA(brush, sizeof(lb), &lb) && lb.lbStyle == BS_HOLLOW) brush = nullptr;
        // The bitmap is filled even for a see-through control, as a base in case the parent paints
        // nothing. When drawing directly, the see-through control keeps what is already on target.
        if (!transparent || dc != target) FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
        if (transparent && parent && !askingParent) {
            // See-through: the parent paints what lies under this window, if it can.
            askingParent = true;
            POINT origin = {0, 0};
            MapWindowPoints(hwnd, parent, &origin, 1);
            // For a control at (30, 40) in its parent, the origin becomes (-30, -40), so the
            // parent's point (30, 40) lands on the control's corner. Restoring the saved state
            // also undoes whatever the parent selected into dc.
            int saved = SaveDC(dc);
            SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
            SendMessageA(parent, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
            RestoreDC(dc, saved);
            askingParent = false;
        }
        const bool enabled = IsWindowEnabled(hwnd) != FALSE;
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ oldFont = SelectObject(dc, BaseFont());
        for (const Fragment& f : frags) {
            // Fragments are stored from top to bottom, so the first one below the client area ends
            // the drawing.
            if (f.rc.top >= client.bottom) break;
            SelectObject(dc, f.link >= 0 ? LinkFont() : BaseFont());
            SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : f.link >= 0 ? linkColor : textColor);
            ExtTextOutA(dc, f.rc.left, f.rc.top, ETO_CLIPPED, &client, f.text.c_str(), static_cast<UINT>(f.text.size()),
                        nullptr);
        }
        SelectObject(dc, oldFont);
        if (GetFocus() == hwnd && focusLink < static_cast<int>(links.size())) {
            // One focus rectangle per line of the focused link.
            RECT line = {};
            // Fragments of the focused link on one line are joined into one rectangle, which is
            // drawn when the next fragment does not continue it. The loop runs one step past the
            // last fragment so that the final rectangle is drawn too.
            for (size_t k = 0; k <= frags.size(); ++k) {
                bool in = k < frags.size() && frags[k].link == focusLink;
                if (in && !IsRectEmpty(&line) && frags[k].rc.top == line.top) {
                    line.right = frags[k].rc.right;
                    continue;
                }
                if (!IsRectEmpty(&line)) DrawFocusRect(dc, &line);
                SetRectEmpty(&line);
                if (in) line = frags[k].rc;
            }
        }
        if (dc == mem) {
            BitBlt(target, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
            // A bitmap cannot be deleted while it is selected into a device context, so the old
            // one goes back first.
            SelectObject(mem, oldBmp);
        }
        if (bmp) DeleteObject(bmp);
        if (mem) DeleteDC(mem);
    }

    // The user clicked a link: open it when allowed, then tell the parent. The
    // parent may change or destroy this window; nothing of it is used afterwards.
    void Activate(int index)
    {
        const HWND self = hwnd;
        // A copy, because the opener or the parent may change the text or destroy the window while
        // they run. It also keeps the strings in nm valid until SendMessageA returns; a parent
        // that needs them longer must copy them.
        const Link link = links[index];
        BOOL opened = FALSE;
        if (IsLinkAddressAllowed(link.address.c_str())) {
            std::string shell = ShellAddress(link.address.c_str());
            opened = g_opener(GetAncestor(self, GA_ROOT), shell.c_str()) ? TRUE : FALSE;
        }
        // The window may be gone after the opener has run, so it is checked before its parent is
        // looked up. A refused address is reported as well, with opened set to FALSE.
        HWND parent = IsWindow(self) ? GetParent(self) : nullptr;
        if (!parent) return;
        NMVKLINK nm = {};
        nm.hdr.hwndFrom = self;
        nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(self));
        nm.hdr.code = static_cast<UINT>(VLN_LINKCLICKED);
        nm.link = index;
        nm.address = link.address.c_str();
        nm.text = link.text.c_str();
        nm.opened = opened;
        SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
};

}  // namespace

namespace {

// After "http://": a host name or address (letters, digits, "-", "." and "_",
// or an address in brackets), with an optional user before "@" and an
// optional port, ended by "/", "?", "#" or the end. A path such as "c:\x" or
// "\\server\share" is no host.
bool HasWebHost(const char* rest)
{
    std::string authority;
    // The authority ends where path, query or fragment begins. For "c:\x" it is the whole string,
    // and the backslash rejects it.
    for (const char* p = rest; *p && *p != '/' && *p != '?' && *p != '#'; ++p) authority += *p;
    if (authority.find('\\') != std::string::npos) return false;
    // The last "@" separates user and host: "user@host:80" leaves "host:80" for the checks below.
    const size_t at = authority.rfind('@');
    std::string host = at == std::string::npos ? authority : authority.substr(at + 1);
    if (!host.empty() && host[0] == '[') {
        const size_t close = host.find(']');
        // Refuses a bracket that is never closed and the empty pair "[]".
        if (close == std::string::npos || close == 1) return false;
        for (size_t i = 1; i < close; ++i)
            if (!isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':' && host[i] != '.') return false;
        host = host.substr(close + 1);
        if (host.empty()) return true;
        if (host[0] != ':') return false;
        // "[::1]:80" has ":80" left here; as "x:80" it passes the name test and shares the port
        // check below.
        host = "x" + host;  // only the port is left to check
    }
    const size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty()) return false;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_') return false;
    // Digits alone are accepted; "host:" with an empty port passes.
    if (colon != std::string::npos)
        for (size_t i = colon + 1; i < host.size(); ++i)
            if (!isdigit(static_cast<unsigned char>(host[i]))) return false;
    return true;
}

// A mail address with a parameter that asks the mail program to attach a file
// ("attach", "attachment", in any case, percent-escaped or not).
bool CarriesAttachment(const char* rest)
{
    const char* query = strchr(rest, '?');
    if (!query) return false;
    // The query is unescaped as a whole before it is split, so an escaped separator divides
    // parameters just like a plain one.
    std::string decoded;
    for (const char* p = query + 1; *p; ++p) {
        // The tests run from left to right and stop at the terminating zero, so a "%" at the very
        // end reads nothing behind it and is kept as it is.
        if (*p == '%' && isxdigit(static_cast<unsigned char>(p[1])) && isxdigit(static_cast<unsigned char>(p[2]))) {
            const char hex[3] = {p[1], p[2], 0};
            decoded += static_cast<char>(strtol(hex, nullptr, 16));
            p += 2;
        } else {
            decoded += static_cast<char>(tolower(static_cast<unsigned char>(*p)));
        }
    }
    size_t start = 0;
    while (start <= decoded.size()) {
        size_t end = decoded.find_first_of("&;", start);
        if (end == std::string::npos) end = decoded.size();
        // The name reaches to the "=" if there is one inside this parameter, otherwise to the
        // parameter's end.
        std::string name = decoded.substr(start, decoded.find('=', start) < end ? decoded.find('=', start) - start
                                                                                 : end - start);
        size_t b = name.find_first_not_of(" \t");
        // An escape may have produced a capital letter after the first lowering: "%41ttach"
        // decodes to "Attach" and becomes "attach" here.
        for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        // Six characters are compared behind any leading blanks, so every name that begins with
        // "attach" counts.
        if (b != std::string::npos && name.compare(b, 6, "attach") == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// Accepts http and https with a proper host, and mailto without an attachment; everything else is
// refused, including null, relative paths and other schemes.
bool IsLinkAddressAllowed(const char* address)
{
    if (!address) return false;
    const char* a = SkipBlanks(address);
    for (const char* p = a; *p; ++p) {
        // Without the unsigned type, bytes above 0x7F could be negative and would be taken for
        // control characters.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == 0x7F) return false;
    }
    if (StartsWithNoCase(a, "http://")) return HasWebHost(a + 7);
    if (StartsWithNoCase(a, "https://")) return HasWebHost(a + 8);
    if (StartsWithNoCase(a, "mailto:")) return !CarriesAttachment(a + 7);
    return false;
}

// Takes effect for all link controls at once. The answer is the previous opener, which can be
// passed back later to restore it; null selects the default one.
PmLinkOpener SetLinkOpener(PmLinkOpener opener)
{
    PmLinkOpener old = g_opener;
    g_opener = opener ? opener : DefaultOpener;
    return old;
}

namespace pmc {

LRESULT CALLBACK LinkProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    LinkWindow* self = ControlObject<LinkWindow>(hwnd, msg);
    // Messages that arrive before WM_NCCREATE, and WM_NCDESTROY itself, have no object and get the
    // default handling.
    if (!self) return DefWindowProcA(hwnd, msg, wp, lp);
    if (msg == WM_NCCREATE) {
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);  // stores the window text
        self->ReadText();
        return r;
    }
    LRESULT painted = 0;
    if (PaintMessage(self, hwnd, msg, wp, painted)) return painted;

    switch (msg) {
    case WM_SETTEXT: {
        // The default procedure must store the new text first, because ReadText fetches it back
        // from the window.
        LRESULT r = DefWindowProcA(hwnd, msg, wp, lp);
        self->ReadText();
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_SETFONT:
        self->SetFont(reinterpret_cast<HFONT>(wp));
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        // Answers the font that was set, so it is null while the control draws with the GUI font.
        return reinterpret_cast<LRESULT>(self->font);
    case VLM_SETLINKCOLOR: {
        COLORREF old = self->linkColor;
        self->linkColor = static_cast<COLORREF>(lp);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case WM_SIZE:
        self->Layout();
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: {
        // Without WS_TABSTOP the control is a static text; with it, Tab walks
        // through its links before leaving, and Enter opens the focused one.
        if (!(GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP) || self->links.empty()) return DLGC_STATIC;
        // lp is null when the dialog asks in general and not about a particular message.
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        if (m && m->message == WM_KEYDOWN) {
            if (m->wParam == VK_RETURN) return DLGC_WANTMESSAGE;
            if (m->wParam == VK_TAB) {
                bool back = GetKeyState(VK_SHIFT) < 0;
                int next = self->focusLink + (back ? -1 : 1);
                // With three links and the focus on the last, Tab would give 3, so the key is left
                // to the dialog, which moves on to the next control.
                if (next >= 0 && next < static_cast<int>(self->links.size())) return DLGC_WANTMESSAGE;
            }
        }
        return DLGC_WANTCHARS;
    }
    case WM_SETFOCUS:
        // Arriving by Shift+Tab starts at the last link and by Tab at the first. Otherwise, as
        // after a click, focusLink keeps its value.
        if (GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_TAB) < 0 && !self->links.empty())
            self->focusLink = static_cast<int>(self->links.size()) - 1;
        else if (GetKeyState(VK_TAB) < 0)
            self->focusLink = 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN: {
        const int n = static_cast<int>(self->links.size());
        if (n == 0 || !IsWindowEnabled(hwnd)) return 0;
        if (wp == VK_TAB) {
            int next = self->focusLink + (GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
            if (next >= 0 && next < n) {
                self->focusLink = next;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        } else if ((wp == VK_RETURN || wp == VK_SPACE) && self->focusLink < n) {
            // The parent may destroy the window during this call and self with it, so nothing may
            // use self afterwards.
            self->Activate(self->focusLink);
        }
        return 0;
    }
    case WM_SETCURSOR:
        if (LOWORD(lp) == HTCLIENT && IsWindowEnabled(hwnd)) {
            POINT pt;
            // WM_SETCURSOR carries no position, so the current one is fetched. TRUE keeps the
            // hand; elsewhere the default procedure sets the class cursor.
            GetCursorPos(&pt);
            ScreenToClient(hwnd, &pt);
            if (self->HitTest(pt) >= 0) {
                SetCursor(LoadCursorA(nullptr, IDC_HAND));
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDOWN:
        self->pressed = IsWindowEnabled(hwnd) ? self->HitTest(PointOf(lp)) : -1;
        if (self->pressed >= 0) {
            self->focusLink = self->pressed;
            if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
            // With the capture, the release arrives here even when the mouse has left the control.
            SetCapture(hwnd);
        }
        return 0;
    case WM_LBUTTONUP: {
        int pressed = self->pressed;
        // The field is copied and cleared first, since ReleaseCapture sends WM_CAPTURECHANGED,
        // whose handler resets it to -1. The local copy survives that.
        self->pressed = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        // A click counts when the button is released over the link it was pressed on. The range
        // test covers links that have been replaced in between.
        if (pressed >= 0 && pressed < static_cast<int>(self->links.size()) && self->HitTest(PointOf(lp)) == pressed)
            self->Activate(pressed);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture to another window cancels the click that was under way.
        self->pressed = -1;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace pmc
