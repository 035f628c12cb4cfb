#pragma once
// The class icon a group draws in a child's caption strip.
#include <windows.h>
#include <pelmora.h>
#include "PanelWrapper.h"
#include "SkinPtr.h"

class CPanelsManager;

// Whether captions show class icons (the PANEL_ICONS setting).
bool ArePanelIconsEnabled(IGlobalSettings* settings);
// The icon of the wrapper's class (the caller destroys it), or null.
HICON GetPanelIcon(CPanelsManager* manager, const CPanelWrapper& wrapper);
// Where the icon goes in a caption rectangle (see tilelayout::IconRect).
RECT GetPanelIconRect(const RECT& caption, CPanelsManager* manager, const pm::CSkinManagerPtr& skins,
                      bool* rightAligned);
// Draws the icon with an opacity in percent (-1: the skin's "transparency").
RECT DrawPanelIcon(int alpha, CPanelsManager* manager, const pm::CSkinManagerPtr& skins, IGraphics* graphics,
                   const CPanelWrapper& wrapper, const RECT& caption, bool* rightAligned);
bool HitTestPanelIcon(const RECT& caption, CPanelsManager* manager, const pm::CSkinManagerPtr& skins, POINT point);
