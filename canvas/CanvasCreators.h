#pragma once
// The pair of creators that lets the host's control factory build canvases:
// the skinned controls and the layouts. Started once the host object exists,
// before any panel, and stopped after the panels are gone.
#include <comkit/comkit.h>
#include <pelmora.h>
#include "CommonControlsCreator.h"
#include "CommonLayoutsCreator.h"

namespace qv {

class CCanvasCreators {
public:
    ~CCanvasCreators() { Stop(); }
    // Registers both creators with the host's control factory, with the
    // host's settings, skin manager and translator. False when the host
    // answers no control factory or a creator cannot be made.
    bool Start(IPelmora* host);
    // Takes the classes back from the factory and releases both creators
    // (the controls creator first).
    void Stop();

private:
    comkit::ComPtr<comkit::Object<CCommonControlsCreator>> m_controls;
    comkit::ComPtr<comkit::Object<CCommonLayoutsCreator>> m_layouts;
};

}  // namespace qv
