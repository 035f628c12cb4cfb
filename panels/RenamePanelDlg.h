#pragma once
// The Rename dialog of a panel's caption.
#include <windows.h>
#include <pelmora.h>
#include <string>

// Runs dialog 250 over owner with the caption in the edit box. true when the
// user chose OK (caption = the text) or "Default" (caption emptied: the
// panel's own caption shows again); false on Cancel.
bool ShowRenamePanelDialog(HWND owner, ITranslator* translator, std::string& caption);
