#pragma once
// The host's built-in panel classes "stack", "tile" and "perfmon": one record
// per class with what the panels manager registers, and the creation of its
// panel object.
#include <windows.h>
#include <pelmora.h>
#include <memory>
#include <string>
#include <vector>

class CPanelCreator {
public:
    CPanelCreator(const char* className, const char* captionKey, const char* descriptionKey, int icon,
                  const char* categoryKey, int categoryIcon);
    virtual ~CPanelCreator() {}

    // A new panel object of the class; its IPanel (one reference) in panel.
    virtual HRESULT CreatePanel(IPanel** panel) = 0;

    // An icon of the executable's bitmap resource 254, named the way the
    // panels manager reads image references: ",254," and the index.
    static std::string IconText(int index);

    std::string className;
    std::string captionKey;
    std::string descriptionKey;
    int icon;
    std::string categoryKey;
    int categoryIcon;
    std::string files;
    std::string canvas;
};

class creator_CStackPanel : public CPanelCreator {
public:
    creator_CStackPanel();
    HRESULT CreatePanel(IPanel** panel) override;
};

class creator_CTilePanel : public CPanelCreator {
public:
    creator_CTilePanel();
    HRESULT CreatePanel(IPanel** panel) override;
};

class creator_CPerformancePanel : public CPanelCreator {
public:
    creator_CPerformancePanel();
    HRESULT CreatePanel(IPanel** panel) override;
};

typedef std::vector<std::unique_ptr<CPanelCreator>> CPanelCreators;

// The three records in the order they are registered and matched: "stack",
// "tile", "perfmon".
CPanelCreators CreateBuiltInPanelCreators();
