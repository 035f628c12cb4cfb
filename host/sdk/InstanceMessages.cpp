/*
 * Packs each request into a WM_COPYDATA block and sends it synchronously, so the data stays valid
 * while Windows copies it to the receiver.
 */
#include "InstanceMessages.h"

namespace pm {

LRESULT SendFileToInstance(HWND window, const std::string& path)
{
    COPYDATASTRUCT cds = {};
    cds.dwData = CDC_OPEN_FILE;
    // Counts the terminating zero too: a path of 5 characters is sent as 6 bytes.
    cds.cbData = DWORD(path.size() + 1);
    cds.lpData = const_cast<char*>(path.c_str());
    return SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

LRESULT ActivateRunningInstance(HWND window)
{
    COPYDATASTRUCT cds = {};
    cds.dwData = CDC_ACTIVATE;
    cds.cbData = 0;
    cds.lpData = nullptr;
    return SendMessageA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
}

}  // namespace pm
