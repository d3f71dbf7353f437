// NumberFormat: standard numeric formats and invariant parsing.
#include "kits/ravlex/NumberFormat.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <locale.h>

namespace ravlex {

namespace {

// Turns integers and reals into text under a format string, and reads integers, reals and Booleans
// back from text. Formatting goes through NumberDigits: a value becomes decimal digits with an
// exponent, is rounded on those digits, and is then laid out by the writer for its format letter
// or by the custom pattern code. Parsing reports a NumberParse result instead of raising, so the
// Parse functions turn it into an exception while the TryParse functions turn it into false and a
// zero value. A null text has to be caught before the shared parsers run, since they dereference
// it at once.
constexpr int kSinglePrecision = 7;
constexpr int kSingleWidePrecision = 9;
constexpr int kDoublePrecision = 15;
constexpr int kDoubleWidePrecision = 17;

// A number as significant decimal digits: value = 0.d1d2d3... x 10^(exponent + 1), that is d1 sits at
// the 10^exponent place. Digits carry no trailing zeros; zero has no digits.
struct NumberDigits {
    // Zero is recognised throughout by empty digits, and then the sign is false and the exponent
    // 0. Code that changes the digits has to restore this, or "-0" and stray exponents would
    // appear.
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// A parsed standard format. The defaults stand for an empty format, and -1 has to stay distinct
// from 0: "F" shows two decimals while "F0" shows none.
struct NumberSpec {
    char kind = 'G';     // upper-case letter
    bool lowerCase = false;
    int precision = -1;  // -1: none given
};

[[noreturn]] void NumberBadSpecifier()
{
    Raise<FormatException>("Format specifier was invalid.");
}

[[noreturn]] void NumberBadInput()
{
    Raise<FormatException>("Input string was not in a correct format.");
}

// A standard format is a letter and at most two digits; anything else is a custom pattern.
bool NumberIsStandardFormat(std::string_view format)
{
    // An empty format is standard; NumberParseSpec then leaves the default 'G' without a
    // precision.
    if (format.empty())
        return true;
    // "N2" and "F10" pass. "F100" has four characters and "0.00" does not start with a letter, so
    // both are handled as custom patterns.
    const char letter = format[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) || format.size() > 3)
        return false;
    for (char digit : format.substr(1))
        if (digit < '0' || digit > '9')
            return false;
    return true;
}

NumberSpec NumberParseSpec(std::string_view format)
{
    NumberSpec parsed;
    if (format.empty())
        return parsed;
    const char letter = format[0];
    // NumberFormatInteger and NumberFormatReal test the format before calling, so this raises just
    // for a caller that has not done so.
    if (!NumberIsStandardFormat(format))
        NumberBadSpecifier();
    // Clearing bit 0x20 makes an ASCII letter upper-case. This is valid because the check above
    // has proved that the character is a letter.
    parsed.kind = static_cast<char>(letter & ~0x20);
    parsed.lowerCase = letter >= 'a';
    if (format.size() > 1) {
        // Starts from 0 so that the -1 marker does not enter the sum: "F12" gives 1, then 12. With
        // at most two digits the value cannot pass 99.
        parsed.precision = 0;
        for (char digit : format.substr(1)) {
            if (digit < '0' || digit > '9')
                NumberBadSpecifier();
            parsed.precision = parsed.precision * 10 + (digit - '0');
        }
    }
    return parsed;
}

// Drops trailing zeros without touching the exponent, since the place of the first digit does not
// change: 1200 becomes "12" with exponent 3. When no digit is left the exponent is reset, as zero
// must look the same however it arose.
void NumberStripZeros(NumberDigits& number)
{
    while (!number.digits.empty() && number.digits.back() == '0')
        number.digits.pop_back();
    if (number.digits.empty())
        number.exponent = 0;
}

// The value correctly rounded to `significant` digits.
NumberDigits NumberDigitsOfReal(double value, int significant)
{
    NumberDigits number;
    char buffer[64];
    // The %e conversion prints one digit before the point, hence the precision of one less. For
    // 1234.5 and 7 digits the buffer holds "1.234500e+03", which gives the digits "1234500",
    // stripped to "12345", and the exponent 3.
    std::snprintf(buffer, sizeof(buffer), "%.*e", significant - 1, value);
    const char* cursor = buffer;
    if (*cursor == '-') {
        number.negative = true;
        ++cursor;
    }
    for (; *cursor && *cursor != 'e'; ++cursor)
        if (*cursor != '.')
            number.digits += *cursor;
    // The cursor stands on the 'e' here, and atoi accepts the sign and leading zeros that follow
    // it, so "+03" gives 3.
    number.exponent = *cursor == 'e' ? std::atoi(cursor + 1) : 0;
    NumberStripZeros(number);
    if (number.digits.empty())
        number.negative = false; // negative zero prints as zero
    return number;
}

// Takes sign and magnitude apart so that the full unsigned range and the most negative signed
// value both fit.
NumberDigits NumberDigitsOfInteger(bool negative, uint64_t magnitude)
{
    NumberDigits number;
    number.negative = negative && magnitude != 0;
    number.digits = std::to_string(magnitude);
    // The exponent must be taken before the zeros are stripped, while the digit count still equals
    // the number of integer places.
    number.exponent = static_cast<int>(number.digits.size()) - 1;
    NumberStripZeros(number);
    return number;
}

// Keeps `keep` significant digits, rounding half away from zero on the decimal digits.
void NumberRound(NumberDigits& number, int keep)
{
    // Fewer digits than asked for means that the rest are implied zeros, so there is nothing to
    // round.
    if (keep >= static_cast<int>(number.digits.size()))
        return;
    // A negative count means that the first digit lies at least two places below the last one
    // kept, so the value is under a tenth of that place and becomes zero.
    if (keep < 0) {
        number.digits.clear();
    } else {
        // The deciding digit is read before the resize removes it. With keep 0 the first digit
        // itself decides: 0.5 to no decimals has the digit "5" at exponent -1, is cut to nothing
        // and carries up to "1" at exponent 0.
        const bool up = number.digits[static_cast<size_t>(keep)] >= '5';
        number.digits.resize(static_cast<size_t>(keep));
        if (up) {
            // A carry turns trailing nines into zeros, which are not stored, so they are simply
            // dropped and the digit before them goes up by one. 9.96 kept to two digits is "99"
            // plus a carry; both nines go, and the result is "1" with the exponent raised to 1,
            // that is 10.
            while (!number.digits.empty() && number.digits.back() == '9')
                number.digits.pop_back();
            if (number.digits.empty()) {
                number.digits = "1";
                number.exponent += 1;
            } else {
                number.digits.back() = static_cast<char>(number.digits.back() + 1);
            }
        }
    }
    // A digit cut without a carry can expose zeros, as in 1.003 kept to three digits, so the
    // no-trailing-zero rule is restored here. A value rounded to nothing also loses its sign
    // below.
    NumberStripZeros(number);
    if (number.digits.empty())
        number.negative = false;
}

// Places outside the stored digits read as '0'. This gives back the stripped trailing zeros, and
// for negative places the zeros between the point and the first digit.
char NumberDigitAt(const NumberDigits& number, int place) // place 0 is the first digit
{
    return place >= 0 && place < static_cast<int>(number.digits.size()) ? number.digits[static_cast<size_t>(place)] : '0';
}

std::string NumberFixed(NumberDigits number, int decimals, bool grouped)
{
    // Significant digits to keep are the integer places, exponent + 1, plus the decimals. For
    // 1234.567 with two decimals that is 3 + 1 + 2 = 6, giving "123457" and the text 1234.57. The
    // number is a copy, so the caller's digits stay as they were.
    NumberRound(number, number.exponent + 1 + decimals);
    std::string integral;
    // Tests the exponent after rounding, since a carry may have moved it: 0.999 to two decimals
    // becomes "1" at exponent 0 and gets a real integer digit.
    if (number.exponent >= 0 && !number.digits.empty())
        for (int place = 0; place <= number.exponent; ++place)
            integral += NumberDigitAt(number, place);
    else
        integral = "0";
    // Inserts from the right, so the positions still to come are not shifted by commas already
    // placed: 1234567 gets one at 4, then one at 1. The sign is added afterwards and so cannot be
    // counted as a digit.
    if (grouped)
        for (int i = static_cast<int>(integral.size()) - 3; i > 0; i -= 3)
            integral.insert(static_cast<size_t>(i), 1, ',');
    std::string text = number.negative ? "-" + integral : integral;
    if (decimals > 0) {
        text += '.';
        // The k-th decimal is the digit at place exponent + k. For 0.05 the exponent is -2, so k =
        // 1 reads place -1, a '0', and k = 2 reads place 0, the '5'.
        for (int k = 1; k <= decimals; ++k)
            text += number.digits.empty() ? '0' : NumberDigitAt(number, number.exponent + k);
    }
    return text;
}

// The general format: fixed notation while the exponent lies in (-5, precision), else "d.dddE+xx".
std::string NumberGeneral(NumberDigits number, int precision, bool lowerCase)
{
    // Rounds before choosing the notation, because a carry can change the choice: 9999999.9 at
    // seven digits becomes "1" at exponent 7, which is no longer below the precision, so the text
    // is 1E+07.
    NumberRound(number, precision);
    if (number.digits.empty())
        return "0";
    std::string text = number.negative ? "-" : "";
    const int count = static_cast<int>(number.digits.size());
    if (number.exponent > -5 && number.exponent < precision) {
        if (number.exponent >= 0) {
            for (int place = 0; place <= number.exponent; ++place)
                text += NumberDigitAt(number, place);
            if (count > number.exponent + 1)
                text += "." + number.digits.substr(static_cast<size_t>(number.exponent) + 1);
        } else {
            // Writes the zeros that the exponent stands for: 0.00012 has exponent -4, so three
            // zeros precede "12".
            text += "0." + std::string(static_cast<size_t>(-number.exponent - 1), '0') + number.digits;
        }
        return text;
    }
    text += number.digits[0];
    if (count > 1)
        text += "." + number.digits.substr(1);
    char exponent[16];
    // The sign is printed by hand and the size through abs, so the two-digit minimum applies to
    // the digits alone: 5 gives "+05" and -12 gives "-12".
    std::snprintf(exponent, sizeof(exponent), "%c%c%02d", lowerCase ? 'e' : 'E', number.exponent < 0 ? '-' : '+',
                  std::abs(number.exponent));
    return text + exponent;
}

// "E": one digit, the point and `decimals` digits, then the exponent with its sign and at least three digits.
std::string NumberScientific(NumberDigits number, int decimals, bool lowerCase)
{
    // One digit stands before the point, so decimals + 1 significant digits are kept. Missing ones
    // are filled by NumberDigitAt, so zero with two decimals reads 0.00E+000.
    NumberRound(number, decimals + 1);
    std::string text = number.negative ? "-" : "";
    text += NumberDigitAt(number, 0);
    if (decimals > 0) {
        text += '.';
        for (int place = 1; place <= decimals; ++place)
            text += NumberDigitAt(number, place);
    }
    const int exponent = number.digits.empty() ? 0 : number.exponent;
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%c%c%03d", lowerCase ? 'e' : 'E', exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + buffer;
}

// The number times 10^power, exactly, on its decimal digits.
NumberDigits NumberScaled(NumberDigits number, int power)
{
    // Zero keeps its exponent of 0; shifting it would break the single form of zero that the
    // writers test for.
    if (!number.digits.empty())
        number.exponent += power;
    return number;
}

// "P": the number times 100 as "N" shows it, then " %"; the invariant culture puts the sign before the digits.
std::string NumberPercent(const NumberDigits& number, int decimals)
{
    // Moving the exponent by two avoids a binary multiplication and its rounding error: 0.1234
    // with two decimals gives "12.34 %".
    return NumberFixed(NumberScaled(number, 2), decimals, true) + " %";
}

// "C": the invariant culture's currency sign before the grouped digits; a negative amount stands in parentheses.
std::string NumberCurrency(NumberDigits number, int decimals)
{
    // The sign is set aside and the rounding done first, so the parentheses depend on the rounded
    // amount: -0.001 with two decimals shows as a plain zero amount. NumberFixed rounds again to
    // the same place, which changes nothing.
    const bool negative = number.negative;
    number.negative = false;
    NumberRound(number, number.exponent + 1 + decimals);
    const std::string amount = "\u00A4" + NumberFixed(number, decimals, true);
    return negative && !number.digits.empty() ? "(" + amount + ")" : amount;
}

// ---- custom patterns: "0.00", "#,##0", "0%", "0.00E+00", "00;(00);zero", quoted and escaped literals ----

// An exponent part at text[at] ('E' or 'e'): the letter, then '0', "+0" or "-0", then more zeros. Answers its
// length (0 when the letter starts no exponent), the minimum exponent digits and whether '+' shows.
size_t CustomExponentLength(std::string_view text, size_t at, int& outDigits, bool& outPlus)
{
    // Reads past the end are prevented by the size tests, so a pattern may end right after the
    // letter. "E+00" gives length 4, two digits and a shown plus; "E-0" gives length 3 and no
    // plus.
    size_t cursor = at + 1;
    outPlus = false;
    if (cursor < text.size() && (text[cursor] == '+' || text[cursor] == '-')) {
        outPlus = text[cursor] == '+';
        ++cursor;
    }
    outDigits = 0;
    while (cursor < text.size() && text[cursor] == '0') {
        ++outDigits;
        ++cursor;
    }
    return outDigits > 0 ? cursor - at : 0;
}

// The counts that one pass over a section collects before output starts. The text is a view into
// the caller's format string, which therefore has to outlive the section.
struct CustomSection {
    std::string_view text;
    int integerPlaceholders = 0;
    int minimumIntegerDigits = 0;   // placeholders from the first '0' of the integer part to the point
    int decimalPlaceholders = 0;
    int minimumDecimals = 0;        // up to the last '0' after the point
    bool grouped = false;           // a ',' between integer placeholders
    int scalePower = 0;             // +2 per '%', +3 per per-mille sign, -3 per ',' right before the point or end
    bool hasPoint = false;
    bool scientific = false;        // an exponent part ("E+00") follows the digit placeholders
};

// The sections of a pattern split at ';' outside quotes and escapes.
std::vector<std::string_view> CustomSplitSections(std::string_view format)
{
    std::vector<std::string_view> sections;
    size_t start = 0;
    char quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\\') {
            // Skips the escaped character, so an escaped ';' or quote neither splits the pattern
            // nor opens a literal.
            ++i;
        } else if (c == '\'' || c == '"') {
            // At most two splits are made, so the last section keeps the whole remainder. The
            // final push after the loop means that the result has at least one section, which
            // NumberCustom relies on when it reads the first.
            quote = c;
        } else if (c == ';' && sections.size() < 2) {
            sections.push_back(format.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.substr(start));
    return sections;
}

// Counts placeholders and scaling in one pass, skipping quoted and escaped text by the same rules
// as CustomApply. The two scans have to agree on what counts as a placeholder, or digits would
// land in the wrong places.
CustomSection CustomAnalyse(std::string_view text)
{
    CustomSection section;
    section.text = text;
    char quote = 0;
    bool seenZero = false;
    // A comma's meaning depends on what follows it, so commas wait here until the next
    // placeholder, the point or the end. In "#,##0,," the first comma is followed by a placeholder
    // and means grouping; the last two reach the end and scale by 10^-6, so 1234567 shows as 1.
    int pendingCommas = 0;  // commas after the last integer placeholder so far
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\\') {
            ++i;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c == 'E' || c == 'e') {
            int digits = 0;
            bool plus = false;
            // An 'E' without zeros after it is no exponent and falls through as ordinary text. For
            // a real one, i moves to its last character so that its zeros are not counted as
            // placeholders.
            if (const size_t length = CustomExponentLength(text, i, digits, plus)) {
                section.scientific = true; // the first one is the exponent, later ones are shown as written
                i += length - 1;
                continue;
            }
        }
        if (c == '%') {
            section.scalePower += 2;
        } else if (text.compare(i, 3, "\u2030") == 0) {
            section.scalePower += 3;
            i += 2;
        } else if (c == '.' && !section.hasPoint) {
            section.hasPoint = true;
            section.scalePower -= 3 * pendingCommas;
            pendingCommas = 0;
        } else if (c == ',' && !section.hasPoint) {
            // A comma before the first integer placeholder neither groups nor scales.
            if (section.integerPlaceholders > 0)
                ++pendingCommas;
        } else if (c == '0' || c == '#') {
            if (section.hasPoint) {
                ++section.decimalPlaceholders;
                // Stores the count so far, so a '#' between zeros counts too: ".0#0#" requires
                // three decimals and allows four.
                if (c == '0')
                    section.minimumDecimals = section.decimalPlaceholders;
            } else {
                if (pendingCommas > 0)
                    section.grouped = true;
                pendingCommas = 0;
                ++section.integerPlaceholders;
                // From the first '0' on, each integer placeholder demands a digit, including '#':
                // "#,##0" needs one digit and "0##" needs three.
                seenZero = seenZero || c == '0';
                if (seenZero)
                    ++section.minimumIntegerDigits;
            }
        }
    }
    if (!section.hasPoint)
        section.scalePower -= 3 * pendingCommas;
    return section;
}

