#pragma once
// pmcontrols.dll: the companion control library.
//
// Three window classes for dialog templates and plain CreateWindow calls, made
// available to every module of the process by InitializeIControls:
//   "VKLINK"              text with HTML anchor links
//   "vkGridCtrl"          a list grid with columns, check boxes and reordering
//   "vkChooseColorButton" a button that shows and picks a colour
// and FastRectangle, a one-colour fill.
#include <windows.h>
#include <commctrl.h>
#include <pmcontrols/export.h>
#include <string>

// Registers the three window classes (global classes of this DLL). Safe to call
// more than once; answers TRUE when all three classes are available.
extern "C" PMCONTROLS_API BOOL InitializeIControls();

// Fills the rectangle (left, top, right, bottom) of the device context with one
// colour, as ExtTextOut with ETO_OPAQUE does. The context's background colour is
// left as it was.
PMCONTROLS_API void FastRectangle(HDC dc, int left, int top, int right, int bottom, COLORREF color);

#define PMC_LINKCLASS "VKLINK"
#define PMC_GRIDCLASS "vkGridCtrl"
#define PMC_COLORBUTTONCLASS "vkChooseColorButton"

// ---------------------------------------------------------------------------
// "VKLINK": shows its window text. <a href="address">text</a> elements are links,
// drawn underlined in the link colour; everything else is plain text. Character
// references (&amp; &lt; &gt; &quot; &apos; &nbsp; &#NN; &#xHH;) are decoded in
// texts and addresses. Line ends break lines; long lines wrap at blanks. The
// styles SS_CENTER and SS_RIGHT align the lines. The background and plain text
// colour come from the parent's answer to WM_CTLCOLORSTATIC.
//
// A click on a link opens its address when it is an http:, https: or mailto:
// address (any other address, such as file: or a program path, is not opened),
// and then the parent gets WM_NOTIFY with code VLN_LINKCLICKED and an NMVKLINK.
// With WS_TABSTOP the control takes the focus: Tab goes from link to link before
// it leaves the control, and Enter or the space bar opens the focused link.

// wParam 0, lParam = COLORREF: sets the link colour; answers the previous one.
#define VLM_SETLINKCOLOR (WM_USER + 2)

#define VLN_LINKCLICKED (-100)

struct NMVKLINK {
    NMHDR hdr;            // code VLN_LINKCLICKED
    int link;             // index of the link in the text, from 0
    const char* address;  // the decoded address
    const char* text;     // the decoded text of the link
    BOOL opened;          // the address was allowed and handed to the shell
};

