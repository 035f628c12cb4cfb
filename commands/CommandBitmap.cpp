/*
 * Turns bitmap resources into screen-compatible bitmaps whose standard colours follow the user's
 * system colours, and converts the text forms of image references and colours. LoadCommandBitmap
 * finds the module, LoadSysColorBitmap fetches the resource's bytes from it, and
 * MapBitmapSysColors checks, recolours and draws them. Failures along this path come back as a
 * null bitmap. A bitmap that is returned belongs to the caller, who frees it with DeleteObject.
 */
#include "CommandBitmap.h"
#include <pmutils/Texts.h>
#include <regex>
#include <shlwapi.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

bool SplitImageReference(const std::string& reference, std::string& module, int& resourceId)
{
    // The first group is greedy, so "a,b,12" gives module "a,b" and id 12. ",12" gives an empty
    // module, which LoadCommandBitmap takes as the program itself. Without a match the outputs
    // stay untouched.
    static const std::regex pattern("(.*),(.*)");
    std::smatch m;
    if (!std::regex_match(reference, m, pattern))
        return false;
    module = m[1].str();
    resourceId = atoi(m[2].str().c_str());
    return true;
}

COLORREF ParseColor(const std::string& text)
{
    const std::vector<std::string> parts = split(text, ',');
    if (parts.size() != 3)
        return RGB(0, 0, 0);
    // Only the low 8 bits of a part are kept, so 300 becomes 44. A part that is not a number
    // counts as 0.
    return RGB(atoi(parts[0].c_str()) & 0xFF, atoi(parts[1].c_str()) & 0xFF, atoi(parts[2].c_str()) & 0xFF);
}

std::string FormatColor(COLORREF color)
{
    return std::to_string(GetRValue(color)) + "," + std::to_string(GetGValue(color)) + "," +
           std::to_string(GetBValue(color));
}

namespace {

struct SysColorRow {
    BYTE r, g, b;
    int sysColor;
};
const SysColorRow kSysColors[] = {
    {0, 0, 0, COLOR_BTNTEXT},
    {128, 128, 128, COLOR_BTNSHADOW},
    {192, 192, 192, COLOR_BTNFACE},
    {255, 255, 255, COLOR_BTNHIGHLIGHT},
};

// Replaces blue, green, red at p when they are one of the standard colours.
void MapPixel(BYTE* p)
{
    // The bytes are compared in memory order, blue first, which palette entries and 24- or 32-bit
    // pixels share. A fourth byte is left alone.
    for (const SysColorRow& row : kSysColors) {
        if (p[0] == row.b && p[1] == row.g && p[2] == row.r) {
            COLORREF c = GetSysColor(row.sysColor);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
            // Stopping at the first match keeps a replaced colour from being mapped again. If the
            // button text were 128,128,128, going on would turn black into the shadow colour.
            return;
        }
    }
}

}  // namespace

