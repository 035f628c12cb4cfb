// Message formatting, text conversions and the window-position text.
#include <gtest/gtest.h>
#include "BstrConv.h"
#include "MsgFormatter.h"

using pm::CMsgFormatter;

namespace {

struct FormatCase {
    const char* format;
    std::vector<std::string> args;
    const char* expected;
};

std::vector<std::string> Ten()
{
    std::vector<std::string> v;
    for (int i = 1; i <= 10; ++i) v.push_back("a" + std::to_string(i));
    return v;
}

}  // namespace

TEST(MsgFormatter, FillsArgumentsFromTheTable)
{
    const FormatCase cases[] = {
        {"%1 of %2", {"a", "b"}, "a of b"},
        {"%3", {"a", "b"}, ""},                      // beyond the arguments: nothing
        {"x%3y", {"a", "b"}, "xy"},
        {"100%%", {}, "100%"},                       // two percent signs give one
        {"%x", {"a"}, "x"},                          // percent + letter: the letter alone
        {"%0", {"a"}, ""},                           // argument numbers start at 1
        {"%10", Ten(), "a10"},                       // all digits are read
        {"%1%10%2", Ten(), "a1a10a2"},
        {"end%", {"a"}, "end"},                      // percent at the end disappears
        {"%2 %1 %2", {"a", "b"}, "b a b"},           // any order, several times
        {"%%1", {"a"}, "%1"},
        {"%%%1", {"a"}, "%a"},
        {"%", {}, ""},
        {"", {"a"}, ""},
        {"%01", {"a"}, "a"},
        {"no args", {}, "no args"},
        {"%1", {}, ""},
        // Endless digit runs neither overflow nor select an argument.
        {"%99999999999999999999999999999999999999", {"a"}, ""},
        {"%4294967297", {"a"}, ""},
        {"[%00000000000000000000000001]", {"a"}, "[a]"},
    };
    for (const FormatCase& c : cases) {
        CMsgFormatter f(c.format);
        for (const std::string& a : c.args) f << a;
        EXPECT_EQ(f.Str(), c.expected) << "format: " << c.format;
    }
}

TEST(MsgFormatter, NumbersAreWrittenInDecimal)
{
    CMsgFormatter f("%1 files, %2 bytes, %3");
    f << 3 << -1234567L << "done";
    EXPECT_EQ(f.Str(), "3 files, -1234567 bytes, done");
    EXPECT_EQ((CMsgFormatter("%1") << std::string("s")).Str(), "s");
}

TEST(BstrConversion, NullAndLongTexts)
{
    EXPECT_EQ(pm::BstrToString(nullptr), "");
    EXPECT_EQ(pm::BstrToWString(nullptr), L"");

    // A text far larger than any stack buffer converts whole.
    std::wstring big(300000, L'x');
    big[123456] = L'\x00e9';
    BSTR b = SysAllocStringLen(big.data(), UINT(big.size()));
    std::string s = pm::BstrToString(b);
    SysFreeString(b);
    ASSERT_EQ(s.size(), big.size());
    EXPECT_EQ(s[123456], '\xe9');
    EXPECT_EQ(s[0], 'x');

    pm::CTempBstr t(std::string("caf\xe9"));
    EXPECT_EQ(std::wstring(t), L"caf\x00e9");
    EXPECT_EQ(pm::BstrToString(t), "caf\xe9");
}

TEST(BstrConversion, BooleansAreTrueOnlyWithAllLowBitsSet)
{
    EXPECT_TRUE(pm::IsTrue(VARIANT_TRUE));
    EXPECT_TRUE(pm::IsTrue(0xFFFF));
    EXPECT_TRUE(pm::IsTrue(-1L));
    EXPECT_FALSE(pm::IsTrue(1));
    EXPECT_FALSE(pm::IsTrue(0));
    EXPECT_FALSE(pm::IsTrue(0x7FFF));
    EXPECT_EQ(pm::ToVariantBool(true), VARIANT_TRUE);
    EXPECT_EQ(pm::ToVariantBool(false), VARIANT_FALSE);
}
