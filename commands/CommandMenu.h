#pragma once
// The sequence every owner of a command context menu follows: the owner builds
// the menu (a panel may fill it first), the named menus are appended, every
// item is updated through the targets, the translator translates the texts,
// the menu painter adds the command images, the menu is tracked and the chosen
// id is dispatched.
#include <pelmora.h>
#include <pmutils/Menu.h>
#include <string>
#include <vector>

struct CCommandMenu {
    HWND owner = nullptr;                      // owns the tracked menu
    POINT point = {0, 0};                      // screen coordinates
    std::vector<std::string> names;            // the command manager's menus to append
    ICommandManager* manager = nullptr;
    ITranslator* translator = nullptr;         // none: texts stay untranslated
    CMenuPainter* painter = nullptr;           // none: no images
    ICommandTarget* groupTarget = nullptr;     // the container that shows the menu
    ICommandTarget* panelTarget = nullptr;     // the clicked panel
    UINT trackFlags = 0;                       // added to TPM_RETURNCMD
};

// Appends, updates, translates and adds the images; the menu is ready to track.
void PrepareCommandMenu(const CCommandMenu& request, HMENU menu);

// Prepares the menu, tracks it, removes the images, destroys the menu and
// dispatches the choice. Takes ownership of the menu. Returns the chosen id, 0
// when the menu was cancelled.
int ShowCommandMenu(const CCommandMenu& request, HMENU menu);