HBITMAP MapBitmapSysColors(const void* packed, size_t size)
{
    if (!packed || size < sizeof(BITMAPINFOHEADER))
        return nullptr;
    BITMAPINFOHEADER header;
    // The header is copied out, so its fields can be read without relying on the alignment of the
    // packed data.
    memcpy(&header, packed, sizeof header);
    const BYTE* bytes = static_cast<const BYTE*>(packed);

    const LONG width = header.biWidth;
    // A negative height marks rows stored from the top down. Sizes need the positive value, while
    // the copied header keeps the sign for drawing.
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    const WORD bits = header.biBitCount;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size || width <= 0 || height <= 0 ||
        width > 0x8000 || height > 0x8000 || header.biPlanes != 1)
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    // Colour masks are accepted only for 16 and 32 bits. Other compressed forms are refused, since
    // the code below expects rows of a fixed length.
    const bool bitfields = header.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32);
    if (header.biCompression != BI_RGB && !bitfields)
        return nullptr;

    // Where the colour table and the pixels lie, from the header's own sizes.
    size_t masks = (bitfields && header.biSize == sizeof(BITMAPINFOHEADER)) ? 3 : 0;
    size_t colours = header.biClrUsed;
    if (bits <= 8) {
        // A count of 0 means a full table: 16 entries at 4 bits, 256 at 8. Larger counts are cut
        // to that, which also keeps them within info.rest.
        size_t full = size_t(1) << bits;
        if (colours == 0 || colours > full)
            colours = full;
    } else if (colours > 256) {
        return nullptr;
    }
    // With a 40-byte header, 8 bits and 256 colours, the table starts at 40 and the pixels at 40 +
    // 256 * 4 = 1064.
    const size_t tableOffset = header.biSize + masks * sizeof(DWORD);
    const size_t pixelOffset = tableOffset + colours * sizeof(RGBQUAD);
    // Rows are padded to whole 4-byte units: 17 pixels at 4 bits are 68 bits, (68 + 31) / 32 = 3
    // units, so 12 bytes.
    const size_t stride = ((size_t(width) * bits + 31) / 32) * 4;
    const size_t pixelBytes = stride * size_t(height);
    // The offset is tested first, so the subtraction in the second test cannot wrap below zero.
    if (pixelOffset > size || pixelBytes > size - pixelOffset)
        return nullptr;

    // The header handed to the drawing call: 40 bytes, the masks, the table.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD rest[256 + 3];
    } info;
    memset(&info, 0, sizeof info);
    info.h = header;
    // Only the first 40 bytes of a longer header are passed on, so the size must say 40 for the
    // masks or table to be found right after them.
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biSizeImage = 0;
    BYTE* table = reinterpret_cast<BYTE*>(info.rest);
    memcpy(table, bytes + header.biSize, masks * sizeof(DWORD));
    // Longer headers carry the three colour masks right after the first 40
    // bytes; the 40-byte header handed on needs them after itself.
    if (bitfields && masks == 0) {
        if (header.biSize < sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD))
            return nullptr;
        memcpy(table, bytes + sizeof(BITMAPINFOHEADER), 3 * sizeof(DWORD));
    }
    RGBQUAD* palette = reinterpret_cast<RGBQUAD*>(table + (bitfields ? 3 : 0) * sizeof(DWORD));
    if (bits <= 8) {
        info.h.biClrUsed = DWORD(colours);
        memcpy(palette, bytes + tableOffset, colours * sizeof(RGBQUAD));
        for (size_t i = 0; i < colours; ++i)
            MapPixel(reinterpret_cast<BYTE*>(&palette[i]));
    } else {
        info.h.biClrUsed = 0;  // the optional table of deep bitmaps is not needed to draw them
    }

    // The pixels are copied because MapPixel writes to them and the caller's data is const.
    std::vector<BYTE> pixels(bytes + pixelOffset, bytes + pixelOffset + pixelBytes);
    // Pixels of 16 bits or with colour masks need not have one byte per colour in this order, so
    // they are drawn unmapped.
    if ((bits == 24 || bits == 32) && !bitfields) {
        const size_t step = bits / 8;
        for (LONG y = 0; y < height; ++y) {
            // Stepping by the stride leaves the padding at the end of a row out of the mapping.
            BYTE* row = pixels.data() + size_t(y) * stride;
            for (LONG x = 0; x < width; ++x)
                MapPixel(row + size_t(x) * step);
        }
    }

    HDC screen = GetDC(nullptr);
    // The bitmap is made for the screen and not for the memory context, because a new memory
    // context would yield a monochrome one.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (bitmap) {
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        int lines = StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, pixels.data(),
                                  reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
        // The bitmap must be out of the context before it can be deleted below or selected
        // elsewhere by the caller.
        SelectObject(dc, old);
        DeleteDC(dc);
        if (lines == 0 || lines == int(GDI_ERROR)) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

HBITMAP LoadSysColorBitmap(HMODULE module, int id)
{
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    if (!resource)
        return nullptr;
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded)
        return nullptr;
    // A bitmap resource is stored without the file header, so its data starts at the
    // BITMAPINFOHEADER that MapBitmapSysColors expects.
    const void* data = LockResource(loaded);
    return MapBitmapSysColors(data, SizeofResource(module, resource));
}

HBITMAP LoadCommandBitmap(const std::string& module, int id, const std::string& documentPath)
{
    if (module.empty())
        return LoadSysColorBitmap(GetModuleHandleA(nullptr), id);
    std::string path = module;
    if (PathIsRelativeA(module.c_str())) {
        char folder[MAX_PATH] = {0};
        // For the document "C:\app\doc.txt" and the module "img\strip.dll", the folder becomes
        // "C:\app" and the combined path "C:\app\img\strip.dll".
        lstrcpynA(folder, documentPath.c_str(), MAX_PATH);
        PathRemoveFileSpecA(folder);
        char combined[MAX_PATH] = {0};
        if (!PathCombineA(combined, folder, module.c_str()))
            return nullptr;
        path = combined;
    }
    // Loading as a data file maps the resources without running the library's startup code.
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library)
        return nullptr;
    HBITMAP bitmap = LoadSysColorBitmap(library, id);
    // The library can go now, because the bitmap is a separate object with its own pixels.
    FreeLibrary(library);
    return bitmap;
}
