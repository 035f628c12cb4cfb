#pragma once
// Translation of menus, dialogs and single controls through a translations
// manager; the translator object's methods are built on these.
#include <windows.h>
#include <string>
#include <vector>

class CTranslationManager;

// Replaces the text of every command item (id 50000 and up, and every popup)
// with its translated caption; popups are translated first.
void TranslateMenuItems(CTranslationManager& manager, HMENU menu);

// Sets the dialog's caption and the texts of its "STATIC", "BUTTON" and
// "VKLINK" children by control id. With the manager's report flag set, missing
// and redundant controls are shown in a message box captioned with the name.
// Returns the report text (empty when nothing is missing).
std::string TranslateDialogWindow(CTranslationManager& manager, HWND dialog, const std::string& name);

// The text of a named (symbolic) control of a dialog: the current language's,
// else English's, with escapes unfolded. False when neither has it.
bool TranslateSymbolicControl(CTranslationManager& manager, const std::string& dialogName,
                              const std::string& symbolicId, std::wstring& text);

// The dialog's caption: the current language's, else English's, "ERROR" when
// no language has the dialog.
std::wstring DialogCaption(CTranslationManager& manager, const std::string& dialogName);

// The texts of every symbolic control of English's record of the dialog, in
// English's order: (symbolic id, text with escapes unfolded).
std::vector<std::pair<std::string, std::wstring>> SymbolicControlTexts(CTranslationManager& manager,
                                                                      const std::string& dialogName);
