#pragma once
// Helpers of the skin tests: GDI+ memory bitmaps, a graphics object and global
// settings stand-ins, PNG files.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <pelmora.h>
#include <string>

namespace skintest {

// A 32-bit memory bitmap with a GDI+ graphics on it, cleared to a colour.
struct Canvas {
    Canvas(int w, int h, DWORD clear = 0xFF123456);
    ~Canvas();
    DWORD Pixel(int x, int y);  // ARGB
    Gdiplus::Bitmap bitmap;
    Gdiplus::Graphics* g;
    IGraphics* graphics;  // over g
};

// An IGraphics over an existing GDI+ graphics (one reference for the caller).
IGraphics* MakeGraphics(Gdiplus::Graphics* g);

// Global settings answering one value for UNDOCKED_TEXT_COLOR (-1: not set).
IGlobalSettings* MakeSettings(int undockedTextColor);

// A panel parent that counts DrawBackground calls.
struct ParentProbe;
IUnknown* MakePanelParent(int* drawCalls);
// A plain COM object that is no panel parent.
IUnknown* MakePlainObject();

bool SavePng(Gdiplus::Bitmap& bitmap, const std::string& path);
// A solid image of w x h in one colour, saved as PNG.
bool WriteSolidPng(const std::string& path, int w, int h, DWORD argb);
// A 30 x 30 image: a 10-pixel frame in one colour around a centre in another, as PNG.
bool WriteFramedPng(const std::string& path, DWORD frame, DWORD centre);

}  // namespace skintest
