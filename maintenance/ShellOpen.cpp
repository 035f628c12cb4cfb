/*
 * Opens files and programs through the Windows shell and builds the link markup and command line
 * that lead there. EditSkin builds its parameters first and then goes through OpenFileWithShell,
 * so a start that fails is logged and shown in a message box the same way. LinkAnchor relies on
 * IsOpenableLink to decide whether a text becomes an anchor.
 */
#include "ShellOpen.h"
#include <shellapi.h>
#include <pmcontrols/pmcontrols.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include "MsgFormatter.h"

namespace {

void ShowOpenFailure(const std::string& file, const std::string& parameters, const std::string& reason, HWND owner,
                     const pm::CTranslatorPtr& translator)
{
    // Without a translator the built-in pattern is used; %1, %2 and %3 take the file, the
    // parameters and the reason in the order they are streamed.
    const std::string text = pm::CMsgFormatter(translator ? translator.Msg(164) : std::string("%1 %2:\n%3"))
                             << file << parameters << reason;
    ShowMessageBox(owner, text, "Pelmora", MB_ICONERROR);
}

}  // namespace

std::string ShellExecuteErrorText(INT_PTR code)
{
    switch (code) {
    case 0: return "The system is out of memory or resources.";
    case SE_ERR_ACCESSDENIED: return GetErrorMsg(ERROR_ACCESS_DENIED);
    case SE_ERR_ASSOCINCOMPLETE:
    case SE_ERR_NOASSOC: return "No program is associated with this kind of file.";
    case SE_ERR_DDEBUSY:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDETIMEOUT: return "The program did not answer the request to open the file.";
    case SE_ERR_DLLNOTFOUND: return "A library the program needs was not found.";
    case SE_ERR_SHARE: return GetErrorMsg(ERROR_SHARING_VIOLATION);
    default: break;
    }
    // The remaining codes (file or path not found, bad format, out of memory) are system error codes.
    const std::string text = GetErrorMsg(DWORD(code));
    // A code the system has no text for still gives a reason that names its number.
    return text.empty() ? "Error " + std::to_string(code) : text;
}

bool OpenFileWithShell(const std::string& parameters, const std::string& file, HWND owner,
                       const pm::CTranslatorPtr& translator)
{
    // The shell's own error box is suppressed: the failure is reported below, once.
    SHELLEXECUTEINFOA info;
    // Zeroed so that fields not set below, such as the verb, stay null and the default action is
    // used.
    ZeroMemory(&info, sizeof info);
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = owner;
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExA(&info);
    const INT_PTR result = reinterpret_cast<INT_PTR>(info.hInstApp);
    // By the ShellExecute convention a value above 32 means success: 33 passes, while 31
    // (SE_ERR_NOASSOC) goes on to the error text.
    if (result > 32)
        return true;
    const std::string reason = ShellExecuteErrorText(result);
    PMLOG << "Cannot open " << file << " " << parameters << ": " << reason << std::endl;
    ShowOpenFailure(file, parameters, reason, owner, translator);
    return false;
}

bool IsOpenableLink(const std::string& address)
{
    const std::string lower = cpp::toLower(cpp::Trim(address));
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (cpp::startsWith(lower, scheme) && lower.size() > strlen(scheme))
            return true;
    return false;
}

std::string LinkAnchor(const std::string& address, const std::string& text)
{
    if (!IsOpenableLink(address))
        return EscapeLinkText(text);
    return "<a href=\"" + EscapeLinkText(address) + "\">" + EscapeLinkText(text) + "</a>";
}

std::string SkinEditorParameters(HWND mainWindow, const std::string& settingsFolder, const std::string& skinName)
{
    // A quote inside either value would end its quoted argument early, so both cases are refused
    // with an empty result.
    if (skinName.find('"') != std::string::npos || settingsFolder.find('"') != std::string::npos)
        return std::string();
    return "-hwnd " + std::to_string(reinterpret_cast<INT_PTR>(mainWindow)) + " -config \"" +
           pathRemoveBackslash(settingsFolder) + "\" \"" + skinName + "\"";
}

bool EditSkin(HWND owner, HWND mainWindow, const std::string& settingsFolder, const std::string& skinName,
              const pm::CTranslatorPtr& translator)
{
    const std::string editor = pathAddBackslash(getInstallDir()) + "pmskinedit.exe";
    const std::string parameters = SkinEditorParameters(mainWindow, settingsFolder, skinName);
    // Empty parameters can only mean a refusal, since an accepted set begins with -hwnd.
    if (parameters.empty()) {
        PMLOG << "Skin editor not started: the skin name " << skinName << " holds a double quote" << std::endl;
        ShowOpenFailure(editor, skinName, "A skin whose name holds a double quote cannot be edited.", owner,
                        translator);
        return false;
    }
    return OpenFileWithShell(parameters, editor, owner, translator);
}
