// The global settings store over the shipped configuration file and a user's
// settings: keys and defaults, overrides, coded texts, saving and loading.
#include <gtest/gtest.h>
#include <pmutils/XML.h>
#include <string>
#include <type_traits>
#include "BstrConv.h"
#include "GeneralSettings.h"
#include "XmlNode.h"
#include "XmlNodeConfigStore.h"
#include "XmlPtr.h"
#include "pmtest.h"

using pm::CXmlNodePtr;

namespace {

// The text flag decides which of the last two fields counts: value for texts, number for integers.
// The unused one is 0 or null and must not be compared.
struct Expected {
    EGlobalParam param;
    const char* key;
    bool text;
    int number;        // integers
    const char* value;  // texts
};

// Every registered parameter: its stored key and its default. Literal defaults
// are fixed; the others come from the shipped configuration file.
const Expected kDefaults[] = {
    {LANGUAGE, "lang", true, 0, ""},
    {SKIN_NAME, "skin", true, 0, ""},
    {INTERNET_CONNECTION, "internet_connection", false, 1, nullptr},
    {INTERNET_PROXY, "internet_proxy", true, 0, ""},
    {INTERNET_PROXY_PORT, "internet_port", false, 0, nullptr},
    {INTERNET_AUTHENTICATION, "internet_authentication", false, 0, nullptr},
    {INTERNET_USER, "internet_user", true, 0, ""},
    {INTERNET_PASSWORD, "internet_password", true, 0, ""},
    {HOVER_DELAY, "hoverDelay", false, 500, nullptr},
    {AUTOSCROLL_MARGIN, "autoScrollMargin", false, 12, nullptr},
    {AUTOSCROLL_FREQUENCY, "autoScrollFrequency", false, 100, nullptr},
    {AUTOSCROLL_SPEED, "gridScrollSpeed", false, 1, nullptr},
    {SHOW_DETAILS, "showDetails", false, 1, nullptr},
    {DETAILS_SHOW_DELAY, "detailsDelay", false, 500, nullptr},
    {DETAILS_HIDE_DELAY, "detailsFadeDelay", false, 1000, nullptr},
    {SCREEN_EDGE, "screenEdge", false, 1, nullptr},
    {WINDOW_WIDTH, "windowWidth", false, 160, nullptr},
    {WINDOW_POS, "windowpos", true, 0, "10,10,110,600"},
    {MONITOR, "monitor", false, 1, nullptr},
    {ALWAYS_ON_TOP, "alwaysOnTop", false, 0, nullptr},
    {TRAY_ICON, "trayIcon", false, 1, nullptr},
    {TRANSPARENCY, "transparency", false, 0, nullptr},
    {FORCE_WINDOW_TITLE, "forceWindowTitle", false, 0, nullptr},
    {AUTOHIDE, "autohide", false, 0, nullptr},
    {AUTOHIDE_SHOW_DELAY, "autohideShowDelay", false, 200, nullptr},
    {AUTOHIDE_HIDE_DELAY, "autohideHideDelay", false, 1000, nullptr},
    {AUTOHIDE_WIDTH, "autohideWidth", false, 3, nullptr},
    {AUTOHIDE_ANIMATION, "autohideAnimation", false, 1, nullptr},
    {AUTOHIDE_ANIMATION_SPEED, "autohideAnimationSpeed", false, 200, nullptr},
    {CHECK_FOR_UPDATES, "checkForUpdates", false, 7, nullptr},
    {DONT_UPDATE_TO_BUILD, "dont_update_to_build", false, 0, nullptr},
    {SILENT_UPDATE, "automaticUpdates", false, 0, nullptr},
    {UPDATE_TIMESTAMP, "updateTimestamp", true, 0, ""},
    {UPDATE_URL, "updatesUrl2", true, 0, "https://updates.example.invalid/pelmora/latest.xml"},
    {SUPPORT, "support", true, 0, "support@example.invalid"},
    {HOMEPAGE, "homepage3", true, 0, "www.example.invalid/pelmora/"},
    {ALERT_FREQUENCY, "alertFrequency", false, 5, nullptr},
    {ALERT_WIDTH, "alertWidth", false, 250, nullptr},
    {ALERT_HEIGHT, "alertHeight", false, 90, nullptr},
    {ALERT_DURATION, "alertDuration", false, 7, nullptr},
    {ALERT_ANIMATION, "alertAnimation", false, 1, nullptr},
    {ALERT_ANIMATION_SPEED, "alertAnimationSpeed", false, 300, nullptr},
    {ALERT_FLASH, "alertFlash", false, 0, nullptr},
    {ALERT_MARGIN, "alertMargin", false, 10, nullptr},
    {ALERT_IN_FULLSCREEN, "alertWhenFullScreen", false, 0, nullptr},
    {LOCK_WINDOW, "lockWindow", false, 0, nullptr},
    {SHOW_START, "showStart", false, 1, nullptr},
    {PANEL_ICONS, "panelIcons", false, 1, nullptr},
    {SHOW_AUTOHIDE_INFO, "autoHideInfo", false, 1, nullptr},
    {FORUMS, "forums", true, 0, "forums.example.invalid/pelmora/"},
    {ADDINS, "addins", true, 0, "addins.example.invalid/pelmora/"},
    {FAQ, "faq", true, 0, "www.example.invalid/pelmora/faq/"},
    {LOCK_UNDOCKED, "lockUndocked", false, 0, nullptr},
    {DETAILS_ANIMATION, "detailsAnimation", false, 2, nullptr},
    {DETAILS_ANIMATION_SPEED, "detailsAnimationSpeed", false, 200, nullptr},
    {GROUP_ANIMATION_SPEED, "groupAnimationSpeed", false, 200, nullptr},
    {PELMORA_BUILD, "build", false, 0, nullptr},
    {INIT_THRESHOLD, "initThreshold", false, 5, nullptr},
    {CLEANUP_THRESHOLD, "cleanupThreshold", false, 30, nullptr},
    {UNDOCKED_TEXT_COLOR, "undockedTextColor", false, -1, nullptr},
};

CXmlNodePtr OpenFile(const std::string& path)
{
    // Stays null if the file can't be opened. The expectation reports the error without stopping,
    // so callers get a null node and have to check it or accept it.
    IXmlNode* node = nullptr;
    std::string error;
    EXPECT_TRUE(OpenXmlNode(&node, path, error)) << error;
    // Adopt takes over the reference that the call returned, so nothing is released here.
    return CXmlNodePtr::Adopt(node);
}

CXmlNodePtr ShippedDefaults()
{
    CXmlNodePtr root = OpenFile(pmtest::InstallDir() + "\\pelmora.xml");
    // A file that didn't open gives a null node again, which keeps GetNode from being called on
    // nothing.
    return root ? root.GetNode("settings/") : CXmlNodePtr();
}

// Holds one reference to a store for the length of a test. Pass it by reference: a copy would
// share the pointer and release it a second time.
struct Settings {
    CGeneralSettingsImpl* p = nullptr;
    Settings() { EXPECT_EQ(CreateGeneralSettings(&p), S_OK); }
    ~Settings()
    {
        // The pointer is null if creation failed, so it is checked before the release.
        if (p) p->Release();
    }
    CGeneralSettingsImpl* operator->() const { return p; }
    // Takes a plain int, so tests can ask for numbers that belong to no parameter. The starting
    // value -12345 would show up if a call reported success without writing.
    int Int(int param) const
    {
        int v = -12345;
        EXPECT_EQ(p->GetInt(EGlobalParam(param), &v), S_OK);
        return v;
    }
    std::string Text(int param, bool coded = false) const
    {
        // The store allocates the string and the caller frees it. A null result is fine for
        // SysFreeString.
        BSTR b = nullptr;
        EXPECT_EQ(coded ? p->GetCodedString(EGlobalParam(param), &b) : p->GetString(EGlobalParam(param), &b), S_OK);
        std::string s = pm::BstrToString(b);
        SysFreeString(b);
        return s;
    }
    void SetText(int param, const std::string& text, bool coded = false) const
    {
        // The temporary BSTR lives to the end of the function, so it outlasts either call.
        pm::CTempBstr b(text);
        if (coded) p->SetCodedString(EGlobalParam(param), b);
        else p->SetString(EGlobalParam(param), b);
    }
};

// Saves the settings under a "config" root with a "settings" element, as the
// configuration save does, and returns the saved file's path.
std::string SaveToFile(const Settings& s, const std::string& name, bool all, const char* tag = "settings")
{
    auto root = std::make_shared<CXMLElement>(std::string("config"));
    {
        // The inner block lets go of both builders before the tree is written to disk. The child
        // builder needs a name, because a writing store keeps a reference to it.
        pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(root);
        pm::CXmlBuilderPtr settings = builder.AddChild(tag);
        // With all set, the file gets each registered entry. Without it, credentials and proxy are
        // left out, as the statistics test checks.
        s->Save(settings, all);
    }
    std::string path = pmtest::ScratchDir(name) + "\\settings.xml";
    EXPECT_TRUE(root->Save(path));
    return path;
}

}  // namespace

