/*
 * Compares the text and path helpers with known answers. The text tests and the parts-of-path test
 * are plain calls checked against literals. The folder and settings tests work on real directories
 * below a scratch directory, and there the steps build on one another: files and folders made
 * early in a test are listed, read or removed further down.
 */
#include <gtest/gtest.h>
#include <pmutils/Paths.h>
#include <pmutils/Texts.h>
#include "pmtest.h"

TEST(Texts, Numbers) {
    struct Case {
        const char* text;
        int plain;
        // True when the whole text is a number; blanks around it and a sign are accepted, trailing
        // letters are not.
        bool ok;
    } cases[] = {
        {"42", 42, true}, {"  -7 ", -7, true}, {"+3", 3, true}, {"12abc", 12, false},
        {"abc", 0, false}, {"", 0, false}, {"-", 0, false}, {"99999999999", 2147483647, false},
    };
    for (const Case& c : cases) {
        // Starts from the opposite of the expected flag, so the check fails if atoi leaves ok
        // untouched.
        bool ok = !c.ok;
        cpp::atoi(c.text, ok);
        EXPECT_EQ(c.ok, ok) << c.text;
        if (std::string(c.text) != "99999999999") {
            // A bad tail does not void the digits before it: "12abc" gives 12 although ok is
            // false.
            EXPECT_EQ(c.plain, cpp::atoi(c.text)) << c.text;
        }
    }
    // Padding fills up to the width but does not cut: "7" gets two zeros, while "1234" is longer
    // than 3 and stays whole.
    EXPECT_EQ("007", padLeft("7", 3, '0'));
    EXPECT_EQ("1234", padLeft("1234", 3, '0'));
    EXPECT_TRUE(str2bool("TRUE"));
    EXPECT_TRUE(str2bool("1"));
    EXPECT_FALSE(str2bool("0"));
    EXPECT_FALSE(str2bool("nonsense"));
}

TEST(Texts, SplitTrimTokens) {
    EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), split("a,,b", ','));
    EXPECT_EQ((std::vector<std::string>{""}), split("", ','));
    EXPECT_EQ("a b", Trim(" \t a b \r\n"));
    // CR and LF become one blank apiece, so a pair leaves two.
    EXPECT_EQ("a  b", LFCR2space("a\r\nb"));
    // The rest keeps its own quotes and inner blanks. In the next case the blank inside the quoted
    // token does not end the token.
    EXPECT_EQ("\"c:\\x y\\f.pmpackage\"", removeFirstToken("[open(\"x\")] \"c:\\x y\\f.pmpackage\""));
    EXPECT_EQ("rest of it", removeFirstToken("\"quoted first\"   rest of it"));
    EXPECT_EQ("c:\\a b", removeQuotationMark(" \"c:\\a b\" "));
    EXPECT_EQ("no\"quote", removeQuotationMark("no\"quote"));
    EXPECT_LT(CompareNoCase("Alpha", "beta"), 0);
    EXPECT_TRUE(EqualNoCase("SafeMode", "safemode"));
    EXPECT_EQ("Cannot load skin.\nbroken 3", FormatStr("Cannot load skin.\n%s %d", "broken", 3));
}

TEST(Texts, ErrorTexts) {
    EXPECT_FALSE(GetErrorMsg(ERROR_FILE_NOT_FOUND).empty());
    std::string m = ErrorInfoMsg("Invalid progid: x.y", CO_E_CLASSSTRING);
    EXPECT_EQ(0u, m.find("Invalid progid: x.y "));
    // CO_E_CLASSSTRING is 0x800401F3; the code must show in hex after the caller's text.
    EXPECT_NE(std::string::npos, m.find("0x800401F3"));
}

