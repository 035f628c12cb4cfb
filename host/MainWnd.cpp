/*
 * Serves plugins and panels as the host object: it hands out the shared services, registers and
 * creates panels, and makes controls. Init or InitWithoutWindow must run first, since both store
 * the services that the getters return. Work that needs a real window goes to m_impl, which stays
 * null in a host without one, so those methods test it and then fail, do nothing or answer null.
 * Controls that plugins supply come from the creators held in m_controlCreators. Shutdown saves
 * the statistics and empties the window, and the destructor releases it.
 */
#include "MainWnd.h"
#include <pmutils/Log.h>
#include <pmutils/Menu.h>
#include <pmutils/Texts.h>
#include "BarChart.h"
#include "CommandManager.h"
#include "Controls.h"
#include "GeneralSettings.h"
#include "Graphics.h"
#include "MainWndImpl.h"
#include "PanelsManager.h"
#include "SkinsManager.h"
#include "TranslatorImpl.h"
#include "XmlNode.h"

namespace {

template <class T>
void ClearOut(T** out)
{
    if (out) *out = nullptr;
}

// Hands out the interface I of a service; the query's own result, E_FAIL
// when there is no service.
template <class I>
HRESULT QueryService(IUnknown* service, I** out)
{
    // The result is cleared before the service is tested, so a failure leaves null. On success
    // QueryInterface has added a reference that the caller must release.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!service) return E_FAIL;
    return service->QueryInterface(__uuidof(I), reinterpret_cast<void**>(out));
}

// A control class this build does not have yet.
template <class I>
HRESULT NotAvailable(I** out)
{
    ClearOut(out);
    return out ? E_FAIL : E_POINTER;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

CMainWnd::CMainWnd() : m_panelCreators(CreateBuiltInPanelCreators()) {}

CMainWnd::~CMainWnd()
{
    if (m_impl) {
        Impl* impl = m_impl;
        // The member is cleared before the release, so a call that comes back into this object
        // meanwhile finds no window instead of one being destroyed.
        m_impl = nullptr;
        impl->ReleaseObject();
    }
}

void CMainWnd::StoreServices(IGlobalSettings* settings, ISkinManager* skins, ITranslator* translator,
                             ICommandManager* commands, const std::shared_ptr<CPanelsManager>& panels,
                             const std::string& settingsFolder, bool showProcessId)
{
    // Shared by both ways of initializing, so the getters work the same with and without a window.
    m_settings = settings;
    m_skins = skins;
    m_translator = translator;
    m_commands = commands;
    m_panels = panels;
    m_settingsFolder = settingsFolder;
    m_showProcessId = showProcessId;
}

void CMainWnd::InitWithoutWindow(IGlobalSettings* settings, ISkinManager* skins, ITranslator* translator,
                                 ICommandManager* commands, const std::shared_ptr<CPanelsManager>& panels,
                                 const std::string& settingsFolder, bool showProcessId)
{
    StoreServices(settings, skins, translator, commands, panels, settingsFolder, showProcessId);
    // The statistics get their folder before they are loaded. m_impl is not touched here, so
    // methods that need the window take their windowless branch.
    CStatDatabaseImpl::Init(settingsFolder);
    CStatDatabaseImpl::Load();
}

void CMainWnd::Init(CGeneralSettingsImpl* settings, CSkinsManagerImpl* skins, CTranslatorImpl* translator,
                    CCommandManagerImpl* commands, const std::shared_ptr<CPanelsManager>& panels,
                    const std::string& settingsFolder, bool showProcessId)
{
    StoreServices(settings, skins, translator, commands, panels, settingsFolder, showProcessId);
    // A repeated Init keeps the existing window object and initializes it again. If none can be
    // made, the services are already stored and the host goes on as one without a window.
    if (!m_impl) m_impl = Impl::New();
    if (m_impl)
        m_impl->Init(this, settings, skins, translator, commands, panels, settingsFolder, showProcessId);
    else
        PMLOG << "The main window object could not be made" << std::endl;
    CStatDatabaseImpl::Init(settingsFolder);
    CStatDatabaseImpl::Load();
}

void CMainWnd::SaveStatistics()
{
    if (m_impl) {
        CStatDatabaseImpl::Save(m_settings, m_impl->GetRootWrapper());
        return;
    }
    // Without a window there is no root panel wrapper, so an empty pointer is passed in its place.
    CStatDatabaseImpl::Save(m_settings, std::shared_ptr<CPanelWrapper>());
}

void CMainWnd::Shutdown()
{
    // The statistics are taken from the root wrapper, so they are saved before the window gives up
    // its contents. The plugins' control creators are dropped in between. m_impl itself remains
    // until the destructor.
    SaveStatistics();
    m_controlCreators.clear();
    if (m_impl) m_impl->ReleaseContents();
}

CTilePanelCallback* CMainWnd::TilePanelCallback() const
{
    // Null in a host without a window; CreatePanel passes that on to the group it sets up.
    return m_impl;
}

// ------------------------------------------------------------------ IPelmora

STDMETHODIMP CMainWnd::GetPanel(BSTR panelClass, IUnknown** panel)
{
    // S_OK does not mean that a panel was found, so the caller must set its pointer to null
    // beforehand. A panel that is found carries a reference for the caller.
    if (!panel) return E_POINTER;
    // Without a hosted panel of the class the out-parameter stays as given.
    CPanelWrapper* wrapper = FindPanelWrapper(comkit::ToAnsi(panelClass));
    if (wrapper && wrapper->GetPanel()) {
        *panel = wrapper->GetPanel();
        (*panel)->AddRef();
    }
    return S_OK;
}

STDMETHODIMP CMainWnd::RegisterPanel(BSTR panelClass, BSTR panelCaption, BSTR panelDescription, INT himagelist,
                                     BSTR panelIcon, BSTR panelCategory, BSTR categoryIcon, BSTR panelFiles,
                                     BSTR panelCanvas, INT pluginCookie)
{
    // The older form without flags: it registers with flags 0.
    return RegisterPanel2(panelClass, panelCaption, panelDescription, himagelist, panelIcon, panelCategory,
                          categoryIcon, panelFiles, panelCanvas, 0, pluginCookie);
}

STDMETHODIMP CMainWnd::GetTranslator(ITranslator** translator)
{
    return QueryService(m_translator.Get(), translator);
}

STDMETHODIMP CMainWnd::GetSkinManager(ISkinManager** skinManager)
{
    return QueryService(m_skins.Get(), skinManager);
}

STDMETHODIMP CMainWnd::GetAlertManager(IAlertManager** alertManager)
{
    // The alert manager belongs to the main window: a host without one has none.
    return QueryService<IAlertManager>(m_impl ? m_impl->AlertManager() : nullptr, alertManager);
}

STDMETHODIMP CMainWnd::GetCommandManager(ICommandManager** commandManager)
{
    return QueryService(m_commands.Get(), commandManager);
}

STDMETHODIMP CMainWnd::GetGlobalSettings(IGlobalSettings** settings)
{
    return QueryService(m_settings.Get(), settings);
}

STDMETHODIMP CMainWnd::GetControlFactory(IControlFactory** factory)
{
    // This object is its own control factory, so the query goes to its own identity.
    return QueryService(Identity(), factory);
}

STDMETHODIMP CMainWnd::CreateGraphics(INT hdc, IGraphics** graphics)
{
    if (!graphics) return E_POINTER;
    // The leading :: selects the free function; without it the method would be looked up first.
    // The handle is widened through INT_PTR because a direct cast would change integer size and
    // pointer type at once.
    return ::CreateGraphics(reinterpret_cast<HDC>(static_cast<INT_PTR>(hdc)), graphics);
}

STDMETHODIMP CMainWnd::OpenXml(BSTR filePath, BSTR* errorMsg, IXmlNode** node)
{
    if (!node) return E_POINTER;
    *node = nullptr;
    // The error text is optional and is written only on failure; after a success errorMsg still
    // holds what the caller put there. The caller frees the string.
    std::string error;
    if (OpenXmlNode(node, comkit::ToAnsi(filePath), error)) return S_OK;
    if (errorMsg) *errorMsg = comkit::AllocBstr(error);
    return E_FAIL;
}

STDMETHODIMP CMainWnd::GetVersion(INT* major, INT* minor, INT* build)
{
    // All three pointers are needed; if one is null, none of the values is written.
    if (!major || !minor || !build) return E_POINTER;
    *major = kPelmoraVersionMajor;
    *minor = kPelmoraVersionMinor;
    *build = kPelmoraBuild;
    return S_OK;
}

STDMETHODIMP CMainWnd::GetSettingsDir(BSTR* dir)
{
    if (!dir) return E_POINTER;
    *dir = comkit::AllocBstr(m_settingsFolder);
    // A null string here means the allocation failed.
    return *dir ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CMainWnd::SaveConfiguration()
{
    if (m_impl) {
        m_impl->SaveConfiguration();
        return S_OK;
    }
    // Only the window object can save the configuration, so a host without one reports failure
    // rather than a save that did not happen.
    return E_FAIL;
}

STDMETHODIMP CMainWnd::Log(BSTR text)
{
    PMLOG << comkit::ToWideString(text) << std::endl;
    return S_OK;
}

STDMETHODIMP CMainWnd::RegisterPanel2(BSTR panelClass, BSTR panelCaption, BSTR panelDescription, INT himagelist,
                                      BSTR panelIcon, BSTR panelCategory, BSTR categoryIcon, BSTR panelFiles,
                                      BSTR panelCanvas, INT panelFlags, INT pluginCookie)
{
    // A plugin may register before a panels manager exists or in a host without one; the class
    // name is logged so that the failed registration can be traced.
    if (!m_panels) {
        PMLOG << "RegisterPanel2: no panels manager to register the panel class " << comkit::ToAnsi(panelClass)
              << std::endl;
        return E_FAIL;
    }
    using comkit::ToAnsi;
    // The image list arrives as a 32-bit integer and is widened before it becomes a handle again.
    HIMAGELIST images = reinterpret_cast<HIMAGELIST>(static_cast<INT_PTR>(himagelist));
    return m_panels->RegisterPanelClass(ToAnsi(panelClass), ToAnsi(panelCaption), ToAnsi(panelDescription), images,
                                        ToAnsi(panelIcon), ToAnsi(panelCategory), ToAnsi(categoryIcon),
                                        ToAnsi(panelFiles), ToAnsi(panelCanvas), panelFlags, pluginCookie)
               ? S_OK
               : E_FAIL;
}

bool CMainWnd::AddPanelToRoot(const char* panelClass)
{
    // No class (or an empty one) lets the root group run its New-panel dialog.
    const char* wanted = panelClass && *panelClass ? panelClass : nullptr;
    // The group stays null without a window, or when the window has no root group; both cases end
    // in the log line below.
    comkit::ComPtr<IGroupPanel> group;
    if (m_impl)
        group = m_impl->RootGroup();
    if (group)
        return group->AddPanel(wanted);
    PMLOG << "AddPanelToRoot: no root group to add a panel of the class " << (wanted ? wanted : "") << std::endl;
    return false;
}

// -------------------------------------------------------------- IPanelParent

STDMETHODIMP CMainWnd::ActivatePanel(INT)
{
    // The main window has no single panel to activate and no caption to change for a panel, so
    // this and SetCaption accept the call and do nothing.
    return S_OK;
}

STDMETHODIMP CMainWnd::SetCaption(INT, BSTR)
{
    return S_OK;
}

STDMETHODIMP CMainWnd::DrawBackground(IGraphics*, INT, RECT*)
{
    return S_OK;
}

STDMETHODIMP CMainWnd::DrawPanelBackground(IGraphics* graphics, INT panelCookie)
{
    // Ends in DrawBackground, as DrawControlBackground does, so a change there reaches all three.
    // The null rectangle names no particular area.
    return DrawBackground(graphics, panelCookie, nullptr);
}

STDMETHODIMP CMainWnd::DrawControlBackground(IGraphics* graphics, INT panelCookie, INT)
{
    return DrawBackground(graphics, panelCookie, nullptr);
}

STDMETHODIMP CMainWnd::ArrangePanels()
{
    if (m_impl) m_impl->ArrangePanels();
    return S_OK;
}

STDMETHODIMP CMainWnd::InvalidatePanel(INT hwnd, RECT* rc, BOOL erase)
{
    // A null window would invalidate every window on the desktop.
    if (HWND w = reinterpret_cast<HWND>(static_cast<INT_PTR>(hwnd)))
        InvalidateRect(w, rc, pm::IsTrue(erase) ? TRUE : FALSE);
    return S_OK;
}

// ------------------------------------------------------------ ICommandTarget

pm::CCommandTargetBase* CMainWnd::GetCommandTarget()
{
    // The cast names the base class through which the window object acts as command target;
    // without a window there is no target.
    if (m_impl) return static_cast<pm::CCommandTargetImplBase<Impl>*>(m_impl);
    return nullptr;
}

// ------------------------------------------------------------------- IPlugin

STDMETHODIMP CMainWnd::Load(BSTR* author, BSTR* authorEMail, BSTR* description, BSTR* website, INT, IPelmora*,
                            IXmlNode*, INT)
{
    // The host has no plugin details to report. Clearing the strings keeps a caller from reading
    // or freeing an uninitialized pointer, and each of them may be null.
    for (BSTR* out : {author, authorEMail, description, website})
        if (out) *out = nullptr;
    return S_OK;
}

STDMETHODIMP CMainWnd::Unload()
{
    return S_OK;
}

STDMETHODIMP CMainWnd::OnPluginLoaded(BSTR)
{
    return S_OK;
}

// ------------------------------------------------------------- IPanelCreator

STDMETHODIMP CMainWnd::CreatePanel(IPanel** panel, BSTR panelClass)
{
    if (!panel) return E_POINTER;
    *panel = nullptr;
    const std::string name = comkit::ToAnsi(panelClass);
    for (const auto& creator : m_panelCreators) {
        // The first creator whose name matches, ignoring case, decides the result: if it fails, no
        // later one is tried.
        if (!EqualNoCase(creator->className, name)) continue;
        // Held in a smart pointer so that the early returns release whatever was created and leave
        // the caller's pointer null.
        comkit::ComPtr<IPanel> created;
        HRESULT hr = creator->CreatePanel(created.ReleaseAndGetAddressOf());
        if (FAILED(hr)) return hr;
        // A creator can report success without a panel; that counts as a failure here.
        if (!created) return E_FAIL;
        comkit::ComPtr<IGroupPanel> group = created.Query<IGroupPanel>();
        // A group panel builds on the tile callback and the panels manager, so it receives both
        // before the caller sees it. Other panels do not offer IGroupPanel and skip this step.
        if (group) group->Init(TilePanelCallback(), m_panels.get(), true);
        *panel = created.Detach();
        return hr;
    }
    return E_FAIL;
}

// ----------------------------------------------------------- IControlFactory
// The skinned controls and the details windows are separate classes of their
// own; the ones this build lacks answer E_FAIL.

STDMETHODIMP CMainWnd::CreateTextOutput(ITextOutput** control)
{
    // The out-pointer goes on unchecked, here and in the other methods that only forward to
    // skinctl, so handling null is left to the function called.
    return skinctl::CreateTextOutput(control);
}

STDMETHODIMP CMainWnd::CreateListOutput(IListOutput** control)
{
    return skinctl::CreateListOutput(control);
}

STDMETHODIMP CMainWnd::CreateMarqueeOutput(IMarqueeOutput** control)
{
    return skinctl::CreateMarqueeOutput(control);
}

STDMETHODIMP CMainWnd::CreateSkinButton(ISkinButton** control)
{
    return skinctl::CreateSkinButton(control);
}

STDMETHODIMP CMainWnd::CreateSkinProgressBar(ISkinProgressBar** control)
{
    return skinctl::CreateSkinProgressBar(control);
}

STDMETHODIMP CMainWnd::CreateSkinSlider(ISkinSlider** control)
{
    return skinctl::CreateSkinSlider(control);
}

STDMETHODIMP CMainWnd::CreateBarChart(IBarChart** control)
{
    if (!control) return E_POINTER;
    // Every failure code is reduced to E_FAIL, so a caller cannot tell the reasons apart.
    return FAILED(comkit::CreateInstance<CBarChartImpl>(control)) ? E_FAIL : S_OK;
}

STDMETHODIMP CMainWnd::CreateDetailsWnd(IDetailsWnd** details)
{
    return skinctl::CreateDetailsWnd(details);
}

STDMETHODIMP CMainWnd::CreateTextDetailsWnd(ITextDetailsWnd** details)
{
    return skinctl::CreateTextDetailsWnd(details);
}

STDMETHODIMP CMainWnd::CreateLinkDetailsWnd(ILinkDetailsWnd** details)
{
    return skinctl::CreateLinkDetailsWnd(details);
}

STDMETHODIMP CMainWnd::CreateHTMLDetailsWnd(IHTMLDetailsWnd** details)
{
    return skinctl::CreateHTMLDetailsWnd(details);
}

STDMETHODIMP CMainWnd::CreateWebBrowserDetailsWnd(IWebBrowserDetailsWnd** details)
{
    return skinctl::CreateWebBrowserDetailsWnd(details);
}

STDMETHODIMP CMainWnd::InteriorToDetailsSize(SIZE interior, BSTR caption, SIZE* size)
{
    if (!size) return E_POINTER;
    // The size is assigned only once the calculation has finished; if it throws, the caller's
    // value stays unchanged.
    return comkit::GuardedVoid(
        [&] { *size = skinctl::InteriorToDetailsSize(m_skins, interior, comkit::ToWideString(caption)); });
}

STDMETHODIMP CMainWnd::HideAllDetails()
{
    skinctl::HideAllDetails();
    return S_OK;
}

STDMETHODIMP CMainWnd::IsDetailsDisplayed(BOOL* displayed)
{
    if (!displayed) return E_POINTER;
    // The whole 32-bit BOOL is written (-1 or 0), not only its low half.
    *displayed = skinctl::IsDetailsDisplayed() ? -1 : 0;
    return S_OK;
}

STDMETHODIMP CMainWnd::CreatePopupMenu(wireHMENU* menu)
{
    // The caller owns the menu and must destroy it. S_OK is returned even when Windows makes no
    // menu, so the handle itself has to be tested.
    if (!menu) return E_POINTER;
    *menu = reinterpret_cast<wireHMENU>(::CreatePopupMenu());
    return S_OK;
}

STDMETHODIMP CMainWnd::InsertMenuSeparator(wireHMENU menu, INT position)
{
    MENUITEMINFOA item = {};
    item.cbSize = 48;
    // The structure starts zeroed and only the type is marked valid, so the separator gets no text
    // and no command number. TRUE in the call makes position an index rather than a command
    // number.
    item.fMask = MIIM_TYPE;
    item.fType = MFT_SEPARATOR;
    ::InsertMenuItemA(reinterpret_cast<HMENU>(menu), static_cast<UINT>(position), TRUE, &item);
    return S_OK;
}

STDMETHODIMP CMainWnd::InsertMenuItem(wireHMENU menu, INT position, BSTR caption, INT command)
{
    // The companion's insertion: by position (-1 at the end); an empty caption
    // or "-" makes a separator.
    ::InsertMenuItemA(reinterpret_cast<HMENU>(menu), static_cast<UINT>(command), comkit::ToAnsi(caption), position);
    return S_OK;
}

STDMETHODIMP CMainWnd::RegisterCreator(BSTR ctrlClass, IControlCreator* creator)
{
    // A null creator is refused here, so CreateControl and CreateEventHandler can call a
    // registered one without testing it.
    if (!creator) return E_INVALIDARG;
    const std::string name = comkit::ToAnsi(ctrlClass);
    if (m_controlCreators.count(name)) return E_FAIL;  // the first registration stays
    m_controlCreators[name] = creator;
    return S_OK;
}

STDMETHODIMP CMainWnd::UnregisterCreator(BSTR ctrlClass)
{
    // erase returns the number of entries removed, so a name that was not registered gives E_FAIL.
    return m_controlCreators.erase(comkit::ToAnsi(ctrlClass)) ? S_OK : E_FAIL;
}

STDMETHODIMP CMainWnd::CreateControl(BSTR ctrlClass, IXmlNode* description, ICanvas* canvas, IControl** control)
{
    if (!control) return E_POINTER;
    *control = nullptr;
    // Creators are found by the name they registered under; the built-in controls have their own
    // methods and are not looked up here.
    auto it = m_controlCreators.find(comkit::ToAnsi(ctrlClass));
    if (it == m_controlCreators.end()) return E_FAIL;
    // Keep the creator while it works, even if it unregisters itself.
    comkit::ComPtr<IControlCreator> creator = it->second;
    creator->CreateControl(ctrlClass, description, canvas, control);
    // Success is judged by the control delivered, not by the creator's return code, which is
    // ignored.
    return *control ? S_OK : E_FAIL;
}

STDMETHODIMP CMainWnd::CreateEventHandler(BSTR ctrlClass, IEventHandler** handler)
{
    if (!handler) return E_POINTER;
    *handler = nullptr;
    auto it = m_controlCreators.find(comkit::ToAnsi(ctrlClass));
    if (it == m_controlCreators.end()) return E_FAIL;
    // Held for the same reason as in CreateControl: unregistering during the call would remove the
    // map entry and its reference.
    comkit::ComPtr<IControlCreator> creator = it->second;
    creator->CreateEventHandler(ctrlClass, handler);
    return *handler ? S_OK : E_FAIL;
}
