// MathValueConventions: the rules the script math value types share: the tolerance and normalisation constants,
// component equality and hash, the index error, and the text forms through StdStringUtil.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace ravlex {
struct Object;
struct String;
}

namespace TavixEngine::MathValue {

// Public, sealed and serializable: a value crosses the script boundary and lives in stored fields.
uint32_t TypeFlags();

// The tolerance operators compare the squared length of the difference against the square of 1e-5 in single
// precision (9.99999944e-11, one unit in the last place below the float nearest 1e-10).
inline constexpr float kNormalizeThreshold = 1e-5f;
inline constexpr float kEqualityTolerance = kNormalizeThreshold * kNormalizeThreshold;
static_assert(kEqualityTolerance == 9.99999944e-11f);

// True when the sum of squared differences is strictly below the tolerance; NaN makes both operators false.
inline bool WithinTolerance(float squaredDistance) { return squaredDistance < kEqualityTolerance; }
inline bool BeyondTolerance(float squaredDistance) { return squaredDistance >= kEqualityTolerance; }

// The class library's float equality: equal values (+0 equals -0), and NaN equals NaN.
bool ComponentEquals(float a, float b);
// The class library's float hash: the 32-bit pattern, with -0 hashed as +0 and every NaN alike, so values that
// ComponentEquals calls equal hash alike.
int32_t ComponentHash(float value);
// A hash shifted left in 32 bits (the bits shifted out are lost); shifts to the right are the arithmetic >>.
inline int32_t HashShiftLeft(int32_t hash, int bits)
{
    return static_cast<int32_t>(static_cast<uint32_t>(hash) << bits);
}

// The hash of a four-float value (Vector4, Quaternion): the components' hashes combined in the class library's way.
int32_t FourComponentHash(float x, float y, float z, float w);

// Raises the class library's IndexOutOfRangeException with the type's message.
[[noreturn]] void RaiseIndexError(const char* message);

// The components boxed as floats, in field order, formatted into the composite text.
ravlex::String* FormatComponents(const char* composite, std::initializer_list<float> components);
// Each component converted to text under the numeric format first, then the texts formatted into the composite.
ravlex::String* FormatComponentsWith(const char* composite, std::initializer_list<float> components,
                                     ravlex::String* numericFormat);
// Values already boxed or converted to text (a box's vectors, say), formatted into the composite.
ravlex::String* FormatObjects(const char* composite, std::initializer_list<ravlex::Object*> values);

// Shared by Vector4 and Quaternion.
inline constexpr const char* kFourComponentText = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";

} // namespace TavixEngine::MathValue
