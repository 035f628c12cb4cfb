#pragma once
// The user's settings file and its fallbacks: loading the first usable one at
// start-up, and replacing it safely when the configuration is saved.
#include <string>
#include <vector>

class CXmlNodeFile;

// The candidates, in order: the settings file, its backup, then the settings
// files of the two older versions.
std::vector<std::string> SettingsCandidates(const std::string& settingsFolder);

// Loads the first candidate that loads cleanly into doc. A missing file and a
// damaged one (logged) both pass on to the next candidate; when none loads,
// doc holds no document. Returns the index of the candidate used, or -1.
int LoadSettingsChain(CXmlNodeFile* doc, const std::vector<std::string>& candidates);

// Makes written (a complete, freshly saved settings document) the settings
// file: the old settings file becomes the backup only when it is itself a
// well-formed document, so a damaged file never replaces a good backup.
bool CommitSettingsFile(const std::string& written, const std::string& settingsFolder, std::string& error);
