// The zip reader: entry names, stored and deflated entries with their folders,
// and archives it refuses.
#include <gtest/gtest.h>
#include <pmutils/Paths.h>
#include "TestZip.h"
#include "ZipReader.h"
#include "pmtest.h"

// Each row gives an entry name, the verdict and the relative path expected. A ".." refuses the
// name when it is a whole component, even where the path would stay inside, as in "a\..\b.txt".
// Dots within a longer component, as in "a..b/c..", are ordinary. Accepted names come back with
// backslashes, and empty or "." components dropped.
TEST(ZipReader, EntryNamesBelowTheFolder)
{
    const struct {
        const char* name;
        bool safe;
        const char* relative;
    } cases[] = {
        {"a.txt", true, "a.txt"},
        {"x/y/z.txt", true, "x\\y\\z.txt"},
        {"x\\y.txt", true, "x\\y.txt"},
        {"./x//y.txt", true, "x\\y.txt"},
        {"dir/", true, "dir"},
        {"a..b/c..", true, "a..b\\c.."},
        {"", false, ""},
        {"/", false, ""},
        {"/etc/passwd", false, ""},
        {"\\abs.txt", false, ""},
        {"C:/evil.txt", false, ""},
        {"c:evil.txt", false, ""},
        {"a.txt:stream", false, ""},
        {"../evil.txt", false, ""},
        {"a/../../evil.txt", false, ""},
        {"a\\..\\b.txt", false, ""},
        {"..", false, ""},
    };
    for (const auto& c : cases) {
        // The preset text shows that a refusal clears the result: a caller that ignores the
        // verdict gets "" and not an older path.
        std::string relative = "unchanged";
        EXPECT_EQ(zip::SafeEntryPath(c.name, relative), c.safe) << c.name;
        EXPECT_EQ(relative, c.relative) << c.name;
    }
}

// One archive covers a stored entry, a deflated one, a folder entry and an empty deflated one.
// "sub/deep/big.bin" has no folder entries of its own, so unpacking has to create its parent
// folders.
TEST(ZipReader, UnpacksStoredAndDeflatedEntriesWithTheirFolders)
{
    const std::string folder = pmtest::ScratchDir("unpack");
    const std::string archive = folder + "\\p.zip";
    const std::string big(100000, 'x');
    ASSERT_TRUE(testzip::Write(archive, testzip::Build({
                                            {"readme.txt", "stored text", false},
                                            {"sub/deep/big.bin", big, true},
                                            {"empty/", "", false},
                                            {"zero.txt", "", true},
                                        })));
    const std::string out = folder + "\\out";
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    // An existing file is overwritten.
    ASSERT_TRUE(pmtest::WriteText(out + "\\readme.txt", "old content that is longer"));
    std::string error;
    ASSERT_TRUE(zip::ExtractAll(archive, out, error)) << error;
    // The old file was longer than the new text, so a file overwritten without being cut to length
    // would keep a tail of the old content.
    EXPECT_EQ(pmtest::ReadText(out + "\\readme.txt"), "stored text");
    EXPECT_EQ(pmtest::ReadText(out + "\\sub\\deep\\big.bin"), big);
    EXPECT_TRUE(directoryExists(out + "\\empty"));
    EXPECT_TRUE(fileExists(out + "\\zero.txt"));
    EXPECT_EQ(pmtest::ReadText(out + "\\zero.txt"), "");
}

// Every case must fail with its exact message and leave the target folder empty. Two of the
// archives begin with a good entry, so a reader that wrote entries before checking the later ones
// would be caught.
TEST(ZipReader, RefusesWhatItCannotUnpackAndWritesNothing)
{
    const std::string good = testzip::Build({{"a.txt", "some text to pack", true}});
    std::string badCrc = good;
    // The stored checksum of the local header and of the directory, both spoiled.
    badCrc[14] ^= 0x55;
    // Both copies are changed by the same bits and still agree with each other. Only comparing
    // them with the checksum of the unpacked data reveals the damage.
    badCrc[good.find("PK\x01\x02") + 16] ^= 0x55;
    std::string truncatedData = testzip::Build({{"a.txt", std::string(5000, 'q') + "tail", true}});
    // The local header takes 30 bytes and the name "a.txt" 5, so this is offset 37, the third byte
    // of the packed data.
    truncatedData[30 + 5 + 2] ^= 0x7F;  // inside the deflated bytes
    // The last field sets the compression method number, here one that is neither stored (0) nor
    // deflated (8).
    testzip::Entry bzip2{"a.txt", "text", false, 12};

    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"garbage", std::string("this is not a zip archive at all, only text"), "Invalid file format"},
        {"empty", std::string(), "Invalid file format"},
        {"cut-off", good.substr(0, good.size() / 2), "Invalid file format"},
        {"checksum", badCrc, "Invalid file format"},
        {"damaged-data", truncatedData, "Invalid file format"},
        {"other-method", testzip::Build({{"b.txt", "fine", true}, bzip2}), "Invalid file format"},
        {"slip-up", testzip::Build({{"ok.txt", "fine", true}, {"../evil.txt", "x", true}}),
         "The package holds an entry that would be written outside its folder: ../evil.txt"},
        {"slip-drive", testzip::Build({{"C:/evil.txt", "x", false}}),
         "The package holds an entry that would be written outside its folder: C:/evil.txt"},
        {"slip-absolute", testzip::Build({{"/evil.txt", "x", false}}),
         "The package holds an entry that would be written outside its folder: /evil.txt"},
        {"slip-deep", testzip::Build({{"a/../../evil.txt", "x", false}}),
         "The package holds an entry that would be written outside its folder: a/../../evil.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = pmtest::ScratchDir(c.name);
        const std::string archive = folder + "\\p.zip";
        ASSERT_TRUE(testzip::Write(archive, c.bytes));
        // The target lies two levels down so that an escape would still land in the scratch
        // folder: both "../evil.txt" and "a/../../evil.txt" would end at out\evil.txt, which is
        // checked below.
        const std::string out = folder + "\\out\\inner";
        ASSERT_TRUE(createDirectories(out));
        std::string error;
        EXPECT_FALSE(zip::ExtractAll(archive, out, error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(glob(out + "\\*").empty());
        EXPECT_TRUE(globDirectories(out + "\\*").empty());
        EXPECT_FALSE(fileExists(folder + "\\out\\evil.txt"));
        EXPECT_FALSE(fileExists(folder + "\\evil.txt"));
    }
    std::string error;
    EXPECT_FALSE(zip::ExtractAll(pmtest::ScratchDir("missing") + "\\none.zip", pmtest::ScratchDir("missing-out"), error));
    // Only the first 12 characters, the length of "Cannot open ", are compared; the rest of the
    // message is left open.
    EXPECT_EQ(error.compare(0, 12, "Cannot open "), 0) << error;
}
