#pragma once
// The graphics object handed to every drawing call, and its GDI+ graphics.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <pelmora.h>
#include "InterfacePtr.h"

namespace pm {

typedef CInterfacePtr<IGraphics> CGraphicsPtr;

// The GDI+ graphics the object holds (null when none or on failure).
inline Gdiplus::Graphics* GetGdiGraphics(IGraphics* graphics)
{
    INT g = 0;
    if (!graphics || FAILED(graphics->Get(&g))) return nullptr;
    return reinterpret_cast<Gdiplus::Graphics*>(ULONG_PTR(g));
}

}  // namespace pm
