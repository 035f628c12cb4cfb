/*
 * Passes the process's command line to PelmoraWinMain and returns its result.
 */
#include <windows.h>
#include "Startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int)
{
    return PelmoraWinMain(cmdLine);
}