// The number rounded to the section's decimals after its scaling; in scientific form, to as many significant
// digits as the section has placeholders.
NumberDigits CustomRounded(const CustomSection& section, NumberDigits number)
{
    // Scaling comes first because the decimals belong to the shown value: 0.12345 under "0.0%" is
    // 12.345 when rounded and shows 12.3%.
    number = NumberScaled(number, section.scalePower);
    if (section.scientific)
        NumberRound(number, section.integerPlaceholders + section.decimalPlaceholders);
    else
        NumberRound(number, number.exponent + 1 + section.decimalPlaceholders);
    return number;
}

std::string CustomApply(const CustomSection& section, const NumberDigits& rounded, bool showSign)
{
    // In scientific form the mantissa has as many integer digits as the section has integer placeholders,
    // and the exponent makes up the rest (0 for zero).
    const int exponent = section.scientific && !rounded.digits.empty()
                             ? rounded.exponent + 1 - section.integerPlaceholders
                             : 0;
    const NumberDigits number = NumberScaled(rounded, -exponent);
    bool exponentShown = false;
    // Stays empty for a value below one, so "#.##" shows 0.5 as .5 while "0.##" pads it to 0.5.
    std::string integer;
    if (!number.digits.empty() && number.exponent >= 0)
        for (int place = 0; place <= number.exponent; ++place)
            integer += NumberDigitAt(number, place);
    if (static_cast<int>(integer.size()) < section.minimumIntegerDigits)
        integer.insert(0, static_cast<size_t>(section.minimumIntegerDigits) - integer.size(), '0');
    std::string decimals;
    for (int k = 1; k <= section.decimalPlaceholders; ++k)
        decimals += number.digits.empty() ? '0' : NumberDigitAt(number, number.exponent + k);
    // Drops trailing zeros down to the required count. Under "0.0##", 1.5 starts as "500" and ends
    // as "5"; 2 keeps one zero and shows as 2.0.
    while (static_cast<int>(decimals.size()) > section.minimumDecimals && decimals.back() == '0')
        decimals.pop_back();

    std::string text = showSign ? "-" : "";
    const int digitCount = static_cast<int>(integer.size());
    int placeholderIndex = 0;  // integer placeholders met so far
    int decimalIndex = 0;
    bool inDecimals = false;
    char quote = 0;
    // The comma follows a digit that has a multiple of three digits to its right, so grouping
    // depends on the number and not on where the pattern's commas stand: the 1 of 1234 has
    // position 3 and is written as "1,".
    auto emitIntegerDigit = [&](int position) { // position: digits to its right
        text += integer[static_cast<size_t>(digitCount - 1 - position)];
        if (section.grouped && position > 0 && position % 3 == 0)
            text += ',';
    };
    const std::string_view pattern = section.text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                text += c;
            continue;
        }
        if (c == '\\') {
            // The character after a backslash is copied as it is; a backslash at the very end of
            // the section shows nothing.
            if (i + 1 < pattern.size())
                text += pattern[++i];
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (c == 'E' || c == 'e') {
            int digits = 0;
            bool plus = false;
            if (const size_t length = CustomExponentLength(pattern, i, digits, plus)) {
                if (section.scientific && !exponentShown) {
                    std::string value = std::to_string(std::abs(exponent));
                    // The pattern's zeros set a minimum and do not cut a longer exponent. A minus
                    // shows whether or not the pattern asked for a sign, while a plus needs "+0"
                    // in the pattern.
                    if (static_cast<int>(value.size()) < digits)
                        value.insert(0, static_cast<size_t>(digits) - value.size(), '0');
                    text += c;
                    text += exponent < 0 ? "-" : plus ? "+" : "";
                    text += value;
                    exponentShown = true;
                } else {
                    text += pattern.substr(i, length); // a second exponent part is shown as written
                }
                i += length - 1;
                continue;
            }
        }
        if ((c == '0' || c == '#') && !inDecimals) {
            // Counts the integer placeholders to the right of this one, which is the position of
            // the digit it shows. Literals between placeholders therefore split the number from
            // the right: "00-00" shows 1234 as 12-34.
            const int position = section.integerPlaceholders - 1 - placeholderIndex;
            // A number longer than the pattern writes its surplus digits at the first placeholder.
            // For 1234 under "0", positions 3, 2 and 1 are written here and position 0 just below.
            if (placeholderIndex == 0)
                for (int extra = digitCount - 1; extra > position; --extra)
                    emitIntegerDigit(extra);
            // A placeholder beyond the number's digits shows nothing. Zeros needed for '0'
            // placeholders were already put into the integer text above, so both kinds of
            // placeholder share this test.
            if (position < digitCount)
                emitIntegerDigit(position);
            ++placeholderIndex;
        } else if ((c == '0' || c == '#') && inDecimals) {
            if (decimalIndex < static_cast<int>(decimals.size()))
                text += decimals[static_cast<size_t>(decimalIndex)];
            ++decimalIndex;
        } else if (c == '.' && !inDecimals && section.hasPoint) {
            inDecimals = true;
            // The point is dropped when no decimals remain, so "0.##" shows 3 without a trailing
            // point.
            if (!decimals.empty())
                text += '.';
        } else if (c == ',' && !inDecimals) {
            // grouping or scaling, never shown
        } else {
            text += c;
        }
    }
    return text;
}

