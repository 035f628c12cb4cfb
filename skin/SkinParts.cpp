/*
 * Turns the attributes of a skin element into fill and outline objects and paints them with GDI+.
 * Each reader lays the attributes over a base part and makes a new object only when something
 * differs; otherwise the record stays untouched. An image fill starts as a mere path: its file is
 * loaded on first use and rendered once for each size asked for, with a few renderings kept. Draw
 * therefore passes through EnsureImage and RenderedAt before it copies pixels to the target. A new
 * path drops the image and its renderings, new margins only the renderings.
 */
#include "SkinParts.h"
#include "SkinNode.h"
#include "SkinTables.h"
#include "ImageStretch.h"
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <shlwapi.h>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace Gdiplus;

namespace skin {

namespace {

std::string g_installFolder;

// A drive letter with a colon or two leading slashes of either kind count as absolute. A single
// leading slash does not, so such a path is joined to the folder.
bool IsAbsolutePath(const std::string& p)
{
    if (p.size() >= 2 && p[1] == ':') return true;
    return p.size() >= 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/');
}

std::string AbsoluteAgainst(const std::string& folder, const std::string& path)
{
    if (IsAbsolutePath(path)) return path;
    char out[MAX_PATH * 2] = {};
    std::string joined = pathAddBackslash(folder) + path;
    // PathCanonicalizeA treats only backslashes as separators, so forward slashes are turned
    // first; otherwise ".." steps written with them would stay in the path.
    for (char& c : joined)
        if (c == '/') c = '\\';
    if (PathCanonicalizeA(out, joined.c_str())) return out;
    // Reached when the path cannot be canonicalized, for instance because it is too long; the
    // plain join is used then.
    return joined;
}

// Image attributes that make opaque magenta transparent.
void MagentaKey(ImageAttributes& attr)
{
    attr.SetColorKey(Color(0xFFFF00FF), Color(0xFFFF00FF), ColorAdjustTypeDefault);
}

}  // namespace

void SetInstallFolder(const std::string& folder) { g_installFolder = pathAddBackslash(folder); }

std::string InstallFolder()
{
    if (g_installFolder.empty()) g_installFolder = pathAddBackslash(getInstallDir());
    return g_installFolder;
}

std::string ResolveSkinImagePath(const std::string& path, const std::string& imageFolder)
{
    if (path.empty()) return path;
    std::string result = IsAbsolutePath(path) ? path : AbsoluteAgainst(imageFolder, path);
    // The fallback also applies to absolute paths and keeps just the file name: "a/b.png" becomes
    // b.png in the icons folder. Whether that file exists is not checked here, so a caller finds
    // out when opening it.
    if (GetFileAttributesA(result.c_str()) == INVALID_FILE_ATTRIBUTES)
        result = InstallFolder() + "skins/icons/" + PathFindFileNameA(path.c_str());
    return result;
}

// ---------------------------------------------------------------- outline

void COutline::Draw(Graphics& g, const RECT& rc) const
{
    if (style == 0) {
        Pen pen{Gdiplus::Color(color), REAL(width)};
        // GDI+ draws the right and bottom lines on the far coordinate itself, while a RECT
        // excludes it. Hence the 1 taken off: a rectangle from 0 to 10 gets its lines at 0 and 9.
        g.DrawRectangle(&pen, int(rc.left), int(rc.top), int(rc.right - rc.left - 1), int(rc.bottom - rc.top - 1));
    } else if (style == 3) {
        // The bump is drawn by GDI, so the device context is borrowed from g. It must be released
        // before g is used again, as GDI+ calls on g fail in between.
        HDC dc = g.GetHDC();
        if (dc) {
            RECT r = rc;
            DrawEdge(dc, &r, EDGE_BUMP, BF_RECT);
            g.ReleaseHDC(dc);
        }
    }
}

void ReadOutline(const COutline& base, std::shared_ptr<COutline>& record, const SkinNode& e)
{
    COutline o;
    o.style = ReadEnumAttribute(e, "outlineStyle", kOutlineStyleWords, base.style);
    o.color = ReadColorAttribute(e, "outlineColor", base.color);
    o.width = BYTE(ReadIntAttribute(e, "outlineWidth", base.width));
    // With nothing changed the record keeps what it held, which lets the caller go on using the
    // base part.
    if (o == base) return;
    record = std::make_shared<COutline>(o);
}

// ---------------------------------------------------------------- colour fill

HRESULT CBrushFill::GetFillColor(DWORD* c) const
{
    if (c) *c = m_color1;
    return S_OK;
}

HRESULT CBrushFill::GetFillColor2(DWORD* c) const
{
    if (c) *c = m_color2;
    return S_OK;
}

HRESULT CBrushFill::GetImageSize(const std::string&, SIZE* size)
{
    if (size) *size = SIZE{0, 0};
    return S_OK;
}

HRESULT CBrushFill::GetImageMargins(int* l, int* t, int* r, int* b) const
{
    if (l) *l = 0;
    if (t) *t = 0;
    if (r) *r = 0;
    if (b) *b = 0;
    return S_OK;
}

// The skin rectangle plays no part here: a gradient runs across the target alone. Hollow fills
// (style 2) fall through and succeed without painting.
HRESULT CBrushFill::Draw(const std::string&, Graphics& g, const RECT&, const RECT& target)
{
    if (m_style == 0) {
        SolidBrush brush{Gdiplus::Color(m_color1)};
        g.FillRectangle(&brush, int(target.left), int(target.top), int(target.right - target.left),
                        int(target.bottom - target.top));
    } else if (m_style == 1) {
        RectF r(REAL(target.left), REAL(target.top), REAL(target.right - target.left), REAL(target.bottom - target.top));
        // A gradient brush cannot be made over an empty rectangle, so there is nothing to paint
        // and this counts as success.
        if (r.Width <= 0 || r.Height <= 0) return S_OK;
        LinearGradientBrush brush(r, Color(m_color1), Color(m_color2), LinearGradientMode(m_mode));
        brush.SetGammaCorrection(TRUE);
        g.FillRectangle(&brush, r);
    }
    return S_OK;
}

void CBrushFill::Read(const CBrushFill& base, int style, FillPtr& record, const SkinNode& e)
{
    DWORD c1 = ReadColorAttribute(e, "fillColor1", base.m_color1);
    DWORD c2 = ReadColorAttribute(e, "fillColor2", base.m_color2);
    int mode = ReadEnumAttribute(e, "gradientMode", kGradientModeWords, base.m_mode);
    if (style == base.m_style && c1 == base.m_color1 && c2 == base.m_color2 && mode == base.m_mode) return;
    record = std::make_shared<CBrushFill>(style, c1, c2, mode);
}

// ---------------------------------------------------------------- image fill

CBitmapFill::CBitmapFill(int style, const std::string& path, bool mirror, int l, int t, int r, int b)
    : CFill(style), m_path(path), m_mirror(mirror ? 1 : 0)
{
    SetImageMargins(l, t, r, b);
}

// Image, memory block and renderings belong to one fill, which frees them in its destructor. The
// copy starts without them and loads the file itself when first needed.
CBitmapFill::CBitmapFill(const CBitmapFill& o) : CFill(o.m_style), m_path(o.m_path), m_mirror(o.m_mirror)
{
    std::copy(o.m_margins, o.m_margins + 4, m_margins);
}

CBitmapFill::~CBitmapFill() { FreeImage(); }

void CBitmapFill::FreeImage()
{
    // The image goes before its memory, because GDI+ may still read from the stream over that
    // block for as long as the image lives.
    delete m_image;
    m_image = nullptr;
    if (m_imageMemory) GlobalFree(m_imageMemory);
    m_imageMemory = nullptr;
    m_rendered.clear();
}

// Must succeed before m_image is used. The folder matters only for the call that loads; later
// calls return the image already held. A failure is not remembered, so the next call tries the
// file again.
bool CBitmapFill::EnsureImage(const std::string& folder)
{
    if (m_image) return true;
    std::string path = ResolveSkinImagePath(m_path, folder);
    if (path.empty()) return false;
    // The file is read into memory so that it stays free for the skin editor.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(f, nullptr);
    // CreateStreamOnHGlobal needs a movable block. An empty file gets no block and ends as a
    // failed load.
    HGLOBAL mem = size && size != INVALID_FILE_SIZE ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    bool ok = false;
    if (mem) {
        void* p = GlobalLock(mem);
        DWORD read = 0;
        ok = p && ReadFile(f, p, size, &read, nullptr) && read == size;
        GlobalUnlock(mem);
    }
    CloseHandle(f);
    if (!ok) {
        if (mem) GlobalFree(mem);
        return false;
    }
    IStream* stream = nullptr;
    // FALSE leaves the block in this fill's ownership: releasing the stream does not free it, so
    // each failing path below does so and FreeImage does it later.
    if (FAILED(CreateStreamOnHGlobal(mem, FALSE, &stream))) {
        GlobalFree(mem);
        return false;
    }
    Image* image = Image::FromStream(stream);
    stream->Release();
    // FromStream can return an object even for data it cannot decode, so the status is tested as
    // well as the pointer.
    if (!image || image->GetLastStatus() != Ok) {
        delete image;
        GlobalFree(mem);
        return false;
    }
    // Mirroring is done once at load time, so the sizing margins refer to the image as already
    // mirrored.
    if (m_mirror) image->RotateFlip(RotateNoneFlipX);
    m_image = image;
    m_imageMemory = mem;
    return true;
}

HRESULT CBitmapFill::GetImageSize(const std::string& folder, SIZE* size)
{
    SIZE s = {0, 0};
    // An image that cannot be loaded reports 0 x 0 and still succeeds.
    if (EnsureImage(folder)) s = SIZE{LONG(m_image->GetWidth()), LONG(m_image->GetHeight())};
    if (size) *size = s;
    return S_OK;
}

HRESULT CBitmapFill::GetImagePath(const std::string& folder, BSTR* path) const
{
    if (!path) return E_POINTER;
    *path = SysAllocString(std2w(ResolveSkinImagePath(m_path, folder)).c_str());
    return S_OK;
}

HRESULT CBitmapFill::SetImagePath(BSTR path)
{
    FreeImage();
    m_path = w2std(path);
    return S_OK;
}

HRESULT CBitmapFill::SetImageMargins(int l, int t, int r, int b)
{
    // Margins are held as signed bytes, so values need to lie between -128 and 127.
    m_margins[0] = static_cast<signed char>(l);
    m_margins[1] = static_cast<signed char>(t);
    m_margins[2] = static_cast<signed char>(r);
    m_margins[3] = static_cast<signed char>(b);
    // The renderings were composed with the old margins and have to be made anew; the loaded image
    // stays valid.
    m_rendered.clear();
    return S_OK;
}

HRESULT CBitmapFill::GetImageMargins(int* l, int* t, int* r, int* b) const
{
    if (l) *l = m_margins[0];
    if (t) *t = m_margins[1];
    if (r) *r = m_margins[2];
    if (b) *b = m_margins[3];
    return S_OK;
}

// Corners keep their size, edges stretch along one direction and the centre along both. For a 20 x
// 20 image with margins of 4 in a 100 x 30 target, cw is 92 and ch is 22, and the 12 x 12 centre
// of the image fills that space.
void DrawNinePart(Graphics& g, Image& image, const ImageAttributes* attr, int L, int T, int R, int B, int iw, int ih,
                  const RECT& D)
{
    // A stretched piece is cut out of the image first, so that its edges are
    // sampled from itself and never from the neighbouring piece.
    auto piece = [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
        // Zero margins need no special case below: their pieces have no width or height and are
        // dropped here.
        if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
        if (w == sw && h == sh) {
            g.DrawImage(&image, Rect(x, y, w, h), sx, sy, sw, sh, UnitPixel, attr);
            return;
        }
        Bitmap cut(sw, sh, PixelFormat32bppARGB);
        if (cut.GetLastStatus() != Ok) return;
        {
            // The inner scope ends cg before the bitmap is used as a source. Source copy takes
            // over the alpha values unchanged.
            Graphics cg(&cut);
            cg.SetCompositingMode(CompositingModeSourceCopy);
            cg.DrawImage(&image, Rect(0, 0, sw, sh), sx, sy, sw, sh, UnitPixel);
        }
        ImageAttributes edges;
        edges.SetWrapMode(WrapModeTileFlipXY);
        // These attributes replace the caller's, so a non-null attr is taken to mean the magenta
        // key, whatever else it holds.
        if (attr) edges.SetColorKey(Color(0xFFFF00FF), Color(0xFFFF00FF), ColorAdjustTypeDefault);
        // Whole pixels at half coordinates: the piece covers every pixel of its
        // destination, first and last row and column included.
        PixelOffsetMode mode = g.GetPixelOffsetMode();
        InterpolationMode interpolation = g.GetInterpolationMode();
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        // Pieces one pixel thin or getting smaller take their colours straight from the source
        // instead of blending neighbours.
        if (sw == 1 || sh == 1 || w < sw || h < sh) g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        g.DrawImage(&cut, Rect(x, y, w, h), 0, 0, sw, sh, UnitPixel, &edges);
        // The graphics belongs to the caller, so both modes are put back after each piece.
        g.SetInterpolationMode(interpolation);
        g.SetPixelOffsetMode(mode);
    };
    int cw = int(D.right - D.left) - R - L;
    int sw = iw - R - L;
    int ch = int(D.bottom - D.top) - B - T;
    int sh = ih - B - T;
    int x1 = D.left + L;
    int y1 = D.top + T;
    // In a target narrower than both margins the right part starts where the left one ends. With a
    // width of 6 and margins of 4 that is x = 4, so the corner runs past the target by 2; the same
    // holds for the height.
    int x2 = std::max<int>(D.right - R, x1);
    int y2 = std::max<int>(D.bottom - B, y1);
    int sx2 = iw - R;
    int sy2 = ih - B;
    // Inner pieces first, each reaching one pixel under its neighbours; the
    // edges and corners drawn over them leave no row or column between pieces.
    int ox = L > 0 ? 1 : 0, oy = T > 0 ? 1 : 0;
    int ex = R > 0 ? 1 : 0, ey = B > 0 ? 1 : 0;
    if (ch > 0 && cw > 0 && sw > 0 && sh > 0) piece(x1 - ox, y1 - oy, cw + ox + ex, ch + oy + ey, L, T, sw, sh);
    if (ch > 0) {
        piece(D.left, y1 - oy, L, ch + oy + ey, 0, T, L, sh);
        piece(x2, y1 - oy, R, ch + oy + ey, sx2, T, R, sh);
    }
    if (cw > 0) {
        piece(x1 - ox, D.top, cw + ox + ex, T, L, 0, sw, T);
        piece(x1 - ox, y2, cw + ox + ex, B, L, sy2, sw, B);
    }
    // Corners come last, as they cover the pixel by which the edges reach under them.
    piece(D.left, D.top, L, T, 0, 0, L, T);
    piece(x2, D.top, R, T, sx2, 0, R, T);
    piece(D.left, y2, L, B, 0, sy2, L, B);
    piece(x2, y2, R, B, sx2, sy2, R, B);
}

namespace {

// The pixels of a bitmap as ARGB values.
ArgbPixels PixelsOf(Bitmap& bitmap)
{
    ArgbPixels p;
    const int w = int(bitmap.GetWidth()), h = int(bitmap.GetHeight());
    Rect all(0, 0, w, h);
    BitmapData data = {};
    if (w <= 0 || h <= 0 || bitmap.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok) return p;
    p.width = w;
    p.height = h;
    p.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        // Rows are found through the stride, which may be larger than the row's pixels or
        // negative.
        const DWORD* in = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        std::copy(in, in + w, &p.pixels[size_t(y) * size_t(w)]);
    }
    bitmap.UnlockBits(&data);
    return p;
}

// A premultiplied bitmap of the pixels with opaque magenta made transparent:
// what drawing them through the colour key shows, ready to be copied as it is.
// Without a transparent pixel it is kept without alpha, which is copied
// rather than blended.
std::unique_ptr<Bitmap> KeyedCopy(const ArgbPixels& source)
{
    const int w = source.width, h = source.height;
    if (w <= 0 || h <= 0) return nullptr;
    const bool opaque = std::all_of(source.pixels.begin(), source.pixels.end(),
                                    [](DWORD c) { return (c >> 24) == 0xFF && c != 0xFFFF00FF; });
    const PixelFormat format = opaque ? PixelFormat32bppRGB : PixelFormat32bppPARGB;
    std::unique_ptr<Bitmap> keyed(new Bitmap(w, h, format));
    if (keyed->GetLastStatus() != Ok) return nullptr;
    Rect all(0, 0, w, h);
    BitmapData to = {};
    if (keyed->LockBits(&all, ImageLockModeWrite, format, &to) != Ok) return nullptr;
    for (int y = 0; y < h; ++y) {
        DWORD* out = reinterpret_cast<DWORD*>(static_cast<BYTE*>(to.Scan0) + y * to.Stride);
        for (int x = 0; x < w; ++x) {
            const DWORD c = source.At(x, y);
            const DWORD a = c >> 24;
            // Only fully opaque magenta is the key; partly transparent magenta keeps its colour.
            // Zero alpha also clears the colour, as premultiplied pixels require.
            if (c == 0xFFFF00FF || a == 0) {
                out[x] = 0;
            } else if (a == 255) {
                out[x] = c;
            } else {
                // Adding 127 rounds to the nearest value. With alpha 128, a channel of 255 becomes
                // (32640 + 127) / 255 = 128, so no channel exceeds its alpha.
                auto mul = [a](DWORD v) { return (v * a + 127) / 255; };
                out[x] = (a << 24) | (mul((c >> 16) & 0xFF) << 16) | (mul((c >> 8) & 0xFF) << 8) | mul(c & 0xFF);
            }
        }
    }
    keyed->UnlockBits(&to);
    return keyed;
}

}  // namespace

