/*
 * Runs the program's bar window: it creates the window and its start and scroll controls, lays
 * them out around the root panel, paints the skin and writes the settings file. Init comes first,
 * storing the managers, registering the command target and making the control objects; Create then
 * makes the window, and WM_CREATE gives those controls their own windows. After that WindowProc
 * drives the work: size messages lead to ArrangePanels, timers to OnTimer, and clicks and menus to
 * the command handlers. Closing saves while the panels' windows still exist, and WM_DESTROY undoes
 * the registrations and ends the message loop. Most managers may be null, so the accessors return
 * empty wrappers or zero values that callers test.
 */
#include "MainWndImpl.h"
#include "MemStat.h"
#include "PluginStartup.h"
#include "SettingsFiles.h"
#include <pmutils/Display.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <pmutils/XML.h>
#include <algorithm>
#include <type_traits>
#include "CommandManager.h"
#include "CommandMenu.h"
#include "GeneralSettings.h"
#include "PanelWrapper.h"
#include "Graphics.h"
#include "SkinsManager.h"
#include "TranslatorImpl.h"
#include "XmlNode.h"

// Registration and CreateEx both use this name, so they cannot drift apart.
const char kMainWindowClass[] = "PelmoraWndv10";

namespace {

// In milliseconds: 900000 / 1000 / 60 = 15 minutes. The same timer also drives m_update.
const int kStatisticsPeriod = 900000;

// The host object's interfaces, once the host object implements them.
template <class I, class H>
I* HostAs(H* host)
{
    // The test has to be made at compile time: with a plain if, the static_cast would not compile
    // for a host class that lacks the interface. A null host gives null as well.
    if constexpr (std::is_base_of<I, H>::value)
        return host ? static_cast<I*>(host) : nullptr;
    else
        return nullptr;
}

typedef BOOL(WINAPI* TrimFunction)(HANDLE, SIZE_T, SIZE_T);

// The static local makes the look-up happen once. The result is null when the function is not
// found, so the caller tests it before the call.
TrimFunction WorkingSetFunction()
{
    static TrimFunction function = reinterpret_cast<TrimFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "SetProcessWorkingSetSize")));
    return function;
}

// Skin look-ups that tolerate a skin without the item.
int MetricOf(const pm::CSkinManagerPtr& skins, int item, const char* name)
{
    // A missing manager and a missing item both give 0, which ArrangePanels and PaintBackground
    // take as "no border" or "no margin".
    pm::CSkinElementPtr element = skins ? skins.Get(item) : pm::CSkinElementPtr();
    return element ? element.GetMetrics(name) : 0;
}

void FillWith(const pm::CSkinManagerPtr& skins, int item, IGraphics* graphics, const RECT& rect)
{
    // Unlike MetricOf, this does not test the manager; both callers return early when there is
    // none. An item the skin lacks leaves the area unpainted.
    pm::CSkinElementPtr element = skins.Get(item);
    if (element)
        element.Fill(graphics, rect);
}

}  // namespace

// The ICommandTarget registered for the group "main": hands every call to the
// window's command table while the window object lives.
class CMainWnd::Impl::TargetChain : public pm::CCommandTargetChain {
public:
    COMKIT_BEGIN_MAP(TargetChain)
        COMKIT_INTERFACE(ICommandTarget)
        COMKIT_INTERFACE_AS(IDispatch, ICommandTarget)
    COMKIT_END_MAP()

    explicit TargetChain(CMainWnd::Impl* owner) : m_owner(owner) {}
    // The chain is reference-counted and can outlive the window object. After this call
    // GetCommandTarget returns null instead of a dangling pointer.
    void Detach() { m_owner = nullptr; }
    pm::CCommandTargetBase* GetCommandTarget() override { return m_owner; }

private:
    // Not counted: the window object holds the chain in m_chain, so a counted pointer back would
    // keep both alive for good.
    CMainWnd::Impl* m_owner;
};

// Returns null when creation fails. Otherwise the reference made by Create passes to the caller,
// since nothing is released here.
CMainWnd::Impl* CMainWnd::Impl::New()
{
    comkit::Object<Impl>* object = nullptr;
    if (FAILED(comkit::Object<Impl>::Create(&object)))
        return nullptr;
    return object;
}

// Counts through Identity(), the same IUnknown that CreateControls hands to the buttons as their
// parent.
void CMainWnd::Impl::AddRefObject()
{
    Identity()->AddRef();
}

void CMainWnd::Impl::ReleaseObject()
{
    Identity()->Release();
}

CMainWnd::Impl::Impl() : pm::CCommandTargetImplBase<CMainWnd::Impl>(this)
{
    // Both atoms are freed in the destructor; a zero atom means the call failed and is skipped
    // there.
    m_ddeApplication = GlobalAddAtomA("pelmora");
    m_ddeTopic = GlobalAddAtomA("system");
    comkit::Object<TargetChain>* chain = nullptr;
    if (SUCCEEDED(comkit::Object<TargetChain>::Create(&chain, this))) {
        // m_chain takes its own reference before the one from Create is dropped; the other way
        // round the chain would be deleted at once. If creation fails, m_chain stays null and Init
        // registers no command target.
        m_chain = static_cast<ICommandTarget*>(chain);
        chain->Release();
    }
}