std::string NumberCustom(const NumberDigits& number, std::string_view format)
{
    const std::vector<std::string_view> sections = CustomSplitSections(format);
    const CustomSection first = CustomAnalyse(sections[0]);
    // Rounded by the first section even when another one is used in the end, because this result
    // decides whether the number counts as zero for the third section.
    NumberDigits rounded = CustomRounded(first, number);
    if (number.negative && sections.size() >= 2 && !sections[1].empty()) {
        const CustomSection negative = CustomAnalyse(sections[1]);
        // The negative section receives the magnitude and shows no sign of its own, so the
        // pattern's literals mark it: "0;(0)" shows -5 as (5). An empty second section leaves the
        // number to the first, with a minus.
        NumberDigits magnitude = number;
        magnitude.negative = false;
        NumberDigits roundedNegative = CustomRounded(negative, magnitude);
        // With three sections, a negative number that rounds to zero here goes on to the zero test
        // below: "0;(0);zero" shows -0.3 as zero.
        if (!roundedNegative.digits.empty() || sections.size() < 3)
            return CustomApply(negative, roundedNegative, false);
    }
    if (rounded.digits.empty() && sections.size() >= 3 && !sections[2].empty()) {
        const CustomSection zero = CustomAnalyse(sections[2]);
        return CustomApply(zero, CustomRounded(zero, NumberDigits{}), false);
    }
    // Uses the sign after rounding, which is false for zero, so -0.3 under "0" shows 0 and not -0.
    return CustomApply(first, rounded, rounded.negative);
}

