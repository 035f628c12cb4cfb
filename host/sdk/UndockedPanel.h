#pragma once
// How a control finds out that it lives inside an undocked panel's popup window,
// and how it asks that window to repaint it.
#include <windows.h>

namespace pm {

// Name of the registered message a popup panel window answers with non-zero.
extern const char* const kIsUndockedPanelMessage;
// Repaint request sent to the popup window: wParam = control window, lParam =
// RECT* in the control's client coordinates (null for the whole control).
const UINT WM_UNDOCKED_INVALIDATE = WM_USER + 1;

// The registered message number of "PelmoraIsUndockedPanel".
UINT GetIsUndockedPanelMessage();
// The popup window of the undocked panel that holds the window, or null.
HWND GetUndockedPanelWindow(HWND window);
// Invalidates a control: through its popup window inside an undocked panel,
// otherwise with InvalidateRect (window, rect, erase). A null window does nothing.
void InvalidateControl(HWND window, const RECT* rect, BOOL erase);
// 3 (undocked) inside an undocked panel, else 0 (normal).
int GetDefaultSkinState(HWND window);

}  // namespace pm
