/*
 * Decides whether an alert may appear, then runs it as a popup that deletes itself. CurrentScene
 * gathers the system state that MayShow judges; Show does not test this itself, so its caller
 * must. Show creates the window and reveals it, and from then on messages drive it, with timers
 * and mouse input changing the flags that Paint reads. The time-out and both clicks lead to Close,
 * whose DestroyWindow brings on OnFinalMessage and the deletion.
 */
#include "AlertWindow.h"
#include <pmutils/Display.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <algorithm>
#include "PaintBuffer.h"
#include "SkinQuery.h"

namespace {

const char kClassName[] = "class CAlertWindow";

using skin::ElementOf;

}  // namespace

// ---------------------------------------------------------------- rules

namespace alerts {

POINT Position(int screenWidth, int workAreaBottom, int width, int height, int margin)
{
    // On a screen 1920 wide with the work area ending at 1040, a 300 by 100 alert with margin 10
    // goes to x = 1920 - 300 - 10 = 1610 and y = 1040 - 100 - 10 = 930.
    return POINT{screenWidth - width - margin, workAreaBottom - height - margin};
}

bool IsShellDesktop(HWND window)
{
    if (!window || window == GetDesktopWindow() || window == GetShellWindow()) return true;
    char name[32] = {0};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "Progman") == 0 || lstrcmpiA(name, "WorkerW") == 0;
}

bool MayShow(const Scene& s)
{
    if (!s.hasAlert || s.temporaryVideoMode) return false;
    // Sizes are compared, not positions. On a 1920 by 1080 screen a window from -8,-8 to 1928,1048
    // measures 1936 by 1056 and is not full screen, as its height falls short.
    const bool fullScreen = !s.foregroundIsDesktop && s.foreground.right - s.foreground.left >= s.screen.cx &&
                            s.foreground.bottom - s.foreground.top >= s.screen.cy;
    return !fullScreen || s.allowInFullScreen;
}

Scene CurrentScene(IGlobalSettings* settings, bool hasAlert)
{
    Scene s;
    s.hasAlert = hasAlert;
    s.temporaryVideoMode = isTemporaryVideoMode();
    HWND front = GetForegroundWindow();
    s.foregroundIsDesktop = IsShellDesktop(front);
    if (front) GetWindowRect(front, &s.foreground);
    s.screen = SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    INT allow = 0;
    if (settings && FAILED(settings->GetInt(ALERT_IN_FULLSCREEN, &allow))) allow = 0;
    s.allowInFullScreen = allow != 0;
    return s;
}

}  // namespace alerts

// ---------------------------------------------------------------- window

CAlertWindow::CAlertWindow(IGlobalSettings* settings, ISkinManager* skins, IAlert* alert)
    : m_settings(settings), m_skins(skins), m_alert(alert)
{
    m_width = Setting(ALERT_WIDTH);
    m_height = Setting(ALERT_HEIGHT);
}

CAlertWindow::~CAlertWindow() {}

int CAlertWindow::Setting(EGlobalParam param) const
{
    INT v = 0;
    // A missing or unreadable setting becomes 0, which the callers take as no margin, no animation
    // and no flashing.
    if (!m_settings || FAILED(m_settings->GetInt(param, &v))) return 0;
    return v;
}

HWND CAlertWindow::Show(HWND owner, IGlobalSettings* settings, ISkinManager* skins, IAlert* alert)
{
    static bool registered = false;
    if (!registered)
        registered = KWindow::RegisterWindowClass(kClassName, CS_GLOBALCLASS, KWindowClass<CAlertWindow>::WndProc,
                                                  LoadCursor(nullptr, IDC_HAND)) != 0;
    CAlertWindow* w = new CAlertWindow(settings, skins, alert);
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const POINT at = alerts::Position(GetSystemMetrics(SM_CXSCREEN), work.bottom, w->m_width, w->m_height,
                                      w->Setting(ALERT_MARGIN));
    HWND window = w->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, "", WS_POPUP, at.x, at.y, w->m_width,
                              w->m_height, owner, nullptr);
    if (!window) {
        PMLOG << "The alert window could not be created: " << GetLastError() << std::endl;
        delete w;
        return nullptr;
    }
    // Until this is set OnFinalMessage leaves the object alone, so after a failed creation only
    // the branch above deletes it.
    w->m_ownsItself = true;
    const int animation = w->Setting(ALERT_ANIMATION);
    const DWORD speed = DWORD(std::max(0, w->Setting(ALERT_ANIMATION_SPEED)));
    // Stays FALSE for animation values other than 1 and 2, and otherwise takes the animation's
    // result, so a failed animation still falls back to plain showing.
    BOOL shown = FALSE;
    if (animation == 1)
        shown = AnimateWindowSeam(window, speed, AW_SLIDE | AW_VER_NEGATIVE);
    else if (animation == 2)
        shown = AnimateWindowSeam(window, speed, AW_BLEND | AW_VER_NEGATIVE);
    // Shown without taking the focus from what the user is typing into.
    if (!shown && IsWindow(window)) ::ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

