// Command images in menus.
#include <pmutils/Menu.h>
#include <cctype>
#include <vector>

// Draws small images beside menu commands by making the menu items ask their owner window for the
// bitmap. Strips fill an image list, and translate tables pair command ids with indexes into it.
// Marking a menu sets a callback bitmap on each item whose command has an image; Windows then
// sends measure and draw messages, which the owner window must pass to OnMenuMessage. Images and
// tables should therefore be in place before a menu is marked, since items without an index are
// skipped. Keyboard mnemonics are resolved here as well, and a separate helper inserts items into
// a menu.
CMenuPainter::CMenuPainter() : m_images(nullptr), m_cx(16), m_cy(15), m_table(new CMenuImageTable) {}

CMenuPainter::~CMenuPainter() {
    if (m_images) ImageList_Destroy(m_images);
    delete m_table;
}

bool CMenuPainter::AddBitmap(HBITMAP strip, int cx, int cy) {
    if (!strip || cx <= 0 || cy <= 0) return false;
    // All images in a list share one size, so a strip of another size discards the earlier images
    // and numbering restarts at 0. The translate table is left as it is.
    if (m_images && (cx != m_cx || cy != m_cy)) {
        ImageList_Destroy(m_images);
        m_images = nullptr;
    }
    if (!m_images) {
        // The mask is what lets pixels in the button face colour become transparent when the strip
        // is added.
        m_images = ImageList_Create(cx, cy, ILC_COLOR24 | ILC_MASK, 16, 16);
        if (!m_images) return false;
        m_cx = cx;
        m_cy = cy;
    }
    // The image list takes a copy; the caller deletes its bitmap.
    return ImageList_AddMasked(m_images, strip, GetSysColor(COLOR_BTNFACE)) >= 0;
}

void CMenuPainter::AddTranslateTable(const CMenuImageTable& table) {
    m_table->insert(m_table->end(), table.begin(), table.end());
}

void CMenuPainter::ResetTranslationTable() { m_table->clear(); }

// The first match wins, so for a command listed twice the table added earlier counts. The result
// is -1 for a command without an image.
int CMenuPainter::GetImageIndex(UINT command) const {
    for (const auto& e : *m_table)
        if (e.first == command) return e.second;
    return -1;
}

// Adds or removes the callback mark through all submenus. Positions are used for access, since
// separators and popups need not have unique ids.
static void Walk(HMENU menu, const CMenuPainter& painter, bool add) {
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOA mii;
        ZeroMemory(&mii, sizeof mii);
        mii.cbSize = 48;
        mii.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_BITMAP | MIIM_FTYPE;
        if (!GetMenuItemInfoA(menu, i, TRUE, &mii)) continue;
        if (mii.hSubMenu) Walk(mii.hSubMenu, painter, add);
        if (mii.fType & MFT_SEPARATOR) continue;
        bool ours = mii.hbmpItem == HBMMENU_CALLBACK;
        bool wanted = add && mii.wID && painter.GetImageIndex(mii.wID) >= 0;
        // Items already in the wanted state are not touched, so repeated calls are harmless. When
        // removing, bitmaps that are not the callback mark stay where they are.
        if (wanted == ours) continue;
        MENUITEMINFOA set;
        ZeroMemory(&set, sizeof set);
        set.cbSize = 48;
        set.fMask = MIIM_BITMAP;
        set.hbmpItem = wanted ? HBMMENU_CALLBACK : nullptr;
        SetMenuItemInfoA(menu, i, TRUE, &set);
    }
}

void CMenuPainter::AddImagesToMenu(HMENU menu) {
    if (menu) Walk(menu, *this, true);
}

void CMenuPainter::RemoveImagesFromMenu(HMENU menu) {
    if (menu) Walk(menu, *this, false);
}

