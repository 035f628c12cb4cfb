#pragma once
// Starting the program with Windows: the value "PELMORA" of the current user's
// "Run" key holds the quoted path of the executable.
#include <string>

extern const char kRunKeyPath[];    // "Software/Microsoft/Windows/CurrentVersion/Run"
extern const char kRunValueName[];  // "PELMORA"

// True when the value holds a non-empty text.
bool IsRunAtStartup(const std::string& keyPath = kRunKeyPath);
// Writes the running executable's path in double quotes.
bool SetRunAtStartup(const std::string& keyPath = kRunKeyPath);
bool RemoveRunAtStartup(const std::string& keyPath = kRunKeyPath);
// At start-up: a value that exists is written again, so it follows a moved program.
void RefreshRunAtStartup(const std::string& keyPath = kRunKeyPath);
