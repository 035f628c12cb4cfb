#pragma once
// Shared set-up of the translation tests: a scratch copy of the small language
// folder (English and German), a settings folder, and message boxes answered
// without showing them.
#include <windows.h>
#include <string>
#include <vector>

namespace trtest {

// A fresh folder "<scratch>\languages" holding the fixture's language files,
// and an empty "<scratch>\settings"; returns the scratch folder.
std::string PrepareFolders(const std::string& name);
std::string LanguagesOf(const std::string& scratch);  // "<scratch>\languages\"
std::string SettingsOf(const std::string& scratch);   // "<scratch>\settings"

bool CopyFixture(const std::string& relative, const std::string& target);

// Message boxes shown since the last call (text, caption, type); they are answered with IDOK.
struct Box {
    std::string text;
    std::string caption;
    UINT type;
    HWND owner;
};
void StartCollectingBoxes();
std::vector<Box> TakeBoxes();

}  // namespace trtest
