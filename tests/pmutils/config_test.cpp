/*
 * Exercises CConfig against a store kept in an XML element in memory. Register sets up the same
 * eight entries for each test, with defaults from literals or from a defaults store; the tests
 * then load, change and save values and compare what arrives. ItemStore serves as the source of
 * defaults, as user settings and as the save target, so one element can be written by one CConfig
 * and read back by another.
 */
#include <gtest/gtest.h>
#include <pmutils/Config.h>
#include <pmutils/Texts.h>
#include <pmutils/XML.h>
#include <map>

namespace {

// A store like the host's: "item" elements with "name" and "value".
class ItemStore : public IConfigStore {
public:
    // The element is shared, not copied, so a test that keeps its own pointer sees what is written
    // through the store.
    explicit ItemStore(CXMLElementPtr e) : m_e(e) {}
    bool ReadInt(const std::string& key, int& value) override {
        std::string s;
        // On a missing key the caller's value stays untouched, which is how a default survives a
        // load.
        if (!ReadString(key, s)) return false;
        value = cpp::atoi(s);
        return true;
    }
    bool ReadString(const std::string& key, std::string& value) override {
        IXmlElementPtr item = m_e->getXPathA("item[@name=" + key + "]");
        // False both when no item has the name and when the item lacks its value attribute.
        return item && item->getAttrA("value", value);
    }
    void WriteInt(const std::string& key, int value) override { WriteString(key, std::to_string(value)); }
    void WriteString(const std::string& key, const std::string& value) override {
        // Each write appends an item without looking for an existing one of that name, so the save
        // tests start from a fresh element.
        CXMLElementPtr item = m_e->push_elem("item");
        item->push_attr("name", key);
        item->push_attr("value", value);
    }
    std::map<std::string, std::string> Items() const {
        std::map<std::string, std::string> r;
        // If a name occurs twice, the later item wins, so the size of the map counts distinct
        // names.
        for (size_t i = 0; i < m_e->getChildCount(); ++i)
            r[m_e->getChild(i)->getAttrDefA("name", "")] = m_e->getChild(i)->getAttrDefA("value", "");
        return r;
    }

private:
    CXMLElementPtr m_e;
};

CXMLElementPtr Items(std::initializer_list<std::pair<const char*, const char*>> items) {
    CXMLElementPtr e = std::make_shared<CXMLElement>("settings");
    for (auto& kv : items) {
        CXMLElementPtr item = e->push_elem("item");
        item->push_attr("name", kv.first);
        item->push_attr("value", kv.second);
    }
    return e;
}

// These are the entry numbers CConfig is addressed by, 0 to 7. The 99 used below is therefore
// never registered.
enum { LANG, WIDTH, POS, PROXY, PASSWORD, HOVER, URL, BUILD };

// The entries made with the InitConf calls are the ones that SaveConfig leaves out when its second
// argument is false. Three entries take their default from the store passed in, the others from a
// literal.
void Register(CConfig& c, IConfigStore& defaults) {
    c.InitString(LANG, "lang", "");
    c.InitInt(WIDTH, "windowWidth", defaults);
    c.InitString(POS, "windowpos", "10,10,110,600");
    c.InitConfString(PROXY, "internet_proxy", "");
    c.InitConfString(PASSWORD, "internet_password", "");
    c.InitInt(HOVER, "hoverDelay", defaults);
    c.InitConfString(URL, "updatesUrl2", defaults);
    c.InitConfInt(BUILD, "build", 0);
}

}  // namespace

TEST(Config, DefaultsFromLiteralsAndFromTheDefaultsStore) {
    ItemStore defaults(Items({{"windowWidth", "120"}, {"updatesUrl2", "https://example.test/v"}}));
    CConfig c;
    Register(c, defaults);
    EXPECT_EQ("", c.GetString(LANG));
    // The defaults store holds the text 120; ReadInt turns it into the number.
    EXPECT_EQ(120, c.GetInt(WIDTH));
    EXPECT_EQ("10,10,110,600", c.GetString(POS));
    EXPECT_EQ(0, c.GetInt(HOVER));  // missing from the defaults file
    EXPECT_EQ("https://example.test/v", c.GetString(URL));
    // Unregistered numbers read as nothing and ignore writes.
    EXPECT_EQ(0, c.GetInt(99));
    EXPECT_EQ("", c.GetString(99));
    // Writing to an unknown number must not create an entry, which the next line checks.
    c.SetInt(99, 5);
    EXPECT_FALSE(c.IsRegistered(99));
}

