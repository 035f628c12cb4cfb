#pragma once
// Icon references of panel classes: "file,index" names an icon resource,
// "file,index,cell" the 16 x 16 cell of a bitmap strip. An empty file is the
// program itself. Named files are mapped as data files only: their code never runs.
#include <windows.h>
#include <string>

namespace panelicons {

enum SpecKind { kNone, kIcon, kBitmap };

struct Spec {
    SpecKind kind = kNone;
    std::string file;
    int index = 0;
    int cell = 0;
};

// Two parts: an icon; three parts: a bitmap cell; anything else: none.
Spec ParseSpec(const std::string& text);

}  // namespace panelicons

// A 16 x 16 icon (the caller destroys it), or null.
HICON LoadIconFromSpec(const std::string& spec);
// A 16 x 16 bitmap holding the cell (the caller deletes it), or null.
HBITMAP LoadBitmapFromSpec(const std::string& spec);
// A new 16 x 16 bitmap with the cell of the strip starting at x = 16 cell.
HBITMAP ExtractBitmapCell(HBITMAP strip, int cell);
