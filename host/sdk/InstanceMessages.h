#pragma once
// Messages to a running instance's main window (WM_COPYDATA).
#include <windows.h>
#include <string>

namespace pm {

// WM_COPYDATA codes understood by the main window.
enum ECopyDataCode : ULONG_PTR {
    CDC_APPLY_SKIN_FILE = 4096,
    CDC_OPEN_FILE = 4097,
    CDC_ACTIVATE = 4098,
    CDC_CHANGE_SKIN = 4099,
    CDC_RUN_SCRIPT = 4100,
};

// Asks the running instance to open a file (code 4097, the zero-terminated ANSI path).
LRESULT SendFileToInstance(HWND window, const std::string& path);
// Asks the running instance to bring its bar forward (code 4098, no data).
LRESULT ActivateRunningInstance(HWND window);

}  // namespace pm
