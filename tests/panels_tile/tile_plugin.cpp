// A plug-in for the tile panel tests, never shipped. Its classes are named by
// the descriptor's "register" list; the class name chooses what a panel does:
// "red", "green" or "blue" paint the window in that colour, "noclose" refuses
// to be closed, "fixed" refuses collapsing and height changes. Every panel
// tells its parent the caption "Cap " + class while it is created, and fits
// in 40 pixels.
//
// What the panels are told goes to "<dll path>.told", one line each: "Create
// <class>", "Save <class>", "Settings <class> <bits>", "Event <class> <id>
// <flags>" (not the mouse's hover and leave), "Destroy <class>" when a panel's
// window goes and "Close <class>".
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <cstdio>
#include <string>

namespace {

void Told(const std::string& line)
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&Told), &module);
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module, path, MAX_PATH);
    if (FILE* f = fopen((std::string(path) + ".told").c_str(), "at")) {
        fprintf(f, "%s\n", line.c_str());
        fclose(f);
    }
}

bool Has(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

COLORREF ColourOf(const std::string& cls)
{
    if (Has(cls, "red")) return RGB(220, 30, 30);
    if (Has(cls, "green")) return RGB(30, 200, 40);
    if (Has(cls, "blue")) return RGB(30, 40, 220);
    return RGB(128, 128, 128);
}

LRESULT CALLBACK ColourProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PAINT || msg == WM_PRINTCLIENT) {
        PAINTSTRUCT ps;
        HDC dc = msg == WM_PAINT ? BeginPaint(w, &ps) : reinterpret_cast<HDC>(wp);
        RECT r;
        GetClientRect(w, &r);
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(w, GWLP_USERDATA)));
        FillRect(dc, &r, b);
        DeleteObject(b);
        if (msg == WM_PAINT) EndPaint(w, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_DESTROY) {
        char title[256] = "";
        GetWindowTextA(w, title, sizeof title);
        Told(std::string("Destroy ") + title);
    }
    return DefWindowProcA(w, msg, wp, lp);
}

const char* ColourClass()
{
    static bool done = false;
    if (!done) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ColourProc;
        wc.hInstance = GetModuleHandleA("pmtile_plugin.dll");
        wc.lpszClassName = "PmTileTestColour";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
        done = true;
    }
    return "PmTileTestColour";
}

class ColourPanel : public comkit::Dispatch<IPanel>,
                    public comkit::Dispatch<IPanelWindow>,
                    public comkit::Dispatch<IPanelPolicy>,
                    public comkit::Dispatch<IPanelEvent>,
                    public comkit::Dispatch<IPanelNotification> {
public:
    COMKIT_BEGIN_MAP(ColourPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelPolicy)
        COMKIT_INTERFACE(IPanelEvent)
        COMKIT_INTERFACE(IPanelNotification)
    COMKIT_END_MAP()

    explicit ColourPanel(const std::string& cls) : m_class(cls) {}
    virtual ~ColourPanel() { if (m_window) DestroyWindow(m_window); }

    STDMETHODIMP Create(INT hwndParent, IPelmora*, IPanelParent* parent, IPanelConfig*, ICanvas*, IXmlNode*, IXmlNode*,
                        IXmlNode*, IXmlNode*, INT cookie) override
    {
        Told("Create " + m_class);
        m_window = CreateWindowExA(0, ColourClass(), m_class.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                   reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)), nullptr, nullptr, nullptr);
        SetWindowLongPtrA(m_window, GWLP_USERDATA, static_cast<LONG_PTR>(ColourOf(m_class)));
        if (parent) {
            BSTR caption = comkit::AllocBstr("Cap " + m_class);
            parent->SetCaption(cookie, caption);
            SysFreeString(caption);
        }
        return S_OK;
    }
    STDMETHODIMP Close() override
    {
        Told("Close " + m_class);
        if (m_window) DestroyWindow(m_window);
        m_window = nullptr;
        return S_OK;
    }
    STDMETHODIMP Save(IXmlBuilder* item, IXmlBuilder*) override
    {
        Told("Save " + m_class);
        IXmlBuilder* own = nullptr;
        BSTR tag = comkit::AllocBstr("own");
        if (item && SUCCEEDED(item->AddChild(tag, &own)) && own) own->Release();
        SysFreeString(tag);
        return S_OK;
    }
    STDMETHODIMP Tick(BOOL, BOOL* changed) override
    {
        *changed = FALSE;
        return S_OK;
    }
    STDMETHODIMP GetHwnd(wireHWND* hwnd) override
    {
        *hwnd = reinterpret_cast<wireHWND>(m_window);
        return S_OK;
    }
    STDMETHODIMP GetFitHeight(INT, INT* height) override
    {
        *height = 40;
        return S_OK;
    }
    STDMETHODIMP GetPolicy(INT policy, BOOL* enabled) override
    {
        *enabled = Has(m_class, "fixed") && (policy == 2 || policy == 3) ? FALSE : BOOL(-1);
        return S_OK;
    }
    STDMETHODIMP OnPanelEvent(INT eventId, INT flags) override
    {
        if (eventId != PE_MOUSEHOVER && eventId != PE_MOUSELEAVE)
            Told("Event " + m_class + " " + std::to_string(eventId) + " " + std::to_string(flags));
        return eventId == 7 && Has(m_class, "noclose") ? S_FALSE : S_OK;
    }

    STDMETHODIMP SettingsChanged(INT flags) override
    {
        Told("Settings " + m_class + " " + std::to_string(flags));
        return S_OK;
    }

    std::string m_class;
    HWND m_window = nullptr;
};

std::string Attr(IXmlNode* node, const char* name)
{
    if (!node) return std::string();
    BSTR n = comkit::AllocBstr(name), v = nullptr;
    std::string s;
    if (SUCCEEDED(node->GetAttribute(n, &v)) && v) s = comkit::ToAnsi(v);
    SysFreeString(n);
    SysFreeString(v);
    return s;
}

class TilePlugin : public comkit::Dispatch<IPlugin>, public comkit::Dispatch<IPanelCreator> {
public:
    COMKIT_BEGIN_MAP(TilePlugin)
        COMKIT_INTERFACE(IPlugin)
        COMKIT_INTERFACE_AS(IDispatch, IPlugin)
        COMKIT_INTERFACE(IPanelCreator)
    COMKIT_END_MAP()

    STDMETHODIMP Load(BSTR* author, BSTR* email, BSTR* description, BSTR* website, INT, IPelmora* pelmora,
                      IXmlNode* config, INT cookie) override
    {
        *author = SysAllocString(L"");
        *email = SysAllocString(L"");
        *description = SysAllocString(L"");
        *website = SysAllocString(L"");
        std::string list = Attr(config, "register");
        size_t start = 0;
        while (pelmora && start < list.size()) {
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            BSTR c = comkit::AllocBstr(list.substr(start, end - start)), e = SysAllocString(L"");
            BSTR category = comkit::AllocBstr("Tests");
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
        return comkit::CreateInstance<ColourPanel>(panel, comkit::ToAnsi(panelClass));
    }
};

}  // namespace

extern "C" HRESULT __stdcall PluginEntryPoint(IPlugin** plugin)
{
    if (!plugin) return E_POINTER;
    return comkit::CreateInstance<TilePlugin>(plugin);
}
