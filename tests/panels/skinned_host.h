#pragma once
// The host the panel window tests share: fake global settings and translator,
// the staged blue skin, a panels manager over scratch folders and the host
// object over them, started on a configuration of the test's own.
#include <windows.h>
#include <pelmora.h>
#include <comkit/comkit.h>
#include <memory>
#include <string>
#include "panels_support.h"
#include "pmcomfakes.h"

namespace paneltest {

struct SkinnedHost {
    // name: the scratch folders' name (its "-user" and "-host" folders too).
    explicit SkinnedHost(const std::string& name);
    ~SkinnedHost();
    // Makes the manager and the host, writes the configuration text as the
    // installation's pelmora.xml and loads the installed plug-ins with it.
    // The test's plug-ins and settings are in place by then.
    void Start(const std::string& config);

    BoxRecorder boxes;
    Folders folders;
    comkit::ComPtr<comkit::Object<FakeTranslator>> translator;
    comkit::ComPtr<comkit::Object<::FakeSettings>> settings;
    ISkinManager* skins = nullptr;
    comkit::Object<CMainWnd>* host = nullptr;
    std::shared_ptr<CPanelsManager> manager;

private:
    std::string m_name;
};

}  // namespace paneltest
