// Quaternionf: conversions to and from matrices and Euler angles, slerp, from-to and look rotations.
#include "core/Quaternion.h"

#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
// Converts rotations between quaternion, matrix and Euler form, with matrices acting on column
// vectors. Euler extraction from a quaternion goes through a 3x3 matrix, and a look rotation is
// built as a matrix before it becomes a quaternion. Inputs are taken as unit quaternions or pure
// rotation matrices and are not checked for it. Angles are in radians throughout.
constexpr float kQuaternionTwoPi = 6.2831855f;

// One wrapping step: angles end up in [-0.0001, 2 pi - 0.0001).
float QuaternionWrapEulerAngle(float angle)
{
    // One step is enough because asin and atan2 return values within [-pi, pi]: -1.5707964 becomes
    // 4.712389. The small tolerance keeps rounding noise just below zero from jumping to almost a
    // full turn.
    if (angle < -0.0001f)
        return angle + kQuaternionTwoPi;
    if (angle > 6.2830853f)
        return angle - kQuaternionTwoPi;
    return angle;
}

// Rotation matrix of q as R(row, column), shared by the 3x3 and 4x4 forms.
template <class SetElement>
void QuaternionFillRotation(const Quaternionf& q, SetElement set)
{
    // The doubled products assume a unit q; another length would add scale. For a quarter turn
    // about z, z = w = 0.7071, so zz and wz are both 1, giving R(0,0) = 0, R(1,0) = 1 and R(0,1) =
    // -1.
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    set(0, 0, 1.0f - (yy + zz));
    set(1, 0, xy + wz);
    set(2, 0, xz - wy);
    set(0, 1, xy - wz);
    set(1, 1, 1.0f - (xx + zz));
    set(2, 1, yz + wx);
    set(0, 2, xz + wy);
    set(1, 2, yz - wx);
    set(2, 2, 1.0f - (xx + yy));
}
}

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    QuaternionFillRotation(q, [&](int r, int c, float v) { out.Get(r, c) = v; });
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    QuaternionFillRotation(q, [&](int r, int c, float v) { out.Get(r, c) = v; });
    // The last row and column are those of the identity, so the result carries no translation.
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(0, 3) = out.Get(1, 3) = out.Get(2, 3) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out)
{
    // For a rotation the trace equals 4w² - 1, so a positive trace means w is large enough to
    // divide by. The identity has trace 3: s is 2, w is 1, and x, y and z come out 0.
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        float s = std::sqrt(trace + 1.0f);
        out.w = 0.5f * s;
        s = 0.5f / s;
        out.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        out.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        out.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // Otherwise the largest diagonal element picks the component to solve first, which keeps
        // the divisor away from zero. A half turn about x has diagonal (1, -1, -1): i is 0, s is
        // 2, so x is 1 and w is 0. The table keeps i, j, k in cyclic order, which the signs in w
        // rely on.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        out[i] = 0.5f * s;
        s = 0.5f / s;
        out.w = (m.Get(k, j) - m.Get(j, k)) * s;
        out[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        out[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    out = Normalize(out);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    const float hx = euler.x * 0.5f, hy = euler.y * 0.5f, hz = euler.z * 0.5f;
    const Quaternionf qx(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
    const Quaternionf qy(0.0f, std::sin(hy), 0.0f, std::cos(hy));
    const Quaternionf qz(0.0f, 0.0f, std::sin(hz), std::cos(hz));
    // The rightmost factor applies first: z, then x, then y, the order MatrixToEuler undoes.
    return (qy * qx) * qz;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& outEuler)
{
    // Element (1, 2) is -sin(x). Near a pole y and z turn about the same axis, so z is set to 0
    // and y takes the whole turn. The 0.999 limit snaps x to the pole within about 2.6 degrees of
    // it.
    if (m.Get(1, 2) >= 0.999f)
    {
        outEuler = {4.712389f, QuaternionWrapEulerAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0))), 0.0f};
        return false;
    }
    if (m.Get(1, 2) <= -0.999f)
    {
        outEuler = {1.5707964f, QuaternionWrapEulerAngle(std::atan2(m.Get(0, 1), m.Get(0, 0))), 0.0f};
        return false;
    }
    outEuler.x = QuaternionWrapEulerAngle(std::asin(-m.Get(1, 2)));
    outEuler.y = QuaternionWrapEulerAngle(std::atan2(m.Get(0, 2), m.Get(2, 2)));
    outEuler.z = QuaternionWrapEulerAngle(std::atan2(m.Get(1, 0), m.Get(1, 1)));
    return true;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler;
    MatrixToEuler(m, euler);
    return euler;
}

