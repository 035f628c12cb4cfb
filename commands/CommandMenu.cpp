/*
 * Fills a popup menu with named command menus, lets the manager enable, check or remove items,
 * shows it and sends the choice back to the manager.
 */
#include "CommandMenu.h"
#include <comkit/comkit.h>
#include "CommandManager.h"

void PrepareCommandMenu(const CCommandMenu& request, HMENU menu)
{
    if (!menu || !request.manager)
        return;
    for (const std::string& name : request.names)
        request.manager->AppendMenu(reinterpret_cast<wireHMENU>(menu), comkit::Bstr(name));
    // Comes after all names are appended, as it may delete items; the translator and painter then
    // work on what is left.
    request.manager->UpdateMenu(request.groupTarget, request.panelTarget, reinterpret_cast<wireHMENU>(menu));
    if (request.translator)
        request.translator->TranslateMenu(reinterpret_cast<wireHMENU>(menu));
    if (request.painter) {
        CMenuImageTable table;
        BuildMenuImageTable(table, request.manager, request.panelTarget, menu);
        request.painter->AddTranslateTable(table);
        request.painter->AddImagesToMenu(menu);
    }
}

int ShowCommandMenu(const CCommandMenu& request, HMENU menu)
{
    if (!menu)
        return 0;
    // The manager and the targets stay alive while the menu runs its own loop.
    comkit::ComPtr<ICommandManager> manager(request.manager);
    comkit::ComPtr<ICommandTarget> group(request.groupTarget), panel(request.panelTarget);
    PrepareCommandMenu(request, menu);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when nothing was chosen.
    const int id = int(TrackPopupMenu(menu, TPM_RETURNCMD | request.trackFlags, request.point.x, request.point.y, 0,
                                      request.owner, nullptr));
    if (request.painter) {
        request.painter->RemoveImagesFromMenu(menu);
        request.painter->ResetTranslationTable();
    }
    // The menu belongs to this function, so callers must not use it afterwards.
    DestroyMenu(menu);
    if (manager)
        manager->DispatchCommand(group.Get(), panel.Get(), id);
    return id;
}
