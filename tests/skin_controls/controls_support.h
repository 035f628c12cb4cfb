#pragma once
// Helpers of the control tests: the blue skin behind a recording skin manager,
// global settings with chosen values, a parent window that records WM_COMMAND,
// and an event log the fake parents write into.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <map>
#include <string>
#include <vector>

namespace ctltest {

// Everything fakes and parent windows noticed, in order.
std::vector<std::string>& Events();
void ClearEvents();
int CountEvents(const std::string& prefix);

// The blue skin's manager, wrapped so that each Get(item, state) is recorded.
struct Skin {
    Skin();
    ~Skin();
    ISkinManager* manager = nullptr;  // the recording wrapper
    std::vector<std::pair<int, int>>* gets = nullptr;  // (item, state) of every Get
    bool Requested(int item, int state = -1) const;
};

// Global settings: GetInt answers the map's value, else 0.
IGlobalSettings* MakeSettings(const std::map<int, int>& values);

// A (hidden) top-level window that logs "WM_COMMAND <id>" for WM_COMMAND.
HWND MakeParentWindow(int width = 400, int height = 300, bool visible = false);

// Sends a mouse message with client coordinates.
void Mouse(HWND window, UINT msg, int x, int y, WPARAM keys = 0);

// A plain COM object without any callback interface.
IUnknown* MakePlainObject();

}  // namespace ctltest

namespace ctltest {

// A details window that only logs what its holder calls ("show", "Fade",
// "RegisterParent", "Hide") and answers the rest with S_OK.
IDetailsWnd* MakeFakeDetails();

}  // namespace ctltest
