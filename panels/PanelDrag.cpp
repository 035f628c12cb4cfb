/*
 * Carries a panel through drag and drop as XML text, and draws the marker that shows where it
 * would land. On the source side PanelDragText saves the panel under a root with this process's
 * token, and CreatePanelDragData puts the text into a global block. On the target side
 * HasPanelDragData tests for the format, ReadPanelDragData copies the text out, and
 * ParsePanelDragText accepts it only with the same token. CDragIndicator paints straight onto the
 * screen and keeps the covered pixels to put them back.
 */
#include "PanelDrag.h"
#include <pmutils/Log.h>
#include <cstring>
#include "XmlNode.h"

CLIPFORMAT GetPanelClipboardFormat()
{
    // Registering the same name gives the same number in every process of the session, so the
    // format alone does not tell which process the data came from.
    static CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("DragPelmoraPanel"));
    return format;
}

const std::string& PanelDragToken()
{
    // Made on first use and then fixed until the process ends. The text is at most 32 hex digits,
    // a dash, 10 digits and the terminator: 44 of the 64 bytes.
    static const std::string token = [] {
        GUID guid = {};
        CoCreateGuid(&guid);
        char text[64];
        wsprintfA(text, "%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x-%lu", guid.Data1, guid.Data2, guid.Data3,
                  guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                  guid.Data4[6], guid.Data4[7], GetCurrentProcessId());
        return std::string(text);
    }();
    return token;
}

std::string PanelDragText(CPanelWrapper& wrapper)
{
    CXMLElementPtr root = std::make_shared<CXMLElement>(std::string("root"), 1);
    root->push_attr(std::string("token"), PanelDragToken());
    pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(root);
    if (!builder)
        return std::string();
    wrapper.Save(builder.get(), builder.get(), false);
    return root->SaveToString(2);
}

// The block includes the terminating zero, so "abc" takes 4 bytes. The caller owns the returned
// block.
HGLOBAL TextToGlobal(const std::string& text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, text.size() + 1);
    if (!block)
        return nullptr;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    memcpy(p, text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

HGLOBAL CreatePanelDragData(CPanelWrapper& wrapper)
{
    const std::string text = PanelDragText(wrapper);
    return text.empty() ? nullptr : TextToGlobal(text);
}

namespace {

FORMATETC PanelFormat()
{
    FORMATETC f = {GetPanelClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return f;
}

}  // namespace

// Asks only about the format, without fetching data; the token is not checked until
// ParsePanelDragText.
bool HasPanelDragData(IDataObject* data)
{
    if (!data)
        return false;
    FORMATETC f = PanelFormat();
    return data->QueryGetData(&f) == S_OK;
}

std::string GlobalToText(HGLOBAL block)
{
    if (!block)
        return std::string();
    const SIZE_T size = GlobalSize(block);
    const char* p = static_cast<const char*>(GlobalLock(block));
    if (!p)
        return std::string();
    // GlobalSize may exceed the size asked for, so the text ends at the first zero: "abc" in a
    // 16-byte block gives 3 characters. Without a zero the whole block is taken.
    const char* end = static_cast<const char*>(memchr(p, 0, size));
    std::string text(p, end ? end - p : size);
    GlobalUnlock(block);
    return text;
}

bool ReadPanelDragData(IDataObject* data, std::string& text)
{
    if (!data)
        return false;
    FORMATETC f = PanelFormat();
    STGMEDIUM medium = {};
    if (FAILED(data->GetData(&f, &medium)))
        return false;
    bool ok = false;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        text = GlobalToText(medium.hGlobal);
        ok = true;
    }
    // Needed after every successful GetData, also for an unexpected medium; the text has been
    // copied by then.
    ReleaseStgMedium(&medium);
    return ok;
}

IXmlElementPtr ParsePanelDragText(const std::string& text, CXMLFile& document)
{
    int status = 0;
    std::string error;
    if (text.empty() || !document.LoadText(text, status, error)) {
        PMLOG << "Dropped panel refused: its data cannot be read " << error << std::endl;
        return IXmlElementPtr();
    }
    IXmlElementPtr root = document.getRoot();
    // Another running instance has another token, so its panels are refused here.
    if (!root || root->getNameA() != "root" || root->getAttrDefA("token", "") != PanelDragToken()) {
        PMLOG << "Dropped panel refused: the data does not come from this program" << std::endl;
        return IXmlElementPtr();
    }
    return root->getXPathA("panel");
}

namespace {
// Holds the last window set; nothing in this code resets it when a drag ends.
HWND g_draggedWindow = nullptr;
}

HWND DraggedPanelWindow()
{
    return g_draggedWindow;
}

void SetDraggedPanelWindow(HWND window)
{
    g_draggedWindow = window;
}

// ---------------------------------------------------------------- drop marker

std::shared_ptr<CDragIndicator> CDragIndicator::Create(int windowWidth)
{
    std::shared_ptr<CDragIndicator> marker(new CDragIndicator());
    HINSTANCE module = GetModuleHandleA(nullptr);
    marker->m_mask = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(228), IMAGE_BITMAP, 0, 0, 0));
    marker->m_image = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(229), IMAGE_BITMAP, 0, 0, 0));
    // Adds 13 pixels on each side for the arrowheads: a 200-pixel window gives 226.
    marker->m_width = windowWidth + 26;
    HDC screen = GetDC(nullptr);
    marker->m_background = CreateCompatibleBitmap(screen, marker->m_width, 11);
    ReleaseDC(nullptr, screen);
    return marker;
}