TEST(Paths, PartsOfPaths) {
    EXPECT_EQ("txt", getExt("c:\\a.b\\file.txt"));
    // The dot of the folder a.b must not be taken for the start of an extension.
    EXPECT_EQ("", getExt("c:\\a.b\\file"));
    EXPECT_EQ("c:\\a.b\\", removeFileName("c:\\a.b\\file.txt"));
    EXPECT_EQ("file", getFileTitle("c:\\a.b\\file.txt"));
    EXPECT_EQ("c:\\a\\", pathAddBackslash("c:\\a"));
    EXPECT_EQ("c:\\a\\", pathAddBackslash("c:\\a\\"));
    EXPECT_TRUE(isAbsolutePath("c:\\x"));
    EXPECT_TRUE(isAbsolutePath("\\\\server\\share"));
    EXPECT_FALSE(isAbsolutePath("skins\\blue"));
    // The ".." takes away sub and the "." changes nothing. An absolute second path, as in the next
    // case, makes the base irrelevant.
    EXPECT_EQ("c:\\doc\\img\\a.bmp", getAbsolutePath("c:\\doc\\sub\\", "..\\img\\.\\a.bmp"));
    EXPECT_EQ("d:\\x.dll", getAbsolutePath("c:\\doc\\", "d:\\x.dll"));
}

TEST(Paths, FoldersAndListing) {
    std::string dir = pmtest::ScratchDir("paths");
    std::string deep = dir + "\\a\\b\\c";
    EXPECT_TRUE(createDirectories(deep));
    EXPECT_TRUE(directoryExists(deep));
    pmtest::WriteText(dir + "\\B.pmplugin", "1");
    pmtest::WriteText(dir + "\\a.pmplugin", "2");
    pmtest::WriteText(dir + "\\c.txt", "3");
    // The order ignores case: by byte values B would come before a.
    EXPECT_EQ((std::vector<std::string>{dir + "\\a.pmplugin", dir + "\\B.pmplugin"}), glob(dir + "\\*.pmplugin"));
    EXPECT_EQ((std::vector<std::string>{dir + "\\a"}), globDirectories(dir + "\\*.*"));
    EXPECT_EQ((std::vector<std::string>{dir + "\\a", dir + "\\a.pmplugin", dir + "\\B.pmplugin", dir + "\\c.txt"}),
              globEntries(dir + "\\*"));
    pmtest::WriteText(dir + "\\lines.txt", "one\r\ntwo\nthree");
    std::vector<std::string> lines;
    EXPECT_TRUE(readLines(dir + "\\lines.txt", lines));
    // Both kinds of line end are accepted, and the last line counts without one.
    EXPECT_EQ((std::vector<std::string>{"one", "two", "three"}), lines);
    std::string tmp = getTempFileName(dir);
    // The name comes with an existing file, so it is already taken when the caller gets it.
    EXPECT_TRUE(fileExists(tmp));
    EXPECT_EQ(pathAddBackslash(dir), removeFileName(tmp));
    // The folder still contains b\c, so removal has to work on a tree that is not empty.
    EXPECT_TRUE(removeDirectory(dir + "\\a"));
    EXPECT_FALSE(directoryExists(dir + "\\a"));
}

TEST(Paths, SettingsFiles) {
    std::string dir = pmtest::ScratchDir("settings");
    std::string folder = getSettingsPath(dir + "\\user\\");
    // An absolute argument is itself the folder: it loses its closing backslash and is created. A
    // bare name, as further down, becomes the last part of a folder path.
    EXPECT_EQ(dir + "\\user", folder);
    EXPECT_TRUE(directoryExists(folder));
    EXPECT_EQ(folder + "\\settings.xml", getSettingsFile(folder));
    EXPECT_NE(getSettingsFile(folder), getSettingsBakFile(folder));
    EXPECT_NE(getv103SettingsFile(), getv100SettingsFile());
    std::string product = getSettingsPath("Pelmora");
    EXPECT_EQ("Pelmora", getFileName(product));
    EXPECT_TRUE(directoryExists(product));
    EXPECT_EQ('\\', getInstallDir().back());
}
