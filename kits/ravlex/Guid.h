// Guid: 128-bit identifiers, random version 4, and their texts.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/String.h"

namespace ravlex {

// The layout of the class library's Guid: one int32, two int16 and eight bytes; the text shows the first
// three as numbers and the bytes in order ("D": "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee").
struct Guid {
    int32_t _a = 0;
    int16_t _b = 0;
    int16_t _c = 0;
    uint8_t _d = 0, _e = 0, _f = 0, _g = 0, _h = 0, _i = 0, _j = 0, _k = 0;

    static Guid NewGuid();                       // version 4, variant 10, from the system's random source or the
                                                 // seeded runtime source (SeededRandom.h)
    static Guid FromBytes(const ArrayOf<uint8_t>* bytes); // the 16 bytes of ToByteArray; ArgumentException otherwise
    // "D" (default), "N" (32 digits), "B" ({D}) or "P" ((D)); FormatException for others.
    String* ToString(const String* format) const;
    String* ToString() const { return ToString(nullptr); }
    ArrayOf<uint8_t>* ToByteArray() const;       // the int fields little-endian, then the bytes
    bool operator==(const Guid& other) const;
};

static_assert(sizeof(Guid) == 16, "a Guid is 16 bytes");

// Reads any of the four text forms, hex digits in either case; Parse raises FormatException.
Guid GuidParse(const String* text);
bool GuidTryParse(const String* text, Guid& outValue);

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Guid)
