#pragma once
// The plug-ins as the plug-ins dialog and the About page see them: a record per
// plug-in found, and a switch that enables or disables one for the next start
// (nothing is loaded or unloaded while the program runs).
#include <cstddef>
#include <string>

struct CPluginRecord {
    std::string name;
    std::string description;
    std::string author;
    std::string email;     // the author's address, may be empty
    std::string homePage;
    std::string path;      // the descriptor file
    bool enabled = true;
};

class CPluginList {
public:
    virtual size_t Count() const = 0;
    virtual CPluginRecord Get(size_t index) const = 0;
    // Takes effect at the next start: a disabled plug-in is skipped then.
    virtual void SetEnabled(size_t index, bool enabled) = 0;

protected:
    ~CPluginList() {}
};
