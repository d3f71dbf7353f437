// Tests of numeric formats, invariant parsing and integer arithmetic.
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ravlex;
using ravlex_test::RaisedBy;

// A table drives both real formatters, and the last two checks go through the overloads that
// return a script String, one without a format and one with it.
TEST(NumberFormat, RealsInTheGeneralAndRoundTripForms)
{
    // The value is kept as a double even for float rows. Widening a float to double is exact, so
    // casting back in the loop yields the same float; single then picks the formatter.
    struct RealCase {
        double value;
        bool single;
        const char* format;
        const char* expected;
    };
    // The division is done in float on purpose. Its result needs nine digits, 0.333333343, to be
    // read back exactly, while the general form stops at seven, 0.3333333, so the two forms must
    // differ.
    const float third = 1.0f / 3.0f;
    // The general form stays positional while the digits before the point fit the precision:
    // 1234567 fits a float's 7, 12345678 becomes 1.234568E+07. For a double, 123456789012345 fits
    // 15 digits and 1e15 does not. On the small side 0.0001 is still positional and 0.00001 turns
    // into 1E-05. "R" adds digits only when the short text would not read back: 0.1f stays "0.1",
    // but 0.1 + 0.2 needs 17 digits. A result that rounds to zero loses its sign, as -0.001 under
    // F2 does.
    const RealCase cases[] = {
        {third, true, "", "0.3333333"},
        {third, true, "R", "0.333333343"},
        {0.1f, true, "", "0.1"},
        {0.1f, true, "R", "0.1"},
        {1e10f, true, "", "1E+10"},
        {123456.7f, true, "", "123456.7"},
        {1234567.0f, true, "", "1234567"},
        {12345678.0f, true, "", "1.234568E+07"},
        {0.0001f, true, "", "0.0001"},
        {0.00001f, true, "", "1E-05"},
        {-0.0f, true, "", "0"},
        {std::numeric_limits<float>::max(), true, "", "3.402823E+38"},
        {1.5f, true, "F3", "1.500"},
        {0.1 + 0.2, false, "", "0.3"},
        {0.1 + 0.2, false, "R", "0.30000000000000004"},
        {1e21, false, "", "1E+21"},
        {1e21, false, "g", "1e+21"},
        {1.0 / 3.0, false, "", "0.333333333333333"},
        {1.0 / 3.0, false, "R", "0.33333333333333331"},
        {123456789012345.0, false, "", "123456789012345"},
        {1e15, false, "", "1E+15"},
        {100.0, false, "", "100"},
        {-1.5e-7, false, "", "-1.5E-07"},
        {std::numeric_limits<double>::max(), false, "", "1.79769313486232E+308"},
        {std::numeric_limits<double>::max(), false, "R", "1.7976931348623157E+308"},
        {0.1, false, "G17", "0.10000000000000001"},
        {1234.5678, false, "G3", "1.23E+03"},
        {1234.5678, false, "F2", "1234.57"},
        {1234.5678, false, "F", "1234.57"},
        {1234.5678, false, "F0", "1235"},
        {1234.5678, false, "N2", "1,234.57"},
        {1234.5678, false, "N0", "1,235"},
        {-1234567.891, false, "N1", "-1,234,567.9"},
        {0.125, false, "F2", "0.13"},   // decimal digits round half away from zero
        {2.675, false, "F2", "2.68"},   // after 15 significant digits, not from the binary value
        {2.5, false, "F0", "3"},
        {-2.5, false, "F0", "-3"},
        {-0.001, false, "F2", "0.00"},
        {0.1, false, "F20", "0.10000000000000000000"},
        {NAN, false, "", "NaN"},
        {INFINITY, false, "F2", "Infinity"},
        {-INFINITY, true, "", "-Infinity"},
    };
    for (const RealCase& c : cases) {
        // Expected text and format together name the failing row, since either one alone repeats
        // within the table. The std::string is needed because two char pointers cannot be added.
        SCOPED_TRACE(std::string(c.expected) + " " + c.format);
        EXPECT_EQ(c.single ? FormatSingleText(static_cast<float>(c.value), c.format) : FormatDoubleText(c.value, c.format),
                  c.expected);
    }
    EXPECT_EQ(StringToUtf8(SingleToString(third)), "0.3333333");
    // 0.25 is exact in binary, so this is a true tie at one decimal: rounding half to even would
    // give 0.2, half away from zero gives 0.3.
    EXPECT_EQ(StringToUtf8(DoubleToString(0.25, StringNew("F1"))), "0.3");
}

