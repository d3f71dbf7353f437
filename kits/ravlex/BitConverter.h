// BitConverter: values to and from their bytes in the machine's (little-endian) order, and bytes as hex text.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/String.h"

namespace ravlex {

struct BitConverter : Object {
    static constexpr bool IsLittleEndian = true;

    static ArrayOf<uint8_t>* GetBytesBoolean(bool value);
    static ArrayOf<uint8_t>* GetBytesInt16(int16_t value);
    static ArrayOf<uint8_t>* GetBytesInt32(int32_t value);
    static ArrayOf<uint8_t>* GetBytesInt64(int64_t value);
    static ArrayOf<uint8_t>* GetBytesSingle(float value);
    static ArrayOf<uint8_t>* GetBytesDouble(double value);
    // A null array raises ArgumentNullException; a start outside it ArgumentOutOfRangeException; too few bytes
    // after the start ArgumentException.
    static bool ToBoolean(ArrayOf<uint8_t>* bytes, int32_t startIndex);
    static int16_t ToInt16(ArrayOf<uint8_t>* bytes, int32_t startIndex);
    static uint16_t ToUInt16(ArrayOf<uint8_t>* bytes, int32_t startIndex);
    static int32_t ToInt32(ArrayOf<uint8_t>* bytes, int32_t startIndex);
    static uint32_t ToUInt32(ArrayOf<uint8_t>* bytes, int32_t startIndex);
    static int64_t ToInt64(ArrayOf<uint8_t>* bytes, int32_t startIndex);
    static float ToSingle(ArrayOf<uint8_t>* bytes, int32_t startIndex);
    static double ToDouble(ArrayOf<uint8_t>* bytes, int32_t startIndex);
    // "0A-FF-10": two upper-case hex digits per byte, joined by '-'; "" for no bytes.
    static String* ToString(ArrayOf<uint8_t>* bytes);
    static String* ToString(ArrayOf<uint8_t>* bytes, int32_t startIndex, int32_t length);
    static int64_t DoubleToInt64Bits(double value);
    static double Int64BitsToDouble(int64_t value);
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::BitConverter)
