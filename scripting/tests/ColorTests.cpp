// Tests of the script Color: named colours, interpolation with a clamped t over all four channels, scaling of
// alpha, the tolerance operators of Vector4, exact comparison, the hash and the text form.
#include "scripting/script/Color.h"

#include "scripting/script/Vector4.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TavixEngine::Color;

// NaN compares unequal even to itself under the plain operators, so the rows and checks that use
// it show which kind of comparison a Color method makes.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using ColorTest = ScriptManagerTest;

TEST_F(ColorTest, OperationsGiveTheirExactSinglePrecisionResults)
{
    // The rows capture these two by value through [=], so each lambda carries its own copy.
    const Color black = Color::GetBlack();
    const Color white = Color::GetWhite();
    // Comparison rows give 1 or 0. Both Equal and NotEqual give 0 for a NaN channel, so neither
    // may be written as the negation of the other. The hash rows follow from the float bits: alpha
    // 1 is 1065353216 as an integer and enters halved, 532676608, while red 1 enters unshifted and
    // is joined by exclusive or. An unclamped channel is traced by the row from -1 to 3 at t =
    // 0.25: -1 + 4 * 0.25 = 0.
    const MathValueCase cases[] = {
        {"GetRed", [] { return Values(Color::GetRed()); }, {1, 0, 0, 1}},
        {"GetWhite", [] { return Values(Color::GetWhite()); }, {1, 1, 1, 1}},
        {"GetBlack", [] { return Values(Color::GetBlack()); }, {0, 0, 0, 1}},
        {"GetYellow", [] { return Values(Color::GetYellow()); }, {1, 0.92156863f, 0.015686275f, 1}},
        {"GetClear", [] { return Values(Color::GetClear()); }, {0, 0, 0, 0}},
        {"Interpolate black to white at t = 2 is white", [=] { return Values(Color::Interpolate(black, white, 2)); },
         {1, 1, 1, 1}},
        {"Interpolate black to white at t = -1 is black", [=] { return Values(Color::Interpolate(black, white, -1)); },
         {0, 0, 0, 1}},
        {"Interpolate interpolates alpha too",
         [] { return Values(Color::Interpolate(Color::GetClear(), Color{1, 0.5f, 0.25f, 1}, 0.5f)); },
         {0.5f, 0.25f, 0.125f, 0.5f}},
        {"Interpolate keeps channels outside 0 to 1",
         [] { return Values(Color::Interpolate({-1, 2, 0, 0}, {3, 2, 0, 4}, 0.25f)); }, {0, 2, 0, 1}},
        {"MultiplyScalar scales alpha too", [=] { return Values(Color::MultiplyScalar(white, 0.5f)); },
         {0.5f, 0.5f, 0.5f, 0.5f}},
        {"MultiplyScalar does not clamp", [] { return Values(Color::MultiplyScalar({0.5f, 1, 0, 1}, 3)); },
         {1.5f, 3, 0, 3}},
        {"Equal within the tolerance", [=] { return Values(Color::Equal(white, {1, 1, 1, 1 + 9e-6f})); }, {1}},
        {"Equal outside the tolerance", [=] { return Values(Color::Equal(black, {0, 0, 1e-5f, 1})); }, {0}},
        {"NotEqual outside the tolerance", [=] { return Values(Color::NotEqual(black, {0, 0, 1e-5f, 1})); }, {1}},
        {"Equal with a NaN channel", [=] { return Values(Color::Equal(black, {kNaN, 0, 0, 1})); }, {0}},
        {"NotEqual with a NaN channel", [=] { return Values(Color::NotEqual(black, {kNaN, 0, 0, 1})); }, {0}},
        {"ToVector4", [] { return Values(Color::ToVector4({0.25f, 0.5f, 0.75f, 1})); }, {0.25f, 0.5f, 0.75f, 1}},
        {"Construct", [] { Color c; c.Construct(0.1f, 0.2f, 0.3f, 0.4f); return Values(c); }, {0.1f, 0.2f, 0.3f, 0.4f}},
        {"ConstructOpaque sets alpha to 1", [] { Color c; c.ConstructOpaque(0.1f, 0.2f, 0.3f); return Values(c); },
         {0.1f, 0.2f, 0.3f, 1}},
        {"Hash is Vector4's hash of the channels", [] { return Values(Color{0, 0, 0, 1}.Hash()); }, {532676608}},
        {"Hash of red", [] { return Values(Color::GetRed().Hash()); }, {1065353216 ^ 532676608}},
    };
    ExpectMathValueCases(cases);
}

TEST_F(ColorTest, ExactComparisonAgainstABoxedValue)
{
    // The NaN channel must equal a NaN and the 0 channel must equal -0. The == operator would fail
    // the first and a comparison of raw bits the second, so the channels need an equality that
    // accepts both.
    const Color c{1, kNaN, 0, 1};
    EXPECT_TRUE(c.EqualsObject(ravlex::BoxValue(Color{1, kNaN, -0.0f, 1})));
    EXPECT_FALSE(c.EqualsObject(ravlex::BoxValue(Color{1, 0, 0, 1})));
    // The same four numbers in a boxed Vector4 are not equal: the class of the boxed value counts,
    // not only its contents.
    EXPECT_FALSE(c.EqualsObject(ravlex::BoxValue(TavixEngine::Vector4{1, kNaN, 0, 1})));
    // Null is an ordinary unequal argument here and raises nothing.
    EXPECT_FALSE(c.EqualsObject(nullptr));
    // The generic object functions have to reach Color's own equality and hash through the box, or
    // boxed colours would behave differently from unboxed ones.
    EXPECT_TRUE(ravlex::ObjectEquals(ravlex::BoxValue(c), ravlex::BoxValue(Color{1, kNaN, 0, 1})));
    EXPECT_EQ(ravlex::ObjectGetHashCode(ravlex::BoxValue(Color::GetRed())), Color::GetRed().Hash());
}

TEST_F(ColorTest, TextFormShowsThreeDecimals)
{
    // The third decimal is rounded, not cut: 0.92156863 shows as 0.922 and 0.015686275 as 0.016.
    EXPECT_EQ(ravlex::StringToUtf8(Color::GetYellow().Format()), "RGBA(1.000, 0.922, 0.016, 1.000)");
    // Channels outside 0 to 1 are printed as they are, with their sign.
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::BoxValue(Color{0.5f, -1, 2, 0}))),
              "RGBA(0.500, -1.000, 2.000, 0.000)");
}

} // namespace
