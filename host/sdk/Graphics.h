#pragma once
// The graphics object: a GDI+ graphics over a device context, carried into every
// drawing call as IGraphics.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <memory>
#include "GraphicsPtr.h"

class CGraphicsImpl : public comkit::Dispatch<IGraphics> {
public:
    COMKIT_BEGIN_MAP(CGraphicsImpl)
    COMKIT_INTERFACE(IGraphics)
    COMKIT_INTERFACE_AS(IDispatch, IGraphics)
    COMKIT_END_MAP()

    CGraphicsImpl();
    virtual ~CGraphicsImpl();

    // IGraphics
    STDMETHOD(TakeoverHDC)(INT hdc) override;
    STDMETHOD(ReleaseHDC)() override;
    STDMETHOD(Get)(INT* graphics) override;

private:
    std::shared_ptr<Gdiplus::Graphics> m_graphics;
};

// A graphics object over the device context (E_FAIL when it cannot be made).
HRESULT CreateGraphics(HDC dc, IGraphics** graphics);
// Its smart-pointer form (null on failure).
pm::CGraphicsPtr CreateGraphicsPtr(HDC dc);
