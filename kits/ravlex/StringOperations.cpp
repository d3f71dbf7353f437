// StringOperations: search, split, join, trim, pad and edit operations of script strings.
#include "kits/ravlex/StringOperations.h"

#include "kits/ravlex/Exception.h"

namespace ravlex {

namespace {

void StringRequireThis(const String* string)
{
    if (!string)
        Raise<NullReferenceException>("Object reference not set to an instance of an object");
}

void StringRequireValue(const void* value)
{
    if (!value)
        Raise<ArgumentNullException>("Value cannot be null.");
}

std::u16string_view StringUnitsOf(const String* string)
{
    return string ? string->View() : std::u16string_view();
}

bool StringCharIn(char16_t unit, const ArrayOf<char16_t>* set)
{
    if (!set || set->Length() == 0)
        return CharIsWhiteSpace(unit);
    for (int32_t i = 0; i < set->Length(); ++i)
        if (set->Elements()[i] == unit)
            return true;
    return false;
}

bool StringSameUnits(std::u16string_view a, std::u16string_view b, StringComparison comparison)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t x = comparison == StringComparison::OrdinalIgnoreCase ? CharToUpperInvariant(a[i]) : a[i];
        const char16_t y = comparison == StringComparison::OrdinalIgnoreCase ? CharToUpperInvariant(b[i]) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

ArrayOf<String*>* StringArrayOf(const std::vector<std::u16string>& parts)
{
    ArrayOf<String*>* result = NewArray<String*>(static_cast<int32_t>(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i)
        result->Elements()[i] = StringNewUtf16(parts[i]);
    return result;
}

void StringAddPart(std::vector<std::u16string>& parts, std::u16string_view part, StringSplitOptions options)
{
    if (!part.empty() || options != StringSplitOptions::RemoveEmptyEntries)
        parts.emplace_back(part);
}

// Trims from the start (bit 1) and the end (bit 2).
String* StringTrimSides(const String* string, const ArrayOf<char16_t>* trimChars, int sides)
{
    StringRequireThis(string);
    std::u16string_view units = string->View();
    while ((sides & 1) && !units.empty() && StringCharIn(units.front(), trimChars))
        units.remove_prefix(1);
    while ((sides & 2) && !units.empty() && StringCharIn(units.back(), trimChars))
        units.remove_suffix(1);
    return StringNewUtf16(units);
}

String* StringPad(const String* string, int32_t totalWidth, char16_t paddingChar, bool left)
{
    StringRequireThis(string);
    if (totalWidth < 0)
        Raise<ArgumentOutOfRangeException>("Non-negative number required.");
    if (totalWidth <= string->Length())
        return const_cast<String*>(string);
    std::u16string units(static_cast<size_t>(totalWidth - string->Length()), paddingChar);
    return StringNewUtf16(left ? units + std::u16string(string->View()) : std::u16string(string->View()) + units);
}

} // namespace

char16_t StringCharAt(const String* string, int32_t index)
{
    StringRequireThis(string);
    if (index < 0 || index >= string->Length())
        Raise<IndexOutOfRangeException>("Index was outside the bounds of the array.");
    return string->Chars()[index];
}

int32_t StringIndexOf(const String* string, const String* value, int32_t start, StringComparison comparison)
{
    if (comparison == StringComparison::Ordinal)
        return StringIndexOf(string, value, start);
    StringRequireThis(string);
    StringRequireValue(value);
    if (start < 0 || start > string->Length())
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
    const std::u16string_view units = string->View();
    for (size_t at = static_cast<size_t>(start); at + value->View().size() <= units.size(); ++at)
        if (StringSameUnits(units.substr(at, value->View().size()), value->View(), comparison))
            return static_cast<int32_t>(at);
    return -1;
}

int32_t StringIndexOfChar(const String* string, char16_t value, int32_t start)
{
    StringRequireThis(string);
    if (start < 0 || start > string->Length())
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
    const size_t found = string->View().find(value, static_cast<size_t>(start));
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t StringIndexOfAny(const String* string, const ArrayOf<char16_t>* anyOf, int32_t start)
{
    StringRequireThis(string);
    StringRequireValue(anyOf);
    if (start < 0 || start > string->Length())
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
    for (int32_t i = start; i < string->Length(); ++i)
        for (int32_t k = 0; k < anyOf->Length(); ++k)
            if (string->Chars()[i] == anyOf->Elements()[k])
                return i;
    return -1;
}

int32_t StringLastIndexOf(const String* string, const String* value)
{
    StringRequireThis(string);
    StringRequireValue(value);
    if (value->Length() == 0)
        return string->Length() == 0 ? 0 : string->Length() - 1;
    const size_t found = string->View().rfind(value->View());
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

int32_t StringLastIndexOfChar(const String* string, char16_t value)
{
    StringRequireThis(string);
    const size_t found = string->View().rfind(value);
    return found == std::u16string_view::npos ? -1 : static_cast<int32_t>(found);
}

bool StringContains(const String* string, const String* value)
{
    return StringIndexOf(string, value, 0) >= 0;
}

bool StringStartsWith(const String* string, const String* value, StringComparison comparison)
{
    StringRequireThis(string);
    StringRequireValue(value);
    return string->Length() >= value->Length() &&
           StringSameUnits(string->View().substr(0, value->View().size()), value->View(), comparison);
}

bool StringEndsWith(const String* string, const String* value, StringComparison comparison)
{
    StringRequireThis(string);
    StringRequireValue(value);
    return string->Length() >= value->Length() &&
           StringSameUnits(string->View().substr(string->View().size() - value->View().size()), value->View(), comparison);
}

ArrayOf<String*>* StringSplit(const String* string, const ArrayOf<char16_t>* separators, StringSplitOptions options)
{
    StringRequireThis(string);
    const std::u16string_view units = string->View();
    std::vector<std::u16string> parts;
    size_t begin = 0;
    for (size_t i = 0; i < units.size(); ++i) {
        if (StringCharIn(units[i], separators)) {
            StringAddPart(parts, units.substr(begin, i - begin), options);
            begin = i + 1;
        }
    }
    StringAddPart(parts, units.substr(begin), options);
    return StringArrayOf(parts);
}

ArrayOf<String*>* StringSplit(const String* string, const ArrayOf<String*>* separators, StringSplitOptions options)
{
    StringRequireThis(string);
    bool anySeparator = false;
    for (int32_t k = 0; separators && k < separators->Length(); ++k)
        anySeparator = anySeparator || (separators->Elements()[k] && separators->Elements()[k]->Length() > 0);
    if (!anySeparator)
        return StringSplit(string, static_cast<const ArrayOf<char16_t>*>(nullptr), options);
    // At each position the first listed separator that matches wins.
    const std::u16string_view units = string->View();
    std::vector<std::u16string> parts;
    size_t begin = 0;
    for (size_t i = 0; i < units.size();) {
        size_t matched = 0;
        for (int32_t k = 0; k < separators->Length() && matched == 0; ++k) {
            const std::u16string_view separator = StringUnitsOf(separators->Elements()[k]);
            if (!separator.empty() && units.substr(i, separator.size()) == separator)
                matched = separator.size();
        }
        if (matched == 0) {
            ++i;
            continue;
        }
        StringAddPart(parts, units.substr(begin, i - begin), options);
        i += matched;
        begin = i;
    }
    StringAddPart(parts, units.substr(begin), options);
    return StringArrayOf(parts);
}

String* StringJoin(const String* separator, const ArrayOf<String*>* values)
{
    StringRequireValue(values);
    std::u16string result;
    for (int32_t i = 0; i < values->Length(); ++i) {
        if (i > 0)
            result += StringUnitsOf(separator);
        result += StringUnitsOf(values->Elements()[i]);
    }
    return StringNewUtf16(result);
}

String* StringTrim(const String* string, const ArrayOf<char16_t>* trimChars)
{
    return StringTrimSides(string, trimChars, 3);
}

String* StringTrimStart(const String* string, const ArrayOf<char16_t>* trimChars)
{
    return StringTrimSides(string, trimChars, 1);
}

String* StringTrimEnd(const String* string, const ArrayOf<char16_t>* trimChars)
{
    return StringTrimSides(string, trimChars, 2);
}

String* StringPadLeft(const String* string, int32_t totalWidth, char16_t paddingChar)
{
    return StringPad(string, totalWidth, paddingChar, true);
}

String* StringPadRight(const String* string, int32_t totalWidth, char16_t paddingChar)
{
    return StringPad(string, totalWidth, paddingChar, false);
}

String* StringInsert(const String* string, int32_t start, const String* value)
{
    StringRequireThis(string);
    StringRequireValue(value);
    if (start < 0 || start > string->Length())
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
    std::u16string units(string->View());
    units.insert(static_cast<size_t>(start), value->View());
    return StringNewUtf16(units);
}

String* StringRemove(const String* string, int32_t start, int32_t count)
{
    StringRequireThis(string);
    if (start < 0 || count < 0)
        Raise<ArgumentOutOfRangeException>("Non-negative number required.");
    if (count > string->Length() - start)
        Raise<ArgumentOutOfRangeException>("Index and count must refer to a location within the string.");
    std::u16string units(string->View());
    units.erase(static_cast<size_t>(start), static_cast<size_t>(count));
    return StringNewUtf16(units);
}

String* StringRemove(const String* string, int32_t start)
{
    StringRequireThis(string);
    if (start < 0 || start > string->Length())
        Raise<ArgumentOutOfRangeException>("startIndex must be less than length of string.");
    return StringSubstring(string, 0, start);
}

String* StringReplaceChar(const String* string, char16_t oldChar, char16_t newChar)
{
    StringRequireThis(string);
    std::u16string units(string->View());
    for (char16_t& unit : units)
        if (unit == oldChar)
            unit = newChar;
    return StringNewUtf16(units);
}

String* StringFormat(const String* format, const ArrayOf<Object*>* arguments)
{
    StringRequireValue(arguments);
    return StringFormatArguments(format, arguments->Elements(), static_cast<size_t>(arguments->Length()));
}

} // namespace ravlex
