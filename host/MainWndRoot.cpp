// The root panel of the bar: a tile panel the main window makes itself, fills
// from the saved layout (or the configuration's default layout) once the
// plug-ins are loaded, and saves into the settings file.
#include "MainWndImpl.h"
#include <pmutils/Log.h>
#include <pmutils/Paths.h>
#include "SettingsFiles.h"
#include "PanelsManager.h"
#include "PanelWrapper.h"
#include "TilePanel.h"
#include "XmlNode.h"

namespace {

bool OutlookInstalled()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "Outlook.Application\\CurVer", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

}  // namespace

void CMainWnd::Impl::CreateRootPanel(IXmlNode* configRoot, IXmlNode* settingsRoot)
{
    pm::CXmlNodePtr config(configRoot), settings(settingsRoot);
    pm::CXmlNodePtr defaults = config.GetNode(OutlookInstalled() ? "pelmorawoutlook" : "pelmora");
    if (!defaults)
        defaults = config.GetNode("pelmora");
    pm::CXmlNodePtr user = settings.GetNode("pelmora");
    m_rootLayout = user ? user : defaults;
    // What the settings file held, written back while it cannot be rebuilt.
    IXmlElementPtr loaded = ElementOfNode(settingsRoot);
    m_loadedLayout = loaded ? loaded->getXPathA("pelmora") : IXmlElementPtr();
    m_loadedPopups = loaded ? loaded->getXPathA("popups") : IXmlElementPtr();
    m_settingsLoaded = loaded != nullptr;

    m_root = std::make_shared<CPanelWrapper>(std::string(), "tile", 0, 1, defaults.get(), user.get());
    if (FAILED(CreateTilePanel(m_root->PanelSlot())) || !m_root->GetPanel()) {
        PMLOG << "Root panel not created" << std::endl;
        return;
    }
    comkit::ComPtr<IGroupPanel> group = RootGroup();
    if (group)
        group->Init(this, m_panels.get(), false);
    m_root->QueryPanelWindow();
    IPanel* panel = m_root->GetPanel();
    IScrollPanel* scroll = nullptr;
    if (SUCCEEDED(panel->QueryInterface(__uuidof(IScrollPanel), reinterpret_cast<void**>(&scroll))) && scroll) {
        m_root->SetScrollPanel(scroll);
        scroll->Release();
    }
    IPanelCommands* commands = nullptr;
    if (SUCCEEDED(panel->QueryInterface(__uuidof(IPanelCommands), reinterpret_cast<void**>(&commands))) && commands) {
        m_root->SetPanelCommands(commands);
        commands->Release();
    }
    comkit::ComPtr<IPanelConfig> panelConfig;
    panelConfig.Attach(m_root->GetConfig());
    if (FAILED(panel->Create(static_cast<INT>(reinterpret_cast<INT_PTR>(m_hWnd)), static_cast<IPelmora*>(m_host),
                             static_cast<IPanelParent*>(m_host), panelConfig.Get(), nullptr, configRoot,
                             defaults.get(), settingsRoot, user.get(), 1))) {
        PMLOG << "Root panel not created: its window cannot be made" << std::endl;
        m_root.reset();
    }
}

comkit::ComPtr<IGroupPanel> CMainWnd::Impl::RootGroup() const
{
    comkit::ComPtr<IGroupPanel> group;
    if (m_root && m_root->GetPanel()) {
        IGroupPanel* p = nullptr;
        if (SUCCEEDED(m_root->GetPanel()->QueryInterface(__uuidof(IGroupPanel), reinterpret_cast<void**>(&p))) && p)
            group.Attach(p);
    }
    return group;
}

void CMainWnd::Impl::LoadRootPanels(IXmlNode* settingsRoot)
{
    comkit::ComPtr<IGroupPanel> group = RootGroup();
    if (group) {
        group->LoadPanels(m_rootLayout.get(), settingsRoot);
        m_rootLoaded = true;
    }
    m_rootLayout = pm::CXmlNodePtr();
    LoadPopups(settingsRoot);
    ArrangePanels();
}

void CMainWnd::Impl::AddObligatoryPanels()
{
    comkit::ComPtr<IGroupPanel> group = RootGroup();
    if (!group || !m_panels)
        return;
    for (int i = 0; i < m_panels->GetClassCount(); ++i) {
        const CPanelClassInfo* info = m_panels->GetPanelClass(i);
        if (!info || (info->flags & PF_OBLIGATORY_PANEL) == 0)
            continue;
        // A panel the user moved into a nested group counts too.
        bool present = false;
        for (CPanelWrapper* w : PanelWrappers())
            if (w != m_root.get() && lstrcmpiA(w->GetClass().c_str(), info->className.c_str()) == 0)
                present = true;
        if (!present)
            group->AddPanel(info->className.c_str());
    }
}

namespace {

// An element of the settings file as it is now (null when it cannot be read).
IXmlElementPtr CurrentFileElement(const std::string& folder, const char* tag)
{
    const std::string file = getSettingsFile(folder);
    CXMLFile current;
    int status = 0;
    std::string error;
    if (!fileExists(file) || !current.Load(file, status, error))
        return IXmlElementPtr();
    return current.get(tag);
}

}  // namespace

void CMainWnd::Impl::SaveLayout(const CXMLElementPtr& config)
{
    // A root that was never filled knows nothing of the user's panels: the
    // layout that was loaded is kept instead. Only a bar given no settings
    // document at all takes what the file holds now.
    if (!m_settingsLoaded) {
        if (!m_rootLoaded && !m_loadedLayout)
            m_loadedLayout = CurrentFileElement(m_settingsFolder, "pelmora");
        if (!m_loadedPopups)
            m_loadedPopups = CurrentFileElement(m_settingsFolder, "popups");
    }
    if (m_root && m_root->GetPanel() && m_rootLoaded) {
        CXMLElementPtr pelmora = config->push_elem("pelmora", 1);
        pm::CXmlBuilderPtr layout = CreateXmlBuilderPtr(pelmora), root = CreateXmlBuilderPtr(config);
        if (layout && root)
            m_root->GetPanel()->Save(layout.get(), root.get());
    } else if (m_loadedLayout) {
        config->push_elem(CopyElement(m_loadedLayout));
    } else {
        config->push_elem("pelmora", 1);
    }
    // Without popups loaded or made, what was loaded goes back as it was.
    if (SavePopups(config))
        return;
    if (m_loadedPopups)
        config->push_elem(CopyElement(m_loadedPopups));
    else
        config->push_elem("popups", 1);
}
