/*
 * Looks for a newer build, asks the user about it and starts the separate updater program. The
 * automatic path is driven by OnTimer: one call starts a worker thread, and a later call collects
 * its records through GetResult, picks an offer and acts on it. CheckForUpdateNow does the same
 * work on the calling thread and reports the outcome. Both paths share DownloadLatestVersionInfo,
 * AskForUpdate and RunUpdater, and both do nothing new while the updater's named object is held.
 * The worker's records may be read only after its thread has ended.
 */
#include "AutomaticUpdate.h"
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include <pmutils/Thread.h>
#include <pmutils/Time.h>
#include <objbase.h>
#include <atomic>
#include "MsgFormatter.h"

const char kUpdaterObjectName[] = "PelmoraUpdate";

namespace {

const DWORD kManualTimeoutMs = 10000;

std::string Attr(const IXmlElementPtr& element, const char* name, const char* def)
{
    return element->getAttrDefA(name, def);
}

// Returns the lower-case host without port, path, query or fragment: "Host:8080/a?b" after the
// scheme gives "host". schemeLength must be the length of the prefix the caller has already
// matched.
std::string HostOf(const std::string& url, size_t schemeLength)
{
    std::string rest = url.substr(schemeLength);
    size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    if (authority.find('@') != std::string::npos)
        return std::string();  // credentials in an update address are not accepted
    size_t colon = authority.find(':');
    return cpp::toLower(authority.substr(0, colon));
}

// Ends a download when nothing has arrived for a while (connecting included).
class CIdleTimeout : public CDownloadCallback {
public:
    explicit CIdleTimeout(DWORD limitMs) : m_limit(limitMs), m_last(GetTickCount()) {}
    bool ContinueDownload(unsigned long long received, unsigned long long) override
    {
        // Any change in the byte count restarts the clock, so the limit applies to silence, not to
        // the whole transfer. With 10000 ms, a download that gets some data every 9 seconds runs
        // on.
        if (received != m_received) {
            m_received = received;
            m_last = GetTickCount();
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
        // gives 0x200, or 512 ms.
        return GetTickCount() - m_last < m_limit;
    }

private:
    DWORD m_limit;
    DWORD m_last;
    unsigned long long m_received = 0;
};

void Inform(HWND owner, const std::string& text)
{
    ShowMessageBox(owner, text, "Pelmora", MB_ICONINFORMATION);
}

}  // namespace

// Packs "major.minor" into one comparable number, major in the high 16 bits: "1.04" gives 0x10004.
// The parts are numbers, so "1.4" equals "1.04" and "1.10" is higher. Text without exactly two
// parts gives 0.
DWORD ParseVersion(const std::string& text)
{
    std::vector<std::string> parts = split(text, '.');
    if (parts.size() != 2)
        return 0;
    return (DWORD(cpp::atoi(parts[0])) << 16) | (DWORD(cpp::atoi(parts[1])) & 0xFFFF);
}

// Accepts https with a non-empty host, and plain http for the two loopback names alone. The host
// is compared as a whole, so a longer name that merely begins with "localhost" is refused.
bool IsSafeUpdateAddress(const std::string& url)
{
    // Blanks and quotes are refused because UpdaterCommandLine puts the address on the command
    // line unquoted. The unsigned type keeps bytes above 0x7F from comparing as negative and being
    // refused as control characters.
    for (unsigned char c : url)
        if (c <= ' ' || c == '"' || c == '\'' || c == 0x7F)
            return false;
    const std::string lower = cpp::toLower(url);
    if (cpp::startsWith(lower, "https://"))
        return !HostOf(url, 8).empty();
    if (cpp::startsWith(lower, "http://")) {
        const std::string host = HostOf(url, 7);
        return host == "127.0.0.1" || host == "localhost";
    }
    return false;
}

void ReadVersionInfo(const IXmlElementPtr& element, CVersionInfo& info)
{
    // Cleared first, so a missing element leaves a default record and not the caller's old values.
    info = CVersionInfo();
    if (!element)
        return;
    info.version = ParseVersion(Attr(element, "ver", "0"));
    info.build = DWORD(cpp::atoi(Attr(element, "build", "0")));
    info.url = Attr(element, "url", "");
    info.size = DWORD(cpp::atoi(Attr(element, "size", "0")));
    info.notes = element->getTextA();
    // A refused address discards the whole record, so its version and build cannot lead to an
    // offer. An empty address is not tested here; RunUpdater would turn it down.
    if (!info.url.empty() && !IsSafeUpdateAddress(info.url)) {
        PMLOG << "Update record of build " << int(info.build) << " ignored: its package address is not a safe https address"
              << std::endl;
        info = CVersionInfo();
    }
}

CProxyInfo CAutomaticUpdate::GetProxyInfo(const pm::CGlobalSettingsPtr& settings)
{
    CProxyInfo proxy;
    if (!settings)
        return proxy;
    // The setting and accessType number the same choices differently, so the value has to be
    // mapped. An unknown value leaves the default access type.
    switch (settings.GetInt(INTERNET_CONNECTION)) {
    case 0: proxy.accessType = 1; break;  // direct
    case 1: proxy.accessType = 0; break;  // the system's settings
    case 2: proxy.accessType = 3; break;  // the proxy given here
    default: break;
    }
    proxy.proxy = settings.GetString(INTERNET_PROXY);
    proxy.port = settings.GetInt(INTERNET_PROXY_PORT);
    proxy.authentication = settings.GetInt(INTERNET_AUTHENTICATION) != 0;
    proxy.user = settings.GetString(INTERNET_USER);
    proxy.password = settings.GetCodedString(INTERNET_PASSWORD);
    return proxy;
}

// Copies what a download needs out of the settings, so the worker thread can run without touching
// them.
CUpdateConnection GetUpdateConnection(const pm::CGlobalSettingsPtr& settings)
{
    CUpdateConnection c;
    c.proxy = CAutomaticUpdate::GetProxyInfo(settings);
    if (settings)
        c.url = settings.GetString(UPDATE_URL);
    return c;
}

// Fetches the version document into a temporary file and reads both records from it. The result is
// true if at least one record is valid. False with an empty error means that the document was read
// but held no valid record; with an error text, both records are cleared.
bool DownloadLatestVersionInfo(std::string& error, const CUpdateConnection& connection, CVersionInfo& stable,
                               CVersionInfo& beta, CDownloadCallback* callback, const std::string& tempFolder)
{
    error.clear();
    stable = CVersionInfo();
    beta = CVersionInfo();
    if (!IsSafeUpdateAddress(connection.url)) {
        // The address itself is left out: it may carry credentials.
        error = "The address of the latest version info (the UPDATE_URL setting) is not a safe https address.";
        PMLOG << error << std::endl;
        return false;
    }
    const std::string target = getTempFileName(tempFolder);
    if (target.empty()) {
        error = "Cannot download the latest version info. No temporary file can be made.";
        PMLOG << error << std::endl;
        return false;
    }
    std::string downloadError;
    if (DownloadFile(target, connection.url, connection.proxy, false, true, downloadError, callback) != 0) {
        error = "Cannot download the latest version info. " + downloadError;
    } else {
        CXMLFile file;
        int status = XML_OK;
        std::string xmlError;
        if (!file.Load(target, status, xmlError) || status != XML_OK) {
            error = "Invalid the latest version info format in file " + target + ". " + xmlError;
        } else {
            ReadVersionInfo(file.get("stable"), stable);
            ReadVersionInfo(file.get("beta"), beta);
        }
    }
    // Reached after success and failure alike. The XML object has gone out of scope by now, so it
    // no longer holds the file.
    DeleteFileA(target.c_str());
    if (!error.empty()) {
        PMLOG << error << std::endl;
        stable = CVersionInfo();
        beta = CVersionInfo();
        return false;
    }
    return stable.IsValid() || beta.IsValid();
}

bool AskForUpdate(const CVersionInfo& info, HWND owner, const pm::CTranslatorPtr& translator, bool beta)
{
    const std::string notes = pm::CMsgFormatter(translator ? translator.Msg(190) : std::string()) << info.notes;
    const std::string question = pm::CMsgFormatter(translator ? translator.Msg(beta ? 189 : 188) : std::string())
                                 << info.Major() << info.Minor() << int(info.build)
                                 << (info.notes.empty() ? std::string() : notes);
    return ShowMessageBox(owner, question, "Pelmora", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::string UpdaterCommandLine(const CVersionInfo& info, DWORD processId)
{
    // The receiver splits this at the blanks, so order and count matter. Size 1000, version 1.5,
    // build 80 and process 42 give "-update", the address, then "1000 1 5 80 42". The line holds
    // no program name; the leading blank makes that argument empty, so "-update" is not taken for
    // it.
    return " -update " + info.url + " " + std::to_string(info.size) + " " + std::to_string(info.Major()) + " " +
           std::to_string(info.Minor()) + " " + std::to_string(info.build) + " " + std::to_string(processId);
}

// True means that the updater process was started, not that an update was installed. The caller's
// program keeps running.
bool RunUpdater(HWND owner, const pm::CTranslatorPtr& translator, const CVersionInfo& info)
{
    // The full path beside the running module is used, so Windows does not search other folders
    // for the program.
    const std::string updater = removeFileName(getModulePath()) + "update.exe";
    if (!IsSafeUpdateAddress(info.url)) {
        PMLOG << "Updater not started: the package address is not a safe https address" << std::endl;
        return false;
    }
    std::string commandLine = UpdaterCommandLine(info, GetCurrentProcessId());
    // CreateProcessA takes a non-const buffer, hence the writable copy with its own terminator.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(updater.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        // Closing the handles does not end the process; it only gives up this program's hold on
        // it.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }
    PMLOG << "Cannot start the updater " << updater << ": " << GetLastErrorMsg() << std::endl;
    const std::string text = pm::CMsgFormatter(translator ? translator.Msg(187) : std::string()) << updater;
    ShowMessageBox(owner, text, "Pelmora", MB_OK);
    return false;
}

namespace update {

// A beta must belong to the running version, while a stable build may also belong to a later one;
// both need a higher build number than the running and the declined one. The beta is tried first.
// With build 75 running and 78 declined, 78 is passed over and 79 is offered.
Offer AutomaticOffer(const CVersionInfo& stable, const CVersionInfo& beta, int declinedBuild)
{
    // Widened because comparing an int with the unsigned build would turn a stored -1 into
    // 4294967295 and block all offers.
    const long long declined = declinedBuild;
    if (beta.IsValid() && beta.version == kPelmoraVersionNumber && beta.build > kPelmoraBuildNumber &&
        (long long)beta.build > declined)
        return kOfferBeta;
    if (stable.IsValid() && stable.version >= kPelmoraVersionNumber && stable.build > kPelmoraBuildNumber &&
        (long long)stable.build > declined)
        return kOfferStable;
    return kOfferNone;
}

int DaysSinceLastCheck(const std::string& timestamp, const SYSTEMTIME& now)
{
    // No recorded check counts as a year ago, which makes a check due for periods of up to 365
    // days.
    if (timestamp.empty())
        return 365;
    const int days = daysBetween(string2timestamp(timestamp, now), now);
    // With a date in the future, the negative count would hold back checks until the clock had
    // caught up.
    if (days < 0) {
        PMLOG << "The last check for update is dated in the future (" << timestamp << "): checking now" << std::endl;
        return 365;
    }
    return days;
}

}  // namespace update

// ---------------------------------------------------------------- the worker

class CAutomaticUpdate::Impl : public CThreadImpl, public CDownloadCallback {
public:
    Impl(const CUpdateConnection& connection, const std::string& tempFolder)
        : connection(connection), tempFolder(tempFolder)
    {
    }
    void Run() override
    {
        PMLOG << "AutomaticUpdate thread started " << GetCurrentThreadId() << std::endl;
        DumpThreadInfo("AutomaticUpdate");
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        std::string error;
        if (!DownloadLatestVersionInfo(error, connection, stable, beta, this, tempFolder))
            PMLOG << "AutomaticUpdate error " << error << std::endl;
        // CoUninitialize must match a successful initialization only; S_FALSE counts as success
        // and needs it too.
        if (SUCCEEDED(com))
            CoUninitialize();
        PMLOG << "AutomaticUpdate thread finished " << GetCurrentThreadId() << std::endl;
    }
    // Asked by the download about every 50 ms: a stop ends it at once.
    bool ContinueDownload(unsigned long long, unsigned long long) override { return !stop; }

    const CUpdateConnection connection;
    const std::string tempFolder;
    HANDLE thread = nullptr;
    std::atomic<bool> stop{false};
    CVersionInfo stable;
    CVersionInfo beta;
};

CAutomaticUpdate::CAutomaticUpdate() {}

CAutomaticUpdate::~CAutomaticUpdate()
{
    // The worker uses members of Impl, so it has to end before they are destroyed.
    Stop();
}

bool CAutomaticUpdate::Start(const pm::CGlobalSettingsPtr& settings, const std::string& tempFolder)
{
    // A check still running is cancelled, and results not yet collected are lost.
    Stop();
    m_check.reset(new Impl(GetUpdateConnection(settings), tempFolder));
    m_check->thread = m_check->CreateThread();
    if (!m_check->thread) {
        PMLOG << "AutomaticUpdate thread not started: " << GetLastErrorMsg() << std::endl;
        m_check.reset();
        return false;
    }
    return true;
}

// Hands over the results once, without waiting, and frees the check, so a second call returns
// false. A failed download also counts as finished and gives true with default records.
bool CAutomaticUpdate::GetResult(CVersionInfo& stable, CVersionInfo& beta)
{
    if (!m_check || WaitForSingleObject(m_check->thread, 0) != WAIT_OBJECT_0)
        return false;
    stable = m_check->stable;
    beta = m_check->beta;
    CloseHandle(m_check->thread);
    m_check.reset();
    return true;
}

// False as well for a check that has finished but whose results GetResult has not yet fetched.
bool CAutomaticUpdate::IsRunning() const
{
    return m_check && WaitForSingleObject(m_check->thread, 0) == WAIT_TIMEOUT;
}

// The order matters: raise the flag, wait for the thread, then close the handle and free the
// object it was using. The wait has no limit and relies on the download asking ContinueDownload.
// The worker must not call this, as it would wait for itself.
void CAutomaticUpdate::Stop()
{
    if (!m_check)
        return;
    m_check->stop = true;
    WaitForSingleObject(m_check->thread, INFINITE);
    CloseHandle(m_check->thread);
    m_check.reset();
}

void CAutomaticUpdate::OnTimer(HWND owner, const pm::CGlobalSettingsPtr& settings,
                               const pm::CTranslatorPtr& translator, const std::string& tempFolder)
{
    if (!settings || CLimitSingleInstance::IsHeld(kUpdaterObjectName))
        return;
    CVersionInfo stable, beta;
    // Results come before the period test, so a check already made is still acted on if checking
    // has been switched off since.
    if (GetResult(stable, beta)) {
        // Stored before the question is asked, and also after a failed check, so the next one
        // waits a full period. A call that arrives while the message box is open then finds a
        // recent check.
        settings.SetString(UPDATE_TIMESTAMP, timestamp2string(localTimeNow()));
        const bool silent = settings.GetInt(SILENT_UPDATE) != 0;
        const int declined = settings.GetInt(DONT_UPDATE_TO_BUILD);
        const update::Offer offer = update::AutomaticOffer(stable, beta, declined);
        if (offer != update::kOfferNone) {
            const bool isBeta = offer == update::kOfferBeta;
            const CVersionInfo& info = isBeta ? beta : stable;
            if (silent || AskForUpdate(info, owner, translator, isBeta))
                RunUpdater(owner, translator, info);
            else
                settings.SetInt(DONT_UPDATE_TO_BUILD, int(info.build));
        }
        return;
    }
    const int period = settings.GetInt(CHECK_FOR_UPDATES);
    if (period == 0) {
        PMLOG << "CheckForUpdates disabled" << std::endl;
        return;
    }
    const int days = update::DaysSinceLastCheck(settings.GetString(UPDATE_TIMESTAMP), localTimeNow());
    CLog::get() << logentry << CSignature("MainWnd", __LINE__) << "Last check for update was " << days
                << " days ago. Check period=" << period << std::endl;
    // A pending check must not be started again, because Start would cancel it.
    if (days >= period && !m_check)
        Start(settings, tempFolder);
}

// ---------------------------------------------------------------- check now

void CheckForUpdateNow(HWND owner, const pm::CGlobalSettingsPtr& settings, const pm::CTranslatorPtr& translator,
                       const std::string& tempFolder)
{
    auto message = [&](int id) { return translator ? translator.Msg(id) : std::string(); };
    if (CLimitSingleInstance::IsHeld(kUpdaterObjectName)) {
        Inform(owner, message(191));
        return;
    }
    CVersionInfo stable, beta;
    std::string error;
    // This download blocks the caller, so the idle limit is what ends it if the server stops
    // answering.
    CIdleTimeout timeout(kManualTimeoutMs);
    // Message 9 covers failed downloads and documents without a valid record; the detailed error
    // goes to the log, not to the user.
    if (!DownloadLatestVersionInfo(error, GetUpdateConnection(settings), stable, beta, &timeout, tempFolder)) {
        Inform(owner, message(9));
        return;
    }
    // A build declined earlier is asked about again, since the user started this check. Saying no
    // to the beta goes on to the stable record, and the version of the beta is not compared here.
    if (beta.IsValid() && beta.build > kPelmoraBuildNumber && AskForUpdate(beta, owner, translator, true)) {
        RunUpdater(owner, translator, beta);
        return;
    }
    if (stable.IsValid() && stable.version >= kPelmoraVersionNumber && stable.build > kPelmoraBuildNumber &&
        AskForUpdate(stable, owner, translator, false)) {
        RunUpdater(owner, translator, stable);
        return;
    }
    // Message 8 appears when a record shows nothing beyond the running build. With 75 running,
    // stable 75 brings it up; after a refused stable 80, the higher number holds it back unless
    // the beta is build 75.
    if ((beta.IsValid() && beta.build == kPelmoraBuildNumber) || stable.build <= kPelmoraBuildNumber)
        Inform(owner, message(8));
}
