#pragma once
// The double buffer every window of the bar paints through: a memory bitmap in
// the screen's format with, when asked for, a graphics object over it, copied
// to the window's device context when the painting is done.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <pelmora.h>
#include <memory>

class CPaintBuffer {
public:
    // A buffer of the given size for painting onto a window or a device context.
    CPaintBuffer(int width, int height);
    ~CPaintBuffer();
    CPaintBuffer(const CPaintBuffer&) = delete;
    CPaintBuffer& operator=(const CPaintBuffer&) = delete;

    // False when the bitmap could not be made (nothing is drawn then).
    bool IsValid() const { return m_bitmap != nullptr; }
    // The memory device context, for drawing with GDI.
    HDC DC() const { return m_dc; }
    // The graphics object handed to skin elements and parents (no reference
    // added), made on first use; null when it cannot be made.
    IGraphics* Graphics();
    Gdiplus::Graphics* Gdi();
    // Copies a part of the buffer to the same place of the target.
    void CopyTo(HDC target, const RECT& part);

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    std::unique_ptr<Gdiplus::Graphics> m_gdi;
    IGraphics* m_graphics = nullptr;
    bool m_triedGraphics = false;
};

// Answers WM_PAINT: paint(dc, the rectangle to repaint) between BeginPaint and EndPaint.
template <class Paint>
void PaintWindow(HWND window, Paint paint)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc) paint(dc, ps.rcPaint);
    EndPaint(window, &ps);
}

// Answers WM_PAINT through a buffer as large as the right and bottom of the
// rectangle to repaint (the client area when that is empty): draw(dc, the
// rectangle) draws into the buffer's device context (into the window's when
// no buffer can be made), and only that rectangle reaches the window.
template <class Draw>
void PaintBuffered(HWND window, Draw draw)
{
    PaintWindow(window, [&](HDC dc, RECT paint) {
        if (IsRectEmpty(&paint)) GetClientRect(window, &paint);
        CPaintBuffer buffer(paint.right > 0 ? paint.right : 1, paint.bottom > 0 ? paint.bottom : 1);
        draw(buffer.IsValid() ? buffer.DC() : dc, static_cast<const RECT&>(paint));
        buffer.CopyTo(dc, paint);
    });
}
