// PhysMath: the kit's small math operations.
#include "kits/physics/PhysMath.h"

namespace physkit
{
// Validates rotations, converts them between matrix and quaternion, and composes rigid transforms,
// all without shared state. The conversions and the pose inverse rely on properties that IsUnit
// and IsRotation test, but do not test them themselves, so callers must pass proper rotations.
// Poses are built from the matrix operations.
bool IsFinite(const Mat33& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!IsFinite(v))
                return false;
    return true;
}

bool IsUnit(Quat q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // The squared length drifts twice as fast as the length, hence the doubled tolerance: length
    // 1.0009 gives about 1.0018 and passes, 1.0011 gives about 1.0022 and fails.
    return IsFinite(q) && std::fabs(lengthSquared - 1.0f) < 2e-3f;
}

bool IsRotation(const Mat33& m)
{
    if (!IsFinite(m))
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const float dot = m.m[i][0] * m.m[j][0] + m.m[i][1] * m.m[j][1] + m.m[i][2] * m.m[j][2];
            if (std::fabs(dot - (i == j ? 1.0f : 0.0f)) > 2e-3f)
                return false;
        }
    // A mirror is no rotation.
    const Vec3 r0{m.m[0][0], m.m[0][1], m.m[0][2]};
    const Vec3 r1{m.m[1][0], m.m[1][1], m.m[1][2]};
    const Vec3 r2{m.m[2][0], m.m[2][1], m.m[2][2]};
    // This triple product is the determinant, near +1 or -1 once the rows are orthonormal; diag(1,
    // 1, -1) gives -1 and is refused.
    return Dot(Cross(r0, r1), r2) > 0.0f;
}

Vec3 Multiply(const Mat33& m, Vec3 v)
{
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

Vec3 MultiplyTransposed(const Mat33& m, Vec3 v)
{
    return {m.m[0][0] * v.x + m.m[1][0] * v.y + m.m[2][0] * v.z, m.m[0][1] * v.x + m.m[1][1] * v.y + m.m[2][1] * v.z,
            m.m[0][2] * v.x + m.m[1][2] * v.y + m.m[2][2] * v.z};
}

Mat33 Multiply(const Mat33& a, const Mat33& b)
{
    Mat33 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

Mat33 Transposed(const Mat33& m)
{
    Mat33 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m.m[j][i];
    return r;
}

// The factors of 2 assume unit length. A quarter turn about z, (0, 0, 0.7071, 0.7071), gives
// m[1][0] = 1 and m[0][1] = -1, so x turns into y.
Mat33 MatrixFromQuat(Quat q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat33 r;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - w * z);
    r.m[0][2] = 2 * (x * z + w * y);
    r.m[1][0] = 2 * (x * y + w * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - w * x);
    r.m[2][0] = 2 * (x * z - w * y);
    r.m[2][1] = 2 * (y * z + w * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

// Each branch takes the root for a component of magnitude at least one half, making s four times
// that component and, for a rotation, at least 2, so the divisions stay well conditioned.
Quat QuatFromMatrix(const Mat33& m)
{
    Quat q;
    const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m.m[2][1] - m.m[1][2]) / s;
        q.y = (m.m[0][2] - m.m[2][0]) / s;
        q.z = (m.m[1][0] - m.m[0][1]) / s;
    }
    else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2])
    {
        // A half turn about x, diag(1, -1, -1), has trace -1 and lands here: s = 4, x = 1 and w =
        // 0.
        const float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2.0f;
        q.w = (m.m[2][1] - m.m[1][2]) / s;
        q.x = 0.25f * s;
        q.y = (m.m[0][1] + m.m[1][0]) / s;
        q.z = (m.m[0][2] + m.m[2][0]) / s;
    }
    else if (m.m[1][1] > m.m[2][2])
    {
        const float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2.0f;
        q.w = (m.m[0][2] - m.m[2][0]) / s;
        q.x = (m.m[0][1] + m.m[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (m.m[1][2] + m.m[2][1]) / s;
    }
    else
    {
        const float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2.0f;
        q.w = (m.m[1][0] - m.m[0][1]) / s;
        q.x = (m.m[0][2] + m.m[2][0]) / s;
        q.y = (m.m[1][2] + m.m[2][1]) / s;
        q.z = 0.25f * s;
    }
    return q;
}

Vec3 Transform(const Pose& pose, Vec3 point)
{
    return Multiply(pose.M, point) + pose.t;
}

Pose Multiply(const Pose& a, const Pose& b)
{
    // b acts first, so its translation is carried through a's rotation and then shifted by a's.
    return {Multiply(a.M, b.M), Transform(a, b.t)};
}

Pose Inverse(const Pose& pose)
{
    // The transpose undoes M only because its rows are orthonormal; a scaled matrix would give a
    // wrong inverse.
    const Mat33 inverse = Transposed(pose.M);
    return {inverse, -Multiply(inverse, pose.t)};
}
} // namespace physkit
