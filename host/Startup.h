#pragma once
// The process: platform start-up and tear-down around the main routine.
#include <windows.h>
#include <pelmora.h>
#include <string>

// SetLayeredWindowAttributes, looked up once at process start (null when the
// system lacks it). Everything that makes windows transparent tests it first.
typedef BOOL(WINAPI* SetLayeredWindowAttributesProc)(HWND, COLORREF, BYTE, DWORD);
extern SetLayeredWindowAttributesProc g_pSetLayeredWindowAttributes;

// Process entry: brings the platform up, runs the main routine and tears
// everything down again. Always returns 0.
int PelmoraWinMain(const char* commandLine);

// The main routine: command line, registration, hand-over to a running
// instance, configuration and settings, managers, host and main window, the
// message loop and the releases. Always returns 0.
int PelmoraMain(const std::string& commandLine);

// The read-only configuration file: the executable's path with the extension "xml".
std::string GetConfigFilePath();
// Records the installation folder under HKCU\Software\Vantorq\Pelmora\1.0 "installDir".
void WriteInstallDir();
// Picks a skin for the current desktop theme from the configuration's "skins"
// element, when no skin is chosen yet or an old build chose "blue".
void MigrateSkinTheme(IXmlNode* skins, IGlobalSettings* settings);
// The same for a given theme file name and colour scheme.
void MigrateSkinTheme(IXmlNode* skins, IGlobalSettings* settings, const std::string& theme,
                      const std::string& color);
