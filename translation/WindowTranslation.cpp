/*
 * Puts translated texts on live menus and dialog windows, and supplies texts for dialogs whose
 * controls are named by strings. Menu items are looked up by their present caption, dialog
 * controls by numeric or symbolic id. For dialogs, the current language's record is asked first
 * and English's fills the gaps, an entry counting only when IsRead says so. Control texts are
 * stored with escapes and unfolded just before use.
 */
#include <windows.h>
#include "WindowTranslation.h"
#include "TranslationManager.h"

#include <sstream>
#include <pmutils/MessageBox.h>

namespace {

const UINT kFirstCommandId = 50000;

// The comparison ignores case because window class names do: Windows reports "Static" and
// "Button". Other classes, such as edit fields, keep their content and are not reported as
// missing.
bool IsTranslatableClass(const char* className)
{
    return lstrcmpiA(className, "STATIC") == 0 || lstrcmpiA(className, "BUTTON") == 0 ||
           lstrcmpiA(className, "VKLINK") == 0;
}

// The record's text of an item, else English's; nullptr when neither has one.
const CWideText* ItemText(const CDialogInfo& record, const CDialogInfo& english, int key)
{
    // An entry that exists but is not read is treated like an absent one, so English can fill it.
    // The returned pointer leads into one of the two records and is valid only as long as that
    // record's map keeps the entry.
    auto it = record.items.find(key);
    if (it != record.items.end() && it->second.IsRead())
        return &it->second;
    it = english.items.find(key);
    if (it != english.items.end() && it->second.IsRead())
        return &it->second;
    return nullptr;
}

void TranslateDialogControl(const CDialogInfo& record, std::ostream& report, const CDialogInfo& english, HWND child)
{
    const int key = GetDlgCtrlID(child);
    if (const CWideText* text = ItemText(record, english, key)) {
        SetWindowTextW(child, UnescapeTextW(text->Get()).c_str());
        return;
    }
    // An OK button without a translation keeps its text and is not reported.
    if (key == IDOK)
        return;
    char className[1024] = "";
    char windowText[1024] = "";
    GetClassNameA(child, className, sizeof className);
    GetWindowTextA(child, windowText, sizeof windowText);
    // An untranslated button gives a line such as "Cannot find: 1005 (Button, Apply)".
    report << "Cannot find: " << key << " (" << className << ", " << windowText << ")\r\n";
}

// Same order of preference as ItemText, but by symbolic id.
const CWideText* SymbolicText(const CDialogInfo& current, const CDialogInfo& english, const std::string& id)
{
    const CWideText* text = current.FindSymbolic(id);
    if (text && text->IsRead())
        return text;
    text = english.FindSymbolic(id);
    if (text && text->IsRead())
        return text;
    return nullptr;
}

}  // namespace

void TranslateMenuItems(CTranslationManager& manager, HMENU menu)
{
    // The count is -1 for an invalid menu handle and 0 for an empty menu; both end here.
    const int count = GetMenuItemCount(menu);
    if (count <= 0)
        return;
    for (int pos = 0; pos < count; ++pos) {
        const UINT id = GetMenuItemID(menu, pos);
        // The item's type is fetched because MIIM_TYPE later writes type and text together;
        // without the old value, flags such as a radio check mark or right alignment would be
        // lost.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_TYPE;
        GetMenuItemInfoA(menu, pos, TRUE, &info);
        char text[1024] = "";
        GetMenuStringA(menu, pos, text, sizeof text, MF_BYPOSITION);

        // GetMenuItemID returns -1 for a popup. As an unsigned number that is 4294967295, so after
        // its sub-items are done the popup also passes the test against 50000 and gets its own
        // caption translated.
        if (id == UINT(-1)) {
            if (HMENU sub = GetSubMenu(menu, pos))
                TranslateMenuItems(manager, sub);
        }
        // Items without text, such as separators, are left alone.
        if (id >= kFirstCommandId && text[0] != '\0') {
            std::wstring caption = manager.TranslateCommand(text);
            MENUITEMINFOW set = {};
            set.cbSize = sizeof set;
            set.fMask = MIIM_TYPE;
            set.fType = info.fType;
            // The structure wants a writable, zero-terminated buffer, so caption must outlive the
            // SetMenuItemInfoW call.
            set.dwTypeData = &caption[0];
            SetMenuItemInfoW(menu, pos, TRUE, &set);
        }
    }
}