TEST(GlobalSettings, EveryKeyAndDefaultFromTheShippedConfiguration)
{
    CXmlNodePtr defaults = ShippedDefaults();
    ASSERT_TRUE(defaults);
    Settings s;
    // A null second argument means that there are no user settings, so what is read afterwards is
    // purely the defaults.
    s->Load(defaults, nullptr);
    // Guards the table itself: a parameter added or dropped here without changing the count is
    // noticed at once.
    ASSERT_EQ(sizeof kDefaults / sizeof kDefaults[0], 60u);

    for (const Expected& e : kDefaults) {
        // Each text is compared as text and each number as a number; the key is printed so a
        // failure can be found in the table.
        if (e.text) EXPECT_EQ(s.Text(e.param), e.value) << e.key;
        else EXPECT_EQ(s.Int(e.param), e.number) << e.key;
    }

    // Each entry is stored under its key.
    CXmlNodePtr saved = OpenFile(SaveToFile(s, "keys", true)).GetNode("settings/");
    ASSERT_TRUE(saved);
    // Saving everything writes one item per table row, including those whose value is an empty
    // text.
    EXPECT_EQ(saved.GetChildCount(), 60);
    for (const Expected& e : kDefaults) {
        // The predicate is written without quotes, like the paths that the query helpers build.
        CXmlNodePtr item = saved.GetNode(std::string("item[@name=") + e.key + "]");
        ASSERT_TRUE(item) << e.key;
        std::string value = item.GetAttributeDef("value", "<none>");
        if (e.text) EXPECT_EQ(value, e.value) << e.key;
        else EXPECT_EQ(value, std::to_string(e.number)) << e.key;
    }

    // The configuration file carries exactly the defaults that are not literal.
    int items = 0;
    for (CXmlNodePtr item : defaults) {
        ++items;
        std::string key = item.GetAttributeDef("name", "");
        const GlobalParamInfo* info = nullptr;
        size_t count = 0;
        const GlobalParamInfo* table = GlobalParamTable(&count);
        // Looks the key up in the program's own table. If it isn't there, info stays null and the
        // assertion below stops the test before it is used.
        for (size_t i = 0; i < count; ++i)
            if (key == table[i].key) info = &table[i];
        ASSERT_NE(info, nullptr) << key;
        EXPECT_TRUE(info->fromConfiguration) << key;
    }
    // 47 of the 60 defaults come from the file, which leaves 13 literal ones. Moving a default
    // from one place to the other changes this number.
    EXPECT_EQ(items, 47);
}

