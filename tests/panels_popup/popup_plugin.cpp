// A plug-in for the popup panel tests, never shipped. Its classes are named by
// the descriptor's "register" list; the class name chooses what a panel is:
// "red", "green" or "blue" paint the window in that colour; "ticket" is also a
// performance ticket of 150 x 60; "props" has a property page (each showing
// counts up the owner window's property "PopupTestProperties"); "kids" holds a
// green 16 x 16 child window at (4, 4). Every panel fits in 40 pixels and keeps
// the last panel event it heard in its window's property "PopupTestEvent".
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <string>
#include "../support/pmtestplugin.h"

namespace {

using pmtestplugin::Has;

HWND MakeColourWindow(HWND parent, COLORREF colour, int x, int y, int cx, int cy)
{
    return pmtestplugin::MakeColourWindow("pmpopup_plugin.dll", "PmPopupTestColour", parent, colour, x, y, cx, cy);
}

// Implements the ticket and property-page methods for every variant, but the map below leaves
// those two interfaces out, so a plain panel does not offer them through QueryInterface. The
// derived classes add just the missing map entry. A caller can thus tell a ticket from another
// panel by asking for the interface.
class ColourPanel : public comkit::Dispatch<IPanel>,
                    public comkit::Dispatch<IPanelWindow>,
                    public comkit::Dispatch<IPanelEvent>,
                    public comkit::Dispatch<IPerfmonTicket>,
                    public comkit::Dispatch<IPanelProperties> {
public:
    COMKIT_BEGIN_MAP(ColourPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelEvent)
    COMKIT_END_MAP()

    explicit ColourPanel(const std::string& cls) : m_class(cls) {}
    // Covers a panel released without Close. Close clears m_window, so the window is not destroyed
    // twice, and IsWindow covers a parent that took its child windows down first.
    virtual ~ColourPanel() { if (m_window && IsWindow(m_window)) DestroyWindow(m_window); }

    STDMETHODIMP Create(INT hwndParent, IPelmora*, IPanelParent* parent, IPanelConfig*, ICanvas*, IXmlNode*,
                        IXmlNode*, IXmlNode*, IXmlNode*, INT cookie) override
    {
        // The parent handle arrives as a 32-bit INT and is widened through INT_PTR before the
        // cast, since a handle is wider than that in a 64-bit build.
        m_window = MakeColourWindow(reinterpret_cast<HWND>(static_cast<INT_PTR>(hwndParent)), pmtestplugin::ColourOf(m_class), 0,
                                    0, 50, 20);
        // Parented to the panel's own window, so it goes when that one is destroyed and no handle
        // is kept.
        if (Has(m_class, "kids")) MakeColourWindow(m_window, RGB(30, 200, 40), 4, 4, 16, 16);
        // The cookie tells the parent which panel the caption belongs to. The BSTR stays ours and
        // is freed after the call; "redpanel" announces itself as "Cap redpanel".
        if (parent) {
            BSTR caption = comkit::AllocBstr("Cap " + m_class);
            parent->SetCaption(cookie, caption);
            SysFreeString(caption);
        }
        return S_OK;
    }
    STDMETHODIMP Close() override
    {
        if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
        m_window = nullptr;
        return S_OK;
    }
    STDMETHODIMP Save(IXmlBuilder* item, IXmlBuilder*) override
    {
        // AddChild hands back a reference, released at once because the "own" element is left
        // empty.
        IXmlBuilder* own = nullptr;
        BSTR tag = comkit::AllocBstr("own");
        if (item && SUCCEEDED(item->AddChild(tag, &own)) && own) own->Release();
        SysFreeString(tag);
        return S_OK;
    }
    STDMETHODIMP Tick(BOOL, BOOL* changed) override
    {
        *changed = FALSE;
        // The property's handle value serves as a plain number. GetPropA gives null for a missing
        // property, so the first tick stores 1 and the next 2. After Close there is no window and
        // ticks go uncounted.
        if (m_window) SetPropA(m_window, "PopupTestTicks", reinterpret_cast<HANDLE>(reinterpret_cast<INT_PTR>(GetPropA(m_window, "PopupTestTicks")) + 1));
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
    STDMETHODIMP OnPanelEvent(INT eventId, INT) override
    {
        if (m_window) SetPropA(m_window, "PopupTestEvent", reinterpret_cast<HANDLE>(static_cast<INT_PTR>(eventId)));
        return S_OK;
    }
    STDMETHODIMP GetMinimalSize(SIZE* size) override
    {
        // The geometry test works from the same size: with bars 4 thick and a grip 12 high, the
        // popup opens at 166 x 88.
        size->cx = 150;
        size->cy = 60;
        return S_OK;
    }
    STDMETHODIMP ShowProperties(INT hwnd) override
    {
        HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(hwnd));
        // Counted on the owner's window, so the count does not depend on this panel's window or
        // its lifetime.
        SetPropA(owner, "PopupTestProperties",
                 reinterpret_cast<HANDLE>(reinterpret_cast<INT_PTR>(GetPropA(owner, "PopupTestProperties")) + 1));
        return S_OK;
    }

    std::string m_class;
    // Null before Create and after Close; GetHwnd then passes the null on.
    HWND m_window = nullptr;
};

// Repeats the base's map entries and adds IPerfmonTicket, which makes the inherited GetMinimalSize
// reachable for a caller that asks for that interface.
class TicketPanel : public ColourPanel {
public:
    COMKIT_BEGIN_MAP(TicketPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelEvent)
        COMKIT_INTERFACE(IPerfmonTicket)
    COMKIT_END_MAP()
    using ColourPanel::ColourPanel;
};

class PropsPanel : public ColourPanel {
public:
    COMKIT_BEGIN_MAP(PropsPanel)
        COMKIT_INTERFACE(IPanel)
        COMKIT_INTERFACE_AS(IDispatch, IPanel)
        COMKIT_INTERFACE(IPanelWindow)
        COMKIT_INTERFACE(IPanelEvent)
        COMKIT_INTERFACE(IPanelProperties)
    COMKIT_END_MAP()
    using ColourPanel::ColourPanel;
};

HRESULT MakePanel(const std::string& cls, IPanel** panel)
{
    // Ticket is tested before props, so a name holding both makes a ticket. Colour and kids are
    // not decided here: "redkidspanel" becomes a ColourPanel that reads its own name in Create.
    if (Has(cls, "ticket")) return comkit::CreateInstance<TicketPanel>(panel, cls);
    if (Has(cls, "props")) return comkit::CreateInstance<PropsPanel>(panel, cls);
    return comkit::CreateInstance<ColourPanel>(panel, cls);
}

}  // namespace

extern "C" HRESULT __stdcall PluginEntryPoint(IPlugin** plugin)
{
    if (!plugin) return E_POINTER;
    return comkit::CreateInstance<pmtestplugin::ListingPlugin>(plugin, MakePanel);
}
