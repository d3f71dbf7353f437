// Tests of the script Bounds: its script box arithmetic, and the containment, squared distance and ray test it
// reaches through the math bindings; equality, hash and text forms.
#include "scripting/script/Bounds.h"

#include "scripting/script/MathValueTypes.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using TavixEngine::Bounds;
using TavixEngine::Ray;
using TavixEngine::Vector3;

// Checks Bounds mostly through tables of named cases, each pairing a lambda that returns its
// result as a list of numbers with the list expected. One test covers the box arithmetic, one the
// queries answered by the engine, and one equality, hashing and text. Object equality and text do
// not fit lists of numbers, so they are checked directly after the last table. The tests share
// constant boxes and change only copies of them, so the order of cases does not matter.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using BoundsTest = ScriptManagerTest;

// Centre (0, 0, 0), extents (1, 1, 1).
constexpr Bounds kUnitBox{{0, 0, 0}, {1, 1, 1}};

// Lets a case build its ray inside a single expression.
Ray MakeRay(Vector3 origin, Vector3 direction)
{
    Ray ray;
    ray.Construct(origin, direction);
    return ray;
}

// The hit and the distance the caller's variable holds afterwards; it starts at 42.
MathValues RayResult(Bounds box, Ray ray)
{
    // 42 is a distance no hit in the tables produces, so finding it after a miss shows that the
    // call left the caller's variable alone.
    float distance = 42.0f;
    const bool hit = box.IntersectRayWithDistance(ray, distance);
    return {hit ? 1.0 : 0.0, distance};
}

// Growing and corner setting are worked out from the corners. GrowToPoint (3, 0, -2) on the unit
// box gives corners (-1, -1, -2) and (3, 1, 1), hence centre (1, 0, -0.5) and extents (2, 1, 1.5).
TEST_F(BoundsTest, BoxArithmetic)
{
    // A box is listed as centre, then extents, and extents are half the size. Negative sizes are
    // not clamped: size (4, 6, -2) gives extents (2, 3, -1).
    const MathValueCase cases[] = {
        {"Construct halves the size", [] { Bounds b; b.Construct({1, 2, 3}, {4, 6, -2}); return Values(b); },
         {1, 2, 3, 2, 3, -1}},
        {"GetSize", [] { return Values(Bounds{{0, 0, 0}, {1.5f, 2, 0}}.GetSize()); }, {3, 4, 0}},
        {"SetSize", [] { Bounds b = kUnitBox; b.SetSize({4, 2, 1}); return Values(b); }, {0, 0, 0, 2, 1, 0.5f}},
        {"SetCenter and SetExtents",
         [] {
             // The centre has to survive the later SetExtents, and both are read back through
             // their getters.
             Bounds b;
             b.SetCenter({1, 2, 3});
             b.SetExtents({4, 5, 6});
             return Join({Values(b.GetCenter()), Values(b.GetExtents())});
         },
         {1, 2, 3, 4, 5, 6}},
        {"GetMin and GetMax",
         [] { const Bounds b{{1, 2, 3}, {1, 2, 3}}; return Join({Values(b.GetMin()), Values(b.GetMax())}); },
         {0, 0, 0, 2, 4, 6}},
        {"SetFromMinMax",
         [] { Bounds b; b.SetFromMinMax({-1, 0, 2}, {3, 2, 2}); return Values(b); }, {1, 1, 2, 2, 1, 0}},
        // The maximum corner stays where it was.
        {"SetMin (-3,-1,-1)",
         [] { Bounds b = kUnitBox; b.SetMin({-3, -1, -1}); return Values(b); }, {-1, 0, 0, 2, 1, 1}},
        {"SetMax (3,1,5)", [] { Bounds b = kUnitBox; b.SetMax({3, 1, 5}); return Values(b); }, {1, 0, 2, 2, 1, 3}},
        {"GrowToPoint inside changes nothing",
         [] { Bounds b = kUnitBox; b.GrowToPoint({0.5f, -1, 1}); return Values(b); },
         {0, 0, 0, 1, 1, 1}},
        {"GrowToPoint outside", [] { Bounds b = kUnitBox; b.GrowToPoint({3, 0, -2}); return Values(b); },
         {1, 0, -0.5f, 2, 1, 1.5f}},
        {"GrowToBox", [] { Bounds b = kUnitBox; b.GrowToBox({{4, 0, 0}, {1, 2, 0.5f}}); return Values(b); },
         {2, 0, 0, 3, 2, 1}},
        {"InflateBy adds half to each extent", [] { Bounds b = kUnitBox; b.InflateBy(3); return Values(b); },
         {0, 0, 0, 2.5f, 2.5f, 2.5f}},
        {"InflateByVector", [] { Bounds b = kUnitBox; b.InflateByVector({2, 4, -2}); return Values(b); },
         {0, 0, 0, 2, 3, 0}},
        // Touching at a face overlaps; the smallest gap does not.
        {"Overlaps at a face", [] { return Values(kUnitBox.Overlaps({{2, 0, 0}, {1, 1, 1}})); }, {1}},
        {"Overlaps at a corner", [] { return Values(kUnitBox.Overlaps({{-2, 2, -2}, {1, 1, 1}})); }, {1}},
        {"Overlaps across a gap", [] { return Values(kUnitBox.Overlaps({{0, 0, 2.0001f}, {1, 1, 1}})); }, {0}},
        {"Overlaps inside", [] { return Values(kUnitBox.Overlaps({{0.5f, 0, 0}, {0.1f, 0.1f, 0.1f}})); }, {1}},
    };
    // The table only stores lambdas, so no Bounds method has been called before this line.
    ExpectMathValueCases(cases);
}

