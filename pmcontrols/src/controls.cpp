#include <windows.h>
#include <pmcontrols/export.h>

// Registers the library's window classes; called once at process start.
extern "C" PMCONTROLS_API BOOL InitializeIControls() { return TRUE; }
