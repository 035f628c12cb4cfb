// The usage statistics: averages from tables, counter keys, the layout of
// "pelmora.stat" with its attribute and category order, the system
// information order with the OS names, and loading damaged or partial files.
#include <gtest/gtest.h>
#include <pmutils/XML.h>
#include "StatDatabase.h"
#include "pmtest.h"

namespace {

// Makes the database usable as a local variable: the reference counts are constant, so no Release
// can destroy it and its lifetime is that of the enclosing scope.
class Db : public CStatDatabaseImpl {
public:
    STDMETHODIMP QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

// Lists the children of e in document order: their tag names when attribute is null, otherwise the
// value of that attribute, with "" where it is missing. A null e gives an empty list, so a path
// that is not in the file shows up as a failed comparison and not as a crash.
std::vector<std::string> Names(const IXmlElementPtr& e, const char* attribute)
{
    std::vector<std::string> out;
    for (size_t i = 0; e && i < e->getChildCount(); ++i)
        out.push_back(attribute ? e->getChild(i)->getAttrDefA(attribute, "") : e->getChild(i)->getNameA());
    return out;
}

}  // namespace

TEST(Statistics, AveragesTruncateAndDoNotOverflow)
{
    // 10 and 11 sum to 21, and 21 / 2 gives 10; -11 / 2 gives -5, not -6. Three samples of
    // 2000000000 sum to 6000000000, which a 32-bit sum cannot hold. With no samples the minimum is
    // the largest int and the maximum the smallest, so that the first sample replaces both.
    struct { std::vector<int> samples; int ave, min, max, count; } cases[] = {
        {{10, 11}, 10, 10, 11, 2},
        {{}, 0, 2147483647, -2147483647 - 1, 0},
        {{-5, -6}, -5, -6, -5, 2},  // toward zero
        {{2000000000, 2000000000, 2000000000}, 2000000000, 2000000000, 2000000000, 3},
    };
    for (auto& c : cases) {
        stats::Average a;
        for (int v : c.samples) stats::AddSample(a, v);
        EXPECT_EQ(c.ave, a.average) << c.samples.size();
        EXPECT_EQ(c.min, a.minimum);
        EXPECT_EQ(c.max, a.maximum);
        EXPECT_EQ(c.count, a.count);
    }
}

TEST(Statistics, CountersByKeyAndIndex)
{
    Db db;
    db.Init(pmtest::ScratchDir("stats-keys"));
    const int tick = db.Register("tick", "clock", 2);
    EXPECT_EQ(tick, db.Register("tick", "clock", 2));
    EXPECT_EQ(tick, db.Register("tick", "clock", 0)) << "an existing counter whatever the kind";
    // Joined with an underscore, both pairs would read "a_b_c" and share one counter.
    EXPECT_NE(db.Register("a_b", "c", 2), db.Register("a", "b_c", 2)) << "the pair is the key";
    db.AddSample(tick, 10);
    // Three counters exist by now, so -1 and 99 are both out of range. Such samples are dropped,
    // and the count of tick below stays at 1.
    db.AddSample(-1, 5);
    db.AddSample(99, 5);
    ASSERT_TRUE(db.GetAverage(tick));
    EXPECT_EQ(1, db.GetAverage(tick)->count);
    EXPECT_FALSE(db.GetAverage(99));
}

TEST(Statistics, FileLayoutAndOrder)
{
    Db db;
    const std::string folder = pmtest::ScratchDir("stats-file");
    db.Init(folder);
    // Registered out of order on purpose: tick before general and a, and notes before clock. The
    // file is expected to list categories and the entries in them by name, so the order of
    // registration must not show through.
    const int tick = db.Register("tick", "notes", 2);
    db.AddSample(tick, 10);
    db.AddSample(tick, 11);
    db.Register("tick", "clock", 2);
    db.Register("general", "load", 2);
    db.Register("a", "plain", 0);
    db.Register("a", "events", 1);
    ASSERT_TRUE(db.Save(nullptr, nullptr));

    // Read back with the plain XML loader, so the checks see the file itself and not what the
    // database makes of it.
    CXMLFile file;
    int status = 0;
    std::string error;
    ASSERT_TRUE(file.Load(folder + "\\pelmora.stat", status, error)) << error;
    EXPECT_EQ("root", file.getRoot()->getNameA());
    EXPECT_EQ((std::vector<std::string>{"config", "stat"}), Names(file.getRoot(), nullptr));
    EXPECT_EQ((std::vector<std::string>{"sysinfo", "general", "pelmora"}), Names(file.get("config"), nullptr));
    // The comparison is exact: an item added, dropped or moved in the system information fails
    // here.
    EXPECT_EQ((std::vector<std::string>{"PelmoraBuild", "OS", "CSD", "Lang", "ProcName", "ProcSpeed", "NumberOfProc",
                                        "RAM", "WebBrowser", "IE", "Outlook", "MailClient", "ScreenWidth",
                                        "ScreenHeight", "Antialiasing", "AntialiasingType", "ThemeName",
                                        "ThemeColor"}),
              Names(file.get("config/sysinfo"), "name"));
    EXPECT_EQ("75", file.get("config/sysinfo/item[@name=PelmoraBuild]")->getAttrDefA("val", ""));
    EXPECT_EQ("1280", file.get("config/sysinfo/item[@name=ScreenWidth]")->getAttrDefA("val", ""));
    EXPECT_EQ((std::vector<std::string>{"a", "general", "tick"}), Names(file.get("stat"), "name"));
    EXPECT_EQ((std::vector<std::string>{"clock", "notes"}), Names(file.get("stat/category[@name=tick]"), "name"));
    // The entries of kinds 0 and 1 come out under different tags, while kind 2 is written as an
    // average.
    EXPECT_EQ((std::vector<std::string>{"counter", "variable"}), Names(file.get("stat/category[@name=a]"), nullptr));
    IXmlElementPtr notes = file.get("stat/category[@name=tick]/average[@name=notes]");
    ASSERT_TRUE(notes);
    std::vector<std::string> attributes;
    // Copies the name character by character into a narrow string, which is enough for the ASCII
    // names used here.
    for (const auto& a : notes->getAttrs()) attributes.push_back(std::string(a.first.begin(), a.first.end()));
    EXPECT_EQ((std::vector<std::string>{"name", "ave", "min", "max", "counter"}), attributes);
    EXPECT_EQ("10", notes->getAttrDefA("ave", ""));
    EXPECT_EQ("11", notes->getAttrDefA("max", ""));
    // The "counter" attribute holds the number of samples, here the 10 and the 11 added above.
    EXPECT_EQ("2", notes->getAttrDefA("counter", ""));
    EXPECT_EQ(1u, file.get("stat/category[@name=a]/variable")->getAttrs().size()) << "a variable has its name only";

    // What was saved comes back.
    Db again;
    again.Init(folder);
    ASSERT_TRUE(again.Load());
    // For a known pair Register works as a lookup, so this gives the index of the restored
    // counter. Had Load not brought it back, a new one with a count of 0 would be returned.
    const stats::Average* restored = again.GetAverage(again.Register("tick", "notes", 2));
    ASSERT_TRUE(restored);
    EXPECT_EQ(2, restored->count);
    EXPECT_EQ(10, restored->minimum);
}

TEST(Statistics, DamagedAndPartialFiles)
{
    const std::string folder = pmtest::ScratchDir("stats-partial");
    // Four deviations in one file: "broken" has no max, AVERAGE is in upper case and has no name,
    // a variable stands among the averages, and the second category has the tag "other". None of
    // them may keep "good" from loading.
    pmtest::WriteText(folder + "\\pelmora.stat",
                      "<?xml version=\"1.0\"?><root><stat>"
                      "<category name=\"tick\"><average name=\"broken\" ave=\"1\" min=\"1\" counter=\"1\"/>"
                      "<average name=\"good\" ave=\"7\" min=\"5\" max=\"9\" counter=\"3\"/><AVERAGE ave=\"1\"/>"
                      "<variable name=\"v\"/></category>"
                      "<other name=\"load\"><average name=\"x\" ave=\"4\" min=\"4\" max=\"4\" counter=\"1\"/></other>"
                      "</stat></root>");
    Db db;
    db.Init(folder);
    ASSERT_TRUE(db.Load());
    const stats::Average* good = db.GetAverage(db.Register("tick", "good", 2));
    ASSERT_TRUE(good);
    EXPECT_EQ(7, good->average);
    EXPECT_EQ(3, good->count);
    EXPECT_EQ(0, db.GetAverage(db.Register("tick", "broken", 2))->count) << "skipped, so registered afresh";
    EXPECT_EQ(1, db.GetAverage(db.Register("load", "x", 2))->count) << "another tag still names a category";

    pmtest::WriteText(folder + "\\pelmora.stat", "<root><stat><category name=\"tick\">");
    // A second database, because db still holds the counters restored from the first file.
    Db damaged;
    damaged.Init(folder);
    EXPECT_FALSE(damaged.Load());
    // Indexes start at 0, so getting 0 for this pair means that no counter was registered before
    // it.
    EXPECT_EQ(0, damaged.Register("tick", "good", 2)) << "nothing was restored";
}

TEST(Statistics, SystemNamesAndTexts)
{
    // Versions without a name of their own are shown as major * 100 + minor: 4.0 gives 400 and 6.1
    // gives 601.
    struct { DWORD platform, major, minor; const char* name; } os[] = {
        {2, 5, 0, "Windows 2000"}, {2, 5, 1, "Windows XP"}, {2, 5, 2, "Windows Server 2003"},
        {2, 4, 0, "Windows NT 400"}, {2, 6, 1, "Windows NT 601"}, {1, 4, 10, "Windows 98"},
        {1, 4, 90, "Windows Me"}, {1, 4, 0, "Windows 9X 400"},
    };
    for (auto& c : os) EXPECT_EQ(c.name, stats::OsName(c.platform, c.major, c.minor)) << c.name;
    // Only the number at the end counts. 8 and 11 have a product year; 12 has none and is shown as
    // it is.
    struct { const char* curVer; const char* name; } outlook[] = {
        {"Outlook.Application.8", "97"}, {"Outlook.Application.11", "2003"}, {"Outlook.Application.12", "12"},
        {"", "not installed"},
    };
    for (auto& c : outlook) EXPECT_EQ(c.name, stats::OutlookName(c.curVer)) << c.curVer;
    // A quoted path runs to its closing quote, so the blanks in it do not cut it short; an
    // unquoted one ends at the first blank. Folder and extension are then dropped.
    struct { const char* command; const char* program; } browsers[] = {
        {"\"C:\\Program Files\\Web Browser\\browse.exe\" -url \"%1\"", "browse"},
        {"C:\\bin\\view.exe %1", "view"},
        {"", ""},
    };
    for (auto& c : browsers) EXPECT_EQ(c.program, stats::ProgramOfCommand(c.command)) << c.command;
}
