// What the options pages store and show, as tables over a settings fake: the
// radio groups, the auto-hide width, the language rule, the preview values, the
// display list, the skin editor's command line, links and the run value.
#include <gtest/gtest.h>
#include <pmutils/Log.h>
#include <pmutils/MessageBox.h>
#include <pmutils/Paths.h>
#include <pmutils/Registry.h>
#include <pmutils/Texts.h>
#include <shellapi.h>
#include "AboutPage.h"
#include "DisplayList.h"
#include "OptionsValues.h"
#include "PluginsDlg.h"
#include "PreviewAlert.h"
#include "RunAtStartup.h"
#include "ShellOpen.h"
#include "fakes.h"
#include "pmtest.h"

namespace {

using namespace options;

class OptionsValues : public testing::Test {
protected:
    void SetUp() override { fake = new fakes::Settings; }
    void TearDown() override { fake->Release(); }
    pm::CGlobalSettingsPtr Settings() { return pm::CGlobalSettingsPtr(fake); }
    void Set(int p, const std::string& v) { fake->values[EGlobalParam(p)] = v; }
    std::string Get(int p) { return fake->values[EGlobalParam(p)]; }
    fakes::Settings* fake = nullptr;
};

TEST(OptionsShown, RadioGroupsFollowTheirSettings)
{
    const struct {
        int (*radio)(int);
        int value;
        int id;
    } cases[] = {
        {EdgeRadio, 0, 214},       {EdgeRadio, 1, 215},       {EdgeRadio, 2, 216},       {EdgeRadio, 3, 0},
        {EdgeRadio, -1, 0},        {ZOrderRadio, -1, 219},    {ZOrderRadio, 0, 218},     {ZOrderRadio, 1, 217},
        {ZOrderRadio, 5, 217},     {PeriodRadio, 0, 218},     {PeriodRadio, 7, 219},     {PeriodRadio, 14, 219},
        {PeriodRadio, 30, 220},    {ConnectionRadio, 0, 280}, {ConnectionRadio, 2, 282}, {ConnectionRadio, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.radio(c.value), c.id) << c.value;
}

TEST(OptionsShown, AutoHideWidthIsLimitedToOneToFifteen)
{
    const struct {
        const char* typed;
        int width;
    } cases[] = {{"40", 15}, {"15", 15}, {"14", 14}, {"7", 7}, {"2", 2}, {"1", 1},
                 {"0", 1},   {"-3", 1},  {"", 1},    {"abc", 1}, {" 9", 9}};
    for (const auto& c : cases)
        EXPECT_EQ(AutoHideWidth(c.typed), c.width) << "'" << c.typed << "'";
    EXPECT_EQ(TypedNumber(""), 0);
    EXPECT_EQ(TypedNumber("-8080"), -8080);
}

TEST_F(OptionsValues, AlwaysOnTopRadiosApply)
{
    const struct {
        int radio;
        const char* stored;
    } cases[] = {{217, "1"}, {218, "0"}, {219, "-1"}, {0, "5"}};
    for (const auto& c : cases) {
        Set(ALWAYS_ON_TOP, "5");
        AppearanceValues v;
        v.zOrderRadio = c.radio;
        v.width = "40";
        ApplyAppearance(Settings(), v);
        EXPECT_EQ(Get(ALWAYS_ON_TOP), c.stored) << c.radio;
        EXPECT_EQ(Get(AUTOHIDE_WIDTH), "15");
    }
}

TEST_F(OptionsValues, AppearanceKeepsAnUncheckedEdgeAndReportsTransparency)
{
    Set(SCREEN_EDGE, "1");
    Set(SKIN_NAME, "blue");
    Set(TRANSPARENCY, "20");
    AppearanceValues v;
    v.skinName = "green";
    v.transparency = 20;
    v.monitor = 2;
    AppearanceResult r = ApplyAppearance(Settings(), v);
    EXPECT_EQ(Get(SCREEN_EDGE), "1");
    EXPECT_EQ(r.oldSkin, "blue");
    EXPECT_EQ(Get(SKIN_NAME), "green");
    EXPECT_FALSE(r.transparencyChanged);
    EXPECT_EQ(Get(MONITOR), "2");
    EXPECT_EQ(Get(AUTOHIDE_WIDTH), "1");  // an empty width

    v.edgeRadio = 216;
    v.transparency = 40;
    r = ApplyAppearance(Settings(), v);
    EXPECT_EQ(Get(SCREEN_EDGE), "2");
    EXPECT_TRUE(r.transparencyChanged);
    EXPECT_EQ(Get(TRANSPARENCY), "40");
}

TEST_F(OptionsValues, CheckForUpdatesRadiosApply)
{
    const struct {
        int radio;
        const char* stored;
    } cases[] = {{218, "0"}, {219, "7"}, {220, "30"}, {0, "7"}};
    for (const auto& c : cases) {
        Set(CHECK_FOR_UPDATES, "14");
        InternetValues v;
        v.periodRadio = c.radio;
        ApplyInternet(Settings(), v);
        EXPECT_EQ(Get(CHECK_FOR_UPDATES), c.stored) << c.radio;
    }
}

TEST_F(OptionsValues, InternetStoresThePasswordOnlyCoded)
{
    Set(INTERNET_CONNECTION, "1");
    InternetValues v;
    v.connectionRadio = 0;  // none checked: unchanged
    v.proxy = "proxy.example.invalid";
    v.port = "";
    v.authentication = true;
    v.user = "someone";
    v.password = "Sekr1t";
    ApplyInternet(Settings(), v);
    EXPECT_EQ(Get(INTERNET_CONNECTION), "1");
    EXPECT_EQ(Get(INTERNET_PROXY), "proxy.example.invalid");
    EXPECT_EQ(Get(INTERNET_PROXY_PORT), "0");
    EXPECT_EQ(Get(INTERNET_AUTHENTICATION), "1");
    EXPECT_EQ(Get(INTERNET_USER), "someone");
    EXPECT_EQ(fake->coded[INTERNET_PASSWORD], "Sekr1t");
    EXPECT_EQ(fake->values.count(INTERNET_PASSWORD), 0u);

    v.connectionRadio = 282;
    v.port = "8080";
    ApplyInternet(Settings(), v);
    EXPECT_EQ(Get(INTERNET_CONNECTION), "2");
    EXPECT_EQ(Get(INTERNET_PROXY_PORT), "8080");
}

TEST_F(OptionsValues, LanguageChangesOnlyFromAFilledList)
{
    const struct {
        bool filled, selected;
        const char* stored;
    } cases[] = {{false, true, "english"}, {true, false, "english"}, {true, true, "german"}};
    for (const auto& c : cases) {
        Set(LANGUAGE, "english");
        GeneralValues v;
        v.languageListFilled = c.filled;
        v.languageSelected = c.selected;
        v.language = "german";
        EXPECT_EQ(ApplyGeneral(Settings(), v), "english");
        EXPECT_EQ(Get(LANGUAGE), c.stored) << c.filled << c.selected;
    }
}

TEST_F(OptionsValues, GeneralAndPreviewStoreTheAlertValues)
{
    GeneralValues v;
    v.showDetails = true;
    v.detailsShowDelay = 600;
    v.detailsHideDelay = 900;
    v.alertDuration = 9;
    v.alertAnimation = 2;
    v.alertAnimationSpeed = 400;
    v.detailsAnimation = 1;
    v.detailsAnimationSpeed = 800;
    ApplyGeneral(Settings(), v);
    const struct {
        int param;
        const char* value;
    } stored[] = {{SHOW_DETAILS, "1"},       {ALERT_IN_FULLSCREEN, "0"},   {DETAILS_SHOW_DELAY, "600"},
                  {DETAILS_HIDE_DELAY, "900"}, {ALERT_DURATION, "9"},     {ALERT_ANIMATION, "2"},
                  {ALERT_ANIMATION_SPEED, "400"}, {DETAILS_ANIMATION, "1"}, {DETAILS_ANIMATION_SPEED, "800"}};
    for (const auto& s : stored)
        EXPECT_EQ(Get(s.param), s.value) << s.param;

    ApplyAlertPreview(Settings(), 12, 0, 1500);
    EXPECT_EQ(Get(ALERT_DURATION), "12");
    EXPECT_EQ(Get(ALERT_ANIMATION), "0");
    EXPECT_EQ(Get(ALERT_ANIMATION_SPEED), "1500");
}

TEST(OptionsShown, NameByAuthor)
{
    EXPECT_EQ(NameByAuthor("%1 by %2", "blue", "Vantorq"), "blue by Vantorq");
    EXPECT_EQ(NameByAuthor("%1 by %2", "blue", " "), "blue");
    EXPECT_EQ(NameByAuthor("%1 by %2", "blue", ""), "blue");
}

CDisplayDevice Device(const std::string& description, DWORD state, std::vector<CDisplayDevice> monitors = {})
{
    CDisplayDevice d;
    d.description = description;
    d.state = state;
    d.monitors = std::move(monitors);
    return d;
}

TEST(DisplayList, EntriesAreNumberedDescribedAndSelected)
{
    const DWORD attached = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP, primary = DISPLAY_DEVICE_PRIMARY_DEVICE;
    const std::vector<CDisplayDevice> adapters = {
        Device("Mirror", DISPLAY_DEVICE_MIRRORING_DRIVER | attached),  // skipped, not numbered
        Device("Card A", attached | primary, {Device("Panel A", 0), Device("Panel B", attached), Device("C", 0)}),
        Device("Card B", 0, {Device("Off", attached)}),                // numbered 2, not listed
        Device("Card C", attached, {Device("First", 0), Device("", 0)}),  // none attached: the last, empty -> first
        Device("Card D", attached),                                    // no monitors
    };
    const std::vector<CDisplayEntry> entries = MonitorListEntries(adapters, -1);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "1. Panel B on Card A");
    EXPECT_EQ(entries[0].number, 1);
    EXPECT_TRUE(entries[0].selected);  // -1: the primary adapter
    EXPECT_EQ(entries[1].text, "3. First on Card C");
    EXPECT_EQ(entries[1].number, 3);
    EXPECT_FALSE(entries[1].selected);
    EXPECT_EQ(entries[2].text, "4. Default Monitor on Card D");

    const std::vector<CDisplayEntry> chosen = MonitorListEntries(adapters, 4);
    EXPECT_FALSE(chosen[0].selected);
    EXPECT_TRUE(chosen[2].selected);
}

TEST(SkinEditor, ParametersQuoteTheFolderWithoutItsBackslash)
{
    const HWND bar = reinterpret_cast<HWND>(INT_PTR(1234));
    const struct {
        const char* folder;
        const char* skin;
        const char* parameters;
    } cases[] = {
        {"C:\\Users\\ann\\Pelmora", "blue", "-hwnd 1234 -config \"C:\\Users\\ann\\Pelmora\" \"blue\""},
        {"C:\\Users\\ann\\Pelmora\\", "my skin", "-hwnd 1234 -config \"C:\\Users\\ann\\Pelmora\" \"my skin\""},
        {"C:\\Users\\ann\\Pelmora", "bad\" -x \"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkinEditorParameters(bar, c.folder, c.skin), c.parameters) << c.skin;
}

TEST(Links, OnlyWebAndMailAddressesBecomeEscapedLinks)
{
    const struct {
        const char* address;
        const char* text;
        const char* anchor;
    } cases[] = {
        {"http://www.example.invalid/", "site", "<a href=\"http://www.example.invalid/\">site</a>"},
        {"https://x.example.invalid/?a=1&b=2", "a&b", "<a href=\"https://x.example.invalid/?a=1&amp;b=2\">a&amp;b</a>"},
        {"mailto:ann@example.invalid", "(ann)", "<a href=\"mailto:ann@example.invalid\">(ann)</a>"},
        {"http://x\" onclick=\"y", "x", "<a href=\"http://x&quot; onclick=&quot;y\">x</a>"},
        {"javascript:alert(1)", "<b>j</b>", "&lt;b&gt;j&lt;/b&gt;"},
        {"file:///c:/windows/system32/calc.exe", "calc", "calc"},
        {"http://", "empty", "empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkAnchor(c.address, c.text), c.anchor) << c.address;
}

TEST(ShellOpen, FailureTextsComeFromTheReturnedCode)
{
    EXPECT_EQ(ShellExecuteErrorText(SE_ERR_FNF), GetErrorMsg(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(ShellExecuteErrorText(SE_ERR_NOASSOC), "No program is associated with this kind of file.");
    EXPECT_NE(ShellExecuteErrorText(0), ShellExecuteErrorText(SE_ERR_NOASSOC));
    EXPECT_FALSE(ShellExecuteErrorText(SE_ERR_ACCESSDENIED).empty());
}

TEST(ShellOpen, AFailureIsReportedOnceWithTheShellsReason)
{
    std::vector<CMessageBoxRequest> boxes;
    SetMessageBoxHandler([&](CMessageBoxRequest& r) {
        boxes.push_back(r);
        return IDOK;
    });
    auto* translator = new fakes::Translator;
    translator->messages["164"] = "Cannot open %1 %2:\n%3";
    const std::string missing = pmtest::ScratchDir("shell") + "\\missing.exe";
    EXPECT_FALSE(OpenFileWithShell("-x \"a b\"", missing, nullptr, translator));
    SetMessageBoxHandler(MessageBoxHandler());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find("Cannot open " + missing + " -x \"a b\":\n"), 0u) << boxes[0].text;
    EXPECT_TRUE(cpp::endsWith(boxes[0].text, ShellExecuteErrorText(SE_ERR_FNF))) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Pelmora");
    EXPECT_EQ(boxes[0].type, UINT(MB_ICONERROR));
    translator->Release();

    const std::string log = about::LogEditorParameters();
    EXPECT_EQ(log, "\"" + getLogPath() + "\"");
}

TEST(RunAtStartup, TheValueIsWrittenQuotedAndRemoved)
{
    const std::string key = "Software/Vantorq/PelmoraTests/Run";
    RemoveRunAtStartup(key);
    EXPECT_FALSE(IsRunAtStartup(key));
    RefreshRunAtStartup(key);  // no value: none is made
    EXPECT_FALSE(IsRunAtStartup(key));

    ASSERT_TRUE(SetRunAtStartup(key));
    EXPECT_TRUE(IsRunAtStartup(key));
    std::string value;
    HKEY k = OpenRegistry(HKEY_CURRENT_USER, key);
    ASSERT_TRUE(k);
    EXPECT_TRUE(ReadFromReg(k, kRunValueName, value));
    CloseRegistry(k);
    EXPECT_EQ(value, "\"" + getModulePath() + "\"");

    // A value of a moved program follows the running one.
    k = OpenRegistry(HKEY_CURRENT_USER, key, KEY_WRITE);
    WriteToReg(k, kRunValueName, "\"C:\\old\\pelmora.exe\"");
    CloseRegistry(k);
    RefreshRunAtStartup(key);
    k = OpenRegistry(HKEY_CURRENT_USER, key);
    ReadFromReg(k, kRunValueName, value);
    CloseRegistry(k);
    EXPECT_EQ(value, "\"" + getModulePath() + "\"");

    EXPECT_TRUE(RemoveRunAtStartup(key));
    EXPECT_FALSE(IsRunAtStartup(key));
}

TEST(PreviewAlert, ShowsTheSampleTextAndMailIconOrFailsCleanly)
{
    auto* alerts = new fakes::AlertManager;
    auto* translator = new fakes::Translator;
    translator->messages["155"] = "This is how alerts look.";
    const HWND owner = reinterpret_cast<HWND>(INT_PTR(0x1230));
    EXPECT_TRUE(ShowPreviewAlert(owner, alerts, translator));
    EXPECT_EQ(alerts->shown, 1);
    EXPECT_EQ(alerts->owner, 0x1230);
    EXPECT_EQ(alerts->shownText, "This is how alerts look.");
    EXPECT_EQ(alerts->icon, 59);
    EXPECT_EQ(alerts->clickResult, S_OK);
    EXPECT_FALSE(ShowPreviewAlert(owner, nullptr, translator));
    alerts->Release();
    translator->Release();
}

TEST(About, VersionLineAndLinksFromTemplates)
{
    auto* translator = new fakes::Translator;
    translator->messages = {{"4", "%1.%2 build %3"}, {"5", "[%1|%2|%3|%4|%5]"}, {"360", "%1 is free."}};
    auto* settings = new fakes::Settings;
    settings->values[HOMEPAGE] = "www.example.invalid/pelmora/";
    settings->values[SUPPORT] = "help@example.invalid";
    settings->values[FORUMS] = "forums.example.invalid/a\"b<c>";
    pm::CTranslatorPtr t(translator);
    EXPECT_EQ(about::VersionLine(t), "1.04 build 75");
    const std::string text = about::LinkText(t, pm::CGlobalSettingsPtr(settings));
    EXPECT_NE(text.find("[<a href=\"http://www.example.invalid/pelmora/\">www.example.invalid/pelmora/</a>|"
                        "<a href=\"mailto:help@example.invalid\">help@example.invalid</a>|"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<a href=\"http://forums.example.invalid/a&quot;b&lt;c&gt;\">"
                        "forums.example.invalid/a&quot;b&lt;c&gt;</a>]"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n\nPelmora is free."), std::string::npos);
    EXPECT_EQ(text.find("Vantorq"), std::string::npos);  // the notice line is a control of its own
    translator->Release();
    settings->Release();
}

TEST(PluginsDialogTexts, AuthorAndHomePageAreEscapedLinks)
{
    CPluginRecord p;
    p.name = "Weather";
    p.author = "Ann & Bo";
    p.homePage = "https://weather.example.invalid/?a=1&b=\"2\"";
    p.description = "Forecasts <b>daily</b>";
    EXPECT_EQ(CPluginsDlg::AuthorText(p), "Ann &amp; Bo");
    p.email = "ann@example.invalid";
    EXPECT_EQ(CPluginsDlg::AuthorText(p),
              "Ann &amp; Bo <a href=\"mailto:ann@example.invalid\">(ann@example.invalid)</a>");
    EXPECT_EQ(CPluginsDlg::HomePageText(p),
              "<a href=\"https://weather.example.invalid/?a=1&amp;b=&quot;2&quot;\">"
              "https://weather.example.invalid/?a=1&amp;b=&quot;2&quot;</a>");
    EXPECT_EQ(CPluginsDlg::DescriptionText(p), "Forecasts &lt;b&gt;daily&lt;/b&gt;");
    p.homePage = "javascript:run()";
    EXPECT_EQ(CPluginsDlg::HomePageText(p), "javascript:run()");
    p.name = "PELMORA";
    EXPECT_FALSE(CPluginsDlg::IsListed(p));
}

}  // namespace