// The pages build their links as "http://" + address and "mailto:" + address, and
// the statistics mail goes to the support address: the shipped web addresses carry
// no scheme and the support address is a mail address. Only the update address is
// downloaded as it stands.
TEST(GlobalSettings, ShippedAddressesFitTheLinksBuiltFromThem)
{
    Settings s;
    s->Load(ShippedDefaults(), nullptr);
    for (EGlobalParam web : {HOMEPAGE, FORUMS, ADDINS, FAQ}) {
        std::string address = s.Text(web);
        EXPECT_FALSE(address.empty()) << web;
        // Ruling out a colon excludes a scheme, and a port number as well.
        EXPECT_EQ(address.find(':'), std::string::npos) << address;
        EXPECT_EQ(address.find('@'), std::string::npos) << address;
        EXPECT_NE(address.find('.'), std::string::npos) << address;
    }
    std::string support = s.Text(SUPPORT);
    EXPECT_NE(support.find('@'), std::string::npos) << support;
    EXPECT_EQ(support.find(':'), std::string::npos) << support;
    // A slash would mean a web address, which wouldn't work behind "mailto:".
    EXPECT_EQ(support.find('/'), std::string::npos) << support;
    EXPECT_EQ(s.Text(UPDATE_URL).compare(0, 8, "https://"), 0) << s.Text(UPDATE_URL);
}

