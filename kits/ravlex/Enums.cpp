// Enums: parsing, names, values and flags of script enums, read from their literal fields.
#include "kits/ravlex/Enums.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace ravlex {

namespace {

struct EnumMember {
    const Field* field;
    int64_t value;
};

// Members in the order GetValues gives them: by value seen as unsigned, ties in declaration order.
std::vector<EnumMember> EnumSortedMembers(const Class* enumClass)
{
    std::vector<EnumMember> members;
    for (const Field* field : enumClass->fields) {
        if (field->flags & FieldAttributes::Literal)
            members.push_back({field, field->literalValue});
    }
    std::stable_sort(members.begin(), members.end(), [](const EnumMember& a, const EnumMember& b) {
        return static_cast<uint64_t>(a.value) < static_cast<uint64_t>(b.value);
    });
    return members;
}

void EnumCheckClass(const Class* enumClass)
{
    if (!enumClass)
        Raise<ArgumentNullException>("Value cannot be null.");
    if (!enumClass->enumType)
        Raise<ArgumentException>("Type provided must be an Enum.");
}

// The value truncated to the underlying type, read back with its sign rule, so stored and compared
// values agree ((Layer)300 is 44).
int64_t EnumNormalize(const Class* enumClass, int64_t value)
{
    switch (enumClass->elementClass->byval.code) {
    case TypeCode::I1: return static_cast<int8_t>(value);
    case TypeCode::U1: return static_cast<uint8_t>(value);
    case TypeCode::I2: return static_cast<int16_t>(value);
    case TypeCode::U2: return static_cast<uint16_t>(value);
    case TypeCode::I4: return static_cast<int32_t>(value);
    case TypeCode::U4: return static_cast<uint32_t>(value);
    default: return value;
    }
}

bool EnumFitsUnderlying(const Class* enumClass, int64_t value, bool negativeText)
{
    const TypeCode code = enumClass->elementClass->byval.code;
    if (code == TypeCode::U8)
        return !negativeText;
    if (code == TypeCode::I8)
        return true;
    return EnumNormalize(enumClass, value) == value;
}

std::string EnumTrimBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

enum class EnumParseResult { Ok, Empty, NotFound, Overflow };

EnumParseResult EnumParseText(const Class* enumClass, const String* value, bool ignoreCase, int64_t& outValue, std::string& outBadPart)
{
    const std::string text = EnumTrimBlanks(StringToUtf8(value));
    if (text.empty())
        return EnumParseResult::Empty;
    const char first = text[0];
    if ((first >= '0' && first <= '9') || first == '-' || first == '+') {
        const char* begin = text.data() + (first == '+' ? 1 : 0);
        const char* end = text.data() + text.size();
        int64_t number = 0;
        std::from_chars_result parsed;
        if (enumClass->elementClass->byval.code == TypeCode::U8 && first != '-') {
            uint64_t unsignedNumber = 0;
            parsed = std::from_chars(begin, end, unsignedNumber);
            number = static_cast<int64_t>(unsignedNumber);
        } else {
            parsed = std::from_chars(begin, end, number);
        }
        if (parsed.ec == std::errc::result_out_of_range)
            return EnumParseResult::Overflow;
        if (parsed.ec == std::errc() && parsed.ptr == end) {
            if (!EnumFitsUnderlying(enumClass, number, first == '-'))
                return EnumParseResult::Overflow;
            outValue = number;
            return EnumParseResult::Ok;
        }
        // Not a number after all: it is looked up as a name below, and fails there.
    }
    const StringComparison comparison = ignoreCase ? StringComparison::OrdinalIgnoreCase : StringComparison::Ordinal;
    int64_t result = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string part = EnumTrimBlanks(text.substr(start, comma - start));
        String* partText = StringNew(part.c_str());
        bool found = false;
        for (const Field* field : enumClass->fields) {
            if ((field->flags & FieldAttributes::Literal) && StringEquals(StringNew(field->name.c_str()), partText, comparison)) {
                result |= field->literalValue;
                found = true;
                break;
            }
        }
        if (!found) {
            outBadPart = text;
            return EnumParseResult::NotFound;
        }
        start = comma + 1;
    }
    outValue = result;
    return EnumParseResult::Ok;
}

} // namespace

Object* EnumToObject(Class* enumClass, int64_t value)
{
    EnumCheckClass(enumClass);
    unsigned char bytes[8];
    std::memcpy(bytes, &value, sizeof(value)); // the low bytes first: the underlying type's value
    return Box(enumClass, bytes);
}

