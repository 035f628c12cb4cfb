#pragma once
// Command images in menus: the owner gives the painter an image strip and a
// table from command id to image index; AddImagesToMenu marks those items
// (HBMMENU_CALLBACK) and the owner forwards WM_MEASUREITEM, WM_DRAWITEM and
// WM_MENUCHAR to OnMenuMessage (or to OnMeasureMenu, OnDrawMenu and OnMenuChar
// one by one), which draw the images.
#include <pmutils/export.h>
#include <windows.h>
#include <commctrl.h>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<UINT, int> > CMenuImageTable;  // (command id, image index)

class PMUTILS_API CMenuPainter {
public:
    CMenuPainter();
    virtual ~CMenuPainter();
    // Adds the images of a strip (cx wide, cy high each; COLOR_BTNFACE pixels are
    // transparent). The caller keeps and deletes the bitmap.
    bool AddBitmap(HBITMAP strip, int cx, int cy);
    void AddTranslateTable(const CMenuImageTable& table);
    void ResetTranslationTable();
    // Marks the items (also in submenus) whose command has an image.
    void AddImagesToMenu(HMENU menu);
    void RemoveImagesFromMenu(HMENU menu);
    // The image index of a command, -1 when none.
    int GetImageIndex(UINT command) const;
    HIMAGELIST GetImageList() const { return m_images; }

    // TRUE when the message was about one of the painter's menu images.
    BOOL OnMeasureMenu(WPARAM wParam, LPARAM lParam);
    BOOL OnDrawMenu(WPARAM wParam, LPARAM lParam);
    // The answer to WM_MENUCHAR: the item whose "&" mnemonic is the character
    // (MNC_EXECUTE), or 0 (the system's handling).
    LRESULT OnMenuChar(WPARAM wParam, LPARAM lParam);
    // WM_MEASUREITEM, WM_DRAWITEM or WM_MENUCHAR handed to the one of the three
    // above that answers it; 0 for any other message.
    LRESULT OnMenuMessage(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    CMenuPainter(const CMenuPainter&) = delete;
    HIMAGELIST m_images;
    int m_cx, m_cy;
    CMenuImageTable* m_table;
};

// Inserts a text item (an empty caption or "-" makes a separator) at a position
// (-1: at the end). Returns TRUE on success.
PMUTILS_API BOOL InsertMenuItemA(HMENU menu, UINT command, const std::string& caption, int position);
