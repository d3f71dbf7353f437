// Tests of the script Rect: point containment with inside minimum and outside maximum edges, equality without a
// tolerance, construction from corners, the hash's field order and the text form.
#include "scripting/script/Rect.h"

#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"
#include "scripting/script/Vector4.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TavixEngine::Rect;
using TavixEngine::Vector2;
using TavixEngine::Vector3;

// Puts the script Rect, held as x, y, width and height, through a table of exact results and a few
// tests on boxed values and text. The maximum edges are the sums x + width and y + height, so a
// negative size is kept as it is and leaves no point inside. Two kinds of equality are told apart:
// Equal compares as floats do, so a NaN field differs from itself, while EqualsObject takes two
// NaN fields as equal. The constant below serves both sides of that contrast.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using RectTest = ScriptManagerTest;

TEST_F(RectTest, OperationsGiveTheirExactResults)
{
    // The lambdas capture this by value; its edges at 0 and 10 give the boundary cases on each
    // axis.
    const Rect square{0, 0, 10, 10};
    // GetCenter adds half the size: {1, 2, 3, -4} gives 1 + 1.5 = 2.5 and 2 - 2 = 0. The first
    // four hash rows set one field to 1, whose bits read 1065353216, so each shows one shift
    // alone: left by 2 gives -33554432 as a signed int, right by 2 gives 266338304 and right by 1
    // gives 532676608.
    const MathValueCase cases[] = {
        {"ContainsPoint (0,0): the minimum edges are inside",
         [=] { return Values(square.ContainsPoint({0, 0})); }, {1}},
        {"ContainsPoint (9.999,9.999)", [=] { return Values(square.ContainsPoint({9.999f, 9.999f})); }, {1}},
        {"ContainsPoint (10,5): the maximum x edge is outside", [=] { return Values(square.ContainsPoint({10, 5})); },
         {0}},
        {"ContainsPoint (5,10): the maximum y edge is outside", [=] { return Values(square.ContainsPoint({5, 10})); },
         {0}},
        {"ContainsPoint (-0.001,5)", [=] { return Values(square.ContainsPoint({-0.001f, 5})); }, {0}},
        {"ContainsPoint (5,-0.001)", [=] { return Values(square.ContainsPoint({5, -0.001f})); }, {0}},
        {"ContainsPoint (NaN,5): a NaN coordinate fails", [=] { return Values(square.ContainsPoint({kNaN, 5})); }, {0}},
        {"ContainsPoint (5,NaN)", [=] { return Values(square.ContainsPoint({5, kNaN})); }, {0}},
        {"ContainsPoint in a rectangle with a NaN corner",
         [] { return Values(Rect{kNaN, 0, 10, 10}.ContainsPoint({5, 5})); },
         {0}},
        {"ContainsPoint3 ignores z", [=] { return Values(square.ContainsPoint3({5, 5, -1e30f})); }, {1}},
        {"ContainsPoint3 (10,5,0)", [=] { return Values(square.ContainsPoint3({10, 5, 0})); }, {0}},
        {"ContainsPoint in a rectangle of negative width",
         [] { return Values(Rect{10, 0, -10, 10}.ContainsPoint({5, 5})); },
         {0}},
        // Equality has no tolerance, unlike the vectors'.
        {"Equal (0,0,1,1) and (0,0,1,1.0000001)",
         [] { return Values(Rect::Equal({0, 0, 1, 1}, {0, 0, 1, 1.0000001f})); },
         {0}},
        {"NotEqual (0,0,1,1) and (0,0,1,1.0000001)",
         [] { return Values(Rect::NotEqual({0, 0, 1, 1}, {0, 0, 1, 1.0000001f})); }, {1}},
        {"Equal of equal rectangles, +0 against -0", [] { return Values(Rect::Equal({0, 0, 1, 1}, {-0.0f, 0, 1, 1})); },
         {1}},
        {"Equal with a NaN field", [] { return Values(Rect::Equal({kNaN, 0, 1, 1}, {kNaN, 0, 1, 1})); }, {0}},
        {"NotEqual with a NaN field", [] { return Values(Rect::NotEqual({kNaN, 0, 1, 1}, {kNaN, 0, 1, 1})); }, {1}},
        {"FromMinMax (5,5,2,8)", [] { return Values(Rect::FromMinMax(5, 5, 2, 8)); }, {5, 5, -3, 3}},
        {"FromMinMax (-1,2,3,7)", [] { return Values(Rect::FromMinMax(-1, 2, 3, 7)); }, {-1, 2, 4, 5}},
        {"Construct", [] { Rect r; r.Construct(1, 2, 3, 4); return Values(r); }, {1, 2, 3, 4}},
        {"Assign", [] { Rect r; r.Assign(1, 2, 3, 4); return Values(r); }, {1, 2, 3, 4}},
        {"Set", [] { Rect r; r.Set(1, 2, 3, 4); return Values(r); }, {1, 2, 3, 4}},
        {"setters", [] { Rect r; r.SetX(1); r.SetY(2); r.SetWidth(3); r.SetHeight(4); return Values(r); },
         {1, 2, 3, 4}},
        {"getters",
         [] { const Rect r{1, 2, 3, 4}; return MathValues{r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight()}; },
         {1, 2, 3, 4}},
        {"GetXMin, GetYMin, GetXMax, GetYMax",
         [] { const Rect r{1, 2, -3, 4}; return MathValues{r.GetXMin(), r.GetYMin(), r.GetXMax(), r.GetYMax()}; },
         {1, 2, -2, 6}},
        {"GetPosition", [] { return Values(Rect{1, 2, 3, 4}.GetPosition()); }, {1, 2}},
        {"GetSize", [] { return Values(Rect{1, 2, 3, 4}.GetSize()); }, {3, 4}},
        {"GetCenter", [] { return Values(Rect{1, 2, 3, -4}.GetCenter()); }, {2.5f, 0}},
        // h(x) ^ (h(width) << 2) ^ (h(y) >> 2) ^ (h(height) >> 1): the fields in the order x, width, y, height.
        {"Hash of x = 1", [] { return Values(Rect{1, 0, 0, 0}.Hash()); }, {1065353216}},
        {"Hash of y = 1", [] { return Values(Rect{0, 1, 0, 0}.Hash()); }, {266338304}},
        {"Hash of width = 1", [] { return Values(Rect{0, 0, 1, 0}.Hash()); }, {-33554432}},
        {"Hash of height = 1", [] { return Values(Rect{0, 0, 0, 1}.Hash()); }, {532676608}},
        {"Hash of -0 is the hash of 0", [] { return Values(Rect{-0.0f, -0.0f, -0.0f, -0.0f}.Hash()); }, {0}},
    };
    ExpectMathValueCases(cases);
}

