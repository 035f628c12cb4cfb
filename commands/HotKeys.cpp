/*
 * Turns accelerator texts into a virtual-key code plus modifier flags. BuildKeyNames fills a
 * case-insensitive map, and ParseHotKey peels modifier words off the left of a text until it meets
 * a word that is none, then looks up what is left in that map. The map is passed in by the caller,
 * so it must be built before the first parse.
 */
#include "HotKeys.h"
#include <pmutils/Texts.h>
#include <string.h>



namespace {

struct FixedKey {
    const char* name;
    UINT code;
};

const FixedKey kFixedKeys[] = {
    {"[", VK_OEM_4},          {"]", VK_OEM_6},        {";", VK_OEM_1},
    {"'", VK_OEM_7},          {"\\", VK_OEM_5},       {",", VK_OEM_COMMA},
    {".", VK_OEM_PERIOD},     {"/", VK_OEM_2},        {"Backspace", 8},
    {"Tab", 9},               {"Enter", 13},          {"Pause", 19},
    {"Caps Lock", 20},        {"Scroll Lock", 145},   {"Esc", 27},
    {"Space", 32},            {"Page Up", 33},        {"Page Down", 34},
    {"End", 35},              {"Home", 36},           {"Left", 37},
    {"Up", 38},               {"Right", 39},          {"Down", 40},
    {"Insert", 45},           {"Delete", 46},         {"Help", 47},
    {"Num Lock", 144},        {"Num *", 106},         {"Num +", 107},
    {"Num .", 108},           {"Num -", 109},         {"Num Delete", 110},
    {"Num /", 111},           {"Left Windows", 91},   {"Right Windows", 92},
    {"Context Menu", 93},     {"Num 5+", 12},         {"`", VK_OEM_3},
};

}  // namespace

bool CKeyNameLess::operator()(const std::string& a, const std::string& b) const
{
    return CompareNoCase(a, b) < 0;
}

CKeyNames BuildKeyNames()
{
    CKeyNames names;
    auto addSystemName = [&names](UINT code) {
        char buffer[256] = {0};
        // GetKeyNameTextA expects the scan code in the bits from 16 up, hence the shift. A key the
        // layout has no name for adds no entry.
        LONG scan = LONG(MapVirtualKeyA(code, 0)) << 16;
        if (GetKeyNameTextA(scan, buffer, sizeof buffer) > 0 && buffer[0])
            names[buffer] = code;
    };
    for (UINT code = 48; code <= 57; ++code)
        addSystemName(code);
    for (UINT code = 65; code <= 90; ++code)
        addSystemName(code);

    // Runs after the layout's names so that a fixed name wins if both spell the same.
    for (const FixedKey& k : kFixedKeys)
        names[k.name] = k.code;
    for (UINT i = 0; i <= 9; ++i)
        names["Num " + std::to_string(i)] = 96 + i;
    // F1 is 112, so F12 becomes 111 + 12 = 123.
    for (UINT i = 1; i <= 24; ++i)
        names["F" + std::to_string(i)] = 111 + i;
    return names;
}

UINT ModifierFlag(const std::string& word)
{
    if (EqualNoCase(word, "win"))
        return MOD_WIN;
    if (EqualNoCase(word, "ctrl"))
        return MOD_CONTROL;
    if (EqualNoCase(word, "shift"))
        return MOD_SHIFT;
    if (EqualNoCase(word, "alt"))
        return MOD_ALT;
    return 0;
}

// For "win+Num +" the first token "win" sets MOD_WIN and leaves "Num +". Its token "Num" is no
// modifier, so the whole "Num +" is looked up and gives 107. On failure code is 0, but flags may
// already hold modifiers: "ctrl+alt" returns false with both set.
bool ParseHotKey(const CKeyNames& names, const std::string& text, UINT& code, UINT& flags)
{
    code = 0;
    flags = 0;
    std::string rest = text;
    while (!rest.empty()) {
        // The whole rest is the key name when the next token is no modifier, so
        // that names holding a "+" ("Num +") survive the split.
        const std::string kept = rest;
        std::string trimmed = Trim(rest);
        size_t plus = trimmed.find('+');
        std::string token;
        if (plus == std::string::npos) {
            token = trimmed;
            rest.clear();
        } else {
            token = trimmed.substr(0, plus);
            rest = trimmed.substr(plus + 1);
        }
        token = Trim(token);
        if (UINT flag = ModifierFlag(token)) {
            flags |= flag;
            continue;
        }
        auto it = names.find(kept);
        if (it == names.end())
            return false;
        code = it->second;
        return true;
    }
    return false;  // empty, or nothing after the last modifier
}


