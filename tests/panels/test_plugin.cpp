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
// Ticket classes (names holding "ticket") also: "_<w>x<h>" (the minimal size,
// else 40 x 20), "caption" (tells the caption "Cap <class>" during Create),
// "props" (IPanelProperties: marks "Properties <class>" and tells the caption
// "Edited <class>"), "red"/"green"/"blue" (the window paints in that colour),
// "bg" (the window paints the background its parent draws for it), "slow"
// (Create takes 150 ms), "chart" (the window is a bar chart of the host's
// control factory whose value moves with every tick); they mark
// "Tick <class> minute=<0|1>" at every tick.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <cstdio>
#include <stdexcept>
#include <string>
#include "../support/pmtestplugin.h"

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

using pmtestplugin::Attr;
using pmtestplugin::Has;

const char* CategoryOf(const std::string& cls) { return Has(cls, "ticket") ? "PERFORMANCE_TICKET" : "Tests"; }

// The size a ticket class names ("_150x60"), else 40 x 20.
SIZE TicketSize(const std::string& cls)
{
    SIZE size = {40, 20};
    int w = 0, h = 0;
    size_t at = cls.find('_');
    if (at != std::string::npos && sscanf(cls.c_str() + at + 1, "%dx%d", &w, &h) == 2) {
        size.cx = w;
        size.cy = h;
    }
    return size;
}

// What a ticket window needs to paint.
struct TicketWindowData {
    COLORREF colour;
    bool background;
    IPelmora* pelmora;
    IPanelParent* parent;
    int cookie;
};

LRESULT CALLBACK TicketProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    TicketWindowData* data = reinterpret_cast<TicketWindowData*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if ((msg == WM_PAINT || msg == WM_PRINTCLIENT) && data) {
        PAINTSTRUCT ps;
        HDC dc = msg == WM_PAINT ? BeginPaint(w, &ps) : reinterpret_cast<HDC>(wp);
        RECT r;
        GetClientRect(w, &r);
        IGraphics* g = nullptr;
        if (data->background && data->pelmora && data->parent &&
            SUCCEEDED(data->pelmora->CreateGraphics(static_cast<INT>(reinterpret_cast<INT_PTR>(dc)), &g)) && g) {
            data->parent->DrawPanelBackground(g, data->cookie);
            g->Release();
        } else {
            HBRUSH b = CreateSolidBrush(data->colour);
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
        if (msg == WM_PAINT) EndPaint(w, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_NCDESTROY && data) {
        delete data;
        SetWindowLongPtrA(w, GWLP_USERDATA, 0);
    }
    return DefWindowProcA(w, msg, wp, lp);
}

// One window class per copy of the DLL, so a copy never runs another's procedure.
const char* TicketClass()
{
    static char name[64] = "";
    if (!name[0]) {
        snprintf(name, sizeof name, "PmTestTicketWindow%p", static_cast<void*>(g_module));
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TicketProc;
        wc.hInstance = g_module;
        wc.lpszClassName = name;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
    }
    return name;
}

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

    STDMETHODIMP Create(INT hwndParent, IPelmora* pelmora, IPanelParent* parent, IPanelConfig* config, ICanvas* canvas,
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
        m_parent = parent;
        m_cookie = cookie;
        const bool ticket = Has(m_class, "ticket");
        if (ticket && Has(m_class, "slow")) Sleep(150);
        if (!Has(m_class, "nowindow"))
            m_window = CreateWindowExA(0, ticket ? TicketClass() : "STATIC", m_class.c_str(), WS_CHILD | WS_VISIBLE,
                                       0, 0, 50, 20, reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)),
                                       nullptr, ticket ? g_module : nullptr, nullptr);
        if (ticket && m_window)
            SetWindowLongPtrA(m_window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(new TicketWindowData{
                                  pmtestplugin::ColourOf(m_class), Has(m_class, "bg"), pelmora, parent, cookie}));
        if (ticket && parent && Has(m_class, "caption")) TellCaption("Cap " + m_class);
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
    STDMETHODIMP Tick(BOOL minute, BOOL* changed) override
    {
        if (Has(m_class, "ticket")) Mark("Tick " + m_class + " minute=" + (minute ? "1" : "0"));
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

    // The parent is only used while the panel lives inside it.
    void TellCaption(const std::string& text)
    {
        if (!m_parent) return;
        BSTR caption = comkit::AllocBstr(text);
        m_parent->SetCaption(m_cookie, caption);
        SysFreeString(caption);
    }
    HRESULT DoProperties()
    {
        Mark("Properties " + m_class);
        TellCaption("Edited " + m_class);
        return S_OK;
    }

    std::string m_class;
    HWND m_window = nullptr;
    IPanelParent* m_parent = nullptr;
    int m_cookie = 0;
};

// A panel with properties of its own.
class PropsPanel : public TestPanel, public comkit::Dispatch<IPanelProperties> {
public:
    COMKIT_BEGIN_MAP(PropsPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelPolicy)
        COMKIT_INTERFACE(IPanelProperties)
    COMKIT_END_MAP()
    explicit PropsPanel(const std::string& cls) : TestPanel(cls) {}
    STDMETHODIMP ShowProperties(INT) override { return DoProperties(); }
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
        *size = TicketSize(m_class);
        return S_OK;
    }
};

