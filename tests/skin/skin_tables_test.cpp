/*
 * Checks the skin tables as pure lookups: item ids against their two kinds of name, colour text
 * against packed ARGB values, and words against keyword numbers. The tests walk local arrays of
 * rows and stream the row's key into the failure message, so one broken row can be told from the
 * others. The rows hold literal numbers instead of enumerators, which pins the numbering itself.
 * Misses count as much as hits: item lookups answer an empty string or 235, while the parsers
 * return false and leave their output alone.
 */
#include <gtest/gtest.h>
#include <pelmora.h>
#include "SkinTables.h"

using namespace skin;

// The item table and the type library's enumeration describe the same items.
static_assert(seBackground == 0 && sePanel == 3 && seFirstRow == 17 && seWeather1 == 67 && seWeather47 == 113 &&
                  seLowPriorityTask == 168 && seDefaultbutton == 213 && seAlertClose == 234 && seLast == 235,
              "ESkinItem numbering");

TEST(SkinItemTable, NamesAndIdsInBothDirections)
{
    struct Row {
        int id;
        const char* name;
        const char* member;
    } rows[] = {
        {0, "background", "seBackground"},       {4, "sfpanel", "seSmallFontPanel"},
        {17, "gridGroupCaption", "seFirstRow"},  {49, "hourClockHand", "seClockHand"},
        {67, "weather1", "seWeather1"},          {90, "weather24", "seWeather24"},
        {113, "weather47", "seWeather47"},       {168, "lowPriorytyTask", "seLowPriorityTask"},
        {169, "highPriorytyTask", "seHighPriorityTask"},
        {213, "defaultButton", "seDefaultbutton"}, {234, "alertClose", "seAlertClose"},
    };
    for (const Row& r : rows) {
        EXPECT_STREQ(r.name, ItemName(r.id)) << r.id;
        EXPECT_STREQ(r.member, ItemEnumName(r.id)) << r.id;
        EXPECT_EQ(r.id, ItemId(r.name)) << r.name;
    }
    // 235 is the end marker: it has an enumerator name but no item name, and ItemId answers it for
    // a name it does not know.
    EXPECT_STREQ("seLast", ItemEnumName(235));
    EXPECT_STREQ("", ItemName(235));
    EXPECT_STREQ("", ItemName(-1));
    EXPECT_EQ(3, ItemId("PANEL"));  // case-insensitive
    EXPECT_EQ(235, ItemId("lowPriorityTask"));  // only the table's own spelling
    EXPECT_EQ(235, ItemId(""));
    // Every name is unique, so each id maps back to itself.
    for (int i = 0; i < kItemCount; ++i) EXPECT_EQ(i, ItemId(ItemName(i))) << ItemName(i);
}

TEST(SkinColorSyntax, FourAndThreeNumbersAndBadInput)
{
    // Three numbers get alpha 255, four put alpha first. A number keeps only its low byte: 300 is
    // 0x12C and gives 0x2C, 256 gives 0 and -1 gives 0xFF. Leading digits count and the rest is
    // dropped, so 12abc is 0x0C and x is 0; a wrong number of parts fails.
    struct Row {
        const char* text;
        bool ok;
        DWORD argb;
    } rows[] = {
        {"128,255,0,0", true, 0x80FF0000}, {"255,0,0", true, 0xFFFF0000},   {"300,0,0", true, 0xFF2C0000},
        {"0,0,0,0", true, 0x00000000},     {"256,1,2", true, 0xFF000102},   {"-1,0,0", true, 0xFFFF0000},
        {" 10, 20 ,30", true, 0xFF0A141E}, {"12abc,0,0", true, 0xFF0C0000}, {"x,y,z", true, 0xFF000000},
        {"255,0", false, 0},               {"", false, 0},                  {"1,2,3,4,5", false, 0},
        {"255;0;0", false, 0},
    };
    for (const Row& r : rows) {
        // A start value that no good row expects, so a failing parse that still wrote to the
        // output would show.
        DWORD c = 0xDEADBEEF;
        EXPECT_EQ(r.ok, ReadColorValue(r.text, c)) << r.text;
        EXPECT_EQ(r.ok ? r.argb : 0xDEADBEEF, c) << r.text;
    }
}

TEST(SkinKeywords, ReaderTablesIgnoreCase)
{
    // The font styles combine as bits: 3, 5 and 12 in these tests fit bold 1, italic 2, underline
    // 4 and strikeout 8.
    struct Row {
        const KeywordTable* table;
        const char* word;
        bool found;
        int value;
    } rows[] = {
        {&kFillStyleWords, "solid", true, 0},          {&kFillStyleWords, "TiledBitmap", true, 6},
        {&kFillStyleWords, "stretchbitmap", true, 5},  {&kFillStyleWords, "image", false, 0},
        {&kGradientModeWords, "horz", true, 0},        {&kGradientModeWords, "Backward", true, 3},
        {&kOutlineStyleWords, "bump", true, 3},        {&kOutlineStyleWords, "NONE", true, 4},
        {&kFontStyleWords, "bolditalic", true, 3},     {&kFontStyleWords, "strikeoutunderline", true, 12},
        {&kFontStyleWords, "heavy", false, 0},         {&kAlignWords, "hidden", true, 3},
        {&kAlignWords, "Center", true, 2},             {&kVAlignWords, "CENTER", true, 2},
        {&kVAlignWords, "middle", false, 0},           {&kVAlignWords, "", false, 0},
    };
    for (const Row& r : rows) {
        int v = -7;
        EXPECT_EQ(r.found, FindKeywordNoCase(*r.table, r.word, v)) << r.word;
        if (r.found) EXPECT_EQ(r.value, v) << r.word;
        else EXPECT_EQ(-7, v) << r.word;
    }
}

TEST(SkinKeywords, GlobalConvertersAreExact)
{
    // Unlike the reader tables, these functions refuse another case or a trailing space. The
    // vertical words differ too: 2 is "middle" here but "center" in kVAlignWords, and neither side
    // takes the other's word.
    struct Row {
        bool (*parse)(const std::string&, int&);
        const char* word;
        bool found;
        int value;
    } rows[] = {
        {ParseVAlign, "middle", true, 2},       {ParseVAlign, "center", false, 0},
        {ParseVAlign, "bottom", true, 1},       {ParseAlign, "center", true, 2},
        {ParseAlign, "Center", false, 0},       {ParseFillStyle, "hollow", true, 2},
        {ParseFillStyle, "HOLLOW", false, 0},   {ParseOutlineStyle, "raised", true, 2},
        {ParseFontStyle, "boldunderline", true, 5}, {ParseFontStyle, "bold ", false, 0},
    };
    for (const Row& r : rows) {
        int v = -7;
        EXPECT_EQ(r.found, r.parse(r.word, v)) << r.word;
        EXPECT_EQ(r.found ? r.value : -7, v) << r.word;
    }
}
