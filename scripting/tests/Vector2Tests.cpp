// Tests of the script Vector2: exact results of its single-precision operations, the length clamp, the tolerance
// operators, exact comparison against boxed values, index errors and the text form.
#include "scripting/script/Vector2.h"

#include "scripting/script/Vector3.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TavixEngine::Vector2;
using TavixEngine::Vector3;

// Compares unequal to everything, itself included, which is where the tolerance operators and
// EqualsObject part ways.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using Vector2Test = ScriptManagerTest;

// Each row holds a label, a call whose result Values turns into a list of floats, and the expected
// list; a bool becomes 1 or 0. Expected numbers are written as the float operations that should
// produce them where rounding matters, as in 0.6f * 4.9999f.
TEST_F(Vector2Test, OperationsGiveTheirExactSinglePrecisionResults)
{
    // The equality rows bracket the limit on the squared distance: 9e-6 squares to 8.1e-11 and
    // counts as equal, 1e-5 to about 1e-10 and does not. With NaN both op_Equality and NotEqual
    // answer 0, so neither may be written as the negation of the other. ClampLength of (3,4) to 2
    // divides by the length 5 and multiplies by 2, giving (1.2, 1.6). (1e-6,0) is longer than
    // 1e-7, yet it normalises to zero, so the clamped result is zero as well.
    const MathValueCase cases[] = {
        {"op_Equality((0,0), (9e-6,0))", [] { return Values(Vector2::op_Equality({0, 0}, {9e-6f, 0})); }, {1}},
        {"op_Equality((0,0), (1e-5,0))", [] { return Values(Vector2::op_Equality({0, 0}, {1e-5f, 0})); }, {0}},
        {"NotEqual((0,0), (1e-5,0))", [] { return Values(Vector2::NotEqual({0, 0}, {1e-5f, 0})); }, {1}},
        {"op_Equality sums both components: 6e-6 each is 7.2e-11",
         [] { return Values(Vector2::op_Equality({0, 0}, {6e-6f, 6e-6f})); }, {1}},
        {"op_Equality sums both components: 8e-6 each is 1.28e-10",
         [] { return Values(Vector2::op_Equality({0, 0}, {8e-6f, 8e-6f})); }, {0}},
        {"op_Equality with a NaN operand", [] { return Values(Vector2::op_Equality({kNaN, 0}, {kNaN, 0})); }, {0}},
        {"NotEqual with a NaN operand", [] { return Values(Vector2::NotEqual({0, 0}, {0, kNaN})); }, {0}},
        // The length clamp: the normalised vector times maxLength, only when the vector is longer.
        {"ClampLength((3,4), 2)", [] { return Values(Vector2::ClampLength({3, 4}, 2)); }, {1.2f, 1.6f}},
        {"ClampLength((3,4), 5) is unchanged", [] { return Values(Vector2::ClampLength({3, 4}, 5)); }, {3, 4}},
        {"ClampLength((3,4), 4.9999)", [] { return Values(Vector2::ClampLength({3, 4}, 4.9999f)); },
         {0.6f * 4.9999f, 0.8f * 4.9999f}},
        {"ClampLength of a vector too short to normalise",
         [] { return Values(Vector2::ClampLength({1e-6f, 0}, 1e-7f)); },
         {0, 0}},
        {"ClampLength((-3,4), 0)", [] { return Values(Vector2::ClampLength({-3, 4}, 0)); }, {-0.0f, 0.0f}},
        {"GetNormalized (1e-6,0)", [] { return Values(Vector2{1e-6f, 0}.GetNormalized()); }, {0, 0}},
        {"GetNormalized (0,2e-5)", [] { return Values(Vector2{0, 2e-5f}.GetNormalized()); }, {0, 1}},
        // 1 / sqrt(5) by division is 0.44721359; by the reciprocal it would differ in the last place.
        {"GetNormalized (1,2) divides by the length", [] { return Values(Vector2{1, 2}.GetNormalized()); },
         {1.0f / 2.23606801f, 2.0f / 2.23606801f}},
        {"NormalizeInPlace (-3,4)", [] { Vector2 v{-3, 4}; v.NormalizeInPlace(); return Values(v); }, {-0.6f, 0.8f}},
        {"GetLength (3,4)", [] { return Values(Vector2{3, 4}.GetLength()); }, {5}},
        {"GetLengthSquared (3,4)", [] { return Values(Vector2{3, 4}.GetLengthSquared()); }, {25}},
        {"LengthSquaredOf (1.5,-2)", [] { return Values(Vector2::LengthSquaredOf({1.5f, -2})); }, {6.25f}},
        {"MultiplyComponents", [] { return Values(Vector2::MultiplyComponents({2, 3}, {-1, 0.5f})); }, {-2, 1.5f}},
        {"MultiplyComponentsInPlace", [] { Vector2 v{2, 3}; v.MultiplyComponentsInPlace({4, 5}); return Values(v); },
         {8, 15}},
        {"Add", [] { return Values(Vector2::Add({1, 2}, {3, -4})); }, {4, -2}},
        {"Subtract", [] { return Values(Vector2::Subtract({1, 2}, {3, -4})); }, {-2, 6}},
        {"Negate", [] { return Values(Vector2::Negate({1, 0})); }, {-1.0f, -0.0f}},
        {"MultiplyScalar", [] { return Values(Vector2::MultiplyScalar({1, 2}, 3)); }, {3, 6}},
        {"DivideScalar", [] { return Values(Vector2::DivideScalar({1, 2}, 3)); }, {0.333333343f, 0.666666687f}},
        {"FromVector3 drops z", [] { return Values(Vector2::FromVector3({1, 2, 3})); }, {1, 2}},
        {"ToVector3 sets z to 0", [] { return Values(Vector2::ToVector3({1, 2})); }, {1, 2, 0}},
        {"Construct", [] { Vector2 v; v.Construct(5, 6); return Values(v); }, {5, 6}},
        {"Set", [] { Vector2 v; v.Set(-5, -6); return Values(v); }, {-5, -6}},
        {"GetComponent(1)", [] { return Values(Vector2{5, 6}.GetComponent(1)); }, {6}},
        {"SetComponent(0)", [] { Vector2 v{5, 6}; v.SetComponent(0, 7); return Values(v); }, {7, 6}},
        {"GetZero", [] { return Values(Vector2::GetZero()); }, {0, 0}},
        {"GetOne", [] { return Values(Vector2::GetOne()); }, {1, 1}},
        {"GetUpAxis", [] { return Values(Vector2::GetUpAxis()); }, {0, 1}},
    };
    ExpectMathValueCases(cases);
}

