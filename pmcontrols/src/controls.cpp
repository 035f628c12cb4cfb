/*
 * Registers the window classes of the controls and removes them when the DLL is unloaded from a
 * running process. One table of names and window procedures drives both steps. DllMain stores the
 * module handle first, and InitializeIControls needs it to look up and register the classes.
 * FastRectangle stands apart as a solid fill for painting code.
 */
#include "internal.h"

namespace pmc {
HINSTANCE g_module = nullptr;
}

namespace {

struct ClassDef {
    const char* name;
    WNDPROC proc;
    LPCSTR cursor;
};

const ClassDef kClasses[] = {
    {PMC_LINKCLASS, pmc::LinkProc, IDC_ARROW},
    {PMC_GRIDCLASS, pmc::GridProc, IDC_ARROW},
    {PMC_COLORBUTTONCLASS, pmc::ColorButtonProc, IDC_ARROW},
};

bool g_registered = false;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        pmc::g_module = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && !reserved && g_registered) {
        // Unloaded while the process goes on: the classes must not outlive their code.
        for (const ClassDef& c : kClasses) UnregisterClassA(c.name, instance);
    }
    return TRUE;
}

extern "C" PMCONTROLS_API BOOL InitializeIControls()
{
    bool all = true;
    for (const ClassDef& c : kClasses) {
        WNDCLASSEXA existing = {sizeof(existing)};
        // Makes repeated calls harmless: a class already there counts as success.
        if (GetClassInfoExA(pmc::g_module, c.name, &existing)) continue;
        WNDCLASSEXA wc = {sizeof(wc)};
        wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = sizeof(void*);
        wc.hInstance = pmc::g_module;
        wc.hCursor = LoadCursorA(nullptr, c.cursor);
        // Without a brush the system erases nothing before painting.
        wc.hbrBackground = nullptr;
        wc.lpszClassName = c.name;
        if (RegisterClassExA(&wc)) g_registered = true;
        else all = false;
    }
    return all ? TRUE : FALSE;
}

void FastRectangle(HDC dc, int left, int top, int right, int bottom, COLORREF color)
{
    RECT r = {left, top, right, bottom};
    COLORREF old = SetBkColor(dc, color);
    // With no characters, the opaque option just fills the rectangle.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);
    SetBkColor(dc, old);
}
