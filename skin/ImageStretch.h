#pragma once
// Stretching an image's pixels in memory, the way GDI+ stretches a bitmap with
// bilinear sampling, for the sizes of a bar (tens of thousands of pixels),
// where drawing through GDI+ samples pixel by pixel far more slowly.
#include <windows.h>
#include <vector>

namespace skin {

// Pixels of an image: width x height 32-bit ARGB values, row by row.
struct ArgbPixels {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
    DWORD At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Two colours mixed at position (0 the first, 1 the second), each weighted by
// its alpha, so a transparent colour lends nothing but its transparency.
DWORD BlendArgb(DWORD first, DWORD second, float position);

// The source rectangle (0, 0, sourceWidth, sourceHeight) of the image
// stretched over width x height pixels: the pixel at (x, y) samples the image
// at (x * sourceWidth / width, y * sourceHeight / height) between its four
// nearest pixels. Samples beyond the image's last column or row come from its
// mirrored edge (mirror) or from the other side (else, as tiles).
ArgbPixels StretchBilinear(const ArgbPixels& image, int sourceWidth, int sourceHeight, int width, int height,
                           bool mirror);

}  // namespace skin