TEST(NumberFormat, IntegersUnderStandardFormats)
{
    // The width is the size in bytes of the integer type the value stands for. The value itself is
    // always carried sign-extended in 64 bits, so the formatter cannot tell the type without it.
    struct IntegerCase {
        int64_t value;
        int32_t width;
        const char* format;
        const char* expected;
    };
    // Width matters most for "X": -1 shows 2 digits at width 1, 8 at width 4 and 16 at width 8.
    // "D5" counts digits without the sign, so -42 becomes -00042, six characters. "N" without a
    // number shows two decimals. "G3" must shorten 12345 to three digits and so turns to an
    // exponent, while a plain "G" keeps the whole integer. INT64_MIN is included because its
    // magnitude does not fit an int64_t, so a plain negation would overflow.
    const IntegerCase cases[] = {
        {42, 4, "", "42"},
        {42, 4, "D5", "00042"},
        {-42, 4, "d5", "-00042"},
        {255, 4, "X", "FF"},
        {255, 4, "x4", "00ff"},
        {-1, 4, "X", "FFFFFFFF"},
        {-1, 8, "X", "FFFFFFFFFFFFFFFF"},
        {-1, 1, "X2", "FF"},
        {1234567, 4, "N0", "1,234,567"},
        {1234567, 4, "N", "1,234,567.00"},
        {-5, 4, "F1", "-5.0"},
        {12345, 4, "G3", "1.23E+04"},
        {12345, 4, "G", "12345"},
        {INT64_MIN, 8, "", "-9223372036854775808"},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " " + c.format);
        EXPECT_EQ(FormatIntegerText(c.value, c.width, c.format), c.expected);
    }
    // The same 64 bits read as signed would print -1, which is why unsigned values have their own
    // entry point.
    EXPECT_EQ(FormatUnsignedText(UINT64_MAX, 8, ""), "18446744073709551615");
    std::string boxed;
    // No width is passed here: it has to come from the class of the box, and a one-byte -1 gives
    // FF rather than FFFFFFFF.
    EXPECT_TRUE(FormatBoxedNumber(BoxValue(int8_t{-1}), "X", boxed));
    EXPECT_EQ(boxed, "FF");
    // A boxed bool is not a number, so the call answers false instead of raising.
    EXPECT_FALSE(FormatBoxedNumber(BoxValue(true), "", boxed));

    // "R" is valid for reals but refused for integers; "Q" is refused as an unknown letter. Both
    // give the same error.
    for (const char* format : {"R", "Q"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(RaisedBy([&] { FormatIntegerText(1, 4, format); }), "FormatException: Format specifier was invalid.");
    }
    // The reverse of the loop above: "D" and "X" belong to integers, so the real formatters refuse
    // them.
    EXPECT_EQ(RaisedBy([] { FormatDoubleText(1.0, "D"); }), "FormatException: Format specifier was invalid.");
    EXPECT_EQ(RaisedBy([] { FormatSingleText(1.0f, "X"); }), "FormatException: Format specifier was invalid.");
}

