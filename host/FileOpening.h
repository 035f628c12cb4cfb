#pragma once
// Decisions of the bar's inter-process input, as plain functions: what a
// WM_COPYDATA text or a DDE command says, which program may run scripts in the
// bar, and what opening a file does.
#include <windows.h>
#include <functional>
#include <string>

namespace fileopen {

// The longest DDE command the bar reads; a longer one is refused, never cut.
const size_t kMaxCommand = 1023;

// The text of a WM_COPYDATA request: up to its terminating zero, and never past
// cbData (a text without a zero ends there). Empty without data.
std::string CopyDataText(const COPYDATASTRUCT* data);

// The text of a DDE command in its memory of size bytes: up to its terminating
// zero, read as UTF-16 when it is (a Unicode client's command arrives so). False
// for a command longer than kMaxCommand characters.
bool DdeCommandText(const void* memory, size_t size, std::string& command);

// The file a DDE "open" command names: the verb dropped, then a path in braces
// taken from inside them, then surrounding quotation marks removed.
std::string PathFromDdeCommand(const std::string& command);

// Whether a program file lies in the folder or below it (case-insensitive,
// at a folder boundary: "C:\app2\x.exe" is not in "C:\app").
bool IsInFolder(const std::string& program, const std::string& folder);

enum EFileAction {
    kIgnoreFile,     // no panel class, no installer
    kOpenInPanel,    // a panel class declared the extension
    kInstallMsi,     // ".pmi": a Windows Installer package
    kInstallPackage  // ".pmpackage": a zip package with its install script
};
// What opening the file does, given the panel class found for its extension.
EFileAction ChooseFileAction(const std::string& path, const std::string& panelClass);

// The panel class that takes files of an extension, empty when there is none.
// The panels manager answers through the lookup the start-up installs here
// (and removes at shut-down); tests install their own.
typedef std::function<std::string(const std::string& extension)> PanelClassLookup;
PanelClassLookup SetPanelClassLookup(const PanelClassLookup& lookup);
std::string PanelClassForFile(const std::string& extension);

// The package name shown to the user: the path without folder and extension.
std::string PackageTitle(const std::string& path);

}  // namespace fileopen