void CAlertWindow::Close()
{
    // Tests m_closed and not m_alive, because the click handlers clear m_alive before they call
    // here.
    if (m_closed) return;
    m_closed = true;
    m_alive = false;
    const int animation = Setting(ALERT_ANIMATION);
    const DWORD speed = DWORD(std::max(0, Setting(ALERT_ANIMATION_SPEED)));
    // Kept in a local because the object, and m_hWnd with it, may be gone once the window is
    // destroyed.
    HWND window = m_hWnd;
    if (animation == 1)
        AnimateWindowSeam(window, speed, AW_SLIDE | AW_HIDE | AW_VER_POSITIVE);
    else if (animation == 2)
        AnimateWindowSeam(window, speed, AW_BLEND | AW_HIDE | AW_VER_POSITIVE);
    // The end of the window deletes this object.
    if (IsWindow(window)) DestroyWindow(window);
}

void CAlertWindow::Paint(HDC dc)
{
    RECT all = {0, 0, m_width, m_height};
    CPaintBuffer buffer(m_width, m_height);
    if (!buffer.IsValid()) return;
    IGraphics* g = buffer.Graphics();
    auto back = ElementOf(m_skins.Get(), seAlert, m_hover ? Hover : Normal);
    if (back) back->DrawRect(g, &all, nullptr, 0);
    SIZE icon = {0, 0};
    INT item = seLast;
    if (m_alert && SUCCEEDED(m_alert->GetIcon(&item))) {
        if (auto e = ElementOf(m_skins.Get(), item, Normal)) {
            // The size is read even while the icon is blinked off, so the text stays put. An icon
            // 32 high spans 10 to 42 and the text starts at 52; without an icon it starts at 20.
            if (FAILED(e->GetImageSize(&icon))) icon = SIZE{0, 0};
            RECT r = {10, 10, 10 + icon.cx, 10 + icon.cy};
            if (m_flash && icon.cx > 0 && icon.cy > 0) e->Fill(g, &r, &r);
        }
    }
    comkit::Bstr text;
    if (back && m_alert && SUCCEEDED(m_alert->GetText(text.Out()))) {
        RECT r = {0, icon.cy + 20, m_width, m_height};
        back->DrawMultilineText(g, &r, text, FALSE);
    }
    buffer.CopyTo(dc, all);
}

LRESULT CAlertWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        // The setting is in seconds and the timer in milliseconds, so 5 gives 5000. A negative
        // value is raised to 0 first, as it would turn into a huge unsigned interval.
        SetTimer(m_hWnd, kDurationTimer, UINT(std::max(0, Setting(ALERT_DURATION))) * 1000, nullptr);
        if (Setting(ALERT_FLASH) != 0) SetTimer(m_hWnd, kFlashTimer, 1000, nullptr);
        return 0;
    case WM_DESTROY:
        KillTimer(m_hWnd, kDurationTimer);
        KillTimer(m_hWnd, kFlashTimer);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        PaintWindow(m_hWnd, [this](HDC dc, const RECT&) { Paint(dc); });
        return 0;
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kDurationTimer) {
            if (m_alive) Close();
        } else if (wParam == kFlashTimer) {
            m_flash = !m_flash;
            InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        return 0;
    case WM_MOUSEMOVE:
        // Only the first move after entering asks for tracking and a repaint; WM_MOUSELEAVE clears
        // m_hover, so the next entry does it again.
        if (!m_hover) {
            TRACKMOUSEEVENT t = {sizeof t, TME_HOVER | TME_LEAVE, m_hWnd, HOVER_DEFAULT};
            TrackMouseEvent(&t);
            m_hover = true;
            InvalidateRect(m_hWnd, nullptr, FALSE);
        }
        return 0;
    case WM_MOUSEHOVER: {
        TRACKMOUSEEVENT t = {sizeof t, TME_HOVER | TME_LEAVE, m_hWnd, HOVER_DEFAULT};
        TrackMouseEvent(&t);
        return 0;
    }
    case WM_MOUSELEAVE:
        m_hover = false;
        InvalidateRect(m_hWnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
        if (m_alive) {
            // Cleared before OnClick, so a time-out or another click handled during that call does
            // nothing. The handle and a reference to the alert are held in locals because OnClick
            // may end this window and delete this object.
            m_alive = false;
            HWND window = m_hWnd;
            comkit::ComPtr<IAlert> alert = m_alert;
            if (alert) alert->OnClick();
            // OnClick may have closed the owner, and this window with it.
            if (IsWindow(window) && KWindowClass<CAlertWindow>::Find(window) == this) Close();
        }
        return 0;
    case WM_RBUTTONUP:
        if (m_alive) {
            m_alive = false;
            Close();
        }
        return 0;
    }
    return KWindow::WindowProc(msg, wParam, lParam);
}

void CAlertWindow::OnFinalMessage()
{
    if (m_ownsItself) delete this;
}
