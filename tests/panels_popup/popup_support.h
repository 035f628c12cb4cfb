#pragma once
// Support of the popup panel tests: a host with the blue skin and settings a
// test sets, the popup test plug-in, a host view that counts saves, a main
// window callback that records what popups ask of it, and popups made over
// saved elements.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "MainWndCallbacks.h"
#include "PopupPanelImpl.h"
#include "skinned_host.h"

namespace popuptest {

// IPelmora handed to the popups: the host's answers, with the saves counted.
class CountingPelmora : public comkit::Dispatch<IPelmora> {
public:
    COMKIT_BEGIN_MAP(CountingPelmora)
        COMKIT_INTERFACE(IPelmora)
        COMKIT_INTERFACE_AS(IDispatch, IPelmora)
    COMKIT_END_MAP()
    explicit CountingPelmora(IPelmora* host) : m_host(host) {}
    STDMETHODIMP GetPanel(BSTR c, IUnknown** p) override { return m_host->GetPanel(c, p); }
    STDMETHODIMP RegisterPanel(BSTR a, BSTR b, BSTR c, INT d, BSTR e, BSTR f, BSTR g, BSTR h, BSTR i, INT j) override
    {
        return m_host->RegisterPanel(a, b, c, d, e, f, g, h, i, j);
    }
    STDMETHODIMP GetTranslator(ITranslator** t) override { return m_host->GetTranslator(t); }
    STDMETHODIMP GetSkinManager(ISkinManager** s) override { return m_host->GetSkinManager(s); }
    STDMETHODIMP GetAlertManager(IAlertManager** a) override { return m_host->GetAlertManager(a); }
    STDMETHODIMP GetCommandManager(ICommandManager** c) override { return m_host->GetCommandManager(c); }
    STDMETHODIMP GetGlobalSettings(IGlobalSettings** s) override { return m_host->GetGlobalSettings(s); }
    STDMETHODIMP GetControlFactory(IControlFactory** f) override { return m_host->GetControlFactory(f); }
    STDMETHODIMP CreateGraphics(INT dc, IGraphics** g) override { return m_host->CreateGraphics(dc, g); }
    STDMETHODIMP OpenXml(BSTR path, BSTR* error, IXmlNode** node) override { return m_host->OpenXml(path, error, node); }
    STDMETHODIMP GetVersion(INT* a, INT* b, INT* c) override { return m_host->GetVersion(a, b, c); }
    STDMETHODIMP GetSettingsDir(BSTR* dir) override { return m_host->GetSettingsDir(dir); }
    STDMETHODIMP SaveConfiguration() override
    {
        ++saves;
        return S_OK;
    }
    STDMETHODIMP Log(BSTR text) override { return m_host->Log(text); }
    STDMETHODIMP RegisterPanel2(BSTR a, BSTR b, BSTR c, INT d, BSTR e, BSTR f, BSTR g, BSTR h, BSTR i, INT j,
                                INT k) override
    {
        return m_host->RegisterPanel2(a, b, c, d, e, f, g, h, i, j, k);
    }
    int saves = 0;

private:
    IPelmora* m_host;
};

// What the popups asked of the main window.
struct Callback : public CPopupCallback {
    void RemovePopup(int cookie) override;
    bool DockPanel(HGLOBAL description) override;
    std::vector<int> removed;
    std::vector<std::string> docked;  // the descriptions' texts
    bool dockAnswer = true;
    // Run on RemovePopup (a test lets go of its popup there, as the bar does).
    std::function<void(int)> onRemove;
};

struct Rig : paneltest::SkinnedHost {
    explicit Rig(const std::string& name);
    ~Rig();
    // A popup over its own element (XML text, may be empty) hosting the panel
    // element (XML text); null when it cannot be made or loaded. Earlier
    // popups stay until Drop.
    CPopupPanel* MakePopup(const std::string& ownXml, const std::string& panelXml, int cookie = 321);
    // Its saved form as the text of a "panel" element.
    std::string SaveText(bool flag = false);
    void Drop();

    comkit::ComPtr<comkit::Object<CountingPelmora>> pelmora;
    Callback callback;
    std::vector<IPanel*> panels;    // every popup made, in order
    IPanel* panel = nullptr;        // the last one
    CPopupPanel* popup = nullptr;
    CPopupPanel::Impl* impl() const { return popup ? popup->GetImpl() : nullptr; }
    HWND hwnd() const { return impl() ? impl()->GetHwnd() : nullptr; }
};

// Pumps the thread's messages for a while.
void Pump(DWORD ms);
// A 32-bit picture pixel as (alpha, red, green, blue).
struct Argb {
    int a, r, g, b;
};
Argb PixelAt(const popuppanel::Picture& picture, int x, int y);

}  // namespace popuptest
