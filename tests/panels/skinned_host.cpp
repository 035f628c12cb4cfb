/*
 * Sets up the shared fixture in two steps: the constructor makes the fakes and skins, then Start
 * builds the manager and host on them and loads the plug-ins.
 */
#include "skinned_host.h"
#include "PluginStartup.h"
#include "pmtest.h"

namespace paneltest {

SkinnedHost::SkinnedHost(const std::string& name) : folders(name), m_name(name)
{
    translator = MakeTranslator();
    settings = ::Make<::FakeSettings>();
    skins = MakeBlueSkins(name + "-user");
}

SkinnedHost::~SkinnedHost()
{
    // Null when Start never ran. Unloading comes before the host's release because the plug-ins
    // were loaded with that host.
    if (manager)
        manager->Unload();
    if (host)
        host->Release();
    if (skins)
        skins->Release();
}

void SkinnedHost::Start(const std::string& config)
{
    manager = MakeManager(folders, translator.Get());
    comkit::Object<CMainWnd>::Create(&host);
    host->InitWithoutWindow(settings.Get(), skins, translator.Get(), nullptr, manager,
                            pmtest::ScratchDir(m_name + "-host"), false);
    // Written first, since the load below is given this path.
    pmtest::WriteText(folders.install + "\\pelmora.xml", config);
    LoadPluginsAtStartup(host, *manager, folders.install + "\\pelmora.xml", nullptr);
}

}  // namespace paneltest
