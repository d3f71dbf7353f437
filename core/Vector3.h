// Vector3f: three floats (also packed in arrays), with the vector arithmetic and robust normalisation.
#pragma once

#include "core/SerializedValueTraits.h"

#include <cmath>
#include <cstddef>

// Does component-wise float arithmetic on three-component values and builds the geometric helpers
// on top of it. SqrMagnitude, Magnitude and Normalize rest on Dot, and Lerp on the member
// operators, so a change to those reaches the helpers too. The byte layout is part of the
// contract: indexing, the asserts and the serialization field table rely on x, y and z being
// consecutive floats.
struct Vector3f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // i must be 0, 1 or 2; it is not range-checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Vector3f operator+(const Vector3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3f operator-(const Vector3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3f operator-() const { return {-x, -y, -z}; }
    constexpr Vector3f operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3f operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3f& operator+=(const Vector3f& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3f& operator-=(const Vector3f& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Exact comparison without tolerance: -0 equals 0, and a vector holding NaN is unequal even to
    // itself.
    constexpr bool operator==(const Vector3f& o) const { return x == o.x && y == o.y && z == o.z; }
};

static_assert(sizeof(Vector3f) == 12);
static_assert(offsetof(Vector3f, x) == 0 && offsetof(Vector3f, y) == 4 && offsetof(Vector3f, z) == 8);

template <>
struct SerializedValueTraits<Vector3f>
{
    static constexpr const char* kTypeName = "Vector3f";
    static constexpr int32_t kNodeVersion = 1;
    static constexpr uint32_t kNodeMetaFlags = 0;
    // The last two numbers of an entry restate the asserted offset and size: 8 and 4 for z.
    static constexpr SerializedFieldDesc kFields[] = {
        {"x", "float", 0, 0, 4}, {"y", "float", 0, 4, 4}, {"z", "float", 0, 8, 4}};
};

inline constexpr float Dot(const Vector3f& a, const Vector3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    // The order of terms fixes the sign: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1), and swapping a and
    // b negates it.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr float SqrMagnitude(const Vector3f& v) { return Dot(v, v); }
inline float Magnitude(const Vector3f& v) { return std::sqrt(Dot(v, v)); }
// v needs a length above zero: a zero vector divides 0 by 0 and yields NaN, where NormalizeRobust
// returns a fallback.
inline Vector3f Normalize(const Vector3f& v) { return v / Magnitude(v); }
inline constexpr Vector3f Scale(const Vector3f& a, const Vector3f& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vector3f Abs(const Vector3f& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline Vector3f MinVector(const Vector3f& a, const Vector3f& b)
{
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
inline Vector3f MaxVector(const Vector3f& a, const Vector3f& b)
{
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}
// t is not clamped: between 2 and 6, t = 0.25 gives 3 and t = 1.5 extrapolates to 8.
inline constexpr Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t) { return a + (b - a) * t; }

// Unit vector of v without overflow for huge components; a (near) zero vector gives (0, 1, 0) and 0.
Vector3f NormalizeRobust(const Vector3f& v, float& outInverseLength);

// normal becomes unit length, tangent unit length and perpendicular to it.
void OrthoNormalize(Vector3f& inOutNormal, Vector3f& inOutTangent);
// A unit vector perpendicular to the unit vector n.
Vector3f OrthoNormalVector(const Vector3f& n);
