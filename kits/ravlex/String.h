// String: UTF-16 script strings and their operations.
#pragma once

#include "kits/ravlex/Corlib.h"

#include <string>
#include <string_view>

namespace ravlex {

// An immutable UTF-16 string: the code-unit count at offset 16, the units from offset 20.
struct String : Object {
    int32_t m_stringLength = 0;
    char16_t m_firstChar = 0; // the first of m_stringLength units, followed by a terminating 0

    int32_t Length() const { return m_stringLength; }
    const char16_t* Chars() const { return &m_firstChar; }
    char16_t* Chars() { return &m_firstChar; }
    std::u16string_view View() const { return {Chars(), static_cast<size_t>(m_stringLength)}; }
};

enum class StringComparison : int32_t { Ordinal = 4, OrdinalIgnoreCase = 5 };

String* StringNew(const char* utf8);                           // null gives null
String* StringNewWithLength(const char* utf8, size_t byteCount);
String* StringNewUtf16(const char16_t* chars, int32_t length);
String* StringNewUtf16(std::u16string_view chars);
String* StringEmpty();
// UTF-8 of a string; null gives "". Lone surrogates become 3-byte sequences of their own value.
std::string StringToUtf8(const String* string);
std::u16string Utf8ToUtf16(std::string_view utf8);
// Appends the 1 to 4 UTF-8 bytes of a code point.
void AppendUtf8(std::string& out, uint32_t codePoint);

String* StringConcat(const String* a, const String* b);        // null is the empty string
String* StringConcat(std::initializer_list<const String*> parts);
// Raises ArgumentOutOfRangeException when the range leaves the string.
String* StringSubstring(const String* string, int32_t start, int32_t length);
String* StringSubstring(const String* string, int32_t start);
// <0, 0, >0; null sorts before everything; ignore-case compares the culture-free upper-case forms.
int32_t StringCompare(const String* a, const String* b, StringComparison comparison = StringComparison::Ordinal);
bool StringEquals(const String* a, const String* b, StringComparison comparison = StringComparison::Ordinal);
int32_t StringHash(const String* string, StringComparison comparison = StringComparison::Ordinal);
int32_t StringIndexOf(const String* string, const String* value, int32_t start = 0);
bool StringStartsWith(const String* string, const String* value);
bool StringEndsWith(const String* string, const String* value);
String* StringToLowerInvariant(const String* string);
String* StringToUpperInvariant(const String* string);
String* StringReplace(const String* string, const String* oldValue, const String* newValue);
String* StringTrim(const String* string);
bool StringIsNullOrEmpty(const String* string);

// Conversions between numbers and text in the invariant culture.
String* Int32ToString(int32_t value);
String* Int64ToString(int64_t value);
String* SingleToString(float value);  // general format, 7 significant digits ("1.5", "0.1", "1E+10")
String* DoubleToString(double value); // general format, 15 significant digits
String* BooleanToString(bool value);  // "True" / "False"
// Raise FormatException for text that is no number, OverflowException past the type's range.
int32_t Int32Parse(const String* text);
float SingleParse(const String* text);
bool Int32TryParse(const String* text, int32_t& outValue);

// Object.ToString(): strings themselves, boxed primitives and enums by value, others by full class name.
String* ObjectToString(Object* object);
// Composite formatting: "{0}", "{1,5}", "{0:D3}", "{0:F2}", "{{" and "}}"; raises FormatException for
// a bad item or an index past the arguments.
String* StringFormat(const String* format, std::initializer_list<Object*> arguments);
String* StringFormatArguments(const String* format, Object* const* arguments, size_t argumentCount);

// Culture-free character classes and simple case mappings.
bool CharIsWhiteSpace(char16_t unit);
char16_t CharToUpperInvariant(char16_t unit);
char16_t CharToLowerInvariant(char16_t unit);

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::String)