Object* EnumParse(Class* enumClass, const String* value, bool ignoreCase)
{
    EnumCheckClass(enumClass);
    if (!value)
        Raise<ArgumentNullException>("Value cannot be null.");
    int64_t result = 0;
    std::string badPart;
    switch (EnumParseText(enumClass, value, ignoreCase, result, badPart)) {
    case EnumParseResult::Ok:
        return EnumToObject(enumClass, result);
    case EnumParseResult::Empty:
        Raise<ArgumentException>("Must specify valid information for parsing in the string.");
    case EnumParseResult::Overflow:
        Raise<OverflowException>("Value was either too large or too small for the enum's underlying type.");
    case EnumParseResult::NotFound:
        break;
    }
    Raise<ArgumentException>(("Requested value '" + badPart + "' was not found.").c_str());
}

bool EnumTryParse(Class* enumClass, const String* value, bool ignoreCase, Object*& outValue)
{
    EnumCheckClass(enumClass);
    outValue = nullptr;
    int64_t result = 0;
    std::string badPart;
    if (!value || EnumParseText(enumClass, value, ignoreCase, result, badPart) != EnumParseResult::Ok)
        return false;
    outValue = EnumToObject(enumClass, result);
    return true;
}

Array* EnumGetValues(Class* enumClass)
{
    EnumCheckClass(enumClass);
    const std::vector<EnumMember> members = EnumSortedMembers(enumClass);
    Array* values = ArrayNew(enumClass, static_cast<int32_t>(members.size()));
    const int32_t size = enumClass->valueSize;
    for (size_t i = 0; i < members.size(); ++i)
        std::memcpy(ArrayElementAddress(values, static_cast<int32_t>(i), size), &members[i].value, static_cast<size_t>(size));
    return values;
}

ArrayOf<String*>* EnumGetNames(Class* enumClass)
{
    EnumCheckClass(enumClass);
    const std::vector<EnumMember> members = EnumSortedMembers(enumClass);
    ArrayOf<String*>* names = NewArray<String*>(static_cast<int32_t>(members.size()));
    for (size_t i = 0; i < members.size(); ++i)
        names->Elements()[i] = StringNew(members[i].field->name.c_str());
    return names;
}

String* EnumGetName(Class* enumClass, int64_t value)
{
    EnumCheckClass(enumClass);
    value = EnumNormalize(enumClass, value);
    for (const Field* field : enumClass->fields) {
        if ((field->flags & FieldAttributes::Literal) && field->literalValue == value)
            return StringNew(field->name.c_str());
    }
    return nullptr;
}

bool EnumIsDefined(Class* enumClass, int64_t value)
{
    return EnumGetName(enumClass, value) != nullptr;
}

bool EnumHasFlag(Object* value, Object* flag)
{
    NullCheck(value);
    if (!flag)
        Raise<ArgumentNullException>("Value cannot be null.");
    if (value->GetClass() != flag->GetClass())
        Raise<ArgumentException>(("The argument type, '" + flag->GetClass()->FullName() + "', is not the same as the enum type '" +
                                  value->GetClass()->FullName() + "'.").c_str());
    const uint64_t bits = static_cast<uint64_t>(EnumToInt64(flag));
    return (static_cast<uint64_t>(EnumToInt64(value)) & bits) == bits;
}

String* EnumFlagsToString(Class* enumClass, int64_t value)
{
    EnumCheckClass(enumClass);
    const std::vector<EnumMember> members = EnumSortedMembers(enumClass);
    if (value == 0) {
        for (const EnumMember& member : members) {
            if (member.value == 0)
                return StringNew(member.field->name.c_str());
        }
        return Int64ToString(0);
    }
    // From the largest member down, take every member whose bits are all still uncovered-and-set.
    uint64_t remaining = static_cast<uint64_t>(value);
    std::vector<const Field*> taken;
    for (auto member = members.rbegin(); member != members.rend() && remaining != 0; ++member) {
        const uint64_t bits = static_cast<uint64_t>(member->value);
        if (bits != 0 && (remaining & bits) == bits) {
            remaining -= bits;
            taken.push_back(member->field);
        }
    }
    if (remaining != 0)
        return Int64ToString(value);
    std::string text;
    for (auto field = taken.rbegin(); field != taken.rend(); ++field) {
        if (!text.empty())
            text += ", ";
        text += (*field)->name;
    }
    return StringNew(text.c_str());
}

} // namespace ravlex
