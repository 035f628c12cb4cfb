/*
 * Passes plug-in resources to the managers and runs the loading steps of the host's start. The
 * host and its built-in classes are registered first, then the plug-ins are loaded, then the bar
 * is filled. The cached plug-in roots are released last, when no step here needs them any more.
 */
#include "PluginStartup.h"
#include <pmutils/Log.h>
#include <sstream>
#include "CommandManager.h"
#include "MainWnd.h"
#include "PanelsManager.h"
#include "SkinsManager.h"
#include "TranslationManager.h"
#include "TranslatorImpl.h"

void RegisterPluginResources(CSkinsManagerImpl* skins, CTranslatorImpl* translator, CCommandManagerImpl* commands,
                             CPluginWrapper& plugin)
{
    pm::CXmlNodePtr root = plugin.GetRoot();
    // A plug-in without a root adds nothing, not even its skin or language files.
    if (!root) return;
    // Takes the text that Load writes; it is not looked at afterwards.
    std::ostringstream ignored;
    if (commands) commands->Load(plugin.GetPath(), root.get(), &ignored);
    if (skins)
        for (const std::string& skin : skins->GetSkinNames()) skins->AddPluginSkin(skin, plugin.GetSkinFile(skin));
    if (translator)
        for (const std::string& language : GetLanguageNames())
            translator->RegisterPluginTranslation(language, plugin.GetLanguageFile(language));
}

void LoadPluginsAtStartup(CMainWnd* host, CPanelsManager& panels, const std::string& configPath, IXmlNode* configRoot,
                          const std::function<void()>& loadPanels, const std::function<void()>& addObligatory)
{
    IPlugin* self = static_cast<IPlugin*>(host);
    // The cookie links each built-in class registered below to the host's own plug-in entry.
    const int hostCookie = panels.AddPlugin(configPath, configRoot, self);
    for (const auto& creator : host->GetPanelCreators())
        panels.RegisterPanelClass(creator->className, creator->captionKey, creator->descriptionKey, nullptr,
                                  CPanelCreator::IconText(creator->icon), creator->categoryKey,
                                  CPanelCreator::IconText(creator->categoryIcon), creator->files, creator->canvas, 0,
                                  hostCookie);
    panels.LoadPlugins(static_cast<IPelmora*>(host));
    const DWORD start = GetTickCount();
    if (loadPanels) loadPanels();
    // Only loadPanels is timed, not the loading of plug-ins or addObligatory. The unsigned
    // difference holds across a wrap of the tick count.
    const DWORD elapsed = GetTickCount() - start;
    PMLOG << "Panels loaded in " << static_cast<unsigned long>(elapsed) << std::endl;
    const int counter = host->Register("general", "load", 2);
    host->AddSample(counter, static_cast<int>(elapsed));
    if (addObligatory) addObligatory();
    panels.ReleasePluginRoots();
}