TEST(GlobalSettings, UserItemsOverrideDefaultsKeyByKey)
{
    CXmlNodePtr user = OpenFile(pmtest::Fixture("host_core\\user_settings.xml")).GetNode("settings/");
    ASSERT_TRUE(user);
    Settings s;
    // Defaults and user items go in with one call. A user item replaces its default only where it
    // brings a value, so the rest of the defaults show through.
    s->Load(ShippedDefaults(), user);
    EXPECT_EQ(s.Int(WINDOW_WIDTH), 222);
    EXPECT_EQ(s.Text(SKIN_NAME), "green");
    EXPECT_EQ(s.Text(UPDATE_URL), "https://mirror.example.invalid/latest.xml");
    EXPECT_EQ(s.Int(HOVER_DELAY), 500);  // an item without "value" keeps the default
    EXPECT_EQ(s.Int(ALERT_WIDTH), 12);   // read as atoi reads "12px"
    // Everything else keeps its default.
    EXPECT_EQ(s.Int(ALERT_HEIGHT), 90);
    EXPECT_EQ(s.Int(MONITOR), 1);
    EXPECT_EQ(s.Text(LANGUAGE), "");
    EXPECT_EQ(s.Text(HOMEPAGE), "www.example.invalid/pelmora/");

    // Two numbers only: the stored text stays, the rectangle falls back.
    EXPECT_EQ(s.Text(WINDOW_POS), "5,5");
    // Text and rectangle are independent here: GetWindowPos interprets the stored text on each
    // call and doesn't write its fallback back.
    RECT r = s->GetWindowPos();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 200);
    EXPECT_EQ(r.bottom, 600);
}

TEST(GlobalSettings, UnregisteredNumbersReadEmptyAndIgnoreWrites)
{
    // A store that was created but not loaded has no entries, yet reading from it still succeeds
    // and gives zero or an empty text.
    Settings s;
    // Before Load: nothing registered at all.
    EXPECT_EQ(s.Int(WINDOW_WIDTH), 0);
    EXPECT_EQ(s.Text(SKIN_NAME), "");
    // This write must leave no trace. After Load the same parameter is read as 160 further down,
    // not as 5.
    s->SetInt(WINDOW_WIDTH, 5);

    s->Load(ShippedDefaults(), nullptr);
    // Covers small numbers without a parameter, negative ones, one far too large and the smallest
    // int. A check against an upper bound alone would let the negative ones through.
    for (int param : {8, 37, 38, 63, 64, -1, 1000, int(0x80000000)}) {
        s->SetInt(EGlobalParam(param), 77);
        s.SetText(param, "77");
        s.SetText(param, "77", true);
        // Zero instead of 77 shows that the write was dropped, although the read itself reports
        // success.
        EXPECT_EQ(s.Int(param), 0) << param;
        EXPECT_EQ(s.Text(param), "") << param;
        EXPECT_EQ(s.Text(param, true), "") << param;
    }
    // The count is still 60, so none of the writes added an entry to the saved file.
    EXPECT_EQ(OpenFile(SaveToFile(s, "unregistered", true)).GetNode("settings/").GetChildCount(), 60);

    // Scripts reach the store through IDispatch with any number.
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(s->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    // GetIDsOfNames takes a non-const pointer, hence the cast; the name is only looked up.
    OLECHAR* name = const_cast<OLECHAR*>(L"GetInt");
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    for (int param : {int(WINDOW_WIDTH), 8, 5000, -3}) {
        VARIANT arg, result;
        VariantInit(&arg);
        VariantInit(&result);
        arg.vt = VT_I4;
        arg.lVal = param;
        // One positional argument and no named ones. The out parameter of GetInt isn't passed,
        // because automation delivers it as the result.
        DISPPARAMS params = {&arg, nullptr, 1, 0};
        ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK)
            << param;
        // The result is an integer even for unknown numbers, so a script gets 0 and no error.
        EXPECT_EQ(result.vt, VT_I4);
        EXPECT_EQ(result.lVal, param == WINDOW_WIDTH ? 160 : 0) << param;
    }
    dispatch->Release();

    // A null out pointer is refused with an error even for parameters that exist. It is the one
    // case here in which a read doesn't return S_OK.
    EXPECT_EQ(s->GetInt(WINDOW_WIDTH, nullptr), E_POINTER);
    EXPECT_EQ(s->GetString(SKIN_NAME, nullptr), E_POINTER);
    EXPECT_EQ(s->GetCodedString(INTERNET_PASSWORD, nullptr), E_POINTER);
}