// Needs a loaded image. The bitmap stays owned by m_rendered, so the pointer is good only until
// the entry is pushed out or the list is cleared.
Bitmap* CBitmapFill::RenderedAt(int w, int h)
{
    for (size_t i = 0; i < m_rendered.size(); ++i) {
        // The style is part of the match because SetStyleNumber changes it without clearing the
        // list.
        if (m_rendered[i].style != m_style || m_rendered[i].width != w || m_rendered[i].height != h) continue;
        // Moves the hit to the front and shifts the ones before it back: A, B, C becomes C, A, B
        // when C is found.
        if (i) std::rotate(m_rendered.begin(), m_rendered.begin() + i, m_rendered.begin() + i + 1);
        return m_rendered.front().bitmap.get();
    }
    const int iw = int(m_image->GetWidth()), ih = int(m_image->GetHeight());
    // Composed on a transparent bitmap: partly transparent pixels then blend
    // with what lies under the target, never with the key colour.
    const bool plain = !m_margins[0] && !m_margins[1] && !m_margins[2] && !m_margins[3];
    // A stretched image without margins is first copied at its own size and scaled afterwards; the
    // other cases are composed directly at the requested size.
    Bitmap off(m_style == 3 || m_style == 4 || !plain ? w : iw, m_style == 3 || m_style == 4 || !plain ? h : ih,
               PixelFormat32bppARGB);
    if (off.GetLastStatus() != Ok) return nullptr;
    ArgbPixels pixels;
    {
        Graphics og(&off);
        og.Clear(Color(0x00000000));
        if (m_style == 3 || m_style == 4 || plain) {
            og.SetCompositingMode(CompositingModeSourceCopy);
            og.DrawImage(m_image, Rect(0, 0, iw, ih), 0, 0, iw, ih, UnitPixel);
        } else {
            ImageAttributes wrap;
            MagentaKey(wrap);
            // Stretching samples the image's edge pixels: a stretched image keeps
            // its own edges (GDI+'s clamp would blend in the border colour), a
            // tiled one wraps around.
            wrap.SetWrapMode(m_style == 5 ? WrapModeTileFlipXY : WrapModeTile, Color(0xFF000000));
            DrawNinePart(og, *m_image, &wrap, m_margins[0], m_margins[1], m_margins[2], m_margins[3], iw, ih,
                         RECT{0, 0, w, h});
        }
    }
    pixels = PixelsOf(off);
    if (m_style != 3 && m_style != 4 && plain) {
        // The whole image less its last column over the whole size, sampled
        // in memory as GDI+ samples it (far faster at a bar's size): the
        // magenta key applied first, the edges as for the pieces above.
        for (DWORD& c : pixels.pixels)
            if (c == 0xFFFF00FF) c = 0;
        pixels = StretchBilinear(pixels, iw - 1, ih, w, h, m_style == 5);
    }
    std::unique_ptr<Bitmap> keyed = KeyedCopy(pixels);
    if (!keyed) return nullptr;
    // The last entry is the one unused for longest. It goes before the insertion, so the list
    // never exceeds kRenderedSizes.
    if (m_rendered.size() >= kRenderedSizes) m_rendered.pop_back();
    m_rendered.insert(m_rendered.begin(), Rendered{m_style, w, h, std::move(keyed)});
    return m_rendered.front().bitmap.get();
}

