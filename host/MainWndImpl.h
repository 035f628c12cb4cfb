#pragma once
// The main window: the bar itself. It owns the root panel, the undocked panels,
// the start button with its caption, the scroll buttons and the timers, docks
// the bar at a screen edge as an application desktop toolbar (or lets it
// float), auto-hides it, and runs the command group "main".
//
// Life cycle, driven by the host object and the start-up code:
//   CMainWnd::Impl* impl = CMainWnd::Impl::New();      // one reference
//   impl->Init(host, settings, skins, translator, commands, panels, folder, showPid);
//   HWND bar = impl->Create(host, configPath, configRoot, settingsRoot);
//   ... message loop (WM_DESTROY of the bar posts the quit message) ...
//   impl->ReleaseContents();                           // from CMainWnd::Shutdown
//   impl->ReleaseObject();                             // from ~CMainWnd
#include <windows.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <comkit/comkit.h>
#include <pmutils/Menu.h>
#include <pmutils/Window.h>
#include <pmutils/XML.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "AlertsManager.h"
#include "AppBar.h"
#include "AutomaticUpdate.h"
#include "CommandTarget.h"
#include "ControlParents.h"
#include "MainWnd.h"
#include "MainWndCallbacks.h"
#include "ServicePtr.h"
#include "SkinPtr.h"
#include "XmlPtr.h"

class CGeneralSettingsImpl;
class CSkinsManagerImpl;
class CTranslatorImpl;
class CCommandManagerImpl;
class CPanelsManager;
struct CPluginResourceSinks;
class CPanelWrapper;

// Window class of the bar; a second instance finds the first by it.
extern const char kMainWindowClass[];  // "PelmoraWndv10"

// Timers of the bar.
enum {
    kTickTimer = 1,       // 1000 ms: panels tick, working-set trim
    kAutoHideTimer = 2,   // 100 ms: auto-hide polling, only while a docked bar auto-hides
    kStatisticsTimer = 3, // 15 minutes: statistics and update check
    kSkinPreviewTimer = 4 // 5000 ms once: end of a skin preview
};

