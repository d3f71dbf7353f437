// Tests of the script Vector3: exact single-precision results (sums of products left to right, division by the
// length per component), the tolerance operators, exact comparison against boxed values, the hash, index errors
// and the text forms.
#include "scripting/script/Vector3.h"

#include "scripting/script/Vector2.h"
#include "scripting/script/Vector4.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TavixEngine::Vector3;

// NaN compares unequal to everything, itself included, so a plain == could never match an expected
// kNaN in the tables below.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Needed only for division by zero: 1/0 gives +infinity, -2/0 gives -infinity, and 0/0 gives NaN.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

using Vector3Test = ScriptManagerTest;

// Each row pairs a name with a callable and the numbers it must yield. Values turns vectors,
// floats, bools and hashes alike into a list of numbers, so a bool result is expected as 1 or 0.
// The expected decimals are exact floats: a change in the order of additions, or a division
// replaced by a reciprocal, shows up in the last digit.
TEST_F(Vector3Test, OperationsGiveTheirExactSinglePrecisionResults)
{
    // With the origin as one operand, the difference is simply the other operand, so the squared
    // length can be read off the row: 9e-6 squared is 8.1e-11, under the limit. The lambdas that
    // use it capture a copy through [=].
    const Vector3 origin{0.0f, 0.0f, 0.0f};
    // NotEqual is not the negation of Equal. Equal needs the squared distance to be below the
    // tolerance and NotEqual needs it to be at or above it; a NaN distance fails both comparisons,
    // so both rows expect 0. The same rule lets a NaN t pass through the clamp of Interpolate. In
    // the hash rows 1.0 is 0x3F800000: shifted left by 2 it is 0xFE000000, or -33554432, and -1.0
    // shifted right by 2 keeps its sign bits as 0xEFE00000, or -270532608, where a logical shift
    // would give 803209216.
    const MathValueCase cases[] = {
        // The tolerance operators: the squared length of the difference against 9.99999944e-11.
        {"Equal((0,0,0), (9e-6,0,0)): 8.1e-11 is inside", [=] { return Values(Vector3::Equal(origin, {9e-6f, 0, 0})); },
         {1}},
        {"Equal((0,0,0), (1e-5,0,0)): exactly the tolerance is outside",
         [=] { return Values(Vector3::Equal(origin, {1e-5f, 0, 0})); }, {0}},
        {"NotEqual((0,0,0), (1e-5,0,0))", [=] { return Values(Vector3::NotEqual(origin, {1e-5f, 0, 0})); }, {1}},
        {"NotEqual((0,0,0), (9e-6,0,0))", [=] { return Values(Vector3::NotEqual(origin, {9e-6f, 0, 0})); }, {0}},
        {"Equal sums all three components: 5e-6 each is 7.5e-11",
         [=] { return Values(Vector3::Equal(origin, {5e-6f, 5e-6f, 5e-6f})); }, {1}},
        {"Equal sums all three components: 6e-6 each is 1.08e-10",
         [=] { return Values(Vector3::Equal(origin, {6e-6f, 6e-6f, 6e-6f})); }, {0}},
        {"Equal with a NaN operand", [=] { return Values(Vector3::Equal(origin, {0, kNaN, 0})); }, {0}},
        {"NotEqual with a NaN operand", [=] { return Values(Vector3::NotEqual({0, 0, kNaN}, origin)); }, {0}},
        {"Equal of NaN with itself", [] { return Values(Vector3::Equal({kNaN, 0, 0}, {kNaN, 0, 0})); }, {0}},
        // Normalisation: a length not above 1e-5 gives the zero vector.
        {"GetNormalized (1e-6,0,0)", [] { return Values(Vector3{1e-6f, 0, 0}.GetNormalized()); }, {0, 0, 0}},
        {"GetNormalized (1e-5,0,0): a length of exactly 1e-5",
         [] { return Values(Vector3{1e-5f, 0, 0}.GetNormalized()); }, {0, 0, 0}},
        {"GetNormalized (2e-5,0,0)", [] { return Values(Vector3{2e-5f, 0, 0}.GetNormalized()); }, {1, 0, 0}},
        {"NormalizedOf the zero vector", [] { return Values(Vector3::NormalizedOf({0, 0, 0})); }, {0, 0, 0}},
        // 3 / 3.31662488 is 0.904533982; times the reciprocal it would be 0.904534042.
        {"NormalizedOf (3,1,1) divides each component by the length",
         [] { return Values(Vector3::NormalizedOf({3, 1, 1})); }, {0.904533982f, 0.301511347f, 0.301511347f}},
        {"NormalizeInPlace (0,-4,3)", [] { Vector3 v{0, -4, 3}; v.NormalizeInPlace(); return Values(v); },
         {0.0f, -0.8f, 0.6f}},
        // (x*x + y*y) + z*z is 138.209991; x*x + (y*y + z*z) would be 138.210007.
        {"LengthSquaredOf sums left to right", [] { return Values(Vector3::LengthSquaredOf({1.1f, 4, 11})); },
         {138.209991f}},
        {"GetLengthSquared sums left to right", [] { return Values(Vector3{1.1f, 4, 11}.GetLengthSquared()); },
         {138.209991f}},
        {"DotProduct sums left to right", [] { return Values(Vector3::DotProduct({1.1f, 4, 11}, {1.1f, 4, 11})); },
         {138.209991f}},
        {"LengthOf (2,3,6)", [] { return Values(Vector3::LengthOf({2, 3, 6})); }, {7.0f}},
        {"GetLength (1,1,1)", [] { return Values(Vector3{1, 1, 1}.GetLength()); }, {1.73205078f}},
        {"DistanceBetween (1,2,3) and (4,6,3)", [] { return Values(Vector3::DistanceBetween({1, 2, 3}, {4, 6, 3})); },
         {5.0f}},
        // Interpolation clamps t first.
        {"Interpolate t = 1.5 is the target", [] { return Values(Vector3::Interpolate({1, 2, 3}, {5, -6, 7}, 1.5f)); },
         {5, -6, 7}},
        {"Interpolate t = -1 is the start", [] { return Values(Vector3::Interpolate({1, 2, 3}, {5, -6, 7}, -1.0f)); },
         {1, 2, 3}},
        {"Interpolate t = 0.25", [] { return Values(Vector3::Interpolate({1, 2, 3}, {5, -6, 7}, 0.25f)); },
         {2, 0, 4}},
        {"Interpolate t = NaN", [] { return Values(Vector3::Interpolate({1, 2, 3}, {5, -6, 7}, kNaN)); },
         {kNaN, kNaN, kNaN}},
        // a's component when it is less (greater), else b's: a NaN in a loses, a NaN in b wins.
        {"ComponentMin", [] { return Values(Vector3::ComponentMin({kNaN, 1, 5}, {2, kNaN, 4})); }, {2, kNaN, 4}},
        {"ComponentMax", [] { return Values(Vector3::ComponentMax({kNaN, 1, 5}, {2, kNaN, 4})); }, {2, kNaN, 5}},
        {"MultiplyComponents", [] { return Values(Vector3::MultiplyComponents({1, 2, 3}, {4, -5, 0.5f})); },
         {4, -10, 1.5f}},
        {"Add", [] { return Values(Vector3::Add({1, 2, 3}, {0.5f, -2, 1})); }, {1.5f, 0, 4}},
        {"Subtract", [] { return Values(Vector3::Subtract({1, 2, 3}, {0.5f, -2, 1})); }, {0.5f, 4, 2}},
        {"Negate keeps the sign of zero", [] { return Values(Vector3::Negate({1, 0, -3})); }, {-1.0f, -0.0f, 3.0f}},
        {"MultiplyScalar", [] { return Values(Vector3::MultiplyScalar({1, 2, 3}, 0.5f)); }, {0.5f, 1, 1.5f}},
        {"ScalarMultiply", [] { return Values(Vector3::ScalarMultiply(-2, {1, 2, 3})); }, {-2, -4, -6}},
        {"DivideScalar divides each component", [] { return Values(Vector3::DivideScalar({1, 2, 3}, 3)); },
         {0.333333343f, 0.666666687f, 1.0f}},
        {"DivideScalar by zero follows the arithmetic", [] { return Values(Vector3::DivideScalar({1, -2, 0}, 0)); },
         {kInfinity, -kInfinity, kNaN}},
        {"ConstructXY sets z to 0", [] { Vector3 v{7, 8, 9}; v.ConstructXY(1, 2); return Values(v); }, {1, 2, 0}},
        {"Construct", [] { Vector3 v; v.Construct(1, 2, 3); return Values(v); }, {1, 2, 3}},
        {"Set", [] { Vector3 v; v.Set(-1, -2, -3); return Values(v); }, {-1, -2, -3}},
        {"GetComponent(2)", [] { return Values(Vector3{1, 2, 3}.GetComponent(2)); }, {3}},
        {"SetComponent(1)", [] { Vector3 v{1, 2, 3}; v.SetComponent(1, 9); return Values(v); }, {1, 9, 3}},
        {"GetZero", [] { return Values(Vector3::GetZero()); }, {0, 0, 0}},
        {"GetOne", [] { return Values(Vector3::GetOne()); }, {1, 1, 1}},
        {"GetForwardAxis", [] { return Values(Vector3::GetForwardAxis()); }, {0, 0, 1}},
        {"GetBackAxis", [] { return Values(Vector3::GetBackAxis()); }, {0, 0, -1}},
        {"GetUpAxis", [] { return Values(Vector3::GetUpAxis()); }, {0, 1, 0}},
        {"GetDownAxis", [] { return Values(Vector3::GetDownAxis()); }, {0, -1, 0}},
        {"GetRightAxis", [] { return Values(Vector3::GetRightAxis()); }, {1, 0, 0}},
        {"GetLeftAxis", [] { return Values(Vector3::GetLeftAxis()); }, {-1, 0, 0}},
        // h(x) ^ (h(y) << 2) ^ (h(z) >> 2), with the arithmetic shift to the right.
        {"Hash (1,0,0) is the pattern of 1.0", [] { return Values(Vector3{1, 0, 0}.Hash()); }, {1065353216}},
        {"Hash (0,1,0) is that pattern shifted left by 2 in 32 bits", [] { return Values(Vector3{0, 1, 0}.Hash()); },
         {-33554432}},
        {"Hash (0,0,1)", [] { return Values(Vector3{0, 0, 1}.Hash()); }, {266338304}},
        {"Hash (0,0,-1) shifts arithmetically", [] { return Values(Vector3{0, 0, -1}.Hash()); }, {-270532608}},
        {"Hash (-0,0,0) is the hash of (0,0,0)", [] { return Values(Vector3{-0.0f, 0, -0.0f}.Hash()); }, {0}},
        {"Hash (1,1,1)", [] { return Values(Vector3{1, 1, 1}.Hash()); }, {1065353216 ^ -33554432 ^ 266338304}},
    };
    // Building the table runs none of the operations; they run when this call invokes the
    // callables.
    ExpectMathValueCases(cases);
}

