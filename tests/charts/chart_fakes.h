#pragma once
// Stand-ins for the chart tests: a skin manager whose items are plain colours
// (elements fill and outline with them and write down the texts they are asked
// to draw) and global settings from a table.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <pelmora.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CSkinsManagerImpl;

namespace charttest {

// How one skin item looks (the same in every state unless a state has its own).
struct Look {
    DWORD fill = 0xFF000000;
    DWORD fill2 = 0xFF000000;
    DWORD outline = 0xFF000000;
    bool hollow = false;
    std::map<std::wstring, int> metrics;
    int fontHeight = 12;
    SIZE textSize = {0, 0};  // what GetTextSize answers for any text
    SIZE imageSize = {0, 0};
};

// What elements were asked to draw.
struct Drawn {
    int item;
    int state;
    std::string what;  // "text", "multiline", "fill", "rect", "outline"
    std::wstring text;
    RECT rect;
};
struct DrawLog {
    std::vector<Drawn> calls;
    std::vector<Drawn> Of(const std::string& what, int item = -1) const;
    void Clear() { calls.clear(); }
};

class FakeSkins;
// A new skin manager (one reference for the caller) with every item black.
FakeSkins* MakeSkins();
void SetLook(FakeSkins* skins, int item, const Look& look, int state = -1);
DrawLog& LogOf(FakeSkins* skins);
ISkinManager* AsManager(FakeSkins* skins);

// Global settings answering from a table (0 for the rest); SetInt changes the table.
IGlobalSettings* MakeSettings(const std::map<int, int>& values);

// The colours of the usual test skin: every chart item has fill C1, second fill C2
// and outline LINE; every background item fills BG.
const DWORD C1 = 0xFFFF0000, C2 = 0xFF0000FF, LINE = 0xFF00FF00, BG = 0xFF202020;
FakeSkins* MakeChartSkins();

// The real skin manager with the installation's default skin "blue" (one
// reference for the caller; null with a test failure when it does not load).
CSkinsManagerImpl* LoadBlueSkins();

}  // namespace charttest
