/*
 * Hosts one panel in a floating layered window and presents that window to the rest of the program
 * as a COM panel. The outer object forwards to an Impl that exists only after Create; LoadPanel
 * then needs a manager from SetOwner, creates the hosted panel, places the window and starts the
 * hover timer. Settings hold the window's place between runs, while popups without a saved place
 * share one cascade point. Commands that can close the popup hold a reference to the outer object,
 * because its destructor deletes the Impl whose method is still running.
 */
#include "PopupPanelImpl.h"
#include <pmutils/Log.h>
#include "BstrConv.h"
#include "CommandMenu.h"
#include "GraphicsPtr.h"
#include "PanelDrag.h"
#include "PanelsManager.h"
#include "PopupSettingsDlg.h"
#include "XmlNodeConfigStore.h"

using namespace popuppanel;

namespace {

// Shared by the popups of the process and moved on only when one without a saved width is placed.
POINT g_cascade = popupgeo::kCascadeStart;

}  // namespace

POINT GetPopupCascadePoint() { return g_cascade; }
void SetPopupCascadePoint(POINT point) { g_cascade = point; }

// ---------------------------------------------------------------- hosting and placement

HRESULT CPopupPanel::Impl::LoadPanel(IXmlNode* settingsRoot, IXmlNode* panelElement)
{
    pm::CXmlNodePtr element(panelElement);
    const std::string className = element ? element.GetAttributeDef("class", "") : std::string();
    if (!m_manager || className.empty()) {
        PMLOG << "PopupPanel: no panel to show" << std::endl;
        return E_FAIL;
    }
    // The popup itself is passed as the panel's parent, so the hosted panel's requests for
    // background and redrawing come to the methods of CPopupPanel below.
    m_hosted = m_manager->CreatePanelEx(m_hWnd, m_pelmora.Get(), static_cast<IPanelParent*>(m_owner), className,
                                        settingsRoot, panelElement);
    if (!m_hosted)
        return E_FAIL;
    comkit::ComPtr<IPanelConfig> config;
    // Attach takes over the reference that GetConfig returned, so it is released at the end of
    // this function.
    config.Attach(m_hosted->GetConfig());
    if (config)
        config->SetUndocked(VARIANT_TRUE);
    // Set before the window is placed and shown, so that messages sent during placement already
    // find the right drawing mode.
    m_offScreen = m_hosted->SupportsOffScreen();
    RestoreWindowRect();
    PositionPanelWindow();
    SetTimer(m_hWnd, kHoverTimer, kHoverPeriod, nullptr);
    // An off-screen panel has its own window hidden and is shown as a bitmap through the layered
    // window. Other panels keep their window, and the opacity setting is applied to the popup as a
    // whole.
    if (m_offScreen) {
        if (HWND panel = m_hosted->GetHwnd())
            ShowWindow(panel, SW_HIDE);
        RenderToBitmap();
        UpdateLayered();
    } else {
        SetLayeredAlpha(m_settings.GetInt(CPopupSettings::kAlpha));
    }
    return S_OK;
}

