#pragma once
// A double buffer for painting one window: a memory bitmap of the window's size
// with a graphics object over it, copied to the window's device context when the
// painting is done.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <pelmora.h>
#include <memory>

class CPaintBuffer {
public:
    // A buffer in the screen's format for painting onto the target.
    CPaintBuffer(HDC target, int width, int height);
    ~CPaintBuffer();
    CPaintBuffer(const CPaintBuffer&) = delete;
    CPaintBuffer& operator=(const CPaintBuffer&) = delete;

    // False when the bitmap or its graphics could not be made (nothing is drawn then).
    bool IsValid() const { return m_graphics != nullptr; }
    // The graphics object handed to skin elements and parents (no reference added).
    IGraphics* Graphics() const { return m_graphics; }
    Gdiplus::Graphics* Gdi() const { return m_gdi.get(); }
    // Copies a part of the buffer to the same place of the target.
    void CopyTo(HDC target, const RECT& part);

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    std::unique_ptr<Gdiplus::Graphics> m_gdi;
    IGraphics* m_graphics = nullptr;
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
