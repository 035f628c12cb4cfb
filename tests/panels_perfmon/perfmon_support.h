#pragma once
// Support of the performance panel tests: a host with the blue skin and the
// shipped configuration (its "perfmon" defaults), the panels test plug-in
// registering ticket classes, and performance panels made through the panels
// manager over a saved element.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <functional>
#include <memory>
#include <string>
#include "PerformancePanel.h"
#include "skinned_host.h"
#include "pmtest_user.h"

namespace perftest {

struct Rig : paneltest::SkinnedHost {
    // classes: the ticket classes the test plug-in registers ("a;b");
    // builtInTickets: the configuration's "tickets" element in place of the shipped one.
    Rig(const std::string& name, const std::string& classes, const std::string& builtInTickets = std::string());
    ~Rig();
    // A performance panel created through the manager from a saved "panel"
    // element (empty: a new one), in the owner window; null on failure.
    CPerformancePanel* Make(const std::string& panelXml, IPanelParent* parent = nullptr);
    // The saved "panel" element of the wrapper.
    CXMLElementPtr Save(bool flag = false);
    // The marks the test plug-in wrote, and those starting with the prefix.
    std::vector<std::string> Marks(const std::string& prefix = std::string()) const;

    std::string dll;
    IPelmora* pelmora() const { return static_cast<IPelmora*>(host); }
    IPanelParent* hostParent() const { return static_cast<IPanelParent*>(host); }
    HWND owner = nullptr;
    CPanelWrapperPtr wrapper;
    CPerformancePanel* panel = nullptr;
};

// Where a window lies in its parent's client coordinates.
RECT PlaceOf(HWND window);
std::string RectText(const RECT& r);

}  // namespace perftest
