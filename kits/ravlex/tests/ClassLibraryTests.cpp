// Class library: strings, formatting, conversions, Math, Random, TimeSpan and DateTime.
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/SystemMath.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ravlex;

namespace {

// A null string comes out as empty text, so a check that must tell null from empty has to compare
// the pointer itself.
std::string Utf8(const String* string)
{
    return StringToUtf8(string);
}

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. An action that
// returns normally yields "nothing", which turns a missing exception into an ordinary text
// mismatch; exceptions of other types pass through.
std::string Raised(void (*action)())
{
    try {
        action();
    } catch (const ScriptException& error) {
        return error.Get()->GetClass()->name + ": " + StringToUtf8(error.Get()->m_message);
    }
    return "nothing";
}

} // namespace

TEST(String, Utf16StorageAndUtf8Conversions)
{
    String* text = StringNew("h\xC3\xA9llo \xF0\x9F\x98\x80"); // "héllo" and one character outside the basic plane
    // Length counts UTF-16 units and not characters: six for "héllo " and two for the surrogate
    // pair.
    EXPECT_EQ(text->Length(), 8);
    EXPECT_EQ(text->Chars()[1], 0xE9);
    // The last character is U+1F600. Less 0x10000 this leaves 0xF600, whose upper ten bits are
    // 0x3D and lower ten 0x200, hence 0xD800 + 0x3D and 0xDC00 + 0x200.
    EXPECT_EQ(text->Chars()[6], 0xD83D);
    EXPECT_EQ(text->Chars()[7], 0xDE00);
    // The characters lie inside the string object itself, 20 bytes from its start, and not in a
    // buffer of their own.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(text->Chars()) - reinterpret_cast<unsigned char*>(text), 20);
    EXPECT_EQ(Utf8(text), "h\xC3\xA9llo \xF0\x9F\x98\x80");
    EXPECT_EQ(Utf8(nullptr), "");
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    // The literal is split before "b" because a hex escape takes in every hex digit after it, and
    // "\x80b" would be read as one escape.
    EXPECT_EQ(Utf8(StringNewUtf16(lone, 3)), "a\xED\xA0\x80" "b"); // a lone surrogate keeps its own 3-byte form
    // A byte that is not valid UTF-8 becomes the replacement character U+FFFD and does not end the
    // conversion with an error.
    EXPECT_EQ(StringNewWithLength("ab\xFFz", 4)->Chars()[2], 0xFFFD);
    // Null stays null here and does not turn into an empty string.
    EXPECT_EQ(StringNew(nullptr), nullptr);
    EXPECT_EQ(ClassOf<String>()->byval.code, TypeCode::String);
}

TEST(String, Operations)
{
    String* hello = StringNew("Hello");
    // A null part counts as empty text.
    EXPECT_EQ(Utf8(StringConcat({hello, nullptr, StringNew(", "), StringNew("World")})), "Hello, World");
    EXPECT_EQ(Utf8(StringSubstring(hello, 1, 3)), "ell");
    // A start equal to the length is allowed and gives empty text.
    EXPECT_EQ(Utf8(StringSubstring(hello, 5)), "");
    // Compares by character code, where 'a' (0x61) is above 'A' (0x41). The answer is the sign 1,
    // not the difference of 32.
    EXPECT_EQ(StringCompare(StringNew("apple"), StringNew("Apple")), 1);
    EXPECT_EQ(StringCompare(StringNew("apple"), StringNew("APPLE"), StringComparison::OrdinalIgnoreCase), 0);
    // Null sorts before a string, and a prefix before the longer text it begins.
    EXPECT_EQ(StringCompare(nullptr, hello), -1);
    EXPECT_EQ(StringCompare(StringNew("ab"), StringNew("abc")), -1);
    EXPECT_EQ(StringIndexOf(hello, StringNew("lo")), 3);
    EXPECT_TRUE(StringStartsWith(hello, StringNew("He")));
    EXPECT_TRUE(StringEndsWith(hello, StringNew("llo")));
    EXPECT_EQ(Utf8(StringToUpperInvariant(hello)), "HELLO");
    EXPECT_EQ(Utf8(StringReplace(StringNew("a-b-c"), StringNew("-"), StringNew("+="))), "a+=b+=c");
    EXPECT_EQ(Utf8(StringTrim(StringNew("  x y \t"))), "x y");
    // Strings that are equal when case is ignored must also hash alike under that comparison, or a
    // hashed lookup would miss them.
    EXPECT_EQ(StringHash(StringNew("Key"), StringComparison::OrdinalIgnoreCase),
              StringHash(StringNew("kEY"), StringComparison::OrdinalIgnoreCase));
    // Start 2 is valid, but 2 + 2 goes past the three characters.
    EXPECT_EQ(Raised([] { StringSubstring(StringNew("abc"), 2, 2); }),
              "ArgumentOutOfRangeException: Index and length must refer to a location within the string.");
}

