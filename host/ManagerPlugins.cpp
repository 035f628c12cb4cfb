/*
 * Adapts the panels manager to what the dialog, the file opening code and the installer need. The
 * plug-in list holds no copy: it asks the manager on every call, so an index is good only until
 * the manager's list changes. Enabling and rescanning both let the manager load plug-ins first and
 * then register the resources of what was loaded with the sinks.
 */
#include "ManagerPlugins.h"
#include <pmutils/Log.h>
#include "PanelsManager.h"
#include "PluginStartup.h"

size_t CManagerPluginList::Count() const
{
    return size_t(m_panels.GetPluginCount());
}

CPluginRecord CManagerPluginList::Get(size_t index) const
{
    CPluginRecord record;
    // An index past the end gives a record with its default values instead of an error.
    const CPluginWrapperPtr plugin = index < Count() ? m_panels.GetPlugin(int(index)) : CPluginWrapperPtr();
    if (!plugin)
        return record;
    record.name = plugin->GetName();
    record.description = plugin->GetDescription();
    record.author = plugin->GetAuthor();
    record.email = plugin->GetEmail();
    record.homePage = plugin->GetHomepage();
    record.path = plugin->GetPath();
    record.enabled = plugin->IsEnabled();
    return record;
}

void CManagerPluginList::SetEnabled(size_t index, bool enabled)
{
    if (const CPluginWrapperPtr plugin = index < Count() ? m_panels.GetPlugin(int(index)) : CPluginWrapperPtr()) {
        plugin->SetEnabled(enabled);
        PMLOG << "Plug-in " << plugin->GetName() << (enabled ? " enabled" : " disabled") << " from the next start"
              << std::endl;
    }
}

fileopen::PanelClassLookup ManagerClassLookup(const std::shared_ptr<CPanelsManager>& panels)
{
    // A weak pointer, so that a stored lookup does not keep the manager alive; the lock holds it
    // just for the length of one call.
    std::weak_ptr<CPanelsManager> weak = panels;
    return [weak](const std::string& extension) {
        const std::shared_ptr<CPanelsManager> manager = weak.lock();
        return manager ? manager->FindClassForFile(extension) : std::string();
    };
}

bool EnableInstalledPlugin(CPanelsManager& panels, IPelmora* pelmora, const std::string& name,
                           const CPluginResourceSinks& sinks)
{
    const CPluginWrapperPtr loaded = panels.EnablePlugin(pelmora, name, true);
    if (!loaded)
        return false;
    RegisterPluginResources(sinks.skins, sinks.translator, sinks.commands, *loaded);
    return true;
}

std::set<std::string> RescanInstalledPlugins(CPanelsManager& panels, IPelmora* pelmora,
                                             const CPluginResourceSinks& sinks)
{
    const std::set<std::string> found = panels.Rescan(pelmora);
    for (int i = 0; i < panels.GetPluginCount(); ++i) {
        const CPluginWrapperPtr plugin = panels.GetPlugin(i);
        // The set holds descriptor paths, so plug-ins loaded earlier are passed over and their
        // resources are not registered a second time.
        if (plugin && found.count(plugin->GetPath()))
            RegisterPluginResources(sinks.skins, sinks.translator, sinks.commands, *plugin);
    }
    PMLOG << "Plug-in folders scanned again: " << found.size() << " new plug-in(s)" << std::endl;
    return found;
}