HRESULT CBitmapFill::Draw(const std::string& folder, Graphics& g, const RECT& skinRect, const RECT& target)
{
    // A missing or unreadable image paints nothing and is not reported as an error.
    if (!EnsureImage(folder)) return S_OK;
    const int iw = int(m_image->GetWidth()), ih = int(m_image->GetHeight());
    if (m_style == 3 || m_style == 4) {
        // The whole image at its own size: at the skin rectangle's corner, or
        // centred in it (halves rounded down, so a larger image overhangs).
        int x = skinRect.left, y = skinRect.top;
        if (m_style == 4) {
            // Integer division would round towards zero. An image 13 wide in a rectangle of 10
            // gives -1.5, which floor takes to -2: it overhangs by 2 on the left and 1 on the
            // right.
            x += int(std::floor((skinRect.right - skinRect.left - iw) / 2.0));
            y += int(std::floor((skinRect.bottom - skinRect.top - ih) / 2.0));
        }
        if (Bitmap* image = iw > 0 && ih > 0 ? RenderedAt(iw, ih) : nullptr)
            g.DrawImage(image, Rect(x, y, iw, ih), 0, 0, iw, ih, UnitPixel);
        return S_OK;
    }
    if (m_style != 5 && m_style != 6) return S_OK;
    // The rendering is made for the whole skin rectangle, not the target, so an area painted in
    // several parts fits together.
    const int w = skinRect.right - skinRect.left, h = skinRect.bottom - skinRect.top;
    if (w <= 0 || h <= 0) return S_OK;
    // Only the part of the rendering under the target is copied; nothing lies
    // outside the skin rectangle.
    RECT part;
    if (!IntersectRect(&part, &target, &skinRect)) return S_OK;
    Bitmap* rendered = RenderedAt(w, h);
    if (!rendered) return S_OK;
    const int pw = part.right - part.left, ph = part.bottom - part.top;
    // The source offset is the part's distance from the skin rectangle's corner: a part at 30 in a
    // rectangle starting at 10 is copied from column 20, unscaled.
    g.DrawImage(rendered, Rect(part.left, part.top, pw, ph), part.left - skinRect.left, part.top - skinRect.top, pw, ph,
                UnitPixel);
    return S_OK;
}

