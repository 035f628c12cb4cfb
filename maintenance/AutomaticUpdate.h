#pragma once
// The check for a newer build: the latest-version file is downloaded from the
// UPDATE_URL setting and its "stable" and "beta" records are read; a newer build
// is offered to the user and the external updater "update.exe" of the program's
// folder is started for it. The automatic check runs on a worker thread started
// from the bar's 15-minute timer; the manual one runs at once from the About page.
#include <windows.h>
#include <pmutils/Download.h>
#include <pmutils/XML.h>
#include <memory>
#include <string>
#include "ServicePtr.h"

// The program's version (major in the high, minor in the low 16 bits) and build.
const DWORD kPelmoraVersionNumber = 0x10004;
const DWORD kPelmoraBuildNumber = 75;
// The named object the updater holds while it runs.
extern const char kUpdaterObjectName[];  // "PelmoraUpdate"

// One release in the latest-version file.
struct CVersionInfo {
    DWORD version = 0;  // major << 16 | minor
    DWORD build = 0;
    std::string url;    // the package address handed to the updater
    DWORD size = 0;
    std::string notes;  // release notes
    // A record names a build and a package address.
    bool IsValid() const { return build != 0 && !url.empty(); }
    int Major() const { return int(version >> 16); }
    int Minor() const { return int(version & 0xFFFF); }
};

// "1.4" -> 0x10004; anything but two parts joined by a dot gives 0.
DWORD ParseVersion(const std::string& text);
// Reads one record ("ver", "build", "url", "size", body text); a null element
// leaves it empty. A package address that is not a safe update address empties
// the record, so it is never offered.
void ReadVersionInfo(const IXmlElementPtr& element, CVersionInfo& info);
// The update file and the packages it names come only from https addresses
// (plain http only from the loopback host) without blanks, quotes or control
// characters, so that no address can change the updater's command line.
bool IsSafeUpdateAddress(const std::string& url);

// What the worker needs, copied from the settings on the main thread.
struct CUpdateConnection {
    CProxyInfo proxy;
    std::string url;
};
CUpdateConnection GetUpdateConnection(const pm::CGlobalSettingsPtr& settings);

// Downloads and reads the latest-version file. False with a logged error text
// when it cannot be fetched or read, false with an empty error when it holds no
// valid record. The temporary file (in tempFolder, the user's temporary folder
// when empty) is always deleted. The callback may stop the download.
bool DownloadLatestVersionInfo(std::string& error, const CUpdateConnection& connection, CVersionInfo& stable,
                               CVersionInfo& beta, CDownloadCallback* callback = nullptr,
                               const std::string& tempFolder = std::string());

// Asks whether to install the release; true for Yes.
bool AskForUpdate(const CVersionInfo& info, HWND owner, const pm::CTranslatorPtr& translator, bool beta);
// " -update <url> <size> <major> <minor> <build> <process id>".
std::string UpdaterCommandLine(const CVersionInfo& info, DWORD processId);
// Starts "update.exe" of the program's folder for the release; reports a failure.
bool RunUpdater(HWND owner, const pm::CTranslatorPtr& translator, const CVersionInfo& info);

namespace update {

enum Offer { kOfferNone, kOfferBeta, kOfferStable };
// What the automatic check offers: a beta of this version with a newer build,
// else a stable build of this version or later; never a build the user declined.
Offer AutomaticOffer(const CVersionInfo& stable, const CVersionInfo& beta, int declinedBuild);
// Days since the last automatic check; 365 when there was none. A time stamp in
// the future (a clock set back) counts as a check that is due now.
int DaysSinceLastCheck(const std::string& timestamp, const SYSTEMTIME& now);

}  // namespace update

// The automatic check: at most one check object with its worker at a time.
class CAutomaticUpdate {
public:
    CAutomaticUpdate();
    ~CAutomaticUpdate();  // stops a running check

    // The connection settings as the download takes them (the password decoded).
    static CProxyInfo GetProxyInfo(const pm::CGlobalSettingsPtr& settings);
    // Starts a check with the settings' connection values (tempFolder: tests).
    bool Start(const pm::CGlobalSettingsPtr& settings, const std::string& tempFolder = std::string());
    // True once the started check has ended: its records are handed out and the
    // check object is dropped. False while none exists or it still runs.
    bool GetResult(CVersionInfo& stable, CVersionInfo& beta);
    // Stops a running check, ending its download, and waits for the worker.
    void Stop();
    bool HasCheck() const { return m_check != nullptr; }
    // True while a started check's worker runs.
    bool IsRunning() const;

    // One tick of the 15-minute timer: collects a finished check and offers its
    // release, or starts a check when the period has passed.
    void OnTimer(HWND owner, const pm::CGlobalSettingsPtr& settings, const pm::CTranslatorPtr& translator,
                 const std::string& tempFolder = std::string());

    class Impl;

private:
    CAutomaticUpdate(const CAutomaticUpdate&) = delete;
    CAutomaticUpdate& operator=(const CAutomaticUpdate&) = delete;
    std::unique_ptr<Impl> m_check;
};

// The About page's "check now", on the main thread, with 10-second time-outs.
void CheckForUpdateNow(HWND owner, const pm::CGlobalSettingsPtr& settings, const pm::CTranslatorPtr& translator,
                       const std::string& tempFolder = std::string());
