/*
 * Runs a message loop until the quit message and outlives failing GetMessage calls by counting
 * them, logging at a limited rate and pausing.
 */
#include "MessageLoop.h"
#include <pmutils/Log.h>

namespace msgloop {

namespace {
const DWORD kLogInterval = 1000;  // ms between two log lines about failures
const DWORD kFailurePause = 10;   // ms of rest after a failure
}  // namespace

bool ShouldLogFailure(DWORD now, DWORD lastLogged, bool loggedBefore)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x300 it
    // is 0x400, or 1024 ms, so the failure is logged.
    return !loggedBefore || now - lastLogged >= kLogInterval;
}

LoopResult RunMessageLoop(GetMessageProc getMessage)
{
    LoopResult result;
    DWORD lastLogged = 0;
    unsigned unlogged = 0;
    MSG msg = {};
    for (;;) {
        const BOOL got = getMessage(&msg, nullptr, 0, 0);
        if (got == 0) {
            result.exitCode = msg.wParam;
            return result;
        }
        // Tested apart from 0, since -1 would otherwise pass for a message and msg would be
        // dispatched without a new one in it.
        if (got == -1) {
            // Read first, before another call can replace the thread's error code.
            const DWORD error = GetLastError();
            ++result.failures;
            ++unlogged;
            const DWORD now = GetTickCount();
            if (ShouldLogFailure(now, lastLogged, result.failuresLogged != 0)) {
                PMLOG << "GetMessage failed (" << unlogged << " time(s) since the last report, error " << error
                      << "); the bar goes on" << std::endl;
                lastLogged = now;
                unlogged = 0;
                ++result.failuresLogged;
            }
            Sleep(kFailurePause);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace msgloop