void CBitmapFill::Read(const CBitmapFill& base, FillPtr& record, const SkinNode& e, int style,
                       const std::string& imageFolder)
{
    std::string path = e.AttrOr("fillImage", base.m_path);
    bool mirror = ReadBoolAttribute(e, "mirror", base.m_mirror != 0);
    RECT def = {base.m_margins[0], base.m_margins[1], base.m_margins[2], base.m_margins[3]};
    RECT m = ReadRectAttribute(e, "sizingMargins", def);
    // Narrowed as SetImageMargins does it, since the base holds signed bytes and would otherwise
    // seem to differ for values outside their range.
    signed char sm[4] = {static_cast<signed char>(m.left), static_cast<signed char>(m.top),
                         static_cast<signed char>(m.right), static_cast<signed char>(m.bottom)};
    if (style == base.m_style && path == base.m_path && mirror == (base.m_mirror != 0) &&
        std::equal(sm, sm + 4, base.m_margins))
        return;
    // The folder is added only after the comparison, which sees the path as written or inherited.
    // Absolute paths, including inherited ones, are not prefixed.
    if (!imageFolder.empty() && !path.empty() && !IsAbsolutePath(path)) path = pathAddBackslash(imageFolder) + path;
    record = std::make_shared<CBitmapFill>(style, path, mirror, m.left, m.top, m.right, m.bottom);
}

void ReadFill(const FillPtr& base, const SkinNode& e, FillPtr& record, const std::string& imageFolder)
{
    // Without a fillStyle attribute the base's style decides which kind of fill is read; without a
    // base it is solid.
    int baseStyle = base ? base->GetFillStyle() : 0;
    int style = ReadEnumAttribute(e, "fillStyle", kFillStyleWords, baseStyle);
    if (style < 0) return;
    if (style <= 2) {
        auto* b = dynamic_cast<CBrushFill*>(base.get());
        CBrushFill defaults;
        CBrushFill::Read(b ? *b : defaults, style, record, e);
    } else if (style <= 6) {
        // A base of the other kind has no image values to inherit, so defaults are used. Their
        // style 0 never equals 3 to 6, so changing to an image fill always makes a record.
        auto* b = dynamic_cast<CBitmapFill*>(base.get());
        CBitmapFill defaults;
        CBitmapFill::Read(b ? *b : defaults, record, e, style, imageFolder);
    }
}

}  // namespace skin
