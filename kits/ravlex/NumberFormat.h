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
double DoubleParse(const String* text);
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
