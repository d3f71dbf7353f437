// Tests of the script Plane: the stored unit normal and distance, and where rays cross it.
#include "scripting/script/Plane.h"

#include "scripting/script/MathValueTypes.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include <gtest/gtest.h>

namespace {

using TavixEngine::Plane;
using TavixEngine::Ray;
using TavixEngine::Vector3;

using PlaneTest = ScriptManagerTest;

// Checks the script Plane through tables of named cases, each a lambda that gives numbers and the
// numbers expected of it. MakePlane and CastResult wrap Construct, which fills an existing value,
// so that a case fits in one expression. CastResult also flattens the bool and the out distance
// into one list, so a case checks both together.
Plane MakePlane(Vector3 normal, Vector3 point)
{
    Plane plane;
    plane.Construct(normal, point);
    return plane;
}

// The result and the enter distance; enter starts at 42 so a write shows.
MathValues CastResult(Plane plane, Vector3 origin, Vector3 direction)
{
    Ray ray;
    ray.Construct(origin, direction);
    float enter = 42.0f;
    const bool hit = plane.CastRay(ray, enter);
    // The hit flag becomes 1 or 0 so that it can stand in one list with the distance; a miss still
    // shows what was written to enter.
    return {hit ? 1.0 : 0.0, enter};
}

TEST_F(PlaneTest, StoresAUnitNormalAndItsDistance)
{
    // Expected values are the unit normal's x, y and z, then the distance, which is minus the dot
    // product of that normal and the point. For (3,4,0) through (3,4,9) the length is 5, the
    // normal (0.6, 0.8, 0) and the distance -(1.8 + 3.2) = -5.
    const MathValueCase cases[] = {
        {"normal (0,2,0) through (0,3,0)", [] { return Values(MakePlane({0, 2, 0}, {0, 3, 0})); }, {0, 1, 0, -3}},
        {"normal (0,0,-4) through (5,5,2)", [] { return Values(MakePlane({0, 0, -4}, {5, 5, 2})); }, {0, 0, -1, 2}},
        {"normal (3,4,0) through (3,4,9)", [] { return Values(MakePlane({3, 4, 0}, {3, 4, 9})); }, {0.6f, 0.8f, 0, -5}},
        // -(0) is -0.
        {"a normal too short becomes zero", [] { return Values(MakePlane({0, 1e-6f, 0}, {0, 3, 0})); },
         {0, 0, 0, -0.0}},
        {"GetNormal and GetDistance",
         [] {
             const Plane p = MakePlane({0, 2, 0}, {0, 3, 0});
             return Join({Values(p.GetNormal()), Values(p.GetDistance())});
         },
         {0, 1, 0, -3}},
    };
    ExpectMathValueCases(cases);
}

TEST_F(PlaneTest, CastRay)
{
    const Plane ground = MakePlane({0, 1, 0}, {0, 0, 0});
    // In the slanted case (4,-3,0) has length 5 and becomes (0.8, -0.6, 0), so falling 3 units
    // takes 3 / 0.6 = 5. A distance of 0 or below comes with false, though the distance itself is
    // still written.
    const MathValueCase cases[] = {
        {"down onto y = 0 from (0,1,0)", [=] { return CastResult(ground, {0, 1, 0}, {0, -1, 0}); }, {1, 1}},
        // Measured along the unit direction.
        {"slanted down onto y = 0", [=] { return CastResult(ground, {0, 3, 0}, {4, -3, 0}); }, {1, 5}},
        {"onto y = 3 from below", [] { return CastResult(MakePlane({0, 2, 0}, {0, 3, 0}), {0, 1, 0}, {0, 1, 0}); },
         {1, 2}},
        {"parallel: enter 0 and false", [=] { return CastResult(ground, {0, 1, 0}, {1, 0, 0}); }, {0, 0}},
        {"a plane behind the origin: negative enter and false",
         [=] { return CastResult(ground, {0, 1, 0}, {0, 1, 0}); },
         {0, -1}},
        {"a plane through the origin: enter 0 and false", [=] { return CastResult(ground, {5, 0, 5}, {0, 1, 0}); },
         {0, 0}},
        {"a zero normal makes every ray parallel",
         [] { return CastResult(MakePlane({0, 0, 0}, {0, 3, 0}), {0, 1, 0}, {0, 1, 0}); }, {0, 0}},
        {"a zero direction is parallel", [=] { return CastResult(ground, {0, 1, 0}, {0, 0, 0}); }, {0, 0}},
    };
    ExpectMathValueCases(cases);
}

} // namespace
