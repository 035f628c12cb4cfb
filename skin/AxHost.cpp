/*
 * Runs an OLE container inside an ordinary window. HostWndProc makes a CAxHost for each new
 * window. At WM_CREATE the host gets its site and creates the control that the window text names;
 * CreateControl can replace that control later. The control calls back into CAxSite for its
 * window, its rectangles, the page's external object and its ambient properties, and the site
 * passes the last of these to a dispatch the caller supplies. The site belongs to the host and not
 * to the control, so an ambient or external object set once also serves the controls created
 * afterwards.
 */
#include "AxHost.h"
#include <comkit/comkit.h>
#include <exdisp.h>
#include <mshtmdid.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <pmutils/Window.h>
#include <memory>
#include "ControlKit.h"

namespace axhost {

// The class is registered and found under this exact name, so callers can make a host with plain
// CreateWindow.
const char* const kWindowClass = "AtlAxWin71";

namespace {
// The HTML document class of the system's HTML engine.
const CLSID kHtmlDocument = {0x25336920, 0x03F9, 0x11CF, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};
}  // namespace

// The four NO flags forbid something, while DLCTL_DLIMAGES permits something. Leaving that bit out
// is therefore what keeps images from loading; there is no flag to add for it.
LONG BlockedDownloadFlags(bool showImages)
{
    LONG flags = DLCTL_NO_SCRIPTS | DLCTL_NO_JAVA | DLCTL_NO_RUNACTIVEXCTLS | DLCTL_NO_DLACTIVEXCTLS;
    if (showImages) flags |= DLCTL_DLIMAGES;
    return flags;
}

namespace {

// An IDispatch known only by its numbers: no type information, no names.
class CNumberedDispatch : public IDispatch {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }

protected:
    // Protected and not virtual: nobody can delete an object through this base, only through the
    // derived class that counts the references.
    ~CNumberedDispatch() {}
};

// The blocker: the ambient download-control property and nothing else.
class CScriptBlocker : public CNumberedDispatch {
public:
    COMKIT_BEGIN_MAP(CScriptBlocker)
    COMKIT_INTERFACE(IDispatch)
    COMKIT_END_MAP()

    explicit CScriptBlocker(bool showImages) : m_images(showImages) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        // Member not found leaves the control to its own default for every other ambient property.
        // Answering S_OK here without a value would override those defaults.
        if (id != DISPID_AMBIENT_DLCONTROL) return DISP_E_MEMBERNOTFOUND;
        if (!result) return E_POINTER;
        // VariantInit does not free an old content, it only marks the variant empty, so the
        // caller's variant may arrive uninitialised.
        VariantInit(result);
        result->vt = VT_I4;
        result->lVal = BlockedDownloadFlags(m_images);
        return S_OK;
    }

private:
    bool m_images;
};

}  // namespace

// The HRESULT of the creation is dropped. The pointer starts as null, and it is all the caller has
// to tell success from failure.
IDispatch* CreateScriptBlocker(bool showImages)
{
    IDispatch* d = nullptr;
    comkit::CreateInstance<CScriptBlocker>(&d, showImages);
    return d;
}