CMainWnd::Impl::~Impl()
{
    // Detaching comes first, so a command that arrives while the window is being destroyed no
    // longer finds this object. The downcast holds because m_chain is set only from a TargetChain.
    if (m_chain)
        static_cast<TargetChain*>(static_cast<pm::CCommandTargetChain*>(m_chain.Get()))->Detach();
    // After a normal close the window is already gone. If it still exists, DestroyWindow sends
    // WM_DESTROY straight away, so OnDestroy runs here with the panels and controls still present.
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    ReleaseContents();
    if (m_ddeApplication)
        GlobalDeleteAtom(m_ddeApplication);
    if (m_ddeTopic)
        GlobalDeleteAtom(m_ddeTopic);
}

// Drops the popups, the root panel and the four controls. Calling it again does no harm, because
// clearing an empty holder does nothing.
void CMainWnd::Impl::ReleaseContents()
{
    m_popups.clear();
    m_root.reset();
    m_startButton.Control().reset();
    m_startCaption.Control().reset();
    m_scrollUp.Control().reset();
    m_scrollDown.Control().reset();
}

// ---------------------------------------------------------------- services

int CMainWnd::Impl::Setting(int param) const
{
    // Preset to 0, so without a settings object each option reads as 0: SHOW_START, for example,
    // then hides the start button.
    int value = 0;
    if (m_settings)
        m_settings->GetInt(static_cast<EGlobalParam>(param), &value);
    return value;
}

// Without a settings object the new value is dropped silently, and a later Setting() still reads
// 0.
void CMainWnd::Impl::SetSetting(int param, int value)
{
    if (m_settings)
        m_settings->SetInt(static_cast<EGlobalParam>(param), value);
}

// Wraps the manager for the helper calls. Without a manager the wrapper is empty, and callers have
// to test it before use.
pm::CSkinManagerPtr CMainWnd::Impl::Skins() const
{
    return pm::CSkinManagerPtr(m_skins ? static_cast<ISkinManager*>(m_skins.Get()) : nullptr);
}

pm::CTranslatorPtr CMainWnd::Impl::Translator() const
{
    return pm::CTranslatorPtr(m_translator ? static_cast<ITranslator*>(m_translator.Get()) : nullptr);
}

pm::CCommandManagerPtr CMainWnd::Impl::Commands() const
{
    return pm::CCommandManagerPtr(m_commands ? static_cast<ICommandManager*>(m_commands.Get()) : nullptr);
}

// Gives an empty text when there is no translator.
std::string CMainWnd::Impl::Message(const std::string& id) const
{
    return m_translator ? Translator().MsgS(id) : std::string();
}

pm::CGlobalSettingsPtr CMainWnd::Impl::Settings() const
{
    return pm::CGlobalSettingsPtr(
        pm::CInterfacePtr<IGlobalSettings>(m_settings ? static_cast<IGlobalSettings*>(m_settings.Get()) : nullptr));
}

// ---------------------------------------------------------------- set-up

void CMainWnd::Impl::Init(CMainWnd* host, CGeneralSettingsImpl* settings, CSkinsManagerImpl* skins,
                          CTranslatorImpl* translator, CCommandManagerImpl* commands,
                          const std::shared_ptr<CPanelsManager>& panels, const std::string& settingsFolder,
                          bool showProcessId)
{
    // Keeps the host and the managers for the window's whole life; the steps below and Create read
    // them.
    m_host = host;
    m_settings = settings;
    m_skins = skins;
    m_translator = translator;
    m_commands = commands;
    m_panels = panels;
    m_settingsFolder = settingsFolder;
    m_showProcessId = showProcessId;

    if (SUCCEEDED(CAlertsManagerImpl::Create(m_alerts.ReleaseAndGetAddressOf()))) m_alerts->Init(settings, skins);

    // The monitor has to be chosen before MonitorRect() is read. The width is remembered so that
    // WM_SETTINGCHANGE can tell a changed monitor from a changed work area.
    GetMonitor();
    m_monitorWidth = MonitorRect().right - MonitorRect().left;

    // The cookie is kept because OnDestroy needs it to unregister; it stays 0 when nothing was
    // registered.
    if (m_commands && m_chain)
        m_commandCookie = Commands().RegisterCommandTarget("main", m_chain.Get());
    RegisterCommands();

    // The bitmap handle belongs to this code once GetImages returns it, so it is deleted after
    // AddBitmap has used it.
    if (m_commands) {
        HBITMAP images = Commands().GetImages();
        if (images) {
            AddBitmap(images, 16, 15);
            DeleteObject(images);
        }
    }

    // The built-in panel classes are registered by the panels manager once it exists.
    CreateControls();
}

