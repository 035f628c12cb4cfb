#pragma once
// The display list of the Appearance page: one entry per display adapter that
// is attached to the desktop, numbered like the bar's MONITOR setting.
#include <windows.h>
#include <string>
#include <vector>

struct CDisplayDevice {
    std::string name;         // device name ("\\.\DISPLAY1")
    std::string description;  // device string
    DWORD state = 0;          // DISPLAY_DEVICE_* state flags
    std::vector<CDisplayDevice> monitors;  // of an adapter, in enumeration order
};

struct CDisplayEntry {
    std::string text;  // "1. <monitor> on <adapter>"
    int number = 0;    // the MONITOR value it stands for
    bool selected = false;
};

// The entries for the adapters: mirroring drivers are skipped, the others are
// numbered from 1 (listed or not), and only those attached to the desktop are
// listed. The entry of MONITOR (or of the primary adapter for -1) is selected.
std::vector<CDisplayEntry> MonitorListEntries(const std::vector<CDisplayDevice>& adapters, int monitorSetting);
// The system's adapters with their monitors.
std::vector<CDisplayDevice> EnumerateDisplayDevices();
// Fills a combo box with the entries, each with its number as item data.
void FillMonitorList(HWND combo, int monitorSetting);
