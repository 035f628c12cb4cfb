#include <windows.h>
#include "TranslationLog.h"

#include <pmutils/Log.h>

void TranslationLog(const std::string& line)
{
    CLog::get() << logentry << CSignature("Translation.cpp", __LINE__) << line << logend;
}

int TranslationMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    return MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}