TEST(String, FormatAndNumberConversions)
{
    struct FormatCase {
        const char* format;
        std::string expected;
    };
    // A width of 5 pads on the left and -5 on the right. D3 fills up with zeros, X4 does so in
    // hex, F3 fixes three decimals and N0 groups thousands. Doubled braces print one brace, and
    // the null argument prints as nothing, hence the trailing space after "Blue".
    const FormatCase cases[] = {
        {"{0} + {1} = {2}", "2 + 1.5 = True"},
        {"[{0,5}|{0,-5}]", "[    2|2    ]"},
        {"{0:D3} {0:X4}", "002 0002"},
        {"{1:F3} {3:N0} {{x}}", "1.500 1,234,567 {x}"},
        {"{4} {5}", "Blue "},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.format);
        // All formats share this argument list, so the indexes 0 to 5 mean the same values in each
        // case.
        EXPECT_EQ(Utf8(StringFormat(StringNew(c.format), {BoxValue(int32_t{2}), BoxValue(1.5f), BoxValue(true),
                                                          BoxValue(1234567.0), BoxValue(ravlex_test::Team::Blue), nullptr})),
                  c.expected);
    }
    // With a single argument only index 0 exists.
    EXPECT_EQ(Raised([] { StringFormat(StringNew("{1}"), {BoxValue(int32_t{1})}); }),
              "FormatException: Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
    EXPECT_EQ(Raised([] { StringFormat(StringNew("{0"), {nullptr}); }), "FormatException: Input string was not in a correct format.");

    EXPECT_EQ(Utf8(SingleToString(0.1f)), "0.1");
    EXPECT_EQ(Utf8(SingleToString(1e10f)), "1E+10");
    EXPECT_EQ(Utf8(SingleToString(-2.5f)), "-2.5");
    // Fifteen digits are written, so the text does not carry the full precision of the double.
    EXPECT_EQ(Utf8(DoubleToString(1.0 / 3.0)), "0.333333333333333");
    EXPECT_EQ(Utf8(ObjectToString(BoxValue(char16_t{'Z'}))), "Z");
    // An object without a text of its own shows its class name with the namespace.
    EXPECT_EQ(Utf8(ObjectToString(New<ravlex_test::Actor>())), "Game.Actor");
    EXPECT_EQ(Int32Parse(StringNew(" -42 ")), -42);
    EXPECT_EQ(SingleParse(StringNew("2.25")), 2.25f);
    // Starts at 7, so the 0 checked below must have been written by the failing call.
    int32_t parsed = 7;
    EXPECT_FALSE(Int32TryParse(StringNew("12a"), parsed));
    EXPECT_EQ(parsed, 0);
    EXPECT_EQ(Raised([] { Int32Parse(StringNew("x1")); }), "FormatException: Input string was not in a correct format.");
    // The digits are well formed but exceed 2147483647, so this is an overflow and not a format
    // error.
    EXPECT_EQ(Raised([] { Int32Parse(StringNew("3000000000")); }),
              "OverflowException: Value was either too large or too small for an Int32.");
}

