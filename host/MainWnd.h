#pragma once
// The host object: the one COM object through which plug-ins, panels and
// scripts reach the host. It is the type library's IPelmora (also its
// IDispatch), the control factory, the parent of the root panel, the plug-in
// that owns the built-in panel classes, a command target over the main
// window's command group "main" and the statistics database.
//
// Its window state lives in the nested CMainWnd::Impl (host/MainWndImpl.h);
// the host object owns it and hands it out through GetImpl().
//
// Life cycle (start-up code):
//   comkit::Object<CMainWnd>* host;  comkit::Object<CMainWnd>::Create(&host);
//   host->Init(settings, skins, translator, commands, panels, settingsFolder, showProcessId);
//   host->GetImpl()->Create(host, configPath, configRoot, settingsRoot);
//   ... message loop ...
//   host->Shutdown();
//   host->Release();   // plug-ins may still hold references; the object stays usable
#include <windows.h>
#include <pelmora.h>
#include <pelmora_host.h>
#include <comkit/comkit.h>
#include <map>
#include <memory>
#include <string>
#include "CommandTarget.h"
#include "PanelCreators.h"
#include "StatDatabase.h"

// The program's version: 1.4, build 75 (also what a settings file records).
const int kPelmoraVersionMajor = 1;
const int kPelmoraVersionMinor = 4;
const int kPelmoraBuild = 75;

class CGeneralSettingsImpl;
class CSkinsManagerImpl;
class CTranslatorImpl;
class CCommandManagerImpl;
class CPanelsManager;
class CPanelWrapper;
class CTilePanelCallback;