// The squared distance sums the squared excess beyond the box on each axis: (-3, 0, -2) lies 2
// outside on x and 1 on z, giving 4 + 1 = 5. The moved box spans 9 to 11 on x, so the origin is 9
// away and the result is 81.
TEST_F(BoundsTest, EngineQueriesContainmentDistanceAndRays)
{
    // A ray hits when the box is at least partly ahead of its origin, and the distance is that of
    // the entry point, which can be negative. The diagonal ray enters at (-1, -1, 0), 3 along both
    // x and y from its origin, so the distance is 3 times the square root of 2, about 4.2426. For
    // containment, an axis with NaN rejects nothing and the other axes still decide.
    const MathValueCase cases[] = {
        {"Contains a corner", [] { return Values(kUnitBox.Contains({1, 1, 1})); }, {1}},
        {"Contains the opposite corner", [] { return Values(kUnitBox.Contains({-1, -1, -1})); }, {1}},
        {"Contains just outside", [] { return Values(kUnitBox.Contains({1.0001f, 0, 0})); }, {0}},
        {"Contains just outside on z", [] { return Values(kUnitBox.Contains({0, 0, -1.0001f})); }, {0}},
        // No comparison with NaN rejects the point.
        {"Contains a NaN point", [] { return Values(kUnitBox.Contains({kNaN, 0, 0})); }, {1}},
        {"Contains a NaN point outside on another axis", [] { return Values(kUnitBox.Contains({kNaN, 5, 0})); }, {0}},
        {"SqrDistance to (3,0,0)", [] { return Values(kUnitBox.SqrDistance({3, 0, 0})); }, {4}},
        {"SqrDistance to (2,2,0)", [] { return Values(kUnitBox.SqrDistance({2, 2, 0})); }, {2}},
        {"SqrDistance to (-3,0,-2)", [] { return Values(kUnitBox.SqrDistance({-3, 0, -2})); }, {5}},
        {"SqrDistance inside", [] { return Values(kUnitBox.SqrDistance({0.5f, 0, 0})); }, {0}},
        {"SqrDistance on a face", [] { return Values(kUnitBox.SqrDistance({1, 0, 0})); }, {0}},
        {"SqrDistance of a moved box", [] { return Values(Bounds{{10, 0, 0}, {1, 2, 3}}.SqrDistance({0, 0, 0})); },
         {81}},
        {"Ray from (0,0,-5) along +z hits at 4", [] { return RayResult(kUnitBox, MakeRay({0, 0, -5}, {0, 0, 1})); },
         {1, 4}},
        // Inside the box the entry lies behind the origin.
        {"Ray from the origin hits at -1", [] { return RayResult(kUnitBox, MakeRay({0, 0, 0}, {0, 0, 1})); }, {1, -1}},
        {"Ray along -z misses and leaves the distance",
         [] { return RayResult(kUnitBox, MakeRay({0, 0, -5}, {0, 0, -1})); }, {0, 42}},
        {"Ray passing beside the box misses", [] { return RayResult(kUnitBox, MakeRay({0, 2, -5}, {0, 0, 1})); },
         {0, 42}},
        // The ray is normalised first, so the distance is in world units.
        {"Ray along a diagonal", [] { return RayResult(kUnitBox, MakeRay({-4, -4, 0}, {3, 3, 0})); },
         {1, 4.24264050f}},
        {"IntersectRay answers the hit only",
         [] { return Values(kUnitBox.IntersectRay(MakeRay({5, 0, 0}, {-1, 0, 0}))); },
         {1}},
        {"IntersectRay of a miss", [] { return Values(kUnitBox.IntersectRay(MakeRay({5, 0, 0}, {1, 0, 0}))); }, {0}},
    };
    ExpectMathValueCases(cases);
}

