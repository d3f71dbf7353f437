// PhysMath: the physics kit's own small math types (vector, quaternion, 3x3 matrix, 3x4 pose) and their few operations.
#pragma once

#include <cmath>
#include <cstddef>

namespace physkit
{
struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Unit quaternion (x, y, z, w); identity is (0, 0, 0, 1).
struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// Rotation matrix, row-major: m[row][column]; a vector v rotates to m v.
struct Mat33
{
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

// A rigid transform: a point p maps to M p + t (the 3x4 matrix [M | t]).
struct Pose
{
    Mat33 M;
    Vec3 t;
};

static_assert(sizeof(Vec3) == 12 && offsetof(Vec3, y) == 4 && offsetof(Vec3, z) == 8);
static_assert(sizeof(Quat) == 16 && offsetof(Quat, w) == 12);
static_assert(sizeof(Mat33) == 36);
static_assert(sizeof(Pose) == 48 && offsetof(Pose, t) == 36);

// Axis-aligned box given by its corners.
struct Bounds3
{
    Vec3 min;
    Vec3 max;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(Vec3 v) { return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z); }
inline bool IsFinite(Quat q) { return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w); }
bool IsFinite(const Mat33& m);
inline bool IsFinite(const Pose& p) { return IsFinite(p.M) && IsFinite(p.t); }

// A quaternion whose length is within 1e-3 of 1; a matrix whose rows are such an orthonormal set (a rotation).
bool IsUnit(Quat q);
bool IsRotation(const Mat33& m);

Vec3 Multiply(const Mat33& m, Vec3 v);
Vec3 MultiplyTransposed(const Mat33& m, Vec3 v);  // the inverse rotation
Mat33 Multiply(const Mat33& a, const Mat33& b);
Mat33 Transposed(const Mat33& m);
Mat33 MatrixFromQuat(Quat q);
Quat QuatFromMatrix(const Mat33& m);

inline Pose WithPosition(Pose pose, Vec3 position)
{
    pose.t = position;
    return pose;
}
inline Pose WithOrientation(Pose pose, const Mat33& orientation)
{
    pose.M = orientation;
    return pose;
}

Vec3 Transform(const Pose& pose, Vec3 point);
Pose Multiply(const Pose& a, const Pose& b);  // a after b
Pose Inverse(const Pose& pose);
} // namespace physkit
