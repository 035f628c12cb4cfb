#include "PaintBuffer.h"
#include <comkit/comkit.h>

namespace {

// The graphics object of a buffer: it only hands out the buffer's GDI+ graphics.
class CBufferGraphics : public comkit::Dispatch<IGraphics> {
public:
    COMKIT_BEGIN_MAP(CBufferGraphics)
    COMKIT_INTERFACE(IGraphics)
    COMKIT_INTERFACE_AS(IDispatch, IGraphics)
    COMKIT_END_MAP()

    explicit CBufferGraphics(Gdiplus::Graphics* g) : m_g(g) {}
    void Forget() { m_g = nullptr; }

    STDMETHODIMP TakeoverHDC(INT) override { return S_OK; }  // the buffer's graphics stays
    STDMETHODIMP ReleaseHDC() override { return S_OK; }
    STDMETHODIMP Get(INT* graphics) override
    {
        if (!graphics) return E_POINTER;
        *graphics = INT(ULONG_PTR(m_g));
        return S_OK;
    }

private:
    Gdiplus::Graphics* m_g;
};

}  // namespace

CPaintBuffer::CPaintBuffer(int width, int height)
{
    if (width <= 0 || height <= 0) return;
    // In the screen's format: a memory target may hold a bitmap of any depth.
    HDC screen = GetDC(nullptr);
    m_dc = CreateCompatibleDC(screen);
    m_bitmap = m_dc ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    ReleaseDC(nullptr, screen);
    if (m_bitmap) m_old = SelectObject(m_dc, m_bitmap);
}

Gdiplus::Graphics* CPaintBuffer::Gdi()
{
    if (!m_triedGraphics && IsValid()) {
        m_triedGraphics = true;
        m_gdi.reset(new Gdiplus::Graphics(m_dc));
        if (m_gdi->GetLastStatus() != Gdiplus::Ok) m_gdi.reset();
    }
    return m_gdi.get();
}

IGraphics* CPaintBuffer::Graphics()
{
    if (!m_graphics && Gdi()) {
        comkit::Object<CBufferGraphics>* g = nullptr;
        if (SUCCEEDED(comkit::Object<CBufferGraphics>::Create(&g, m_gdi.get()))) m_graphics = g;
    }
    return m_graphics;
}

CPaintBuffer::~CPaintBuffer()
{
    if (m_graphics) {
        // A parent may have kept the object: it must not reach the graphics any more.
        static_cast<CBufferGraphics*>(m_graphics)->Forget();
        m_graphics->Release();
    }
    m_gdi.reset();
    if (m_old) SelectObject(m_dc, m_old);
    if (m_bitmap) DeleteObject(m_bitmap);
    if (m_dc) DeleteDC(m_dc);
}

void CPaintBuffer::CopyTo(HDC target, const RECT& part)
{
    if (!IsValid() || !target) return;
    if (m_gdi) m_gdi->Flush(Gdiplus::FlushIntentionSync);
    BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top, m_dc, part.left, part.top,
           SRCCOPY);
}
