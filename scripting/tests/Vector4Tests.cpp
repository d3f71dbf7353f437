// Tests of the script Vector4: exact single-precision results, the tolerance operators over four components, the
// hash, index errors and the text form it shares with Quaternion.
#include "scripting/script/Vector4.h"

#include "scripting/script/MathValueTypes.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TavixEngine::Vector4;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using Vector4Test = ScriptManagerTest;

// Many rows place the deciding value in w, because an operation that handled only x, y and z would
// still pass the others.
TEST_F(Vector4Test, OperationsGiveTheirExactSinglePrecisionResults)
{
    // Compared with zero, the difference is the other operand itself: four components of 4e-6 add
    // 1.6e-11 each, 6.4e-11 in all, which is below the tolerance.
    const Vector4 zero{};
    // The plain DotProduct row is 5 - 12 + 21 + 2 = 16. In the hash, w is shifted right by one bit
    // only: 0x3F800000 becomes 0x1FC00000, or 532676608, and for -1.0 the sign bit is copied down,
    // giving 0xDFC00000, or -541065216.
    const MathValueCase cases[] = {
        {"Equal with 9e-6 in w", [=] { return Values(Vector4::Equal(zero, {0, 0, 0, 9e-6f})); }, {1}},
        {"Equal with 1e-5 in w", [=] { return Values(Vector4::Equal(zero, {0, 0, 0, 1e-5f})); }, {0}},
        {"NotEqual with 1e-5 in w", [=] { return Values(Vector4::NotEqual(zero, {0, 0, 0, 1e-5f})); }, {1}},
        {"Equal sums four components: 4e-6 each is 6.4e-11",
         [=] { return Values(Vector4::Equal(zero, {4e-6f, 4e-6f, 4e-6f, 4e-6f})); }, {1}},
        {"Equal sums four components: 6e-6 each is 1.44e-10",
         [=] { return Values(Vector4::Equal(zero, {6e-6f, 6e-6f, 6e-6f, 6e-6f})); }, {0}},
        {"Equal with a NaN operand", [=] { return Values(Vector4::Equal(zero, {0, 0, 0, kNaN})); }, {0}},
        {"NotEqual with a NaN operand", [=] { return Values(Vector4::NotEqual({kNaN, 0, 0, 0}, zero)); }, {0}},
        // ((x*x + y*y) + z*z) + w*w is 538.209961; other groupings give 538.210022.
        {"LengthSquaredOf sums left to right", [] { return Values(Vector4::LengthSquaredOf({1.1f, 4, 11, 20})); },
         {538.209961f}},
        {"GetLengthSquared sums left to right", [] { return Values(Vector4{1.1f, 4, 11, 20}.GetLengthSquared()); },
         {538.209961f}},
        {"DotProduct sums left to right",
         [] { return Values(Vector4::DotProduct({1.1f, 4, 11, 20}, {1.1f, 4, 11, 20})); }, {538.209961f}},
        {"DotProduct", [] { return Values(Vector4::DotProduct({1, 2, 3, 4}, {5, -6, 7, 0.5f})); }, {16}},
        {"Subtract", [] { return Values(Vector4::Subtract({1, 2, 3, 4}, {4, 3, 2, 1})); }, {-3, -1, 1, 3}},
        {"DivideScalar", [] { return Values(Vector4::DivideScalar({1, 2, 3, -4}, 3)); },
         {0.333333343f, 0.666666687f, 1, -1.33333337f}},
        {"Construct", [] { Vector4 v; v.Construct(1, 2, 3, 4); return Values(v); }, {1, 2, 3, 4}},
        {"GetComponent(3)", [] { return Values(Vector4{1, 2, 3, 4}.GetComponent(3)); }, {4}},
        {"SetComponent(3)", [] { Vector4 v{1, 2, 3, 4}; v.SetComponent(3, -1); return Values(v); }, {1, 2, 3, -1}},
        {"GetZero", [] { return Values(Vector4::GetZero()); }, {0, 0, 0, 0}},
        // h(x) ^ (h(y) << 2) ^ (h(z) >> 2) ^ (h(w) >> 1)
        {"Hash (1,0,0,0)", [] { return Values(Vector4{1, 0, 0, 0}.Hash()); }, {1065353216}},
        {"Hash (0,1,0,0)", [] { return Values(Vector4{0, 1, 0, 0}.Hash()); }, {-33554432}},
        {"Hash (0,0,1,0)", [] { return Values(Vector4{0, 0, 1, 0}.Hash()); }, {266338304}},
        {"Hash (0,0,0,1)", [] { return Values(Vector4{0, 0, 0, 1}.Hash()); }, {532676608}},
        {"Hash (0,0,0,-1) shifts arithmetically", [] { return Values(Vector4{0, 0, 0, -1}.Hash()); }, {-541065216}},
    };
    ExpectMathValueCases(cases);
}

// The same exact comparison as for Vector3: the class must match, NaN equals NaN, and the sign of
// a zero is ignored.
TEST_F(Vector4Test, ExactComparisonAndTheClassLibrarysOperations)
{
    const Vector4 v{1, kNaN, 0, -0.0f};
    // The zeros carry opposite signs in both z and w, so each of the two components has to treat
    // -0 and +0 as equal.
    EXPECT_TRUE(v.EqualsObject(ravlex::BoxValue(Vector4{1, kNaN, -0.0f, 0})));
    // The quaternion holds equal components in the same order, so only its class can make the
    // result false.
    EXPECT_FALSE(v.EqualsObject(ravlex::BoxValue(TavixEngine::Quaternion{1, kNaN, 0, 0})));
    EXPECT_FALSE(v.EqualsObject(nullptr));
    // The boxed route has to arrive at the value Hash gives for (0,0,0,1) in the table above.
    EXPECT_EQ(ravlex::ObjectGetHashCode(ravlex::BoxValue(Vector4{0, 0, 0, 1})), 532676608);
}

TEST_F(Vector4Test, AnIndexOutsideTheComponentsRaisesAndChangesNothing)
{
    Vector4 v{1, 2, 3, 4};
    // 4 is the first index past w; 3, which raises for a Vector3, is valid here. -1 covers the
    // lower bound.
    for (int32_t index : {4, -1})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(RaisedBy([&] { static_cast<void>(v.GetComponent(index)); }),
                  "System.IndexOutOfRangeException: Invalid Vector4 index!");
        EXPECT_EQ(RaisedBy([&] { v.SetComponent(index, 42.0f); }),
                  "System.IndexOutOfRangeException: Invalid Vector4 index!");
        // Checked after both rejected calls, so a write by either the getter or the setter would
        // show.
        EXPECT_EQ(Values(v), (MathValues{1, 2, 3, 4}));
    }
}

// Both types print four components with one decimal in the order x, y, z, w, so a change to the
// text of one that leaves the other behind fails here.
TEST_F(Vector4Test, TextFormIsTheRotationTypesText)
{
    EXPECT_EQ(ravlex::StringToUtf8(Vector4{1, 0.5f, -2, 0}.Format()), "(1.0, 0.5, -2.0, 0.0)");
    EXPECT_EQ(ravlex::StringToUtf8(TavixEngine::Quaternion{1, 0.5f, -2, 0}.Format()), "(1.0, 0.5, -2.0, 0.0)");
    // Goes through the box and the class library's ToString, so it also covers the quaternion's
    // own override and not just a direct call of Format.
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::BoxValue(TavixEngine::Quaternion{0, 0, 0, 1}))),
              "(0.0, 0.0, 0.0, 1.0)");
}

} // namespace