// The subtractive generator worked in 64-bit numbers, each result taken modulo 2^32 as the script library's
// unchecked ints are; its first draws of Next().
std::vector<int32_t> SubtractiveGeneratorDraws(int32_t seed, int count)
{
    // Keeps the low 32 bits and reads them as signed: 2147483648 becomes -2147483648. The
    // differences are formed in 64 bits first, so nothing overflows on the way.
    auto wrap = [](int64_t value) { return static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(value))); };
    // Only the slots 1 to 55 are used, which is why the indexes further down wrap to 1 and not to
    // 0.
    int64_t seeds[56] = {};
    // INT32_MIN has no positive counterpart in 32 bits, so it takes INT32_MAX and shares that
    // seed's sequence.
    const int64_t subtraction = seed == INT32_MIN ? INT32_MAX : (seed < 0 ? -int64_t{seed} : seed);
    int64_t mj = wrap(161803398 - subtraction);
    seeds[55] = mj;
    int64_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 have no common factor, so the 54 steps reach each of the slots 1 to 54 exactly
        // once.
        const int ii = (21 * i) % 55;
        seeds[ii] = mk;
        // Each word is the difference of the two before it; a negative one is lifted by INT32_MAX,
        // so -5 becomes 2147483642.
        mk = wrap(mj - mk);
        if (mk < 0)
            mk += INT32_MAX;
        mj = seeds[ii];
    }
    for (int k = 1; k < 5; ++k)
        for (int i = 1; i < 56; ++i) {
            // Works in place, so later slots of a pass already see changed words: slot 1 uses slot
            // 32 as it was, but slot 25 uses the new slot 1.
            seeds[i] = wrap(seeds[i] - seeds[1 + (i + 30) % 55]);
            if (seeds[i] < 0)
                seeds[i] += INT32_MAX;
        }
    // Both positions advance before they are used, so the first draw takes slot 32 from slot 1.
    int inext = 0;
    int inextp = 31;
    std::vector<int32_t> draws;
    for (int n = 0; n < count; ++n) {
        inext = inext + 1 >= 56 ? 1 : inext + 1;
        inextp = inextp + 1 >= 56 ? 1 : inextp + 1;
        int64_t result = wrap(seeds[inext] - seeds[inextp]);
        if (result < 0)
            result += INT32_MAX;
        // The word is stored before the adjustment below, which therefore affects only the number
        // drawn and not the later state.
        seeds[inext] = result;
        if (result == INT32_MAX)
            --result;
        // The detour through a double sample has to stay: rounding in the two products can end
        // just below the whole number, and the cast then cuts it down by one.
        draws.push_back(static_cast<int32_t>(static_cast<double>(result) * (1.0 / INT32_MAX) * INT32_MAX));
    }
    return draws;
}

// Seeds past the generator's constant (161803398) start it from a negative word; it wraps instead of overflowing.
// Seed 42 ties the reference to the library's own sequence; a seed and its negation give one sequence.
TEST(ClassLibrary, RandomOfAnySeedWrapsAsTheScriptLibrary)
{
    EXPECT_EQ(SubtractiveGeneratorDraws(42, 2), (std::vector<int32_t>{1436392141, 452123292}));
    // 161803398 gives a start word of 0 and 161803399 one of -1, so the two stand on either side
    // of the change of sign.
    for (int32_t seed : {42, 161803398, 161803399, 2000000000, INT32_MAX, -2000000000, INT32_MIN}) {
        SCOPED_TRACE(seed);
        Random* random = New<Random>(seed);
        std::vector<int32_t> draws;
        // Sixty draws go past the 55 words of state, so the last ones also depend on words written
        // by earlier draws.
        for (int i = 0; i < 60; ++i)
            draws.push_back(random->Next());
        EXPECT_EQ(draws, SubtractiveGeneratorDraws(seed, 60));
    }
    Random* lowest = New<Random>(INT32_MIN);
    Random* highest = New<Random>(INT32_MAX);
    Random* negative = New<Random>(-2000000000);
    Random* positive = New<Random>(2000000000);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lowest->Next(), highest->Next());
        EXPECT_EQ(negative->Next(), positive->Next());
    }
}