// Receives the value twice: sign and magnitude for the decimal formats, and the two's complement
// bits with their width for "X".
std::string NumberFormatInteger(bool negative, uint64_t magnitude, uint64_t bits, int32_t byteWidth, std::string_view format)
{
    const NumberDigits number = NumberDigitsOfInteger(negative, magnitude);
    if (!NumberIsStandardFormat(format))
        return NumberCustom(number, format);
    const NumberSpec parsed = NumberParseSpec(format);
    switch (parsed.kind) {
    case 'E': return NumberScientific(number, parsed.precision < 0 ? 6 : parsed.precision, parsed.lowerCase);
    case 'P': return NumberPercent(number, parsed.precision < 0 ? 2 : parsed.precision);
    case 'C': return NumberCurrency(number, parsed.precision < 0 ? 2 : parsed.precision);
    case 'D': {
        // Built from the magnitude because the digits in NumberDigits have lost their trailing
        // zeros. The precision counts digits without the sign, so -5 under "D3" is -005.
        std::string digits = std::to_string(magnitude);
        if (parsed.precision > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<size_t>(parsed.precision) - digits.size(), '0');
        return number.negative ? "-" + digits : digits;
    }
    case 'X': {
        // Cuts the sign-extended bits to the type's own width: -1 gives FF for one byte and
        // FFFFFFFF for four. Eight bytes skip the mask, as a shift by 64 is undefined.
        if (byteWidth < 8)
            bits &= (uint64_t{1} << (8 * byteWidth)) - 1;
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), parsed.lowerCase ? "%0*llx" : "%0*llX", parsed.precision < 0 ? 1 : parsed.precision,
                      static_cast<unsigned long long>(bits));
        return buffer;
    }
    case 'F': return NumberFixed(number, parsed.precision < 0 ? 2 : parsed.precision, false);
    case 'N': return NumberFixed(number, parsed.precision < 0 ? 2 : parsed.precision, true);
    case 'G':
        // Without a precision, or with 0, an integer shows all its digits and no exponent. With
        // one it is rounded: 12345 under "G3" is 1.23E+04.
        if (parsed.precision <= 0)
            return NumberFormatInteger(negative, magnitude, bits, byteWidth, "D");
        return NumberGeneral(number, parsed.precision, parsed.lowerCase);
    default: NumberBadSpecifier();
    }
}

