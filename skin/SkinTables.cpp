/*
 * Holds the fixed vocabulary of skin files and the small parsers that turn their text into
 * numbers. One table ties each item id to its skin file name and its enum member name, and
 * ItemName, ItemEnumName and ItemId translate between them. AtoiLike is the lenient integer reader
 * beneath ReadColorValue. The keyword tables are searched in two ways: FindKeywordNoCase scans a
 * table directly and ignores case, while the Parse functions go through CKeywordNames objects,
 * which copy the tables at start-up and match exactly. Failed keyword and colour lookups return
 * false and leave the output as it was.
 */
#include "SkinTables.h"
#include <pmutils/Texts.h>
#include <shlwapi.h>
#include <cstring>
#include <vector>

namespace skin {

namespace {

// An item's id is its position in the table, so inserting or reordering rows renumbers the items
// behind them. The two columns cannot be derived from each other: id 17 is "gridGroupCaption" in
// skin files but "seFirstRow" as a member, and id 49 pairs "hourClockHand" with "seClockHand". The
// array is sized by kItemCount, so a surplus row fails to compile, while a shortage would leave
// null pointers at the end.
struct ItemRow {
    const char* name;
    const char* member;
};

// Item names in id order, beside the type library's ESkinItem members. Some
// spellings are odd ("lowPriorytyTask"); skin files rely on them as they are.
const ItemRow kItems[kItemCount] = {
    {"background", "seBackground"},  // 0
    {"mbackground", "seMirroredBackground"},  // 1
    {"border", "seBorder"},  // 2
    {"panel", "sePanel"},  // 3
    {"sfpanel", "seSmallFontPanel"},  // 4
    {"caption", "seCaption"},  // 5
    {"collapsePanelBtn", "seCollapsePanelBtn"},  // 6
    {"expandPanelBtn", "seExpandPanelBtn"},  // 7
    {"stackBackground", "seStackBackground"},  // 8
    {"stackActiveCaption", "seStackActiveCaption"},  // 9
    {"stackInactiveCaption", "seStackInactiveCaption"},  // 10
    {"details", "seDetails"},  // 11
    {"detailsTitle", "seDetailsTitle"},  // 12
    {"detailsText", "seDetailsText"},  // 13
    {"closeDetailsBtn", "seCloseDetailsBtn"},  // 14
    {"pinDetailsBtn", "sePinDetailsBtn"},  // 15
    {"unpinDetailsBtn", "seUnpinDetailsBtn"},  // 16
    {"gridGroupCaption", "seFirstRow"},  // 17
    {"gridRowSeparator", "seRowsSeparator"},  // 18
    {"barChart", "seBarChart"},  // 19
    {"barChartBackground", "seBarChartBackground"},  // 20
    {"barChartOutline", "seBarChartOutline"},  // 21
    {"pieChart", "sePieChart"},  // 22
    {"msnonlineicon", "seMSNOnlineIcon"},  // 23
    {"msnofflineicon", "seMSNOfflineIcon"},  // 24
    {"msnbusyicon", "seMSNBusyIcon"},  // 25
    {"msnawayicon", "seMSNAwayIcon"},  // 26
    {"inkNoteIcon", "seInkNoteIcon"},  // 27
    {"yellowNoteIcon", "seYellowNoteIcon"},  // 28
    {"blueNoteIcon", "seBlueNoteIcon"},  // 29
    {"greenNoteIcon", "seGreenNoteIcon"},  // 30
    {"pinkNoteIcon", "sePinkNoteIcon"},  // 31
    {"whiteNoteIcon", "seWhiteNoteIcon"},  // 32
    {"cpuIcon", "seCpuIcon"},  // 33
    {"netIcon", "seNetIcon"},  // 34
    {"diskIcon", "seDiskIcon"},  // 35
    {"mpPanel", "seMPPanel"},  // 36
    {"mpDisplay", "seMPDisplay"},  // 37
    {"mpPause", "seMPPause"},  // 38
    {"mpPlay", "seMPPlay"},  // 39
    {"mpStop", "seMPStop"},  // 40
    {"mpNext", "seMPNext"},  // 41
    {"mpPrev", "seMPPrev"},  // 42
    {"mpMute", "seMPMute"},  // 43
    {"mpUndock", "seMPUndock"},  // 44
    {"newsOnline", "seNewsOnline"},  // 45
    {"newsOffline", "seNewsOffline"},  // 46
    {"newsDownloading", "seNewsDownloading"},  // 47
    {"clockFace", "seClockFace"},  // 48
    {"hourClockHand", "seClockHand"},  // 49
    {"clock", "seClockPanel"},  // 50
    {"doneTask", "seDoneTask"},  // 51
    {"unreadMessage", "seUnreadMessage"},  // 52
    {"todayItem", "seTodayItem"},  // 53
    {"tomorrowItem", "seTomorrowItem"},  // 54
    {"freshHeadline", "seFreshHeadline"},  // 55
    {"cmdLineEdit", "seCmdLineEdit"},  // 56
    {"cmdLineBtn", "seCmdLineBtn"},  // 57
    {"alert", "seAlert"},  // 58
    {"mail", "seMailAlert"},  // 59
    {"newsalert", "seNewsAlert"},  // 60
    {"response", "seResponse"},  // 61
    {"stockicon", "seStockIcon"},  // 62
    {"stock", "seStock"},  // 63
    {"stockup", "seStockUp"},  // 64
    {"stockdown", "seStockDown"},  // 65
    {"stockchanged", "seStockChanged"},  // 66
    {"weather1", "seWeather1"},  // 67
    {"weather2", "seWeather2"},  // 68
    {"weather3", "seWeather3"},  // 69
    {"weather4", "seWeather4"},  // 70
    {"weather5", "seWeather5"},  // 71
    {"weather6", "seWeather6"},  // 72
    {"weather7", "seWeather7"},  // 73
    {"weather8", "seWeather8"},  // 74
    {"weather9", "seWeather9"},  // 75
    {"weather10", "seWeather10"},  // 76
    {"weather11", "seWeather11"},  // 77
    {"weather12", "seWeather12"},  // 78
    {"weather13", "seWeather13"},  // 79
    {"weather14", "seWeather14"},  // 80
    {"weather15", "seWeather15"},  // 81
    {"weather16", "seWeather16"},  // 82
    {"weather17", "seWeather17"},  // 83
    {"weather18", "seWeather18"},  // 84
    {"weather19", "seWeather19"},  // 85
    {"weather20", "seWeather20"},  // 86
    {"weather21", "seWeather21"},  // 87
    {"weather22", "seWeather22"},  // 88
    {"weather23", "seWeather23"},  // 89
    {"weather24", "seWeather24"},  // 90
    {"weather25", "seWeather25"},  // 91
    {"weather26", "seWeather26"},  // 92
    {"weather27", "seWeather27"},  // 93
    {"weather28", "seWeather28"},  // 94
    {"weather29", "seWeather29"},  // 95
    {"weather30", "seWeather30"},  // 96
    {"weather31", "seWeather31"},  // 97
    {"weather32", "seWeather32"},  // 98
    {"weather33", "seWeather33"},  // 99
    {"weather34", "seWeather34"},  // 100
    {"weather35", "seWeather35"},  // 101
    {"weather36", "seWeather36"},  // 102
    {"weather37", "seWeather37"},  // 103
    {"weather38", "seWeather38"},  // 104
    {"weather39", "seWeather39"},  // 105
    {"weather40", "seWeather40"},  // 106
    {"weather41", "seWeather41"},  // 107
    {"weather42", "seWeather42"},  // 108
    {"weather43", "seWeather43"},  // 109
    {"weather44", "seWeather44"},  // 110
    {"weather45", "seWeather45"},  // 111
    {"weather46", "seWeather46"},  // 112
    {"weather47", "seWeather47"},  // 113
    {"weatherLogo", "seWeatherLogo"},  // 114
    {"sliderBar", "seSliderBar"},  // 115
    {"sliderButton", "seSliderButton"},  // 116
    {"volumeMute", "seVolumeMute"},  // 117
    {"mpMuted", "seMPMuted"},  // 118
    {"volumeMuted", "seVolumeMuted"},  // 119
    {"markedHeadline", "seMarkedHeadline"},  // 120
    {"emptybackground", "seEmptyBackground"},  // 121
    {"memptybackground", "seMirroredEmptyBackground"},  // 122
    {"collapsedCaption", "seCollapsedCaption"},  // 123
    {"startCaption", "seStartCaption"},  // 124
    {"startButton", "seStartButton"},  // 125
    {"scrollUp", "seScrollUp"},  // 126
    {"scrollDown", "seScrollDown"},  // 127
    {"captionIcon", "seCaptionIcon"},  // 128
    {"minClockHand", "seMinClockHand"},  // 129
    {"secClockHand", "seSecClockHand"},  // 130
    {"mstackBackground", "seStackMirroredBackground"},  // 131
    {"mimonlineicon", "seMIMOnlineIcon"},  // 132
    {"mimofflineicon", "seMIMOfflineIcon"},  // 133
    {"mimbusyicon", "seMIMBusyIcon"},  // 134
    {"mimawayicon", "seMIMAwayIcon"},  // 135
    {"mimouttolunchicon", "seMIMOutToLunchIcon"},  // 136
    {"mimonthephoneicon", "seMIMOnThePhoneIcon"},  // 137
    {"mimmsnonlineicon", "seMIMMSNOnlineIcon"},  // 138
    {"mimmsnofflineicon", "seMIMMSNOfflineIcon"},  // 139
    {"mimmsnbusyicon", "seMIMMSNBusyIcon"},  // 140
    {"mimmsnawayicon", "seMIMMSNAwayIcon"},  // 141
    {"mimmsnouttolunchicon", "seMIMMSNOutToLunchIcon"},  // 142
    {"mimmsnonthephoneicon", "seMIMMSNOnThePhoneIcon"},  // 143
    {"mimicqonlineicon", "seMIMICQOnlineIcon"},  // 144
    {"mimicqofflineicon", "seMIMICQOfflineIcon"},  // 145
    {"mimicqbusyicon", "seMIMICQBusyIcon"},  // 146
    {"mimicqawayicon", "seMIMICQAwayIcon"},  // 147
    {"mimicqouttolunchicon", "seMIMICQOutToLunchIcon"},  // 148
    {"mimicqonthephoneicon", "seMIMICQOnThePhoneIcon"},  // 149
    {"mimaimonlineicon", "seMIMAIMOnlineIcon"},  // 150
    {"mimaimofflineicon", "seMIMAIMOfflineIcon"},  // 151
    {"mimaimbusyicon", "seMIMAIMBusyIcon"},  // 152
    {"mimaimawayicon", "seMIMAIMAwayIcon"},  // 153
    {"mimaimouttolunchicon", "seMIMAIMOutToLunchIcon"},  // 154
    {"mimaimonthephoneicon", "seMIMAIMOnThePhoneIcon"},  // 155
    {"mimyahooonlineicon", "seMIMYAHOOOnlineIcon"},  // 156
    {"mimyahooofflineicon", "seMIMYAHOOOfflineIcon"},  // 157
    {"mimyahoobusyicon", "seMIMYAHOOBusyIcon"},  // 158
    {"mimyahooawayicon", "seMIMYAHOOAwayIcon"},  // 159
    {"mimyahooouttolunchicon", "seMIMYAHOOOutToLunchIcon"},  // 160
    {"mimyahooonthephoneicon", "seMIMYAHOOOnThePhoneIcon"},  // 161
    {"mimjabberonlineicon", "seMIMJABBEROnlineIcon"},  // 162
    {"mimjabberofflineicon", "seMIMJABBEROfflineIcon"},  // 163
    {"mimjabberbusyicon", "seMIMJABBERBusyIcon"},  // 164
    {"mimjabberawayicon", "seMIMJABBERAwayIcon"},  // 165
    {"mimjabberouttolunchicon", "seMIMJABBEROutToLunchIcon"},  // 166
    {"mimjabberonthephoneicon", "seMIMJABBEROnThePhoneIcon"},  // 167
    {"lowPriorytyTask", "seLowPriorityTask"},  // 168
    {"highPriorytyTask", "seHighPriorityTask"},  // 169
    {"listScrollUp", "seListScrollUp"},  // 170
    {"listScrollDown", "seListScrollDown"},  // 171
    {"listScrollUpDisabled", "seListScrollUpDisabled"},  // 172
    {"listScrollDownDisabled", "seListScrollDownDisabled"},  // 173
    {"miminvisibleicon", "seMIMInvisibleIcon"},  // 174
    {"mimfreeforchaticon", "seMIMFreeForChatIcon"},  // 175
    {"mimnaicon", "seMIMNAIcon"},  // 176
    {"mimdndicon", "seMIMDNDIcon"},  // 177
    {"mimmsninvisibleicon", "seMIMMSNInvisibleIcon"},  // 178
    {"mimmsnfreeforchaticon", "seMIMMSNFreeForChatIcon"},  // 179
    {"mimmsnnaicon", "seMIMMSNNAIcon"},  // 180
    {"mimmsndndicon", "seMIMMSNDNDIcon"},  // 181
    {"mimicqinvisibleicon", "seMIMICQInvisibleIcon"},  // 182
    {"mimicqfreeforchaticon", "seMIMICQFreeForChatIcon"},  // 183
    {"mimicqnaicon", "seMIMICQNAIcon"},  // 184
    {"mimicqdndicon", "seMIMICQDNDIcon"},  // 185
    {"mimaiminvisibleicon", "seMIMAIMInvisibleIcon"},  // 186
    {"mimaimfreeforchaticon", "seMIMAIMFreeForChatIcon"},  // 187
    {"mimaimnaicon", "seMIMAIMNAIcon"},  // 188
    {"mimaimdndicon", "seMIMAIMDNDIcon"},  // 189
    {"mimyahooinvisibleicon", "seMIMYAHOOInvisibleIcon"},  // 190
    {"mimyahoofreeforchaticon", "seMIMYAHOOFreeForChatIcon"},  // 191
    {"mimyahoonaicon", "seMIMYAHOONAIcon"},  // 192
    {"mimyahoodndicon", "seMIMYAHOODNDIcon"},  // 193
    {"mimjabberinvisibleicon", "seMIMJABBERInvisibleIcon"},  // 194
    {"mimjabberfreeforchaticon", "seMIMJABBERFreeForChatIcon"},  // 195
    {"mimjabbernaicon", "seMIMJABBERNAIcon"},  // 196
    {"mimjabberdndicon", "seMIMJABBERDNDIcon"},  // 197
    {"popupDrag", "sePopupDrag"},  // 198
    {"popupResize", "sePopupResize"},  // 199
    {"popupBackground", "sePopupBackground"},  // 200
    {"graphChart", "seGraphChart"},  // 201
    {"graphChartBackground", "seGraphChartBackground"},  // 202
    {"histogramChart", "seHistogramChart"},  // 203
    {"histogramChartBackground", "seHistogramChartBackground"},  // 204
    {"progressChart", "seProgressChart"},  // 205
    {"progressChartBackground", "seProgressChartBackground"},  // 206
    {"analogChart", "seAnalogChart"},  // 207
    {"analogChartBackground", "seAnalogChartBackground"},  // 208
    {"perfPieChart", "sePerfPieChart"},  // 209
    {"perfPieChartBackground", "sePerfPieChartBackground"},  // 210
    {"textChart", "seTextChart"},  // 211
    {"textChartBackground", "seTextChartBackground"},  // 212
    {"defaultButton", "seDefaultbutton"},  // 213
    {"mimtlenonlineicon", "seMIMTLENOnlineIcon"},  // 214
    {"mimtlenofflineicon", "seMIMTLENOfflineIcon"},  // 215
    {"mimtlenbusyicon", "seMIMTLENBusyIcon"},  // 216
    {"mimtlenawayicon", "seMIMTLENAwayIcon"},  // 217
    {"mimtlenouttolunchicon", "seMIMTLENOutToLunchIcon"},  // 218
    {"mimtlenonthephoneicon", "seMIMTLENOnThePhoneIcon"},  // 219
    {"mimtleninvisibleicon", "seMIMTLENInvisibleIcon"},  // 220
    {"mimtlenfreeforchaticon", "seMIMTLENFreeForChatIcon"},  // 221
    {"mimtlennaicon", "seMIMTLENNAIcon"},  // 222
    {"mimtlendndicon", "seMIMTLENDNDIcon"},  // 223
    {"mimggonlineicon", "seMIMGGOnlineIcon"},  // 224
    {"mimggofflineicon", "seMIMGGOfflineIcon"},  // 225
    {"mimggbusyicon", "seMIMGGBusyIcon"},  // 226
    {"mimggawayicon", "seMIMGGAwayIcon"},  // 227
    {"mimggouttolunchicon", "seMIMGGOutToLunchIcon"},  // 228
    {"mimggonthephoneicon", "seMIMGGOnThePhoneIcon"},  // 229
    {"mimgginvisibleicon", "seMIMGGInvisibleIcon"},  // 230
    {"mimggfreeforchaticon", "seMIMGGFreeForChatIcon"},  // 231
    {"mimggnaicon", "seMIMGGNAIcon"},  // 232
    {"mimggdndicon", "seMIMGGDNDIcon"},  // 233
    {"alertClose", "seAlertClose"},  // 234
};

}  // namespace

// An id outside the table gives an empty string rather than null, so the result can go straight
// into a std::string, as BuildSkin does.
const char* ItemName(int id) { return id >= 0 && id < kItemCount ? kItems[id].name : ""; }

// Works like ItemName but answers from the member column, with one extra id that has no row in the
// table.
const char* ItemEnumName(int id)
{
    if (id >= 0 && id < kItemCount) return kItems[id].member;
    // The range is tested first, so kNoItem is recognised only as a value outside the table; other
    // unknown ids give an empty string.
    return id == kNoItem ? "seLast" : "";
}

// Scans from id 0 and returns the first match, so the lowest id would win if two names differed
// only in case. "PANEL" gives 3, although NameTable::Find would not accept that spelling, because
// it compares exactly.
int ItemId(const std::string& name)
{
    // A linear scan is needed because the rows are in id order, not sorted by name. lstrcmpiA
    // ignores case according to the user's locale.
    for (int i = 0; i < kItemCount; ++i)
        if (lstrcmpiA(kItems[i].name, name.c_str()) == 0) return i;
    // A miss is reported as kNoItem, which callers must test for before using the result as an
    // index.
    return kNoItem;
}

// Reads a decimal integer the way atoi does: leading white space, at most one sign, then digits up
// to the first other character. " -12px" gives -12, and "abc" or an empty text gives 0, so a
// caller cannot tell a bad number from a real zero.
int AtoiLike(const char* s)
{
    // Null is accepted and reads as 0.
    if (!s) return 0;
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
    bool neg = false;
    // The sign is compared before the pointer steps past it. Only one is consumed, so "+-5" stops
    // at the second sign and gives 0.
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    // Unsigned arithmetic makes an oversized number wrap modulo 2^32 instead of overflowing a
    // signed int, which would be undefined: "4294967297" gives 1.
    unsigned int v = 0;
    while (*s >= '0' && *s <= '9') v = v * 10u + unsigned(*s++ - '0');
    // Negating while still unsigned also covers the smallest int: for "-2147483648", v is
    // 0x80000000 and 0u - v is the same bit pattern, which converts to -2147483648.
    return neg ? int(0u - v) : int(v);
}

// Accepts "alpha,red,green,blue" or "red,green,blue" in decimal. The number of parts alone decides
// success; a part that is not a number counts as 0 instead of failing the colour.
bool ReadColorValue(const std::string& text, DWORD& argb)
{
    const std::vector<std::string> parts = split(text, ',');
    DWORD c[4];
    if (parts.size() == 4) {
        // Only the low byte of each number is kept, so 256 becomes 0 and -1 becomes 255; values
        // are not clamped. Without the mask a large component would spill into its neighbours when
        // packed.
        for (int i = 0; i < 4; ++i) c[i] = DWORD(AtoiLike(parts[i].c_str())) & 0xFF;
    } else if (parts.size() == 3) {
        // Three parts carry no alpha, so the colour is made opaque and the parts move up one place
        // to keep red at index 1.
        c[0] = 0xFF;
        for (int i = 0; i < 3; ++i) c[i + 1] = DWORD(AtoiLike(parts[i].c_str())) & 0xFF;
    } else {
        // argb has not been written at this point, so a default set by the caller survives.
        return false;
    }
    // Alpha ends up in the top byte and blue in the lowest: "255,128,0" gives 0xFFFF8000 and
    // "128,0,0,255" gives 0x800000FF. The components are DWORDs, so shifting alpha by 24 cannot
    // run into a sign bit.
    argb = (c[0] << 24) | (c[1] << 16) | (c[2] << 8) | c[3];
    return true;
}

namespace {
// The numbers are what the lookups hand back to callers, so a new word needs a value of its own
// and existing values must not shift. Row order matters only if a word appears twice, when the
// first row wins.
const KeywordRow kFillStyleRows[] = {{"solid", 0},        {"gradient", 1},      {"hollow", 2},
                                     {"bitmap", 3},       {"centerbitmap", 4},  {"stretchbitmap", 5},
                                     {"tiledbitmap", 6}};
const KeywordRow kGradientRows[] = {{"horz", 0}, {"vert", 1}, {"forward", 2}, {"backward", 3}};
const KeywordRow kOutlineRows[] = {{"flat", 0}, {"sunken", 1}, {"raised", 2}, {"bump", 3}, {"none", 4}};
// The values are bit flags: bold 1, italic 2, underline 4 and strikeout 8. Combined words carry
// the sum, so "bolditalic" is 1 + 2 = 3 and "strikeoutunderline" is 8 + 4 = 12. Words are matched
// whole, so a combination without its own row, such as italic with underline (6), cannot be
// written in this vocabulary.
const KeywordRow kFontStyleRows[] = {{"normal", 0},    {"bold", 1},          {"italic", 2},
                                     {"bolditalic", 3}, {"underline", 4},     {"boldunderline", 5},
                                     {"strikeout", 8},  {"strikeoutunderline", 12}};
// The centre value is 2 here and in the vertical table, after both edges, so these numbers cannot
// be compared as positions from left to right or top to bottom.
const KeywordRow kAlignRows[] = {{"left", 0}, {"right", 1}, {"center", 2}, {"hidden", 3}};
const KeywordRow kVAlignRows[] = {{"top", 0}, {"bottom", 1}, {"center", 2}};
}  // namespace

// Takes the row count from the array itself, so adding a row needs no second edit. The argument
// must be a real array: for a pointer, sizeof would measure the pointer and give a wrong count.
#define PM_TABLE(rows) {rows, int(sizeof(rows) / sizeof(rows[0]))}
const KeywordTable kFillStyleWords = PM_TABLE(kFillStyleRows);
const KeywordTable kGradientModeWords = PM_TABLE(kGradientRows);
const KeywordTable kOutlineStyleWords = PM_TABLE(kOutlineRows);
const KeywordTable kFontStyleWords = PM_TABLE(kFontStyleRows);
const KeywordTable kAlignWords = PM_TABLE(kAlignRows);
const KeywordTable kVAlignWords = PM_TABLE(kVAlignRows);
#undef PM_TABLE

// Finds a word whatever its case, so "Solid" and "SOLID" both give 0 from the fill style table.
// The word must match in full, because neither spaces nor separators are removed first.
bool FindKeywordNoCase(const KeywordTable& table, const std::string& word, int& value)
{
    for (int i = 0; i < table.count; ++i)
        if (lstrcmpiA(table.rows[i].word, word.c_str()) == 0) {
            // Written only on a match, so a caller can put its default into value beforehand and
            // ignore the result.
            value = table.rows[i].value;
            return true;
        }
    return false;
}

}  // namespace skin

