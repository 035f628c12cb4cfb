#pragma once
// What the panel test plug-ins share (they are DLLs of their own and link no
// test library): panels that paint their window in one colour, the classes a
// descriptor lists in its "register" attribute, and the empty author texts.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <string>

namespace pmtestplugin {

inline bool Has(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// "red", "green" or "blue" in a class name choose its colour; grey otherwise.
inline COLORREF ColourOf(const std::string& cls)
{
    if (Has(cls, "red")) return RGB(220, 30, 30);
    if (Has(cls, "green")) return RGB(30, 200, 40);
    if (Has(cls, "blue")) return RGB(30, 40, 220);
    return RGB(128, 128, 128);
}

// Called (when set) as a colour window goes.
inline void (*ColourWindowDestroyed)(HWND window) = nullptr;

// Paints the window in the colour kept in its user data; a left click counts
// up its property "TestClicks".
inline LRESULT CALLBACK ColourProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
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
    if (msg == WM_DESTROY && ColourWindowDestroyed) ColourWindowDestroyed(w);
    if (msg == WM_LBUTTONDOWN) {
        const INT_PTR clicks = reinterpret_cast<INT_PTR>(GetPropA(w, "TestClicks"));
        SetPropA(w, "TestClicks", reinterpret_cast<HANDLE>(clicks + 1));
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

// A visible child window of that colour, of a class registered for the module.
inline HWND MakeColourWindow(const char* module, const char* className, HWND parent, COLORREF colour, int x, int y,
                             int cx, int cy)
{
    WNDCLASSA wc = {};
    if (!GetClassInfoA(GetModuleHandleA(module), className, &wc)) {
        wc.lpfnWndProc = ColourProc;
        wc.hInstance = GetModuleHandleA(module);
        wc.lpszClassName = className;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
    }
    HWND w = CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE, x, y, cx, cy, parent, nullptr,
                             GetModuleHandleA(module), nullptr);
    SetWindowLongPtrA(w, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    return w;
}

inline std::string Attr(IXmlNode* node, const char* name)
{
    if (!node) return std::string();
    BSTR n = comkit::AllocBstr(name), v = nullptr;
    std::string s;
    if (SUCCEEDED(node->GetAttribute(n, &v)) && v) s = comkit::ToAnsi(v);
    SysFreeString(n);
    SysFreeString(v);
    return s;
}

// Registers every class of a "register" list (separated by ';'), each in the
// category that category(class) names ("Tests" without one).
inline void RegisterListedClasses(IPelmora* pelmora, const std::string& list, INT cookie,
                                  const char* (*category)(const std::string& panelClass) = nullptr)
{
    size_t start = 0;
    while (pelmora && start < list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        const std::string cls = list.substr(start, end - start);
        BSTR c = comkit::AllocBstr(cls), e = SysAllocString(L"");
        BSTR group = comkit::AllocBstr(category ? category(cls) : "Tests");
        pelmora->RegisterPanel(c, c, e, 0, e, group, e, e, e, cookie);
        SysFreeString(c);
        SysFreeString(e);
        SysFreeString(group);
        start = end + 1;
    }
}

// IPlugin::Load of a test plug-in: empty author texts, and every class of the
// descriptor's "register" list in the category "Tests".
inline HRESULT LoadListedClasses(BSTR* author, BSTR* email, BSTR* description, BSTR* website, IPelmora* pelmora,
                                 IXmlNode* config, INT cookie)
{
    *author = SysAllocString(L"");
    *email = SysAllocString(L"");
    *description = SysAllocString(L"");
    *website = SysAllocString(L"");
    RegisterListedClasses(pelmora, Attr(config, "register"), cookie);
    return S_OK;
}

// Makes the panel of a class.
typedef HRESULT (*PanelMaker)(const std::string& panelClass, IPanel** panel);

// A test plug-in: the classes of its "register" list, each panel made by the maker.
class ListingPlugin : public comkit::Dispatch<IPlugin>, public comkit::Dispatch<IPanelCreator> {
public:
    COMKIT_BEGIN_MAP(ListingPlugin)
        COMKIT_INTERFACE(IPlugin)
        COMKIT_INTERFACE_AS(IDispatch, IPlugin)
        COMKIT_INTERFACE(IPanelCreator)
    COMKIT_END_MAP()

    explicit ListingPlugin(PanelMaker maker) : m_maker(maker) {}
    STDMETHODIMP Load(BSTR* author, BSTR* email, BSTR* description, BSTR* website, INT, IPelmora* pelmora,
                      IXmlNode* config, INT cookie) override
    {
        return LoadListedClasses(author, email, description, website, pelmora, config, cookie);
    }
    STDMETHODIMP Unload() override { return S_OK; }
    STDMETHODIMP OnPluginLoaded(BSTR) override { return S_OK; }
    STDMETHODIMP CreatePanel(IPanel** panel, BSTR panelClass) override
    {
        if (!panel) return E_POINTER;
        *panel = nullptr;
        return m_maker(comkit::ToAnsi(panelClass), panel);
    }

private:
    PanelMaker m_maker;
};

}  // namespace pmtestplugin
