#pragma once
// Small helpers over the controls of the options pages.
#include <windows.h>
#include <string>
#include "ServicePtr.h"

class CPropCallback;

namespace options {

bool IsChecked(HWND page, int id);
void SetChecked(HWND page, int id, bool checked);
// The checked one of the radio buttons first..last, 0 when none is.
int CheckedRadio(HWND page, int first, int last);
void CheckRadio(HWND page, int first, int last, int id);
// A track bar's range, page size and position.
void SetupTrackBar(HWND page, int id, int min, int max, int pageSize, int position);
int TrackBarPos(HWND page, int id);
// The animation choices (messages 136, 137, 138) with one selected.
void FillAnimationCombo(HWND page, int id, const pm::CTranslatorPtr& translator, int selection);
int ComboSelection(HWND page, int id);
// The item data of the combo box's selection; def without one.
LPARAM ComboSelectionData(HWND page, int id, LPARAM def);
int AddComboEntry(HWND page, int id, const std::string& text, LPARAM data);
// Tells the sheet that the page has changes to apply.
void MarkChanged(HWND page);
// Tells the main window which settings changed (EPanelNotification bits) and
// has it repaint; nothing without a callback.
void NotifyChanged(CPropCallback* callback, int changes);
// The end of a page's apply: its texts translated again, no error for the sheet.
LONG_PTR ApplyDone(HWND page, const pm::CTranslatorPtr& translator, const char* dialogName);
// A page's title: the translated caption of its dialog (the fallback without a translator).
std::string PageTitle(const pm::CTranslatorPtr& translator, const char* dialogName, const char* fallback);
// The sheet's notification that OK or Apply was pressed.
bool IsApplyNotification(LPARAM notification);
// Answers a property-sheet notification from a dialog procedure.
INT_PTR Answer(HWND page, LONG_PTR result);

// The page record of an options page: size 48, with its title and template.
PROPSHEETPAGEA MakePage(int templateId, const std::string& title, DLGPROC proc, void* object);
// Runs a modal sheet of the pages (header size 52, start page 0).
INT_PTR RunPropertySheet(HWND parent, const std::string& caption, const PROPSHEETPAGEA* const* pages, int count);

}  // namespace options
