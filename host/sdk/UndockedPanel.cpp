#include "UndockedPanel.h"

namespace pm {

const char* const kIsUndockedPanelMessage = "PelmoraIsUndockedPanel";

UINT GetIsUndockedPanelMessage() { return RegisterWindowMessageA(kIsUndockedPanelMessage); }

HWND GetUndockedPanelWindow(HWND window)
{
    if (!window) return nullptr;
    HWND w = window;
    while (w && (GetWindowLongA(w, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(w);
        if (!parent) break;
        w = parent;
    }
    if (SendMessageA(w, GetIsUndockedPanelMessage(), 0, 0) != 0) return w;
    return nullptr;
}

void InvalidateControl(HWND window, const RECT* rect, BOOL erase)
{
    // A control without a window has nothing to repaint; InvalidateRect would
    // take a null window for every window on the desktop.
    if (!window) return;
    if (HWND popup = GetUndockedPanelWindow(window))
        SendMessageA(popup, WM_UNDOCKED_INVALIDATE, reinterpret_cast<WPARAM>(window),
                     reinterpret_cast<LPARAM>(rect));
    else
        InvalidateRect(window, rect, erase);
}

int GetDefaultSkinState(HWND window) { return GetUndockedPanelWindow(window) ? 3 : 0; }

}  // namespace pm
