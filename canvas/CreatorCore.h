#pragma once
// What the controls creator and the layouts creator share: the table of the
// classes a creator makes, registered with the host's control factory at
// start and taken back at shut-down, and the guarded run of one creation
// function (an exception thrown while a description is read is logged and
// makes nothing).
#include <windows.h>
#include <comkit/comkit.h>
#include <pelmora.h>
#include <pmutils/Log.h>
#include <exception>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace qv {

// The part of a creator's private part that both creators have: the host's
// services and the class table. Fn: the creator's own creation function (a
// pointer to member).
template <class Fn>
struct CreatorCore {
    typedef std::pair<const std::string*, Fn> Row;

    // Keeps the services, registers every class of the rows, in their order,
    // with the factory for the creator, and keeps its function; without a
    // factory the classes are only kept.
    void Start(IGlobalSettings* globalSettings, ISkinManager* skinManager, IControlFactory* controlFactory,
               IControlCreator* creator, std::initializer_list<Row> rows)
    {
        settings = globalSettings;
        skins = skinManager;
        factory = controlFactory;
        for (const Row& row : rows) {
            if (factory) factory->RegisterCreator(comkit::Bstr(*row.first).Get(), creator);
            classes[*row.first] = row.second;
        }
    }
    // Takes every class back from the factory.
    void Stop()
    {
        if (factory)
            for (const auto& c : classes) factory->UnregisterCreator(comkit::Bstr(c.first).Get());
    }
    // The creation function of a class; null when the creator does not make it.
    Fn Find(const std::string& name) const
    {
        auto it = classes.find(name);
        return it == classes.end() ? nullptr : it->second;
    }

    comkit::ComPtr<IGlobalSettings> settings;
    comkit::ComPtr<ISkinManager> skins;
    comkit::ComPtr<IControlFactory> factory;
    std::map<std::string, Fn> classes;
};

// Runs make() for a control of the class; what it throws is logged and
// answers no control.
template <class Make>
comkit::ComPtr<IControl> GuardedCreate(const std::string& name, Make make)
{
    try {
        return make();
    } catch (const std::exception& e) {
        PMLOG << "Cannot create " << name << ": " << e.what() << std::endl;
    } catch (...) {
        PMLOG << "Cannot create " << name << ": unexpected error" << std::endl;
    }
    return nullptr;
}

}  // namespace qv