// EqualsObject has no tolerance and follows neither the operators nor the bit patterns: NaN
// matches NaN, and 0.0 matches -0.0 although their bits differ.
TEST_F(Vector2Test, ExactComparisonAgainstABoxedValue)
{
    const Vector2 v{1, kNaN};
    EXPECT_TRUE(v.EqualsObject(ravlex::BoxValue(Vector2{1, kNaN})));
    EXPECT_TRUE((Vector2{0.0f, 1}.EqualsObject(ravlex::BoxValue(Vector2{-0.0f, 1}))));
    // NaN matches only another NaN, not an ordinary number.
    EXPECT_FALSE(v.EqualsObject(ravlex::BoxValue(Vector2{1, 2})));
    EXPECT_FALSE(v.EqualsObject(nullptr));
    // A boxed Vector3 with the same x and y is of another type.
    EXPECT_FALSE((Vector2{1, 2}.EqualsObject(ravlex::BoxValue(Vector3{1, 2, 0}))));
    // The type has to decide here too, when both sides are boxed and the comparison starts from
    // the general object call.
    EXPECT_FALSE(ravlex::ObjectEquals(ravlex::BoxValue(Vector2{1, 2}), ravlex::BoxValue(Vector3{1, 2, 0})));
    // The general call must keep the NaN rule of EqualsObject.
    EXPECT_TRUE(ravlex::ObjectEquals(ravlex::BoxValue(v), ravlex::BoxValue(Vector2{1, kNaN})));
}

// Reading and writing are both tried, since each has to check the index for itself.
TEST_F(Vector2Test, AnIndexOutsideTheComponentsRaisesAndChangesNothing)
{
    Vector2 v{1, 2};
    // 2 is the first index past y, and -1 catches a check that only looks at the upper end.
    for (int32_t index : {2, -1})
    {
        SCOPED_TRACE(index);
        // The cast discards the result; only the exception matters. This RaisedBy joins class and
        // message with a colon.
        EXPECT_EQ(RaisedBy([&] { static_cast<void>(v.GetComponent(index)); }),
                  "System.IndexOutOfRangeException: Invalid Vector2 index!");
        // 42 is neither of the stored components, so a write that slipped through before the
        // exception would show in the comparison below.
        EXPECT_EQ(RaisedBy([&] { v.SetComponent(index, 42.0f); }),
                  "System.IndexOutOfRangeException: Invalid Vector2 index!");
        EXPECT_EQ(Values(v), (MathValues{1, 2}));
    }
}

// Whole numbers keep their decimal, so -12 reads "-12.0".
TEST_F(Vector2Test, TextFormShowsOneDecimal)
{
    EXPECT_EQ(ravlex::StringToUtf8(Vector2{0.5f, -12}.Format()), "(0.5, -12.0)");
    // The same value boxed and turned to text through the general object call must reach Format's
    // result, not a default such as the class name.
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::BoxValue(Vector2{0.5f, -12}))), "(0.5, -12.0)");
}

} // namespace
