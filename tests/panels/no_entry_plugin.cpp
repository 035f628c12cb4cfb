// A DLL that looks like a plug-in but lacks the entry point.
#include <windows.h>

extern "C" HRESULT __stdcall DllCanUnloadNow()
{
    return S_OK;
}