void CPopupPanel::Impl::RestoreWindowRect()
{
    RECT r;
    // A width of -1 marks a popup that was never placed. Otherwise the saved position and size are
    // turned into edges: x 50 with width 300 gives a right edge of 350.
    if (m_settings.GetInt(CPopupSettings::kWidth) != -1) {
        const int x = m_settings.GetInt(CPopupSettings::kX), y = m_settings.GetInt(CPopupSettings::kY);
        r = RECT{x, y, x + m_settings.GetInt(CPopupSettings::kWidth), y + m_settings.GetInt(CPopupSettings::kHeight)};
    } else {
        // The size used when the panel offers none. A panel with IPerfmonTicket gives its minimal
        // size; others are asked for the height that fits a width of 100.
        SIZE panel = {100, 100};
        IPerfmonTicket* ticket = nullptr;
        IPanel* hosted = m_hosted ? m_hosted->GetPanel() : nullptr;
        if (hosted && SUCCEEDED(hosted->QueryInterface(__uuidof(IPerfmonTicket), reinterpret_cast<void**>(&ticket))) &&
            ticket) {
            // A separate variable keeps the 100 by 100 default intact if GetMinimalSize fails.
            SIZE s = {0, 0};
            if (SUCCEEDED(ticket->GetMinimalSize(&s)))
                panel = s;
            ticket->Release();
        } else if (m_hosted) {
            panel.cy = m_hosted->GetFitHeight(100);
        }
        const popupgeo::Frame frame = GetFrame();
        const SIZE size = popupgeo::FirstSize(panel, frame.thick, frame.grip.cy);
        // With a 112 by 122 popup at (100, 100), the next one starts at (156, 222), unless that is
        // too close to the primary screen's right or bottom edge.
        const popupgeo::Placement placed = popupgeo::PlaceAtCascade(
            g_cascade, size, SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
        r = placed.rect;
        g_cascade = placed.next;
    }
    // Saved sizes pass through here as well, so a zero or negative one still gives a usable
    // window.
    r = popupgeo::AtLeastMinimum(r);
    SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    SaveWindowRect();
    // A popup saved on a monitor that is gone comes back onto the nearest one.
    EnsureOnMonitor();
}

void CPopupPanel::Impl::SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag)
{
    pm::CXmlBuilderPtr item(panelItem);
    pm::CXmlBuilderPtr settings = item ? item.AddChild("settings") : pm::CXmlBuilderPtr();
    if (settings) {
        KXmlNodeConfigStore store(settings);
        m_settings.SaveConfig(store, !flag);
    }
    // Runs even when the "settings" child could not be made, so the panel's own data does not
    // depend on it.
    if (m_hosted)
        m_hosted->Save(panelItem, settingsRoot, flag);
}

// ---------------------------------------------------------------- menu and commands

void CPopupPanel::Impl::ShowContextMenu()
{
    if (!m_hosted)
        return;
    POINT screen;
    GetCursorPos(&screen);
    // The menu is shown at screen coordinates, but the panel is asked with a point in its own
    // client area. For a panel without a window the point stays in screen coordinates.
    POINT inPanel = screen;
    if (HWND panel = m_hosted->GetHwnd())
        ScreenToClient(panel, &inPanel);
    HMENU menu = m_hosted->GetContextMenu(inPanel);
    ICommandTarget* panelTarget = m_hosted->GetCommandTarget();
    CCommandMenu request;
    request.owner = m_hWnd;
    request.point = screen;
    request.names.push_back("popup");
    request.manager = m_commands.get();
    ITranslator* translator = nullptr;
    if (m_pelmora)
        m_pelmora->GetTranslator(&translator);
    request.translator = translator;
    request.painter = this;
    request.groupTarget = static_cast<ICommandTarget*>(m_owner);
    request.panelTarget = panelTarget;
    // The popup may be closed by the chosen command: it stays alive until the end.
    comkit::ComPtr<IPanel> keep(static_cast<IPanel*>(m_owner));
    if (m_commands)
        ShowCommandMenu(request, menu);
    else
        DestroyMenu(menu);
    // Released only after the menu call, since the request was given these pointers.
    if (panelTarget)
        panelTarget->Release();
    if (translator)
        translator->Release();
}

void CPopupPanel::Impl::OnDock()
{
    if (!m_hosted || !m_callback)
        return;
    // This function owns the block and frees it whether or not the bar accepts the panel, so
    // DockPanel must not free it.
    HGLOBAL block = CreatePanelDragData(*m_hosted);
    if (!block) {
        PMLOG << "PopupPanel: the panel cannot be described, it stays undocked" << std::endl;
        return;
    }
    const bool docked = m_callback->DockPanel(block);
    GlobalFree(block);
    if (!docked) {
        PMLOG << "PopupPanel: the bar could not take the panel back, it stays undocked" << std::endl;
        return;
    }
    // The popup is removed only after the bar has taken the panel, so a failed docking does not
    // lose it. RemovePopup may drop the last other reference, hence the one held here.
    comkit::ComPtr<IPanel> keep(static_cast<IPanel*>(m_owner));
    m_callback->RemovePopup(m_cookie);
}

void CPopupPanel::Impl::OnPopupProperties()
{
    ShowSettingsDialog();
}

