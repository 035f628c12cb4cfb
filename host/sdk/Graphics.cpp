#include "Graphics.h"
#include <new>

CGraphicsImpl::CGraphicsImpl() {}

CGraphicsImpl::~CGraphicsImpl() {}

STDMETHODIMP CGraphicsImpl::TakeoverHDC(INT hdc)
{
    if (m_graphics) return S_OK;  // the first graphics stays
    // The object lives in GDI+'s own memory. Its class operator new may answer null
    // without throwing, and a constructor must never run on that: allocate first,
    // construct only on success. delete hands the memory back through GdipFree.
    void* memory = Gdiplus::DllExports::GdipAlloc(sizeof(Gdiplus::Graphics));
    if (!memory) return S_OK;
    try {
        // When the holder itself cannot be made, it deletes the object.
        std::shared_ptr<Gdiplus::Graphics> g(::new (memory) Gdiplus::Graphics(reinterpret_cast<HDC>(ULONG_PTR(hdc))));
        if (g->GetLastStatus() == Gdiplus::Ok) m_graphics = g;
    } catch (const std::bad_alloc&) {
    }
    return S_OK;
}

STDMETHODIMP CGraphicsImpl::ReleaseHDC()
{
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
