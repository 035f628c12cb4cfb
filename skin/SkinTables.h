#pragma once
// The skin vocabulary: the built-in item table, the colour syntax of skin files
// and the keyword tables of skin attributes and control descriptions.
#include <windows.h>
#include <string>

namespace skin {

constexpr int kItemCount = 235;         // built-in items 0..234
constexpr int kNoItem = 235;            // "no item"
constexpr int kFirstCustomId = 10001;   // elements that plug-in skin files add
constexpr int kLastCustomId = 19999;
constexpr int kFirstRuntimeId = 20001;  // elements built at run time

// Name of a built-in item as skin files spell it; "" for an unknown id.
const char* ItemName(int id);
// Name of the type library's ESkinItem member for an id ("seLast" for 235); "" otherwise.
const char* ItemEnumName(int id);
// Built-in item of a name, compared case-insensitively; kNoItem when none matches.
int ItemId(const std::string& name);

// Reads an integer the way atoi does: leading blanks, optional sign, digits up
// to the first non-digit; 0 when nothing is readable.
int AtoiLike(const char* text);

// Colour syntax "A,R,G,B" or "R,G,B" (decimal, split at commas only). Each
// component keeps its low 8 bits. Any other number of parts: false, out unchanged.
bool ReadColorValue(const std::string& text, DWORD& argb);

// Keyword tables of the skin file readers (compared case-insensitively).
struct KeywordRow {
    const char* word;
    int value;
};
struct KeywordTable {
    const KeywordRow* rows;
    int count;
};
extern const KeywordTable kFillStyleWords;
extern const KeywordTable kGradientModeWords;
extern const KeywordTable kOutlineStyleWords;
extern const KeywordTable kFontStyleWords;
extern const KeywordTable kAlignWords;
extern const KeywordTable kVAlignWords;

// Case-insensitive lookup in a reader's table.
bool FindKeywordNoCase(const KeywordTable& table, const std::string& word, int& value);

}  // namespace skin

// Keyword tables of control descriptions: exact, case-sensitive lookup, built at
// program start. Same rows as the skin readers' tables except the vertical
// alignment, whose centre keyword is "middle".
class CKeywordNames {
public:
    explicit CKeywordNames(const skin::KeywordTable& rows, const char* replaceWord = nullptr,
                           const char* withWord = nullptr);
    bool Find(const std::string& word, int& value) const;

private:
    struct Row {
        std::string word;
        int value;
    };
    Row m_rows[16];
    int m_count = 0;
};

extern const CKeywordNames COutlineStyleNames;
extern const CKeywordNames CFillStyleNames;
extern const CKeywordNames CFontStyleNames;
extern const CKeywordNames CAlignNames;
extern const CKeywordNames CVAlignNames;

// Converters handed to the control-description reader: true and the value when
// the keyword is in the table, false otherwise.
bool ParseOutlineStyle(const std::string& keyword, int& value);
bool ParseFillStyle(const std::string& keyword, int& value);
bool ParseFontStyle(const std::string& keyword, int& value);
bool ParseAlign(const std::string& keyword, int& value);
bool ParseVAlign(const std::string& keyword, int& value);
