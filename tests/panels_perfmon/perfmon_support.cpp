#include "perfmon_support.h"
#include <gtest/gtest.h>
#include <sstream>
#include "PluginStartup.h"
#include "SkinsManager.h"
#include "XmlNode.h"
#include "pmtest.h"

namespace perftest {

Rig::Rig(const std::string& name, const std::string& classes, const std::string& builtInTickets) : folders(name)
{
    translator = paneltest::MakeTranslator();
    settings = ::Make<::FakeSettings>();
    settings->ints[SCREEN_EDGE] = 1;
    skin::SetInstallFolder(pmtest::InstallDir());
    CSkinsManagerImpl* m = nullptr;
    CSkinsManagerImpl::Create(&m);
    m->Init(nullptr, pmtest::ScratchDir(name + "-user"));
    std::string error;
    m->SetSkin("blue", error);
    skins = m;

    dll = folders.Plugin("install\\plugins", "tickets.dll");
    folders.Descriptor("install\\plugins", "tickets",
                       "<plugin compatible='75' path='tickets.dll' register='" + classes + "'/>");
    DeleteFileA((folders.config + "\\pelmora.crash").c_str());
    manager = paneltest::MakeManager(folders, translator.Get());
    comkit::Object<CMainWnd>::Create(&host);
    host->InitWithoutWindow(settings.Get(), skins, translator.Get(), nullptr, manager,
                            pmtest::ScratchDir(name + "-host"), false);
    // The shipped configuration describes the built-in classes and their defaults.
    std::string config = pmtest::ReadText(pmtest::InstallDir() + "\\pelmora.xml");
    const size_t tickets = config.find("<tickets/>");
    EXPECT_NE(std::string::npos, tickets) << "the shipped configuration names no built-in tickets";
    if (!builtInTickets.empty() && tickets != std::string::npos)
        config.replace(tickets, 10, builtInTickets);
    pmtest::WriteText(folders.install + "\\pelmora.xml", config);
    LoadPluginsAtStartup(host, *manager, folders.install + "\\pelmora.xml", nullptr);
    owner = CreateWindowExA(0, pmtest::RegisterWindowClass("PerfTestOwner"), "tickets",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 266, 300, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    RECT r = {0, 0, 250, 200};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(owner, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

Rig::~Rig()
{
    wrapper.reset();
    if (owner)
        DestroyWindow(owner);
    if (manager)
        manager->Unload();
    if (host)
        host->Release();
    if (skins)
        skins->Release();
}

CPerformancePanel* Rig::Make(const std::string& panelXml, IPanelParent* parent)
{
    CXMLFile doc;
    int status = 0;
    std::string error;
    pm::CXmlNodePtr node;
    if (!panelXml.empty() && doc.LoadText(panelXml, status, error))
        node = CreateXmlNodePtr(doc.getRoot());
    wrapper = manager->CreatePanelEx(owner, pelmora(), parent ? parent : hostParent(), "perfmon", nullptr, node.get());
    if (!wrapper)
        return nullptr;
    panel = static_cast<CPerformancePanel*>(wrapper->GetPanel());
    RECT client;
    GetClientRect(owner, &client);
    wrapper->SetWindowPos(0, 0, client.right, client.bottom, true);
    return panel;
}

CXMLElementPtr Rig::Save(bool flag)
{
    CXMLElementPtr root = std::make_shared<CXMLElement>(std::string("root"), 1);
    pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(root);
    wrapper->Save(builder.get(), builder.get(), flag);
    return root->getChildCount() ? root->getElem(0) : CXMLElementPtr();
}

std::vector<std::string> Rig::Marks(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& m : paneltest::Marks(dll))
        if (m.compare(0, prefix.size(), prefix) == 0)
            out.push_back(m);
    return out;
}

RECT PlaceOf(HWND window)
{
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string RectText(const RECT& r)
{
    std::ostringstream s;
    s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return s.str();
}

namespace {

std::function<bool()> g_step;
int g_ticks = 0;
bool g_inStep = false;

BOOL CALLBACK CancelDialog(HWND w, LPARAM)
{
    char name[32] = "";
    GetClassNameA(w, name, sizeof name);
    if (strcmp(name, "#32770") == 0)
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_step || g_inStep)
        return;
    if (++g_ticks > 300) {
        ADD_FAILURE() << "the user's steps never finished";
        g_step = nullptr;
        EndMenu();
        EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
        return;
    }
    std::function<bool()> step = g_step;
    g_inStep = true;
    const bool done = step();
    g_inStep = false;
    if (done)
        g_step = nullptr;
}

struct Found {
    std::string caption;
    HWND window;
};

BOOL CALLBACK FindSheetProc(HWND w, LPARAM param)
{
    Found* found = reinterpret_cast<Found*>(param);
    char name[32] = "", text[256] = "";
    GetClassNameA(w, name, sizeof name);
    GetWindowTextA(w, text, sizeof text);
    if (strcmp(name, "#32770") == 0 && IsWindowVisible(w) && found->caption == text) {
        found->window = w;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

User::User(std::function<bool()> step)
{
    g_step = std::move(step);
    g_ticks = 0;
    m_timer = SetTimer(nullptr, 0, 100, Tick);
}

User::~User()
{
    KillTimer(nullptr, m_timer);
    g_step = nullptr;
}

bool User::Done()
{
    return !g_step;
}

HWND FindSheet(const std::string& caption)
{
    Found found = {caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindSheetProc, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

}  // namespace perftest
