#include "tile_support.h"
#include "CommandManager.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "PluginStartup.h"
#include "XmlNode.h"
#include "pmtest.h"

namespace tiletest {

Rig::Rig(const std::string& name, const std::string& classes, bool enabled, bool withCommands) : folders(name)
{
    if (withCommands) {
        const std::string configPath = pmtest::InstallDir() + "\\pelmora.xml";
        pm::CXmlNodePtr config;
        std::string failure;
        if (OpenXmlNode(config.Out(), configPath, failure)) {
            CCommandManagerImpl* loaded = CCommandManagerImpl::Create();
            loaded->Load(configPath, config, nullptr);
            commands.Attach(loaded);
        }
    }
    translator = paneltest::MakeTranslator();
    settings = Make<::FakeSettings>();
    settings->ints[SCREEN_EDGE] = 1;
    skins = paneltest::MakeBlueSkins(name + "-user");

    const std::string dir = folders.root + "\\install\\plugins";
    CreateDirectoryA(dir.c_str(), nullptr);
    CopyFileA((pmtest::TestBinDir() + "\\pmtile_plugin.dll").c_str(), (dir + "\\tiles.dll").c_str(), FALSE);
    folders.Descriptor("install\\plugins", "tiles",
                       "<plugin compatible='75' path='tiles.dll' register='" + classes + "'/>");
    // A run that was stopped half-way leaves its crash marker: start clean.
    DeleteFileA((folders.config + "\\pelmora.crash").c_str());
    manager = paneltest::MakeManager(folders, translator.Get());
    comkit::Object<CMainWnd>::Create(&host);
    host->InitWithoutWindow(settings.Get(), skins, translator.Get(), commands.Get(), manager,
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
    if (panel) {
        IGroupPanel* group = nullptr;
        if (SUCCEEDED(panel->QueryInterface(__uuidof(IGroupPanel), reinterpret_cast<void**>(&group))) && group) {
            group->RemoveAll();
            group->Release();
        }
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

IPanel* Rig::MakeGroup(HRESULT (*create)(IPanel**), const std::string& panelXml, bool loadOnCreate)
{
    CXMLFile doc;
    int status = 0;
    std::string error;
    doc.LoadText(panelXml, status, error);
    pm::CXmlNodePtr node = CreateXmlNodePtr(doc.getRoot());
    create(&panel);
    IGroupPanel* group = nullptr;
    if (!panel || FAILED(panel->QueryInterface(__uuidof(IGroupPanel), reinterpret_cast<void**>(&group))) || !group)
        return nullptr;
    group->Init(nullptr, manager.get(), loadOnCreate);
    group->Release();
    if (FAILED(panel->Create(static_cast<INT>(reinterpret_cast<INT_PTR>(owner)), pelmora(), parent(),
                             nullptr, nullptr, nullptr, nullptr, nullptr, node.get(), 7)))
        return nullptr;
    return panel;
}

CTilePanel* Rig::MakeTile(const std::string& panelXml, bool loadOnCreate)
{
    if (!MakeGroup(&CreateTilePanel, panelXml, loadOnCreate))
        return nullptr;
    tile = static_cast<CTilePanel*>(panel);
    return tile;
}

CXMLElementPtr Rig::SaveTile(bool flag)
{
    CXMLElementPtr item = std::make_shared<CXMLElement>(std::string("panel"), 1);
    pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(item);
    IPanelSaveEx* save = nullptr;
    if (panel && SUCCEEDED(panel->QueryInterface(__uuidof(IPanelSaveEx), reinterpret_cast<void**>(&save))) && save) {
        save->SaveEx(builder.get(), builder.get(), flag);
        save->Release();
    }
    return item;
}

std::string Rig::SaveText()
{
    return SaveTile()->SaveToString(0);
}

std::string ForeignDragText(const std::string& own)
{
    std::string foreign = own;
    const size_t at = foreign.find(PanelDragToken());
    if (at != std::string::npos)
        foreign.replace(at, PanelDragToken().size(), "someone-else");
    return foreign;
}

DWORD DropText(IDropTarget* target, HWND window, POINT client, const std::string& text, DWORD keys)
{
    POINT p = client;
    ClientToScreen(window, &p);
    CDataObject* data = new CDataObject();
    data->CacheData(GetPanelClipboardFormat(), TextToGlobal(text));
    DWORD effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    target->DragEnter(data, keys, POINTL{p.x, p.y}, &effect);
    effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
    target->Drop(data, keys, POINTL{p.x, p.y}, &effect);
    data->Release();
    return effect;
}

Printed::Printed(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    HDC screen = GetDC(nullptr);
    m_dc = CreateCompatibleDC(screen);
    m_bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    m_old = SelectObject(m_dc, m_bitmap);
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_dc), PRF_CLIENT);
}

Printed::~Printed()
{
    SelectObject(m_dc, m_old);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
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
