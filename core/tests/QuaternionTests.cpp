// Tests of quaternion conversions, Euler angles, slerp and the from-to and look rotations.
#include "core/Matrix3x3.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kPi = 3.14159265f;

// Relies on a new Matrix3x3f being the identity, since only the four elements of the turning plane
// are written. The indices cycle: axis 1 gives a = 2 and b = 0, so -s lands at (2, 0) and s at (0,
// 2), the usual signs of a y rotation.
Matrix3x3f RotationAbout(int axis, float angle)
{
    Matrix3x3f m;
    const float c = std::cos(angle), s = std::sin(angle);
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m.Get(a, a) = c;
    m.Get(a, b) = -s;
    m.Get(b, a) = s;
    m.Get(b, b) = c;
    return m;
}

void ExpectNear(const Matrix3x3f& actual, const Matrix3x3f& expected, float epsilon)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(actual.m_Data[i], expected.m_Data[i], epsilon) << i;
}

// Compares component by component, so q and -q do not match although they are the same rotation. A
// caller whose sign is undetermined must align it first.
void ExpectNear(const Quaternionf& actual, const Quaternionf& expected, float epsilon)
{
    EXPECT_NEAR(actual.x, expected.x, epsilon);
    EXPECT_NEAR(actual.y, expected.y, epsilon);
    EXPECT_NEAR(actual.z, expected.z, epsilon);
    EXPECT_NEAR(actual.w, expected.w, epsilon);
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float epsilon)
{
    EXPECT_NEAR(actual.x, expected.x, epsilon);
    EXPECT_NEAR(actual.y, expected.y, epsilon);
    EXPECT_NEAR(actual.z, expected.z, epsilon);
}
}

TEST(Quaternion, EulerOrderIsYThenXThenZ)
{
    ExpectNear(EulerToQuaternion({0, kPi / 2, 0}), {0, std::sin(kPi / 4), 0, std::cos(kPi / 4)}, 1e-7f);

    const Vector3f euler(0.3f, -1.2f, 2.1f);
    // The reference is multiplied up from three single-axis matrices. All three angles differ and
    // none is zero, so a swapped order would give another matrix.
    Matrix3x3f expected = RotationAbout(1, euler.y);
    expected.MultiplyInPlace(RotationAbout(0, euler.x));
    expected.MultiplyInPlace(RotationAbout(2, euler.z));
    Matrix3x3f actual;
    QuaternionToMatrix3x3(EulerToQuaternion(euler), actual);
    ExpectNear(actual, expected, 1e-6f);

    Matrix4x4f m4;
    QuaternionToMatrix4x4(EulerToQuaternion(euler), m4);
    // Elements 15 and 12 lie outside the 3x3 rotation part, so they are compared exactly.
    EXPECT_EQ(m4[15], 1.0f);
    EXPECT_EQ(m4[12], 0.0f);
    // An off-diagonal element shows a transposed result, which the diagonal could not.
    EXPECT_FLOAT_EQ(m4.Get(1, 2), actual.Get(1, 2));
}

TEST(Quaternion, EulerRoundTrips)
{
    // (x, y, z) and (pi - x, y + pi, z + pi) are the same rotation, so a triple comes back
    // unchanged only if x stays within a quarter turn of zero. 5.5 qualifies, being about -0.78
    // after wrapping.
    const Vector3f cases[] = {{0.3f, 0.5f, 0.7f}, {1.0f, 4.0f, 6.0f}, {5.5f, 2.0f, 0.1f}, {0.0f, 3.0f, 0.0f}};
    for (const Vector3f& euler : cases)
    {
        SCOPED_TRACE(testing::Message() << euler.x << " " << euler.y << " " << euler.z);
        ExpectNear(QuaternionToEuler(EulerToQuaternion(euler)), euler, 2e-5f);
    }
    EXPECT_EQ(QuaternionToEuler(Quaternionf::Identity()), Vector3f(0, 0, 0));
    // -0.5 about z wraps into [0, 2 pi).
    ExpectNear(QuaternionToEuler(EulerToQuaternion({0, 0, -0.5f})), {0, 0, 6.2831855f - 0.5f}, 1e-6f);
}

TEST(Quaternion, MatrixToEulerAtTheGimbalPoles)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(EulerToQuaternion({-kPi / 2, 0, 0}), m);
    Vector3f euler;
    // With x at a quarter turn, y and z turn about the same axis and cannot be told apart. The
    // false result reports that, yet the angles are still written, with z set to 0. Here -pi/2
    // wraps to 3 pi/2, 4.712389.
    EXPECT_FALSE(MatrixToEuler(m, euler));
    EXPECT_EQ(euler, Vector3f(4.712389f, 0, 0));

    QuaternionToMatrix3x3(EulerToQuaternion({kPi / 2, 0.5f, 0}), m);
    EXPECT_FALSE(MatrixToEuler(m, euler));
    EXPECT_EQ(euler.x, 1.5707964f);
    EXPECT_EQ(euler.z, 0.0f);
}