// Binds the command names of the group "main" to their handlers. The optional third argument is
// run to enable, check or remove the menu item. "close" and "exit" share one handler.
void CMainWnd::Impl::RegisterCommands()
{
    AddCommand("togglepelmora", &Impl::OnTogglePelmora, &Impl::OnUpdateDockedOnly);
    AddCommand("hidepelmora", &Impl::OnHidePelmora, &Impl::OnUpdateDockedOnly);
    AddCommand("autohide", &Impl::OnAutoHide, &Impl::OnUpdateAutoHide);
    AddCommand("options", &Impl::OnOptions);
    AddCommand("close", &Impl::OnClosePelmora);
    AddCommand("restore", &Impl::OnRestore);
    AddCommand("minimize", &Impl::OnMinimize);
    AddCommand("exit", &Impl::OnClosePelmora);
    AddCommand("lockWindow", &Impl::OnLockWindow, &Impl::OnUpdateLockWindow);
    AddCommand("newpanel", &Impl::OnNewPanel);
    AddCommand("help", &Impl::OnHelp, &Impl::OnUpdateHelp);
    AddCommand("lockpopups", &Impl::OnLockPopups, &Impl::OnUpdateLockPopups);
}

// Makes the control objects only; their windows follow in CreateChildWindows. A control that
// cannot be made leaves its wrapper empty, which is why later code tests Control() first.
void CMainWnd::Impl::CreateControls()
{
    IControlFactory* factory = HostAs<IControlFactory>(m_host);
    if (!factory) {
        PMLOG << "No control factory: the bar has no start button and no scroll buttons" << std::endl;
        return;
    }
    IUnknown* self = Identity();
    pm::CInterfacePtr<ISkinButton> button;
    if (SUCCEEDED(factory->CreateSkinButton(button.Out())) && button) {
        m_startButton = pm::CSkinButton(button);
        // The last argument is the command id that comes back through OnClick to OnWmCommand: 0
        // opens the start menu, 1 scrolls up and 2 scrolls down. The ids here and the cases there
        // have to change together.
        m_startButton.Init(Skins(), self, seStartButton, 235, 0);
    }
    pm::CInterfacePtr<ITextOutput> caption;
    if (SUCCEEDED(factory->CreateTextOutput(caption.Out())) && caption) {
        m_startCaption = pm::CTextOutput(caption);
        m_startCaption.Init2(Settings(), Skins(), static_cast<ITextOutputParent*>(this), true, -1);
        // The click handler recognizes the caption by this same message text, so changing the text
        // here alone would stop its clicks from opening the menu.
        m_startCaption.SetText(Message("start"));
        caption->SetSkinElement(seStartCaption);
    }
    pm::CInterfacePtr<ISkinButton> up, down;
    if (SUCCEEDED(factory->CreateSkinButton(up.Out())) && up) {
        m_scrollUp = pm::CSkinButton(up);
        m_scrollUp.Init(Skins(), self, seScrollUp, 235, 1);
        up->SetStyle(static_cast<ESkinButtonStyle>(2));
    }
    if (SUCCEEDED(factory->CreateSkinButton(down.Out())) && down) {
        m_scrollDown = pm::CSkinButton(down);
        m_scrollDown.Init(Skins(), self, seScrollDown, 235, 2);
        down->SetStyle(static_cast<ESkinButtonStyle>(2));
    }
}

// Runs inside WM_CREATE, when m_hWnd exists but CreateEx has not yet returned. It relies on Init
// having made the control objects before.
void CMainWnd::Impl::CreateChildWindows()
{
    if (m_startButton.Control())
        m_startButton.Create(m_hWnd, false);
    if (m_startCaption.Control())
        m_startCaption.Create(m_hWnd, false);
    if (m_scrollUp.Control())
        m_scrollUp.Create(m_hWnd, false);
    if (m_scrollDown.Control())
        m_scrollDown.Create(m_hWnd, false);
}

void CMainWnd::Impl::RegisterWindowClass()
{
    KWindow::RegisterWindowClass(kMainWindowClass, CS_GLOBALCLASS, KWindowClass<CMainWnd::Impl>::WndProc, nullptr,
                                 nullptr, LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(244)));
}