TEST(GlobalSettings, CodedTextsRoundTripAndAreNotStoredPlain)
{
    Settings s;
    s->Load(ShippedDefaults(), nullptr);
    // Includes a character above 127 and a space, so the coding has to carry more than plain
    // letters.
    const std::string secret = "s3cr\xe9t pass";
    s.SetText(INTERNET_PASSWORD, secret, true);
    // Reading without decoding gives the text as it is stored. It has to hold something, but not
    // the recognisable start of the secret.
    std::string stored = s.Text(INTERNET_PASSWORD);
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("s3cr"), std::string::npos);
    EXPECT_EQ(s.Text(INTERNET_PASSWORD, true), secret);

    std::string path = SaveToFile(s, "coded", true);
    // Checks the file as well as the memory: the coded form is also what gets saved.
    EXPECT_EQ(pmtest::ReadText(path).find("s3cr"), std::string::npos);

    Settings again;
    // The second store starts fresh and gets the coded text from the file, so decoding can't rely
    // on anything kept by the first.
    again->Load(ShippedDefaults(), OpenFile(path).GetNode("settings/"));
    EXPECT_EQ(again.Text(INTERNET_PASSWORD, true), secret);
}

TEST(GlobalSettings, SaveThenLoadGivesTheSameValues)
{
    Settings s;
    s->Load(ShippedDefaults(), nullptr);
    int n = 0;
    for (const Expected& e : kDefaults) {
        ++n;
        // The password is written through the coded setter, because the last check reads it back
        // decoded.
        if (e.param == INTERNET_PASSWORD) s.SetText(e.param, "pw", true);
        else if (e.text) s.SetText(e.param, std::string("v\xe9 <&> ") + e.key);
        else s->SetInt(e.param, n * 7 - 100);
    }
    RECT pos = {-300, 20, 45, 700};
    // Has to come after the loop, which also writes an ordinary text into WINDOW_POS.
    s->SetWindowPos(pos);
    std::string path = SaveToFile(s, "roundtrip", true);

    Settings loaded;
    loaded->Load(ShippedDefaults(), OpenFile(path).GetNode("settings/"));
    for (const Expected& e : kDefaults) {
        // Texts are compared in their stored form, so for the password this compares the coded
        // texts.
        if (e.text) EXPECT_EQ(loaded.Text(e.param), s.Text(e.param)) << e.key;
        else EXPECT_EQ(loaded.Int(e.param), s.Int(e.param)) << e.key;
    }
    EXPECT_EQ(loaded.Text(WINDOW_POS), "-300,20,45,700");
    RECT r = loaded->GetWindowPos();
    // A negative left edge is valid, as for a monitor to the left of the main one, and survives
    // the trip through text.
    EXPECT_TRUE(EqualRect(&r, &pos));
    EXPECT_EQ(loaded.Text(INTERNET_PASSWORD, true), "pw");
}

