// Start-up pieces that run in-process: the settings chain, the safe replacement
// of the settings file, and the choice of a skin for the desktop theme.
#include <gtest/gtest.h>
#include "pmtest.h"
#include "GeneralSettings.h"
#include "SettingsFiles.h"
#include "Startup.h"
#include "XmlNode.h"
#include "ServicePtr.h"
#include <comkit/comkit.h>
#include <pmutils/Paths.h>

namespace {

using pmtest::SettingsDoc;

std::string Marker(CXmlNodeFile* doc)
{
    pm::CXmlNodePtr root(doc);
    return root.GetNode("settings/item[@name=skin]").GetAttributeDef("value", "<none>");
}

}  // namespace

TEST(SettingsChain, TakesTheFirstCandidateThatLoadsCleanly)
{
    std::string dir = pmtest::ScratchDir("chain");
    const std::string current = dir + "\\current.xml", backup = dir + "\\backup.xml", v103 = dir + "\\v103.xml",
                      v100 = dir + "\\v100.xml";
    struct Case {
        const char* name;
        const char* current;  // null: no file; "" : damaged
        const char* backup;
        const char* v103;
        // Position of the loaded file in the list given to LoadSettingsChain: 0 is current, 1
        // backup, 2 v103, and -1 means that none loaded. v100 is listed last but not written here.
        int used;
        const char* marker;
    } cases[] = {
        {"current is used", "cur", "bak", "old", 0, "cur"},
        {"missing current falls back", nullptr, "bak", "old", 1, "bak"},
        {"damaged current falls back to the backup", "", "bak", "old", 1, "bak"},
        {"damaged current and backup fall back to an older version", "", "", "old", 2, "old"},
        {"nothing usable", "", nullptr, nullptr, -1, "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so each file is deleted before it is written. Without that,
        // the null in the second row would still find the "cur" file of the first row, and 0 would
        // come back instead of 1.
        for (auto f : {std::make_pair(current, c.current), std::make_pair(backup, c.backup),
                       std::make_pair(v103, c.v103)}) {
            DeleteFileA(f.first.c_str());
            // An empty string writes a document that stops inside a tag, so the file exists but
            // cannot be parsed.
            if (f.second) pmtest::WriteText(f.first, *f.second ? SettingsDoc(f.second) : "<config><settings><item");
        }
        // A new document for each case keeps the marker of an earlier row from passing as the
        // result of this one.
        comkit::ComPtr<CXmlNodeFile> doc;
        ASSERT_HRESULT_SUCCEEDED(CreateXmlNodeFile(doc.ReleaseAndGetAddressOf()));
        EXPECT_EQ(LoadSettingsChain(doc.Get(), {current, backup, v103, v100}), c.used);
        EXPECT_EQ(Marker(doc.Get()), c.marker);
    }
}

// Two commits in a row into the same folder. Each puts new.xml in place as the current file; what
// was current before becomes the backup only if it is undamaged.
TEST(SettingsChain, ADamagedSettingsFileNeverReplacesAGoodBackup)
{
    std::string folder = pmtest::ScratchDir("commit");
    const std::string current = getSettingsFile(folder), backup = getSettingsBakFile(folder);
    std::string error;

    // A clean file becomes the backup when a new one is committed.
    pmtest::WriteText(current, SettingsDoc("first"));
    pmtest::WriteText(folder + "\\new.xml", SettingsDoc("second"));
    ASSERT_TRUE(CommitSettingsFile(folder + "\\new.xml", folder, error)) << error;
    EXPECT_EQ(pmtest::ReadText(current), SettingsDoc("second"));
    EXPECT_EQ(pmtest::ReadText(backup), SettingsDoc("first"));
    EXPECT_FALSE(pmtest::FileExists(folder + "\\new.xml"));

    // A damaged one does not.
    pmtest::WriteText(current, "<config><sett");
    pmtest::WriteText(folder + "\\new.xml", SettingsDoc("third"));
    ASSERT_TRUE(CommitSettingsFile(folder + "\\new.xml", folder, error)) << error;
    EXPECT_EQ(pmtest::ReadText(current), SettingsDoc("third"));
    // "second" was overwritten by the damage above, so the backup keeps "first", the last good
    // file that a commit set aside.
    EXPECT_EQ(pmtest::ReadText(backup), SettingsDoc("first"));
}

TEST(SkinMigration, PicksTheSkinOfTheThemeOrTheDefault)
{
    std::string dir = pmtest::ScratchDir("migrate");
    // The default sits on the second of four entries, so a fallback that simply took the first or
    // the last skin would fail. The two Aero entries differ only in case, so both match the same
    // theme and their order decides.
    pmtest::WriteText(dir + "\\skins.xml",
                      "<skins>"
                      "<skin name=\"silver\" theme=\"Luna.msstyles\" color=\"Metallic\"/>"
                      "<skin name=\"olive\" theme=\"luna.msstyles\" color=\"homestead\" default=\"1\"/>"
                      "<skin name=\"green\" theme=\"Aero.msstyles\" color=\"NormalColor\"/>"
                      "<skin name=\"aero2\" theme=\"aero.msstyles\" color=\"normalcolor\"/>"
                      "</skins>");
    pmtest::WriteText(dir + "\\nodefault.xml", "<skins><skin name=\"silver\" theme=\"Luna.msstyles\" color=\"Metallic\"/></skins>");
    struct Case {
        const char* file;
        const char* skin;  // SKIN_NAME before
        // Makes a difference here only for the skin "blue": 69 lets it be chosen again and 70
        // keeps it, which pins the limit between the two.
        int build;         // PELMORA_BUILD before
        const char* theme;
        const char* color;
        const char* expected;
    } cases[] = {
        {"skins.xml", "", 75, "LUNA.MSSTYLES", "metallic", "silver"},   // case-insensitive match
        {"skins.xml", "", 75, "Aero.msstyles", "NormalColor", "aero2"}, // a later match wins
        {"skins.xml", "", 75, "Classic", "", "olive"},                  // no match: the default
        {"nodefault.xml", "", 75, "Classic", "", "blue"},               // no default either
        {"skins.xml", "blue", 69, "Luna.msstyles", "Metallic", "silver"},  // old "blue" is re-chosen
        {"skins.xml", "blue", 70, "Luna.msstyles", "Metallic", "blue"},    // a recent "blue" stays
        {"skins.xml", "Blue", 69, "Luna.msstyles", "Metallic", "Blue"},    // only exactly "blue"
        {"skins.xml", "red", 0, "Luna.msstyles", "Metallic", "red"},       // a chosen skin stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.skin + " " + c.theme);
        comkit::ComPtr<CGeneralSettingsImpl> settings;
        ASSERT_HRESULT_SUCCEEDED(CreateGeneralSettings(settings.ReleaseAndGetAddressOf()));
        settings->Load(nullptr, nullptr);
        pm::CGlobalSettingsPtr s(settings.Get());
        // Set after Load, so that these are the values MigrateSkinTheme finds. s wraps the same
        // object that is passed to it, so the result can be read back through s.
        s.SetString(SKIN_NAME, c.skin);
        s.SetInt(PELMORA_BUILD, c.build);
        comkit::ComPtr<IXmlNode> skins;
        std::string error;
        ASSERT_TRUE(OpenXmlNode(skins.ReleaseAndGetAddressOf(), dir + "\\" + c.file, error)) << error;
        MigrateSkinTheme(skins.Get(), settings.Get(), c.theme, c.color);
        EXPECT_EQ(s.GetString(SKIN_NAME), c.expected);
    }
}