TEST(ClassLibrary, MathRandomAndTime)
{
    // Halves go to the even neighbour, so 2.5 goes down while 3.5 goes up.
    EXPECT_EQ(Math::Round(2.5), 2.0);
    EXPECT_EQ(Math::Round(3.5), 4.0);
    EXPECT_EQ(Math::Round(-2.5), -2.0);
    // The fraction counts: -0.5 is not cut to 0 first.
    EXPECT_EQ(Math::Sign(-0.5), -1);
    EXPECT_EQ(Raised([] { Math::Abs(INT32_MIN); }),
              "OverflowException: Negating the minimum value of a twos complement number is invalid.");

    // Seed 42 gives the script library's sequence; Next(max) scales the same samples.
    Random* random = New<Random>(42);
    EXPECT_EQ(random->Next(), 1436392141);
    EXPECT_EQ(random->Next(), 452123292);
    Random* again = New<Random>(42);
    again->Next();
    again->Next();
    // The third sample is 156182454 / 2147483647, about 0.0727, and times 1000 this is cut to 72.
    // The plain Next below shows the same sample unscaled.
    EXPECT_EQ(again->Next(1000), 72);
    EXPECT_EQ(random->Next(), 156182454);
    Random* zero = New<Random>(0);
    int32_t draws[5];
    for (int32_t& draw : draws)
        draw = zero->Next(100);
    EXPECT_EQ(std::vector<int32_t>(draws, draws + 5), (std::vector<int32_t>{92, 25, 99, 15, 12}));
    // A range of at most one value returns its minimum without drawing.
    Random* first = New<Random>(7);
    Random* second = New<Random>(7);
    EXPECT_EQ(first->Next(5, 6), 5);
    EXPECT_EQ(first->Next(0), 0);
    // The second generator has not been called before, so equal results prove that the two calls
    // above used up no sample.
    EXPECT_EQ(first->Next(-10, 10), second->Next(-10, 10));
    for (int i = 0; i < 1000; ++i) {
        const double value = random->NextDouble();
        ASSERT_TRUE(value >= 0.0 && value < 1.0);
    }

    const DateTime date = DateTime::FromParts(2016, 2, 29, 23, 59, 30);
    EXPECT_EQ(date.Ticks(), 635923871700000000);
    // 23:59:30 on a leap day plus 45 seconds carries through minute, hour, day and month to
    // 00:00:15 on 1 March.
    const DateTime later = date.AddSeconds(45);
    EXPECT_EQ(later.Year(), 2016);
    EXPECT_EQ(later.Month(), 3);
    EXPECT_EQ(later.Day(), 1);
    EXPECT_EQ(later.Minute(), 0);
    EXPECT_EQ(later.Second(), 15);
    EXPECT_EQ(later.Subtract(date).TotalSeconds(), 45.0);
    // 90061 seconds are one day, one hour, one minute and one second. Hours is what remains after
    // the whole days, so it is 1 and not 25.
    EXPECT_EQ(TimeSpan::FromSeconds(90061).Days(), 1);
    EXPECT_EQ(TimeSpan::FromSeconds(90061).Hours(), 1);
    // 1000.5 milliseconds round to 1001, at 10000 ticks each; the -0.5 below rounds to -1
    // millisecond.
    EXPECT_EQ(TimeSpan::FromSeconds(1.0005)._ticks, 10010000); // whole milliseconds, half away from zero
    EXPECT_EQ(TimeSpan::FromMilliseconds(-0.5)._ticks, -10000);
    // The clock's reading is not known in advance, so only a lower bound can be checked.
    EXPECT_GT(DateTime::UtcNow().Year(), 2020);
    // 2015 is not a leap year, so its February has no 29th day.
    EXPECT_EQ(Raised([] { DateTime::FromParts(2015, 2, 29); }),
              "ArgumentOutOfRangeException: Year, Month, and Day parameters describe an un-representable DateTime.");
    EXPECT_EQ(ClassOf<DateTime>()->valueSize, 8);
}
