// The update check against a loopback server: reading the latest-version file,
// the automatic policy of the bar's timer, the manual check of the About page,
// and the updater's command line as the stub updater records it.
#include "loopback_server.h"
#include <gtest/gtest.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Thread.h>
#include <pmutils/Time.h>
#include <atomic>
#include "AutomaticUpdate.h"
#include "fakes.h"
#include "pmtest.h"

namespace {

const char kStable80[] =
    "<latest><stable ver=\"1.4\" build=\"80\" url=\"https://downloads.example.invalid/pelmora-80.zip\" "
    "size=\"123456\">Faster start</stable></latest>";
const char kBeta15[] =
    "<latest><stable ver=\"1.4\" build=\"75\" url=\"https://downloads.example.invalid/pelmora-75.zip\" size=\"1\"/>"
    "<beta ver=\"1.5\" build=\"80\" url=\"https://downloads.example.invalid/beta-80.zip\" size=\"123456\"/></latest>";
const char kBeta14[] =
    "<latest><beta ver=\"1.4\" build=\"81\" url=\"https://downloads.example.invalid/beta-81.zip\" size=\"9\"/>"
    "</latest>";
const char kNoRecord[] = "<latest><stable ver=\"1.4\" build=\"0\" url=\"\"/><other/></latest>";
const char kBlankAddress[] =
    "<latest><stable ver=\"1.4\" build=\"90\" url=\"https://downloads.example.invalid/a b.zip\" size=\"5\"/></latest>";
const char kInvalidXml[] = "<latest><stable ver=\"1.4\" build=\"80\"";

// Serves "/<name>.xml" from a table; a "/slow.xml" request is held open until the server stops.
class UpdateServer {
public:
    UpdateServer()
        : server([this](LoopbackServer& self, SOCKET s, const LoopbackServer::Request& r) {
              if (r.target == "/slow.xml") {
                  slowRequested = true;
                  LoopbackServer::SendAll(s, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<la");
                  self.WaitForClose(s, 60000);
                  return;
              }
              auto it = files.find(r.target);
              if (it == files.end())
                  LoopbackServer::SendAll(s, LoopbackServer::Response(404, "Not Found", "none"));
              else
                  LoopbackServer::SendAll(s, LoopbackServer::Response(200, "OK", it->second));
          })
    {
        files["/stable80.xml"] = kStable80;
        files["/beta15.xml"] = kBeta15;
        files["/beta14.xml"] = kBeta14;
        files["/norecord.xml"] = kNoRecord;
        files["/blank.xml"] = kBlankAddress;
        files["/invalid.xml"] = kInvalidXml;
    }
    std::string Url(const std::string& name) { return server.Url("/" + name + ".xml"); }
    std::map<std::string, std::string> files;
    std::atomic<bool> slowRequested{false};
    LoopbackServer server;
};

class UpdateCheck : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = pmtest::ScratchDir(name);
        temp = folder + "\\temp";
        CreateDirectoryA(temp.c_str(), nullptr);
        log = folder + "\\pelmora.log";
        CLog::redirect(log);
        record = folder + "\\updater.txt";
        SetEnvironmentVariableA("PMTEST_STUB_RECORD", record.c_str());
        DeleteFileA((pmtest::TestBinDir() + "\\update.exe.txt").c_str());