// Copies a keyword table and can exchange one word for another while keeping its number, so that a
// single table serves two spellings.
CKeywordNames::CKeywordNames(const skin::KeywordTable& rows, const char* replaceWord, const char* withWord)
{
    // At most sixteen rows are copied and later ones are dropped without notice. The longest table
    // here, the font styles, has eight, so a table that grows past sixteen needs this limit raised
    // too.
    for (int i = 0; i < rows.count && i < 16; ++i) {
        const char* w = rows.rows[i].word;
        // The exchange compares exactly, including case. A null replaceWord turns it off, and the
        // test must come first because strcmp cannot take null.
        if (replaceWord && std::strcmp(w, replaceWord) == 0) w = withWord;
        m_rows[m_count++] = {w, rows.rows[i].value};
    }
}

// Compares exactly, unlike FindKeywordNoCase: "Solid" is not found here although "solid" is. A
// miss leaves value alone.
bool CKeywordNames::Find(const std::string& word, int& value) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_rows[i].word == word) {
            value = m_rows[i].value;
            return true;
        }
    return false;
}

// These objects stand below the tables they read because objects in one source file are
// initialised in order of definition. Code running during another file's static initialisation
// cannot count on them being filled.
const CKeywordNames COutlineStyleNames(skin::kOutlineStyleWords);
const CKeywordNames CFillStyleNames(skin::kFillStyleWords);
const CKeywordNames CFontStyleNames(skin::kFontStyleWords);
const CKeywordNames CAlignNames(skin::kAlignWords);
// Here "middle" takes the place of "center" and keeps its value 2. ParseVAlign therefore accepts
// "middle" and rejects "center", while FindKeywordNoCase on kVAlignWords does the opposite.
const CKeywordNames CVAlignNames(skin::kVAlignWords, "center", "middle");

// The Parse functions share the contract of CKeywordNames::Find: exact spelling, and v unchanged
// when the result is false. Gradient modes have no counterpart among them and are looked up
// through kGradientModeWords.
bool ParseOutlineStyle(const std::string& k, int& v) { return COutlineStyleNames.Find(k, v); }
bool ParseFillStyle(const std::string& k, int& v) { return CFillStyleNames.Find(k, v); }
bool ParseFontStyle(const std::string& k, int& v) { return CFontStyleNames.Find(k, v); }
bool ParseAlign(const std::string& k, int& v) { return CAlignNames.Find(k, v); }
bool ParseVAlign(const std::string& k, int& v) { return CVAlignNames.Find(k, v); }
