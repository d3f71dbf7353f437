// NumberFormat: numbers to text and text to numbers in the invariant culture, the way the class
// library does it: the general format shows 7 significant digits of a float and 15 of a double, the
// standard formats "D", "X", "F", "N", "G" and "R" take an optional precision of one or two digits.
#pragma once

#include "kits/ravlex/String.h"

#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

namespace ravlex {

// Texts of integers stored in byteWidth bytes (the width limits "X" to the type's two's complement).
// An empty format is "G". Raise FormatException "Format specifier was invalid." for other formats.
std::string FormatIntegerText(int64_t value, int32_t byteWidth, std::string_view format);
std::string FormatUnsignedText(uint64_t value, int32_t byteWidth, std::string_view format);
// Texts of reals: "D" and "X" are invalid for them; "R" gives the shortest of the default and the
// widest precision that reads back to the same value.
std::string FormatSingleText(float value, std::string_view format);
std::string FormatDoubleText(double value, std::string_view format);
// The text of a boxed number under the format; false when the object holds no number.
bool FormatBoxedNumber(Object* boxed, std::string_view format, std::string& outText);

String* Int32ToString(int32_t value, const String* format);
String* Int64ToString(int64_t value, const String* format);
String* SingleToString(float value, const String* format);
String* DoubleToString(double value, const String* format);

// Parsing of the invariant forms: white space 9-13 and 32 around, a leading sign; reals also take a
// decimal point, an exponent, group commas after the first digit, and "Infinity", "-Infinity", "NaN".
// Parse raises ArgumentNullException, FormatException or OverflowException; TryParse answers false
// and sets the value to 0.
int64_t Int64Parse(const String* text);

// System.Globalization.NumberStyles: what a text may hold around and inside its digits.
enum class NumberStyles : int32_t {
    None = 0,
    AllowLeadingWhite = 0x1,
    AllowTrailingWhite = 0x2,
    AllowLeadingSign = 0x4,
    AllowTrailingSign = 0x8,
    AllowParentheses = 0x10,   // "(5)" is -5
    AllowDecimalPoint = 0x20,
    AllowThousands = 0x40,     // ',' between integer digits
    AllowExponent = 0x80,
    AllowCurrencySymbol = 0x100, // the invariant culture's sign U+00A4, before or after the digits
    AllowHexSpecifier = 0x200,   // hexadecimal digits of either case, no sign, no prefix
    Integer = 0x7,
    Float = 0xA7,
    Number = 0x6F,
    Any = 0x1FF,
    HexNumber = 0x203,
};
// Reals under the given styles (the plain Parse and TryParse read Float | AllowThousands). Parse raises
// ArgumentNullException, FormatException or OverflowException; TryParse answers false and sets 0.
double DoubleParse(const String* text, NumberStyles styles);
bool DoubleTryParse(const String* text, NumberStyles styles, double& outValue);
bool SingleTryParse(const String* text, NumberStyles styles, float& outValue);
double DoubleParse(const String* text);
// An Int32 under the styles: with AllowHexSpecifier the digits are hexadecimal and up to eight of them (after leading
// zeros) fill the 32 bits as two's complement; white space only where the styles allow it. Without it, the
// integer form of Int32Parse. Raises ArgumentNullException, FormatException or OverflowException.
int32_t Int32Parse(const String* text, NumberStyles styles);
bool BooleanParse(const String* text); // "True" or "False" in any letter case
bool Int64TryParse(const String* text, int64_t& outValue);
bool SingleTryParse(const String* text, float& outValue);
bool DoubleTryParse(const String* text, double& outValue);
bool BooleanTryParse(const String* text, bool& outValue);

// Integer arithmetic as the script language defines it: division truncates toward zero, the
// remainder takes the dividend's sign; a zero divisor raises DivideByZeroException and the minimum
// value divided by -1 raises OverflowException.
template <class T>
T IntegerDivide(T dividend, T divisor);
template <class T>
T IntegerRemainder(T dividend, T divisor);

[[noreturn]] void RaiseDivideByZero();
[[noreturn]] void RaiseArithmeticOverflow();

template <class T>
T IntegerDivide(T dividend, T divisor)
{
    if (divisor == 0)
        RaiseDivideByZero();
    if constexpr (std::is_signed_v<T>)
        if (divisor == -1 && dividend == std::numeric_limits<T>::min())
            RaiseArithmeticOverflow();
    return static_cast<T>(dividend / divisor);
}

template <class T>
T IntegerRemainder(T dividend, T divisor)
{
    if (divisor == 0)
        RaiseDivideByZero();
    if constexpr (std::is_signed_v<T>)
        if (divisor == -1 && dividend == std::numeric_limits<T>::min())
            RaiseArithmeticOverflow();
    return static_cast<T>(dividend % divisor);
}

} // namespace ravlex