// Equal and NotEqual allow a small tolerance on centre and extents, while EqualsObject compares
// the components exactly.
TEST_F(BoundsTest, EqualityHashAndText)
{
    // A difference of 9e-6 still counts as equal and one of 1e-5 no longer does. For the hash,
    // extents (1, 1, 1) hash to 0xCE600000, and the shift drops the top two bits, leaving
    // 0x39800000, or 964689920. A centre of (1, 0, 0) contributes the bits of 1.0f, 0x3F800000,
    // and the exclusive or of the two is 0x06000000, or 100663296.
    const MathValueCase cases[] = {
        {"Equal within the tolerance", [] { return Values(Bounds::Equal(kUnitBox, {{9e-6f, 0, 0}, {1, 1, 1}})); }, {1}},
        {"Equal compares the extents too",
         [] { return Values(Bounds::Equal(kUnitBox, {{0, 0, 0}, {1, 1, 1.00001f}})); },
         {0}},
        {"NotEqual outside the tolerance",
         [] { return Values(Bounds::NotEqual(kUnitBox, {{1e-5f, 0, 0}, {1, 1, 1}})); },
         {1}},
        // NotEqual is !Equal, so a NaN makes it true, unlike the vectors' NotEqual.
        {"Equal with a NaN", [] { return Values(Bounds::Equal(kUnitBox, {{kNaN, 0, 0}, {1, 1, 1}})); }, {0}},
        {"NotEqual with a NaN", [] { return Values(Bounds::NotEqual(kUnitBox, {{kNaN, 0, 0}, {1, 1, 1}})); }, {1}},
        // Vector3 hash of the centre ^ (that of the extents << 2).
        {"Hash of the unit box", [] { return Values(kUnitBox.Hash()); }, {964689920}},
        {"Hash with centre (1,0,0)", [] { return Values(Bounds{{1, 0, 0}, {1, 1, 1}}.Hash()); }, {100663296}},
    };
    ExpectMathValueCases(cases);

    const Bounds withNaN{{kNaN, 0, 0}, {1, -0.0f, 1}};
    // Components compare as .NET's Single.Equals does: NaN equals NaN and -0 equals 0. Equal
    // answers false for a NaN.
    EXPECT_TRUE(withNaN.EqualsObject(ravlex::BoxValue(Bounds{{kNaN, 0, 0}, {1, 0, 1}})));
    // One extent is off by about 1e-6, which is within Equal's tolerance but not an exact match.
    EXPECT_FALSE(kUnitBox.EqualsObject(ravlex::BoxValue(Bounds{{0, 0, 0}, {1, 1, 1.000001f}})));
    // A boxed value of another type gives false rather than an exception, and so does null below.
    EXPECT_FALSE(kUnitBox.EqualsObject(ravlex::BoxValue(Vector3{0, 0, 0})));
    EXPECT_FALSE(kUnitBox.EqualsObject(nullptr));
    // Hashing through the runtime has to reach the Bounds hash, so a boxed box gives the same
    // number as the direct call in the table.
    EXPECT_EQ(ravlex::ObjectGetHashCode(ravlex::BoxValue(kUnitBox)), 964689920);

    // The 0.25 extent tells the two formats apart: one decimal rounds it away from zero to 0.3,
    // while F2 shows it in full.
    const Bounds box{{1, -2, 0.5f}, {0.25f, 1, 2}};
    EXPECT_EQ(ravlex::StringToUtf8(box.Format()), "Center: (1.0, -2.0, 0.5), Extents: (0.3, 1.0, 2.0)");
    EXPECT_EQ(ravlex::StringToUtf8(box.FormatWith(ravlex::StringNew("F2"))),
              "Center: (1.00, -2.00, 0.50), Extents: (0.25, 1.00, 2.00)");
    // The runtime's own text conversion of a boxed box has to give the default one-decimal form.
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::BoxValue(box))), ravlex::StringToUtf8(box.Format()));
}

} // namespace