// Makes a text safe inside a link control's text or inside an href="..." value:
// & < > " and ' become character references, which the control decodes again.
// Every address and text that comes from data goes through it before it is put
// into an anchor.
inline std::string EscapeLinkText(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// True for the addresses a link may open (any case, leading blanks ignored,
// no control characters): http:// and https:// with a host name, and mailto:
// without a parameter that attaches a file. "http:calc.exe", "http:\\host\x"
// and "mailto:a@b.c?attach=c:\x" are refused.
PMCONTROLS_API bool IsLinkAddressAllowed(const char* address);

// How an allowed address is opened; the default hands it to ShellExecute
// ("open"). Answers whether it was opened. Tests put a recorder here.
typedef bool (*PmLinkOpener)(HWND owner, const char* address);
// Sets the opener (null restores the default); answers the previous one.
PMCONTROLS_API PmLinkOpener SetLinkOpener(PmLinkOpener opener);

// ---------------------------------------------------------------------------
// "vkGridCtrl": rows of items under columns. Columns and rows are named by
// handles (non-zero integers the grid hands out). Each row carries a user value;
// each item (row, column) has a text, an image from the grid's image list and a
// state (GCIS_CHECKED). A column with style GCCS_CHECKBOXES shows a check box in
// its items; a click on the box or the space bar toggles it. Rows can be selected
// (several, with Ctrl and Shift) and dragged to a new place with the mouse. The
// header is shown when any column has a header text.

// Insert a column: wParam = position (-1 at the end), lParam = GC_COLUMN*.
// Answers the column handle, or 0.
#define GCM_INSERTCOLUMN (WM_USER + 2)
// wParam = column, lParam = width in pixels (low 16 bits). Answers TRUE/FALSE.
#define GCM_SETCOLUMNWIDTH (WM_USER + 7)
// wParam = count, lParam = int array that receives up to count column handles in
// display order. Answers the number written.
#define GCM_GETCOLUMNS (WM_USER + 11)
// wParam = column, lParam 0: answers the width in pixels the column needs to
// show its header and every item whole (0 for an unknown column).
#define GCM_GETCOLUMNFITWIDTH (WM_USER + 13)
// Insert a row: wParam = position (GC_FIRST, GC_LAST, or the row after which to
// insert; an unknown row appends), lParam = GC_ROW* or null. Answers the row handle.
#define GCM_INSERTROW (WM_USER + 16)
// Deletes every row. Answers TRUE.
#define GCM_DELETEALLROWS (WM_USER + 18)
// Answers the number of selected rows.
#define GCM_GETSELECTEDCOUNT (WM_USER + 23)
// Answers the caret row (the one with the keyboard focus), or the first row when
// there is none; 0 without rows.
#define GCM_GETCARETROW (WM_USER + 24)
// Rows one by one: wParam = query code (GCNR_*), lParam = start row. Answers the
// row, 0 at the end. A "first" code with a start row answers the start row when it
// matches, else the next matching row after it.
#define GCM_GETNEXTROW (WM_USER + 26)
// wParam = row: answers the row's user value (0 for an unknown row).
#define GCM_GETROWDATA (WM_USER + 29)
// wParam = row, lParam = value. Answers TRUE/FALSE.
#define GCM_SETROWDATA (WM_USER + 30)
// wParam = row, lParam = 1: the row becomes the only selected row and the caret,
// and is scrolled into view; lParam = 0: the row is deselected. Answers TRUE/FALSE.
#define GCM_SELECTROW (WM_USER + 32)
// wParam 0, lParam = GC_IMAGELIST: sets the image list (not owned; shared with the
// caller). Answers the previous one.
#define GCM_SETIMAGELIST (WM_USER + 40)
// wParam = row, lParam = RECT* that receives the row's rectangle in client
// coordinates (also for rows scrolled out of view). Answers TRUE/FALSE.
#define GCM_GETROWRECT (WM_USER + 41)
// wParam 0, lParam = GC_ITEM* with row and column: reads the fields named by its
// mask (text into text/textMax, image, state). Answers TRUE/FALSE.
#define GCM_GETITEM (WM_USER + 64)
// wParam 0, lParam = GC_ITEM*: sets the fields named by its mask; the state bits
// in stateMask are replaced. Answers TRUE/FALSE.
#define GCM_SETITEM (WM_USER + 65)

// Query codes of GCM_GETNEXTROW.
#define GCNR_FIRST 1               // all rows (in display order)
#define GCNR_NEXT 2
#define GCNR_FIRSTSELECTED 7       // selected rows
#define GCNR_NEXTSELECTED 8
#define GCNR_FIRSTDISPLAYED 13     // rows in display order
#define GCNR_NEXTDISPLAYED 14

// Row positions of GCM_INSERTROW.
#define GC_FIRST (-1)
#define GC_LAST (-3)

// WM_NOTIFY codes to the parent, with an NMGRIDCTRL; sent on changes the user
// makes with the mouse or keyboard (not for the messages above).
#define GCN_SELCHANGED (-105)      // the selection changed
#define GCN_ROWSREORDERED (-123)   // rows were dragged to a new place

struct NMGRIDCTRL {
    NMHDR hdr;
    int row;      // the caret row after the change (0 when none)
    int column;   // 0
};

// GC_COLUMN mask bits.
#define GCCF_TEXT 0x01
#define GCCF_IMAGE 0x02
#define GCCF_WIDTH 0x04
#define GCCF_STYLE 0x08
#define GCCF_FORMAT 0x10
#define GCCF_PARAM 0x20
// Column styles.
#define GCCS_CHECKBOXES 0x04       // the column's items show a check box
// Column formats (how item texts are drawn).
#define GCFMT_CENTER 0x01
#define GCFMT_ENDELLIPSIS 0x02     // a text too long ends in "..."
#define GCFMT_VCENTER 0x04         // accepted; texts are always centred vertically
#define GCFMT_RIGHT 0x08

typedef HIMAGELIST GC_IMAGELIST;

struct GC_COLUMN {
    UINT mask;       // GCCF_*
    char* text;      // header text
    int width;       // pixels
    int textMax;     // unused by GCM_INSERTCOLUMN
    int image;       // header image (index in the image list)
    LPARAM lParam;   // caller's value
    UINT style;      // GCCS_*
    UINT format;     // GCFMT_*
    int reserved[2];
    GC_COLUMN() { ZeroMemory(this, sizeof(*this)); image = -1; }
};

// GC_ROW mask bits.
#define GCRF_PARAM 0x01

struct GC_ROW {
    UINT mask;       // GCRF_*
    LPARAM lParam;   // the row's user value
    int reserved[2];
    GC_ROW() { ZeroMemory(this, sizeof(*this)); }
};

// GC_ITEM mask bits.
#define GCIF_TEXT 0x01
#define GCIF_IMAGE 0x02
#define GCIF_STATE 0x04
// Item states.
#define GCIS_CHECKED 0x08

struct GC_ITEM {
    int row;          // row handle
    int column;       // column handle
    UINT mask;        // GCIF_*
    UINT state;       // GCIS_*
    UINT stateMask;   // bits of state that GCM_SETITEM replaces
    char* text;       // zero-terminated ANSI text; a buffer of textMax for GCM_GETITEM
    int textMax;
    int image;        // index in the image list, -1 none
    int reserved[4];
    GC_ITEM() { ZeroMemory(this, sizeof(*this)); }
};

static_assert(sizeof(GC_ITEM) == 48, "GC_ITEM is 48 bytes");
static_assert(sizeof(GC_COLUMN) == 40, "GC_COLUMN layout");

// ---------------------------------------------------------------------------
// "vkChooseColorButton": a push button showing a colour. A click opens the
// colour dialog; when a default colour is set, a small cell at the right edge
// shows it and a click there takes it back. A change made by the user is
// reported to the parent by WM_COMMAND (id, code) with code CCBN_COLORPICKED
// (chosen in the dialog) or CCBN_DEFAULTPICKED (the default taken back).

// wParam 0, lParam = COLORREF: sets the colour; answers the previous one.
#define CCBM_SETCOLOR (WM_USER)
// Answers the colour.
#define CCBM_GETCOLOR (WM_USER + 1)
// wParam 0, lParam = COLORREF: sets the default colour; answers the previous one
// (CLR_NONE while none was set).
#define CCBM_SETDEFAULTCOLOR (WM_USER + 3)

#define CCBN_COLORPICKED 0
#define CCBN_DEFAULTPICKED 1

// How the colour dialog is shown; the default calls ChooseColor with the colour
// and the default colour among the custom colours. Answers TRUE when a colour was
// chosen (written to *color). Tests put a stand-in here.
typedef BOOL (*PmColorChooser)(HWND owner, COLORREF* color, COLORREF defaultColor);
// Sets the chooser (null restores the default); answers the previous one.
PMCONTROLS_API PmColorChooser SetColorChooser(PmColorChooser chooser);
