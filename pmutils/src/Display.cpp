// Monitors and small geometry.
#include <pmutils/Display.h>
#include <cmath>

// Answers questions about monitors, the display mode, hover selection, distances and the Windows
// version, each with a direct system query or calculation and no state kept between calls.
// GetScreenRect falls back to the primary monitor for a null handle, and to the primary screen's
// size when the query fails.
RECT GetScreenRect(HMONITOR monitor) {
    if (!monitor) monitor = GetDefaultDisplay();
    MONITORINFO mi;
    mi.cbSize = sizeof mi;
    if (monitor && GetMonitorInfoA(monitor, &mi)) return mi.rcMonitor;
    RECT r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

// The primary monitor has its top left corner at (0, 0) in desktop coordinates.
HMONITOR GetDefaultDisplay() {
    POINT origin = {0, 0};
    return MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY);
}

// Compares the mode in force with the one stored in the registry: 800x600 running over a stored
// 1920x1080 is temporary. Colour depth counts only when one is stored.
bool isTemporaryVideoMode() {
    DEVMODEA current, stored;
    ZeroMemory(&current, sizeof current);
    ZeroMemory(&stored, sizeof stored);
    current.dmSize = stored.dmSize = sizeof(DEVMODEA);
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current)) return false;
    if (!EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &stored)) return false;
    if (!stored.dmPelsWidth || !stored.dmPelsHeight) return false;  // nothing stored
    return current.dmPelsWidth != stored.dmPelsWidth || current.dmPelsHeight != stored.dmPelsHeight ||
           (stored.dmBitsPerPel && current.dmBitsPerPel != stored.dmBitsPerPel);
}

// Refuses while this thread is in a menu or a move or size loop, or while another window has the
// mouse capture.
bool CanChangeHoverSelection(HWND window) {
    GUITHREADINFO gi;
    gi.cbSize = sizeof gi;
    if (GetGUIThreadInfo(GetCurrentThreadId(), &gi)) {
        if (gi.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_INMOVESIZE | GUI_SYSTEMMENUMODE)) return false;
        if (gi.hwndCapture && gi.hwndCapture != window) return false;
    } else {
        HWND capture = GetCapture();
        if (capture && capture != window) return false;
    }
    return true;
}

double DistanceFromSegment(POINT a, POINT b, POINT p) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    // Position of the nearest point along the line, clamped to 0..1 below. For a (0,0), b (10,0),
    // p (13,4) it is 1.3, becomes 1, and the distance is 5. When a equals b it stays 0.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    double x = a.x + t * dx - p.x, y = a.y + t * dy - p.y;
    return std::sqrt(x * x + y * y);
}

static OSVERSIONINFOA Version() {
    OSVERSIONINFOA v;
    // If the version call fails the fields stay zero, and both tests below answer false.
    ZeroMemory(&v, sizeof v);
    v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExA(&v);
#pragma GCC diagnostic pop
    return v;
}

bool isWindows9X() { return Version().dwPlatformId == VER_PLATFORM_WIN32_WINDOWS; }

bool isWindows2K() {
    OSVERSIONINFOA v = Version();
    return v.dwPlatformId == VER_PLATFORM_WIN32_NT && v.dwMajorVersion == 5 && v.dwMinorVersion == 0;
}
