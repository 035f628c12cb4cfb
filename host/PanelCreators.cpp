/*
 * Describes the built-in panel classes and creates their panels. Each record holds the texts and
 * icon indexes for registration, and its CreatePanel passes the call on to the creation function
 * of its panel. CreateBuiltInPanelCreators hands the records to the caller, who owns them.
 */
#include "PanelCreators.h"
#include <pmutils/Log.h>
#include "PerformancePanel.h"
#include "StackPanel.h"
#include "TilePanel.h"

CPanelCreator::CPanelCreator(const char* className_, const char* captionKey_, const char* descriptionKey_,
                             int icon_, const char* categoryKey_, int categoryIcon_)
    : className(className_),
      captionKey(captionKey_),
      descriptionKey(descriptionKey_),
      icon(icon_),
      categoryKey(categoryKey_),
      categoryIcon(categoryIcon_)
{
}

std::string CPanelCreator::IconText(int index)
{
    // Index 6 gives ",254,6".
    return ",254," + std::to_string(index);
}

namespace {

// The container panels this build lacks: their creation fails and says so in
// the log.
HRESULT Unavailable(const std::string& className, IPanel** panel)
{
    if (!panel) return E_POINTER;
    *panel = nullptr;
    PMLOG << "The built-in panel class " << className << " is not available" << std::endl;
    return E_FAIL;
}

}  // namespace

// The first number is the class's own icon, the second that of its category. Stack and tile share
// "groups_cat" and its icon 0.
creator_CStackPanel::creator_CStackPanel() : CPanelCreator("stack", "stack", "stack_desc", 0, "groups_cat", 0) {}

HRESULT creator_CStackPanel::CreatePanel(IPanel** panel)
{
    return CreateStackPanel(panel);
}

creator_CTilePanel::creator_CTilePanel() : CPanelCreator("tile", "tile", "tile_desc", 1, "groups_cat", 0) {}

HRESULT creator_CTilePanel::CreatePanel(IPanel** panel)
{
    return CreateTilePanel(panel);
}

creator_CPerformancePanel::creator_CPerformancePanel()
    : CPanelCreator("perfmon", "perfmon", "perfmon_desc", 6, "system_cat", 4)
{
}

HRESULT creator_CPerformancePanel::CreatePanel(IPanel** panel)
{
    return CreatePerformancePanel(panel);
}

CPanelCreators CreateBuiltInPanelCreators()
{
    CPanelCreators creators;
    // The vector's unique_ptr takes each record over and deletes it through the virtual destructor
    // of CPanelCreator.
    creators.emplace_back(new creator_CStackPanel());
    creators.emplace_back(new creator_CTilePanel());
    creators.emplace_back(new creator_CPerformancePanel());
    return creators;
}
