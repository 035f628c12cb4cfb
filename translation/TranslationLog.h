#pragma once
// Log lines and message boxes of the translation code, through the companion
// library (one process-wide log; one message-box seam that tests can answer).
#include <windows.h>
#include <string>

void TranslationLog(const std::string& line);
int TranslationMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

