#pragma once
// Support of the tile panel tests: a host with the blue skin, settings a test
// sets, the tile test plug-in, and a tile panel made over a saved element.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <map>
#include <memory>
#include <string>
#include "TilePanelImpl.h"
#include "panels_support.h"
#include "pmcomfakes.h"

namespace tiletest {

// The item state an update handler left.
class UpdateUI : public comkit::Dispatch<IUpdateUI> {
public:
    COMKIT_BEGIN_MAP(UpdateUI)
        COMKIT_INTERFACE(IUpdateUI)
        COMKIT_INTERFACE_AS(IDispatch, IUpdateUI)
    COMKIT_END_MAP()
    STDMETHODIMP Remove() override
    {
        removed = true;
        return S_OK;
    }
    STDMETHODIMP SetEnabled(VARIANT_BOOL v) override
    {
        enabled = v == VARIANT_TRUE;
        return S_OK;
    }
    STDMETHODIMP SetChecked(VARIANT_BOOL v) override
    {
        checked = v == VARIANT_TRUE;
        return S_OK;
    }
    bool removed = false, enabled = false, checked = false;
};

// Everything a tile panel needs, with the tile test plug-in's classes.
struct Rig {
    // enabled false: the tile test plug-in is disabled before loading.
    Rig(const std::string& name, const std::string& classes, bool enabled = true);
    ~Rig();
    // A tile panel in the owner window, filled from the XML of its "panel" element.
    CTilePanel* MakeTile(const std::string& panelXml, bool loadOnCreate = true);
    // The panel element of the tile's saved form.
    CXMLElementPtr SaveTile(bool flag = false);
    // The saved form as the text of a "panel" element.
    std::string SaveText();

    paneltest::BoxRecorder boxes;  // no message box may wait for a user
    paneltest::Folders folders;
    comkit::ComPtr<comkit::Object<paneltest::FakeTranslator>> translator;
    comkit::ComPtr<comkit::Object<::FakeSettings>> settings;
    ISkinManager* skins = nullptr;
    comkit::Object<CMainWnd>* host = nullptr;
    std::shared_ptr<CPanelsManager> manager;
    IPelmora* pelmora() const { return static_cast<IPelmora*>(host); }
    IPanelParent* parent() const { return static_cast<IPanelParent*>(host); }
    HWND owner = nullptr;
    IPanel* panel = nullptr;
    CTilePanel* tile = nullptr;
};

// The "class" attributes of the element's "panel" children, in order.
std::vector<std::string> ChildClasses(const IXmlElementPtr& element);

}  // namespace tiletest