class CMainWnd::Impl : public KWindow,
                       public CMenuPainter,
                       public CPropCallback,
                       public CPackageInstallerCallback,
                       public CTilePanelCallback,
                       public CPopupCallback,
                       public pm::CCommandTargetImplBase<CMainWnd::Impl>,
                       public comkit::Dispatch<ISkinButtonParent>,
                       public pm::CTextOutputParent {
public:
    COMKIT_BEGIN_MAP(CMainWnd::Impl)
        COMKIT_INTERFACE(ISkinButtonParent)
        COMKIT_INTERFACE(ITextOutputParent)
        COMKIT_INTERFACE_AS(IDispatch, ISkinButtonParent)
    COMKIT_END_MAP()

    // A new object with one reference (the caller's; ReleaseObject drops it).
    static Impl* New();
    void AddRefObject();
    void ReleaseObject();
    // The alert manager made by Init (null before).
    CAlertsManagerImpl* AlertManager() const { return m_alerts.Get(); }

    void Init(CMainWnd* host, CGeneralSettingsImpl* settings, CSkinsManagerImpl* skins, CTranslatorImpl* translator,
              CCommandManagerImpl* commands, const std::shared_ptr<CPanelsManager>& panels,
              const std::string& settingsFolder, bool showProcessId);
    // Creates the bar and its panels; null when the window cannot be created.
    HWND Create(CMainWnd* host, const std::string& configPath, IXmlNode* configRoot, IXmlNode* settingsRoot);
    // After the message loop: drops the popups, the root panel and the controls.
    void ReleaseContents();

    void ArrangePanels();
    void SaveConfiguration();
    void ShowMenu(const std::string& menuName, POINT screenPoint);
    void ReloadSkin();
    static void RegisterWindowClass();
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The application bar.
    int GetDockEdge() const;
    bool IsLeftEdge() const { return GetDockEdge() == appbar::kEdgeLeft; }
    bool IsDocked() const { return appbar::IsDocked(GetDockEdge()); }
    HMONITOR GetMonitor();
    bool RegisterAppBar(HWND window, bool enable);
    RECT GetAppBarRect(int edge, int width, HMONITOR monitor, int alwaysOnTop);
    RECT QueryAppBarPos(int edge, int width, HMONITOR monitor, int alwaysOnTop);
    void SetBarWidth(int width, bool animate, bool expand);
    void ResizeAutoHidden(int width, bool animate, bool expand);
    void DockAt(int width, bool animate, bool expand);
    void PlaceAtEdge(int width, bool animate, bool expand, bool reserve);
    void Collapse();
    void Expand();
    void CheckAutoHide();
    void UpdateAutoHidePolling();
    void ApplyWindowStyle();
    void UpdateWindowTitle();
    void ApplyTransparency();
    void UpdateTrayIcon();
    void AddTrayIcon();
    void RemoveTrayIcon();
    void ClampFloatingRect(const RECT& rect);
    void RedockAtCurrentWidth();

    // State, for the host object and for tests.
    bool IsCreated() const { return m_created; }
    bool IsShown() const { return m_shown; }
    bool IsDragging() const { return m_dragging; }
    bool IsTrayIconShown() const { return m_trayIconShown; }
    int GetMonitorWidth() const { return m_monitorWidth; }
    // Where the last layout put the children.
    const appbar::LayoutResult& GetLayout() const { return m_layout; }
    const std::shared_ptr<CPanelWrapper>& GetRootWrapper() const { return m_root; }
    const std::vector<std::shared_ptr<CPanelWrapper>>& GetPopups() const { return m_popups; }
    ICommandTarget* GetMainCommandTarget() const { return m_chain.Get(); }

    // CPropCallback
    void ApplyWindowSettings() override;
    void SettingsChanged(int changes) override;
    void Redraw() override;
    void ChangeSkin(const std::string& skinName) override;
    // CPackageInstallerCallback
    void SetSkin(const std::string& skinFile) override;
    void AddPanel(const std::string& pluginName, const std::string& panelClass) override;
    void HandleFile(const std::string& path) override;
    // CTilePanelCallback
    void BeginBarResize() override;
    bool CanResizeBar() override;
    void DecorateCaption(std::string& text) override;
    bool UndockPanel(HGLOBAL description) override;
    // CPopupCallback
    void RemovePopup(int panelCookie) override;
    bool DockPanel(HGLOBAL description) override;

    // ISkinButtonParent
    STDMETHODIMP OnDrawBackground(ISkinButton* button, IGraphics* graphics) override;
    STDMETHODIMP OnClick(ISkinButton* button, INT commandId) override;
    // ITextOutputParent (native side)
    using pm::CTextOutputParent::OnDrawBackground;
    using pm::CTextOutputParent::OnClick;
    void OnDrawBackground(const ControlPtr& control, const GraphicsPtr& graphics) override;
    void OnClick(const ControlPtr& control, bool doubleClick) override;

    // Commands of the group "main".
    void OnTogglePelmora();
    void OnHidePelmora();
    void OnAutoHide();
    void OnUpdateAutoHide(const pm::CUpdateUIPtr& ui);
    void OnUpdateDockedOnly(const pm::CUpdateUIPtr& ui);
    void OnOptions();
    // The sample alert over the bar after a skin was shown.
    void ShowSkinPreviewAlert();
    void OnClosePelmora();
    void OnRestore();
    void OnMinimize();
    void OnLockWindow();
    void OnUpdateLockWindow(const pm::CUpdateUIPtr& ui);
    void OnNewPanel();
    void OnHelp();
    void OnUpdateHelp(const pm::CUpdateUIPtr& ui);
    void OnLockPopups();
    void OnUpdateLockPopups(const pm::CUpdateUIPtr& ui);

    // Input from other processes and opening files (MainWndInput.cpp).
    // Handles WM_COPYDATA and the DDE messages; false for any other message.
    bool OnInputMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
    LRESULT OnCopyData(HWND sender, const COPYDATASTRUCT* data);
    LRESULT OnDdeInitiate(HWND client, LPARAM atoms);
    LRESULT OnDdeExecute(HWND client, LPARAM lParam);
    LRESULT OnDdeTerminate(HWND client, LPARAM lParam);
    // fromOutside: the file came from the command line, another process or the
    // shell, so the user is asked before a package or MSI file is installed.
    void OpenFile(const std::string& path, bool fromOutside);
    void OpenCommandLineFile(const std::string& path);
    void InstallPackage(const std::string& path);
    void InstallMsi(const std::string& path);
    void BringToFront();
    void ExecScript(const std::string& text);

    // The root panel's group (none while there is no root panel).
    comkit::ComPtr<IGroupPanel> RootGroup() const;

protected:
    Impl();
    virtual ~Impl();

private:
    class TargetChain;

    int Setting(int param) const;
    void SetSetting(int param, int value);
    pm::CSkinManagerPtr Skins() const;
    pm::CTranslatorPtr Translator() const;
    // A translated message by its id; empty without a translator.
    std::string Message(const std::string& id) const;
    pm::CCommandManagerPtr Commands() const;
    pm::CGlobalSettingsPtr Settings() const;
    RECT MonitorRect();

    void RegisterCommands();
    // Tells the root panel, then every undocked panel, of changed settings
    // (EPanelNotification bits); with testSkin 0 or 1 each then gets the
    // skin-test event with that value, in the same order.
    void NotifyPanels(int changes, int testSkin);
    void CreateControls();
    void CreateChildWindows();
    void PaintBackground(HDC dc);
    void OnPaint();
    void DrawControlBackground(IGraphics* graphics, HWND control);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnWmCommand(int id);
    void OnAppBarNotify(WPARAM code, LPARAM param);
    void OnTrayNotify(LPARAM message);
    void OnDisplayChange();
    void OnMouseMoveDrag();
    void OnButtonUp();
    void StoreFloatingRect();
    // The alert manager of the host (a reference added), null when there is none.
    IAlertManager* HostAlertManager() const;
    void ShowAutoHideInfo();
    void ShowStartMenu();
    void TrimWorkingSet();
    bool ConfirmInstall(const std::string& path);
    void OpenInPanel(const std::string& panelClass, const std::string& path);
    // The managers that take the resources of plug-ins an installation brought.
    CPluginResourceSinks PluginResourceSinks() const;
    int CurrentWidth() const;
    int DragWidthFromCursor();

    // The root panel (MainWndRoot.cpp).
    void CreateRootPanel(IXmlNode* configRoot, IXmlNode* settingsRoot);
    void LoadRootPanels(IXmlNode* settingsRoot);
    void AddObligatoryPanels();
    void SaveLayout(const CXMLElementPtr& config);

    // The undocked panels (MainWndPopups.cpp).
    // A popup over its own element (may be null) hosting the panel element,
    // which the panel reads with loadRoot as its settings root; null on failure.
    std::shared_ptr<CPanelWrapper> CreatePopup(IXmlNode* settingsRoot, IXmlNode* ownElement, IXmlNode* loadRoot,
                                               IXmlNode* panelElement);
    void LoadPopups(IXmlNode* settingsRoot);
    // Writes the "popups" element; false when no popup was loaded or made.
    bool SavePopups(const CXMLElementPtr& config);
    void TellPopups(int changes);
    std::vector<IXmlElementPtr> m_keptPopups;  // saved popups that could not be shown, written back
    bool m_popupsLoaded = false;
    pm::CXmlNodePtr m_rootLayout;     // the layout the root fills itself from at start-up
    IXmlElementPtr m_loadedLayout;    // "pelmora" and "popups" of the settings actually loaded
    IXmlElementPtr m_loadedPopups;
    bool m_savedAtClose = false;
    bool m_rootLoaded = false;        // the root holds the user's layout
    bool m_settingsLoaded = false;    // a settings document was given at creation

    CMainWnd* m_host = nullptr;
    comkit::ComPtr<CGeneralSettingsImpl> m_settings;
    comkit::ComPtr<CSkinsManagerImpl> m_skins;
    comkit::ComPtr<CTranslatorImpl> m_translator;
    comkit::ComPtr<CCommandManagerImpl> m_commands;
    std::shared_ptr<CPanelsManager> m_panels;
    comkit::ComPtr<CAlertsManagerImpl> m_alerts;
    std::string m_settingsFolder;
    std::shared_ptr<CPanelWrapper> m_root;
    std::vector<std::shared_ptr<CPanelWrapper>> m_popups;

    bool m_dragging = false;
    int m_dragWidth = 0;
    bool m_shown = true;
    appbar::AutoHideState m_autoHide;
    int m_monitorWidth = 0;
    int m_monitorNumber = 0;
    HMONITOR m_monitor = nullptr;
    bool m_monitorCached = false;
    bool m_trayIconShown = false;
    appbar::TickState m_ticks;
    appbar::LayoutResult m_layout;
    bool m_created = false;
    bool m_showProcessId = false;

    pm::CSkinButton m_startButton;
    pm::CTextOutput m_startCaption;
    pm::CSkinButton m_scrollUp;
    pm::CSkinButton m_scrollDown;
    int m_commandCookie = 0;
    comkit::ComPtr<ICommandTarget> m_chain;
    ATOM m_ddeApplication = 0;
    ATOM m_ddeTopic = 0;
    CAutomaticUpdate m_update;
};
