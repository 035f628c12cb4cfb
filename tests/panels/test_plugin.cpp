// A plug-in for the panels tests, never shipped. What it does is chosen by its
// descriptor (root attributes read in IPlugin::Load) and by the names of the
// classes it is asked to create. It marks what happens to it in the file
// "<dll path>.marks", one line each: "attach", "detach", "Load ...", "Create ...",
// "HandleFile <class> <file>" (every panel takes files).
//
// A copy of the DLL whose file name contains "nocreator" hands out a plug-in
// object without IPanelCreator.
// Root attributes: load="fail" (Load answers E_INVALIDARG; "throw": it throws), canunload="S_OK"/"S_FALSE" (the
// answer of DllCanUnloadNow; without it: whether objects are alive),
// register="a;b" (classes registered from Load), out-author, out-email,
// out-description, out-website (Load's out-strings).
// Class names containing: "efail" (Create answers E_FAIL), "invalid" (Create
// answers E_INVALIDARG), "crash" (the process ends inside Create), "throw"
// (Create throws a C++ exception), "nowindow"
// (no window), "fixed" (policies 2 and 3 refused), "ticket" (IPerfmonTicket,
// unless the name also holds "plain").
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

HMODULE g_module = nullptr;
HRESULT g_canUnload = 0x7fffffff;  // not set: whether objects are alive

std::string ModulePath()
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(g_module, path, MAX_PATH);
    return path;
}

void Mark(const std::string& line)
{
    FILE* f = fopen((ModulePath() + ".marks").c_str(), "at");
    if (!f) return;
    fprintf(f, "%s\n", line.c_str());
    fclose(f);
}

std::string Attr(IXmlNode* node, const wchar_t* name)
{
    if (!node) return std::string();
    BSTR n = SysAllocString(name), v = nullptr;
    std::string s;
    if (SUCCEEDED(node->GetAttribute(n, &v)) && v) s = comkit::ToAnsi(v);
    SysFreeString(n);
    SysFreeString(v);
    return s;
}

bool Has(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

class TestPanel : public comkit::Dispatch<IPanel>,
                  public comkit::Dispatch<IPanelWindow>,
                  public comkit::Dispatch<IPanelPolicy>,
                  public comkit::Dispatch<IPanelFileHandler> {
public:
    COMKIT_BEGIN_MAP(TestPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelPolicy)
        COMKIT_INTERFACE(IPanelFileHandler)
    COMKIT_END_MAP()

    explicit TestPanel(const std::string& cls) : m_class(cls) {}
    virtual ~TestPanel() { if (m_window) DestroyWindow(m_window); }

    STDMETHODIMP Create(INT hwndParent, IPelmora*, IPanelParent* parent, IPanelConfig* config, ICanvas* canvas,
                        IXmlNode* configRoot, IXmlNode* panelConfig, IXmlNode*, IXmlNode* panelSettings,
                        INT cookie) override
    {
        Mark("Create " + m_class + " cookie=" + std::to_string(cookie) + " root=" + (configRoot ? "1" : "0") +
             " defaults=" + (panelConfig ? "1" : "0") + " settings=" + (panelSettings ? "1" : "0") +
             " parent=" + (parent ? "1" : "0") + " config=" + (config ? "1" : "0") +
             (canvas ? " canvas=1" : ""));
        if (Has(m_class, "crash")) TerminateProcess(GetCurrentProcess(), 3);
        if (Has(m_class, "throw")) throw std::runtime_error("a panel that throws");
        if (Has(m_class, "efail")) return E_FAIL;
        if (Has(m_class, "invalid")) return E_INVALIDARG;
        if (!Has(m_class, "nowindow"))
            m_window = CreateWindowExA(0, "STATIC", m_class.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                       reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)), nullptr, nullptr,
                                       nullptr);
        return S_OK;
    }
    STDMETHODIMP Close() override
    {
        Mark("Close " + m_class);
        if (m_window) DestroyWindow(m_window);
        m_window = nullptr;
        return S_OK;
    }
    STDMETHODIMP Save(IXmlBuilder*, IXmlBuilder*) override { return S_OK; }
    STDMETHODIMP Tick(BOOL, BOOL* changed) override
    {
        if (changed) *changed = VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP GetHwnd(wireHWND* hwnd) override
    {
        *hwnd = reinterpret_cast<wireHWND>(m_window);
        return S_OK;
    }
    STDMETHODIMP GetFitHeight(INT, INT* height) override
    {
        *height = 33;
        return S_OK;
    }
    STDMETHODIMP GetPolicy(INT policy, BOOL* enabled) override
    {
        *enabled = Has(m_class, "fixed") && (policy == 2 || policy == 3) ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }

    STDMETHODIMP HandleFile(BSTR file) override
    {
        Mark("HandleFile " + m_class + " " + comkit::ToAnsi(file));
        return S_OK;
    }

    std::string m_class;
    HWND m_window = nullptr;
};

// A performance ticket with its minimal size.
class TicketPanel : public TestPanel, public comkit::Dispatch<IPerfmonTicket> {
public:
    COMKIT_BEGIN_MAP(TicketPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelPolicy)
        COMKIT_INTERFACE(IPerfmonTicket)
    COMKIT_END_MAP()