        settings = new fakes::Settings;
        translator = new fakes::Translator;
        translator->messages = {{"8", "latest"},           {"9", "cannot check"},
                                {"187", "no updater %1"},  {"188", "stable %1.%2 build %3%4"},
                                {"189", "beta %1.%2 build %3%4"}, {"190", " notes: %1"},
                                {"191", "updater running"}};
        SetInt(INTERNET_CONNECTION, 0);
        SetInt(CHECK_FOR_UPDATES, 7);
        boxes.clear();
        SetMessageBoxHandler([this](CMessageBoxRequest& r) {
            boxes.push_back(r.text);
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(MessageBoxHandler());
        CLog::redirect(CLog::path());
        SetEnvironmentVariableA("PMTEST_STUB_RECORD", nullptr);
        settings->Release();
        translator->Release();
    }

    void SetInt(int p, int v) { settings->values[EGlobalParam(p)] = std::to_string(v); }
    void SetText(int p, const std::string& v) { settings->values[EGlobalParam(p)] = v; }
    std::string Text(int p) { return settings->values[EGlobalParam(p)]; }
    pm::CGlobalSettingsPtr Settings() { return pm::CGlobalSettingsPtr(settings); }
    pm::CTranslatorPtr Translator() { return pm::CTranslatorPtr(translator); }
    std::string Log() { return pmtest::ReadText(log); }
    bool TempFolderEmpty() { return glob(temp + "\\*").empty(); }

    // One tick that starts a check, then the tick that collects it.
    void TickUntilCollected(CAutomaticUpdate& update)
    {
        update.OnTimer(nullptr, Settings(), Translator(), temp);
        ASSERT_TRUE(update.HasCheck());
        for (int i = 0; i < 600 && update.IsRunning(); ++i)
            Sleep(50);
        ASSERT_FALSE(update.IsRunning());
        update.OnTimer(nullptr, Settings(), Translator(), temp);
        EXPECT_FALSE(update.HasCheck());
    }
    // What the stub updater recorded (waits for it to run).
    std::string Recorded()
    {
        for (int i = 0; i < 400 && !pmtest::FileExists(record); ++i)
            Sleep(50);
        Sleep(100);
        return pmtest::ReadText(record);
    }

    UpdateServer server;
    fakes::Settings* settings = nullptr;
    fakes::Translator* translator = nullptr;
    std::string folder, temp, log, record;
    std::vector<std::string> boxes;
    int answer = IDNO;
};

TEST(UpdateVersion, ParseVersionReadsMajorDotMinor)
{
    const struct {
        const char* text;
        DWORD version;
    } cases[] = {
        {"1.4", 0x10004}, {"1.04", 0x10004}, {"2.0", 0x20000}, {"1.5", 0x10005}, {"0", 0},
        {"", 0},          {"1.4.1", 0},      {"1", 0},          {"x.y", 0},     {"3.70000", (3u << 16) | (70000 & 0xFFFF)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseVersion(c.text), c.version) << c.text;
}

TEST(UpdateVersion, OnlySafeAddressesAreUpdateAddresses)
{
    const struct {
        const char* url;
        bool safe;
    } cases[] = {
        {"https://updates.example.invalid/latest.xml", true},
        {"HTTPS://updates.example.invalid/latest.xml", true},
        {"http://127.0.0.1:8080/latest.xml", true},
        {"http://localhost/latest.xml", true},
        {"http://updates.example.invalid/latest.xml", false},
        {"ftp://updates.example.invalid/latest.xml", false},
        {"file:///c:/latest.xml", false},
        {"https://updates.example.invalid/a b.zip", false},
        {"https://updates.example.invalid/a\"b.zip", false},
        {"https://updates.example.invalid/a\tb.zip", false},
        {"https://user:pw@updates.example.invalid/x", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeUpdateAddress(c.url), c.safe) << c.url;
}

TEST(UpdateVersion, AutomaticOfferFollowsTheBetaAndStableRules)
{
    auto record = [](DWORD version, DWORD build) {
        CVersionInfo v;
        v.version = version;
        v.build = build;
        v.url = "https://downloads.example.invalid/p.zip";
        return v;
    };
    const CVersionInfo none;
    const struct {
        CVersionInfo stable, beta;
        int declined;
        update::Offer offer;
        const char* what;
    } cases[] = {
        {record(0x10004, 80), none, 0, update::kOfferStable, "a newer stable build"},
        {record(0x10004, 75), none, 0, update::kOfferNone, "the running build"},
        {record(0x10004, 80), none, 80, update::kOfferNone, "a declined build"},
        {record(0x10004, 81), none, 80, update::kOfferStable, "a build above the declined one"},
        {record(0x10003, 90), none, 0, update::kOfferNone, "an older version"},
        {record(0x20000, 76), none, 0, update::kOfferStable, "a later version"},
        {none, record(0x10004, 81), 0, update::kOfferBeta, "a beta of this version"},
        {none, record(0x10005, 81), 0, update::kOfferNone, "a beta of another version"},
        {record(0x10004, 80), record(0x10005, 90), 0, update::kOfferStable, "beta of 1.5 skipped for stable"},
        {record(0x10004, 80), record(0x10004, 81), 81, update::kOfferNone, "declined beta, stable below it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(update::AutomaticOffer(c.stable, c.beta, c.declined), c.offer) << c.what;
}

TEST(UpdateVersion, DaysSinceLastCheck)
{
    SYSTEMTIME now = {};
    now.wYear = 2026;
    now.wMonth = 12;
    now.wDay = 19;
    now.wHour = 8;
    EXPECT_EQ(update::DaysSinceLastCheck("", now), 365);
    EXPECT_EQ(update::DaysSinceLastCheck("2026-12-10 08:00:00", now), 9);
    EXPECT_EQ(update::DaysSinceLastCheck("2026-12-19 07:00:00", now), 0);
    // A stamp in the future: the check is due now.
    EXPECT_GE(update::DaysSinceLastCheck("2027-03-01 00:00:00", now), 30);
}

TEST_F(UpdateCheck, RecordsOfAValidFileAreRead)
{
    CUpdateConnection c;
    c.proxy.accessType = 1;
    c.url = server.Url("stable80");
    CVersionInfo stable, beta;
    std::string error;
    ASSERT_TRUE(DownloadLatestVersionInfo(error, c, stable, beta, nullptr, temp)) << error;
    EXPECT_EQ(stable.version, 0x10004u);
    EXPECT_EQ(stable.build, 80u);
    EXPECT_EQ(stable.size, 123456u);
    EXPECT_EQ(stable.url, "https://downloads.example.invalid/pelmora-80.zip");
    EXPECT_EQ(stable.notes, "Faster start");
    EXPECT_FALSE(beta.IsValid());
    EXPECT_TRUE(TempFolderEmpty());

    c.url = server.Url("beta14");
    ASSERT_TRUE(DownloadLatestVersionInfo(error, c, stable, beta, nullptr, temp)) << error;
    EXPECT_FALSE(stable.IsValid());
    EXPECT_EQ(beta.build, 81u);
}

TEST_F(UpdateCheck, FailuresGiveTheirTextsAndLeaveNoTemporaryFile)
{
    const struct {
        const char* name;
        const char* error;  // empty: no valid record
    } cases[] = {
        {"missing", "Cannot download the latest version info. "},
        {"invalid", "Invalid the latest version info format in file "},
        {"norecord", ""},
        {"blank", ""},
    };
    for (const auto& c : cases) {
        CUpdateConnection connection;
        connection.proxy.accessType = 1;
        connection.url = server.Url(c.name);
        CVersionInfo stable, beta;
        std::string error = "before";
        EXPECT_FALSE(DownloadLatestVersionInfo(error, connection, stable, beta, nullptr, temp)) << c.name;
        if (*c.error)
            EXPECT_EQ(error.find(c.error), 0u) << c.name << ": " << error;
        else
            EXPECT_EQ(error, "") << c.name;
        EXPECT_FALSE(stable.IsValid() || beta.IsValid()) << c.name;
        EXPECT_TRUE(TempFolderEmpty()) << c.name;
    }
    // The invalid file's text names the reader's reason after the file.
    EXPECT_NE(Log().find("Invalid the latest version info format in file " + temp), std::string::npos);
}

TEST_F(UpdateCheck, AddressesOtherThanHttpsAreNotFetched)
{
    CUpdateConnection c;
    c.proxy.accessType = 1;
    CVersionInfo stable, beta;
    for (const char* url : {"http://updates.example.invalid/latest.xml", "https://ann:Sekr1t@updates.example.invalid/x"}) {
        c.url = url;
        std::string error;
        EXPECT_FALSE(DownloadLatestVersionInfo(error, c, stable, beta, nullptr, temp));
        EXPECT_NE(error.find("not a safe https address"), std::string::npos) << error;
        EXPECT_EQ(error.find("Sekr1t"), std::string::npos) << error;
    }
    EXPECT_EQ(Log().find("Sekr1t"), std::string::npos);
    EXPECT_TRUE(server.server.Requests().empty());
}

TEST_F(UpdateCheck, ThePasswordNeverReachesAnErrorOrTheLog)
{
    SetInt(INTERNET_CONNECTION, 2);
    SetText(INTERNET_PROXY, "127.0.0.1");
    SetInt(INTERNET_PROXY_PORT, UnusedPort());
    SetInt(INTERNET_AUTHENTICATION, 1);
    SetText(INTERNET_USER, "someone");
    settings->coded[INTERNET_PASSWORD] = "Sekr1t-Pa55";
    SetText(UPDATE_URL, "https://updates.example.invalid/latest.xml");
    const CUpdateConnection c = GetUpdateConnection(Settings());
    EXPECT_EQ(c.proxy.accessType, 3u);
    EXPECT_EQ(c.proxy.password, "Sekr1t-Pa55");  // read through the coded call

    CVersionInfo stable, beta;
    std::string error;
    EXPECT_FALSE(DownloadLatestVersionInfo(error, c, stable, beta, nullptr, temp));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find("Sekr1t"), std::string::npos) << error;
    EXPECT_EQ(Log().find("Sekr1t"), std::string::npos);
}

TEST_F(UpdateCheck, ConnectionTypesMapToAccessTypes)
{
    const struct {
        int setting;
        DWORD access;
    } cases[] = {{0, 1}, {1, 0}, {2, 3}, {7, CProxyInfo().accessType}};
    for (const auto& c : cases) {
        SetInt(INTERNET_CONNECTION, c.setting);
        EXPECT_EQ(GetUpdateConnection(Settings()).proxy.accessType, c.access) << c.setting;
    }
}

TEST_F(UpdateCheck, FirstStartChecksOnTheFirstTickAndCollectsOnTheNext)
{
    SetText(UPDATE_URL, server.Url("stable80"));
    CAutomaticUpdate update;
    TickUntilCollected(update);
    EXPECT_NE(Log().find("Last check for update was 365 days ago. Check period=7"), std::string::npos) << Log();
    EXPECT_NE(Log().find("AutomaticUpdate thread started "), std::string::npos);
    EXPECT_NE(Log().find("AutomaticUpdate thread finished "), std::string::npos);
    EXPECT_NE(Log().find(".\\MainWnd.cpp("), std::string::npos);
    // The result is collected: the time stamp is written and the build offered.
    EXPECT_FALSE(Text(UPDATE_TIMESTAMP).empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "stable 1.4 build 80 notes: Faster start");
    // Declined: build 80 is stored and not offered again by the timer.
    EXPECT_EQ(settings->Int(DONT_UPDATE_TO_BUILD), 80);
    SetText(UPDATE_TIMESTAMP, "");
    TickUntilCollected(update);
    EXPECT_EQ(boxes.size(), 1u);

    // The manual check still offers it, and leaves the stored values alone.
    const std::string stamp = Text(UPDATE_TIMESTAMP);
    CheckForUpdateNow(nullptr, Settings(), Translator(), temp);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], "stable 1.4 build 80 notes: Faster start");
    EXPECT_EQ(settings->Int(DONT_UPDATE_TO_BUILD), 80);
    EXPECT_EQ(Text(UPDATE_TIMESTAMP), stamp);
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(UpdateCheck, ADisabledOrRecentCheckStartsNothing)
{
    SetText(UPDATE_URL, server.Url("stable80"));
    CAutomaticUpdate update;
    SetInt(CHECK_FOR_UPDATES, 0);
    update.OnTimer(nullptr, Settings(), Translator(), temp);
    EXPECT_FALSE(update.HasCheck());
    EXPECT_NE(Log().find("CheckForUpdates disabled"), std::string::npos);

    SetInt(CHECK_FOR_UPDATES, 7);
    SYSTEMTIME now = localTimeNow();
    SetText(UPDATE_TIMESTAMP, timestamp2string(now));
    update.OnTimer(nullptr, Settings(), Translator(), temp);
    EXPECT_FALSE(update.HasCheck());
    EXPECT_NE(Log().find("Last check for update was 0 days ago. Check period=7"), std::string::npos);

    // A stamp in the future is a check due now.
    now.wYear = WORD(now.wYear + 1);
    SetText(UPDATE_TIMESTAMP, timestamp2string(now));
    update.OnTimer(nullptr, Settings(), Translator(), temp);
    EXPECT_TRUE(update.HasCheck());
    update.Stop();
}

TEST_F(UpdateCheck, BetaOfAnotherVersionIsOfferedOnlyByHand)
{
    SetText(UPDATE_URL, server.Url("beta15"));
    CAutomaticUpdate update;
    TickUntilCollected(update);
    EXPECT_TRUE(boxes.empty());  // stable is the running build, the beta is 1.5
    EXPECT_EQ(settings->Int(DONT_UPDATE_TO_BUILD), 0);

    CheckForUpdateNow(nullptr, Settings(), Translator(), temp);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "beta 1.5 build 80");
    EXPECT_EQ(boxes[1], "latest");  // declined, and the stable build is the running one
}

TEST_F(UpdateCheck, SilentUpdateStartsTheUpdaterWithItsExactCommandLine)
{
    SetText(UPDATE_URL, server.Url("stable80"));
    SetInt(SILENT_UPDATE, 1);
    CAutomaticUpdate update;
    TickUntilCollected(update);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Recorded(), " -update https://downloads.example.invalid/pelmora-80.zip 123456 1 4 80 " +
                              std::to_string(GetCurrentProcessId()));
}

TEST_F(UpdateCheck, AnsweringYesStartsTheUpdaterForTheBeta)
{
    SetText(UPDATE_URL, server.Url("beta14"));
    answer = IDYES;
    CheckForUpdateNow(nullptr, Settings(), Translator(), temp);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "beta 1.4 build 81");
    EXPECT_EQ(Recorded(), " -update https://downloads.example.invalid/beta-81.zip 9 1 4 81 " +
                              std::to_string(GetCurrentProcessId()));
}

TEST(UpdaterLine, CommandLineTable)
{
    CVersionInfo v;
    v.url = "https://downloads.example.invalid/p.zip";
    v.size = 123456;
    v.version = 0x10005;
    v.build = 80;
    EXPECT_EQ(UpdaterCommandLine(v, 4242), " -update https://downloads.example.invalid/p.zip 123456 1 5 80 4242");
}

TEST_F(UpdateCheck, ManualCheckFailuresShowTheirMessage)
{
    for (const char* name : {"missing", "invalid", "norecord"}) {
        boxes.clear();
        SetText(UPDATE_URL, server.Url(name));
        CheckForUpdateNow(nullptr, Settings(), Translator(), temp);
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0], "cannot check") << name;
        EXPECT_TRUE(TempFolderEmpty()) << name;
    }
}

