// Tests of string search, split, join, trim, pad, edits, case and composite formatting.
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/StringOperations.h"
#include "kits/ravlex/SystemMath.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

using namespace ravlex;
using ravlex_test::RaisedBy;

namespace {

// The pointer is passed on unchecked, so a caller hands in only strings it expects to be non-null.
std::string Utf8(const String* string)
{
    return StringToUtf8(string);
}

// Puts the parts in one line with their count, so that one comparison checks both. The count tells
// an empty array, " (0)", from an array that holds one empty string, " (1)".
std::string Joined(const ArrayOf<String*>* parts)
{
    std::string text;
    for (int32_t i = 0; i < parts->Length(); ++i)
        text += (i ? "|" : "") + Utf8(parts->Elements()[i]);
    return text + " (" + std::to_string(parts->Length()) + ")";
}

// An empty view gives an array of length zero, not a null pointer; the split cases use that to
// pass a separator list with nothing in it.
ArrayOf<char16_t>* Chars(std::u16string_view units)
{
    ArrayOf<char16_t>* chars = NewArray<char16_t>(static_cast<int32_t>(units.size()));
    std::copy(units.begin(), units.end(), chars->Elements());
    return chars;
}

} // namespace

TEST(StringOperations, IndexingAndSearchCountUtf16Units)
{
    // The literal is split before the b because a hex escape takes every hex digit that follows,
    // and b is one. The units are a at 0, the pair at 1 and 2, b at 3, the dash at 4 and a at 5.
    String* text = StringNew("a\xF0\x9F\x98\x80" "b-a"); // one character outside the basic plane is two units
    EXPECT_EQ(text->Length(), 6);
    // The character is U+1F600. Less 0x10000 that leaves 0xF600, whose upper ten bits are 0x3D, so
    // the first unit is 0xD800 + 0x3D = 0xD83D.
    EXPECT_EQ(StringCharAt(text, 1), 0xD83D);
    EXPECT_EQ(StringCharAt(text, 3), u'b');
    // The start index 1 skips the a at 0, so the search finds the one at 5.
    EXPECT_EQ(StringIndexOfChar(text, u'a', 1), 5);
    EXPECT_EQ(StringLastIndexOf(text, StringNew("a")), 5);
    EXPECT_EQ(StringLastIndexOfChar(text, u'z'), -1);
    // The earliest position in the text wins, not the order of the set: the dash comes first in
    // the set but stands at 4, after the b at 3.
    EXPECT_EQ(StringIndexOfAny(text, Chars(u"-b")), 3);
    EXPECT_TRUE(StringContains(text, StringNew("b-")));
    EXPECT_EQ(StringIndexOf(StringNew("Hello"), StringNew("LL"), 0, StringComparison::OrdinalIgnoreCase), 2);
    EXPECT_EQ(StringIndexOf(StringNew("Hello"), StringNew("LL"), 0, StringComparison::Ordinal), -1);
    EXPECT_TRUE(StringStartsWith(StringNew("Config.xml"), StringNew("CONFIG"), StringComparison::OrdinalIgnoreCase));
    EXPECT_TRUE(StringEndsWith(StringNew("Config.xml"), StringNew(".XML"), StringComparison::OrdinalIgnoreCase));
    // The suffix is longer than the text, so the answer must be false without comparing units
    // before the text's start.
    EXPECT_FALSE(StringEndsWith(StringNew("xml"), StringNew("a.xml"), StringComparison::Ordinal));
    // Index 6 equals the length and is the first one out of range. RaisedBy gives the exception's
    // type and message as one text.
    EXPECT_EQ(RaisedBy([&] { StringCharAt(text, 6); }), "IndexOutOfRangeException: Index was outside the bounds of the array.");
    // The text is an ordinary first argument here, so null has to raise the script exception and
    // not crash the process.
    EXPECT_EQ(RaisedBy([] { StringIndexOfChar(nullptr, u'a'); }),
              "NullReferenceException: Object reference not set to an instance of an object");
}

