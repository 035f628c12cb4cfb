// Creates one panel through a panels manager, as the bar does, and ends:
//   pmpanels_driver <installation folder> <settings folder> <class>
// Exit code 0 when the panel was created, 1 when not; a panel that ends the
// process inside its creation leaves its own code.
#include <windows.h>
#include <objbase.h>
#include "panels_support.h"

using namespace paneltest;

int main(int argc, char** argv)
{
    if (argc < 4) return 2;
    OleInitialize(nullptr);
    int code = 1;
    {
        auto translator = MakeTranslator();
        Host host(std::make_shared<CPanelsManager>(translator.Get(), argv[1], argv[2], false), translator.Get());
        host.panels->LoadPlugins(host.pelmora());
        BoxRecorder boxes;
        boxes.defaultAnswer = IDYES;
        OwnerWindow owner;
        CPanelWrapperPtr panel = host.panels->CreatePanel(owner.hwnd, host.pelmora(), host.parent(), argv[3]);
        code = panel ? 0 : 1;
    }
    OleUninitialize();
    return code;
}