void CPopupPanel::Impl::ShowSettingsDialog()
{
    comkit::ComPtr<IPanel> keep(static_cast<IPanel*>(m_owner));
    ShowPopupSettingsDialog(m_hWnd, m_pelmora.Get(), m_settings, this);
    // The popup can be closed while the dialog is open; the object is kept alive by the reference
    // above, but its window may be gone.
    if (!m_hWnd)
        return;
    // The dialog may have changed the always-on-top setting, which takes effect only when the
    // window's place in the z-order is set again.
    SetWindowPos(m_hWnd, m_settings.Flag(CPopupSettings::kAlwaysOnTop) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    if (m_pelmora)
        m_pelmora->SaveConfiguration();
    Redraw();
}

void CPopupPanel::Impl::OnPanelProperties()
{
    if (!m_hosted)
        return;
    comkit::ComPtr<IPanel> keep(static_cast<IPanel*>(m_owner));
    m_hosted->ShowProperties(m_hWnd);
    // The window rectangle goes into the settings first, so that the configuration saved next
    // contains it.
    SaveWindowRect();
    if (m_pelmora)
        m_pelmora->SaveConfiguration();
}

void CPopupPanel::Impl::OnUpdatePanelProperties(const pm::CUpdateUIPtr& ui)
{
    if (ui)
        ui.SetEnabled(m_hosted && m_hosted->HasProperties());
}

void CPopupPanel::Impl::OnClickThrough()
{
    // Only the setting is flipped here; OnUpdateClickThrough reads the same value for the check
    // mark.
    m_settings.SetInt(CPopupSettings::kClickThrough, m_settings.Flag(CPopupSettings::kClickThrough) ? 0 : 1);
}

void CPopupPanel::Impl::OnUpdateClickThrough(const pm::CUpdateUIPtr& ui)
{
    if (!ui)
        return;
    ui.SetEnabled(true);
    ui.SetChecked(m_settings.Flag(CPopupSettings::kClickThrough));
}

void CPopupPanel::Impl::OnClosePopup()
{
    if (!m_callback)
        return;
    comkit::ComPtr<IPanel> keep(static_cast<IPanel*>(m_owner));
    m_callback->RemovePopup(m_cookie);
}

// ---------------------------------------------------------------- the COM object

CPopupPanel::CPopupPanel() {}

CPopupPanel::~CPopupPanel()
{
    delete m_impl;
}

STDMETHODIMP CPopupPanel::Create(INT, IPelmora* pelmora, IPanelParent*, IPanelConfig*, ICanvas*, IXmlNode*,
                                 IXmlNode*, IXmlNode*, IXmlNode* panelSettings, INT cookie)
{
    // A repeated Create starts afresh with a new Impl; on the first call the pointer is null and
    // the delete does nothing.
    delete m_impl;
    m_impl = new Impl(this, pelmora, panelSettings, cookie);
    // SetOwner may have been called before there was an Impl, so the stored callback and manager
    // are handed on now.
    m_impl->SetOwner(m_callback, m_manager);
    if (!m_impl->CreateWindowFrame()) {
        PMLOG << "PopupPanel: the window cannot be created" << std::endl;
        return E_FAIL;
    }
    return S_OK;
}

STDMETHODIMP CPopupPanel::Close()
{
    if (!m_impl)
        return S_OK;
    // The Impl itself stays until the destructor or the next Create, so calls arriving after Close
    // still find a valid object.
    if (m_impl->m_hWnd && IsWindow(m_impl->m_hWnd))
        DestroyWindow(m_impl->m_hWnd);
    // Its last holder closes the hosted panel.
    m_impl->ReleaseHosted();
    return S_OK;
}

STDMETHODIMP CPopupPanel::Save(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot)
{
    return SaveEx(panelItem, settingsRoot, false);
}

STDMETHODIMP CPopupPanel::Tick(BOOL minute, BOOL*)
{
    if (m_impl && m_impl->GetHosted())
        m_impl->GetHosted()->Tick(minute == VARIANT_TRUE);
    return S_OK;
}

STDMETHODIMP CPopupPanel::GetHwnd(wireHWND* hwnd)
{
    if (!hwnd)
        return E_POINTER;
    *hwnd = reinterpret_cast<wireHWND>(m_impl ? m_impl->m_hWnd : nullptr);
    return S_OK;
}

STDMETHODIMP CPopupPanel::GetFitHeight(INT, INT*)
{
    return S_OK;
}

STDMETHODIMP CPopupPanel::SettingsChanged(INT flags)
{
    if (!m_impl)
        return S_OK;
    if (flags & SC_POPUPS)
        m_impl->Redraw();
    // The panel gets the flags unfiltered, including those that made the popup redraw.
    if (m_impl->GetHosted())
        m_impl->GetHosted()->SettingsChanged(flags);
    return S_OK;
}

STDMETHODIMP CPopupPanel::OnPanelEvent(INT, INT)
{
    return S_OK;
}

STDMETHODIMP CPopupPanel::ActivatePanel(INT) { return S_OK; }
STDMETHODIMP CPopupPanel::SetCaption(INT, BSTR) { return S_OK; }
STDMETHODIMP CPopupPanel::ArrangePanels() { return S_OK; }

STDMETHODIMP CPopupPanel::DrawBackground(IGraphics* graphics, INT, RECT* rect)
{
    if (m_impl)
        m_impl->DrawBackground(graphics, rect);
    return S_OK;
}

STDMETHODIMP CPopupPanel::DrawPanelBackground(IGraphics* graphics, INT cookie)
{
    return DrawBackground(graphics, cookie, nullptr);
}

STDMETHODIMP CPopupPanel::DrawControlBackground(IGraphics* graphics, INT cookie, INT hwndControl)
{
    HWND panel = m_impl && m_impl->GetHosted() ? m_impl->GetHosted()->GetHwnd() : nullptr;
    // The handle arrives as an INT and is widened with its sign, which is how Windows extends
    // 32-bit handle values to 64 bits.
    HWND control = reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndControl));
    RECT rect;
    if (!panel || !GetWindowRect(control, &rect))
        return S_OK;
    // Mapping two points converts both corners of the rectangle from screen to panel coordinates.
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&rect), 2);
    Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics);
    // The origin is shifted so that the control gets the part of the background it covers: for a
    // control at (30, 40) in the panel, the panel's point (30, 40) lands on the control's (0, 0).
    // The opposite shift afterwards gives the caller its origin back.
    if (g)
        g->TranslateTransform(static_cast<Gdiplus::REAL>(-rect.left), static_cast<Gdiplus::REAL>(-rect.top));
    DrawBackground(graphics, cookie, &rect);
    if (g)
        g->TranslateTransform(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top));
    return S_OK;
}