// The site of the one control: client site, in-place site and frame, document
// host and ambient properties.
class CAxSite : public IOleClientSite,
                public IOleInPlaceSite,
                public IOleInPlaceFrame,
                public IDocHostUIHandler,
                public CNumberedDispatch {
public:
    // IOleWindow is a base of both the in-place site and the frame, so a plain cast to it would be
    // ambiguous. The AS entries choose the path; either one ends in the same GetWindow below.
    COMKIT_BEGIN_MAP(CAxSite)
    COMKIT_INTERFACE(IOleClientSite)
    COMKIT_INTERFACE(IOleInPlaceSite)
    COMKIT_INTERFACE_AS(IOleWindow, IOleInPlaceSite)
    COMKIT_INTERFACE(IOleInPlaceFrame)
    COMKIT_INTERFACE_AS(IOleInPlaceUIWindow, IOleInPlaceFrame)
    COMKIT_INTERFACE(IDocHostUIHandler)
    COMKIT_INTERFACE(IDispatch)
    COMKIT_END_MAP()

    HWND window = nullptr;
    // Both objects are held with a reference and may be null. A null ambient answers member not
    // found, a null external S_FALSE.
    comkit::ComPtr<IDispatch> ambient;
    comkit::ComPtr<IDispatch> external;

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override
    {
        if (m) *m = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** c) override
    {
        if (c) *c = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and frame)
    STDMETHODIMP GetWindow(HWND* w) override
    {
        if (!w) return E_POINTER;
        *w = window;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                  LPOLEINPLACEFRAMEINFO info) override
    {
        // The caller releases the frame it receives, hence the AddRef. The null document window
        // tells the control that frame and document window are the same one.
        if (frame) {
            *frame = static_cast<IOleInPlaceFrame*>(this);
            (*frame)->AddRef();
        }
        if (doc) *doc = nullptr;
        RECT rc = {0, 0, 0, 0};
        GetClientRect(window, &rc);
        // Position and clip are both the full client area: the control fills the host and nothing
        // is cut off. No accelerators are offered, so the table is null and its count 0.
        if (pos) *pos = rc;
        if (clip) *clip = rc;
        if (info) {
            info->fMDIApp = FALSE;
            info->hwndFrame = window;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceUIWindow / IOleInPlaceFrame: no menus or tool bars of their own.
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    // Refusing space keeps a control from laying out tool bars inside the host. SetBorderSpace may
    // still accept, since nothing is reserved.
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDocHostUIHandler: no context menu, no UI of the page's own; the external object.
    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override
    {
        if (!info) return E_POINTER;
        // Without this flag the document would draw its own sunken border inside the host.
        info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
        info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
        return S_OK;
    }
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override
    {
        return S_OK;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    // S_FALSE says the host did not use the key, so the page goes on to handle it. S_OK would
    // swallow the key.
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override
    {
        if (key) *key = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** out) override
    {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetExternal(IDispatch** out) override
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The null pointer with S_FALSE means that the page has no window.external.
        if (!external) return S_FALSE;
        return external.CopyTo(out);
    }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override
    {
        // S_FALSE with a null output leaves the address unchanged. FilterDataObject uses the same
        // pair to leave the data object as it is.
        if (out) *out = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** out) override
    {
        if (out) *out = nullptr;
        return S_FALSE;
    }

    // IDispatch: the ambient properties, answered by the ambient dispatch.
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* excep, UINT* arg) override
    {
        if (!ambient) return DISP_E_MEMBERNOTFOUND;
        return ambient->Invoke(id, iid, lcid, flags, params, result, excep, arg);
    }
};

// The window owns this object: HostWndProc makes it at WM_NCCREATE and WindowProc deletes it at
// WM_NCDESTROY, so other code must not keep the pointer beyond the window's life.
class CAxHost : public KWindow {
public:
    ~CAxHost() override { Release(); }
    comkit::ComPtr<IOleClientSite> siteRef;  // holds the site
    // The same object as siteRef, kept by its class to reach the fields window, ambient and
    // external. It adds no reference, so it is valid only as long as siteRef holds the site.
    CAxSite* site = nullptr;
    comkit::ComPtr<IOleObject> control;

    void Release()
    {
        if (control) {
            // The control closes while its site is still there to be called. Detaching the site
            // next drops the control's reference to it, so a control that someone else still holds
            // no longer calls back here. A second Release finds no control and does nothing.
            control->Close(OLECLOSE_NOSAVE);
            control->SetClientSite(nullptr);
            control.Reset();
        }
    }
    HRESULT Create(const std::wstring& what);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_CREATE: {
            comkit::Object<CAxSite>* s = nullptr;
            if (SUCCEEDED(comkit::Object<CAxSite>::Create(&s))) {
                siteRef.Attach(static_cast<IOleClientSite*>(s));
                site = s;
                site->window = m_hWnd;
            }
            // The window text serves as the control's name. The result of Create is not passed on:
            // a name that cannot be created leaves an empty host, and the window itself still
            // comes up.
            std::wstring text = comkit::ToWide(GetWindowTextA());
            if (!text.empty()) Create(text);
            return 0;
        }
        case WM_SIZE:
            if (control) {
                comkit::ComPtr<IOleInPlaceObject> inplace = control.Query<IOleInPlaceObject>();
                RECT rc = ClientRect();
                if (inplace) inplace->SetObjectRects(&rc, &rc);
            }
            return 0;
        case WM_DESTROY:
            Release();
            return 0;
        case WM_NCDESTROY: {
            // The host object goes with its window.
            HWND w = m_hWnd;
            // The handle was copied first because m_hWnd is gone after the delete, while
            // DefWindowProcA still needs it.
            delete this;
            return DefWindowProcA(w, msg, wParam, lParam);
        }
        }
        return DefWindowProcA(m_hWnd, msg, wParam, lParam);
    }
};

// Every live host window and its object (the object is deleted at WM_NCDESTROY).
typedef KWindowClass<CAxHost> HostClass;

