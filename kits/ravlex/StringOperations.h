// StringOperations: characters by index, search, split and join, trimming, padding and editing of script
// strings; every position and length counts UTF-16 code units and every comparison is ordinal.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/String.h"

namespace ravlex {

enum class StringSplitOptions : int32_t { None = 0, RemoveEmptyEntries = 1 };

// Raises IndexOutOfRangeException for an index outside the string.
char16_t StringCharAt(const String* string, int32_t index);
// The invariant culture's order for names: letters compare without their case first, and only a tie in that
// order is broken by case, lower case first ("apple" < "Apple" < "banana"); null sorts before everything.
int32_t StringCompareInvariantCulture(const String* a, const String* b);
int32_t StringIndexOf(const String* string, const String* value, int32_t start, StringComparison comparison);
int32_t StringIndexOfChar(const String* string, char16_t value, int32_t start = 0);
int32_t StringIndexOfAny(const String* string, const ArrayOf<char16_t>* anyOf, int32_t start = 0);
int32_t StringLastIndexOf(const String* string, const String* value);
int32_t StringLastIndexOfChar(const String* string, char16_t value);
bool StringContains(const String* string, const String* value);
bool StringStartsWith(const String* string, const String* value, StringComparison comparison);
bool StringEndsWith(const String* string, const String* value, StringComparison comparison);

// Separators null or empty split at white space. Without RemoveEmptyEntries, n separators give n + 1 parts.
ArrayOf<String*>* StringSplit(const String* string, const ArrayOf<char16_t>* separators,
                              StringSplitOptions options = StringSplitOptions::None);
ArrayOf<String*>* StringSplit(const String* string, const ArrayOf<String*>* separators, StringSplitOptions options);
// Null elements join as empty strings; a null separator is empty.
String* StringJoin(const String* separator, const ArrayOf<String*>* values);

// trimChars null or empty trims white space.
String* StringTrim(const String* string, const ArrayOf<char16_t>* trimChars);
String* StringTrimStart(const String* string, const ArrayOf<char16_t>* trimChars);
String* StringTrimEnd(const String* string, const ArrayOf<char16_t>* trimChars);
String* StringPadLeft(const String* string, int32_t totalWidth, char16_t paddingChar = u' ');
String* StringPadRight(const String* string, int32_t totalWidth, char16_t paddingChar = u' ');
String* StringInsert(const String* string, int32_t start, const String* value);
String* StringRemove(const String* string, int32_t start, int32_t count);
String* StringRemove(const String* string, int32_t start);
String* StringReplaceChar(const String* string, char16_t oldChar, char16_t newChar);
// String.Format with the argument array of a params call.
String* StringFormat(const String* format, const ArrayOf<Object*>* arguments);

} // namespace ravlex