STDMETHODIMP CPopupPanel::InvalidatePanel(INT, RECT*, BOOL)
{
    if (m_impl)
        m_impl->Redraw();
    return S_OK;
}

STDMETHODIMP CPopupPanel::SetOwner(CPopupCallback* callback, CPanelsManager* manager)
{
    m_callback = callback;
    m_manager = manager;
    // Stored in the outer object and passed to an existing Impl, so SetOwner works before or after
    // Create.
    if (m_impl)
        m_impl->SetOwner(callback, manager);
    return S_OK;
}

STDMETHODIMP CPopupPanel::LoadPanel(IXmlNode* settingsRoot, IXmlNode* panelElement)
{
    return m_impl ? m_impl->LoadPanel(settingsRoot, panelElement) : E_FAIL;
}

STDMETHODIMP CPopupPanel::SaveEx(IXmlBuilder* panelItem, IXmlBuilder* settingsRoot, bool flag)
{
    if (m_impl)
        m_impl->SaveEx(panelItem, settingsRoot, flag);
    return S_OK;
}

pm::CCommandTargetBase* CPopupPanel::GetCommandTarget()
{
    // No reference is added and the result is null before Create; the pointer is valid only as
    // long as the Impl, so it must not be kept past a new Create or the popup's end.
    return m_impl;
}

HRESULT CreatePopupPanel(IPanel** panel)
{
    // E_POINTER without an out parameter; *panel cleared on failure.
    return comkit::CreateInstance<CPopupPanel>(panel);
}
