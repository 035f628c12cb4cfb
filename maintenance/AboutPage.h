#pragma once
// The About page of the options sheet: the product, its version and build, the
// notice and thanks with their links, and the commands that check for a newer
// build, list the plug-ins, mail the statistics and open the log.
#include <windows.h>
#include <prsht.h>
#include <pelmora.h>
#include <memory>
#include <string>
#include "ServicePtr.h"

class CPluginList;

class CAboutPage {
public:
    // plugins may be null: the plug-ins command is then disabled.
    CAboutPage(IGlobalSettings* settings, ITranslator* translator, CPluginList* plugins,
               const std::string& settingsFolder);
    ~CAboutPage();
    const PROPSHEETPAGEA& Page() const { return m_page; }
    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
    PROPSHEETPAGEA m_page;
};

namespace about {

// The commands of the page's buttons.
enum { kCheckForUpdate = 240, kOpenLog = 242, kPlugins = 331, kMailStatistics = 332 };

// "Version 1.04 build 75" from message 4.
std::string VersionLine(const pm::CTranslatorPtr& translator);
// The link control's text: the data attribution, message 5 with the home page,
// support, thanks and forum links, and message 360; every part from data escaped.
std::string LinkText(const pm::CTranslatorPtr& translator, const pm::CGlobalSettingsPtr& settings);
// The log file for the editor, quoted (its path may hold blanks).
std::string LogEditorParameters();
// The product's notice line.
extern const char kNoticeLine[];

}  // namespace about
