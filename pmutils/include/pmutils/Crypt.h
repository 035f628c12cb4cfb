#pragma once
// Coded settings: protected for the current Windows user (CryptProtectData) and
// written as hexadecimal text. No key is kept in the program.
#include <pmutils/export.h>
#include <string>

// The coded form of a text ("" stays ""); "" (and a log line) when the system
// cannot protect it, so a secret is never stored in the clear.
PMUTILS_API std::string encrypt(const std::string& plain);
// The plain text; "" when the text is empty, not a coded text, damaged, or coded
// for another user.
PMUTILS_API std::string decrypt(const std::string& coded);
// The same, telling failure apart from an empty text.
PMUTILS_API bool decrypt(const std::string& coded, std::string& plain);