// Expected texts follow the class library's documented rules for the invariant culture: a real first becomes
// its 7 (float) or 15 (double) significant digits, and decimal digits then round half away from zero; "E"
// shows six decimals and a signed exponent of at least three digits; "P" is "N" of the value times 100 with
// " %" after it; "C" puts the currency sign before the grouped amount and parentheses round a negative one;
// in a custom pattern '0' shows a digit or zero, '#' a digit when there is one, ',' between placeholders
// groups by thousands and right before the point divides by 1000, '%' multiplies by 100, quotes and '\'
// give literals, and ';' separates the positive, negative and zero sections.
TEST(NumberFormat, CustomScientificPercentAndCurrencyFormats)
{
    struct FormatCase {
        const char* format;
        double value;
        const char* expected;
    };
    // Scaling comes before rounding: 0.125 under "0%" becomes 12.5 and then 13%, and 0.00125 under
    // "P" becomes 0.125 and then 0.13 %. Grouping comes after rounding: 999.5 becomes 1000 and
    // then 1,000. Digits fill the placeholders from the right, so in "(###) ###-####" the last
    // four, 7890, land behind the dash. Under "#,##0,," the value 1234567890 is divided by 1000
    // twice, giving 1234.56789, then 1235, then 1,235. A negative section brings its own marks, so
    // -1.25 gives (1.3) with no minus.
    const FormatCase realCases[] = {
        {"0.00", 1234.5678, "1234.57"},
        {"0.00", -1234.5678, "-1234.57"},
        {"0.00", 0.0, "0.00"},
        {"0.00", 0.125, "0.13"},          // half away from zero
        {"0.00", -0.125, "-0.13"},
        {"0.00", 2.345, "2.35"},          // its 15 digits are 2.345, though the binary value is below
        {"0.00", -0.001, "0.00"},         // rounds to zero: no sign
        {"0.00", 1e15, "1000000000000000.00"},
        {"00", 5.0, "05"},
        {"00", -5.0, "-05"},
        {"00", 0.0, "00"},
        {"00", 2.5, "03"},
        {"00", 123.4, "123"},
        {"#,##0", 1234567.0, "1,234,567"},
        {"#,##0", -1234567.0, "-1,234,567"},
        {"#,##0", 0.0, "0"},
        {"#,##0", 999.5, "1,000"},
        {"#,##0", 12.0, "12"},
        {"#,##0", 1e15, "1,000,000,000,000,000"},
        {"0%", 0.256, "26%"},
        {"0%", -0.256, "-26%"},
        {"0%", 0.0, "0%"},
        {"0%", 0.125, "13%"},
        {"0%", 12.0, "1200%"},
        {"E", 1234.5678, "1.234568E+003"},
        {"E", -1234.5678, "-1.234568E+003"},
        {"E", 0.0, "0.000000E+000"},
        {"E", 1.0000005, "1.000001E+000"},
        {"E", 1e300, "1.000000E+300"},
        {"e2", 0.000123456, "1.23e-004"},
        {"E0", 25.0, "3E+001"},
        {"P", 0.1234, "12.34 %"},
        {"P", -0.1234, "-12.34 %"},
        {"P", 0.0, "0.00 %"},
        {"P", 0.00125, "0.13 %"},
        {"P", 123.456, "12,345.60 %"},
        {"P0", 0.5, "50 %"},
        {"C", 1234.567, "\u00A41,234.57"},
        {"C", -1234.567, "(\u00A41,234.57)"},
        {"C", 0.0, "\u00A40.00"},
        {"C", 0.125, "\u00A40.13"},
        {"C", -0.001, "\u00A40.00"},
        {"C", 1e9, "\u00A41,000,000,000.00"},
        {"0.0;(0.0);zero", 1.25, "1.3"},
        {"0.0;(0.0);zero", -1.25, "(1.3)"},
        {"0.0;(0.0);zero", 0.0, "zero"},
        {"0.0;(0.0);zero", 0.01, "zero"},   // the zero section takes what rounds to zero
        {"#.##", 0.5, ".5"},
        {"#.##", 1.0, "1"},
        {"#", 0.0, ""},
        {"'#'0", 5.0, "#5"},
        {"0 'pts'", 12.0, "12 pts"},
        {"\\#0", 7.0, "#7"},
        {"(###) ###-####", 1234567890.0, "(123) 456-7890"},
        {"#,##0,,", 1234567890.0, "1,235"},  // each comma before the end divides by 1000
    };
    for (const FormatCase& c : realCases) {
        // std::to_string prints six decimals, so a small value such as 0.000123456 appears
        // shortened in the trace; the format beside it still identifies the row.
        SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatDoubleText(c.value, c.format), c.expected);
    }

    // Integers need their own table: a double has 53 bits of precision and would turn
    // 9223372036854775807 into 9223372036854775808 before the formatter saw it.
    struct IntegerFormatCase {
        const char* format;
        int64_t value;
        const char* expected;
    };
    // The lowest value is written as a subtraction because 9223372036854775808 on its own does not
    // fit a signed 64-bit literal. Percent scaling applies to integers as well: -1 under "P1" is
    // -100.0 %.
    const IntegerFormatCase integerCases[] = {
        {"00", 7, "07"},
        {"00", -7, "-07"},
        {"#,##0", 9223372036854775807, "9,223,372,036,854,775,807"},
        {"#,##0", -9223372036854775807 - 1, "-9,223,372,036,854,775,808"},
        {"0.00", 3, "3.00"},
        {"0%", 3, "300%"},
        {"E2", 12345, "1.23E+004"},
        {"E", 0, "0.000000E+000"},
        {"P1", -1, "-100.0 %"},
        {"C0", 5, "\u00A45"},
        {"C", -5, "(\u00A45.00)"},
    };
    for (const IntegerFormatCase& c : integerCases) {
        SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatIntegerText(c.value, 8, c.format), c.expected);
    }
    // A float has 7 digits before the decimal rounding.
    EXPECT_EQ(FormatSingleText(1.005f, "0.00"), "1.01");
    EXPECT_EQ(FormatSingleText(0.1f, "P"), "10.00 %");
    // The format after the colon is handed on whole, so the comma in "{0:#,##0}" is a grouping
    // mark and not the alignment separator of a composite format. The three arguments also have
    // different boxed types, int and double, each reaching its own formatter.
    EXPECT_EQ(StringToUtf8(StringFormat(StringNew("{0:#,##0} {1:0.0%} {2:00}"),
                                        {BoxValue(int32_t{1500}), BoxValue(0.125), BoxValue(int32_t{3})})),
              "1,500 12.5% 03");
}

