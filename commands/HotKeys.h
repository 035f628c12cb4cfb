#pragma once
// Key texts of the accelerators ("ctrl+alt+Delete", "win+Num +", "F12") and their
// registration as system-wide hot keys of a window.
#include <windows.h>
#include <map>
#include <string>
#include <vector>



struct CKeyNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Key name to virtual-key code, compared without regard to letter case.
typedef std::map<std::string, UINT, CKeyNameLess> CKeyNames;

// The names of digits and letters as the system's keyboard layout gives them,
// then the fixed names; a later row of the same name replaces an earlier one.
CKeyNames BuildKeyNames();

// Modifier flag (MOD_WIN, MOD_CONTROL, MOD_SHIFT, MOD_ALT) of a word, or 0.
UINT ModifierFlag(const std::string& word);

// True when the text names a key; code and flags receive the key and modifiers.
bool ParseHotKey(const CKeyNames& names, const std::string& text, UINT& code, UINT& flags);


