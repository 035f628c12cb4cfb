#include "SkinParts.h"
#include "SkinNode.h"
#include "SkinTables.h"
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
    for (char& c : joined)
        if (c == '/') c = '\\';
    if (PathCanonicalizeA(out, joined.c_str())) return out;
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
    if (GetFileAttributesA(result.c_str()) == INVALID_FILE_ATTRIBUTES)
        result = InstallFolder() + "skins/icons/" + PathFindFileNameA(path.c_str());
    return result;
}

// ---------------------------------------------------------------- outline

void COutline::Draw(Graphics& g, const RECT& rc) const
{
    if (style == 0) {
        Pen pen{Gdiplus::Color(color), REAL(width)};
        g.DrawRectangle(&pen, int(rc.left), int(rc.top), int(rc.right - rc.left - 1), int(rc.bottom - rc.top - 1));
    } else if (style == 3) {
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

HRESULT CBrushFill::Draw(const std::string&, Graphics& g, const RECT&, const RECT& target)
{
    if (m_style == 0) {
        SolidBrush brush{Gdiplus::Color(m_color1)};
        g.FillRectangle(&brush, int(target.left), int(target.top), int(target.right - target.left),
                        int(target.bottom - target.top));
    } else if (m_style == 1) {
        RectF r(REAL(target.left), REAL(target.top), REAL(target.right - target.left), REAL(target.bottom - target.top));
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

CBitmapFill::CBitmapFill(const CBitmapFill& o) : CFill(o.m_style), m_path(o.m_path), m_mirror(o.m_mirror)
{
    std::copy(o.m_margins, o.m_margins + 4, m_margins);
}

CBitmapFill::~CBitmapFill() { FreeImage(); }

void CBitmapFill::FreeImage()
{
    delete m_image;
    m_image = nullptr;
    if (m_imageMemory) GlobalFree(m_imageMemory);
    m_imageMemory = nullptr;
}

bool CBitmapFill::EnsureImage(const std::string& folder)
{
    if (m_image) return true;
    std::string path = ResolveSkinImagePath(m_path, folder);
    if (path.empty()) return false;
    // The file is read into memory so that it stays free for the skin editor.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD size = GetFileSize(f, nullptr);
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
    if (FAILED(CreateStreamOnHGlobal(mem, FALSE, &stream))) {
        GlobalFree(mem);
        return false;
    }
    Image* image = Image::FromStream(stream);
    stream->Release();
    if (!image || image->GetLastStatus() != Ok) {
        delete image;
        GlobalFree(mem);
        return false;
    }
    if (m_mirror) image->RotateFlip(RotateNoneFlipX);
    m_image = image;
    m_imageMemory = mem;
    return true;
}

HRESULT CBitmapFill::GetImageSize(const std::string& folder, SIZE* size)
{
    SIZE s = {0, 0};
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
    m_margins[0] = static_cast<signed char>(l);
    m_margins[1] = static_cast<signed char>(t);
    m_margins[2] = static_cast<signed char>(r);
    m_margins[3] = static_cast<signed char>(b);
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

void DrawNinePart(Graphics& g, Image& image, const ImageAttributes* attr, int L, int T, int R, int B, int iw, int ih,
                  const RECT& D)
{
    // A stretched piece is cut out of the image first, so that its edges are
    // sampled from itself and never from the neighbouring piece.
    auto piece = [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
        if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
        if (w == sw && h == sh) {
            g.DrawImage(&image, Rect(x, y, w, h), sx, sy, sw, sh, UnitPixel, attr);
            return;
        }
        Bitmap cut(sw, sh, PixelFormat32bppARGB);
        if (cut.GetLastStatus() != Ok) return;
        {
            Graphics cg(&cut);
            cg.SetCompositingMode(CompositingModeSourceCopy);
            cg.DrawImage(&image, Rect(0, 0, sw, sh), sx, sy, sw, sh, UnitPixel);
        }
        ImageAttributes edges;
        edges.SetWrapMode(WrapModeTileFlipXY);
        if (attr) edges.SetColorKey(Color(0xFFFF00FF), Color(0xFFFF00FF), ColorAdjustTypeDefault);
        // Whole pixels at half coordinates: the piece covers every pixel of its
        // destination, first and last row and column included.
        PixelOffsetMode mode = g.GetPixelOffsetMode();
        InterpolationMode interpolation = g.GetInterpolationMode();
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        if (sw == 1 || sh == 1 || w < sw || h < sh) g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        g.DrawImage(&cut, Rect(x, y, w, h), 0, 0, sw, sh, UnitPixel, &edges);
        g.SetInterpolationMode(interpolation);
        g.SetPixelOffsetMode(mode);
    };
    int cw = int(D.right - D.left) - R - L;
    int sw = iw - R - L;
    int ch = int(D.bottom - D.top) - B - T;
    int sh = ih - B - T;
    int x1 = D.left + L;
    int y1 = D.top + T;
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
    piece(D.left, D.top, L, T, 0, 0, L, T);
    piece(x2, D.top, R, T, sx2, 0, R, T);
    piece(D.left, y2, L, B, 0, sy2, L, B);
    piece(x2, y2, R, B, sx2, sy2, R, B);
}

HRESULT CBitmapFill::Draw(const std::string& folder, Graphics& g, const RECT& skinRect, const RECT& target)
{
    if (!EnsureImage(folder)) return S_OK;
    int iw = int(m_image->GetWidth()), ih = int(m_image->GetHeight());
    ImageAttributes attr;
    MagentaKey(attr);
    if (m_style == 3) {
        g.DrawImage(m_image, Rect(skinRect.left, skinRect.top, iw, ih), 0, 0, iw, ih, UnitPixel, &attr);
        return S_OK;
    }
    if (m_style == 4) {
        int x = skinRect.left + int(std::floor((skinRect.right - skinRect.left - iw) / 2.0));
        int y = skinRect.top + int(std::floor((skinRect.bottom - skinRect.top - ih) / 2.0));
        g.DrawImage(m_image, Rect(x, y, iw, ih), 0, 0, iw, ih, UnitPixel, &attr);
        return S_OK;
    }
    if (m_style != 5 && m_style != 6) return S_OK;
    int w = skinRect.right - skinRect.left, h = skinRect.bottom - skinRect.top;
    if (w <= 0 || h <= 0) return S_OK;
    // The image is composed on a transparent bitmap: partly transparent pixels
    // then blend with what lies under the target, never with the key colour.
    Bitmap off(w, h, PixelFormat32bppARGB);
    if (off.GetLastStatus() != Ok) return S_OK;
    {
        Graphics og(&off);
        og.Clear(Color(0x00000000));
        ImageAttributes wrap;
        MagentaKey(wrap);
        // Stretching samples the image's edge pixels: a stretched image keeps its
        // own edges (GDI+'s clamp would blend in the border colour), a tiled one
        // wraps around.
        wrap.SetWrapMode(m_style == 5 ? WrapModeTileFlipXY : WrapModeTile, Color(0xFF000000));
        if (!m_margins[0] && !m_margins[1] && !m_margins[2] && !m_margins[3])
            og.DrawImage(m_image, Rect(0, 0, w, h), 0, 0, iw - 1, ih, UnitPixel, &wrap);
        else
            DrawNinePart(og, *m_image, &wrap, m_margins[0], m_margins[1], m_margins[2], m_margins[3], iw, ih,
                         RECT{0, 0, w, h});
    }
    int tw = target.right - target.left, th = target.bottom - target.top;
    g.DrawImage(&off, Rect(target.left, target.top, tw, th), target.left - skinRect.left, target.top - skinRect.top, tw,
                th, UnitPixel, &attr);
    return S_OK;
}

void CBitmapFill::Read(const CBitmapFill& base, FillPtr& record, const SkinNode& e, int style,
                       const std::string& imageFolder)
{
    std::string path = e.AttrOr("fillImage", base.m_path);
    bool mirror = ReadBoolAttribute(e, "mirror", base.m_mirror != 0);
    RECT def = {base.m_margins[0], base.m_margins[1], base.m_margins[2], base.m_margins[3]};
    RECT m = ReadRectAttribute(e, "sizingMargins", def);
    signed char sm[4] = {static_cast<signed char>(m.left), static_cast<signed char>(m.top),
                         static_cast<signed char>(m.right), static_cast<signed char>(m.bottom)};
    if (style == base.m_style && path == base.m_path && mirror == (base.m_mirror != 0) &&
        std::equal(sm, sm + 4, base.m_margins))
        return;
    if (!imageFolder.empty() && !path.empty() && !IsAbsolutePath(path)) path = pathAddBackslash(imageFolder) + path;
    record = std::make_shared<CBitmapFill>(style, path, mirror, m.left, m.top, m.right, m.bottom);
}

void ReadFill(const FillPtr& base, const SkinNode& e, FillPtr& record, const std::string& imageFolder)
{
    int baseStyle = base ? base->GetFillStyle() : 0;
    int style = ReadEnumAttribute(e, "fillStyle", kFillStyleWords, baseStyle);
    if (style < 0) return;
    if (style <= 2) {
        auto* b = dynamic_cast<CBrushFill*>(base.get());
        CBrushFill defaults;
        CBrushFill::Read(b ? *b : defaults, style, record, e);
    } else if (style <= 6) {
        auto* b = dynamic_cast<CBitmapFill*>(base.get());
        CBitmapFill defaults;
        CBitmapFill::Read(b ? *b : defaults, record, e, style, imageFolder);
    }
}

}  // namespace skin