HWND CMainWnd::Impl::Create(CMainWnd* host, const std::string& configPath, IXmlNode* configRoot,
                            IXmlNode* settingsRoot)
{
    // A null host keeps the one given to Init.
    if (host)
        m_host = host;
    // The class has to exist before CreateEx can use its name.
    RegisterWindowClass();
    // Topmost only for the exact value 1; other values, and missing settings, give a normal
    // window.
    const DWORD exStyle = WS_EX_TOOLWINDOW | (Setting(ALWAYS_ON_TOP) == 1 ? WS_EX_TOPMOST : 0);
    // The window starts with no size at all; its real place comes from the docked or floating
    // branch below.
    if (!CreateEx(exStyle, kMainWindowClass, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr, nullptr)) {
        PMLOG << "Cannot create the main window: " << static_cast<unsigned long>(GetLastError()) << std::endl;
        return nullptr;
    }

    // Comes before the bar gets its size, so the layout that follows can already place the root
    // panel.
    CreateRootPanel(configRoot, settingsRoot);

    if (m_commands)
        m_commands->RegisterHotKeys(m_hWnd);

    ::SetTimer(m_hWnd, kTickTimer, 1000, nullptr);
    UpdateAutoHidePolling();
    ::SetTimer(m_hWnd, kStatisticsTimer, kStatisticsPeriod, nullptr);

    // A width from the settings file is made usable on this monitor first.
    SetSetting(WINDOW_WIDTH, appbar::ClampBarWidth(Setting(WINDOW_WIDTH), MonitorRect()));
    // A floating bar takes its saved rectangle. Without settings the default is left 100, top 100,
    // right 200, bottom 600, which is 100 wide and 500 high before clamping.
    if (!IsDocked()) {
        ApplyWindowStyle();
        ClampFloatingRect(m_settings ? m_settings->GetWindowPos() : RECT{100, 100, 200, 600});
    } else {
        // The shell has to know the window as an app bar before it will reserve screen space for
        // it, so registration precedes the width.
        RegisterAppBar(m_hWnd, true);
        // Auto-hidden, the bar starts expanded over the other windows and
        // reserves nothing until it first collapses.
        SetBarWidth(Setting(WINDOW_WIDTH), false, true);
    }
    UpdateWindowTitle();
    ApplyTransparency();
    UpdateTrayIcon();

    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::UpdateWindow(m_hWnd);

    // Plug-ins load once the bar is visible. The two callbacks load the saved panels and add the
    // obligatory ones; they capture locals by reference, so they are valid only while this call
    // runs.
    if (m_panels && m_host)
        LoadPluginsAtStartup(m_host, *m_panels, configPath, configRoot, [&] { LoadRootPanels(settingsRoot); },
                             [&] { AddObligatoryPanels(); });
    else
        PMLOG << "No panels manager: plug-ins and saved panels not loaded (" << configPath << ")" << std::endl;

    // The bar starts expanded; an auto-hidden bar collapses once the cursor has
    // stayed away for the hide delay from now on.
    m_autoHide.left = GetTickCount();
    m_autoHide.entered = m_autoHide.left;
    // Until this is set OnTimer ignores the timers started above, so a tick that arrives during
    // plug-in loading does not reach half-built panels.
    m_created = true;
    return m_hWnd;
}

// ---------------------------------------------------------------- window procedure