// Compares in the value's own type. For a float both sides are narrowed first, since its short
// decimal text seldom equals the widened value as a double.
bool NumberReadsBack(const std::string& text, double value, bool single)
{
    const double back = std::strtod(text.c_str(), nullptr);
    return single ? static_cast<float>(back) == static_cast<float>(value) : back == value;
}

std::string NumberFormatReal(double value, bool single, std::string_view format)
{
    const bool standard = NumberIsStandardFormat(format);
    const NumberSpec parsed = standard ? NumberParseSpec(format) : NumberSpec{};
    // NaN and the infinities are answered before the format letter or pattern is applied, so they
    // give the same text under "D" or "0.00" as under "G". They have no digits for the code below
    // to work on.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    const int precision = single ? kSinglePrecision : kDoublePrecision;
    const int wide = single ? kSingleWidePrecision : kDoubleWidePrecision;
    // Custom patterns work on the default precision, so placeholders beyond 7 digits for a float
    // or 15 for a double show zeros.
    if (!standard)
        return NumberCustom(NumberDigitsOfReal(value, precision), format);
    switch (parsed.kind) {
    case 'E': {
        // "E" shows decimals + 1 digits. "E14" needs 15 and stays at a double's default precision;
        // "E16" needs 17 and takes the wide conversion.
        const int decimals = parsed.precision < 0 ? 6 : parsed.precision;
        return NumberScientific(NumberDigitsOfReal(value, decimals + 1 > precision ? wide : precision), decimals,
                                parsed.lowerCase);
    }
    case 'P': return NumberPercent(NumberDigitsOfReal(value, precision), parsed.precision < 0 ? 2 : parsed.precision);
    case 'C': return NumberCurrency(NumberDigitsOfReal(value, precision), parsed.precision < 0 ? 2 : parsed.precision);
    case 'F': return NumberFixed(NumberDigitsOfReal(value, precision), parsed.precision < 0 ? 2 : parsed.precision, false);
    case 'N': return NumberFixed(NumberDigitsOfReal(value, precision), parsed.precision < 0 ? 2 : parsed.precision, true);
    case 'G': {
        // Beyond the default precision the digits come from the widest conversion.
        const int digits = parsed.precision <= 0 ? precision : parsed.precision;
        return NumberGeneral(NumberDigitsOfReal(value, digits > precision ? wide : precision), digits, parsed.lowerCase);
    }
    case 'R': {
        // Tries the short form first and keeps it if it reads back as the same value: 0.1 stays
        // 0.1. A third as a double does not survive 15 digits, so it is written with 17, as
        // 0.33333333333333331.
        std::string text = NumberGeneral(NumberDigitsOfReal(value, precision), precision, false);
        if (NumberReadsBack(text, value, single))
            return text;
        return NumberGeneral(NumberDigitsOfReal(value, wide), wide, false);
    }
    default: NumberBadSpecifier();
    }
}

String* NumberText(const std::string& text)
{
    return StringNew(text.c_str());
}

// A null format means the same as an empty one. The string is returned by value and passed on as a
// view; the temporary lives until the whole formatting call has ended, which also covers the views
// held by custom sections.
std::string NumberFormatOf(const String* format)
{
    return format ? StringToUtf8(format) : std::string();
}

// ---- parsing ----

enum class NumberParse { Ok, Format, Overflow };