BOOL CMenuPainter::OnMeasureMenu(WPARAM, LPARAM lParam) {
    MEASUREITEMSTRUCT* mis = (MEASUREITEMSTRUCT*)lParam;
    // FALSE tells the caller that the message was not for one of these items and is free for other
    // handling.
    if (!mis || mis->CtlType != ODT_MENU || GetImageIndex(mis->itemID) < 0) return FALSE;
    mis->itemWidth = m_cx;
    mis->itemHeight = m_cy;
    return TRUE;
}

BOOL CMenuPainter::OnDrawMenu(WPARAM, LPARAM lParam) {
    DRAWITEMSTRUCT* dis = (DRAWITEMSTRUCT*)lParam;
    if (!dis || dis->CtlType != ODT_MENU) return FALSE;
    int image = GetImageIndex(dis->itemID);
    if (image < 0 || !m_images) return FALSE;
    // Centres the image: an item from 2 to 22 with a 16 wide image gives 2 + (20 - 16) / 2 = 4.
    // From 2 to 12 it gives 2 + (10 - 16) / 2 = -1, which the check below moves back to 2.
    int x = dis->rcItem.left + ((dis->rcItem.right - dis->rcItem.left) - m_cx) / 2;
    int y = dis->rcItem.top + ((dis->rcItem.bottom - dis->rcItem.top) - m_cy) / 2;
    if (x < dis->rcItem.left) x = dis->rcItem.left;
    if (y < dis->rcItem.top) y = dis->rcItem.top;
    UINT style = ILD_TRANSPARENT;
    if (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) style |= ILD_BLEND50;
    ImageList_Draw(m_images, image, dis->hDC, x, y, style);
    return TRUE;
}

// Finds the first item whose mnemonic is the typed letter, ignoring case, and has the menu execute
// it. The position goes into the low word of the result and the action into the high word; 0
// leaves the key to the default treatment.
LRESULT CMenuPainter::OnMenuChar(WPARAM wParam, LPARAM lParam) {
    HMENU menu = (HMENU)lParam;
    char ch = (char)tolower((unsigned char)LOWORD(wParam));
    int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        if (GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION) <= 0) continue;
        for (const char* p = text; *p; ++p) {
            if (*p != '&') continue;
            if (p[1] == '&') {
                // A doubled ampersand is a literal one. Together with the loop's own step this
                // passes both, so "Save && &Exit" answers to e.
                ++p;
                continue;
            }
            if (p[1] && tolower((unsigned char)p[1]) == ch) return MAKELRESULT(i, MNC_EXECUTE);
            // Only the first real mnemonic of an item counts.
            break;
        }
    }
    return 0;
}

LRESULT CMenuPainter::OnMenuMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MEASUREITEM:
        return OnMeasureMenu(wParam, lParam);
    case WM_DRAWITEM:
        return OnDrawMenu(wParam, lParam);
    case WM_MENUCHAR:
        return OnMenuChar(wParam, lParam);
    }
    // Zero means not handled.
    return 0;
}

BOOL InsertMenuItemA(HMENU menu, UINT command, const std::string& caption, int position) {
    if (!menu) return FALSE;
    MENUITEMINFOA mii;
    ZeroMemory(&mii, sizeof mii);
    mii.cbSize = 48;
    // dwTypeData is not const, so the caption is handed over in a writable copy.
    std::vector<char> text(caption.begin(), caption.end());
    text.push_back('\0');
    // An empty caption or "-" makes a separator. It still gets the command id, so it can be found
    // by command later.
    if (caption.empty() || caption == "-") {
        mii.fMask = MIIM_FTYPE | MIIM_ID;
        mii.fType = MFT_SEPARATOR;
    } else {
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        mii.fType = MFT_STRING;
        mii.dwTypeData = text.data();
        mii.cch = (UINT)caption.size();
    }
    mii.wID = command;
    // A negative position appends: with five items the new one goes to position 5, after the last.
    UINT at = position < 0 ? (UINT)GetMenuItemCount(menu) : (UINT)position;
    return ::InsertMenuItemA(menu, at, TRUE, &mii);
}
