// The ActiveX host window, its ambient download control and the script
// blocker, with a small test control of our own in place of a browser.
#include <gtest/gtest.h>
#include <mshtmdid.h>
#include <mshtmhst.h>
#include <pmutils/MessageBox.h>
#include "AxHost.h"
#include "Controls.h"
#include "controls_support.h"
#include "pmfakecom.h"

using namespace ctltest;

namespace {

// {6B0E7C41-2D55-4C8B-9C2E-5A1D3F0B7E11}
const CLSID kTestControl = {0x6b0e7c41, 0x2d55, 0x4c8b, {0x9c, 0x2e, 0x5a, 0x1d, 0x3f, 0x0b, 0x7e, 0x11}};
// The text form of kTestControl. The two must stay equal: the factory is registered under the
// CLSID, while the host is given this string to find it.
const wchar_t kTestControlId[] = L"{6B0E7C41-2D55-4C8B-9C2E-5A1D3F0B7E11}";

// What the last test control saw.
struct Seen {
    IOleClientSite* site = nullptr;  // not held
    LONG dlControlAtSite = -1;       // the ambient download control when it met its site
    HRESULT dlResult = E_FAIL;
    // Written only when the control is told that the ambient property changed, so -1 means that no
    // such notice came or that the site gave no usable answer.
    LONG dlControlLatest = -1;
    int activations = 0;
} g_seen;

// Asks the site the way a browser control does: through its IDispatch, by the fixed DISPID. The
// result -1 stands for no site, no dispatch, a failed call or a value that is not VT_I4; hr tells
// the first three from the last.
LONG AskDownloadControl(IOleClientSite* site, HRESULT* hr)
{
    IDispatch* ambient = nullptr;
    *hr = site ? site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)) : E_FAIL;
    if (FAILED(*hr)) return -1;
    VARIANT v;
    VariantInit(&v);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    *hr = ambient->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
    ambient->Release();
    return SUCCEEDED(*hr) && v.vt == VT_I4 ? v.lVal : -1;
}