LRESULT CMainWnd::Impl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Input messages are offered to OnInputMessage first; one that it handles never reaches the
    // switch below.
    LRESULT input = 0;
    if (OnInputMessage(msg, wParam, lParam, input))
        return input;
    switch (msg) {
    case WM_CREATE:
        CreateChildWindows();
        // Only -1 would make Windows abandon the creation, so 1 lets it go on.
        return 1;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    // Windows may end the process once this returns, without sending WM_DESTROY, so the floating
    // position and the configuration are saved here.
    case WM_ENDSESSION:
        StoreFloatingRect();
        SaveConfiguration();
        return 0;
    case WM_SIZE:
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ArrangePanels();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_HOTKEY:
        // wParam is the id under which the hot key was registered, and it is passed on as the
        // command id.
        if (m_commands)
            Commands().DispatchCommand(nullptr, nullptr, static_cast<int>(wParam));
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_PRINTCLIENT:
        // Paints straight into the device context supplied by the sender, without BeginPaint or
        // the off-screen bitmap of OnPaint.
        PaintBackground(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the drag ends at the last stored width.
        if (m_dragging) {
            m_dragging = false;
            SetBarWidth(Setting(WINDOW_WIDTH), false, true);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (m_dragging)
            OnMouseMoveDrag();
        return 0;
    case WM_LBUTTONDOWN: {
        // The cast to short keeps the sign of the coordinate: 0xFFFB becomes -5, where the plain
        // word would read 65531.
        const int x = static_cast<short>(LOWORD(lParam));
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        // Only a docked, expanded bar is resized this way.
        if (IsDocked() && m_shown && appbar::InDragZone(x, client.right))
            BeginBarResize();
        return 0;
    }
    case WM_LBUTTONUP:
        OnButtonUp();
        return 0;
    case WM_ACTIVATE: {
        // An app bar has to report its activation and its moves to the shell, which uses them to
        // keep the z-order of app bars right.
        APPBARDATA data = appbar::AppBarData(m_hWnd);
        SHAppBarMessage(ABM_ACTIVATE, &data);
        return DefWindowProcA(m_hWnd, msg, wParam, lParam);
    }
    case WM_WINDOWPOSCHANGING:
        DefWindowProcA(m_hWnd, msg, wParam, lParam);
        return 0;
    // The message must still go to DefWindowProc after the shell is told: that is where WM_SIZE
    // comes from, and without it ArrangePanels would not follow a resize.
    case WM_WINDOWPOSCHANGED: {
        APPBARDATA data = appbar::AppBarData(m_hWnd);
        SHAppBarMessage(ABM_WINDOWPOSCHANGED, &data);
        // Details windows close when the bar moves; they come with the skinned controls.
        return DefWindowProcA(m_hWnd, msg, wParam, lParam);
    }
    case WM_DISPLAYCHANGE:
        OnDisplayChange();
        return 0;
    case WM_SETTINGCHANGE:
        // Docked bars change the work area themselves, so this message also arrives for the bar's
        // own reservation. Comparing monitor widths limits redocking to a real change, say from
        // 1920 to 1280.
        if (wParam == SPI_SETWORKAREA) {
            const RECT monitor = MonitorRect();
            const int width = monitor.right - monitor.left;
            if (width != m_monitorWidth) {
                m_monitorWidth = width;
                if (IsDocked())
                    RedockAtCurrentWidth();
            }
        }
        return 0;
    // Notifications from the shell to the registered app bar.
    case appbar::kAppBarMessage:
        OnAppBarNotify(wParam, lParam);
        return 0;
    case appbar::kTrayMessage:
        OnTrayNotify(lParam);
        return 0;
    // The messages of owner-drawn menu items; ShowMenu names this object as the menu's painter.
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_MENUCHAR:
        return OnMenuMessage(msg, wParam, lParam);
    case WM_COMMAND:
        // The start and scroll buttons tell their clicks through OnClick too
        // (and the scroll buttons' repeats only there): their WM_COMMAND is
        // not handled a second time.
        if (lParam && ::IsChild(m_hWnd, reinterpret_cast<HWND>(lParam)))
            return 0;
        OnWmCommand(LOWORD(wParam));
        return 0;
    case WM_CONTEXTMENU: {
        POINT cursor;
        GetCursorPos(&cursor);
        // The menu opens at the cursor rather than at the position in lParam, also when the
        // keyboard asked for it. Its name depends on whether auto-hide is on.
        ShowMenu(Setting(AUTOHIDE) ? "pelmora1" : "pelmora2", cursor);
        return 0;
    }
    }
    return DefWindowProcA(m_hWnd, msg, wParam, lParam);
}

// Shared end point for WM_COMMAND and for the buttons' OnClick. Ids other than 0, 1 and 2 are
// ignored.
void CMainWnd::Impl::OnWmCommand(int id)
{
    switch (id) {
    case 0:
        ShowStartMenu();
        break;
    case 1:
    case 2:
        // Scrolling moves the root panel; the panel clamps the position itself.
        if (m_root) {
            // Moves by 50 for each click or repeat: from 120, id 1 goes to 70 and id 2 to 170. The
            // layout is then redone for the new position.
            m_root->SetScrollPos(m_root->GetScrollPos() + (id == 1 ? -50 : 50));
            ArrangePanels();
        }
        break;
    }
}

// ---------------------------------------------------------------- layout and painting

void CMainWnd::Impl::ArrangePanels()
{
    // A collapsed bar keeps its last layout.
    if (!m_hWnd || !m_shown)
        return;
    // Children are placed in the client area: a floating bar with a caption
    // and frame has less room than its window rectangle.
    RECT client;
    ::GetClientRect(m_hWnd, &client);

    // The measurements of skin, settings and controls are gathered here, LayoutBar computes the
    // places from them, and the rest of the method only applies the result. Controls that do not
    // exist leave their defaults in the input.
    appbar::LayoutInput in;
    in.width = client.right - client.left;
    in.height = client.bottom - client.top;
    in.edge = GetDockEdge();
    pm::CSkinManagerPtr skins = Skins();
    in.border = MetricOf(skins, seBorder, "width");
    in.backgroundLeftMargin = MetricOf(skins, seBackground, "leftmargin");
    in.backgroundRightMargin = MetricOf(skins, seBackground, "rightmargin");
    in.startLeftOffset = MetricOf(skins, seStartButton, "leftOffset");
    in.startTopOffset = MetricOf(skins, seStartButton, "topOffset");
    in.showStart = Setting(SHOW_START) != 0;
    if (m_startButton.Control())
        in.startButton = m_startButton.GetSize();
    if (m_startCaption.Control())
        in.captionFitHeight = m_startCaption.GetFitHeight();
    if (m_scrollUp.Control())
        in.scrollUpHeight = m_scrollUp.GetSize().cy;
    if (m_scrollDown.Control())
        in.scrollDownHeight = m_scrollDown.GetSize().cy;
    // The root panel's fit height comes from its wrapper; without a root panel
    // nothing needs scrolling.
    if (m_root && m_root->GetHwnd())
        in.fitHeight = [this](int width) { return m_root->GetFitHeight(width); };

    const appbar::LayoutResult out = appbar::LayoutBar(in);
    m_layout = out;
    // A visible button is moved before it is shown, so it does not flash at its old place. A
    // hidden one is not moved, since its place has no meaning.
    auto place = [](const pm::CInterfacePtr<ISkinButton>& button, const appbar::Place& p) {
        if (!button)
            return;
        if (p.visible)
            button->MoveWindow(p.x, p.y, p.cx, p.cy);
        button->ShowWindow(p.visible ? VARIANT_TRUE : VARIANT_FALSE);
    };
    place(m_startButton.Control(), out.startButton);
    place(m_scrollUp.Control(), out.scrollUp);
    place(m_scrollDown.Control(), out.scrollDown);
    if (m_startCaption.Control()) {
        if (out.caption.visible)
            m_startCaption.MoveWindow(out.caption.x, out.caption.y, out.caption.cx, out.caption.cy);
        m_startCaption.Control()->ShowWindow(out.caption.visible ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // The panel keeps its z-order and does not take the focus from the window the user works in.
    if (m_root && m_root->GetHwnd())
        ::SetWindowPos(m_root->GetHwnd(), nullptr, out.panel.x, out.panel.y, out.panel.cx, out.panel.cy,
                       SWP_NOZORDER | SWP_NOACTIVATE);
}

// Paints skin background and border into any device context; OnPaint and WM_PRINTCLIENT both use
// it.
void CMainWnd::Impl::PaintBackground(HDC dc)
{
    pm::CSkinManagerPtr skins = Skins();
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    pm::CGraphicsPtr graphics = CreateGraphicsPtr(dc);
    // Without a skin manager or graphics object the bar is filled with the system's dialog colour,
    // so it never shows unpainted pixels.
    if (!skins || !graphics) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
        return;
    }
    const int border = MetricOf(skins, seBorder, "width");
    pm::CSkinElementPtr borderElement = skins.Get(seBorder);
    const int edge = GetDockEdge();
    if (edge == appbar::kEdgeLeft) {
        FillWith(skins, seMirroredBackground, graphics, client);
        // At the left screen edge the border lies on the bar's right side: with a client width of
        // 200 and a border of 4 it covers x from 196 to 200. The rectangle runs past the top and
        // bottom so that its ends are clipped away.
        RECT line = {client.right - border, -3, client.right, client.bottom + 6};
        if (borderElement)
            borderElement.DrawRect(graphics, line, nullptr, 0);
    } else if (edge == appbar::kEdgeRight) {
        FillWith(skins, seBackground, graphics, client);
        // At the right screen edge the border is on the left side, from x = 0 to the border width.
        RECT line = {0, -3, border, client.bottom + 6};
        if (borderElement)
            borderElement.DrawRect(graphics, line, nullptr, 0);
    } else {
        // A floating bar has no border; whatever no child covers shows the background.
        FillWith(skins, seBackground, graphics, client);
    }
}

void CMainWnd::Impl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // The picture is composed in memory and copied in one step, which avoids flicker between
    // background and border.
    HDC memory = CreateCompatibleDC(dc);
    // Made from the window's device context, because a new memory context holds only a monochrome
    // bitmap. The minimum of 1 covers a window without size, as it is right after creation.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = SelectObject(memory, bitmap);
    PaintBackground(memory);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // GDI does not delete a bitmap that is still selected, so the old one goes back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(m_hWnd, &ps);
}

// Draws the part of the bar's background that lies behind a control, so the control looks
// transparent. Does nothing without graphics, skin or window.
void CMainWnd::Impl::DrawControlBackground(IGraphics* graphics, HWND control)
{
    pm::CSkinManagerPtr skins = Skins();
    if (!graphics || !skins || !control)
        return;
    RECT rect;
    ::GetWindowRect(control, &rect);
    // Turns screen coordinates into the bar's client coordinates, both corners at once.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    INT handle = 0;
    graphics->Get(&handle);
    Gdiplus::Graphics* g = reinterpret_cast<Gdiplus::Graphics*>(static_cast<INT_PTR>(handle));
    if (!g)
        return;
    // Shifts the drawing so that the bar's pixel under the control's corner lands at the control's
    // origin: for a control at (10, 40) everything moves by (-10, -40). The whole client area is
    // then filled.
    g->TranslateTransform(static_cast<Gdiplus::REAL>(-rect.left), static_cast<Gdiplus::REAL>(-rect.top));
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    FillWith(skins, IsLeftEdge() ? seMirroredEmptyBackground : seEmptyBackground, graphics, client);
    // The graphics object belongs to the caller, so the shift is undone.
    g->TranslateTransform(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top));
}

