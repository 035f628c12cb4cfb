#pragma once
// The main thread's message loop.
#include <windows.h>

namespace msgloop {

typedef BOOL(WINAPI* GetMessageProc)(LPMSG, HWND, UINT, UINT);

struct LoopResult {
    WPARAM exitCode = 0;        // the quit message's wParam
    unsigned failures = 0;      // GetMessage calls that failed
    unsigned failuresLogged = 0;  // log lines written about them
};

// A failure is logged when none was logged in the last second.
bool ShouldLogFailure(DWORD now, DWORD lastLogged, bool loggedBefore);

// Gets, translates and dispatches messages until the quit message. A failed
// GetMessage (the platform answers -1, e.g. for a message it cannot deliver)
// does not end the bar: it is logged at most once a second, the loop waits a
// moment so that it never spins, and goes on.
LoopResult RunMessageLoop(GetMessageProc getMessage = GetMessageA);

}  // namespace msgloop
