#pragma once
// Starting other programs and building links from data: the shell opener with
// its failure message, the skin editor's command line, and safe anchors for the
// link controls of the options and About pages.
#include <windows.h>
#include <string>
#include "ServicePtr.h"

// ShellExecute of file with parameters (none when empty); a failure shows the
// translated message 164 with the file, the parameters and the shell's reason.
bool OpenFileWithShell(const std::string& parameters, const std::string& file, HWND owner,
                       const pm::CTranslatorPtr& translator);
// The reason for a ShellExecute result of 32 or below.
std::string ShellExecuteErrorText(INT_PTR code);

// Only web and mail addresses are offered as links.
bool IsOpenableLink(const std::string& address);
// "<a href="address">text</a>" with both parts escaped for the link control; an
// address that is not openable gives the escaped text alone.
std::string LinkAnchor(const std::string& address, const std::string& text);

// The skin editor's parameters: -hwnd <bar> -config "<settings folder>" "<skin>".
// The folder is passed without a trailing backslash, so it cannot swallow its
// closing quote; a skin name holding a quote gives an empty text (refused).
std::string SkinEditorParameters(HWND mainWindow, const std::string& settingsFolder, const std::string& skinName);
// Starts "pmskinedit.exe" of the installation folder for the skin.
bool EditSkin(HWND owner, HWND mainWindow, const std::string& settingsFolder, const std::string& skinName,
              const pm::CTranslatorPtr& translator);