    explicit TicketPanel(const std::string& cls) : TestPanel(cls) {}
    STDMETHODIMP GetMinimalSize(SIZE* size) override
    {
        size->cx = 40;
        size->cy = 20;
        return S_OK;
    }
};

HRESULT MakePanel(const std::string& cls, IPanel** out)
{
    if (Has(cls, "ticket") && !Has(cls, "plain")) return comkit::CreateInstance<TicketPanel>(out, cls);
    return comkit::CreateInstance<TestPanel>(out, cls);
}

class TestPlugin : public comkit::Dispatch<IPlugin>, public comkit::Dispatch<IPanelCreator> {
public:
    COMKIT_BEGIN_MAP(TestPlugin)
        COMKIT_INTERFACE(IPlugin)
        COMKIT_INTERFACE_AS(IDispatch, IPlugin)
        COMKIT_INTERFACE(IPanelCreator)
    COMKIT_END_MAP()

    STDMETHODIMP Load(BSTR* author, BSTR* email, BSTR* description, BSTR* website, INT build, IPelmora* pelmora,
                      IXmlNode* config, INT cookie) override
    {
        Mark("Load cookie=" + std::to_string(cookie) + " build=" + std::to_string(build));
        std::string canUnload = Attr(config, L"canunload");
        if (canUnload == "S_OK") g_canUnload = S_OK;
        if (canUnload == "S_FALSE") g_canUnload = S_FALSE;
        *author = comkit::AllocBstr(Attr(config, L"out-author"));
        *email = comkit::AllocBstr(Attr(config, L"out-email"));
        *description = comkit::AllocBstr(Attr(config, L"out-description"));
        *website = comkit::AllocBstr(Attr(config, L"out-website"));
        if (Attr(config, L"load") == "fail") return E_INVALIDARG;
        if (Attr(config, L"load") == "throw") throw std::runtime_error("a plug-in that throws");
        std::string list = Attr(config, L"register");
        size_t start = 0;
        while (pelmora && start < list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            std::string cls = list.substr(start, end - start);
            BSTR c = comkit::AllocBstr(cls), e = SysAllocString(L"");
            BSTR category = comkit::AllocBstr(Has(cls, "ticket") ? "PERFORMANCE_TICKET" : "Tests");
            pelmora->RegisterPanel(c, c, e, 0, e, category, e, e, e, cookie);
            SysFreeString(c);
            SysFreeString(e);
            SysFreeString(category);
            start = end + 1;
        }
        return S_OK;
    }
    STDMETHODIMP Unload() override { return S_OK; }
    STDMETHODIMP OnPluginLoaded(BSTR) override { return S_OK; }
    STDMETHODIMP CreatePanel(IPanel** panel, BSTR panelClass) override
    {
        *panel = nullptr;
        return MakePanel(comkit::ToAnsi(panelClass), panel);
    }
};

class TestPluginWithoutCreator : public comkit::Dispatch<IPlugin> {
public:
    COMKIT_BEGIN_MAP(TestPluginWithoutCreator)
        COMKIT_INTERFACE(IPlugin)
        COMKIT_INTERFACE_AS(IDispatch, IPlugin)
    COMKIT_END_MAP()
    STDMETHODIMP Load(BSTR* a, BSTR* e, BSTR* d, BSTR* w, INT, IPelmora*, IXmlNode*, INT cookie) override
    {
        Mark("Load cookie=" + std::to_string(cookie) + " without creator");
        *a = *e = *d = *w = nullptr;
        return S_OK;
    }
    STDMETHODIMP Unload() override { return S_OK; }
    STDMETHODIMP OnPluginLoaded(BSTR) override { return S_OK; }
};

HRESULT MakePlugin(REFIID iid, void** out)
{
    std::string name = ModulePath();
    for (char& c : name) c = char(tolower(static_cast<unsigned char>(c)));
    if (Has(name, "nocreator")) return comkit::CreateInstance<TestPluginWithoutCreator>(iid, out);
    return comkit::CreateInstance<TestPlugin>(iid, out);
}

class Factory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (outer) return CLASS_E_NOAGGREGATION;
        return MakePlugin(iid, out);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;

// {7B5D2E41-0C3A-4B8F-9E61-2D4C8A1F3B70}
const CLSID CLSID_TestPlugin = {0x7b5d2e41, 0x0c3a, 0x4b8f, {0x9e, 0x61, 0x2d, 0x4c, 0x8a, 0x1f, 0x3b, 0x70}};

}  // namespace

extern "C" HRESULT __stdcall PluginEntryPoint(IPlugin** plugin)
{
    if (!plugin) return E_POINTER;
    *plugin = nullptr;
    return MakePlugin(__uuidof(IPlugin), reinterpret_cast<void**>(plugin));
}

extern "C" HRESULT __stdcall DllCanUnloadNow()
{
    if (g_canUnload != 0x7fffffff) return g_canUnload;
    return comkit::CanUnloadNow();
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != CLSID_TestPlugin) return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, out);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        Mark("attach");
    } else if (reason == DLL_PROCESS_DETACH) {
        Mark("detach");
    }
    return TRUE;
}
