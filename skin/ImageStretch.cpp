/*
 * Stretches ARGB pixels in two passes over precomputed sample positions. StretchBilinear gets
 * column and row positions from Taps, where Wrap folds back indices that leave the image; it then
 * mixes along x into cached rows and along y into the result, with BlendArgb doing both mixes.
 */
#include "ImageStretch.h"
#include <cmath>

namespace skin {

namespace {

// An index beyond 0..size-1 brought back: mirrored at the edges, or wrapped.
int Wrap(int i, int size, bool mirror)
{
    if (size <= 1) return 0;
    // The period is twice the size, as a mirrored image repeats only after going there and back.
    // With size 4, -1 becomes 7, which mirrors to 0 and tiles to 3.
    if (i < 0) i = size * 2 + i % (size * 2);
    if (!mirror) return i % size;
    return (i / size) % 2 == 0 ? i % size : size - 1 - i % size;
}

// For each destination index: the two source indices and the position between them.
struct Tap {
    int first, second;
    float position;
};

std::vector<Tap> Taps(int count, int sourceSpan, int size, bool mirror)
{
    std::vector<Tap> taps(size_t(count > 0 ? count : 0));
    const float step = count > 0 ? float(sourceSpan) / float(count) : 0.0f;
    for (int i = 0; i < count; ++i) {
        const float at = float(i) * step;
        const float low = std::floor(at);
        taps[size_t(i)] = Tap{Wrap(int(low), size, mirror), Wrap(int(std::ceil(at)), size, mirror), at - low};
    }
    return taps;
}

}  // namespace

DWORD BlendArgb(DWORD first, DWORD second, float position)
{
    // The XOR gives 255 - pos, so both weights add up to 255. Opaque red against full transparency
    // at 0.5: pos is 128, a1 is 255 * 127 = 32385, a2 is 0, so alpha becomes 127 and red stays
    // 255.
    const int pos = int(position * 255.0f + 0.5f);
    const int a1 = int((first >> 24) & 0xFF) * (pos ^ 0xFF);
    const int a2 = int((second >> 24) & 0xFF) * pos;
    const int total = a1 + a2;
    // Under 255 the alpha would come out as 0 anyway, and a total of 0 must not reach the
    // division.
    if (total < 0xFF) return 0;
    auto channel = [&](int shift) {
        return DWORD((int((first >> shift) & 0xFF) * a1 + int((second >> shift) & 0xFF) * a2) / total) << shift;
    };
    return DWORD(total / 0xFF) << 24 | channel(16) | channel(8) | channel(0);
}

ArgbPixels StretchBilinear(const ArgbPixels& image, int sourceWidth, int sourceHeight, int width, int height,
                           bool mirror)
{
    ArgbPixels out;
    if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0) return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height));
    const std::vector<Tap> columns = Taps(width, sourceWidth, image.width, mirror);
    const std::vector<Tap> rows = Taps(height, sourceHeight, image.height, mirror);
    // Rows are mixed from two stretched source rows; a source row is
    // stretched once for all the destination rows that use it.
    std::vector<std::vector<DWORD>> stretched(size_t(image.height));
    // Width is positive here, so an empty row means one not yet built. The outer vector never
    // grows, which keeps top valid while bottom is being built.
    auto row = [&](int y) -> const std::vector<DWORD>& {
        std::vector<DWORD>& r = stretched[size_t(y)];
        if (r.empty()) {
            r.resize(size_t(width));
            for (int x = 0; x < width; ++x) {
                const Tap& c = columns[size_t(x)];
                r[size_t(x)] = c.first == c.second ? image.At(c.first, y)
                                                   : BlendArgb(image.At(c.first, y), image.At(c.second, y), c.position);
            }
        }
        return r;
    };
    for (int y = 0; y < height; ++y) {
        const Tap& t = rows[size_t(y)];
        const std::vector<DWORD>& top = row(t.first);
        const std::vector<DWORD>& bottom = row(t.second);
        DWORD* line = &out.pixels[size_t(y) * size_t(width)];
        for (int x = 0; x < width; ++x)
            line[x] = t.first == t.second ? top[size_t(x)] : BlendArgb(top[size_t(x)], bottom[size_t(x)], t.position);
    }
    return out;
}

}  // namespace skin
