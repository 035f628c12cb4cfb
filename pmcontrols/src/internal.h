#pragma once
// Shared between the parts of pmcontrols.dll.
#include <pmcontrols/pmcontrols.h>

namespace pmc {

extern HINSTANCE g_module;

LRESULT CALLBACK LinkProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK GridProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ColorButtonProc(HWND, UINT, WPARAM, LPARAM);

// The window object of a control lives in the first extra window word.
template <class T> T* Get(HWND w) { return reinterpret_cast<T*>(GetWindowLongPtrA(w, 0)); }
template <class T> void Set(HWND w, T* p) { SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(p)); }

// Erasing, painting and printing of a control that paints its whole window
// through T::Paint(HDC). True when msg is one of those; result is its answer.
template <class T> bool PaintMessage(T* o, HWND w, UINT msg, WPARAM wp, LRESULT& result)
{
    switch (msg) {
    case WM_ERASEBKGND:
        result = 1;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        o->Paint(dc);
        EndPaint(w, &ps);
        result = 0;
        return true;
    }
    case WM_PRINTCLIENT:
        o->Paint(reinterpret_cast<HDC>(wp));
        result = 0;
        return true;
    }
    return false;
}

// A control's object follows its window: made at WM_NCCREATE, deleted at
// WM_NCDESTROY. Answers the window's object, null outside that span (and at
// WM_NCDESTROY, where the object is already gone).
template <class T> T* ControlObject(HWND w, UINT msg)
{
    T* o = Get<T>(w);
    if (msg == WM_NCCREATE) {
        o = new T;
        o->hwnd = w;
        Set(w, o);
    } else if (msg == WM_NCDESTROY) {
        Set<T>(w, nullptr);
        delete o;
        o = nullptr;
    }
    return o;
}

// The font a control draws with: the one it was given, else the GUI font.
inline HFONT FontOr(HFONT f) { return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The client point of a mouse message (signed: left of or above the control is negative).
inline POINT PointOf(LPARAM lp)
{
    POINT p = {static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    return p;
}

}  // namespace pmc
