#pragma once
// The sample alert of the General page and of a skin preview.
#include <windows.h>
#include <pelmora.h>

// Shows the sample alert over the owner; false (and a log line) when the alert
// manager is missing or refuses it.
bool ShowPreviewAlert(HWND owner, IAlertManager* alerts, ITranslator* translator);
