// Value: one property-list value (number with its type, string, data, array, dictionary), as defaults and plists hold.
#include "kits/ios/Value.h"

namespace ioskit
{
namespace
{
// Represents any property-list value in one type, where m_Kind decides which storage member counts
// and the others stay at their defaults. The factories start from a null value and fill in the
// kind and its member; the readers check the kind first and fall back to zero or empty. These
// constants are what the reference-returning readers hand out for another kind, so they have to
// outlive every call.
const std::string kValueEmptyString;
const Value::Bytes kValueEmptyBytes;
const Value::ArrayType kValueEmptyArray;
const Value::DictionaryType kValueEmptyDictionary;
}

Value Value::Integer(int64_t number, NumberType type)
{
    Value value;
    value.m_Kind = Kind::Number;
    value.m_NumberType = type;
    value.m_Integer = number;
    return value;
}

Value Value::Unsigned(uint64_t number, NumberType type)
{
    // The bits are kept in the signed member: 18446744073709551615 is stored as -1, and the
    // unsigned type tells DoubleValue to turn it back.
    return Integer(static_cast<int64_t>(number), type);
}

Value Value::Float(float number)
{
    Value value;
    value.m_Kind = Kind::Number;
    value.m_NumberType = NumberType::Float;
    // Widening a float to double is exact, so FloatValue gives back the same number.
    value.m_Real = number;
    return value;
}

Value Value::Double(double number)
{
    Value value;
    value.m_Kind = Kind::Number;
    value.m_NumberType = NumberType::Double;
    value.m_Real = number;
    return value;
}

Value Value::Boolean(bool flag)
{
    Value value = Integer(flag ? 1 : 0, NumberType::Bool);
    return value;
}

Value Value::Data(Bytes bytes)
{
    Value value;
    value.m_Kind = Kind::Data;
    value.m_Data = std::move(bytes);
    return value;
}

Value Value::Date(double secondsSinceReferenceDate)
{
    Value value;
    value.m_Kind = Kind::Date;
    // A date shares m_Real with real numbers, but its kind is not Number, so LongLongValue and
    // DoubleValue read it as 0.
    value.m_Real = secondsSinceReferenceDate;
    return value;
}

Value Value::Array(ArrayType items)
{
    Value value;
    value.m_Kind = Kind::Array;
    value.m_Array = std::move(items);
    return value;
}

Value Value::Dictionary(DictionaryType entries)
{
    Value value;
    value.m_Kind = Kind::Dictionary;
    value.m_Dictionary = std::move(entries);
    return value;
}

const char* Value::ObjCType() const
{
    if (!IsNumber())
        return "";
    switch (m_NumberType)
    {
    case NumberType::Char: return "c";
    case NumberType::UnsignedChar: return "C";
    case NumberType::Short: return "s";
    case NumberType::UnsignedShort: return "S";
    case NumberType::Int: return "i";
    case NumberType::UnsignedInt: return "I";
    case NumberType::Long: return "l";
    case NumberType::UnsignedLong: return "L";
    case NumberType::LongLong: return "q";
    case NumberType::UnsignedLongLong: return "Q";
    case NumberType::Float: return "f";
    case NumberType::Double: return "d";
    // Same code as Char, although the enumerator's own value is 'B'; telling a boolean from a char
    // takes IsBoolean.
    case NumberType::Bool: return "c";
    }
    return "";
}

bool Value::IsUnsignedNumber() const
{
    if (!IsNumber())
        return false;
    switch (m_NumberType)
    {
    case NumberType::UnsignedChar:
    case NumberType::UnsignedShort:
    case NumberType::UnsignedInt:
    case NumberType::UnsignedLong:
    case NumberType::UnsignedLongLong: return true;
    default: return false;
    }
}

int64_t Value::LongLongValue() const
{
    if (!IsNumber())
        return 0;
    if (IsRealNumber())
    {
        // Out-of-range reals have no defined conversion; clamp them instead.
        if (!(m_Real == m_Real))
            return 0;
        // INT64_MAX has no exact double, so this literal rounds up to 2^63, the first value too
        // large for the cast. That is why the test is >= and not >.
        if (m_Real >= 9223372036854775807.0)
            return INT64_MAX;
        if (m_Real <= -9223372036854775808.0)
            return INT64_MIN;
        // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int64_t>(m_Real);
    }
    return m_Integer;
}

uint64_t Value::UnsignedLongLongValue() const
{
    // Going through the signed conversion keeps negative reals defined: -1.5 becomes -1 and then
    // wraps to 2^64 - 1, whereas a direct cast to unsigned would be undefined.
    if (IsRealNumber())
        return static_cast<uint64_t>(LongLongValue());
    return IsNumber() ? static_cast<uint64_t>(m_Integer) : 0;
}

double Value::DoubleValue() const
{
    if (!IsNumber())
        return 0.0;
    if (IsRealNumber())
        return m_Real;
    // Without this step an unsigned number with its top bit set would come out negative.
    if (IsUnsignedNumber())
        return static_cast<double>(static_cast<uint64_t>(m_Integer));
    return static_cast<double>(m_Integer);
}

const std::string& Value::StringValue() const
{
    return IsString() ? m_String : kValueEmptyString;
}

const Value::Bytes& Value::DataValue() const
{
    return IsData() ? m_Data : kValueEmptyBytes;
}

const Value::ArrayType& Value::ArrayValue() const
{
    return IsArray() ? m_Array : kValueEmptyArray;
}

Value::ArrayType& Value::MutableArray()
{
    // The kind is not checked. On a value that is no array, edits made here stay invisible to
    // ArrayValue.
    return m_Array;
}

const Value::DictionaryType& Value::DictionaryValue() const
{
    return IsDictionary() ? m_Dictionary : kValueEmptyDictionary;
}

Value::DictionaryType& Value::MutableDictionary()
{
    return m_Dictionary;
}

const Value* Value::Find(const std::string& key) const
{
    if (!IsDictionary())
        return nullptr;
    const auto found = m_Dictionary.find(key);
    // The pointer leads into the map's node: adding other keys keeps it valid, erasing this entry
    // or destroying the value does not.
    return found != m_Dictionary.end() ? &found->second : nullptr;
}

bool Value::operator==(const Value& other) const
{
    if (m_Kind != other.m_Kind)
        return false;
    switch (m_Kind)
    {
    case Kind::Null: return true;
    case Kind::Number:
        // The type is part of a number's identity, so Integer(1) and Boolean(true) differ although
        // both hold 1.
        if (m_NumberType != other.m_NumberType)
            return false;
        return IsRealNumber() ? m_Real == other.m_Real : m_Integer == other.m_Integer;
    case Kind::String: return m_String == other.m_String;
    case Kind::Data: return m_Data == other.m_Data;
    case Kind::Array: return m_Array == other.m_Array;
    case Kind::Dictionary: return m_Dictionary == other.m_Dictionary;
    case Kind::Date: return m_Real == other.m_Real;
    }
    return false;
}
}
