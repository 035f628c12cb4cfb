#pragma once
// One alert: a small top-most window in the bottom-right corner of the screen
// with an icon and a text from an IAlert, shown for a number of seconds,
// optionally with a blinking icon. A left click calls the alert's OnClick and
// closes it, a right click just closes it. The window object owns itself: it is
// deleted when its window is gone, whatever closed it.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <pmutils/Window.h>

namespace alerts {

// Where an alert's top-left corner goes: margin pixels left of the screen's right
// edge and margin pixels above the work area's bottom (the task bar).
POINT Position(int screenWidth, int workAreaBottom, int width, int height, int margin);

// What decides whether an alert may be shown now.
struct Scene {
    bool hasAlert = true;
    bool temporaryVideoMode = false;  // another program switched the display mode
    bool foregroundIsDesktop = false; // the shell's desktop (or nothing) is in front
    RECT foreground = {0, 0, 0, 0};   // the foreground window's rectangle
    SIZE screen = {0, 0};
    bool allowInFullScreen = false;   // ALERT_IN_FULLSCREEN
};
// No alert over a film or a game: none while the display mode is temporary or a
// window covering the whole screen is in front (unless the user allows it); the
// desktop itself never counts as such a window.
bool MayShow(const Scene& scene);
// The shell's desktop (or no window at all): what is in front after a click on
// the desktop. It covers the screen but shows no film.
bool IsShellDesktop(HWND window);
// The scene as it is now.
Scene CurrentScene(IGlobalSettings* settings, bool hasAlert);

}  // namespace alerts

class CAlertWindow : public KWindow {
public:
    // Shows an alert owned by the window and answers its window; null when the
    // window could not be made (nothing is left behind then). The object lives
    // until its window closes: KWindowClass<CAlertWindow>::Find(window) reaches it.
    static HWND Show(HWND owner, IGlobalSettings* settings, ISkinManager* skins, IAlert* alert);

    bool IsFlashOn() const { return m_flash; }
    bool IsHovered() const { return m_hover; }
    bool IsClosing() const { return !m_alive; }
    SIZE GetSize() const { return SIZE{m_width, m_height}; }

    static const UINT_PTR kDurationTimer = 1;
    static const UINT_PTR kFlashTimer = 2;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage() override;

private:
    CAlertWindow(IGlobalSettings* settings, ISkinManager* skins, IAlert* alert);
    ~CAlertWindow() override;
    int Setting(EGlobalParam param) const;
    void Paint(HDC dc);
    // Hides the window (animated when so set) and destroys it; runs once.
    void Close();

    comkit::ComPtr<IGlobalSettings> m_settings;
    comkit::ComPtr<ISkinManager> m_skins;
    comkit::ComPtr<IAlert> m_alert;
    int m_width = 0, m_height = 0;
    bool m_flash = true;
    bool m_hover = false;
    bool m_alive = true;    // false once a click or the time-out started closing
    bool m_closed = false;  // Close has run
    bool m_ownsItself = false;  // set once the window exists; its end deletes the object
};
