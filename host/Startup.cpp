/*
 * Process entry that ignores its argument, does nothing and returns 0.
 */
#include <windows.h>
#include "Startup.h"

int PelmoraWinMain(const char*)
{
    return 0;
}