// EqualsObject first requires the other object to be a boxed Vector3, then compares component by
// component, with NaN equal to NaN and +0 equal to -0. It therefore differs from a bitwise
// comparison, from ==, and from the tolerance operators.
TEST_F(Vector3Test, ExactComparisonAgainstABoxedValue)
{
    // The NaN and the negative zero are what tell the kinds of equality apart: == would reject the
    // NaN pair, and a comparison of bit patterns would reject -0 against +0.
    const Vector3 v{1, kNaN, -0.0f};
    struct Case
    {
        const char* name;
        // Either a boxed value or null; null must compare false rather than raise.
        ravlex::Object* other;
        bool expected;
    };
    // Each false row fails for one reason. 1e-30 differs from -0 only in z, and its square
    // underflows to 0 in single precision, so a distance test could not see it. The Vector4
    // repeats x, y and z and the float repeats x, which leaves the class of the box as the
    // deciding difference.
    const Case cases[] = {
        {"NaN in the same component, +0 against -0", ravlex::BoxValue(Vector3{1, kNaN, 0.0f}), true},
        {"another value", ravlex::BoxValue(Vector3{1, kNaN, 1e-30f}), false},
        {"NaN against a number", ravlex::BoxValue(Vector3{1, 0, 0}), false},
        {"null", nullptr, false},
        {"a boxed Vector4 with the same first components",
         ravlex::BoxValue(TavixEngine::Vector4{1, kNaN, 0, 0}), false},
        {"a boxed float", ravlex::BoxValue(1.0f), false},
    };
    for (const Case& c : cases)
    {
        // The rows share the same EXPECT lines, so only this trace tells which row failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(v.EqualsObject(c.other), c.expected);
        // The class library's equality of the boxed value is the same operation.
        EXPECT_EQ(ravlex::ObjectEquals(ravlex::BoxValue(v), c.other), c.expected);
    }
    // The tolerance operator of the same pair says the opposite: NaN compares false there.
    EXPECT_FALSE(Vector3::Equal(v, Vector3{1, kNaN, 0.0f}));
    // The class library's hash of a boxed vector is its Hash.
    EXPECT_EQ(ravlex::ObjectGetHashCode(ravlex::BoxValue(Vector3{0, 1, 0})), -33554432);
    // This route takes the class and a pointer to the unboxed value. It must reach the same Hash
    // as the boxed route, here with a NaN and a negative zero among the components.
    EXPECT_EQ(ravlex::ValueGetHashCode(ravlex::ClassOf<Vector3>(), &v), v.Hash());
}

