#pragma once
// Panels dragged between groups: the "DragPelmoraPanel" transfer format, the
// drag data of one panel (its saved XML), and the marker a group draws where a
// dragged panel would land.
//
// The drag data carries a token of this process. A group accepts only data
// with its own process's token, so no other program can plant a panel class
// and its settings in the bar by dropping made-up data on it.
#include <windows.h>
#include <ole2.h>
#include <pmutils/XML.h>
#include <memory>
#include <string>
#include "PanelWrapper.h"

// The clipboard format "DragPelmoraPanel" (registered on first use).
CLIPFORMAT GetPanelClipboardFormat();
// The token of this process, written as the "token" attribute of the root.
const std::string& PanelDragToken();

// The text of the drag data of a wrapper: "root" (with the token) holding what
// the wrapper saves. Empty when the panel cannot be saved.
std::string PanelDragText(CPanelWrapper& wrapper);
// The text in a movable global block (flags 0x2042); null on failure.
HGLOBAL TextToGlobal(const std::string& text);
// The drag data of a wrapper in a global block, or null.
HGLOBAL CreatePanelDragData(CPanelWrapper& wrapper);

// Whether the data object offers the panel format.
bool HasPanelDragData(IDataObject* data);
// The text of a block, read within its size (a block without terminator ends
// at its size). Empty for a null block.
std::string GlobalToText(HGLOBAL block);
// The panel format's text from the data object; false when it cannot be read.
bool ReadPanelDragData(IDataObject* data, std::string& text);
// The "panel" element of drag data, when the text parses, has the root "root"
// and carries this process's token; else null and the reason in the log.
IXmlElementPtr ParsePanelDragText(const std::string& text, CXMLFile& document);

// The window of the panel being dragged by its caption in this process, null
// when none: a group refuses drops into that panel or its descendants.
HWND DraggedPanelWindow();
void SetDraggedPanelWindow(HWND window);

// The marker drawn while a panel is dragged over a group: a line across the
// window, inverted, with arrows 13 pixels outside either side, drawn straight
// onto the screen and erased by putting back what was under it.
class CDragIndicator {
public:
    static std::shared_ptr<CDragIndicator> Create(int windowWidth);
    ~CDragIndicator();
    CDragIndicator(const CDragIndicator&) = delete;
    CDragIndicator& operator=(const CDragIndicator&) = delete;

    void Draw(HWND window, int y);
    void Erase(HWND window);
    // Erases and draws again only when y changes.
    void MoveTo(HWND window, int y);
    int GetPosition() const { return m_position; }

private:
    CDragIndicator() {}
    HBITMAP m_mask = nullptr;
    HBITMAP m_image = nullptr;
    HBITMAP m_background = nullptr;
    int m_width = 0;
    int m_position = -1;
};