class CMainWnd : public comkit::Dispatch<IPelmora>,
                 public comkit::Dispatch<IPanelParent>,
                 public pm::CCommandTargetChain,
                 public comkit::Dispatch<IPlugin>,
                 public comkit::Dispatch<IPanelCreator>,
                 public comkit::Dispatch<IControlFactory>,
                 public CStatDatabaseImpl {
public:
    class Impl;

    COMKIT_BEGIN_MAP(CMainWnd)
        COMKIT_INTERFACE(IPelmora)
        COMKIT_INTERFACE(IControlFactory)
        COMKIT_INTERFACE_AS(IDispatch, IPelmora)
        COMKIT_INTERFACE(IPlugin)
        COMKIT_INTERFACE(IPanelCreator)
        COMKIT_INTERFACE(IPanelParent)
        COMKIT_INTERFACE(ICommandTarget)
        COMKIT_INTERFACE(IStatDatabase)
    COMKIT_END_MAP()

    // Keeps the managers, makes the main window object (without its window;
    // Impl::Create makes that) and loads the statistics.
    void Init(CGeneralSettingsImpl* settings, CSkinsManagerImpl* skins, CTranslatorImpl* translator,
              CCommandManagerImpl* commands, const std::shared_ptr<CPanelsManager>& panels,
              const std::string& settingsFolder, bool showProcessId);
    // The same services without a main window object: every interface answers,
    // the calls that need the window fail or do nothing (tests, tools). Any of
    // the managers may be null.
    void InitWithoutWindow(IGlobalSettings* settings, ISkinManager* skins, ITranslator* translator,
                           ICommandManager* commands, const std::shared_ptr<CPanelsManager>& panels,
                           const std::string& settingsFolder, bool showProcessId);
    // After the message loop: saves the statistics, empties the control-creator
    // map and releases the main window's panels, popups and controls.
    void Shutdown();

    // Null until Init has created the window object, and again after the
    // destructor has deleted it.
    Impl* GetImpl() const { return m_impl; }

    // The built-in panel classes, in registration order.
    const CPanelCreators& GetPanelCreators() const { return m_panelCreators; }
    const std::shared_ptr<CPanelsManager>& GetPanelsManager() const { return m_panels; }
    const std::string& GetSettingsFolder() const { return m_settingsFolder; }
    bool ShowsProcessId() const { return m_showProcessId; }
    // Writes the statistics file (every 15 minutes and at shut-down).
    void SaveStatistics();

    // IPelmora
    STDMETHOD(GetPanel)(BSTR panelClass, IUnknown** panel) override;
    STDMETHOD(RegisterPanel)(BSTR panelClass, BSTR panelCaption, BSTR panelDescription, INT himagelist,
                             BSTR panelIcon, BSTR panelCategory, BSTR categoryIcon, BSTR panelFiles,
                             BSTR panelCanvas, INT pluginCookie) override;
    STDMETHOD(GetTranslator)(ITranslator** translator) override;
    STDMETHOD(GetSkinManager)(ISkinManager** skinManager) override;
    STDMETHOD(GetAlertManager)(IAlertManager** alertManager) override;
    STDMETHOD(GetCommandManager)(ICommandManager** commandManager) override;
    STDMETHOD(GetGlobalSettings)(IGlobalSettings** settings) override;
    STDMETHOD(GetControlFactory)(IControlFactory** factory) override;
    STDMETHOD(CreateGraphics)(INT hdc, IGraphics** graphics) override;
    STDMETHOD(OpenXml)(BSTR filePath, BSTR* errorMsg, IXmlNode** node) override;
    STDMETHOD(GetVersion)(INT* major, INT* minor, INT* build) override;
    STDMETHOD(GetSettingsDir)(BSTR* dir) override;
    STDMETHOD(SaveConfiguration)() override;
    STDMETHOD(Log)(BSTR text) override;
    STDMETHOD(RegisterPanel2)(BSTR panelClass, BSTR panelCaption, BSTR panelDescription, INT himagelist,
                              BSTR panelIcon, BSTR panelCategory, BSTR categoryIcon, BSTR panelFiles,
                              BSTR panelCanvas, INT panelFlags, INT pluginCookie) override;
    // Asks the root group panel to add a panel of the class; true when it did.
    virtual bool AddPanelToRoot(const char* panelClass);

    // IPanelParent (of the root panel)
    STDMETHOD(ActivatePanel)(INT panelCookie) override;
    STDMETHOD(SetCaption)(INT panelCookie, BSTR caption) override;
    STDMETHOD(DrawBackground)(IGraphics* graphics, INT panelCookie, RECT* rc) override;
    STDMETHOD(DrawPanelBackground)(IGraphics* graphics, INT panelCookie) override;
    STDMETHOD(DrawControlBackground)(IGraphics* graphics, INT panelCookie, INT hwndControl) override;
    STDMETHOD(ArrangePanels)() override;
    STDMETHOD(InvalidatePanel)(INT hwnd, RECT* rc, BOOL erase) override;

    // ICommandTarget: the main window's command group "main".
    pm::CCommandTargetBase* GetCommandTarget() override;

    // IPlugin (the host as the owner of the built-in classes)
    STDMETHOD(Load)(BSTR* author, BSTR* authorEMail, BSTR* description, BSTR* website, INT pelmoraBuild,
                    IPelmora* pelmora, IXmlNode* pluginConfig, INT pluginCookie) override;
    STDMETHOD(Unload)() override;
    STDMETHOD(OnPluginLoaded)(BSTR plugin) override;

    // IPanelCreator
    STDMETHOD(CreatePanel)(IPanel** panel, BSTR panelClass) override;

    // IControlFactory
    STDMETHOD(CreateTextOutput)(ITextOutput** control) override;
    STDMETHOD(CreateListOutput)(IListOutput** control) override;
    STDMETHOD(CreateMarqueeOutput)(IMarqueeOutput** control) override;
    STDMETHOD(CreateSkinButton)(ISkinButton** control) override;
    STDMETHOD(CreateSkinProgressBar)(ISkinProgressBar** control) override;
    STDMETHOD(CreateSkinSlider)(ISkinSlider** control) override;
    STDMETHOD(CreateBarChart)(IBarChart** control) override;
    STDMETHOD(CreateDetailsWnd)(IDetailsWnd** details) override;
    STDMETHOD(CreateTextDetailsWnd)(ITextDetailsWnd** details) override;
    STDMETHOD(CreateLinkDetailsWnd)(ILinkDetailsWnd** details) override;
    STDMETHOD(CreateHTMLDetailsWnd)(IHTMLDetailsWnd** details) override;
    STDMETHOD(CreateWebBrowserDetailsWnd)(IWebBrowserDetailsWnd** details) override;
    STDMETHOD(InteriorToDetailsSize)(SIZE interior, BSTR caption, SIZE* size) override;
    STDMETHOD(HideAllDetails)() override;
    STDMETHOD(IsDetailsDisplayed)(BOOL* displayed) override;
    STDMETHOD(CreatePopupMenu)(wireHMENU* menu) override;
    STDMETHOD(InsertMenuSeparator)(wireHMENU menu, INT position) override;
    STDMETHOD(InsertMenuItem)(wireHMENU menu, INT position, BSTR caption, INT command) override;
    STDMETHOD(RegisterCreator)(BSTR ctrlClass, IControlCreator* creator) override;
    STDMETHOD(UnregisterCreator)(BSTR ctrlClass) override;
    STDMETHOD(CreateControl)(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas, IControl** control) override;
    STDMETHOD(CreateEventHandler)(BSTR ctrlClass, IEventHandler** handler) override;

protected:
    CMainWnd();
    virtual ~CMainWnd();

    // The main window's callback for group panels (null without a window object).
    CTilePanelCallback* TilePanelCallback() const;
    void StoreServices(IGlobalSettings* settings, ISkinManager* skins, ITranslator* translator,
                       ICommandManager* commands, const std::shared_ptr<CPanelsManager>& panels,
                       const std::string& settingsFolder, bool showProcessId);

    Impl* m_impl = nullptr;
    comkit::ComPtr<IGlobalSettings> m_settings;
    comkit::ComPtr<ISkinManager> m_skins;
    comkit::ComPtr<ITranslator> m_translator;
    comkit::ComPtr<ICommandManager> m_commands;
    std::shared_ptr<CPanelsManager> m_panels;
    std::string m_settingsFolder;
    bool m_showProcessId = false;
    CPanelCreators m_panelCreators;
    // Control class (exact, case-sensitive) -> its creator.
    std::map<std::string, comkit::ComPtr<IControlCreator>> m_controlCreators;
};
