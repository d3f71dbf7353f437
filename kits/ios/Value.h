// Value: one property-list value (number with its type, string, data, date, array, dictionary), as defaults and plists
// hold.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ioskit
{
// The platform's number type codes: a number remembers the C type it was made from.
enum class NumberType : char
{
    Char = 'c',
    UnsignedChar = 'C',
    Short = 's',
    UnsignedShort = 'S',
    Int = 'i',
    UnsignedInt = 'I',
    Long = 'l',
    UnsignedLong = 'L',
    LongLong = 'q',
    UnsignedLongLong = 'Q',
    Float = 'f',
    Double = 'd',
    Bool = 'B',  // reports "c" as its type code, as a boolean number does on the platform
};

class Value
{
public:
    enum class Kind : uint8_t
    {
        Null,
        Number,
        String,
        Data,
        Array,
        Dictionary,
        Date,  // seconds since 2001-01-01 00:00:00 UTC, the platform's reference date
    };
    using ArrayType = std::vector<Value>;
    using DictionaryType = std::map<std::string, Value>;
    using Bytes = std::vector<uint8_t>;

    Value() = default;
    Value(const char* text) : m_Kind(Kind::String), m_String(text) {}
    Value(std::string text) : m_Kind(Kind::String), m_String(std::move(text)) {}

    static Value Integer(int64_t number, NumberType type = NumberType::LongLong);
    static Value Unsigned(uint64_t number, NumberType type = NumberType::UnsignedLongLong);
    static Value Float(float number);
    static Value Double(double number);
    static Value Boolean(bool flag);
    static Value Data(Bytes bytes);
    static Value Date(double secondsSinceReferenceDate);
    static Value Array(ArrayType items = {});
    static Value Dictionary(DictionaryType entries = {});

    Kind GetKind() const { return m_Kind; }
    bool IsNull() const { return m_Kind == Kind::Null; }
    bool IsNumber() const { return m_Kind == Kind::Number; }
    bool IsString() const { return m_Kind == Kind::String; }
    bool IsData() const { return m_Kind == Kind::Data; }
    bool IsArray() const { return m_Kind == Kind::Array; }
    bool IsDictionary() const { return m_Kind == Kind::Dictionary; }
    bool IsDate() const { return m_Kind == Kind::Date; }

    // Numbers. Conversions truncate like the platform's number accessors; non-numbers read as 0.
    NumberType GetNumberType() const { return m_NumberType; }
    // The one-character type code ("q", "f", "c", ...); empty for a non-number.
    const char* ObjCType() const;
    bool IsRealNumber() const { return IsNumber() && (m_NumberType == NumberType::Float || m_NumberType == NumberType::Double); }
    bool IsBoolean() const { return IsNumber() && m_NumberType == NumberType::Bool; }
    bool IsUnsignedNumber() const;
    int64_t LongLongValue() const;
    uint64_t UnsignedLongLongValue() const;
    int32_t IntValue() const { return static_cast<int32_t>(LongLongValue()); }
    double DoubleValue() const;
    float FloatValue() const { return static_cast<float>(DoubleValue()); }
    bool BoolValue() const { return IsRealNumber() ? DoubleValue() != 0.0 : m_Integer != 0; }

    // Seconds since the reference date; 0 for a value that is no date.
    double DateValue() const { return IsDate() ? m_Real : 0.0; }

    // Other kinds; a value of another kind reads as empty.
    const std::string& StringValue() const;
    const Bytes& DataValue() const;
    const ArrayType& ArrayValue() const;
    ArrayType& MutableArray();  // only for an array
    const DictionaryType& DictionaryValue() const;
    DictionaryType& MutableDictionary();  // only for a dictionary
    // Dictionary lookup; null when absent or when this is no dictionary.
    const Value* Find(const std::string& key) const;

    bool operator==(const Value& other) const;

private:
    Kind m_Kind = Kind::Null;
    NumberType m_NumberType = NumberType::LongLong;
    int64_t m_Integer = 0;  // integer and boolean numbers; unsigned ones keep their bits here
    double m_Real = 0.0;    // float and double numbers (a float is kept widened); a date's seconds
    std::string m_String;
    Bytes m_Data;
    ArrayType m_Array;
    DictionaryType m_Dictionary;
};
}