// Exponents inside custom patterns differ from the plain "E" format: the pattern decides the
// number of mantissa digits, whether a plus is shown and the least exponent width.
TEST(NumberFormat, CustomExponentPatterns)
{
    // The mantissa keeps as many integer digits as the pattern has integer placeholders and is rounded
    // (half away from zero) to all its placeholders; "E+" always signs the exponent, "E" and "E-" only
    // when negative; the zeros after the sign are the exponent's least digits.
    struct FormatCase {
        const char* format;
        double value;
        const char* expected;
    };
    // With "00.0E+0" the mantissa has two integer digits, so 12345 is 12.345 times ten to the 3
    // and prints 12.3E+3. Rounding can lengthen the mantissa: 9.995 at two decimals becomes 10.00,
    // which must be brought back to 1.00 with the exponent raised to 1. Zero has no leading digit
    // to count from and takes exponent 0. In "0.###" trailing zeros vanish, so 86000 is 8.6E+4,
    // and a negative section works here too: -0.0025 gives (2.50E-03).
    const FormatCase cases[] = {
        {"0.00E+00", 1234.5678, "1.23E+03"},
        {"0.00E+00", -1234.5678, "-1.23E+03"},
        {"0.00E+00", 0.0, "0.00E+00"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.00E+00", 1.5e300, "1.50E+300"},       // more exponent digits than the pattern's least
        {"0.00E+00", 9.995, "1.00E+01"},          // rounding carries into the exponent
        {"0.0E+0", 1.25, "1.3E+0"},               // half away from zero
        {"0.0E+0", -1.25, "-1.3E+0"},
        {"0.###e-0", 1234.5678, "1.235e3"},
        {"0.###e-0", 0.000123, "1.23e-4"},
        {"0.###e-0", 0.0, "0e0"},
        {"0.###E+0", 86000.0, "8.6E+4"},
        {"0.###E+000", 86000.0, "8.6E+004"},
        {"0.###E-000", 86000.0, "8.6E004"},
        {"00.0E+0", 12345.0, "12.3E+3"},
        {"0E0", 0.5, "5E-1"},
        {"0.00E+00;(0.00E+00)", -0.0025, "(2.50E-03)"},
        {"0.0E+0 'units'", 2500.0, "2.5E+3 units"},
        {"0.0'E+0'", 2.5, "2.5E+0"},              // a quoted exponent is text
        {"0.0E", 2.5, "2.5E"},                    // no zero after it: a plain letter
        {"0.0E+0E+0", 2500.0, "2.5E+3E+0"},       // only the first exponent part counts
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatDoubleText(c.value, c.format), c.expected);
    }
    // The int64_t entry point takes the same patterns: 123456789 is 1.23456789 times ten to the 8,
    // cut to two decimals.
    EXPECT_EQ(FormatIntegerText(123456789, 4, "0.00E+0"), "1.23E+8");
    EXPECT_EQ(FormatIntegerText(-5, 4, "0.0e+00"), "-5.0e+00");
    EXPECT_EQ(FormatSingleText(0.1f, "0.000000000E+0"), "1.000000000E-1"); // a float has 7 digits
    EXPECT_EQ(StringToUtf8(StringFormat(StringNew("{0:0.00E+00}"), {BoxValue(1234.5678)})), "1.23E+03");
}