TEST(StringOperations, SplitJoinTrimPadAndEdit)
{
    struct SplitCase {
        const char* text;
        std::u16string_view separators;
        StringSplitOptions options;
        const char* expected;
    };
    // A separator at either edge still bounds a part: "," has an empty part on both sides, which
    // Joined writes as "| (2)". Empty text is one empty part, or none when empty entries are
    // removed. An empty separator list means white space, so both the blank and the tab split "a
    // b\tc".
    const SplitCase cases[] = {
        {"a,b,,c", u",", StringSplitOptions::None, "a|b||c (4)"},
        {"a,b,,c", u",", StringSplitOptions::RemoveEmptyEntries, "a|b|c (3)"},
        {",", u",", StringSplitOptions::None, "| (2)"},
        {"", u",", StringSplitOptions::None, " (1)"},
        {"", u",", StringSplitOptions::RemoveEmptyEntries, " (0)"},
        {"a b\tc", u"", StringSplitOptions::None, "a|b|c (3)"},
        {"k=v;x", u"=;", StringSplitOptions::None, "k|v|x (3)"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Joined(StringSplit(StringNew(c.text), Chars(c.separators), c.options)), c.expected);
    }
    // Both separators match at index 1 of "a::b:c". The longer one has to be taken there, since
    // ":" matched twice would give "a||b|c (4)".
    ArrayOf<String*>* separators = NewArray<String*>(2);
    separators->Elements()[0] = StringNew("::");
    separators->Elements()[1] = StringNew(":");
    EXPECT_EQ(Joined(StringSplit(StringNew("a::b:c"), separators, StringSplitOptions::None)), "a|b|c (3)");

    // Element 1 is left unset. The join treats it as empty text but still writes the separators on
    // both sides of it, hence "x, , z".
    ArrayOf<String*>* parts = NewArray<String*>(3);
    parts->Elements()[0] = StringNew("x");
    parts->Elements()[2] = StringNew("z");
    EXPECT_EQ(Utf8(StringJoin(StringNew(", "), parts)), "x, , z");
    // A null separator joins the parts with nothing between them.
    EXPECT_EQ(Utf8(StringJoin(nullptr, parts)), "xz");

    // Only the ends are trimmed, so the inner dash stays.
    EXPECT_EQ(Utf8(StringTrim(StringNew("--a-b--"), Chars(u"-"))), "a-b");
    // A null trim set stands for white space, which in the next case includes both the return and
    // the newline.
    EXPECT_EQ(Utf8(StringTrimStart(StringNew("  a  "), nullptr)), "a  ");
    EXPECT_EQ(Utf8(StringTrimEnd(StringNew("a\r\n"), nullptr)), "a");
    // The width is the total length wanted, not the number of units to add: "7" at width 3 gets
    // two zeros. A width below the text's length leaves the text whole, as "long" at 2 shows.
    EXPECT_EQ(Utf8(StringPadLeft(StringNew("7"), 3, u'0')), "007");
    EXPECT_EQ(Utf8(StringPadRight(StringNew("ab"), 4)), "ab  ");
    EXPECT_EQ(Utf8(StringPadLeft(StringNew("long"), 2)), "long");
    EXPECT_EQ(Utf8(StringInsert(StringNew("ac"), 1, StringNew("b"))), "abc");
    // The arguments are a start and a count, so 1 and 2 take out "bc". Without a count everything
    // from the start index on goes.
    EXPECT_EQ(Utf8(StringRemove(StringNew("abcdef"), 1, 2)), "adef");
    EXPECT_EQ(Utf8(StringRemove(StringNew("abcdef"), 4)), "abcd");
    EXPECT_EQ(Utf8(StringReplaceChar(StringNew("a.b.c"), u'.', u'/')), "a/b/c");
    // The start 2 is valid by itself, but 2 + 2 = 4 passes the length 3, so the sum has to be
    // checked too.
    EXPECT_EQ(RaisedBy([] { StringRemove(StringNew("abc"), 2, 2); }),
              "ArgumentOutOfRangeException: Index and count must refer to a location within the string.");
    EXPECT_EQ(RaisedBy([] { StringPadLeft(StringNew("a"), -1); }), "ArgumentOutOfRangeException: Non-negative number required.");
}

TEST(StringOperations, CultureFreeCaseAndOrdinalIgnoreCase)
{
    struct CaseCase {
        const char* text;
        const char* upper;
        const char* lower;
    };
    // Both conversions start from the same text, so a row also shows that letters already in the
    // wanted case stay as they are. The accented, Greek and Cyrillic rows need a mapping beyond
    // ASCII.
    const CaseCase cases[] = {
        {"Hello, World", "HELLO, WORLD", "hello, world"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},             // é
        {"\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92", "\xCE\xB1\xCE\xB2"},                 // Greek
        {"\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD0\xA0\xD0\x98", "\xD0\xBF\xD1\x80\xD0\xB8"}, // Cyrillic
        {"i", "I", "i"},                                                             // no Turkish rule
        {"\xC3\x9F", "\xC3\x9F", "\xC3\x9F"},                                         // ß has no one-unit upper case
    };
    for (const CaseCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8(StringToUpperInvariant(StringNew(c.text))), c.upper);
        EXPECT_EQ(Utf8(StringToLowerInvariant(StringNew(c.text))), c.lower);
    }
    // Ignore-case order compares upper-case forms: '_' sorts after letters.
    EXPECT_EQ(StringCompare(StringNew("a"), StringNew("_"), StringComparison::OrdinalIgnoreCase), -1);
    // By unit value '_' (0x5F) lies between 'A' (0x41) and 'a' (0x61), so folding to upper case
    // turns the order round. The test expects exactly 1 or -1 here, not just a sign.
    EXPECT_EQ(StringCompare(StringNew("a"), StringNew("_"), StringComparison::Ordinal), 1);
    EXPECT_TRUE(StringEquals(StringNew("\xCE\xB1"), StringNew("\xCE\x91"), StringComparison::OrdinalIgnoreCase));
    // Texts that are equal without case must have equal hashes, or a hash table that ignores case
    // would miss its own keys.
    EXPECT_EQ(StringHash(StringNew("\xCE\xB1x"), StringComparison::OrdinalIgnoreCase),
              StringHash(StringNew("\xCE\x91X"), StringComparison::OrdinalIgnoreCase));
}

