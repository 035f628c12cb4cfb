#pragma once
// The shell file types the program opens through DDE ("pelmora", topic "system").
#include <string>

enum { kFileTypeCount = 5 };
// "pmi", "pmpackage", "pmcmd", "pmslideshow", "pmcmdline", in registration order.
extern const char* const kFileTypes[kFileTypeCount];

// Writes HKEY_CLASSES_ROOT\.<extension>\shell\open\command and ddeexec (with its
// application and topic) for this executable.
bool RegisterFileType(const std::string& extension);
// Removes the whole HKEY_CLASSES_ROOT\.<extension> key.
bool UnregisterFileType(const std::string& extension);