TEST(NumberFormat, InvariantParsing)
{
    // For a refused text, expected is 0, because that is also what the Try form must leave in its
    // out-parameter.
    struct IntegerParseCase {
        const char* text;
        int64_t expected;
        const char* error; // null when it parses
    };
    // The limits are asymmetric: 2147483648 is too large, yet -2147483648 fits. The long digit run
    // ending in x is a format error and not an overflow, so the whole text must be checked before
    // its size is reported. The last text is split into two literals because a hex escape takes
    // every hex digit after it and would swallow the 12.
    const IntegerParseCase int32Cases[] = {
        {" 42 ", 42, nullptr},
        {"\t+7\n", 7, nullptr},
        {"-0", 0, nullptr},
        {"2147483647", INT32_MAX, nullptr},
        {"-2147483648", INT32_MIN, nullptr},
        {"2147483648", 0, "OverflowException: Value was either too large or too small for an Int32."},
        {"-2147483649", 0, "OverflowException: Value was either too large or too small for an Int32."},
        {"99999999999999999999999x", 0, "FormatException: Input string was not in a correct format."},
        {"", 0, "FormatException: Input string was not in a correct format."},
        {"1 2", 0, "FormatException: Input string was not in a correct format."},
        {"+-1", 0, "FormatException: Input string was not in a correct format."},
        {"1.0", 0, "FormatException: Input string was not in a correct format."},
        {"\xC2\xA0" "12", 0, "FormatException: Input string was not in a correct format."}, // no-break space is no white space here
    };
    for (const IntegerParseCase& c : int32Cases) {
        SCOPED_TRACE(c.text);
        // Starting at 99, a value found in no row, shows that a refused text really writes 0 and
        // does not leave the variable alone.
        int32_t parsed = 99;
        EXPECT_EQ(Int32TryParse(StringNew(c.text), parsed), c.error == nullptr);
        EXPECT_EQ(parsed, c.expected);
        // RaisedBy gives "nothing" when no exception comes out. The inner check compares the value
        // on the parsing rows; on the others Int32Parse raises before the comparison is reached.
        EXPECT_EQ(RaisedBy([&] { EXPECT_EQ(Int32Parse(StringNew(c.text)), c.expected); }), c.error ? c.error : "nothing");
    }
    EXPECT_EQ(Int64Parse(StringNew("-9223372036854775808")), INT64_MIN);
    EXPECT_EQ(RaisedBy([] { Int64Parse(StringNew("9223372036854775808")); }),
              "OverflowException: Value was either too large or too small for an Int64.");
    // A null text is an argument error, unlike the empty text above, which is a format error.
    EXPECT_EQ(RaisedBy([] { Int32Parse(nullptr); }), "ArgumentNullException: Value cannot be null.");

    struct RealParseCase {
        const char* text;
        double expected;
        const char* error;
    };
    // Too small is not an error but too large is: 1e-400 quietly becomes 0, while 1e400 raises. A
    // digit may be missing on one side of the point, as in ".5" and "5.", but a group comma needs
    // a digit before it and an exponent needs digits after it. The word Infinity must match in
    // case.
    const RealParseCase doubleCases[] = {
        {"1.5", 1.5, nullptr},
        {" -1.5e3 ", -1500.0, nullptr},
        {"1,234.5", 1234.5, nullptr},
        {".5", 0.5, nullptr},
        {"5.", 5.0, nullptr},
        {"+2E-2", 0.02, nullptr},
        {"1e-400", 0.0, nullptr},
        {"Infinity", INFINITY, nullptr},
        {"-Infinity", -INFINITY, nullptr},
        {"1e400", 0, "OverflowException: Value was either too large or too small for a Double."},
        {"abc", 0, "FormatException: Input string was not in a correct format."},
        {"1e", 0, "FormatException: Input string was not in a correct format."},
        {",5", 0, "FormatException: Input string was not in a correct format."},
        {"1.2.3", 0, "FormatException: Input string was not in a correct format."},
        {"infinity", 0, "FormatException: Input string was not in a correct format."},
    };
    for (const RealParseCase& c : doubleCases) {
        SCOPED_TRACE(c.text);
        double parsed = 99;
        EXPECT_EQ(DoubleTryParse(StringNew(c.text), parsed), c.error == nullptr);
        EXPECT_EQ(parsed, c.error ? 0.0 : c.expected);
        // The parsed value is left out here because the Try form has just checked it; this line
        // covers which exception is raised.
        EXPECT_EQ(RaisedBy([&] { DoubleParse(StringNew(c.text)); }), c.error ? c.error : "nothing");
    }
    // NaN is unequal to itself, so it cannot be a row in a table compared with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(DoubleParse(StringNew("NaN"))));
    // The largest float is about 3.4028e38, so 3.4e38 lies just inside the range and 3.5e38 just
    // outside, though both are ordinary doubles.
    EXPECT_EQ(SingleParse(StringNew("3.4e38")), 3.4e38f);
    EXPECT_EQ(RaisedBy([] { SingleParse(StringNew("3.5e38")); }),
              "OverflowException: Value was either too large or too small for a Single.");
    float single = 1;
    EXPECT_FALSE(SingleTryParse(StringNew("1e39"), single));
    EXPECT_EQ(single, 0.0f);

    // Booleans ignore case and surrounding white space.
    EXPECT_TRUE(BooleanParse(StringNew(" TRUE ")));
    EXPECT_FALSE(BooleanParse(StringNew("false")));
    EXPECT_EQ(RaisedBy([] { BooleanParse(StringNew("yes")); }), "FormatException: String was not recognized as a valid Boolean.");
}

