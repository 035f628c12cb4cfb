/*
 * Brings up a real host without a main window for one tile panel and reads the panel back through
 * its own save path. The Rig constructor prepares the folders, skin, plug-in and host, and ends
 * with a hidden owner window. MakeTile then parses a saved element and creates the tile in that
 * owner. SaveTile and SaveText use the tile pointer unchecked, so a test has to call MakeTile
 * first. ChildClasses reduces a saved element to the class names the tests compare.
 */
#include "tile_support.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "PluginStartup.h"
#include "XmlNode.h"
#include "pmtest.h"

namespace tiletest {

Rig::Rig(const std::string& name, const std::string& classes, bool enabled) : folders(name)
{
    translator = paneltest::MakeTranslator();
    settings = Make<::FakeSettings>();
    settings->ints[SCREEN_EDGE] = 1;
    skin::SetInstallFolder(pmtest::InstallDir());
    CSkinsManagerImpl* m = nullptr;
    CSkinsManagerImpl::Create(&m);
    m->Init(nullptr, pmtest::ScratchDir(name + "-user"));
    std::string error;
    m->SetSkin("blue", error);
    skins = m;

    const std::string dir = folders.root + "\\install\\plugins";
    CreateDirectoryA(dir.c_str(), nullptr);
    // The DLL gets the name that the descriptor's path attribute gives. Both files have to be in
    // place before LoadPluginsAtStartup runs further down.
    CopyFileA((pmtest::TestBinDir() + "\\pmtile_plugin.dll").c_str(), (dir + "\\tiles.dll").c_str(), FALSE);
    folders.Descriptor("install\\plugins", "tiles",
                       "<plugin compatible='75' path='tiles.dll' register='" + classes + "'/>");
    // A run that was stopped half-way leaves its crash marker: start clean.
    DeleteFileA((folders.config + "\\pelmora.crash").c_str());
    manager = paneltest::MakeManager(folders, translator.Get());
    comkit::Object<CMainWnd>::Create(&host);
    host->InitWithoutWindow(settings.Get(), skins, translator.Get(), nullptr, manager,
                            pmtest::ScratchDir(name + "-host"), false);
    if (!enabled)
        manager->EnablePlugin(pelmora(), "tiles", false);
    pmtest::WriteText(folders.install + "\\pelmora.xml", "<?xml version=\"1.0\"?>\n<config/>\n");
    // The host registers its built-in classes ("tile" among them) and loads the plug-ins.
    LoadPluginsAtStartup(host, *manager, folders.install + "\\pelmora.xml", nullptr);
    owner = CreateWindowExA(0, pmtest::RegisterWindowClass("TileTestOwner"), "tiles",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 200, 400, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
}

Rig::~Rig()
{
    // Child panels run code of the plug-in DLL, so they are removed and the tile closed before the
    // manager unloads it. Each pointer is tested because a test may never have called MakeTile.
    if (tile)
        tile->RemoveAll();
    if (panel) {
        panel->Close();
        panel->Release();
    }
    if (owner)
        DestroyWindow(owner);
    if (manager)
        manager->Unload();
    if (host)
        host->Release();
    if (skins)
        skins->Release();
}

CTilePanel* Rig::MakeTile(const std::string& panelXml, bool loadOnCreate)
{
    CXMLFile doc;
    int status = 0;
    std::string error;
    doc.LoadText(panelXml, status, error);
    pm::CXmlNodePtr node = CreateXmlNodePtr(doc.getRoot());
    // The reference is held in panel; tile is the same object under its class type and is not
    // released separately. Both are set before Create, so the destructor also cleans up when
    // Create fails and nullptr is returned.
    CreateTilePanel(&panel);
    tile = static_cast<CTilePanel*>(panel);
    tile->Init(nullptr, manager.get(), loadOnCreate);
    RECT client;
    GetClientRect(owner, &client);
    if (FAILED(panel->Create(static_cast<INT>(reinterpret_cast<INT_PTR>(owner)), pelmora(), parent(),
                             nullptr, nullptr, nullptr, nullptr, nullptr, node.get(), 7)))
        return nullptr;
    return tile;
}

CXMLElementPtr Rig::SaveTile(bool flag)
{
    CXMLElementPtr item = std::make_shared<CXMLElement>(std::string("panel"), 1);
    pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(item);
    tile->SaveEx(builder.get(), builder.get(), flag);
    return item;
}

std::string Rig::SaveText()
{
    return SaveTile()->SaveToString(0);
}

std::vector<std::string> ChildClasses(const IXmlElementPtr& element)
{
    std::vector<std::string> out;
    for (size_t i = 0; element && i < element->getChildCount(); ++i) {
        IXmlElementPtr child = element->getChild(i);
        if (child->getNameA() == "panel")
            out.push_back(child->getAttrDefA("class", ""));
    }
    return out;
}

}  // namespace tiletest