// A null button leaves the window handle 0, and DrawControlBackground then draws nothing. The
// result is S_OK either way.
STDMETHODIMP CMainWnd::Impl::OnDrawBackground(ISkinButton* button, IGraphics* graphics)
{
    INT window = 0;
    if (button)
        button->GetHwnd(&window);
    DrawControlBackground(graphics, reinterpret_cast<HWND>(static_cast<INT_PTR>(window)));
    return S_OK;
}

// The route for the start and scroll buttons; WindowProc drops their WM_COMMAND, so each click
// counts once.
STDMETHODIMP CMainWnd::Impl::OnClick(ISkinButton*, INT commandId)
{
    OnWmCommand(commandId);
    return S_OK;
}

void CMainWnd::Impl::OnDrawBackground(const ControlPtr& control, const GraphicsPtr& graphics)
{
    INT window = 0;
    if (control)
        control->GetHwnd(&window);
    DrawControlBackground(graphics, reinterpret_cast<HWND>(static_cast<INT_PTR>(window)));
}

void CMainWnd::Impl::OnClick(const ControlPtr& control, bool)
{
    if (!control)
        return;
    pm::CTextOutput output(control);
    // The caption carries no command id, so it is recognized by comparing its text with the
    // message set in CreateControls.
    if (output.GetText() == Message("start"))
        ShowStartMenu();
}

// ---------------------------------------------------------------- timers

