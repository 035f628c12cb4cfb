// A plug-in for the tile panel tests, never shipped. Its classes are named by
// the descriptor's "register" list; the class name chooses what a panel does:
// "red", "green" or "blue" paint the window in that colour, "noclose" refuses
// to be closed, "fixed" refuses collapsing and height changes. Every panel
// tells its parent the caption "Cap " + class while it is created, and fits
// in 40 pixels. The events the panels receive are recorded for the tests
// ("TestPanelEvents").
//
// What the panels are told also goes to "<dll path>.told", one line each:
// "Create <class>", "Save <class>", "Settings <class> <bits>", "Event <class>
// <id> <flags>" (not the mouse's hover and leave), "Destroy <class>" when a
// panel's window goes and "Close <class>".
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <cstdio>
#include <string>
#include "../support/pmtestplugin.h"

namespace {

using pmtestplugin::Has;

// "class:event:window" of every event, the window 1 while it still exists.
std::string g_events;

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

void ToldDestroyed(HWND w)
{
    char title[256] = "";
    GetWindowTextA(w, title, sizeof title);
    Told(std::string("Destroy ") + title);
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
        pmtestplugin::ColourWindowDestroyed = ToldDestroyed;
        m_window = pmtestplugin::MakeColourWindow("pmtile_plugin.dll", "PmTileTestColour",
                                                  reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)),
                                                  pmtestplugin::ColourOf(m_class), 0, 0, 50, 20);
        SetWindowTextA(m_window, m_class.c_str());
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
        g_events += m_class + ":" + std::to_string(eventId) + ":" + (IsWindow(m_window) ? "1" : "0") + ";";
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

HRESULT MakePanel(const std::string& cls, IPanel** panel)
{
    return comkit::CreateInstance<ColourPanel>(panel, cls);
}

}  // namespace

// The events recorded since the last call, emptied.
extern "C" const char* __stdcall TestPanelEvents()
{
    static std::string last;
    last = g_events;
    g_events.clear();
    return last.c_str();
}

extern "C" HRESULT __stdcall PluginEntryPoint(IPlugin** plugin)
{
    if (!plugin) return E_POINTER;
    return comkit::CreateInstance<pmtestplugin::ListingPlugin>(plugin, MakePanel);
}
