#pragma once
// Reading skin items safely: a missing item or value reads as nothing, zero or
// not hollow, so that an incomplete skin never stops a window from painting.
#include <windows.h>
#include <pelmora.h>
#include "InterfacePtr.h"

namespace skin {

// The item in that state (null when the manager is missing or has none).
inline pm::CInterfacePtr<ISkinElement> ElementOf(ISkinManager* skins, int item, int state = Normal)
{
    pm::CInterfacePtr<ISkinElement> e;
    if (skins && FAILED(skins->Get(item, ESkinState(state), e.Out()))) e.reset();
    return e;
}

// An integer attribute of the item (0 when it has none).
inline int MetricOf(ISkinElement* e, const wchar_t* name)
{
    INT v = 0;
    if (!e) return 0;
    BSTR b = SysAllocString(name);
    if (FAILED(e->GetMetrics(b, &v))) v = 0;
    SysFreeString(b);
    return v;
}

inline bool IsHollowElement(ISkinElement* e)
{
    VARIANT_BOOL v = VARIANT_FALSE;
    return e && SUCCEEDED(e->IsHollow(&v)) && v != VARIANT_FALSE;
}

}  // namespace skin