TEST(NumberFormat, RealParsingUnderNumberStyles)
{
    // NaN can serve as the mark for a refused text because no row here parses to NaN.
    struct StyleCase {
        const char* text;
        NumberStyles styles;
        double expected; // NaN: refused
    };
    const NumberStyles any = NumberStyles::Any;
    const NumberStyles flt = NumberStyles::Float;
    // The same texts recur under different styles, so a row shows what the style permits and not
    // what the text looks like: "12.5-" is -12.5 under Any and refused under Float. A value may
    // carry one sign in one form, so parentheses with a minus are refused. None takes bare digits
    // and refuses even a leading space.
    const StyleCase cases[] = {
        {" 12.5 ", any, 12.5},
        {"12.5-", any, -12.5},                       // trailing sign
        {"(12.5)", any, -12.5},                      // parentheses
        {"\u00A41,234.5", any, 1234.5},             // currency sign and groups
        {"-\u00A41,234.5", any, -1234.5},
        {"1,234.5\u00A4", any, 1234.5},
        {"(\u00A41.5)", any, -1.5},
        {"1.5e3", any, 1500.0},
        {"-Infinity", any, -INFINITY},
        {"-(1)", any, NAN},                          // two signs
        {"1-2", any, NAN},
        {"1.5.", any, NAN},
        {"\u00A4", any, NAN},                       // no digits
        {"12.5-", flt, NAN},                         // Float has no trailing sign,
        {"(12.5)", flt, NAN},                        // no parentheses,
        {"1,234", flt, NAN},                         // no groups,
        {"\u00A41", flt, NAN},                      // no currency sign
        {" -1.5e-2 ", flt, -0.015},
        {"1e3", NumberStyles::Number, NAN},          // Number has no exponent
        {"1,234.5-", NumberStyles::Number, -1234.5},
        {"1.5", NumberStyles::Integer, NAN},
        {" 7", NumberStyles::None, NAN},
        {"7", NumberStyles::None, 7.0},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " under " + std::to_string(static_cast<int32_t>(c.styles)));
        double value = 99;
        const bool parsed = DoubleTryParse(StringNew(c.text), c.styles, value);
        EXPECT_EQ(parsed, !std::isnan(c.expected));
        // A refused text must leave 0. If a NaN row were accepted by mistake, this line would fail
        // as well, since no value equals NaN.
        EXPECT_EQ(value, parsed ? c.expected : 0.0);
    }
    float single = 1;
    // 1e39 is a valid double, so this refusal comes from the narrower float range, and the 1 set
    // before must be overwritten with 0.
    EXPECT_FALSE(SingleTryParse(StringNew("1e39"), NumberStyles::Any, single)); // beyond a float
    EXPECT_EQ(single, 0.0f);
    EXPECT_TRUE(SingleTryParse(StringNew("(2.5)"), NumberStyles::Any, single));
    EXPECT_EQ(single, -2.5f);
    EXPECT_EQ(DoubleParse(StringNew("3,000-"), NumberStyles::Any), -3000.0);
    // Under the same call a text that breaks the style raises a format error, while a well-formed
    // number out of range raises an overflow.
    EXPECT_EQ(RaisedBy([] { DoubleParse(StringNew("3-"), NumberStyles::Float); }),
              "FormatException: Input string was not in a correct format.");
    EXPECT_EQ(RaisedBy([] { DoubleParse(StringNew("1e999"), NumberStyles::Any); }),
              "OverflowException: Value was either too large or too small for a Double.");
}