// A minimal control that records how its host treats it. Both interface bases bring their own
// IUnknown methods, so the three overrides below send either path to the single reference count in
// FakeUnknown.
class TestControl : public pmtest::FakeUnknown<IOleObject>, public IOleControl {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        // The fake base is built on IOleObject alone, so this second interface is answered here.
        // The cast is needed because the IOleControl part lies at another address in the object;
        // through a void pointer the caller would otherwise use the wrong method table.
        if (iid == IID_IOleControl) {
            *out = static_cast<IOleControl*>(this);
            AddRef();
            return S_OK;
        }
        return FakeUnknown<IOleObject>::QueryInterface(iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return FakeUnknown<IOleObject>::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return FakeUnknown<IOleObject>::Release(); }
    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override
    {
        // Asking inside SetClientSite captures what a control sees at the earliest moment it can
        // look. A null site, passed when the host lets go, clears the pointer but keeps the
        // recorded answers.
        g_seen.site = site;
        if (site) g_seen.dlControlAtSite = AskDownloadControl(site, &g_seen.dlResult);
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** s) override
    {
        *s = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override { return S_OK; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override
    {
        // Counts any verb, whatever its number.
        ++g_seen.activations;
        return S_OK;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* c) override
    {
        *c = kTestControl;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* s) override
    {
        *s = 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
    // IOleControl
    STDMETHODIMP GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID id) override
    {
        HRESULT hr;
        // Uses a local result so that g_seen.dlResult keeps the answer from the first meeting with
        // the site.
        if (id == DISPID_AMBIENT_DLCONTROL) g_seen.dlControlLatest = AskDownloadControl(g_seen.site, &hr);
        return S_OK;
    }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }
};

class Factory : public pmtest::FakeUnknown<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** out) override
    {
        auto* c = new TestControl;
        HRESULT hr = c->QueryInterface(iid, out);
        // Drops the creator's own reference. After a successful query the caller holds the only
        // one left; after a failed one the object is destroyed here.
        c->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Has no behaviour of its own: the tests only compare its address with what the host hands out.
class External : public pmtest::FakeDispatch<IDispatch> {};

class AxHost : public testing::Test {
protected:
    void SetUp() override
    {
        // The record is global, so answers from an earlier test must be wiped before a new control
        // writes to it.
        g_seen = Seen();
        factory.Attach(new Factory);
        // With the factory registered in this process, COM finds the test control by its CLSID
        // without any registry entry. The cookie is what TearDown needs to revoke it.
        ASSERT_EQ(S_OK, CoRegisterClassObject(kTestControl, factory.Get(), CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                              REGCLS_MULTIPLEUSE, &cookie));
        owner = MakeParentWindow();
        axhost::RegisterHostClass();
    }
    void TearDown() override
    {
        // Open details windows go first, then the owner with its child hosts, and the class is
        // revoked last, once no host is left that could use the control.
        skinctl::HideAllDetails();
        DestroyWindow(owner);
        CoRevokeClassObject(cookie);
    }
    // The window text names the control that the host makes during its own creation; the empty
    // default gives a host without one.
    HWND Host(const char* text = "")
    {
        return CreateWindowExA(0, axhost::kWindowClass, text, WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, owner, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    // Takes the page's route to the external object: site, then IDocHostUIHandler, then
    // GetExternal. Returns null if a step yields nothing; otherwise the caller owns a reference
    // and must release it.
    IDispatch* GetExternal()
    {
        comkit::ComPtr<IDocHostUIHandler> ui;
        if (!g_seen.site) return nullptr;
        g_seen.site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(ui.GetAddressOf()));
        IDispatch* ext = nullptr;
        if (ui) ui->GetExternal(&ext);
        return ext;
    }

    comkit::ComPtr<IClassFactory> factory;
    DWORD cookie = 0;
    HWND owner = nullptr;
};

}  // namespace

TEST(ScriptBlocker, AnswersOnlyTheDownloadControl)
{
    // The two values differ by 16, the one bit that allowing images adds: 1920 + 16 = 1936.
    struct Case {
        bool images;
        LONG flags;
    } cases[] = {{false, 1920}, {true, 1936}};
    for (const Case& c : cases) {
        comkit::ComPtr<IDispatch> b;
        b.Attach(axhost::CreateScriptBlocker(c.images));
        ASSERT_TRUE(b);
        VARIANT v;
        VariantInit(&v);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        EXPECT_EQ(S_OK, b->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr,
                                  nullptr));
        EXPECT_EQ(VT_I4, v.vt);
        EXPECT_EQ(c.flags, v.lVal);
        EXPECT_EQ(c.flags, axhost::BlockedDownloadFlags(c.images));
        // Another ambient property must be reported as missing, not answered with an empty value,
        // so that the control falls back to its own default.
        EXPECT_EQ(DISP_E_MEMBERNOTFOUND,
                  b->Invoke(DISPID_AMBIENT_USERAGENT, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr));
        // A property read without a place for the result is refused before anything is written.
        EXPECT_EQ(E_POINTER, b->Invoke(DISPID_AMBIENT_DLCONTROL, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, nullptr,
                                       nullptr, nullptr));
        comkit::Bstr name(L"anything");
        LPOLESTR names[] = {name.Get()};
        DISPID id = 0;
        // Ambient properties are asked for by number, so the blocker offers no lookup by name.
        EXPECT_EQ(E_NOTIMPL, b->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
    }
}

TEST_F(AxHost, AnEmptyHostTakesItsAmbientDispatchBeforeTheControl)
{
    HWND host = Host();
    ASSERT_TRUE(host);
    // Without a control there is nothing to query, and the call must fail instead of handing out
    // some object of the host.
    IUnknown* none = nullptr;
    EXPECT_EQ(E_FAIL, axhost::QueryControl(host, IID_IUnknown, reinterpret_cast<void**>(&none)));
    comkit::ComPtr<IDispatch> blocker;
    blocker.Attach(axhost::CreateScriptBlocker(false));
    ASSERT_EQ(S_OK, axhost::SetAmbientDispatch(host, blocker.Get()));
    ASSERT_EQ(S_OK, axhost::CreateControl(host, kTestControlId));
    EXPECT_EQ(1920, g_seen.dlControlAtSite) << "the control's first look already sees the blocker";
    EXPECT_EQ(1, g_seen.activations);
    ASSERT_TRUE(g_seen.site);
    // What a browser control looks for on its site: the in-place interfaces to get a window, and
    // the UI handler to reach the external object.
    for (REFIID iid : {IID_IOleInPlaceSite, IID_IOleWindow, IID_IDocHostUIHandler}) {
        IUnknown* p = nullptr;
        EXPECT_EQ(S_OK, g_seen.site->QueryInterface(iid, reinterpret_cast<void**>(&p)));
        if (p) p->Release();
    }
    // The external object: none until one is set.
    EXPECT_EQ(nullptr, GetExternal());
    comkit::ComPtr<IDispatch> ext;
    ext.Attach(new External);
    axhost::SetExternal(host, ext.Get());
    IDispatch* got = GetExternal();
    EXPECT_EQ(ext.Get(), got);
    if (got) got->Release();
    // A new blocker reaches the live control.
    comkit::ComPtr<IDispatch> images;
    images.Attach(axhost::CreateScriptBlocker(true));
    // Storing the new dispatch is not enough: the host must also send OnAmbientPropertyChange, or
    // dlControlLatest would still be -1.
    axhost::SetAmbientDispatch(host, images.Get());
    EXPECT_EQ(1936, g_seen.dlControlLatest);
    DestroyWindow(host);
    // The lookup from window to host must end with the window, so a stale handle gives null and
    // not a dead object.
    EXPECT_EQ(nullptr, axhost::HostOf(host));
}

TEST_F(AxHost, AHostNamedAfterAControlMakesItAtOnceAndUnknownNamesFail)
{
    std::string id;
    // Narrowing character by character is enough here because the CLSID text is plain ASCII.
    for (const wchar_t* p = kTestControlId; *p; ++p) id += char(*p);
    HWND host = Host(id.c_str());
    ASSERT_TRUE(host);
    EXPECT_EQ(1, g_seen.activations);
    // The site did hand out an IDispatch, or the result would be another error; it is the property
    // read that failed. A control named in the window text is made before SetAmbientDispatch can
    // be called.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, g_seen.dlResult) << "no ambient dispatch yet: no property answered";
    HWND other = Host();
    EXPECT_TRUE(FAILED(axhost::CreateControl(other, L"No.Such.Control")));
    DestroyWindow(host);
    DestroyWindow(other);
}

TEST_F(AxHost, TheHtmlKindBlocksScriptsFirstAndHandsOutTheHostOnlyBehindTheBlocker)
{
    // Answers TRUE without animating anything. The former handler is kept because it has to be put
    // back at the end for the tests that follow.
    AnimateHandler old = SetAnimateHandler([](const CAnimateRequest&) { return TRUE; });
    comkit::ComPtr<IGlobalSettings> settings;
    settings.Attach(MakeSettings({}));
    Skin skin;
    comkit::ComPtr<IHTMLDetailsWnd> html;
    ASSERT_EQ(S_OK, skinctl::CreateHTMLDetailsWnd(html.ReleaseAndGetAddressOf()));
    comkit::ComPtr<IDetailsWnd> d = html.Query<IDetailsWnd>();
    d->Init(settings.Get(), skin.manager, nullptr, nullptr, comkit::Bstr(L"News"));
    comkit::ComPtr<IDispatch> ext;
    ext.Attach(new External);
    html->SetExternal(ext.Get());
    // Set before Create, so the blocker made for the window starts with the image bit off: 1920,
    // not 1936.
    html->ShowImages(VARIANT_FALSE);
    POINT o = {300, 300};
    SIZE s = {240, 160};
    ASSERT_EQ(S_OK, d->Create(INT(LONG_PTR(owner)), 0, &o, &s)) << "no HTML engine here: it still opens, empty";
    // The interior is the host window itself. These interfaces pass window handles as INT, so they
    // are widened through LONG_PTR on the way back.
    INT h = 0;
    d->GetInterior(&h);
    HWND host = HWND(LONG_PTR(h));
    char cls[32] = "";
    GetClassNameA(host, cls, sizeof cls);
    // The class name that ATL 7.1 gives its ActiveX host windows.
    EXPECT_STREQ("AtlAxWin71", cls);
    EXPECT_EQ(S_OK, html->Set(comkit::Bstr(L"<p>body</p>")));
    // Put the test control where the document would be: it meets the blocker.
    ASSERT_EQ(S_OK, axhost::CreateControl(host, kTestControlId));
    EXPECT_EQ(1920, g_seen.dlControlAtSite);
    IDispatch* got = GetExternal();
    EXPECT_EQ(ext.Get(), got) << "the blocker is in place, so the page may reach the host";
    if (got) got->Release();
    html->ShowImages(VARIANT_TRUE);
    // ShowImages on an open window has to replace the flags and notify the live control; the value
    // moves from 1920 to 1936.
    EXPECT_EQ(1936, g_seen.dlControlLatest);
    SetAnimateHandler(old);
}

TEST_F(AxHost, TheWebBrowserKindKeepsItsCaption)
{
    AnimateHandler old = SetAnimateHandler([](const CAnimateRequest&) { return TRUE; });
    comkit::ComPtr<IGlobalSettings> settings;
    settings.Attach(MakeSettings({}));
    Skin skin;
    comkit::ComPtr<IWebBrowserDetailsWnd> web;
    ASSERT_EQ(S_OK, skinctl::CreateWebBrowserDetailsWnd(web.ReleaseAndGetAddressOf()));
    comkit::ComPtr<IDetailsWnd> d = web.Query<IDetailsWnd>();
    d->Init(settings.Get(), skin.manager, nullptr, nullptr, comkit::Bstr(L"Forecast"));
    web->Set(comkit::Bstr(L"https://example.com/"));
    POINT o = {300, 300};
    SIZE s = {240, 160};
    ASSERT_EQ(S_OK, d->Create(INT(LONG_PTR(owner)), 0, &o, &s));
    char title[64] = "";
    // The lambda turns the out parameter of GetHwnd into a value that can be used within the call.
    GetWindowTextA(HWND(LONG_PTR([&] {
                       INT w = 0;
                       d->GetHwnd(&w);
                       return w;
                   }())),
                   title, sizeof title);
    // The title comes from the caption given to Init, not from the address passed to Set.
    EXPECT_STREQ("Forecast", title);
    INT h = 0;
    d->GetInterior(&h);
    ASSERT_TRUE(h);
    ASSERT_EQ(S_OK, axhost::CreateControl(HWND(LONG_PTR(h)), kTestControlId));
    // ShowImages was not called here, so this is the default: the 1920 of the blocked case plus 16
    // for images.
    EXPECT_EQ(1936, g_seen.dlControlAtSite) << "images shown by default, scripts never";
    SetAnimateHandler(old);
}
