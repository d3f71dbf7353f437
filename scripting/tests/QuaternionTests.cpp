// Tests of the script Quaternion: its script arithmetic, the Euler conversions and the inverse it reaches through
// the math bindings, the loose inequality, exact comparison, hash and text form.
#include "scripting/script/Quaternion.h"

#include "scripting/script/MathValueTypes.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TavixEngine::Quaternion;
using TavixEngine::Vector3;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kHalfRoot = 0.70710677f;  // sin and cos of 45 degrees

using QuaternionTest = ScriptManagerTest;

TEST_F(QuaternionTest, ArithmeticGivesItsExactSinglePrecisionResults)
{
    const Quaternion i{1, 0, 0, 0}, j{0, 1, 0, 0}, k{0, 0, 1, 0};
    const Quaternion quarterAboutY{0, kHalfRoot, 0, kHalfRoot};
    const MathValueCase cases[] = {
        {"GetIdentity", [] { return Values(Quaternion::GetIdentity()); }, {0, 0, 0, 1}},
        {"Construct", [] { Quaternion q; q.Construct(1, 2, 3, 4); return Values(q); }, {1, 2, 3, 4}},
        // ((a.x*b.x + a.y*b.y) + a.z*b.z) + a.w*b.w is 538.209961; other groupings give 538.210022.
        {"DotProduct sums left to right",
         [] { return Values(Quaternion::DotProduct({1.1f, 4, 11, 20}, {1.1f, 4, 11, 20})); }, {538.209961f}},
        {"Multiply i * j is k", [=] { return Values(Quaternion::Multiply(i, j)); }, {0, 0, 1, 0}},
        {"Multiply j * i is -k", [=] { return Values(Quaternion::Multiply(j, i)); }, {0, 0, -1, 0}},
        {"Multiply k * k is -1", [=] { return Values(Quaternion::Multiply(k, k)); }, {0, 0, 0, -1}},
        {"Multiply by the identity", [] { return Values(Quaternion::Multiply({0, 0, 0, 1}, {1, 2, 3, 4})); },
         {1, 2, 3, 4}},
        {"Multiply of two general rotations",
         [] { return Values(Quaternion::Multiply({1, 2, 3, 4}, {5, 6, 7, 8})); }, {24, 48, 48, -6}},
        // 2 * 0.70710677^2 rounds to 0.99999994, so x keeps 6e-8 and z is -0.99999994.
        {"RotateVector (1,0,0) a quarter turn about Y",
         [=] { return Values(Quaternion::RotateVector(quarterAboutY, {1, 0, 0})); },
         {5.96046448e-08f, 0, -0.99999994f}},
        {"RotateVector (0,0,1) a quarter turn about Y",
         [=] { return Values(Quaternion::RotateVector(quarterAboutY, {0, 0, 1})); },
         {0.99999994f, 0, 5.96046448e-08f}},
        {"RotateVector by the identity", [] { return Values(Quaternion::RotateVector({0, 0, 0, 1}, {1, -2, 3})); },
         {1, -2, 3}},
        // The conjugate: no division by the squared length, and the signs of zeros flip.
        {"Inverse of (0,0,0,2)", [] { return Values(Quaternion::Inverse({0, 0, 0, 2})); }, {-0.0, -0.0, -0.0, 2}},
        {"Inverse of (1,-2,3,4)", [] { return Values(Quaternion::Inverse({1, -2, 3, 4})); }, {-1, 2, -3, 4}},
        {"Inverse keeps a NaN", [] { return Values(Quaternion::Inverse({kNaN, 0, 0, 1})); }, {kNaN, -0.0, -0.0, 1}},
        {"NotEqual of q and -q (dot -1)",
         [=] { return Values(Quaternion::NotEqual(quarterAboutY, {-0.0f, -kHalfRoot, -0.0f, -kHalfRoot})); }, {1}},
        {"NotEqual of q and itself", [=] { return Values(Quaternion::NotEqual(quarterAboutY, quarterAboutY)); }, {0}},
        {"NotEqual at a dot of exactly 0.999999",
         [] { return Values(Quaternion::NotEqual({0, 0, 0, 1}, {0, 0, 0, 0.999999f})); }, {1}},
        {"NotEqual one float step above 0.999999",
         [] { return Values(Quaternion::NotEqual({0, 0, 0, 1}, {0, 0, 0, 0.999999046f})); }, {0}},
        {"NotEqual with a NaN dot product", [] { return Values(Quaternion::NotEqual({kNaN, 0, 0, 1}, {0, 0, 0, 1})); },
         {0}},
        // h(x) ^ (h(y) << 2) ^ (h(z) >> 2) ^ (h(w) >> 1), the same as Vector4's.
        {"Hash of the identity", [] { return Values(Quaternion{0, 0, 0, 1}.Hash()); }, {532676608}},
        {"Hash of (1,0,0,0)", [] { return Values(Quaternion{1, 0, 0, 0}.Hash()); }, {1065353216}},
        {"Hash of (0,1,0,0)", [] { return Values(Quaternion{0, 1, 0, 0}.Hash()); }, {-33554432}},
        {"Hash of -0 is that of 0", [] { return Values(Quaternion{-0.0f, 0, 0, 1}.Hash()); }, {532676608}},
    };
    ExpectMathValueCases(cases);
}

