/*
 * Builds the display choices for a combo box from what Windows reports. FillMonitorList gets the
 * adapters and their monitors from EnumerateDisplayDevices, has MonitorListEntries number, label
 * and select them, and adds the results to the combo. The middle step touches neither the system
 * nor a window, so the same input gives the same entries.
 */
#include "DisplayList.h"

std::vector<CDisplayEntry> MonitorListEntries(const std::vector<CDisplayDevice>& adapters, int monitorSetting)
{
    std::vector<CDisplayEntry> entries;
    int number = 0;
    for (const CDisplayDevice& adapter : adapters) {
        if (adapter.state & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        // Counted before the desktop check, so a detached adapter still uses up a number:
        // attached, mirroring, detached, attached gives the entries 1 and 3.
        ++number;
        // The monitor reached: the first attached one, else the last one.
        std::string monitor;
        for (const CDisplayDevice& m : adapter.monitors) {
            monitor = m.description;
            if (m.state & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
                break;
        }
        if (monitor.empty() && !adapter.monitors.empty())
            monitor = adapter.monitors[0].description;
        if (monitor.empty())
            monitor = "Default Monitor";
        if (!(adapter.state & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
            continue;
        char text[1024];
        // wsprintfA knows nothing of the buffer's size, so both names are cut to 400 characters;
        // the longest text then stays near 820 of the 1024.
        wsprintfA(text, "%d. %s on %s", number, monitor.substr(0, 400).c_str(),
                  adapter.description.substr(0, 400).c_str());
        CDisplayEntry e;
        e.text = text;
        e.number = number;
        // A setting of 0, or one that names a detached adapter, selects nothing.
        e.selected = monitorSetting == number ||
                     (monitorSetting == -1 && (adapter.state & DISPLAY_DEVICE_PRIMARY_DEVICE));
        entries.push_back(e);
    }
    return entries;
}

std::vector<CDisplayDevice> EnumerateDisplayDevices()
{
    std::vector<CDisplayDevice> adapters;
    for (DWORD i = 0;; ++i) {
        DISPLAY_DEVICEA device;
        ZeroMemory(&device, sizeof device);
        // The size must be set before the call, or EnumDisplayDevicesA fails.
        device.cb = sizeof device;  // 424
        if (!EnumDisplayDevicesA(nullptr, i, &device, 0))
            break;
        CDisplayDevice adapter;
        adapter.name = device.DeviceName;
        adapter.description = device.DeviceString;
        adapter.state = device.StateFlags;
        for (DWORD m = 0;; ++m) {
            DISPLAY_DEVICEA monitor;
            ZeroMemory(&monitor, sizeof monitor);
            monitor.cb = sizeof monitor;
            if (!EnumDisplayDevicesA(device.DeviceName, m, &monitor, 0))
                break;
            CDisplayDevice entry;
            entry.name = monitor.DeviceName;
            entry.description = monitor.DeviceString;
            entry.state = monitor.StateFlags;
            adapter.monitors.push_back(entry);
            // MonitorListEntries picks the first attached monitor, so later ones are not needed.
            if (monitor.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP)
                break;
        }
        adapters.push_back(adapter);
    }
    return adapters;
}

void FillMonitorList(HWND combo, int monitorSetting)
{
    for (const CDisplayEntry& e : MonitorListEntries(EnumerateDisplayDevices(), monitorSetting)) {
        // Entries are added to what the combo already holds. A negative index means CB_ERR or
        // CB_ERRSPACE, and that entry is left out.
        const int index = int(SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text.c_str())));
        if (index < 0)
            continue;
        SendMessageA(combo, CB_SETITEMDATA, WPARAM(index), LPARAM(e.number));
        if (e.selected)
            SendMessageA(combo, CB_SETCURSEL, WPARAM(index), 0);
    }
}
