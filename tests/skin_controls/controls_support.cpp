/*
 * Gives the control tests one shared event log and the surroundings that controls need. The parent
 * window and the fake details window append strings to the log as they are called, so a test can
 * compare the order across objects; the log lives as long as the process, so a test that counts
 * should clear it first. Skin builds a real skin manager on the test install folder and wraps it
 * in a recorder that forwards the calls and notes the items asked for by id. A test can thus learn
 * what a control draws without looking at pixels.
 */
#include "controls_support.h"
#include <algorithm>
#include "SkinParts.h"
#include "SkinsManager.h"
#include "pmcomfakes.h"
#include "pmfakecom.h"
#include "pmtest.h"

namespace ctltest {

std::vector<std::string>& Events()
{
    // A local static is built on first use, so the log is ready whichever source file asks for it
    // first.
    static std::vector<std::string> events;
    return events;
}
void ClearEvents() { Events().clear(); }
// Counts by the start of the entry: "OnClick" matches clicks with any command number, and
// "WM_COMMAND 4" would match "WM_COMMAND 42" as well.
int CountEvents(const std::string& prefix)
{
    return int(std::count_if(Events().begin(), Events().end(),
                             [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; }));
}

namespace {

class RecordingSkins : public pmtest::FakeDispatch<ISkinManager> {
public:
    // Takes over the caller's reference to the real manager without adding one; the destructor
    // gives it back.
    explicit RecordingSkins(ISkinManager* real) : real(real) {}
    ~RecordingSkins() override { real->Release(); }
    STDMETHODIMP Get(INT item, ESkinState state, ISkinElement** e) override
    {
        // Noted before the call is passed on, so a request that the real manager refuses is
        // recorded too. Requests by name through GetCustom are not noted.
        gets.push_back({item, int(state)});
        return real->Get(item, state, e);
    }
    STDMETHODIMP GetCustom(BSTR name, ESkinState state, ISkinElement** e) override
    {
        return real->GetCustom(name, state, e);
    }
    STDMETHODIMP Name2Id(BSTR name, INT* id) override { return real->Name2Id(name, id); }
    STDMETHODIMP Create(INT item, ESkinState state, ISkinElementCreate** e) override
    {
        return real->Create(item, state, e);
    }
    STDMETHODIMP Insert(ISkinElementCreate* a, ISkinElementCreate* b, ISkinElementCreate* c, ISkinElementCreate* d,
                        INT* id) override
    {
        return real->Insert(a, b, c, d, id);
    }
    STDMETHODIMP Remove(INT id) override { return real->Remove(id); }
    ISkinManager* real;
    std::vector<std::pair<int, int>> gets;
};

class Plain : public pmtest::FakeUnknown<IUnknown> {};

LRESULT CALLBACK ParentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    // The low word of wParam is the command id; the high word, the notification code, is left out
    // of the log.
    if (msg == WM_COMMAND) Events().push_back("WM_COMMAND " + std::to_string(LOWORD(wp)));
    return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace

Skin::Skin()
{
    // The install folder has to be known before the manager is set up and a skin is loaded from
    // it.
    skin::SetInstallFolder(pmtest::InstallDir());
    CSkinsManagerImpl* m = nullptr;
    CSkinsManagerImpl::Create(&m);
    m->Init(nullptr, pmtest::ScratchDir("user"));
    std::string error;
    m->SetSkin("blue", error);
    // The recorder now owns the reference from Create, so the manager must not be released here as
    // well.
    auto* r = new RecordingSkins(m);
    manager = r;
    // Points into the recorder itself, so it is valid only until the destructor releases the
    // manager.
    gets = &r->gets;
}
Skin::~Skin() { manager->Release(); }

// A negative state means any state. Looks through all requests since the list was last cleared,
// not just the latest.
bool Skin::Requested(int item, int state) const
{
    for (const auto& g : *gets)
        if (g.first == item && (state < 0 || g.second == state)) return true;
    return false;
}

IGlobalSettings* MakeSettings(const std::map<int, int>& values) { return MakeFakeSettings(values); }

HWND MakeParentWindow(int width, int height, bool visible)
{
    const char* cls = pmtest::RegisterWindowClass("PmControlTestParent", ParentProc);
    HWND w = CreateWindowExA(0, cls, "controls", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (visible ? WS_VISIBLE : 0), 10, 10, width,
                             height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    return w;
}

void Mouse(HWND window, UINT msg, int x, int y, WPARAM keys)
{
    // Sent, not posted: the control has handled the message when this returns. Coordinates travel
    // as 16-bit halves, so -3 becomes 0xFFFD and reads as -3 again when taken as signed.
    SendMessageA(window, msg, keys, MAKELPARAM(short(x), short(y)));
}

IUnknown* MakePlainObject() { return new Plain(); }

}  // namespace ctltest

namespace ctltest {

namespace {

// A details window without a real window. Only RegisterParent, show, Fade and Hide are logged; the
// rest succeed quietly, and the getters fill their outputs with zeros so that callers do not read
// uninitialised values.
class FakeDetails : public pmtest::FakeDispatch<IDetailsWnd> {
public:
    HRESULT Log(const char* what)
    {
        Events().push_back(what);
        return S_OK;
    }
    STDMETHODIMP Init(IGlobalSettings*, ISkinManager*, IUnknown*, IDetailsWndParent*, BSTR) override { return S_OK; }
    STDMETHODIMP RegisterParent(IDetailsWndParent*) override { return Log("RegisterParent"); }
    STDMETHODIMP Create(INT, INT, POINT*, SIZE*) override { return S_OK; }
    STDMETHODIMP GetHwnd(INT* h) override
    {
        *h = 0;
        return S_OK;
    }
    STDMETHODIMP SetCaption(BSTR) override { return S_OK; }
    STDMETHODIMP GetSize(SIZE* s) override
    {
        *s = SIZE{0, 0};
        return S_OK;
    }
    STDMETHODIMP SetSize(SIZE, VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP SetFixedSize(VARIANT_BOOL) override { return S_OK; }
    STDMETHODIMP GetInteriorRect(RECT* r) override
    {
        *r = RECT{0, 0, 0, 0};
        return S_OK;
    }
    STDMETHODIMP GetBkColor(ULONG* c) override
    {
        *c = 0;
        return S_OK;
    }
    STDMETHODIMP AreaToOrigin(RECT*, POINT* p) override
    {
        *p = POINT{0, 0};
        return S_OK;
    }
    STDMETHODIMP show() override { return Log("show"); }
    STDMETHODIMP Fade() override { return Log("Fade"); }
    STDMETHODIMP Hide() override { return Log("Hide"); }
    STDMETHODIMP PinWindow() override { return S_OK; }
    STDMETHODIMP UnpinWindow() override { return S_OK; }
    STDMETHODIMP SetInterior(INT) override { return S_OK; }
    STDMETHODIMP GetInterior(INT* h) override
    {
        *h = 0;
        return S_OK;
    }
    STDMETHODIMP SetUserParam(INT) override { return S_OK; }
    STDMETHODIMP GetUserParam(INT* p) override
    {
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP SetUserUnk(IUnknown*) override { return S_OK; }
    STDMETHODIMP GetUserUnk(IUnknown** u) override
    {
        *u = nullptr;
        return S_OK;
    }
};

}  // namespace

IDetailsWnd* MakeFakeDetails() { return new FakeDetails; }

}  // namespace ctltest
