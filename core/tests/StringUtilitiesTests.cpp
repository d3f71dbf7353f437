// Tests of formatting, comparisons, hex and decimal conversions and version packing.
#include "core/FormatString.h"
#include "core/StringUtilities.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(FormatString, CutsLongOutputAt10239Characters)
{
    // Longer than the limit: the result keeps the leading 10,239 characters instead of coming back
    // empty.
    const std::string argument(20000, 'x');
    const std::string text = FormatString("%s", argument.c_str());
    EXPECT_EQ(text, std::string(10239, 'x'));
    EXPECT_EQ(FormatString("%d-%s", 42, "a"), "42-a");
}

TEST(StringUtilities, IntAndLongConversions)
{
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(IntToString(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(IntToString(0), "0");
    // Leading blanks are skipped, parsing stops at the first non-digit, and the value needs more
    // than 32 bits.
    EXPECT_EQ(StringToLong("  -9000000000xyz"), -9000000000LL);
    EXPECT_EQ(StringToLong("abc"), 0);
}

struct FloatCase
{
    const char* text;
    float expected;
    // Characters read from the start of the text, 0 when no number was found.
    int32_t expectedConsumed;
};

// Unlike StringToLong, a leading blank ends the parse at once. An exponent is not read, so "1e5"
// gives 1 with one character consumed, while the point in "7." counts as consumed.
const FloatCase kFloatCases[] = {
    {"-12.5x", -12.5f, 5}, {"7.", 7.0f, 2},     {"abc", 0.0f, 0},    {"+3.25", 3.25f, 5},
    {"1e5", 1.0f, 1},      {" 4", 0.0f, 0},     {".5", 0.5f, 2},     {"0.001", 0.001f, 5},
    {"123456", 123456.0f, 6},
};

TEST(StringUtilities, StringToFloatReadsSignDigitsAndFraction)
{
    for (const FloatCase& c : kFloatCases)
    {
        SCOPED_TRACE(c.text);
        // No case expects -1, so a call that fails to write the count is noticed.
        int32_t consumed = -1;
        EXPECT_FLOAT_EQ(StringToFloat(c.text, &consumed), c.expected);
        EXPECT_EQ(consumed, c.expectedConsumed);
        EXPECT_FLOAT_EQ(StringToFloat(c.text, nullptr), c.expected);
    }
}

TEST(StringUtilities, ComparisonsFoldOnlyAsciiAndTakeBytesAsSigned)
{
    EXPECT_EQ(CompareStringsIgnoreCase("cvs", "CVS"), 0);
    EXPECT_EQ(CompareStringsIgnoreCase("a", "B"), 'a' - 'b');
    // The result is the difference at the first mismatch, and the end of the shorter string counts
    // as 0: 'c' - 0.
    EXPECT_EQ(CompareStringsIgnoreCase("abc", "ab"), 'c');
    EXPECT_EQ(CompareStringsIgnoreCase("ab", "abc"), -'c');
    // 0xE9 is -23 as a signed byte, so it sorts before every ASCII letter.
    EXPECT_EQ(CompareStringsIgnoreCase("\xE9", "a"), -23 - 'a');
    // 0xC9 and 0xE9 are -55 and -23 as signed bytes. They are not folded together, which leaves
    // -32.
    EXPECT_EQ(CompareStringsIgnoreCase("\xC9", "\xE9"), -55 + 23);
    EXPECT_EQ(ToLowerASCII("Library/Tavix \xC9X_1"), "library/tavix \xC9x_1");
    EXPECT_EQ(CompareCStrings("abc", "abc"), 0);
    EXPECT_EQ(CompareCStrings("a", "A"), 'a' - 'A');
    EXPECT_EQ(CompareCStrings("\x80", "a"), -128 - 'a');
}

TEST(StringUtilities, BeginsWithAndConcatenation)
{
    EXPECT_TRUE(BeginsWith("abc", ""));
    EXPECT_TRUE(BeginsWith("abc", "ab"));
    EXPECT_FALSE(BeginsWith("abc", "abcd"));
    EXPECT_FALSE(BeginsWith("abc", "B"));
    EXPECT_EQ(ConcatCStrings("foo", "bar"), "foobar");
    EXPECT_EQ(ConcatCStrings("", ""), "");
    EXPECT_EQ(AppendCString("foo", "/bar"), "foo/bar");
}

TEST(StringUtilities, HexRoundTrip)
{
    uint8_t bytes[2] = {};
    // The count is in output bytes, so 2 reads four digits.
    HexToBytes("0aFf", 2, bytes);
    EXPECT_EQ(bytes[0], 0x0a);
    EXPECT_EQ(bytes[1], 0xff);
    EXPECT_EQ(BytesToHexString(bytes, 2), "0aff");

    const uint8_t all[] = {0x00, 0x12, 0x9c, 0xde, 0xf0};
    // Five bytes make ten digits. The eleventh character must stay '#', which shows that no
    // terminator is written.
    char out[11];
    memset(out, '#', sizeof(out));
    BytesToHex(all, 5, out);
    EXPECT_EQ(std::string(out, 11), "00129cdef0#");
    EXPECT_EQ(BytesToHexString(all, 0), "");
}

struct VersionCase
{
    const char* text;
    uint32_t expected;
};

// Each decimal digit becomes a hex digit: two for the major number, one each for minor and patch,
// one for the release letter, three for the build. "7.2.5f3" packs as 07, 2, 5, 8, 003. The
// letters give D 2, a 4, b 6, f and r 8, p a, and an unknown letter 0. Without a letter the digit
// is 8, and build 1234 is cut to 123.
const VersionCase kVersionCases[] = {
    {"7.2.5f3", 0x07258003},   {"12.0.0b45", 0x12006045}, {"7.2", 0x07208000},   {"4", 0x04008000},
    {"19.1.0f1", 0x19108001},  {"", 0},                   {"1.0.0f1", 0x01008001}, {"3.5.7", 0x03578000},
    {"3.5.", 0x03508000},      {"3.", 0x03008000},        {"4.6.2p123", 0x0462a123}, {"4.6.2a1234", 0x04624123},
    {"4.6.2D9", 0x04622009},   {"4.6.2x7", 0x04620007},   {"5.0.0r", 0x05008000},  {"5.0.0R12", 0x05008012},
};

TEST(StringUtilities, PackVersionNumber)
{
    for (const VersionCase& c : kVersionCases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PackVersionNumber(c.text), c.expected);
    }
}
}
