/*
 * Turns an icon reference into a GDI image: the text is parsed, the module it names is mapped, and
 * the resource is loaded at 16 x 16 or cut out of a strip. Both loaders check the parsed kind
 * first, so a reference of the other form gives null before a file is opened. The module is held
 * just for the length of the call, while the image returned is an object of its own.
 */
#include "PanelIcons.h"
#include <pmutils/Texts.h>

namespace panelicons {

Spec ParseSpec(const std::string& text)
{
    Spec s;
    std::vector<std::string> parts = split(text, ',');
    // A wrong number of parts leaves kind at kNone, which both loaders reject. "a.dll,7,2" gives
    // kBitmap, index 7, cell 2.
    if (parts.size() != 2 && parts.size() != 3) return s;
    s.kind = parts.size() == 2 ? kIcon : kBitmap;
    s.file = parts[0];
    s.index = cpp::atoi(parts[1]);
    if (parts.size() == 3) s.cell = cpp::atoi(parts[2]);
    return s;
}

}  // namespace panelicons

namespace {

// The module that holds the resources: the program, or the file mapped as
// data (never run).
class ResourceModule {
public:
    explicit ResourceModule(const std::string& file)
    {
        if (file.empty()) {
            m_module = GetModuleHandleA(nullptr);
        } else {
            m_module = LoadLibraryExA(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            m_owned = m_module != nullptr;
        }
    }
    ~ResourceModule()
    {
        // GetModuleHandleA adds no reference, so the program's own handle must not be freed.
        if (m_owned) FreeLibrary(m_module);
    }
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module = nullptr;
    bool m_owned = false;
};

}  // namespace

HICON LoadIconFromSpec(const std::string& spec)
{
    panelicons::Spec s = panelicons::ParseSpec(spec);
    if (s.kind != panelicons::kIcon) return nullptr;
    ResourceModule module(s.file);
    if (!module.get()) return nullptr;
    return static_cast<HICON>(LoadImageA(module.get(), MAKEINTRESOURCEA(s.index), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
}

HBITMAP ExtractBitmapCell(HBITMAP strip, int cell)
{
    if (!strip) return nullptr;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and a bitmap
    // compatible with it would lose the colours.
    HBITMAP result = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ oldFrom = SelectObject(from, strip);
    HGDIOBJ oldTo = SelectObject(to, result);
    BitBlt(to, 0, 0, 16, 16, from, 16 * cell, 0, SRCCOPY);
    // A bitmap must leave its DC before it can be deleted or selected elsewhere.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    return result;
}

HBITMAP LoadBitmapFromSpec(const std::string& spec)
{
    panelicons::Spec s = panelicons::ParseSpec(spec);
    if (s.kind != panelicons::kBitmap) return nullptr;
    ResourceModule module(s.file);
    if (!module.get()) return nullptr;
    HBITMAP strip =
        static_cast<HBITMAP>(LoadImageA(module.get(), MAKEINTRESOURCEA(s.index), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!strip) return nullptr;
    // The width decides whether the cell exists: cell 2 covers x = 32 to 47, so the strip must be
    // at least 48 wide.
    BITMAP info = {};
    GetObjectA(strip, sizeof info, &info);
    HBITMAP cell = nullptr;
    // A cell beyond the strip's right edge gives no image.
    if (s.cell >= 0 && 16 * s.cell + 16 <= info.bmWidth) cell = ExtractBitmapCell(strip, s.cell);
    DeleteObject(strip);
    return cell;
}
