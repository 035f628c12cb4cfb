#pragma once
// The window of a popup panel: its settings, frame geometry, mouse modes,
// hover timer, colour-keyed and per-pixel drawing, and commands.
#include "PopupPanel.h"
#include <pmutils/Config.h>
#include <pmutils/Menu.h>
#include <pmutils/Window.h>
#include <cstdint>
#include <memory>
#include <vector>
#include "MainWndCallbacks.h"
#include "PanelWrapper.h"
#include "PopupGeometry.h"
#include "ServicePtr.h"
#include "SkinPtr.h"

// The settings of one popup, kept in the "settings" child of its element.
class CPopupSettings : public CConfig {
public:
    enum {
        kX = 0,
        kY = 1,
        kWidth = 2,   // -1: never placed
        kHeight = 3,
        kAlpha = 4,
        kBoostAlpha = 5,
        kBackground = 6,
        kBoostBackground = 7,
        kAlwaysOnTop = 8,
        kClickThrough = 9
    };
    CPopupSettings();
    bool Flag(int id) const { return GetInt(id) != 0; }
};

// What the mouse modes and the settings dialog may ask of the window.
class CModeCallback {
public:
    virtual HWND GetHwnd() = 0;
    virtual void Redraw() = 0;

protected:
    ~CModeCallback() {}
};

namespace popuppanel {

// The hover timer of a popup window and its period.
const UINT_PTR kHoverTimer = 1;
const UINT kHoverPeriod = 100;
// The colour key of the colour-keyed drawing.
const COLORREF kColourKey = RGB(255, 0, 255);

// A drag of the popup window: move, resize by a corner, resize by a side.
class CMode {
public:
    explicit CMode(CModeCallback* callback) : m_callback(callback) {}
    virtual ~CMode() {}
    virtual HCURSOR GetCursor() = 0;
    virtual void OnMouseMove() = 0;
    virtual bool Start(POINT client) = 0;
    virtual void End() {}

protected:
    CModeCallback* m_callback;
};
typedef std::shared_ptr<CMode> CModePtr;

class CDragMode : public CMode {
public:
    using CMode::CMode;
    HCURSOR GetCursor() override { return LoadCursor(nullptr, IDC_ARROW); }
    void OnMouseMove() override;
    bool Start(POINT client) override
    {
        m_offset = client;
        return true;
    }

private:
    POINT m_offset = {0, 0};
};

class CDragCornerMode : public CMode {
public:
    // fixed: client coordinates of the corner that stays.
    CDragCornerMode(CModeCallback* callback, POINT fixed, LPCSTR cursor);
    HCURSOR GetCursor() override { return LoadCursor(nullptr, m_cursor); }
    void OnMouseMove() override;
    bool Start(POINT) override { return true; }

protected:
    // Sets the window to span the fixed corner and the point (screen coordinates).
    void SpanTo(POINT point);
    POINT m_fixed;
    LPCSTR m_cursor;
};

class CDragSideMode : public CDragCornerMode {
public:
    CDragSideMode(CModeCallback* callback, POINT fixed, POINT moving, bool vertical);
    HCURSOR GetCursor() override { return LoadCursor(nullptr, m_vertical ? IDC_SIZENS : IDC_SIZEWE); }
    void OnMouseMove() override;

private:
    POINT m_moving;
    bool m_vertical;
};

// Whether Alt is held now (the keyboard's state); tests may answer instead.
typedef bool (*AltStateFunction)();
AltStateFunction SetAltStateFunction(AltStateFunction function);
bool IsAltHeld();

// The rectangle at an address handed over in a message, when this process can
// read it there (a null or unreadable address gives false).
bool ReadRect(LPARAM address, RECT& rect);

// The rectangle of the monitor nearest to a window rectangle.
RECT MonitorRectOf(const RECT& window);

// A premultiplied 32-bit picture (top-down rows of BGRA).
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * width + x] : 0;
    }
};

}  // namespace popuppanel

