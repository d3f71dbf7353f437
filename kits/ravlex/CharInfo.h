// CharInfo: the classification of UTF-16 units as System.Char answers it (letters, digits, white space,
// punctuation, letter case) for every unit of the Basic Multilingual Plane; a surrogate half is none of them.
#pragma once

#include "kits/ravlex/String.h"

namespace ravlex {

bool CharIsLetter(char16_t unit);
bool CharIsDigit(char16_t unit);        // decimal digits of every script
bool CharIsLetterOrDigit(char16_t unit);
bool CharIsUpper(char16_t unit);
bool CharIsLower(char16_t unit);
bool CharIsPunctuation(char16_t unit);
bool CharIsControl(char16_t unit);
bool CharIsSurrogate(char16_t unit);
double CharGetNumericValue(char16_t unit); // 0-9 for decimal digits, -1 otherwise
// The value of an ASCII hexadecimal digit in either letter case (0-15), -1 for any other unit.
int32_t CharHexDigitValue(char16_t unit);
// The unit of `text` at `index`; raises ArgumentNullException or ArgumentOutOfRangeException.
char16_t CharAt(const String* text, int32_t index);

} // namespace ravlex