TEST_F(UpdateCheck, NothingChecksWhileTheUpdaterRuns)
{
    SetText(UPDATE_URL, server.Url("stable80"));
    CLimitSingleInstance updater(kUpdaterObjectName);
    CAutomaticUpdate update;
    update.OnTimer(nullptr, Settings(), Translator(), temp);
    EXPECT_FALSE(update.HasCheck());
    EXPECT_EQ(Log().find("Last check for update"), std::string::npos);
    CheckForUpdateNow(nullptr, Settings(), Translator(), temp);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "updater running");
    EXPECT_TRUE(server.server.Requests().empty());
}

TEST_F(UpdateCheck, StopEndsASlowDownloadQuickly)
{
    SetText(UPDATE_URL, server.server.Url("/slow.xml"));
    CAutomaticUpdate update;
    ASSERT_TRUE(update.Start(Settings(), temp));
    for (int i = 0; i < 400 && !server.slowRequested; ++i)
        Sleep(50);
    ASSERT_TRUE(server.slowRequested);
    const DWORD start = GetTickCount();
    update.Stop();
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_FALSE(update.HasCheck());
    // The stopped download logged its error and left no file.
    EXPECT_NE(Log().find("AutomaticUpdate error Cannot download the latest version info."), std::string::npos);
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(UpdateCheck, ManualCheckGivesUpOnASilentServer)
{
    SetText(UPDATE_URL, server.server.Url("/slow.xml"));
    const DWORD start = GetTickCount();
    CheckForUpdateNow(nullptr, Settings(), Translator(), temp);
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 9000u);
    EXPECT_LT(elapsed, 60000u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "cannot check");
    EXPECT_TRUE(TempFolderEmpty());
}

}  // namespace
