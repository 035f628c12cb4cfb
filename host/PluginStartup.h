#pragma once
// The host's part in loading plug-ins: their resources for the managers, and
// the loading steps of the main window's creation.
#include <windows.h>
#include <pelmora.h>
#include <functional>
#include <string>

class CCommandManagerImpl;
class CMainWnd;
class CPanelsManager;
class CPluginWrapper;
class CSkinsManagerImpl;
class CTranslatorImpl;

// Feeds one plug-in's commands, skin files and language files to the managers
// (any of them may be null).
void RegisterPluginResources(CSkinsManagerImpl* skins, CTranslatorImpl* translator, CCommandManagerImpl* commands,
                             CPluginWrapper& plugin);

// The host registers itself as a plug-in with the built-in classes, every
// plug-in is loaded, loadPanels fills the bar, the time it took is logged
// ("Panels loaded in ") and counted in the statistics, addObligatory adds
// what the bar must hold, and the descriptors' cached roots are dropped.
void LoadPluginsAtStartup(CMainWnd* host, CPanelsManager& panels, const std::string& configPath, IXmlNode* configRoot,
                          const std::function<void()>& loadPanels = std::function<void()>(),
                          const std::function<void()>& addObligatory = std::function<void()>());
