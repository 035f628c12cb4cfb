/*
 * Builds real popup panels over XML text and lets a test see what they ask of the outside. Rig
 * prepares a setting and the plug-in, starts the host and wraps it in the counting view; MakePopup
 * then creates each popup against that view and the recording callback. The popups stay in a list,
 * one reference each, until Drop closes and releases them.
 */
#include "popup_support.h"
#include "SkinParts.h"
#include "SkinsManager.h"
#include "XmlNode.h"
#include "XmlNodeConfigStore.h"
#include "PanelDrag.h"
#include "pmtest.h"

namespace popuptest {

void Callback::RemovePopup(int cookie)
{
    // Recorded first, since the handler may let go of the very popup that is calling.
    removed.push_back(cookie);
    if (onRemove)
        onRemove(cookie);
}

bool Callback::DockPanel(HGLOBAL description)
{
    docked.push_back(GlobalToText(description));
    return dockAnswer;
}

Rig::Rig(const std::string& name) : SkinnedHost(name)
{
    settings->ints[UNDOCKED_TEXT_COLOR] = -1;
    paneltest::InstallListingPlugin(folders, "pmpopup_plugin.dll", "popups",
                                    "redpanel;bluepanel;ticketpanel;propspanel;redkidspanel");
    Start("<?xml version=\"1.0\"?>\n<config/>\n");
    pelmora = Make<CountingPelmora>(static_cast<IPelmora*>(host));
    // The cascade point is kept outside the rig, so it is set back here; otherwise a new popup's
    // place would depend on those opened earlier.
    SetPopupCascadePoint(popupgeo::kCascadeStart);
}

void Rig::Drop()
{
    for (IPanel* p : panels) {
        p->Close();
        p->Release();
    }
    panels.clear();
    panel = nullptr;
    popup = nullptr;
}

Rig::~Rig()
{
    // Popups go before the view they were given in Create, and the view before the host it
    // forwards to through a raw pointer.
    Drop();
    pelmora.Reset();
}

CPopupPanel* Rig::MakePopup(const std::string& ownXml, const std::string& panelXml, int cookie)
{
    CXMLFile own, inner;
    int status = 0;
    std::string error;
    pm::CXmlNodePtr ownNode, panelNode;
    if (!ownXml.empty() && own.LoadText(ownXml, status, error))
        ownNode = CreateXmlNodePtr(own.getRoot());
    if (inner.LoadText(panelXml, status, error))
        panelNode = CreateXmlNodePtr(inner.getRoot());
    panel = nullptr;
    popup = nullptr;
    if (FAILED(CreatePopupPanel(&panel)))
        return nullptr;
    // Listed before Create, so Drop still closes and releases a popup whose later steps fail.
    panels.push_back(panel);
    popup = static_cast<CPopupPanel*>(panel);
    IPelmora* p = static_cast<IPelmora*>(pelmora.Get());
    if (FAILED(panel->Create(0, p, static_cast<IPanelParent*>(host), nullptr, nullptr, nullptr, nullptr, nullptr,
                             ownNode.get(), cookie)))
        return nullptr;
    popup->SetOwner(&callback, manager.get());
    if (FAILED(popup->LoadPanel(nullptr, panelNode.get())))
        return nullptr;
    return popup;
}

std::string Rig::SaveText(bool flag)
{
    CXMLElementPtr item = std::make_shared<CXMLElement>(std::string("panel"), 1);
    pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(item);
    popup->SaveEx(builder.get(), builder.get(), flag);
    return item->SaveToString(0);
}

void Pump(DWORD ms)
{
    // The signed difference keeps the wait right when the tick count wraps. With ms at 0 the queue
    // is still emptied once.
    const DWORD end = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(10);
    } while (static_cast<int>(end - GetTickCount()) > 0);
}

Argb PixelAt(const popuppanel::Picture& picture, int x, int y)
{
    // Alpha is in the top byte: 0x80FF4020 gives alpha 128, red 255, green 64, blue 32.
    const uint32_t p = picture.At(x, y);
    return Argb{int(p >> 24), int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

}  // namespace popuptest