TEST(NumberFormat, HexSpecifierReadsHexDigitsOfEitherCaseAsTwosComplement)
{
    struct HexCase {
        const char* text;
        NumberStyles styles;
        const char* raised; // null: parses to value
        int32_t value;
    };
    // The digits are a bit pattern: FFFFFFFF is -1 and 80000000 is INT32_MIN. Leading zeros do not
    // count, so seventeen digits can still fit, but 100000000 needs 33 bits and overflows.
    // HexNumber permits white space around the digits and AllowHexSpecifier alone does not; a sign
    // or an 0x prefix is refused under HexNumber too.
    const HexCase cases[] = {
        {"00e9", NumberStyles::AllowHexSpecifier, nullptr, 0xE9},
        {"00E9", NumberStyles::AllowHexSpecifier, nullptr, 0xE9},
        {"aBcD", NumberStyles::AllowHexSpecifier, nullptr, 0xABCD},
        {"7fffffff", NumberStyles::AllowHexSpecifier, nullptr, INT32_MAX},
        {"FFFFFFFF", NumberStyles::AllowHexSpecifier, nullptr, -1},
        {"00000000080000000", NumberStyles::AllowHexSpecifier, nullptr, INT32_MIN},
        {" 1f ", NumberStyles::HexNumber, nullptr, 0x1F},
        {" 1f", NumberStyles::AllowHexSpecifier, "FormatException: Input string was not in a correct format.", 0},
        {"0x1f", NumberStyles::HexNumber, "FormatException: Input string was not in a correct format.", 0},
        {"-1", NumberStyles::HexNumber, "FormatException: Input string was not in a correct format.", 0},
        {"00g1", NumberStyles::AllowHexSpecifier, "FormatException: Input string was not in a correct format.", 0},
        {"", NumberStyles::AllowHexSpecifier, "FormatException: Input string was not in a correct format.", 0},
        {"100000000", NumberStyles::AllowHexSpecifier,
         "OverflowException: Value was either too large or too small for an Int32.", 0},
        // Without the hex style the digits are decimal.
        {" 12 ", NumberStyles::Integer, nullptr, 12},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The rows split here because value has a meaning only where raised is null.
        if (c.raised == nullptr)
            EXPECT_EQ(Int32Parse(StringNew(c.text), c.styles), c.value);
        else
            EXPECT_EQ(RaisedBy([&] { Int32Parse(StringNew(c.text), c.styles); }), c.raised);
    }
    EXPECT_EQ(RaisedBy([] { Int32Parse(nullptr, NumberStyles::HexNumber); }),
              "ArgumentNullException: Value cannot be null.");
}