TEST_F(Vector3Test, AnIndexOutsideTheComponentsRaisesAndChangesNothing)
{
    // One vector serves all the indices, so a write made by a rejected call would stay visible to
    // the check at the end of the pass.
    Vector3 v{1, 2, 3};
    const char* const expected = "System.IndexOutOfRangeException: Invalid Vector3 index!";
    // 3 is the first index past z, and -1 would slip past a check of the upper bound alone. 1 <<
    // 30 times the four bytes of a float is 2^32, which wraps to offset 0 in 32 bits, so a check
    // made on the byte offset would take it for x.
    for (int32_t index : {3, -1, 1 << 30})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(RaisedBy([&] { static_cast<void>(v.GetComponent(index)); }), expected);
        // 42 is not among the components, so a stray write could not go unnoticed.
        EXPECT_EQ(RaisedBy([&] { v.SetComponent(index, 42.0f); }), expected);
        // The parentheses around MathValues keep the preprocessor from splitting the braced list
        // at its commas into extra macro arguments.
        EXPECT_EQ(Values(v), (MathValues{1, 2, 3}));
    }
}

TEST_F(Vector3Test, TextFormsFormatEachComponent)
{
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3. The expected 2.3 therefore
    // pins rounding away from zero, where rounding half to even would print 2.2.
    const Vector3 v{1, 2.25f, -3};
    EXPECT_EQ(ravlex::StringToUtf8(v.Format()), "(1.0, 2.3, -3.0)");
    // The boxed value reaches the same text through the class library's virtual ToString.
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::BoxValue(v))), "(1.0, 2.3, -3.0)");
    // The numeric format applies to each component before the composite text places them.
    EXPECT_EQ(ravlex::StringToUtf8(v.FormatWith(ravlex::StringNew("F3"))), "(1.000, 2.250, -3.000)");
    // G prints the shortest form without padding decimals, so 0.1 stays 0.1, a large value turns
    // to exponent form, and NaN is written by name.
    EXPECT_EQ(ravlex::StringToUtf8(Vector3{0.1f, 1e10f, kNaN}.FormatWith(ravlex::StringNew("G"))),
              "(0.1, 1E+10, NaN)");
    // D is defined for integers only, so formatting a float component with it raises, and the
    // exception passes through FormatWith to the caller.
    EXPECT_EQ(RaisedBy([&] { static_cast<void>(v.FormatWith(ravlex::StringNew("D"))); }),
              "System.FormatException: Format specifier was invalid.");
}

} // namespace
