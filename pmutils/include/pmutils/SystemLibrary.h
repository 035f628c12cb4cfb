#pragma once
// Windows DLLs that only a few features need (the internet library, data
// protection, the common dialogs) are loaded on first use rather than at start:
// every static import is loaded, and its start-up code run, before the bar can
// show itself.
#include <pmutils/export.h>
#include <windows.h>

// Loads a DLL of the Windows system folder, never one of the program's or the
// current folder. Null when it cannot be loaded (GetLastError tells why). The
// DLL stays loaded for the rest of the process.
PMUTILS_API HMODULE loadSystemLibrary(const char* name);

// Looks up a function of a loaded module into a typed slot; false (and the slot
// null) when the module is null or lacks it.
template <typename F>
bool bindFunction(HMODULE module, F& slot, const char* name)
{
    slot = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    return slot != nullptr;
}