TEST_F(QuaternionTest, EulerConversionsThroughTheEngine)
{
    // Results that are exact whatever the C library: poles, zero angles and the length rule. x of a rotation with
    // m12 = 0 is asin(-0), which is -0.
    const MathValueCase exact[] = {
        {"GetEulerAngles of the identity", [] { return Values(Quaternion{0, 0, 0, 1}.GetEulerAngles()); },
         {-0.0, 0, 0}},
        {"GetEulerAngles of (0,0,0,0) uses the identity", [] { return Values(Quaternion{}.GetEulerAngles()); },
         {-0.0, 0, 0}},
        {"GetEulerAngles below the length 1e-5 uses the identity",
         [] { return Values(Quaternion{1e-6f, 0, 0, 0}.GetEulerAngles()); }, {-0.0, 0, 0}},
        {"GetEulerAngles of a longer rotation normalises it",
         [] { return Values(Quaternion{0, 0, 0, 2}.GetEulerAngles()); }, {-0.0, 0, 0}},
        // |m12| = sin(89 degrees) = 0.99985 is past the pole threshold 0.999: read as the pole.
        {"GetEulerAngles of 89 degrees about X reads as the pole",
         [] { return Values(Quaternion::EulerFromDegrees(89, 0, 0).GetEulerAngles()); }, {90, 0, 0}},
        // m12 = -1: the pole looking down, x = 1.5707964 radians.
        {"GetEulerAngles of 90 degrees about X",
         [] { return Values(Quaternion{kHalfRoot, 0, 0, kHalfRoot}.GetEulerAngles()); },
         {90, 0, 0}},
        // m12 = 1: the other pole, x = 4.712389 radians.
        {"GetEulerAngles of -90 degrees about X",
         [] { return Values(Quaternion{-kHalfRoot, 0, 0, kHalfRoot}.GetEulerAngles()); }, {270, 0, 0}},
        {"Internal_ToEulerRad of 90 degrees about X",
         [] { return Values(Quaternion::Internal_ToEulerRad({kHalfRoot, 0, 0, kHalfRoot})); }, {1.5707964f, 0, 0}},
        {"EulerFromDegrees of zero", [] { return Values(Quaternion::EulerFromDegrees(0, 0, 0)); }, {0, 0, 0, 1}},
    };
    ExpectMathValueCases(exact);

    // Through sin, cos, asin and atan2: within one float step.
    const MathValueCase throughLibm[] = {
        {"EulerFromDegrees(0,90,0)", [] { return Values(Quaternion::EulerFromDegrees(0, 90, 0)); },
         {0, kHalfRoot, 0, kHalfRoot}},
        {"EulerFromVector((0,90,0))", [] { return Values(Quaternion::EulerFromVector({0, 90, 0})); },
         {0, kHalfRoot, 0, kHalfRoot}},
        // z first, then x, then y about the fixed axes: qy * qx * qz.
        {"EulerFromDegrees(90,0,90)", [] { return Values(Quaternion::EulerFromDegrees(90, 0, 90)); },
         {0.49999997f, -0.49999997f, 0.49999997f, 0.49999997f}},
        {"Internal_FromEulerRad((0,0,pi))",
         [] { return Values(Quaternion::Internal_FromEulerRad({0, 0, 3.1415927f})); },
         {0, 0, 1, -4.37113883e-08f}},
        // Angles come out in [0, 360): -30 about Z reads 330.
        {"GetEulerAngles of -30 degrees about Z",
         [] { return Values(Quaternion{0, 0, -0.25881904f, 0.96592583f}.GetEulerAngles()); }, {0, 0, 330}},
        // A length of 2e-5 is above the threshold: (1,0,0,0) is a half turn about X, read as y = z = 180.
        {"GetEulerAngles just above the length threshold",
         [] { return Values(Quaternion{2e-5f, 0, 0, 0}.GetEulerAngles()); }, {-0.0, 180, 180}},
    };
    ExpectMathValueCasesWithin(throughLibm, 1);

    // Both conversions use the same convention: angles come back, in [0, 360).
    const Vector3 anglesIn[] = {{20, 30, 40}, {350, 10, 200}, {0, 270, 45}, {80, 0, 0}};
    for (const Vector3& angles : anglesIn)
    {
        SCOPED_TRACE(testing::Message() << angles.x << ", " << angles.y << ", " << angles.z);
        const Vector3 back = Quaternion::EulerFromVector(angles).GetEulerAngles();
        EXPECT_NEAR(back.x, angles.x, 1e-3);
        EXPECT_NEAR(back.y, angles.y, 1e-3);
        EXPECT_NEAR(back.z, angles.z, 1e-3);
    }
}

TEST_F(QuaternionTest, ExactComparisonAndTheClassLibrarysOperations)
{
    const Quaternion q{1, kNaN, 0, -0.0f};
    EXPECT_TRUE(q.EqualsObject(ravlex::BoxValue(Quaternion{1, kNaN, -0.0f, 0})));
    EXPECT_FALSE(q.EqualsObject(ravlex::BoxValue(Quaternion{1, kNaN, 0, 1})));
    EXPECT_FALSE(q.EqualsObject(ravlex::BoxValue(TavixEngine::Vector4{1, kNaN, 0, 0})));
    EXPECT_FALSE(q.EqualsObject(nullptr));
    EXPECT_TRUE(
        ravlex::ObjectEquals(ravlex::BoxValue(Quaternion{0, 0, 0, 1}), ravlex::BoxValue(Quaternion{0, 0, 0, 1})));
    EXPECT_EQ(ravlex::ObjectGetHashCode(ravlex::BoxValue(Quaternion{0, 0, 0, 1})), 532676608);
    EXPECT_EQ(ravlex::StringToUtf8(Quaternion{0, kHalfRoot, 0, kHalfRoot}.Format()), "(0.0, 0.7, 0.0, 0.7)");
}

} // namespace