TEST_F(RectTest, ARectangleFromAMaximumBelowTheMinimumContainsNoPoint)
{
    // The width becomes 2 - 5 = -3, so a point would need x >= 5 and x < 2 at once. The y range
    // from 5 to 8 is an ordinary one, so x alone rules each point out.
    const Rect inverted = Rect::FromMinMax(5, 5, 2, 8);
    // Steps of 0.5 are exact in binary, so the loops land on the edges 2, 5 and 8 and end at
    // exactly 10, which makes 21 by 21 points.
    for (float x = 0.0f; x <= 10.0f; x += 0.5f)
        for (float y = 0.0f; y <= 10.0f; y += 0.5f)
            EXPECT_FALSE(inverted.ContainsPoint({x, y})) << x << ", " << y;
    // With the corners the right way round a point is found inside, so the loop above does not
    // pass merely because ContainsPoint refuses everything.
    EXPECT_TRUE(Rect::FromMinMax(2, 5, 5, 8).ContainsPoint({3, 6}));
}

TEST_F(RectTest, ExactComparisonAgainstABoxedValue)
{
    const Rect r{1, kNaN, 3, 0};
    // NaN matches NaN and 0 matches -0, so this is neither plain float comparison nor a comparison
    // of bits.
    EXPECT_TRUE(r.EqualsObject(ravlex::BoxValue(Rect{1, kNaN, 3, -0.0f})));
    // A NaN field equals another NaN but not a number such as 2.
    EXPECT_FALSE(r.EqualsObject(ravlex::BoxValue(Rect{1, 2, 3, 0})));
    EXPECT_FALSE(r.EqualsObject(nullptr));
    // The same four numbers in a Vector4 are not equal, since the boxed type has to match as well.
    // The outer parentheses keep the commas in the braces from splitting the macro's argument.
    EXPECT_FALSE((Rect{1, 2, 3, 4}.EqualsObject(ravlex::BoxValue(TavixEngine::Vector4{1, 2, 3, 4}))));
    // Equality between two boxed objects has to reach the same rule, NaN included.
    EXPECT_TRUE(ravlex::ObjectEquals(ravlex::BoxValue(r), ravlex::BoxValue(Rect{1, kNaN, 3, 0})));
    // The same value as the table's row for a width of 1, this time through the box.
    EXPECT_EQ(ravlex::ObjectGetHashCode(ravlex::BoxValue(Rect{0, 0, 1, 0})), -33554432);
}

TEST_F(RectTest, TextFormNamesTheFields)
{
    // 0.125 lies exactly halfway between 0.12 and 0.13 and is written as 0.13, so this half rounds
    // up and not to the even digit.
    EXPECT_EQ(ravlex::StringToUtf8(Rect{1, 2.5f, -3, 0.125f}.Format()), "(x:1.00, y:2.50, width:-3.00, height:0.13)");
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::BoxValue(Rect{0, 0, 640, 480}))),
              "(x:0.00, y:0.00, width:640.00, height:480.00)");
}

} // namespace
