// Vector2f: two floats, laid out as the script side's Vector2.
#pragma once

#include "core/SerializedValueTraits.h"

#include <cstddef>

// Holds two floats with componentwise arithmetic and describes its fields to the serialisation
// traits, so members, layout asserts and field table have to change together.
struct Vector2f
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    constexpr Vector2f operator+(const Vector2f& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2f operator-(const Vector2f& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2f operator*(float s) const { return {x * s, y * s}; }
    // Exact comparison without tolerance: 0 equals -0, and a vector holding a NaN is not equal
    // even to itself.
    constexpr bool operator==(const Vector2f& o) const { return x == o.x && y == o.y; }
};

// A member added or moved fails the build here.
static_assert(sizeof(Vector2f) == 8);
static_assert(offsetof(Vector2f, x) == 0 && offsetof(Vector2f, y) == 4);

template <>
struct SerializedValueTraits<Vector2f>
{
    static constexpr const char* kTypeName = "Vector2f";
    static constexpr int32_t kNodeVersion = 1;
    static constexpr uint32_t kNodeMetaFlags = 0;
    static constexpr SerializedFieldDesc kFields[] = {{"x", "float", 0, 0, 4}, {"y", "float", 0, 4, 4}};
};
