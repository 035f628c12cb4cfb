#pragma once
// Every message box and window animation of the program goes through here, so
// that tests in the same process can answer the boxes and see their flags.
#include <pmutils/export.h>
#include <windows.h>
#include <functional>
#include <string>

struct CMessageBoxRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
    std::string checkText;  // the show-again check box, empty when there is none
    bool checked = false;   // the handler sets it to tick the check box
};
// A handler answers instead of the user: it returns the button (IDOK, IDYES, ...).
typedef std::function<int(CMessageBoxRequest&)> MessageBoxHandler;
// Installs a handler (an empty one restores real message boxes); returns the old one.
PMUTILS_API MessageBoxHandler SetMessageBoxHandler(const MessageBoxHandler& handler);
// MessageBoxA through the seam.
PMUTILS_API int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);

// A message box with a "do not show again" check box. When the box is ticked and
// the answer is `remember` (0: any answer), the answer is kept under the dotted
// key (in "showagain.ini" of the settings folder) and returned from then on
// without showing the box.
PMUTILS_API int MessageBoxWShowAgain(HWND owner, const std::string& text, const std::string& caption, UINT type,
                                     const std::string& checkText, const std::string& key, int remember);
// The kept answer of a key, 0 when there is none; ForgetShowAgain removes it.
PMUTILS_API int GetShowAgainAnswer(const std::string& key);
PMUTILS_API void ForgetShowAgain(const std::string& key);

struct CAnimateRequest {
    HWND window;
    DWORD time;
    DWORD flags;
};
// A handler for AnimateWindow calls: returns what AnimateWindow would.
typedef std::function<BOOL(const CAnimateRequest&)> AnimateHandler;
PMUTILS_API AnimateHandler SetAnimateHandler(const AnimateHandler& handler);
// AnimateWindow through the seam.
PMUTILS_API BOOL AnimateWindowSeam(HWND window, DWORD time, DWORD flags);
