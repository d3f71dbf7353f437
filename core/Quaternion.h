// Quaternionf: unit rotations, their matrices and Euler angles, interpolation and look and from-to rotations.
#pragma once

#include "core/SerializedValueTraits.h"
#include "core/Vector3.h"

#include <cstddef>

struct Matrix3x3f;
struct Matrix4x4f;

// w is the scalar part; identity is (0, 0, 0, 1).
struct Quaternionf
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternionf Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    constexpr Quaternionf operator+(const Quaternionf& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Quaternionf operator-(const Quaternionf& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Quaternionf operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Quaternionf operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr bool operator==(const Quaternionf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

static_assert(sizeof(Quaternionf) == 16);
static_assert(offsetof(Quaternionf, x) == 0 && offsetof(Quaternionf, y) == 4 && offsetof(Quaternionf, z) == 8 &&
              offsetof(Quaternionf, w) == 12);

template <>
struct SerializedValueTraits<Quaternionf>
{
    static constexpr const char* kTypeName = "Quaternionf";
    static constexpr int32_t kNodeVersion = 1;
    static constexpr uint32_t kNodeMetaFlags = 0;
    static constexpr SerializedFieldDesc kFields[] = {
        {"x", "float", 0, 0, 4}, {"y", "float", 0, 4, 4}, {"z", "float", 0, 8, 4}, {"w", "float", 0, 12, 4}};
};

// Hamilton product; rotating by a * b applies b first.
inline constexpr Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
inline constexpr float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline constexpr Quaternionf Conjugate(const Quaternionf& q) { return {-q.x, -q.y, -q.z, q.w}; }
inline float Magnitude(const Quaternionf& q) { return std::sqrt(Dot(q, q)); }
inline Quaternionf Normalize(const Quaternionf& q) { return q / Magnitude(q); }

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out);

// Euler angles (x, y, z) in radians stand for Ry(y) * Rx(x) * Rz(z).
Quaternionf EulerToQuaternion(const Vector3f& euler);
// False at the two gimbal poles; the angles are written either way, each in [-0.0001, 2 pi - 0.0001).
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& outEuler);
Vector3f QuaternionToEuler(const Quaternionf& q);

Quaternionf QuaternionSlerp(const Quaternionf& q1, const Quaternionf& q2, float t);
float QuaternionAngle(const Quaternionf& q1, const Quaternionf& q2);

// from and to are unit length; out is the 3x3 rotation row by row.
void FromToRotation(const Vector3f& from, const Vector3f& to, float outRowMajor[9]);
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
// On failure out is left untouched.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out);
