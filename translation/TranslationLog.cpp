#include <windows.h>
#include "TranslationLog.h"

#include <pmutils/Log.h>

namespace {
TranslationBoxHook g_boxHook = nullptr;
}

void SetTranslationBoxHook(TranslationBoxHook hook) { g_boxHook = hook; }

void TranslationLog(const std::string& line)
{
    CLog::get() << logentry << CSignature("Translation.cpp", __LINE__) << line << logend;
}

int TranslationMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    if (g_boxHook)
        return g_boxHook(owner, text, caption, type);
    return MessageBoxA(owner, text.c_str(), caption.c_str(), type);
}