// The old control is released before the new name is looked up, so a failure after that point
// leaves the host empty and does not bring the old control back. An empty text is refused earlier
// and keeps it.
HRESULT CAxHost::Create(const std::wstring& what)
{
    if (!site || what.empty()) return E_INVALIDARG;
    Release();
    CLSID clsid = CLSID_NULL;
    bool browse = false;
    // The order of tests matters: addresses are sorted out before the text is tried as a {CLSID}
    // and then as a ProgID. "https:" needs its own test, because its fifth character is "s" and
    // not the colon of "http:".
    if (what == L"mshtml:") {
        clsid = kHtmlDocument;
    } else if (what.compare(0, 5, L"http:") == 0 || what.compare(0, 6, L"https:") == 0 ||
               what.compare(0, 5, L"file:") == 0) {
        clsid = CLSID_WebBrowser;
        browse = true;
    } else if (FAILED(CLSIDFromString(const_cast<LPOLESTR>(what.c_str()), &clsid)) &&
               FAILED(CLSIDFromProgID(what.c_str(), &clsid))) {
        return REGDB_E_CLASSNOTREG;
    }
    comkit::ComPtr<IOleObject> object;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IOleObject,
                                  reinterpret_cast<void**>(object.ReleaseAndGetAddressOf()));
    if (FAILED(hr) || !object) return FAILED(hr) ? hr : E_FAIL;
    // The site comes before InitNew and the activation, so that the control can already ask for
    // ambient properties, window and frame in those calls.
    object->SetClientSite(siteRef.Get());
    comkit::ComPtr<IPersistStreamInit> init = object.Query<IPersistStreamInit>();
    if (init) init->InitNew();
    RECT rc = ClientRect();
    object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, siteRef.Get(), 0, m_hWnd, &rc);
    // Stored only after the activation, so a WM_SIZE that arrives during DoVerb finds no control
    // to resize. The result of DoVerb is not checked.
    control = object;
    if (browse) {
        comkit::ComPtr<IWebBrowser2> browser = object.Query<IWebBrowser2>();
        if (browser) {
            comkit::Bstr url(what);
            VARIANT empty;
            VariantInit(&empty);
            // Navigation starts here and runs on by itself. The S_OK below says that the browser
            // exists, not that the page was loaded.
            browser->Navigate(url.Get(), &empty, &empty, &empty, &empty);
        }
    }
    return S_OK;
}

namespace {

// A host window may be made by anyone, without a creation parameter: its
// object is made with it.
LRESULT CALLBACK HostWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The object must exist before WM_CREATE, which uses it. DefWindowProcA stores the window text
    // during this message, and WM_CREATE reads it back as the control's name.
    if (msg == WM_NCCREATE && !HostClass::Find(window)) {
        HostClass::Map().Add(window, new CAxHost);
        return DefWindowProcA(window, msg, wParam, lParam);
    }
    return HostClass::Map().Dispatch(window, msg, wParam, lParam);
}

}  // namespace

void RegisterHostClass()
{
    static bool registered = false;
    if (registered) return;
    // CS_GLOBALCLASS lets every module of the process create the window by name, not just the one
    // that registered it.
    KWindow::RegisterWindowClass(kWindowClass, CS_GLOBALCLASS | CS_DBLCLKS, HostWndProc,
                                 LoadCursor(nullptr, IDC_ARROW));
    registered = true;
}

CAxHost* HostOf(HWND window) { return window ? HostClass::Find(window) : nullptr; }

HRESULT CreateControl(HWND host, const std::wstring& what)
{
    CAxHost* h = HostOf(host);
    if (!h) return E_INVALIDARG;
    return comkit::Guarded([&] { return h->Create(what); });
}

// The host needs its site but not yet a control: set early, the dispatch is already in place when
// the control first asks. For a control already running, the notification below names the
// download-control property only.
HRESULT SetAmbientDispatch(HWND host, IDispatch* ambient)
{
    CAxHost* h = HostOf(host);
    if (!h || !h->site) return E_INVALIDARG;
    h->site->ambient = ambient;
    // The control reads its ambient properties again.
    comkit::ComPtr<IOleControl> control = h->control ? h->control.Query<IOleControl>() : comkit::ComPtr<IOleControl>();
    if (control) control->OnAmbientPropertyChange(DISPID_AMBIENT_DLCONTROL);
    return S_OK;
}

HRESULT SetExternal(HWND host, IDispatch* external)
{
    CAxHost* h = HostOf(host);
    if (!h || !h->site) return E_INVALIDARG;
    h->site->external = external;
    return S_OK;
}

HRESULT QueryControl(HWND host, REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    CAxHost* h = HostOf(host);
    if (!h || !h->control) return E_FAIL;
    // The caller owns the reference returned here and releases it. Holding it does not keep the
    // control in the host.
    return h->control->QueryInterface(iid, out);
}

}  // namespace axhost
