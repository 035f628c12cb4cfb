// Key texts of accelerators and their registration as global hot keys.
#include <gtest/gtest.h>
#include "HotKeys.h"

namespace {

struct ParseCase {
    const char* text;
    bool parses;
    UINT flags;
    UINT code;
};

TEST(HotKeys, ParseTable)
{
    const CKeyNames names = BuildKeyNames();
    const ParseCase cases[] = {
        {"ctrl+alt+Delete", true, MOD_CONTROL | MOD_ALT, 46},
        {"CTRL+SHIFT+F1", true, MOD_CONTROL | MOD_SHIFT, 112},
        {"win+Num +", true, MOD_WIN, 107},
        {"Num 5+", true, 0, 12},
        {"alt+Num 5+", true, MOD_ALT, 12},
        {"F12", true, 0, 123},
        {"F24", true, 0, 135},
        {"ctrl+[", true, MOD_CONTROL, VK_OEM_4},
        {"shift+`", true, MOD_SHIFT, VK_OEM_3},
        {"ctrl+\\", true, MOD_CONTROL, VK_OEM_5},
        {"shift+a", true, MOD_SHIFT, 65},
        {"shift+A", true, MOD_SHIFT, 65},
        {"ctrl+7", true, MOD_CONTROL, 55},
        {"ctrl +Page Up", true, MOD_CONTROL, 33},     // a blank before "+" only ends the word
        {"ctrl+ Page Up", false, 0, 0},               // a blank after it is part of the key name
        {"Win+Shift+Alt+Ctrl+Space", true, MOD_WIN | MOD_SHIFT | MOD_ALT | MOD_CONTROL, 32},
        {"ctrl+alt", false, 0, 0},                    // modifiers without a key
        {"ctrl+", false, 0, 0},
        {"ctrl+Nokey", false, 0, 0},
        {"", false, 0, 0},
        {"+", false, 0, 0},
    };
    for (const ParseCase& c : cases) {
        UINT code = 99, flags = 99;
        bool ok = ParseHotKey(names, c.text, code, flags);
        EXPECT_EQ(ok, c.parses) << c.text;
        if (ok && c.parses) {
            EXPECT_EQ(flags, c.flags) << c.text;
            EXPECT_EQ(code, c.code) << c.text;
        }
    }
}

TEST(HotKeys, KeyNamesAreCaseInsensitiveAndHoldTheFixedRows)
{
    const CKeyNames names = BuildKeyNames();
    for (const char* n : {"esc", "ESC", "page down", "NUM 9", "f5", "context menu"})
        EXPECT_NE(names.find(n), names.end()) << n;
    EXPECT_EQ(names.at("Num 0"), 96u);
    EXPECT_EQ(names.at("Num Delete"), 110u);
    EXPECT_EQ(names.at("Right Windows"), 92u);
    // Letters and digits come from the system's key names.
    EXPECT_EQ(names.at("Z"), 90u);
    EXPECT_EQ(names.at("0"), 48u);
}

TEST(HotKeys, KeyNamesOutsideAsciiMatchInEitherCase)
{
    // Layouts other than the US one name some digit and letter keys with
    // accented letters ("\xC9" is E with acute accent in the ANSI code page).
    CKeyNames names;
    names["\xC9"] = 50;
    names["\xC4"] = 222;
    for (const char* text : {"ctrl+\xE9", "ctrl+\xC9"}) {
        UINT code = 0, flags = 0;
        EXPECT_TRUE(ParseHotKey(names, text, code, flags)) << text;
        EXPECT_EQ(code, 50u) << text;
        EXPECT_EQ(flags, UINT(MOD_CONTROL)) << text;
    }
    UINT code = 0, flags = 0;
    EXPECT_TRUE(ParseHotKey(names, "\xE4", code, flags));
    EXPECT_EQ(code, 222u);
}

}  // namespace