// A performance ticket with properties of its own.
class PropsTicketPanel : public TicketPanel, public comkit::Dispatch<IPanelProperties> {
public:
    COMKIT_BEGIN_MAP(PropsTicketPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelPolicy)
        COMKIT_INTERFACE(IPerfmonTicket)
        COMKIT_INTERFACE(IPanelProperties)
    COMKIT_END_MAP()
    explicit PropsTicketPanel(const std::string& cls) : TicketPanel(cls) {}
    STDMETHODIMP ShowProperties(INT) override { return DoProperties(); }
};

// A ticket that shows a bar chart of the host.
class ChartTicketPanel : public TicketPanel, public comkit::Dispatch<IBarChartParent> {
public:
    COMKIT_BEGIN_MAP(ChartTicketPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelPolicy)
        COMKIT_INTERFACE(IPerfmonTicket)
        COMKIT_INTERFACE(IBarChartParent)
    COMKIT_END_MAP()
    explicit ChartTicketPanel(const std::string& cls) : TicketPanel(cls) {}
    ~ChartTicketPanel() override { Close(); }

    STDMETHODIMP Create(INT hwndParent, IPelmora* pelmora, IPanelParent* parent, IPanelConfig*, ICanvas*, IXmlNode*,
                        IXmlNode*, IXmlNode*, IXmlNode*, INT cookie) override
    {
        Mark("Create " + m_class + " cookie=" + std::to_string(cookie));
        m_parent = parent;
        m_cookie = cookie;
        comkit::ComPtr<IControlFactory> factory;
        comkit::ComPtr<ISkinManager> skins;
        comkit::ComPtr<IGlobalSettings> settings;
        if (!pelmora || FAILED(pelmora->GetControlFactory(factory.GetAddressOf())) || !factory ||
            FAILED(factory->CreateBarChart(m_chart.GetAddressOf())) || !m_chart)
            return E_FAIL;
        pelmora->GetSkinManager(skins.GetAddressOf());
        pelmora->GetGlobalSettings(settings.GetAddressOf());
        BSTR label = comkit::AllocBstr("CPU"), suffix = comkit::AllocBstr("%");
        m_chart->Init(settings.Get(), skins.Get(), static_cast<IBarChartParent*>(this), label);
        m_chart->Create(hwndParent, VARIANT_TRUE);
        m_chart->SetValueType(VARIANT_TRUE, suffix);
        m_chart->SetValue(Has(m_class, "red") ? 85 : 35);
        SysFreeString(label);
        SysFreeString(suffix);
        INT hwnd = 0;
        m_chart->GetHwnd(&hwnd);
        m_window = reinterpret_cast<HWND>(static_cast<INT_PTR>(hwnd));
        return S_OK;
    }
    STDMETHODIMP Close() override
    {
        if (m_chart) m_chart->Close();
        m_chart.Reset();
        m_window = nullptr;  // the chart's own window
        return S_OK;
    }
    STDMETHODIMP Tick(BOOL minute, BOOL* changed) override
    {
        if (m_chart) m_chart->SetValue(++m_ticks * 10 % 100);
        return TestPanel::Tick(minute, changed);
    }
    // IBarChartParent: the chart sits on the ticket's place of the panel.
    STDMETHODIMP OnDrawBackground(IBarChart*, IGraphics* graphics) override
    {
        return m_parent ? m_parent->DrawPanelBackground(graphics, m_cookie) : S_OK;
    }
    STDMETHODIMP OnClick(IBarChart*, VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP OnMouseHover(IBarChart*) override { return S_OK; }
    STDMETHODIMP OnMouseLeave(IBarChart*) override { return S_OK; }
    STDMETHODIMP OnShowDetails(IBarChart*) override { return S_OK; }

private:
    comkit::ComPtr<IBarChart> m_chart;
    int m_ticks = 0;
};

HRESULT MakePanel(const std::string& cls, IPanel** out)
{
    if (Has(cls, "chart") && Has(cls, "ticket")) return comkit::CreateInstance<ChartTicketPanel>(out, cls);
    const bool props = Has(cls, "props");
    if (Has(cls, "ticket") && !Has(cls, "plain"))
        return props ? comkit::CreateInstance<PropsTicketPanel>(out, cls) : comkit::CreateInstance<TicketPanel>(out, cls);
    return props ? comkit::CreateInstance<PropsPanel>(out, cls) : comkit::CreateInstance<TestPanel>(out, cls);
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
        std::string canUnload = Attr(config, "canunload");
        if (canUnload == "S_OK") g_canUnload = S_OK;
        if (canUnload == "S_FALSE") g_canUnload = S_FALSE;
        *author = comkit::AllocBstr(Attr(config, "out-author"));
        *email = comkit::AllocBstr(Attr(config, "out-email"));
        *description = comkit::AllocBstr(Attr(config, "out-description"));
        *website = comkit::AllocBstr(Attr(config, "out-website"));
        if (Attr(config, "load") == "fail") return E_INVALIDARG;
        if (Attr(config, "load") == "throw") throw std::runtime_error("a plug-in that throws");
        pmtestplugin::RegisterListedClasses(pelmora, Attr(config, "register"), cookie, CategoryOf);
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
