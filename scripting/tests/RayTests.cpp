// Tests of the script Ray: the stored unit direction, points along it and its text form.
#include "scripting/script/Ray.h"

#include "scripting/script/MathValueTypes.h"
#include "scripting/tests/MathValueCases.h"
#include "scripting/tests/ScriptManagerFixture.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

namespace {

using TavixEngine::Ray;
using TavixEngine::Vector3;

using RayTest = ScriptManagerTest;

// Builds a ray in one expression for the table's lambdas and checks what Construct keeps. The
// origin is stored as given, while the direction is scaled to length 1, or becomes zero when it is
// too short. Points along the ray and its text form then follow from the stored direction, not
// from the one passed in.
Ray MakeRay(Vector3 origin, Vector3 direction)
{
    Ray ray;
    ray.Construct(origin, direction);
    return ray;
}

TEST_F(RayTest, StoresAUnitDirection)
{
    // PointAt counts in units of length: from (1,2,3) along (3,-4,0), stored as (0.6, -0.8, 0), a
    // distance of -5 gives (1 - 3, 2 + 4, 3) = (-2, 6, 3).
    const MathValueCase cases[] = {
        {"direction (0,0,10)", [] { return Values(MakeRay({1, 2, 3}, {0, 0, 10})); }, {1, 2, 3, 0, 0, 1}},
        // A length not above 1e-5 has no direction.
        {"direction (0,0,1e-6)", [] { return Values(MakeRay({1, 2, 3}, {0, 0, 1e-6f})); }, {1, 2, 3, 0, 0, 0}},
        {"direction (0,0,0)", [] { return Values(MakeRay({0, 0, 0}, {0, 0, 0})); }, {0, 0, 0, 0, 0, 0}},
        {"direction (2e-5,0,0)", [] { return Values(MakeRay({0, 0, 0}, {2e-5f, 0, 0})); }, {0, 0, 0, 1, 0, 0}},
        // Divided by the length 5, not multiplied by its reciprocal.
        {"direction (3,-4,0)", [] { return Values(MakeRay({0, 0, 0}, {3, -4, 0})); }, {0, 0, 0, 0.6f, -0.8f, 0}},
        {"GetOrigin and GetDirection",
         [] {
             const Ray r = MakeRay({1, 2, 3}, {0, 2, 0});
             return Join({Values(r.GetOrigin()), Values(r.GetDirection())});
         },
         {1, 2, 3, 0, 1, 0}},
        {"PointAt 2.5", [] { return Values(MakeRay({1, 2, 3}, {0, 0, 4}).PointAt(2.5f)); }, {1, 2, 5.5f}},
        {"PointAt behind the origin", [] { return Values(MakeRay({1, 2, 3}, {3, -4, 0}).PointAt(-5)); }, {-2, 6, 3}},
    };
    ExpectMathValueCases(cases);
}

TEST_F(RayTest, TextForm)
{
    const Ray ray = MakeRay({1, 2, 3}, {0, -5, 0});
    EXPECT_EQ(ravlex::StringToUtf8(ray.Format()), "Origin: (1.0, 2.0, 3.0), Dir: (0.0, -1.0, 0.0)");
    // The general object call on a boxed ray has to give the same text as Format.
    EXPECT_EQ(ravlex::StringToUtf8(ravlex::ObjectToString(ravlex::BoxValue(ray))), ravlex::StringToUtf8(ray.Format()));
}

} // namespace
