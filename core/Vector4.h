// Vector4f: four floats, laid out as the script side's Vector4.
#pragma once

#include "core/SerializedValueTraits.h"

#include <cstddef>

// Holds four floats with exact equality and describes their layout for serialization. The asserts
// and the field table state the same offsets, 0, 4, 8 and 12, so a reordered or resized member
// must be changed in both.
struct Vector4f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    constexpr bool operator==(const Vector4f& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

static_assert(sizeof(Vector4f) == 16);
static_assert(offsetof(Vector4f, x) == 0 && offsetof(Vector4f, y) == 4 && offsetof(Vector4f, z) == 8 &&
              offsetof(Vector4f, w) == 12);

template <>
struct SerializedValueTraits<Vector4f>
{
    static constexpr const char* kTypeName = "Vector4f";
    static constexpr int32_t kNodeVersion = 1;
    static constexpr uint32_t kNodeMetaFlags = 0;
    // Entries follow memory order; w ends at byte 12 + 4 = 16, the asserted struct size.
    static constexpr SerializedFieldDesc kFields[] = {
        {"x", "float", 0, 0, 4}, {"y", "float", 0, 4, 4}, {"z", "float", 0, 8, 4}, {"w", "float", 0, 12, 4}};
};