void CMainWnd::Impl::TrimWorkingSet()
{
    // Passing -1 for both limits asks Windows to remove as many pages as it can from the process's
    // working set; they come back as they are touched.
    if (TrimFunction trim = WorkingSetFunction())
        trim(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

void CMainWnd::Impl::OnTimer(UINT_PTR id)
{
    if (!m_created)
        return;
    switch (id) {
    case kTickTimer: {
        bool minute = false;
        // AdvanceTick updates the counters in m_ticks from the two thresholds, returns whether
        // memory is to be trimmed now and reports through minute whether the panels get a minute
        // tick.
        const bool trim = appbar::AdvanceTick(m_ticks, Setting(INIT_THRESHOLD), Setting(CLEANUP_THRESHOLD), &minute);
        // The root panel and the popups are ticked through their wrappers.
        if (m_root)
            m_root->Tick(minute);
        // Loops over a copy, because a popup's tick may remove popups from m_popups; the copied
        // shared pointers also keep each wrapper alive until its turn is over.
        for (const std::shared_ptr<CPanelWrapper>& popup : std::vector<std::shared_ptr<CPanelWrapper>>(m_popups))
            popup->Tick(minute);
        if (trim)
            TrimWorkingSet();
        break;
    }
    case kAutoHideTimer:
        CheckAutoHide();
        break;
    case kStatisticsTimer:
        if (m_host)
            m_host->SaveStatistics();
        m_update.OnTimer(m_hWnd, Settings(), Translator());
        break;
    case kSkinPreviewTimer:
        // Ends the preview. Killing the timer afterwards makes it a single shot, otherwise the
        // skin would be reloaded at each interval.
        ReloadSkin();
        ::KillTimer(m_hWnd, kSkinPreviewTimer);
        break;
    }
}

// ---------------------------------------------------------------- shut-down and saving

void CMainWnd::Impl::StoreFloatingRect()
{
    // Only a floating bar is recorded; storing the docked rectangle would overwrite the place the
    // bar returns to when it floats again.
    if (!IsDocked() && m_hWnd && m_settings) {
        RECT rect;
        ::GetWindowRect(m_hWnd, &rect);
        m_settings->SetWindowPos(rect);
    }
}

void CMainWnd::Impl::OnDestroy()
{
    // The window's rectangle can still be read during WM_DESTROY, so this comes before the save
    // below.
    StoreFloatingRect();
    // Relies on the timer ids being consecutive, with kTickTimer the lowest and kSkinPreviewTimer
    // the highest. A new timer has to get an id within that range.
    for (UINT_PTR id = kTickTimer; id <= kSkinPreviewTimer; ++id)
        ::KillTimer(m_hWnd, id);
    // Closing saved already, while the panels' windows were alive.
    if (!m_savedAtClose)
        SaveConfiguration();
    if (m_trayIconShown) {
        RemoveTrayIcon();
        m_trayIconShown = false;
    }
    m_update.Stop();
    if (m_commands && m_commandCookie) {
        m_commands->UnregisterCommandTarget(m_commandCookie);
        m_commandCookie = 0;
    }
    // Removes the app bar registration, which gives the reserved screen space back to other
    // windows.
    if (IsDocked())
        RegisterAppBar(m_hWnd, false);
    m_created = false;
    PostQuitMessage(0);
}

// Builds one XML tree, "config", from the settings and the panel layout, and writes it to disk.
// Runs at close, at session end and from WM_DESTROY if closing has not saved already.
void CMainWnd::Impl::SaveConfiguration()
{
    // Has to be set before Save writes the settings, or the file would keep the old build number.
    SetSetting(PELMORA_BUILD, kPelmoraBuild);
    CXMLElementPtr root = std::make_shared<CXMLElement>(std::string("config"), 1);
    if (m_settings) {
        pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(root->push_elem("settings", 1));
        if (builder)
            m_settings->Save(builder, true);
    }
    const std::string settingsFile = getSettingsFile(m_settingsFolder);
    SettingsFileState current = SettingsFileState::Unknown;
    SaveLayout(root);

    std::string error;
    // The tree goes to a temporary file first and is put in place only when that worked, so a
    // failed write leaves the previous settings file alone.
    const std::string temp = WriteSettingsTemp(*root, m_settingsFolder, error);
    if (temp.empty() || !CommitSettingsFile(temp, m_settingsFolder, error, current)) {
        // Either step may have failed: the user is told, and a temporary file that was written but
        // not committed is removed.
        TellSettingsFolderUnwritable(m_settingsFolder, settingsFile, error,
                                     m_translator ? static_cast<ITranslator*>(m_translator.Get()) : nullptr);
        if (!temp.empty())
            DeleteFileA(temp.c_str());
    }
}

// ---------------------------------------------------------------- menus and commands

void CMainWnd::Impl::ShowMenu(const std::string& menuName, POINT point)
{
    // A disabled bar, as under a modal dialog that it owns, shows no menu.
    if (!m_hWnd || !::IsWindowEnabled(m_hWnd))
        return;
    pm::CCommandManagerPtr commands = Commands();
    if (!commands) {
        PMLOG << "Menu " << menuName << " not shown: no command manager" << std::endl;
        return;
    }
    // Without the foreground, Windows does not close a popup menu when the user clicks elsewhere.
    SetForegroundWindow(m_hWnd);
    CCommandMenu request;
    request.owner = m_hWnd;
    request.point = point;
    request.names.push_back(menuName);
    request.manager = commands;
    request.translator = m_translator ? static_cast<ITranslator*>(m_translator.Get()) : nullptr;
    request.painter = this;
    ShowCommandMenu(request, ::CreatePopupMenu());
    ReleaseCapture();
}

// Opens the menu under the start button's lower left corner, or at the bar's upper left corner
// when the button has no window.
void CMainWnd::Impl::ShowStartMenu()
{
    POINT corner = {0, 0};
    HWND start = nullptr;
    if (m_startButton.Control()) {
        INT window = 0;
        m_startButton.Control()->GetHwnd(&window);
        start = reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
    }
    RECT rect;
    if (start && ::GetWindowRect(start, &rect)) {
        corner.x = rect.left;
        corner.y = rect.bottom;
    } else if (m_hWnd) {
        ::GetWindowRect(m_hWnd, &rect);
        corner.x = rect.left;
        corner.y = rect.top;
    }
    ShowMenu(Setting(AUTOHIDE) ? "pelmora1" : "pelmora2", corner);
}

// Greys the item while the bar floats, since its commands only make sense for a docked bar.
void CMainWnd::Impl::OnUpdateDockedOnly(const pm::CUpdateUIPtr& ui)
{
    if (ui)
        ui.SetEnabled(IsDocked());
}

void CMainWnd::Impl::OnUpdateAutoHide(const pm::CUpdateUIPtr& ui)
{
    if (!ui)
        return;
    ui.SetChecked(Setting(AUTOHIDE) != 0);
    ui.SetEnabled(IsDocked());
}

void CMainWnd::Impl::OnUpdateLockWindow(const pm::CUpdateUIPtr& ui)
{
    if (ui) {
        ui.SetEnabled(true);
        ui.SetChecked(Setting(LOCK_WINDOW) != 0);
    }
}

void CMainWnd::Impl::OnClosePelmora()
{
    // The high bit of the result, which makes it negative, means the key is down. With Shift held
    // the command writes a memory report and the bar stays open.
    if (GetAsyncKeyState(VK_SHIFT) < 0) {
        const std::string report = DumpMemoryStatistics();
        PMLOG << "Memory report " << (report.empty() ? std::string("not written") : report) << std::endl;
        return;
    }
    PMLOG << "OnClosePelmora" << std::endl;
    // The layout is written while the panels' windows still exist.
    StoreFloatingRect();
    SaveConfiguration();
    // Tells OnDestroy not to save again: by then the root panel's window is gone and the layout
    // could no longer be read from it.
    m_savedAtClose = true;
    // The root panel's window goes before the bar; destroying the bar then runs OnDestroy, which
    // posts the quit message.
    if (m_root && m_root->GetHwnd())
        ::DestroyWindow(m_root->GetHwnd());
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

void CMainWnd::Impl::OnNewPanel()
{
    if (!m_root || !m_root->GetPanelCommands())
        PMLOG << "New panel skipped: no root panel" << std::endl;
    else
        m_root->GetPanelCommands()->NewPanel();
}

namespace {

std::string HelpFile()
{
    return pathAddBackslash(getInstallDir()) + "pelmora.chm";
}

}  // namespace

void CMainWnd::Impl::OnHelp()
{
    const std::string file = HelpFile();
    if (!fileExists(file))
        return;
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    // The full path selects the copy in the system directory instead of one found along the search
    // path. The library stays loaded, as the help window runs its code after this method returns.
    HMODULE help = LoadLibraryA((pathAddBackslash(system) + "hhctrl.ocx").c_str());
    if (!help) {
        PMLOG << "Help not shown: no HTML Help" << std::endl;
        return;
    }
    typedef HWND(WINAPI * HtmlHelpFunction)(HWND, LPCSTR, UINT, DWORD_PTR);
    HtmlHelpFunction show =
        reinterpret_cast<HtmlHelpFunction>(reinterpret_cast<void*>(GetProcAddress(help, "HtmlHelpA")));
    if (show)
        show(m_hWnd, file.c_str(), 1 /* HH_DISPLAY_TOC */, 0);
}

void CMainWnd::Impl::OnUpdateHelp(const pm::CUpdateUIPtr& ui)
{
    if (!ui)
        return;
    // Without the help file the item is removed from the menu rather than greyed.
    if (fileExists(HelpFile()))
        ui.SetEnabled(true);
    else
        ui->Remove();
}

void CMainWnd::Impl::OnLockPopups()
{
    // Flips the setting first, so that popups read the new value when TellPopups notifies them.
    SetSetting(LOCK_UNDOCKED, Setting(LOCK_UNDOCKED) ? 0 : 1);
    TellPopups(SC_POPUPS);
}

void CMainWnd::Impl::OnUpdateLockPopups(const pm::CUpdateUIPtr& ui)
{
    if (!ui)
        return;
    // With no popups there is nothing to lock, and the item is taken out of the menu.
    if (m_popups.empty()) {
        ui->Remove();
        return;
    }
    ui.SetEnabled(true);
    ui.SetChecked(Setting(LOCK_UNDOCKED) != 0);
}

// ---------------------------------------------------------------- skins and callbacks

void CMainWnd::Impl::Redraw()
{
    // Only marks the bar and its children as invalid; the painting follows with their next
    // WM_PAINT.
    if (m_hWnd)
        RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ALLCHILDREN | RDW_INVALIDATE);
}

void CMainWnd::Impl::DecorateCaption(std::string& text)
{
    // With the option on, "Clock" becomes "Clock 4312" in process 4312, which tells several
    // running instances apart.
    if (m_showProcessId)
        text += " " + std::to_string(GetCurrentProcessId());
}
