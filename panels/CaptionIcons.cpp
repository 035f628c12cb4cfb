/*
 * Finds, places and draws the icon of a panel's class in its caption. GetPanelIconRect serves both
 * drawing and hit testing, so the area that reacts to the mouse starts where the icon is drawn.
 * Image list and skin are optional, with fallbacks for size, margins and opacity.
 */
#include "CaptionIcons.h"
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include "GraphicsPtr.h"
#include "PanelsManager.h"
#include "ServicePtr.h"
#include "TileLayout.h"

bool ArePanelIconsEnabled(IGlobalSettings* settings)
{
    INT value = 0;
    return settings && SUCCEEDED(settings->GetInt(PANEL_ICONS, &value)) && value != 0;
}

HICON GetPanelIcon(CPanelsManager* manager, const CPanelWrapper& wrapper)
{
    if (!manager)
        return nullptr;
    std::shared_ptr<CCreator> record = manager->FindClass(wrapper.GetClass());
    // A negative index stands for a class without an icon.
    if (!record || record->icon < 0 || !manager->GetImageList())
        return nullptr;
    // ImageList_GetIcon makes a new icon at each call, so whoever receives it has to destroy it,
    // as DrawPanelIcon does.
    return ImageList_GetIcon(manager->GetImageList(), record->icon, 0);
}

RECT GetPanelIconRect(const RECT& caption, CPanelsManager* manager, const pm::CSkinManagerPtr& skins,
                      bool* rightAligned)
{
    int cx = 16, cy = 16;
    if (manager && manager->GetImageList())
        ImageList_GetIconSize(manager->GetImageList(), &cx, &cy);
    pm::CSkinElementPtr element = skins ? skins.Get(seCaptionIcon, Normal) : pm::CSkinElementPtr();
    const int top = element ? element.GetMetrics("topMargin") : 0;
    const int right = element ? element.GetMetrics("rightMargin") : 0;
    return tilelayout::IconRect(caption, cx, cy, top, right, rightAligned);
}

RECT DrawPanelIcon(int alpha, CPanelsManager* manager, const pm::CSkinManagerPtr& skins, IGraphics* graphics,
                   const CPanelWrapper& wrapper, const RECT& caption, bool* rightAligned)
{
    const RECT rect = GetPanelIconRect(caption, manager, skins, rightAligned);
    HICON icon = GetPanelIcon(manager, wrapper);
    Gdiplus::Graphics* g = pm::GetGdiGraphics(graphics);
    // The rectangle is returned without an icon too, so a caller that lays out text beside it
    // still gets a usable place.
    if (!icon)
        return rect;
    if (g) {
        if (alpha == -1) {
            pm::CSkinElementPtr element = skins ? skins.Get(seCaptionIcon, Normal) : pm::CSkinElementPtr();
            alpha = element ? element.GetMetrics("transparency") : 100;
        }
        Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromHICON(icon);
        if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok) {
            // The fourth diagonal value scales the alpha channel: an opacity of 60 gives 0.6,
            // while the colours stay as they are.
            Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0},
                                            {0, 0, 0, alpha * 0.01f, 0}, {0, 0, 0, 0, 1}}};
            Gdiplus::ImageAttributes attributes;
            attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
            const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
            g->DrawImage(bitmap, Gdiplus::Rect(rect.left, rect.top, w, h), 0, 0, w, h, Gdiplus::UnitPixel,
                         &attributes);
        }
        delete bitmap;
    }
    DestroyIcon(icon);
    return rect;
}

bool HitTestPanelIcon(const RECT& caption, CPanelsManager* manager, const pm::CSkinManagerPtr& skins, POINT point)
{
    const RECT rect = GetPanelIconRect(caption, manager, skins, nullptr);
    // PtInRect leaves out the right and bottom edges: an icon 16 pixels wide at x 10 is hit from
    // 10 to 25.
    return PtInRect(&rect, point) != FALSE;
}