TEST(NumberFormat, IntegerDivisionTruncatesAndRemainderKeepsTheDividendSign)
{
    // Truncation goes toward zero: -3.5 becomes -3, where rounding down would give -4.
    EXPECT_EQ(IntegerDivide(-7, 2), -3);
    EXPECT_EQ(IntegerDivide(7, -2), -3);
    // Quotient and remainder fit together: -7 is -2 times 3 plus -1, so the remainder takes the
    // sign of the dividend and not that of the divisor, as the next line shows from the other
    // side.
    EXPECT_EQ(IntegerRemainder(-7, 3), -1);
    EXPECT_EQ(IntegerRemainder(7, -3), 1);
    EXPECT_EQ(IntegerRemainder(int64_t{-9}, int64_t{4}), -1);
    EXPECT_EQ(IntegerDivide(7u, 2u), 3u);
    // Division by zero is undefined behaviour in C++, so the helpers have to test the divisor
    // before they divide.
    EXPECT_EQ(RaisedBy([] { IntegerDivide(1, 0); }), "DivideByZeroException: Attempted to divide by zero.");
    EXPECT_EQ(RaisedBy([] { IntegerRemainder(1, 0); }), "DivideByZeroException: Attempted to divide by zero.");
    // The quotient would be 2147483648, one more than an int32_t can hold.
    EXPECT_EQ(RaisedBy([] { IntegerDivide(INT32_MIN, -1); }), "OverflowException: Arithmetic operation resulted in an overflow.");
    // The mathematical remainder is 0, but C++ leaves it undefined when the quotient does not fit,
    // so it raises like the division.
    EXPECT_EQ(RaisedBy([] { IntegerRemainder(INT64_MIN, int64_t{-1}); }), "OverflowException: Arithmetic operation resulted in an overflow.");
}