CDragIndicator::~CDragIndicator()
{
    if (m_mask)
        DeleteObject(m_mask);
    if (m_image)
        DeleteObject(m_image);
    if (m_background)
        DeleteObject(m_background);
}

void CDragIndicator::Draw(HWND window, int y)
{
    m_position = y;
    // Client position to screen position, 13 pixels left of the window's edge.
    POINT at = {-13, y};
    MapWindowPoints(window, nullptr, &at, 1);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, m_background);
    // The pixels must be saved before anything is painted. For a marker at screen row 50 these are
    // rows 45 to 55, and the line covers 49 to 51.
    BitBlt(memory, 0, 0, m_width, 11, screen, at.x, at.y - 5, SRCCOPY);
    SelectObject(memory, old);
    PatBlt(screen, at.x + 13, at.y - 1, m_width - 26, 3, DSTINVERT);
    if (m_mask && m_image) {
        // At each end the mask is ANDed to clear the arrowhead's shape, then the image is ORed
        // into it. At width 226 the right one starts at offset 214, just past the line's 13 to
        // 212.
        old = SelectObject(memory, m_mask);
        BitBlt(screen, at.x, at.y - 5, 12, 11, memory, 28, 15, SRCAND);
        BitBlt(screen, at.x + m_width - 12, at.y - 5, 12, 11, memory, 3, 15, SRCAND);
        SelectObject(memory, m_image);
        BitBlt(screen, at.x, at.y - 5, 12, 11, memory, 28, 15, SRCPAINT);
        BitBlt(screen, at.x + m_width - 12, at.y - 5, 12, 11, memory, 3, 15, SRCPAINT);
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

void CDragIndicator::Erase(HWND window)
{
    // -1 stands for "nothing drawn", so a second Erase does nothing.
    if (m_position == -1)
        return;
    // The place is worked out anew, so the window must be the one given to Draw and must not have
    // moved since.
    POINT at = {-13, m_position};
    MapWindowPoints(window, nullptr, &at, 1);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, m_background);
    BitBlt(screen, at.x, at.y - 5, m_width, 11, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    m_position = -1;
}

void CDragIndicator::MoveTo(HWND window, int y)
{
    if (y == m_position)
        return;
    // Erasing comes first; otherwise Draw could save parts of the old marker as background.
    Erase(window);
    Draw(window, y);
}
