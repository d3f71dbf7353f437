// BitConverter: bytes are copied, never reinterpreted in place, so any start index is safe.
#include "kits/ravlex/BitConverter.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"

#include <cstring>
#include <string>

namespace ravlex {

namespace {

template <class T>
ArrayOf<uint8_t>* BitConverterBytesOf(T value)
{
    ArrayOf<uint8_t>* bytes = NewArray<uint8_t>(static_cast<int32_t>(sizeof(T)));
    std::memcpy(bytes->Elements(), &value, sizeof(T));
    return bytes;
}

void BitConverterCheck(ArrayOf<uint8_t>* bytes, int32_t startIndex, int32_t size)
{
    if (!bytes)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: value");
    if (startIndex < 0 || startIndex >= bytes->Length())
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.\nParameter name: startIndex");
    if (startIndex > bytes->Length() - size)
        Raise<ArgumentException>("Destination array is not long enough to copy all the items in the collection. Check array index and length.");
}

template <class T>
T BitConverterRead(ArrayOf<uint8_t>* bytes, int32_t startIndex)
{
    BitConverterCheck(bytes, startIndex, static_cast<int32_t>(sizeof(T)));
    T value;
    std::memcpy(&value, bytes->Elements() + startIndex, sizeof(T));
    return value;
}

} // namespace

ArrayOf<uint8_t>* BitConverter::GetBytesBoolean(bool value) { return BitConverterBytesOf<uint8_t>(value ? 1 : 0); }
ArrayOf<uint8_t>* BitConverter::GetBytesInt16(int16_t value) { return BitConverterBytesOf(value); }
ArrayOf<uint8_t>* BitConverter::GetBytesInt32(int32_t value) { return BitConverterBytesOf(value); }
ArrayOf<uint8_t>* BitConverter::GetBytesInt64(int64_t value) { return BitConverterBytesOf(value); }
ArrayOf<uint8_t>* BitConverter::GetBytesSingle(float value) { return BitConverterBytesOf(value); }
ArrayOf<uint8_t>* BitConverter::GetBytesDouble(double value) { return BitConverterBytesOf(value); }
bool BitConverter::ToBoolean(ArrayOf<uint8_t>* bytes, int32_t startIndex) { return BitConverterRead<uint8_t>(bytes, startIndex) != 0; }
int16_t BitConverter::ToInt16(ArrayOf<uint8_t>* bytes, int32_t startIndex) { return BitConverterRead<int16_t>(bytes, startIndex); }
uint16_t BitConverter::ToUInt16(ArrayOf<uint8_t>* bytes, int32_t startIndex) { return BitConverterRead<uint16_t>(bytes, startIndex); }
int32_t BitConverter::ToInt32(ArrayOf<uint8_t>* bytes, int32_t startIndex) { return BitConverterRead<int32_t>(bytes, startIndex); }
uint32_t BitConverter::ToUInt32(ArrayOf<uint8_t>* bytes, int32_t startIndex) { return BitConverterRead<uint32_t>(bytes, startIndex); }
int64_t BitConverter::ToInt64(ArrayOf<uint8_t>* bytes, int32_t startIndex) { return BitConverterRead<int64_t>(bytes, startIndex); }
float BitConverter::ToSingle(ArrayOf<uint8_t>* bytes, int32_t startIndex) { return BitConverterRead<float>(bytes, startIndex); }
double BitConverter::ToDouble(ArrayOf<uint8_t>* bytes, int32_t startIndex) { return BitConverterRead<double>(bytes, startIndex); }

String* BitConverter::ToString(ArrayOf<uint8_t>* bytes)
{
    if (!bytes)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: value");
    return ToString(bytes, 0, bytes->Length());
}

String* BitConverter::ToString(ArrayOf<uint8_t>* bytes, int32_t startIndex, int32_t length)
{
    if (!bytes)
        Raise<ArgumentNullException>("Value cannot be null.\nParameter name: value");
    if (startIndex < 0 || length < 0 || startIndex > bytes->Length() - length)
        Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of the collection.");
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t byte = bytes->Elements()[startIndex + i];
        if (i > 0)
            text += '-';
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return StringNew(text.c_str());
}

int64_t BitConverter::DoubleToInt64Bits(double value)
{
    int64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

double BitConverter::Int64BitsToDouble(int64_t value)
{
    double real;
    std::memcpy(&real, &value, sizeof(real));
    return real;
}

} // namespace ravlex

using ravlex::BitConverter;

RAVLEX_DEFINE_CLASS(ravlex::BitConverter, ravlex::kCorlibAssembly, "System", "BitConverter")
{
    b.Flags(ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Sealed);
    b.Method("GetBytes", &BitConverter::GetBytesBoolean);
    b.Method("GetBytes", &BitConverter::GetBytesInt16);
    b.Method("GetBytes", &BitConverter::GetBytesInt32);
    b.Method("GetBytes", &BitConverter::GetBytesInt64);
    b.Method("GetBytes", &BitConverter::GetBytesSingle);
    b.Method("GetBytes", &BitConverter::GetBytesDouble);
    b.Method("ToBoolean", &BitConverter::ToBoolean);
    b.Method("ToInt16", &BitConverter::ToInt16);
    b.Method("ToUInt16", &BitConverter::ToUInt16);
    b.Method("ToInt32", &BitConverter::ToInt32);
    b.Method("ToUInt32", &BitConverter::ToUInt32);
    b.Method("ToInt64", &BitConverter::ToInt64);
    b.Method("ToSingle", &BitConverter::ToSingle);
    b.Method("ToDouble", &BitConverter::ToDouble);
    b.Method("ToString", static_cast<ravlex::String* (*)(ravlex::ArrayOf<uint8_t>*)>(&BitConverter::ToString));
    b.Method("ToString", static_cast<ravlex::String* (*)(ravlex::ArrayOf<uint8_t>*, int32_t, int32_t)>(&BitConverter::ToString));
    b.Method("DoubleToInt64Bits", &BitConverter::DoubleToInt64Bits);
    b.Method("Int64BitsToDouble", &BitConverter::Int64BitsToDouble);
}