TEST(StringOperations, InvariantCultureOrderComparesLettersBeforeCase)
{
    struct OrderCase {
        const char* a;
        const char* b;
        int expectedSign;
    };
    // The case difference counts only when the letters are all equal. "aPple" and "apPle" first
    // differ at index 1, where the second has the small letter, so the second sorts first and the
    // sign is 1.
    const OrderCase cases[] = {
        {"apple", "banana", -1},
        {"banana", "apple", 1},
        // Ordinal order puts every capital before every small letter; the culture's does not.
        {"Banana", "apple", 1},
        {"apple", "Banana", -1},
        // Equal without case: lower case first, decided at the first differing letter.
        {"apple", "Apple", -1},
        {"Apple", "apple", 1},
        {"aPple", "apPle", 1},
        {"same", "same", 0},
        // A prefix first.
        {"app", "apple", -1},
        {"Apple", "app", 1},
    };
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int32_t result = StringCompareInvariantCulture(StringNew(c.a), StringNew(c.b));
        // Reduces the result to -1, 0 or 1, as only its sign is compared: a result of -7 gives 0 -
        // 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.expectedSign);
    }
    // Null sorts before any text, and two nulls are equal; neither raises.
    EXPECT_LT(StringCompareInvariantCulture(nullptr, StringNew("a")), 0);
    EXPECT_GT(StringCompareInvariantCulture(StringNew("a"), nullptr), 0);
    EXPECT_EQ(StringCompareInvariantCulture(nullptr, nullptr), 0);
}

TEST(StringOperations, CompositeFormattingWithAlignmentAndFormats)
{
    // The array holds object pointers, so numbers and the date are boxed, while a string is an
    // object already and goes in as it is.
    ArrayOf<Object*>* arguments = NewArray<Object*>(5);
    arguments->Elements()[0] = BoxValue(3.14159);
    arguments->Elements()[1] = BoxValue(int32_t{-42});
    arguments->Elements()[2] = StringNew("id");
    arguments->Elements()[3] = BoxValue(DateTime::FromParts(2015, 6, 1, 8, 5, 9));
    // One third has no exact float value, so it shows the digit counts: seven by default, nine
    // with R.
    arguments->Elements()[4] = BoxValue(1.0f / 3.0f);
    struct FormatCase {
        const char* format;
        const char* expected;
    };
    // A positive width aligns right and a negative one left. D4 counts digits without the sign, so
    // -42 becomes "-0042", five units, and width 6 adds one blank. X shows the 32-bit two's
    // complement: 0x100000000 - 0x2A = 0xFFFFFFD6. In "{{{1}}}" the outer pairs are escaped braces
    // around the item {1}.
    const FormatCase cases[] = {
        {"[{0,8:F2}]", "[    3.14]"},
        {"[{0,-8:F3}]", "[3.142   ]"},
        {"[{1,6:D4}]", "[ -0042]"},
        {"{1:X}", "FFFFFFD6"},
        {"{2:F2}", "id"},               // formats do not apply to strings
        {"{2,4}{2,-4}|", "  idid  |"},
        {"{3}", "06/01/2015 08:05:09"},
        {"{3:yyyy-MM-dd}", "2015-06-01"},
        {"{4} {4:R}", "0.3333333 0.333333343"},
        {"{0:G}", "3.14159"},
        {"{{{1}}}", "{-42}"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Utf8(StringFormat(StringNew(c.format), arguments)), c.expected);
    }
    EXPECT_EQ(RaisedBy([&] { StringFormat(StringNew("{0:Z}"), arguments); }), "FormatException: Format specifier was invalid.");
    // Five arguments have the indexes 0 to 4, so 5 is the first one out of range.
    EXPECT_EQ(RaisedBy([&] { StringFormat(StringNew("{5}"), arguments); }),
              "FormatException: Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
    // A closing brace outside an item must be doubled; a single one is an error, not literal text.
    EXPECT_EQ(RaisedBy([&] { StringFormat(StringNew("a}b"), arguments); }), "FormatException: Input string was not in a correct format.");
}
