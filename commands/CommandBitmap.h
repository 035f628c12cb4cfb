#pragma once
// Image strips of the commands: bitmap resources whose standard greys, black and
// white take the current system colours before they join the image list.
#include <windows.h>
#include <string>

// Splits "module,id" at its last comma. False when the text holds no comma.
bool SplitImageReference(const std::string& reference, std::string& module, int& resourceId);

// "r,g,b" in decimal to a COLORREF; black when the text is not three numbers.
COLORREF ParseColor(const std::string& text);
// A COLORREF as "r,g,b".
std::string FormatColor(COLORREF color);

// A screen-compatible bitmap from a packed device-independent bitmap of `size`
// bytes; null when the data is not a bitmap this loader can read in full.
// Palette entries (and, for bitmaps without a palette, pixels) of black, dark
// grey, light grey and white become the button text, shadow, face and
// highlight colours.
HBITMAP MapBitmapSysColors(const void* packed, size_t size);

// The bitmap resource `id` of a module, with the system colours mapped.
HBITMAP LoadSysColorBitmap(HMODULE module, int id);

// The strip named by a document: an empty module text is the program itself, a
// relative one is found beside the document's file.
HBITMAP LoadCommandBitmap(const std::string& module, int id, const std::string& documentPath);
