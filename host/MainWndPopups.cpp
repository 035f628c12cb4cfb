// The undocked panels of the bar: each is a popup panel held through a wrapper
// of class "popup". They are made from the saved "popups" at start-up and when
// the user undocks a panel, ticked and saved with the bar, and dropped when
// the user docks or closes them.
#include "MainWndImpl.h"
#include <pmutils/Log.h>
#include <set>
#include "PanelDrag.h"
#include "PanelWrapper.h"
#include "PanelsManager.h"
#include "PopupPanel.h"
#include "XmlNode.h"

namespace {

// The description root and its "panel" of an undock or dock request, read
// within the block's size; the description must come from this program.
bool ReadDescription(HGLOBAL block, CXMLFile& document, pm::CXmlNodePtr& root, pm::CXmlNodePtr& panel)
{
    IXmlElementPtr element = ParsePanelDragText(GlobalToText(block), document);
    if (!element || !document.getRoot())
        return false;
    root = CreateXmlNodePtr(document.getRoot());
    panel = CreateXmlNodePtr(element);
    return root && panel;
}

}  // namespace

std::shared_ptr<CPanelWrapper> CMainWnd::Impl::CreatePopup(IXmlNode* settingsRoot, IXmlNode* ownElement,
                                                           IXmlNode* loadRoot, IXmlNode* panelElement)
{
    const int cookie = m_panels ? m_panels->NextCookie() : 0;
    auto wrapper = std::make_shared<CPanelWrapper>(std::string(), "popup", 0, cookie, nullptr, ownElement);
    if (FAILED(CreatePopupPanel(wrapper->PanelSlot())) || !wrapper->GetPanel()) {
        PMLOG << "Undocked panel not shown: no popup panel can be made" << std::endl;
        return nullptr;
    }
    IPanel* panel = wrapper->GetPanel();
    wrapper->QueryPanelWindow();
    comkit::ComPtr<IPopupPanel> popup;
    panel->QueryInterface(__uuidof(IPopupPanel), reinterpret_cast<void**>(popup.ReleaseAndGetAddressOf()));
    comkit::ComPtr<IPanelConfig> config;
    config.Attach(wrapper->GetConfig());
    if (!popup || FAILED(panel->Create(static_cast<INT>(reinterpret_cast<INT_PTR>(m_hWnd)),
                                       static_cast<IPelmora*>(m_host), static_cast<IPanelParent*>(m_host),
                                       config.Get(), nullptr, nullptr, nullptr, settingsRoot, ownElement, cookie)))
        return nullptr;
    popup->SetOwner(this, m_panels.get());
    if (FAILED(popup->LoadPanel(loadRoot, panelElement))) {
        // Dropping the wrapper closes the popup and destroys its window.
        return nullptr;
    }
    return wrapper;
}

void CMainWnd::Impl::LoadPopups(IXmlNode* settingsRoot)
{
    m_popupsLoaded = settingsRoot != nullptr;
    pm::CXmlNodePtr popups = pm::CXmlNodePtr(settingsRoot).GetNode("popups");
    if (!popups)
        return;
    for (pm::CXmlNodePtr element : popups) {
        pm::CXmlNodePtr panel = element.GetNode("panel");
        std::shared_ptr<CPanelWrapper> wrapper =
            panel ? CreatePopup(settingsRoot, element.get(), settingsRoot, panel.get()) : std::shared_ptr<CPanelWrapper>();
        if (wrapper) {
            m_popups.push_back(wrapper);
            continue;
        }
        // What cannot be shown now stays in the settings for a later start.
        IXmlElementPtr kept = ElementOfNode(element.get());
        PMLOG << "Undocked panel " << panel.GetAttributeDef("class", "") << " kept in the settings but not shown"
              << std::endl;
        if (kept)
            m_keptPopups.push_back(kept);
    }
}

bool CMainWnd::Impl::SavePopups(const CXMLElementPtr& config)
{
    if (!m_popupsLoaded && m_popups.empty())
        return false;
    CXMLElementPtr popups = config->push_elem("popups", 1);
    pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(popups), root = CreateXmlBuilderPtr(config);
    for (const std::shared_ptr<CPanelWrapper>& popup : m_popups)
        popup->Save(builder.get(), root.get(), false);
    for (const IXmlElementPtr& kept : m_keptPopups)
        popups->push_elem(CopyElement(kept));
    return true;
}

void CMainWnd::Impl::TellPopups(int changes)
{
    for (const std::shared_ptr<CPanelWrapper>& popup : std::vector<std::shared_ptr<CPanelWrapper>>(m_popups))
        popup->SettingsChanged(changes);
}

bool CMainWnd::Impl::UndockPanel(HGLOBAL description)
{
    CXMLFile document;
    pm::CXmlNodePtr root, panel;
    if (!ReadDescription(description, document, root, panel)) {
        PMLOG << "Panel not undocked: its description cannot be read" << std::endl;
        return false;
    }
    std::shared_ptr<CPanelWrapper> popup = CreatePopup(nullptr, nullptr, root.get(), panel.get());
    if (!popup) {
        PMLOG << "Panel " << panel.GetAttributeDef("class", "") << " not undocked: its popup cannot be made"
              << std::endl;
        return false;
    }
    // Saved with the bar's next save: the group still holds the panel until
    // this returns, and a save now would write it twice.
    m_popups.push_back(popup);
    return true;
}

void CMainWnd::Impl::RemovePopup(int panelCookie)
{
    std::vector<std::shared_ptr<CPanelWrapper>> dropped;
    for (auto it = m_popups.begin(); it != m_popups.end();) {
        if ((*it)->GetCookie() == panelCookie) {
            dropped.push_back(*it);
            it = m_popups.erase(it);
        } else {
            ++it;
        }
    }
    // Dropping the wrappers closes and releases the popups.
    dropped.clear();
    SaveConfiguration();
}

bool CMainWnd::Impl::DockPanel(HGLOBAL description)
{
    CXMLFile document;
    pm::CXmlNodePtr root, panel;
    comkit::ComPtr<IGroupPanel> group = RootGroup();
    if (!group || !ReadDescription(description, document, root, panel)) {
        PMLOG << "Panel not docked: the bar cannot take it" << std::endl;
        return false;
    }
    const std::string className = panel.GetAttributeDef("class", "");
    const std::set<CPanelWrapper*> before(PanelWrappers().begin(), PanelWrappers().end());
    group->LoadPanels(root.get(), root.get());
    bool created = false;
    for (CPanelWrapper* w : PanelWrappers())
        if (!before.count(w) && w->GetClass() == className)
            created = true;
    if (!created) {
        PMLOG << "Panel " << className << " not docked: the bar could not create it" << std::endl;
        return false;
    }
    ArrangePanels();
    return true;
}