// Accepts the space and the control characters from tab to carriage return; other Unicode spaces
// are not trimmed.
bool NumberIsParseWhite(char16_t unit)
{
    return unit == u' ' || (unit >= 0x09 && unit <= 0x0D);
}

std::u16string_view NumberTrimWhite(std::u16string_view text)
{
    while (!text.empty() && NumberIsParseWhite(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && NumberIsParseWhite(text.back()))
        text.remove_suffix(1);
    return text;
}

// Format errors win over overflow, as the whole text is read before the range is checked.
NumberParse NumberParseInteger(const String* text, int64_t minValue, uint64_t maxValue, int64_t& outSigned, uint64_t& outUnsigned)
{
    // The text must not be null. The outputs are written just on success, so callers give them a
    // starting value. White space is trimmed outside the sign, so "- 5" is a format error.
    std::u16string_view units = NumberTrimWhite(text->View());
    bool negative = false;
    if (!units.empty() && (units.front() == u'-' || units.front() == u'+')) {
        negative = units.front() == u'-';
        units.remove_prefix(1);
    }
    if (units.empty())
        return NumberParse::Format;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (char16_t unit : units) {
        if (unit < u'0' || unit > u'9')
            return NumberParse::Format;
        const uint64_t digit = unit - u'0';
        // Tests before multiplying, so the magnitude itself cannot wrap. The loop goes on after an
        // overflow because a later bad character must still turn the result into a format error.
        if (magnitude > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (overflow)
        return NumberParse::Overflow;
    if (negative) {
        // The limit's magnitude is reached by way of minValue + 1, since negating INT64_MIN
        // directly would overflow. For INT32_MIN this is 2147483647 + 1 = 2147483648.
        if (magnitude > static_cast<uint64_t>(-(minValue + 1)) + 1)
            return NumberParse::Overflow;
        // Negates in unsigned arithmetic, so the magnitude 2^63 becomes INT64_MIN without a signed
        // overflow.
        outSigned = magnitude == 0 ? 0 : static_cast<int64_t>(0 - magnitude);
    } else {
        if (magnitude > maxValue)
            return NumberParse::Overflow;
        outSigned = static_cast<int64_t>(magnitude);
    }
    outUnsigned = magnitude;
    return NumberParse::Ok;
}

bool NumberHasStyle(NumberStyles styles, NumberStyles style)
{
    return (static_cast<int32_t>(styles) & static_cast<int32_t>(style)) != 0;
}

// Reads a real by the styles: white space, one sign (leading, trailing or parentheses), the currency sign,
// then digits with group commas, a point and an exponent, each where its style allows it.
NumberParse NumberParseReal(std::u16string_view units, NumberStyles styles, double& outValue)
{
    const auto white = [](char16_t unit) { return unit == u' ' || (unit >= 9 && unit <= 13); };
    size_t begin = 0;
    size_t end = units.size();
    if (NumberHasStyle(styles, NumberStyles::AllowLeadingWhite))
        while (begin < end && white(units[begin]))
            ++begin;
    if (NumberHasStyle(styles, NumberStyles::AllowTrailingWhite))
        while (end > begin && white(units[end - 1]))
            --end;
    units = units.substr(begin, end - begin);
    bool negative = false;
    bool signed_ = false;
    if (NumberHasStyle(styles, NumberStyles::AllowParentheses) && units.size() >= 2 && units.front() == u'(' &&
        units.back() == u')') {
        // Parentheses count as the sign, so a second one is not taken: "(-5)" keeps its minus,
        // finds no digit and is a format error.
        negative = signed_ = true;
        units = units.substr(1, units.size() - 2);
    }
    const bool currency = NumberHasStyle(styles, NumberStyles::AllowCurrencySymbol);
    bool currencySeen = false;
    // Takes at most one currency sign over all its calls. It is tried before and after the leading
    // sign, so the two may come in either order at the front.
    const auto takeCurrency = [&](bool atFront) {
        if (!currency || currencySeen || units.empty() || (atFront ? units.front() : units.back()) != u'\u00A4')
            return;
        units = atFront ? units.substr(1) : units.substr(0, units.size() - 1);
        currencySeen = true;
    };
    takeCurrency(true);
    if (!signed_ && NumberHasStyle(styles, NumberStyles::AllowLeadingSign) && !units.empty() &&
        (units.front() == u'-' || units.front() == u'+')) {
        negative = units.front() == u'-';
        signed_ = true;
        units = units.substr(1);
    }
    takeCurrency(true);
    if (!signed_ && NumberHasStyle(styles, NumberStyles::AllowTrailingSign) && !units.empty() &&
        (units.back() == u'-' || units.back() == u'+')) {
        negative = units.back() == u'-';
        signed_ = true;
        units = units.substr(0, units.size() - 1);
    }
    takeCurrency(false);
    // Compared after the sign is removed, which is how "-Infinity" is read; the match is
    // case-sensitive. Returning here also keeps a written infinity clear of the overflow test at
    // the end.
    if (units == u"Infinity" || units == u"NaN") {
        outValue = units == u"NaN" ? NAN : negative ? -INFINITY : INFINITY;
        return NumberParse::Ok;
    }
    // Rebuild a plain C number ("-123.45e-6") from the accepted form, then let the C library round it.
    std::string plain = negative ? "-" : "";
    size_t i = 0;
    bool digits = false;
    const bool thousands = NumberHasStyle(styles, NumberStyles::AllowThousands);
    for (; i < units.size(); ++i) {
        if (units[i] >= u'0' && units[i] <= u'9') {
            plain += static_cast<char>(units[i]);
            digits = true;
        } else if (units[i] != u',' || !digits || !thousands) {
            break;
        }
    }
    if (i < units.size() && units[i] == u'.' && NumberHasStyle(styles, NumberStyles::AllowDecimalPoint)) {
        plain += '.';
        for (++i; i < units.size() && units[i] >= u'0' && units[i] <= u'9'; ++i) {
            plain += static_cast<char>(units[i]);
            digits = true;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, while "." alone does
    // not.
    if (!digits)
        return NumberParse::Format;
    if (i < units.size() && (units[i] == u'e' || units[i] == u'E') && NumberHasStyle(styles, NumberStyles::AllowExponent)) {
        plain += 'e';
        ++i;
        if (i < units.size() && (units[i] == u'-' || units[i] == u'+'))
            plain += static_cast<char>(units[i++]);
        // Remembers where the exponent's digits should start, so that "1e" and "1e+" can be told
        // from a complete exponent and refused.
        const size_t first = i;
        for (; i < units.size() && units[i] >= u'0' && units[i] <= u'9'; ++i)
            plain += static_cast<char>(units[i]);
        if (i == first)
            return NumberParse::Format;
    }
    // Whatever the enabled styles did not consume is an error, such as a point or exponent whose
    // style is off.
    if (i != units.size())
        return NumberParse::Format;
    // A fixed "C" numeric locale makes '.' the decimal point whatever locale the process has set.
    // The object is made once, on first use, and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    const double value = strtod_l(plain.c_str(), nullptr, cLocale);
    // The text spelled a finite number, so an infinite result means that it was too large, as with
    // "1e400". Numbers too small for a double are accepted with the rounded result.
    if (std::isinf(value))
        return NumberParse::Overflow;
    outValue = value;
    return NumberParse::Ok;
}

// What Double.Parse and its kin read without a styles argument.
constexpr NumberStyles kDefaultRealStyles =
    static_cast<NumberStyles>(static_cast<int32_t>(NumberStyles::Float) | static_cast<int32_t>(NumberStyles::AllowThousands));

NumberParse NumberParseReal(const String* text, double& outValue)
{
    return NumberParseReal(text->View(), kDefaultRealStyles, outValue);
}

void NumberRequireText(const String* text)
{
    if (!text)
        Raise<ArgumentNullException>("Value cannot be null.");
}

// Returns normally for Ok, so callers go on to use their value after it. The type text carries its
// own article, as in "an Int32", because it is placed straight into the message.
void NumberRaiseFor(NumberParse result, const char* typeText)
{
    if (result == NumberParse::Format)
        NumberBadInput();
    if (result == NumberParse::Overflow) {
        const std::string message = std::string("Value was either too large or too small for ") + typeText + ".";
        Raise<OverflowException>(message.c_str());
    }
}

} // namespace

std::string FormatIntegerText(int64_t value, int32_t byteWidth, std::string_view format)
{
    // Subtracting from zero in unsigned arithmetic also works for INT64_MIN, whose magnitude does
    // not fit in int64_t. The raw bits are passed on as well, for "X".
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return NumberFormatInteger(value < 0, magnitude, static_cast<uint64_t>(value), byteWidth, format);
}

std::string FormatUnsignedText(uint64_t value, int32_t byteWidth, std::string_view format)
{
    return NumberFormatInteger(false, value, value, byteWidth, format);
}

std::string FormatSingleText(float value, std::string_view format)
{
    return NumberFormatReal(value, true, format);
}

std::string FormatDoubleText(double value, std::string_view format)
{
    return NumberFormatReal(value, false, format);
}

// Formats a boxed primitive number and answers false, leaving the output text untouched, for null,
// references, enums and value types outside the cases below.
bool FormatBoxedNumber(Object* boxed, std::string_view format, std::string& outText)
{
    if (!boxed)
        return false;
    const Class* klass = boxed->GetClass();
    if (!klass->valueType || klass->enumType)
        return false;
    const void* data = UnboxUnchecked(boxed);
    switch (klass->byval.code) {
    case TypeCode::R4: outText = FormatSingleText(*static_cast<const float*>(data), format); return true;
    case TypeCode::R8: outText = FormatDoubleText(*static_cast<const double*>(data), format); return true;
    // Read straight from the box as unsigned, so values above INT64_MAX do not pass through a
    // signed type. The narrower types go through int64_t, which holds their whole range, and hand
    // over their own size for "X".
    case TypeCode::U8: outText = FormatUnsignedText(*static_cast<const uint64_t*>(data), 8, format); return true;
    case TypeCode::U1: case TypeCode::U2: case TypeCode::U4:
        outText = FormatUnsignedText(static_cast<uint64_t>(EnumToInt64(boxed)), klass->valueSize, format);
        return true;
    case TypeCode::I1: case TypeCode::I2: case TypeCode::I4: case TypeCode::I8:
        outText = FormatIntegerText(EnumToInt64(boxed), klass->valueSize, format);
        return true;
    default: return false;
    }
}

String* Int32ToString(int32_t value)
{
    return NumberText(FormatIntegerText(value, 4, ""));
}

String* Int64ToString(int64_t value)
{
    return NumberText(FormatIntegerText(value, 8, ""));
}

String* SingleToString(float value)
{
    return NumberText(FormatSingleText(value, ""));
}

String* DoubleToString(double value)
{
    return NumberText(FormatDoubleText(value, ""));
}

String* Int32ToString(int32_t value, const String* format)
{
    return NumberText(FormatIntegerText(value, 4, NumberFormatOf(format)));
}

String* Int64ToString(int64_t value, const String* format)
{
    return NumberText(FormatIntegerText(value, 8, NumberFormatOf(format)));
}

String* SingleToString(float value, const String* format)
{
    return NumberText(FormatSingleText(value, NumberFormatOf(format)));
}

String* DoubleToString(double value, const String* format)
{
    return NumberText(FormatDoubleText(value, NumberFormatOf(format)));
}

int32_t Int32Parse(const String* text, NumberStyles styles)
{
    NumberRequireText(text);
    // Without the hex flag the text is read as a decimal number by the overload without styles.
    if (!NumberHasStyle(styles, NumberStyles::AllowHexSpecifier))
        return Int32Parse(text);
    std::u16string_view units = text->View();
    if (NumberHasStyle(styles, NumberStyles::AllowLeadingWhite))
        while (!units.empty() && NumberIsParseWhite(units.front()))
            units.remove_prefix(1);
    if (NumberHasStyle(styles, NumberStyles::AllowTrailingWhite))
        while (!units.empty() && NumberIsParseWhite(units.back()))
            units.remove_suffix(1);
    if (units.empty())
        NumberBadInput();
    uint64_t value = 0;
    bool overflow = false;
    // Hex text has no sign and no "0x" prefix; either one is a format error. The digits give the
    // bit pattern, so "FFFFFFFF" is -1.
    for (char16_t unit : units) {
        uint32_t digit = 0;
        if (unit >= u'0' && unit <= u'9')
            digit = unit - u'0';
        else if (unit >= u'a' && unit <= u'f')
            digit = unit - u'a' + 10;
        else if (unit >= u'A' && unit <= u'F')
            digit = unit - u'A' + 10;
        else
            NumberBadInput();
        value = value * 16 + digit;
        // Tested before the mask below removes the evidence, and kept once set. The mask holds the
        // value to 32 bits so that long input cannot wrap the 64-bit variable. Leading zeros add
        // nothing, so they may be of any number.
        overflow = overflow || value > UINT32_MAX;
        value &= UINT32_MAX;
    }
    NumberRaiseFor(overflow ? NumberParse::Overflow : NumberParse::Ok, "an Int32");
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

int32_t Int32Parse(const String* text)
{
    NumberRequireText(text);
    int64_t value = 0;
    uint64_t magnitude = 0;
    NumberRaiseFor(NumberParseInteger(text, INT32_MIN, INT32_MAX, value, magnitude), "an Int32");
    return static_cast<int32_t>(value);
}

int64_t Int64Parse(const String* text)
{
    NumberRequireText(text);
    int64_t value = 0;
    uint64_t magnitude = 0;
    NumberRaiseFor(NumberParseInteger(text, INT64_MIN, INT64_MAX, value, magnitude), "an Int64");
    return value;
}

float SingleParse(const String* text)
{
    NumberRequireText(text);
    double value = 0;
    NumberParse result = NumberParseReal(text, value);
    // Finite as a double but infinite as a float means out of range, as for "1e39". A text that
    // spelled infinity is infinite in both and passes.
    if (result == NumberParse::Ok && std::isinf(static_cast<float>(value)) && !std::isinf(value))
        result = NumberParse::Overflow;
    NumberRaiseFor(result, "a Single");
    return static_cast<float>(value);
}

double DoubleParse(const String* text)
{
    NumberRequireText(text);
    double value = 0;
    NumberRaiseFor(NumberParseReal(text, value), "a Double");
    return value;
}

bool BooleanParse(const String* text)
{
    NumberRequireText(text);
    bool value = false;
    if (!BooleanTryParse(text, value))
        Raise<FormatException>("String was not recognized as a valid Boolean.");
    return value;
}

bool Int32TryParse(const String* text, int32_t& outValue)
{
    int64_t value = 0;
    uint64_t magnitude = 0;
    // Checks the text for null first, as the parser dereferences it. Bad format, overflow and null
    // all give false and 0, so the output is defined on failure too.
    const bool parsed = text && NumberParseInteger(text, INT32_MIN, INT32_MAX, value, magnitude) == NumberParse::Ok;
    outValue = parsed ? static_cast<int32_t>(value) : 0;
    return parsed;
}

bool Int64TryParse(const String* text, int64_t& outValue)
{
    int64_t value = 0;
    uint64_t magnitude = 0;
    const bool parsed = text && NumberParseInteger(text, INT64_MIN, INT64_MAX, value, magnitude) == NumberParse::Ok;
    outValue = parsed ? value : 0;
    return parsed;
}

bool SingleTryParse(const String* text, float& outValue)
{
    double value = 0;
    const bool parsed = text && NumberParseReal(text, value) == NumberParse::Ok &&
                        (std::isinf(value) || !std::isinf(static_cast<float>(value)));
    outValue = parsed ? static_cast<float>(value) : 0.0f;
    return parsed;
}

bool DoubleTryParse(const String* text, double& outValue)
{
    double value = 0;
    const bool parsed = text && NumberParseReal(text, value) == NumberParse::Ok;
    outValue = parsed ? value : 0.0;
    return parsed;
}

double DoubleParse(const String* text, NumberStyles styles)
{
    NumberRequireText(text);
    double value = 0;
    // Takes the styles as given, with nothing added: without AllowThousands, "1,000" is a format
    // error here although the overload without styles accepts it.
    NumberRaiseFor(NumberParseReal(text->View(), styles, value), "a Double");
    return value;
}

bool DoubleTryParse(const String* text, NumberStyles styles, double& outValue)
{
    double value = 0;
    const bool parsed = text && NumberParseReal(text->View(), styles, value) == NumberParse::Ok;
    outValue = parsed ? value : 0.0;
    return parsed;
}

bool SingleTryParse(const String* text, NumberStyles styles, float& outValue)
{
    double value = 0;
    const bool parsed = text && NumberParseReal(text->View(), styles, value) == NumberParse::Ok &&
                        (std::isinf(value) || !std::isinf(static_cast<float>(value)));
    outValue = parsed ? static_cast<float>(value) : 0.0f;
    return parsed;
}

bool BooleanTryParse(const String* text, bool& outValue)
{
    // Set before the null test, so the output is false on each failing path. A result of false in
    // the output is therefore told from a failure just by the return value.
    outValue = false;
    if (!text)
        return false;
    const std::u16string_view units = NumberTrimWhite(text->View());
    const auto same = [&](std::u16string_view word) {
        if (units.size() != word.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i)
            if ((units[i] | 0x20) != (word[i] | 0x20))
                return false;
        return true;
    };
    if (same(u"true")) {
        outValue = true;
        return true;
    }
    return same(u"false");
}

// Holds no test of its own: the call is the raise, so the divisor has to be checked before it.
void RaiseDivideByZero()
{
    Raise<DivideByZeroException>("Attempted to divide by zero.");
}

void RaiseArithmeticOverflow()
{
    Raise<OverflowException>("Arithmetic operation resulted in an overflow.");
}

} // namespace ravlex
