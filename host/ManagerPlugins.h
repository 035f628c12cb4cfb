#pragma once
// The panels manager as the rest of the host meets it: its plug-ins for the
// plug-ins dialog, its panel classes for opening files, and the plug-ins an
// installation brought, with their commands, skins and languages.
#include <pelmora.h>
#include <memory>
#include <set>
#include <string>
#include "FileOpening.h"
#include "PluginList.h"

class CCommandManagerImpl;
class CPanelsManager;
class CSkinsManagerImpl;
class CTranslatorImpl;

// Every plug-in of the manager, the host's own entry included (the dialog
// leaves that one out). Switching one only sets its flag: the manager writes
// the disabled ones to "plugins.disabled" at shut-down, for the next start.
class CManagerPluginList : public CPluginList {
public:
    explicit CManagerPluginList(CPanelsManager& panels) : m_panels(panels) {}
    size_t Count() const override;
    CPluginRecord Get(size_t index) const override;
    void SetEnabled(size_t index, bool enabled) override;

private:
    CPanelsManager& m_panels;
};

// The class that opens files of an extension, asked of the manager while it
// lives (empty afterwards).
fileopen::PanelClassLookup ManagerClassLookup(const std::shared_ptr<CPanelsManager>& panels);

// The managers a plug-in's resources go to; any of them may be null.
struct CPluginResourceSinks {
    CSkinsManagerImpl* skins = nullptr;
    CTranslatorImpl* translator = nullptr;
    CCommandManagerImpl* commands = nullptr;
};

// Enables the plug-in of that name (case-insensitive); when that loads it, its
// resources are registered. False when it was not loaded by this call.
bool EnableInstalledPlugin(CPanelsManager& panels, IPelmora* pelmora, const std::string& name,
                           const CPluginResourceSinks& sinks);

// Scans the plug-in folders again, loads what is new and registers the new
// plug-ins' resources; the descriptor paths found.
std::set<std::string> RescanInstalledPlugins(CPanelsManager& panels, IPelmora* pelmora,
                                             const CPluginResourceSinks& sinks);
