/*
 * Builds the surroundings a performance panel test runs in: the constructor puts the plug-in and
 * its descriptor in place, starts the host on the edited configuration and then creates an owner
 * window. Make puts a panel into that window and keeps its wrapper, which Save later writes out,
 * so Make must have succeeded before Save. Marks reads back what the plug-in recorded, and the
 * free functions turn window positions into text that tests can compare.
 */
#include "perfmon_support.h"
#include <gtest/gtest.h>
#include <sstream>
#include "SkinsManager.h"
#include "XmlNode.h"
#include "pmtest.h"

namespace perftest {

Rig::Rig(const std::string& name, const std::string& classes, const std::string& builtInTickets) : SkinnedHost(name)
{
    settings->ints[SCREEN_EDGE] = 1;

    dll = folders.Plugin("install\\plugins", "tickets.dll");
    folders.Descriptor("install\\plugins", "tickets",
                       "<plugin compatible='75' path='tickets.dll' register='" + classes + "'/>");
    DeleteFileA((folders.config + "\\pelmora.crash").c_str());
    // The shipped configuration describes the built-in classes and their defaults.
    std::string config = pmtest::ReadText(pmtest::InstallDir() + "\\pelmora.xml");
    const size_t tickets = config.find("<tickets/>");
    EXPECT_NE(std::string::npos, tickets) << "the shipped configuration names no built-in tickets";
    // The 10 is the length of "<tickets/>", so exactly that element is swapped; an empty argument
    // leaves the shipped one.
    if (!builtInTickets.empty() && tickets != std::string::npos)
        config.replace(tickets, 10, builtInTickets);
    Start(config);
    owner = CreateWindowExA(0, pmtest::RegisterWindowClass("PerfTestOwner"), "tickets",
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 266, 300, nullptr, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
    // The client area becomes 250 x 200 whatever the frame measures; the expected places in the
    // tests rest on that width.
    RECT r = {0, 0, 250, 200};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(owner, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

Rig::~Rig()
{
    // The panel lives in the owner window, so its wrapper is let go before that window is
    // destroyed.
    wrapper.reset();
    if (owner)
        DestroyWindow(owner);
}

CPerformancePanel* Rig::Make(const std::string& panelXml, IPanelParent* parent)
{
    CXMLFile doc;
    int status = 0;
    std::string error;
    pm::CXmlNodePtr node;
    // Text that does not parse leaves the node null, just as empty text does, so a typing error in
    // a test's XML yields a new panel.
    if (!panelXml.empty() && doc.LoadText(panelXml, status, error))
        node = CreateXmlNodePtr(doc.getRoot());
    wrapper = manager->CreatePanelEx(owner, pelmora(), parent ? parent : hostParent(), "perfmon", nullptr, node.get());
    if (!wrapper)
        return nullptr;
    panel = static_cast<CPerformancePanel*>(wrapper->GetPanel());
    RECT client;
    GetClientRect(owner, &client);
    wrapper->SetWindowPos(0, 0, client.right, client.bottom, true);
    return panel;
}

CXMLElementPtr Rig::Save(bool flag)
{
    CXMLElementPtr root = std::make_shared<CXMLElement>(std::string("root"), 1);
    pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(root);
    wrapper->Save(builder.get(), builder.get(), flag);
    return root->getChildCount() ? root->getElem(0) : CXMLElementPtr();
}

std::vector<std::string> Rig::Marks(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& m : paneltest::Marks(dll))
        if (m.compare(0, prefix.size(), prefix) == 0)
            out.push_back(m);
    return out;
}

RECT PlaceOf(HWND window)
{
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    // A null source means screen coordinates, and the count of 2 converts the rectangle as its two
    // corner points.
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string RectText(const RECT& r)
{
    std::ostringstream s;
    s << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    return s.str();
}

}  // namespace perftest