TEST(Config, LoadOverridesKeyByKey) {
    ItemStore defaults(Items({{"windowWidth", "120"}, {"hoverDelay", "300"}}));
    CConfig c;
    Register(c, defaults);
    // Covers a replaced number, a replaced text and a name that no entry uses, which the load has
    // to pass over.
    ItemStore user(Items({{"hoverDelay", "500"}, {"lang", "german"}, {"unknown", "x"}, {"windowpos", "1,2"}}));
    c.Load(user);
    EXPECT_EQ(500, c.GetInt(HOVER));
    EXPECT_EQ("german", c.GetString(LANG));
    EXPECT_EQ(120, c.GetInt(WIDTH));  // not in the user store: default kept
    EXPECT_EQ("1,2", c.GetString(POS));
    // An item without its value leaves the current value.
    CXMLElementPtr partial = Items({});
    // ReadString finds this item but no value attribute, so ReadInt returns false and hoverDelay
    // keeps the 500 from the load before.
    partial->push_elem("item")->push_attr("name", "hoverDelay");
    ItemStore p(partial);
    c.Load(p);
    EXPECT_EQ(500, c.GetInt(HOVER));
}

TEST(Config, IntegerAndTextViewsOfOneEntry) {
    ItemStore none(Items({}));
    CConfig c;
    Register(c, none);
    // The entry was registered as an integer and is set as text here; LANG below goes the opposite
    // way. Either type can be read from either kind of entry.
    c.SetString(WIDTH, "77");
    EXPECT_EQ(77, c.GetInt(WIDTH));
    EXPECT_EQ("77", c.GetString(WIDTH));
    c.SetInt(LANG, 3);
    EXPECT_EQ("3", c.GetString(LANG));
    ItemStore user(Items({{"windowWidth", "12abc"}}));
    c.Load(user);
    EXPECT_EQ(12, c.GetInt(WIDTH));  // read the way atoi reads it
}

TEST(Config, SaveAllWritesEverythingAndReadsBack) {
    ItemStore none(Items({}));
    CConfig c;
    Register(c, none);
    c.SetString(PROXY, "proxy.local");
    c.SetString(PASSWORD, "0a1b2c");
    c.SetInt(BUILD, 75);
    c.SetInt(WIDTH, 130);
    CXMLElementPtr out = std::make_shared<CXMLElement>("settings");
    ItemStore store(out);
    c.SaveConfig(store, true);
    auto items = store.Items();
    // One item for each of the eight registered entries, including those still at their default.
    EXPECT_EQ(8u, items.size());
    EXPECT_EQ("proxy.local", items["internet_proxy"]);
    EXPECT_EQ("75", items["build"]);

    // A second object starts from the defaults, so 130, 75 and the password can have come from the
    // saved store alone.
    CConfig again;
    Register(again, none);
    again.Load(store);
    EXPECT_EQ(130, again.GetInt(WIDTH));
    EXPECT_EQ("0a1b2c", again.GetString(PASSWORD));
    EXPECT_EQ(75, again.GetInt(BUILD));
}

TEST(Config, SaveWithoutAllLeavesOutTheConfEntries) {
    ItemStore none(Items({}));
    CConfig c;
    Register(c, none);
    c.SetString(PROXY, "proxy.local");
    c.SetString(PASSWORD, "secret-coded");
    CXMLElementPtr out = std::make_shared<CXMLElement>("general");
    ItemStore store(out);
    // The same entries are registered as in the full save, but the four InitConf ones must be
    // missing from the output.
    c.SaveConfig(store, false);
    auto items = store.Items();
    EXPECT_EQ(0u, items.count("internet_proxy"));
    EXPECT_EQ(0u, items.count("internet_password"));
    EXPECT_EQ(0u, items.count("updatesUrl2"));
    EXPECT_EQ(1u, items.count("windowWidth"));
    EXPECT_EQ(1u, items.count("lang"));
    // Searches the whole serialized text, so the password would also be noticed under another name
    // or attribute.
    EXPECT_EQ(std::string::npos, out->SaveToString().find("secret"));
}
