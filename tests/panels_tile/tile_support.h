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

using paneltest::UpdateUI;

// Everything a tile panel needs, with the tile test plug-in's classes.
struct Rig {
    // enabled false: the tile test plug-in is disabled before loading;
    // withCommands: the host has the installation's commands and menus.
    Rig(const std::string& name, const std::string& classes, bool enabled = true, bool withCommands = false);
    ~Rig();
    // A tile panel in the owner window, filled from the XML of its "panel" element.
    CTilePanel* MakeTile(const std::string& panelXml, bool loadOnCreate = true);
    // A group panel made by create in the owner window, from the XML of its
    // "panel" element; null when its creation failed.
    IPanel* MakeGroup(HRESULT (*create)(IPanel**), const std::string& panelXml, bool loadOnCreate = true);
    // The panel element of the group's saved form.
    CXMLElementPtr SaveTile(bool flag = false);
    // The saved form as the text of a "panel" element.
    std::string SaveText();

    paneltest::BoxRecorder boxes;  // no message box may wait for a user
    paneltest::Folders folders;
    comkit::ComPtr<comkit::Object<paneltest::FakeTranslator>> translator;
    comkit::ComPtr<comkit::Object<::FakeSettings>> settings;
    comkit::ComPtr<ICommandManager> commands;
    ISkinManager* skins = nullptr;
    comkit::Object<CMainWnd>* host = nullptr;
    std::shared_ptr<CPanelsManager> manager;
    IPelmora* pelmora() const { return static_cast<IPelmora*>(host); }
    IPanelParent* parent() const { return static_cast<IPanelParent*>(host); }
    HWND owner = nullptr;
    IPanel* panel = nullptr;
    CTilePanel* tile = nullptr;
};

// Drag data as another program would make it: the same text with another token.
std::string ForeignDragText(const std::string& own);
// Drags text over a client point of window and drops it there through target
// (the window's drop target); the effect of the drop.
DWORD DropText(IDropTarget* target, HWND window, POINT client, const std::string& text, DWORD keys);

// What a window paints into a memory picture of its client size (WM_PRINTCLIENT).
class Printed {
public:
    explicit Printed(HWND window);
    ~Printed();
    Printed(const Printed&) = delete;
    Printed& operator=(const Printed&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
};

// The "class" attributes of the element's "panel" children, in order.
std::vector<std::string> ChildClasses(const IXmlElementPtr& element);

}  // namespace tiletest