class CPopupPanel::Impl : public KWindow,
                          public CMenuPainter,
                          public CModeCallback,
                          public pm::CCommandTargetImplBase<CPopupPanel::Impl> {
public:
    // panelSettings: the popup's own element, whose "settings" child holds its settings.
    Impl(CPopupPanel* owner, IPelmora* pelmora, IXmlNode* panelSettings, int cookie);
    ~Impl() override;

    bool CreateWindowFrame();
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // CModeCallback
    HWND GetHwnd() override { return m_hWnd; }
    void Redraw() override;

    void SetOwner(CPopupCallback* callback, CPanelsManager* manager)
    {
        m_callback = callback;
        m_manager = manager;
    }
    HRESULT LoadPanel(IXmlNode* settingsRoot, IXmlNode* panelElement);
    void RestoreWindowRect();
    void SaveWindowRect();
    void SetLayeredAlpha(int alpha);
    void RenderToBitmap();
    void UpdateLayered();
    void PositionPanelWindow();
    void EnsureOnMonitor();
    void UpdateHoverState();
    void Invalidate(HWND window, const RECT* rect);
    void DrawBackground(IGraphics* graphics, const RECT* rect);
    void SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag);
    void ShowContextMenu();
    void ShowSettingsDialog();

    // Frame geometry in client coordinates.
    popupgeo::Frame GetFrame() const;
    // The content area; length and thickness of the bars in the out-parameters.
    RECT GetClientArea(int* length = nullptr, int* thick = nullptr);
    RECT GetGripRect();
    RECT GetPanelRect();
    bool IsAwayFromScreenTop();
    bool IsNearScreenRight();
    // What a press at the point starts (none when nothing).
    popuppanel::CModePtr HitTest(POINT client);
    int HitTestZone(POINT client);

    // State, for the main window and tests.
    CPopupSettings& Settings() { return m_settings; }
    const CPanelWrapperPtr& GetHosted() const { return m_hosted; }
    void ReleaseHosted()
    {
        CPanelWrapperPtr hosted;
        hosted.swap(m_hosted);
    }
    bool IsOffScreen() const { return m_offScreen; }
    bool IsNear() const { return m_near; }
    bool IsInside() const { return m_inside; }
    bool IsAlphaBoosted() const { return m_alphaBoosted; }
    bool IsDragging() const { return m_mode != nullptr; }
    int GetCookie() const { return m_cookie; }
    int EffectiveAlpha() const;
    // How often the popup was drawn again as a whole.
    int GetRedrawCount() const { return m_redraws; }
    // The last off-screen picture.
    const popuppanel::Picture& GetPicture() const { return m_picture; }
    IPelmora* GetPelmora() const { return m_pelmora.Get(); }

    // Commands.
    void OnDock();
    void OnPopupProperties();
    void OnPanelProperties();
    void OnUpdatePanelProperties(const pm::CUpdateUIPtr& ui);
    void OnClickThrough();
    void OnUpdateClickThrough(const pm::CUpdateUIPtr& ui);
    void OnClosePopup();

private:
    int Setting(int param) const;
    bool IsLocked() const { return Setting(LOCK_UNDOCKED) != 0; }
    void PaintFrame(HDC dc);
    void DrawGripAndBars(IGraphics* graphics);
    // Paints the panel window and its children into the DC at the offset.
    void PrintPanel(HDC dc, POINT offset);
    bool PtInPanel(POINT& point);
    void ForwardToPanel(UINT msg, WPARAM wParam, POINT point);
    void OnLButtonDown(WPARAM wParam, POINT point);
    void OnLButtonUp(WPARAM wParam, POINT point);
    void OnMouseMove(WPARAM wParam, POINT point);
    void EndDrag();

    CPopupPanel* m_owner;
    comkit::ComPtr<IPelmora> m_pelmora;
    pm::CSkinManagerPtr m_skins;
    pm::CCommandManagerPtr m_commands;
    pm::CGlobalSettingsPtr m_globals;
    CPanelsManager* m_manager = nullptr;
    CPopupCallback* m_callback = nullptr;
    CPopupSettings m_settings;
    int m_cookie;
    popuppanel::CModePtr m_mode;
    CPanelWrapperPtr m_hosted;
    bool m_alphaBoosted = false;
    bool m_near = false;
    bool m_backgroundBoosted = false;
    bool m_inside = false;
    bool m_offScreen = false;
    popuppanel::Picture m_picture;
    int m_redraws = 0;
};

// Every popup window object of the process (a changed undocked text colour
// redraws them all).
std::vector<CPopupPanel::Impl*>& PopupWindows();
