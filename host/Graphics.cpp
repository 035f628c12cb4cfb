/*
 * Wraps a GDI+ graphics object around a device context. TakeoverHDC creates it, Get hands out its
 * address as an integer, and ReleaseHDC destroys it, which must happen before the device context
 * is released.
 */
#include "Graphics.h"

CGraphicsImpl::CGraphicsImpl() {}

CGraphicsImpl::~CGraphicsImpl() {}

STDMETHODIMP CGraphicsImpl::TakeoverHDC(INT hdc)
{
    if (m_graphics) return S_OK;  // the first graphics stays
    // GDI+ allocates the object itself (its operator new answers null when out of memory).
    std::shared_ptr<Gdiplus::Graphics> g(new Gdiplus::Graphics(reinterpret_cast<HDC>(ULONG_PTR(hdc))));
    // A graphics that GDI+ could not set up is dropped, so Get answers 0.
    if (g && g->GetLastStatus() == Gdiplus::Ok) m_graphics = g;
    return S_OK;
}

STDMETHODIMP CGraphicsImpl::ReleaseHDC()
{
    // After this, TakeoverHDC accepts a new device context.
    m_graphics.reset();
    return S_OK;
}

STDMETHODIMP CGraphicsImpl::Get(INT* graphics)
{
    if (!graphics) return E_POINTER;
    *graphics = INT(ULONG_PTR(m_graphics.get()));
    return S_OK;
}

HRESULT CreateGraphics(HDC dc, IGraphics** graphics)
{
    if (!graphics) return E_POINTER;
    *graphics = nullptr;
    IGraphics* made = nullptr;
    if (FAILED(comkit::CreateInstance<CGraphicsImpl>(&made))) return E_FAIL;
    made->TakeoverHDC(INT(ULONG_PTR(dc)));
    *graphics = made;
    return S_OK;
}

pm::CGraphicsPtr CreateGraphicsPtr(HDC dc)
{
    IGraphics* g = nullptr;
    if (FAILED(CreateGraphics(dc, &g))) return pm::CGraphicsPtr();
    return pm::CGraphicsPtr::Adopt(g);
}