TEST(GlobalSettings, StatisticsFormLeavesOutCredentialsAndProxy)
{
    Settings s;
    s->Load(ShippedDefaults(), nullptr);
    s.SetText(INTERNET_USER, "alice");
    s.SetText(INTERNET_PASSWORD, "hunter2", true);
    s.SetText(INTERNET_PROXY, "proxy.example.invalid");
    s->SetInt(WINDOW_WIDTH, 180);

    // Passing false asks for the reduced form, and the root's child is named "general" instead of
    // "settings".
    std::string path = SaveToFile(s, "statistics", false, "general");
    std::string text = pmtest::ReadText(path);
    for (const char* hidden : {"internet_user", "internet_password", "internet_proxy", "alice",
                               "proxy.example.invalid"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
    CXmlNodePtr general = OpenFile(path).GetNode("general/");
    ASSERT_TRUE(general);
    // Shows that the reduced form still carries ordinary settings with their current value, not
    // just their default of 160.
    EXPECT_EQ(general.GetNode("item[@name=windowWidth]").GetAttributeDef("value", ""), "180");
}

TEST(GlobalSettings, WindowPositionAndEdge)
{
    // A text is taken as a whole or not at all. In "1,2,3x,4" three parts are good, yet all four
    // sides fall back to 100,100,200,600. In "1,,3,4" the empty part counts as a bad number and
    // isn't skipped. Spaces around a number are accepted.
    struct Case {
        const char* text;
        RECT expected;
    } cases[] = {
        {"1,2,300,400", {1, 2, 300, 400}},
        {" -20 , 5,100,600", {-20, 5, 100, 600}},
        {"1,2,300,400,9,9", {1, 2, 300, 400}},  // more parts: the first four
        {"5,5", {100, 100, 200, 600}},
        {"", {100, 100, 200, 600}},
        {"a,b,c,d", {100, 100, 200, 600}},
        {"1,2,3x,4", {100, 100, 200, 600}},
        {"1,,3,4", {100, 100, 200, 600}},
        {"300,10,100,600", {100, 100, 200, 600}},  // inverted
        {"10,600,110,10", {100, 100, 200, 600}},
        {"10,10,10,600", {100, 100, 200, 600}},    // empty
        {"99999999999,0,1,1", {100, 100, 200, 600}},
    };
    Settings s;
    s->Load(ShippedDefaults(), nullptr);
    // Read before any text is set, so it shows the default 10,10,110,600 and not the fallback,
    // which is a different rectangle.
    RECT def = s->GetWindowPos();  // no item: the registered default
    RECT expectedDef = {10, 10, 110, 600};
    EXPECT_TRUE(EqualRect(&def, &expectedDef));
    for (const Case& c : cases) {
        s.SetText(WINDOW_POS, c.text);
        // A bad text doesn't bring back the previous case's rectangle, so the cases don't depend
        // on their order.
        RECT r = s->GetWindowPos();
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.text << " -> " << r.left << "," << r.top << "," << r.right
                                                << "," << r.bottom;
    }
    // Writing goes the other way, with the four sides joined by commas and no spaces, in the order
    // left, top, right, bottom.
    RECT set = {-5, 0, 95, 480};
    s->SetWindowPos(set);
    EXPECT_EQ(s.Text(WINDOW_POS), "-5,0,95,480");

    for (int edge : {0, 1, 2, -1})  {
        s->SetInt(SCREEN_EDGE, edge);
        // Just 0 means the left edge. Other values, including 2 and -1, count as not left, so an
        // odd number in a settings file doesn't move the window there.
        EXPECT_EQ(s->IsLeftEdge(), edge == 0) << edge;
    }
}

TEST(GlobalSettings, DroppedDocumentsLeaveTheValuesInPlace)
{
    // As at start-up: both documents are file-backed nodes dropped after loading.
    CXmlNodeFile* config = nullptr;
    CXmlNodeFile* user = nullptr;
    ASSERT_EQ(CreateXmlNodeFile(&config), S_OK);
    ASSERT_EQ(CreateXmlNodeFile(&user), S_OK);
    int status = 0;
    std::string error;
    // Stops the test if a document can't be read, since the nodes taken from it below would be
    // useless.
    ASSERT_TRUE(config->Load(pmtest::InstallDir() + "\\pelmora.xml", status, error)) << error;
    ASSERT_TRUE(user->Load(pmtest::Fixture("host_core\\user_settings.xml"), status, error)) << error;
    Settings s;
    // The nodes are wrapped by constructor and not by Adopt, so the test keeps its own references
    // and releases them at the end.
    s->Load(CXmlNodePtr(config).GetNode("settings/"), CXmlNodePtr(user).GetNode("settings/"));
    // Both documents are dropped before the first read, so the values below can't depend on nodes
    // that are still in memory. One of them is a user value and the other a default.
    config->DropFile();
    user->DropFile();
    EXPECT_EQ(s.Int(WINDOW_WIDTH), 222);
    EXPECT_EQ(s.Int(ALERT_HEIGHT), 90);
    config->Release();
    user->Release();
}

// A writing store refers to a builder that its caller keeps alive; one made on
// the fly for the call would dangle, so it does not compile.
static_assert(std::is_constructible<KXmlNodeConfigStore, const pm::CXmlBuilderPtr&>::value, "named builder");
// Naming the type without a reference makes is_constructible try a temporary, where the check
// above tries a named object.
static_assert(!std::is_constructible<KXmlNodeConfigStore, pm::CXmlBuilderPtr>::value, "temporary builder");
// If a raw pointer were accepted through a conversion, the wrapper made for the call would be a
// temporary as well.
static_assert(!std::is_constructible<KXmlNodeConfigStore, IXmlBuilder*>::value, "raw builder pointer");

TEST(ConfigStore, ReadsItemsAndWritesThemThroughABuilder)
{
    CXmlNodePtr settings = OpenFile(pmtest::Fixture("host_core\\document.xml")).GetNode("settings/");
    ASSERT_TRUE(settings);
    KXmlNodeConfigStore reader(settings);
    // Starts with a text that isn't in the document, so the first check shows that it was
    // replaced.
    std::string text = "old";
    EXPECT_TRUE(reader.ReadString("lang", text));
    EXPECT_EQ(text, "english");
    EXPECT_FALSE(reader.ReadString("absent", text));
    // The failed read keeps the result of the one before, so callers can set a default first and
    // ignore the return value.
    EXPECT_EQ(text, "english");
    int value = 42;
    EXPECT_FALSE(reader.ReadInt("novalue", value));  // node without "value"
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(reader.ReadInt("absent", value));
    EXPECT_EQ(value, 42);
    // Success means that a value was present, not that it was a number: "blue" has no leading
    // digits and gives 0, so the 42 is lost.
    EXPECT_TRUE(reader.ReadInt("skin", value));  // "blue" reads as atoi gives it
    EXPECT_EQ(value, 0);
    reader.WriteInt("ignored", 1);  // a reading store writes nothing

    auto root = std::make_shared<CXMLElement>(std::string("settings"));
    {
        pm::CXmlBuilderPtr builder = CreateXmlBuilderPtr(root);
        // The builder is declared first and therefore outlives the store that refers to it.
        KXmlNodeConfigStore writer(builder);
        writer.WriteInt("n", -7);
        writer.WriteString("t", "a b");
        int untouched = 3;
        // A writing store can't read, not even the "n" it has just written, and leaves the
        // variable alone.
        EXPECT_FALSE(writer.ReadInt("n", untouched));
        EXPECT_EQ(untouched, 3);
    }
    // Wraps the same tree for reading without going through a file, after the block has let go of
    // the builder.
    CXmlNodePtr written = CreateXmlNodePtr(root);
    EXPECT_EQ(written.GetNode("item[@name=n]").GetAttributeDef("value", ""), "-7");
    EXPECT_EQ(written.GetNode("item[@name=t]").GetAttributeDef("value", ""), "a b");
}