std::string TranslateDialogWindow(CTranslationManager& manager, HWND dialog, const std::string& name)
{
    const CDialogInfo& record = manager.GetDialogInfo(name);
    bool found = false;
    const CDialogInfo& english = manager.GetEnglish().GetDialogInfo(name, found);

    // A caption the chosen language leaves empty comes from English; when
    // English lacks the dialog as well, the window keeps its own caption.
    const std::wstring& caption = record.caption.IsRead() || !found ? record.caption.Get() : english.caption.Get();
    if (!caption.empty())
        SetWindowTextW(dialog, caption.c_str());

    std::ostringstream report;
    // Only direct children are visited. Setting a text can run window code, so each step checks
    // that the next window still exists and still belongs to the dialog.
    for (HWND child = GetWindow(dialog, GW_CHILD); child && IsWindow(child) && IsChild(dialog, child);
         child = GetWindow(child, GW_HWNDNEXT)) {
        char className[1024] = "";
        GetClassNameA(child, className, sizeof className);
        if (IsTranslatableClass(className))
            TranslateDialogControl(record, report, english, child);
    }

    // Missing controls are collected in either mode, redundant ones only with the flag set. If the
    // language's record has items 1001 and 1002 but the dialog only 1001, the report ends with
    // "Redundant controls: 1002, ".
    if (manager.reportFlag) {
        std::ostringstream redundant;
        for (const auto& item : record.items)
            if (!GetDlgItem(dialog, item.first))
                redundant << item.first << ", ";
        if (!redundant.str().empty())
            report << "Redundant controls: " << redundant.str() << "\r\n";
        if (!report.str().empty())
            ShowMessageBox(dialog, report.str(), name, MB_ICONINFORMATION);
    }
    return report.str();
}

bool TranslateSymbolicControl(CTranslationManager& manager, const std::string& dialogName,
                              const std::string& symbolicId, std::wstring& text)
{
    const CDialogInfo& current = manager.GetDialogInfo(dialogName);
    bool found = false;
    const CDialogInfo& english = manager.GetEnglish().GetDialogInfo(dialogName, found);
    const CWideText* t = SymbolicText(current, english, symbolicId);
    // The caller's text is written only on success.
    if (!t)
        return false;
    text = UnescapeTextW(t->Get());
    return true;
}

std::wstring DialogCaption(CTranslationManager& manager, const std::string& dialogName)
{
    const CDialogInfo& record = manager.GetDialogInfo(dialogName);
    if (record.caption.IsRead())
        return record.caption.Get();
    // Empty in the chosen language: English's caption, when English has the
    // dialog (never the "ERROR" of a dialog that only English lacks).
    bool found = false;
    const CDialogInfo& english = manager.GetEnglish().GetDialogInfo(dialogName, found);
    return found ? english.caption.Get() : record.caption.Get();
}

std::vector<std::pair<std::string, std::wstring>> SymbolicControlTexts(CTranslationManager& manager,
                                                                      const std::string& dialogName)
{
    std::vector<std::pair<std::string, std::wstring>> texts;
    const CDialogInfo& current = manager.GetDialogInfo(dialogName);
    bool found = false;
    const CDialogInfo& english = manager.GetEnglish().GetDialogInfo(dialogName, found);
    // An id with no read text in either record is left out, so the list can be shorter than
    // English's ids. With English ids a and b and a current record holding only b, the result is
    // English's a, then the current b.
    for (const std::string& id : english.symbolicIds)
        if (const CWideText* t = SymbolicText(current, english, id))
            texts.emplace_back(id, UnescapeTextW(t->Get()));
    return texts;
}
