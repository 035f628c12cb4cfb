#pragma once
// The host's part in loading plug-ins: their resources for the managers, and
// the loading steps of the main window's creation.
#include <windows.h>
#include <pelmora.h>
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
// plug-in is loaded, and the time is logged ("Panels loaded in ") and counted
// in the statistics. The descriptors' cached roots are dropped at the end.
void LoadPluginsAtStartup(CMainWnd* host, CPanelsManager& panels, const std::string& configPath, IXmlNode* configRoot);
