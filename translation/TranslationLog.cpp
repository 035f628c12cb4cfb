/*
 * Passes log lines and message boxes on to the companion library; the logged source position is
 * this wrapper's, not the caller's.
 */
#include <windows.h>
#include "TranslationLog.h"

#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>

void TranslationLog(const std::string& line)
{
    CLog::get() << logentry << CSignature("Translation.cpp", __LINE__) << line << logend;
}

int TranslationMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    return ShowMessageBox(owner, text, caption, type);
}