Quaternionf QuaternionSlerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float d = Dot(q1, q2);
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (d < 0.0f)
    {
        d = -d;
        q2 = q2 * -1.0f;
    }
    // Below 0.95 the sine is large enough to divide by. For d = 0.7071 and t = 0.5 both weights
    // are 0.3827 / 0.7071 = 0.541. Closer pairs use a normalized linear blend.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float sinAngle = std::sin(angle);
        return (q2 * std::sin(angle * t) + q1 * std::sin(angle * (1.0f - t))) / sinAngle;
    }
    return Normalize(q1 + (q2 - q1) * t);
}

float QuaternionAngle(const Quaternionf& q1, const Quaternionf& q2)
{
    // The absolute value treats q and -q as equal, and the cap stops a dot rounded above 1 from
    // making acos return NaN.
    return 2.0f * std::acos(std::min(std::fabs(Dot(q1, q2)), 1.0f));
}

void FromToRotation(const Vector3f& from, const Vector3f& to, float outRowMajor[9])
{
    float (*r)[3] = reinterpret_cast<float (*)[3]>(outRowMajor);
    const float e = Dot(from, to);
    if (static_cast<double>(e) > 0.999999)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[i][j] = i == j ? 1.0f : 0.0f;
        return;
    }
    if (static_cast<double>(e) < -0.999999)
    {
        // Opposite directions: a half turn about an axis perpendicular to from.
        const bool nearX = static_cast<double>(from.y * from.y + from.z * from.z) < 1e-6;
        // The helper axis must not be parallel to from, or the cross product would vanish and
        // could not be normalized.
        Vector3f u = Cross(from, nearX ? Vector3f(0.0f, 1.0f, 0.0f) : Vector3f(1.0f, 0.0f, 0.0f));
        u = Normalize(u);
        const Vector3f c = Cross(u, from);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[i][j] = c[i] * c[j] - from[i] * from[j] - u[i] * u[j];
        return;
    }
    const Vector3f v = Cross(from, to);
    // For unit inputs this equals 1 / (1 + e); the nearly parallel cases returned above because v
    // shrinks to zero there. Turning (1,0,0) to (0,1,0) gives e = 0, v = (0,0,1) and h = 1, so
    // r[0][1] is -1 and r[1][0] is 1.
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x;
    const float hvz = h * v.z;
    const float hvxy = hvx * v.y;
    const float hvxz = hvx * v.z;
    const float hvyz = hvz * v.y;
    r[0][0] = e + hvx * v.x;
    r[0][1] = hvxy - v.z;
    r[0][2] = hvxz + v.y;
    r[1][0] = hvxy + v.z;
    r[1][1] = e + h * v.y * v.y;
    r[1][2] = hvyz - v.x;
    r[2][0] = hvxz - v.y;
    r[2][1] = hvyz + v.x;
    r[2][2] = e + hvz * v.z;
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    const float forwardLength = Magnitude(forward);
    if (forwardLength < 1e-5f)
    {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = forward / forwardLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    // An up vector that is zero or parallel to forward leaves no sideways axis to build from.
    if (xLength < 1e-5f)
    {
        out.SetIdentity();
        return false;
    }
    x = x / xLength;
    const Vector3f y = Cross(z, x);
    // Written as a negated comparison so that NaN also fails. Unlike the two failures above, this
    // one leaves out unwritten.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 1e-6f))
        return false;
    for (int row = 0; row < 3; ++row)
    {
        out.Get(row, 0) = x[row];
        out.Get(row, 1) = y[row];
        out.Get(row, 2) = z[row];
    }
    return true;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    // The local matrix takes the identity written on failure, so it never reaches the caller's
    // quaternion.
    Matrix3x3f m;
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    MatrixToQuaternion(m, out);
    return true;
}
