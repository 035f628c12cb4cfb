#pragma once
// Skin elements handed out by the skin manager: CSkinElementImpl (one item in
// one state, read-only) and CSkinCreateImpl (an editable copy for Insert).
#include "SkinStore.h"
#include <pelmora.h>

namespace skin {

// Everything an element is made of; the parts are shared with the skin entry.
struct ElementData {
    IGlobalSettings* settings = nullptr;  // a reference is held by the element
    std::string imageFolder;
    MetricsPtr metrics;
    Gdiplus::Graphics* measure = nullptr;  // the manager's measuring graphics
    std::shared_ptr<void> measureOwner;    // keeps the measuring graphics alive
    ChosenParts parts;
    bool defined = false;
    bool undocked = false;
};

// A new CSkinElementImpl answered as ISkinElement (null when it cannot be made).
HRESULT CreateSkinElement(const ElementData& data, ISkinElement** out);

// A new CSkinCreateImpl over private copies of the parts (fill cloned, text and
// outline copied). imageFolder is the folder of the skin the parts came from.
HRESULT CreateEditableElement(const ChosenParts& parts, const std::string& imageFolder, ISkinElementCreate** out);

// Parts rebuilt from any ISkinElement (for Insert): outline and text from the
// getters (no shadows), fill by fill style (none for a negative or unknown style).
AppearanceRecord RebuildParts(ISkinElement* element);

}  // namespace skin