TEST(Quaternion, MatrixToQuaternionTakesTheLargestDiagonalOnNegativeTrace)
{
    Matrix3x3f halfTurnX;
    // Diagonal (1, -1, -1) is a half turn about x with trace -1. There w is 0, so the other
    // components cannot be found by dividing by it.
    halfTurnX.SetScale({1, -1, -1});
    Quaternionf q;
    MatrixToQuaternion(halfTurnX, q);
    EXPECT_EQ(q, Quaternionf(1, 0, 0, 0));

    // y dominates here. With w squared = 0.04 / 0.63 the trace is 4 * 0.063 - 1, about -0.75, so
    // this is negative as well.
    const Quaternionf original = Normalize(Quaternionf(0.1f, -0.7f, 0.3f, 0.2f));
    Matrix3x3f m;
    QuaternionToMatrix3x3(original, m);
    MatrixToQuaternion(m, q);
    // The matrix is the same for q and -q, so the sign that comes back is aligned before
    // comparing.
    if (q.w * original.w < 0.0f)
        q = q * -1.0f;
    ExpectNear(q, original, 1e-6f);
}

TEST(Quaternion, SlerpTakesTheShortArc)
{
    const Quaternionf q = EulerToQuaternion({0.2f, 0.4f, 0.6f});
    // q and -q are one rotation, so the short arc between them has no length and its midpoint is
    // q.
    ExpectNear(QuaternionSlerp(q, q * -1.0f, 0.5f), q, 1e-6f);
    const Quaternionf quarterY = EulerToQuaternion({0, kPi / 2, 0});
    ExpectNear(QuaternionSlerp(Quaternionf::Identity(), quarterY, 0.5f), EulerToQuaternion({0, kPi / 4, 0}), 1e-6f);
    EXPECT_NEAR(QuaternionAngle(q, q * -1.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(QuaternionAngle(Quaternionf::Identity(), quarterY), kPi / 2, 1e-6f);
}

TEST(Quaternion, FromToRotation)
{
    struct Case
    {
        // Both are unit vectors. The first two cases are opposite and the last is equal, so their
        // cross product is zero and gives no axis.
        Vector3f from, to;
    } cases[] = {
        {{1, 0, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, 0, -1}}, {{1, 0, 0}, {0, 1, 0}}, {{0.6f, 0, 0.8f}, {0, 0.8f, 0.6f}},
        {{0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        ExpectNear(m.MultiplyVector3(c.from), c.to, 1e-6f);
    }
    // Opposite x: crossed with the y axis, a half turn about y.
    float rows[9];
    // Many half turns map x to -x, so the loop above cannot tell which was chosen. The exact
    // elements here can.
    FromToRotation({1, 0, 0}, {-1, 0, 0}, rows);
    const float halfTurnY[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rows[i], halfTurnY[i]) << i;
    // Opposite z gets a half turn about x: x is kept while y and z change sign.
    FromToRotation({0, 0, 1}, {0, 0, -1}, rows);
    const float halfTurnX[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rows[i], halfTurnX[i]) << i;
}

TEST(Quaternion, LookRotation)
{
    Matrix3x3f m;
    // The scale of 2 is a marker: the identity found afterwards must have been written by the
    // failing call.
    m.SetScale({2, 2, 2});
    EXPECT_FALSE(LookRotationToMatrix({0, 1, 0}, {0, 1, 0}, m));
    ExpectNear(m, Matrix3x3f(), 0.0f);
    m.SetScale({2, 2, 2});
    EXPECT_FALSE(LookRotationToMatrix({0, 0, 0}, {0, 1, 0}, m));
    ExpectNear(m, Matrix3x3f(), 0.0f);

    // Unlike the matrix form, the quaternion form leaves its output alone on failure, so the nines
    // must survive.
    Quaternionf q(9, 9, 9, 9);
    EXPECT_FALSE(LookRotationToQuaternion({0, 0, 0}, {0, 1, 0}, q));
    EXPECT_EQ(q, Quaternionf(9, 9, 9, 9));
    ASSERT_TRUE(LookRotationToQuaternion({1, 0, 0}, {0, 1, 0}, q));
    ExpectNear(q, EulerToQuaternion({0, kPi / 2, 0}), 1e-6f);
}

TEST(Vector3, OrthoNormalize)
{
    // A zero normal has no direction and becomes the x axis. The tangent is then parallel to it
    // and is replaced by a perpendicular one, y.
    Vector3f normal(0, 0, 0), tangent(1, 0, 0);
    OrthoNormalize(normal, tangent);
    EXPECT_EQ(normal, Vector3f(1, 0, 0));
    EXPECT_EQ(tangent, Vector3f(0, 1, 0));

    normal = {0, 0, 3};
    // Removing the part along the normalized normal (0, 0, 1) from (1, 0, 1) leaves (1, 0, 0).
    tangent = {1, 0, 1};
    OrthoNormalize(normal, tangent);
    EXPECT_EQ(normal, Vector3f(0, 0, 1));
    EXPECT_EQ(tangent, Vector3f(1, 0, 0));

    EXPECT_EQ(OrthoNormalVector({0, 0, 1}), Vector3f(0, -1, 0));
}
