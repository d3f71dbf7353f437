// Tests of the tween engine's Catmull-Rom paths and path utilities, in the script runtime on the engine's real
// game objects and transforms, with the gizmo natives replaced by recorders: control points, points at fractions
// (recomputed here from the cubic), sampled lengths, placing, tracing, and the runtime's exceptions on bad input.
#include "game/tween/TweenEngine.h"

#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/Color.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/GizmosBindings.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Transform.h"
#include "scripting/tests/ScriptSceneFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/tween/ScriptRaised.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <time.h>

namespace {

// Adds whole seconds and nanoseconds, so 2 s and 500000000 ns read as 2.5. The start point of this
// clock means nothing to the caller; use the difference of two readings taken on the same thread.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

using game::TweenEngine;
using TavixEngine::Color;
using TavixEngine::Vector3;

// What the gizmo natives were asked, in order.
struct GizmoCall {
    // The recorders also store 'B' for either cube call and 'M' for a matrix, both without their
    // arguments.
    char kind; // 'L' line, 'C' colour
    // Filled for 'L' entries; the other kinds leave both ends at their default value, just as
    // color is filled for 'C' alone.
    Vector3 from, to;
    Color color;
};
// A global because the natives are replaced by plain functions, which have no fixture to write to.
// Tests clear it before each step they count, since entries pile up across calls.
std::vector<GizmoCall> gGizmoCalls;

// Copies both vectors out of the pointers, so an entry stays valid after the call that passed them
// returns.
void RecordLine(Vector3* from, Vector3* to) { gGizmoCalls.push_back({'L', *from, *to, {}}); }
// Stands in for the solid and the wire cube alike. A cube drawn by mistake adds an entry, which
// shifts the positions the tracing test indexes and fails the check that nothing was recorded.
void RecordCube(Vector3*, Vector3*) { gGizmoCalls.push_back({'B', {}, {}, {}}); }
void RecordColor(Color* color) { gGizmoCalls.push_back({'C', {}, {}, *color}); }
void RecordMatrix(TavixEngine::Matrix4x4*) { gGizmoCalls.push_back({'M', {}, {}, {}}); }

// Counts one kind and says nothing about order; checks on order index gGizmoCalls directly.
int CountOf(char kind)
{
    int count = 0;
    for (const GizmoCall& call : gGizmoCalls)
        count += call.kind == kind;
    return count;
}

Vector3 V(float x, float y, float z)
{
    Vector3 v;
    v.Set(x, y, z);
    return v;
}

// Builds a new runtime array on each call, so a test that must see whether its input was changed
// has to keep the returned pointer. An empty vector gives an array of length 0.
TweenEngine::Vector3Array* Points(const std::vector<Vector3>& points)
{
    auto* array = ravlex::NewArray<Vector3>(static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i)
        array->Elements()[i] = points[i];
    return array;
}

// The cubic through four control points, per component, as the path's formula gives it.
float Cubic(float a, float b, float c, float d, float u)
{
    // At u = 0 this reduces to b and at u = 1 to c, so a section runs from its second control
    // point to its third while a and d shape the bend. With -10, 0, 10, 20 and u = 0.5 the cubic
    // and square terms vanish, leaving 0.5 * (20 * 0.5) = 5.
    return 0.5f * ((-a + 3 * b - 3 * c + d) * (u * u * u) + (2 * a - 5 * b + 4 * c - d) * (u * u) + (-a + c) * u +
                   2 * b);
}

// Control points written out again: mirrored ends, or the loop's neighbours when the ends coincide.
std::vector<Vector3> RefControlPoints(const std::vector<Vector3>& p)
{
    // Needs at least two points: the mirrored ends read c[2] and c[n - 1], which hold path points
    // just when n is 2 or more.
    const size_t n = p.size();
    // Path point i sits at c[i + 1], leaving one slot free at each end for the extra control
    // points.
    std::vector<Vector3> c(n + 2);
    for (size_t i = 0; i < n; ++i)
        c[i + 1] = p[i];
    // Reflects b through a, so 0 and 10 give -10. It is written as a + (a - b) and not as 2a - b
    // because tests compare these values with tolerance 0, and the two forms can round
    // differently.
    auto mirror = [](Vector3 a, Vector3 b) { return V(a.x + (a.x - b.x), a.y + (a.y - b.y), a.z + (a.z - b.z)); };
    c[0] = mirror(c[1], c[2]);
    c[n + 1] = mirror(c[n], c[n - 1]);
    // Compares the first and last path points by squared distance, which avoids a square root and
    // matches the form of the limit below.
    const float dx = c[1].x - c[n].x, dy = c[1].y - c[n].y, dz = c[1].z - c[n].z;
    if (dx * dx + dy * dy + dz * dz < 9.9999994e-11f)
    {
        // For a closed path c[1] and c[n] are the same place, so the neighbour before the start is
        // the last point but one and the neighbour after the end is the second point. With four
        // points, c[0] becomes p[2] and c[5] becomes p[1].
        c[0] = c[n - 1];
        c[n + 1] = c[2];
    }
    return c;
}

// Takes control points, not path points, and expects t of 0 or more, as a negative t would give a
// negative index.
Vector3 RefPathPoint(const std::vector<Vector3>& c, float t)
{
    // Each section uses four consecutive control points, so seven of them, from a path of five
    // points, make four sections.
    const int sections = static_cast<int>(c.size()) - 3;
    // The cap matters from t = 1 on: with four sections t = 1 floors to 4, which is cut to 3 and
    // leaves u = 1, the end of the last section. Without it c[k + 3] would run past the end.
    const int k = std::min(static_cast<int>(std::floor(t * sections)), sections - 1);
    const float u = t * sections - k;
    return V(Cubic(c[k].x, c[k + 1].x, c[k + 2].x, c[k + 3].x, u), Cubic(c[k].y, c[k + 1].y, c[k + 2].y, c[k + 3].y, u),
             Cubic(c[k].z, c[k + 1].z, c[k + 2].z, c[k + 3].z, u));
}

float RefLength(const std::vector<Vector3>& points)
{
    const std::vector<Vector3> c = RefControlPoints(points);
    // Twenty samples per path point, not per section: three points give 60 chords over two
    // sections.
    const int samples = static_cast<int>(points.size()) * 20;
    Vector3 previous = RefPathPoint(c, 0);
    float length = 0;
    // The last step divides samples by itself, so the walk ends at exactly t = 1 and the final
    // chord reaches the last point.
    for (int i = 1; i <= samples; ++i)
    {
        const Vector3 current = RefPathPoint(c, static_cast<float>(i) / samples);
        const float dx = previous.x - current.x, dy = previous.y - current.y, dz = previous.z - current.z;
        length += std::sqrt(dx * dx + dy * dy + dz * dz);
        previous = current;
    }
    return length;
}

// Checks each component on its own, so one failure still reports the others. A tolerance of 0
// demands equal values, and a NaN in actual fails at any tolerance.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Full type names, as the table of bad paths compares them with the whole result of RaisedBy.
constexpr const char* kIndexError = "System.IndexOutOfRangeException";
constexpr const char* kNullError = "System.NullReferenceException";

// A curved path whose coordinates rise and fall, so no axis or direction hides a fault.
const std::vector<Vector3> kCurved = {V(0, 0, 0), V(2, 3, -1), V(5, -1, 2), V(-4, 2, 7), V(-6, -5, 1)};

// Adds scene objects at given positions and recording gizmo natives to the script scene, so that
// path code runs on real transforms while its drawing can be read back from gGizmoCalls.
class TweenPathTest : public ScriptSceneTest
{
protected:
    void SetUp() override
    {
        ScriptSceneTest::SetUp();
        // Must come before the recorders are registered: run after them, it would put the engine's
        // own gizmo natives back under the same names.
        RegisterAllInternalCalls();
        // The recorders take the natives' place before any gizmo call resolves them.
        ravlex::RegisterInternalCall("TavixEngine.Gizmos::INTERNAL_CALL_DrawLine", &RecordLine);
        ravlex::RegisterInternalCall("TavixEngine.Gizmos::INTERNAL_CALL_DrawWireCube", &RecordCube);
        ravlex::RegisterInternalCall("TavixEngine.Gizmos::INTERNAL_CALL_DrawCube", &RecordCube);
        ravlex::RegisterInternalCall("TavixEngine.Gizmos::INTERNAL_set_color", &RecordColor);
        ravlex::RegisterInternalCall("TavixEngine.Gizmos::INTERNAL_set_matrix", &RecordMatrix);
        // The list outlives a single test, so entries of an earlier one would otherwise be counted
        // here.
        gGizmoCalls.clear();
    }

    TavixEngine::GameObject* NewObject(const char* name, Vector3 position)
    {
        ::GameObject* native = MakeGameObject(name);
        // The path functions take the script side's object, so the native one is wrapped before it
        // is positioned and handed out.
        auto* gameObject = static_cast<TavixEngine::GameObject*>(GetOrCreateScriptingObject(native));
        Transform(gameObject)->SetPosition(position);
        return gameObject;
    }

    static TavixEngine::Transform* Transform(TavixEngine::GameObject* gameObject)
    {
        return static_cast<TavixEngine::Transform*>(gameObject->get_transform());
    }

    // Creates one scene object per point on each call, in path order. The array refers to live
    // transforms, so moving one of these objects changes the path.
    TweenEngine::TransformArray* Transforms(const std::vector<Vector3>& points)
    {
        auto* array = ravlex::NewArray<TavixEngine::Transform*>(static_cast<int32_t>(points.size()));
        for (size_t i = 0; i < points.size(); ++i)
            array->Elements()[i] = Transform(NewObject("PathPoint", points[i]));
        return array;
    }
};

// Evenly spaced control points turn the cubic into a straight line at constant speed, so each
// expected value can be worked out by hand.
TEST_F(TweenPathTest, StraightTwoPointPath)
{
    auto* path = Points({V(0, 0, 0), V(10, 0, 0)});
    TweenEngine::Vector3Array* cp = TweenEngine::PathControlPoints(path);
    ASSERT_EQ(cp->Length(), 4);
    // The ends are mirrored: 0 - 10 = -10 in front and 10 + 10 = 20 behind.
    const Vector3 expected[] = {V(-10, 0, 0), V(0, 0, 0), V(10, 0, 0), V(20, 0, 0)};
    for (int i = 0; i < 4; ++i)
        ExpectNear(cp->Elements()[i], expected[i], 0.0f, "control point " + std::to_string(i));
    // A fresh copy: the path is left as it was.
    EXPECT_NE(static_cast<void*>(cp), static_cast<void*>(path));
    ExpectNear(path->Elements()[0], V(0, 0, 0), 0.0f, "path untouched");
    // EvaluatePath takes the raw path and derives the control points itself; passing cp here would
    // extend the path a second time.
    ExpectNear(TweenEngine::EvaluatePath(path, 0.5f), V(5, 0, 0), 1e-6f, "midpoint");
    // Two points give 40 chords of 0.25 each, which add up to 10.
    const float length = TweenEngine::MeasurePath(path);
    EXPECT_NEAR(length, 10.0f, 1e-4f);
    EXPECT_NEAR(length, RefLength({V(0, 0, 0), V(10, 0, 0)}), 1e-5f);
    // The transform form measures the positions the same way.
    EXPECT_EQ(TweenEngine::MeasurePath(Transforms({V(0, 0, 0), V(10, 0, 0)})), length);
    auto* spline = ravlex::New<game::TweenSpline>(cp);
    // The spline must hold an array of its own, not the one it was built from.
    EXPECT_NE(static_cast<void*>(spline->ControlPoints), static_cast<void*>(cp));
    // One section, so u equals the fraction: a quarter of the way from 0 to 10.
    ExpectNear(spline->Interpolate(0.25f), V(2.5f, 0, 0), 1e-6f, "spline");
}

// Covers both sides of the limit at which a path counts as closed, since the choice changes the
// two outer control points and with them the shape at the joint.
TEST_F(TweenPathTest, ClosedLoopTakesTheNeighboursAcrossTheJoint)
{
    struct Case {
        const char* what;
        float lastOffset; // how far the last point lies from the first along x
        bool closed;
    };
    // The vector equality: a squared distance below 9.9999994e-11.
    const Case cases[] = {{"equal", 0.0f, true}, {"within the tolerance", 9e-6f, true}, {"apart", 2e-5f, false}};
    // An offset of 9e-6 squares to about 8.1e-11, below the limit, so the path is closed; 2e-5
    // squares to 4e-10 and leaves it open.
    for (const Case& c : cases)
    {
        const std::vector<Vector3> points = {V(1, 1, 0), V(4, 1, 0), V(4, 5, 2), V(1 + c.lastOffset, 1, 0)};
        // Four path points give six control points, the count the loop below runs over.
        TweenEngine::Vector3Array* cp = TweenEngine::PathControlPoints(Points(points));
        const std::vector<Vector3> expected = RefControlPoints(points);
        for (int i = 0; i < 6; ++i)
            ExpectNear(cp->Elements()[i], expected[i], 0.0f, std::string(c.what) + " " + std::to_string(i));
        // Checks the outer points against literal neighbours too, so that a mistake shared by the
        // engine and RefControlPoints would still show. In the open case the start mirrors to x =
        // 1 - (4 - 1) = -2.
        if (c.closed)
        {
            ExpectNear(cp->Elements()[0], points[2], 0.0f, "before the joint");
            ExpectNear(cp->Elements()[5], points[1], 0.0f, "after the joint");
        }
        else
            ExpectNear(cp->Elements()[0], V(1 - 3, 1, 0), 0.0f, "mirrored");
    }
}

TEST_F(TweenPathTest, PointsAtFractionsFollowTheCubic)
{
    // Five points make four sections, so 0.25 falls on a boundary, 0.4 gives section 1 with u =
    // 0.6, and 2.0 stays in section 3 with u = 5.
    TweenEngine::Vector3Array* cp = TweenEngine::PathControlPoints(Points(kCurved));
    const std::vector<Vector3> ref = RefControlPoints(kCurved);
    // Inside, on section boundaries, at the end and beyond it (the last section extrapolates).
    for (float t : {0.0f, 0.1f, 0.25f, 0.4f, 0.6f, 0.9f, 1.0f, 1.25f, 2.0f})
        ExpectNear(TweenEngine::PathPoint(cp, t), RefPathPoint(ref, t), 1e-4f, "t " + std::to_string(t));
    // These two use the path's own ends as the expected value and so do not depend on the
    // reference cubic.
    ExpectNear(TweenEngine::PathPoint(cp, 1.0f), kCurved.back(), 1e-5f, "the last point");
    ExpectNear(TweenEngine::PathPoint(cp, 0.0f), kCurved.front(), 1e-5f, "the first point");
    // Beyond 1 the point leaves the last point: u above 1 in the last section.
    const Vector3 beyond = TweenEngine::PathPoint(cp, 1.25f);
    // The last four control points are the ones the last section uses.
    const std::vector<Vector3> last(ref.end() - 4, ref.end());
    // Fraction 1.25 over four sections is 5, less the last section's index 3, which leaves u = 2.
    const float u = 1.25f * 4 - 3;
    EXPECT_NEAR(beyond.x, Cubic(last[0].x, last[1].x, last[2].x, last[3].x, u), 1e-4f);
    // Catches an engine that clamps the fraction to 1: at u = 2 the cubic gives x = -15, which is
    // 9 away from the last point's -6.
    EXPECT_GT(std::fabs(beyond.x - kCurved.back().x), 1.0f);
    // EvaluatePath at k / (n - 1) is path point k.
    for (size_t k = 0; k < kCurved.size(); ++k)
        ExpectNear(TweenEngine::EvaluatePath(Points(kCurved), static_cast<float>(k) / (kCurved.size() - 1)), kCurved[k],
                   1e-5f, "path point " + std::to_string(k));
    // Fraction 0.3 is 1.2 sections, so this reads section 1 at u = 0.2 with positions taken from
    // transforms.
    ExpectNear(TweenEngine::EvaluatePath(Transforms(kCurved), 0.3f), RefPathPoint(ref, 0.3f), 1e-4f, "transforms");
}

TEST_F(TweenPathTest, MeasuredLengthIsTheSumOfTwentyChordsPerPoint)
{
    // Prefixes of the same curve, sampled with 40, 60 and 100 chords.
    for (size_t n : {2u, 3u, 5u})
    {
        const std::vector<Vector3> points(kCurved.begin(), kCurved.begin() + n);
        const float expected = RefLength(points);
        // The tolerance is relative because rounding in the sum grows with the length.
        EXPECT_NEAR(TweenEngine::MeasurePath(Points(points)), expected, expected * 1e-5f) << n;
        EXPECT_NEAR(TweenEngine::MeasurePath(Transforms(points)), expected, expected * 1e-5f) << n;
    }
    // 20 per point, not per section: a straight path of 3 points on one line samples 60 chords, and a sampling by
    // sections would give the same straight length, so a bent one tells them apart.
    const std::vector<Vector3> bent = {V(0, 0, 0), V(4, 0, 0), V(4, 3, 0)};
    EXPECT_NEAR(TweenEngine::MeasurePath(Points(bent)), RefLength(bent), 1e-5f);
}

// Pins which exception each kind of bad input raises, for the point and the transform forms.
TEST_F(TweenPathTest, BadPathsRaiseTheRuntimesExceptions)
{
    auto* two = Points({V(0, 0, 0), V(1, 2, 3)});
    // Two points leave one section, so a fraction of -0.01 has to floor to section -1 and index
    // below the array. Truncating toward zero would pick section 0 and raise nothing.
    TweenEngine::Vector3Array* cp = TweenEngine::PathControlPoints(two);
    auto* oneTransform = Transforms({V(1, 1, 1)});
    auto* withNull = Transforms({V(1, 1, 1), V(2, 2, 2)});
    // Cleared after the array is built, so that the array itself is valid and the failure comes
    // from reading the element.
    withNull->Elements()[1] = nullptr;
    // A position off every path used here, so that a move by a failed call would show in the last
    // check.
    TavixEngine::GameObject* target = NewObject("Target", V(7, 8, 9));
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
    // The calls are deferred in lambdas so that each one raises inside RaisedBy. The casts on null
    // pick the overload, since a bare nullptr would fit both the point and the transform form.
    const Case cases[] = {
        {"below 0", [&] { TweenEngine::PathPoint(cp, -0.01f); }, kIndexError},
        {"minus infinity", [&] { TweenEngine::PathPoint(cp, -std::numeric_limits<float>::infinity()); }, kIndexError},
        {"one point", [&] { TweenEngine::EvaluatePath(Points({V(1, 1, 1)}), 0.5f); }, kIndexError},
        {"one point measured", [&] { TweenEngine::MeasurePath(Points({V(1, 1, 1)})); }, kIndexError},
        {"one transform", [&] { TweenEngine::MeasurePath(oneTransform); }, kIndexError},
        {"no points", [&] { TweenEngine::PathControlPoints(Points({})); }, kIndexError},
        {"no points measured", [&] { TweenEngine::MeasurePath(Points({})); }, kIndexError},
        {"one point placed", [&] { TweenEngine::PlaceOnPath(target, Points({V(1, 1, 1)}), 0.0f); }, kIndexError},
        {"one point curve", [&] { TweenEngine::TraceCurve(Points({V(1, 1, 1)})); }, kIndexError},
        {"null path", [&] { TweenEngine::MeasurePath(static_cast<TweenEngine::Vector3Array*>(nullptr)); }, kNullError},
        {"null control points", [&] { TweenEngine::PathPoint(nullptr, 0.5f); }, kNullError},
        {"null transforms", [&] { TweenEngine::EvaluatePath(static_cast<TweenEngine::TransformArray*>(nullptr), 0); },
         kNullError},
        {"null element", [&] { TweenEngine::EvaluatePath(withNull, 0.5f); }, kNullError},
        {"null game object", [&] { TweenEngine::PlaceOnPath(static_cast<TavixEngine::GameObject*>(nullptr), two, 0); },
         kNullError},
        {"null transform", [&] { TweenEngine::PlaceOnPath(static_cast<TavixEngine::Transform*>(nullptr), two, 0); },
         kNullError},
        {"null trace", [&] { TweenEngine::TracePolyline(static_cast<TweenEngine::Vector3Array*>(nullptr)); },
         kNullError},
        {"null curve trace", [&] { TweenEngine::TraceCurve(static_cast<TweenEngine::TransformArray*>(nullptr)); },
         kNullError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedBy(c.call), c.raised) << c.what;
    // A failed placing leaves the object where it was.
    ExpectNear(Transform(target)->GetPosition(), V(7, 8, 9), 0.0f, "not moved");
}

TEST_F(TweenPathTest, NonFiniteFractionsPickASectionWithoutUndefinedConversion)
{
    TweenEngine::Vector3Array* cp = TweenEngine::PathControlPoints(Points(kCurved));
    // NaN converts to section 0; every coordinate is NaN.
    const Vector3 nan = TweenEngine::PathPoint(cp, std::numeric_limits<float>::quiet_NaN());
    // A NaN fraction makes u NaN, and that spreads through the products into all three components.
    EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.y) && std::isnan(nan.z));
    // Infinity saturates into the last section; the cubic of an infinite u is not finite.
    const Vector3 inf = TweenEngine::PathPoint(cp, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(std::isfinite(inf.x));
    // Here the coordinate is infinite, not the fraction. Mirroring carries it into the outer
    // control points as well, so no finite length can come out.
    EXPECT_FALSE(std::isfinite(TweenEngine::MeasurePath(Points({V(0, 0, 0), V(std::numeric_limits<float>::infinity(), 0, 0)}))));
}

// Guards against work that grows with the square of the path's length, such as rebuilding the
// control points for each sample.
TEST_F(TweenPathTest, LongPathsMeasureInLinearTime)
{
    // Points one unit apart on a line, so n points have the known length n - 1.
    auto straight = [](int32_t n) {
        auto* array = ravlex::NewArray<Vector3>(n);
        for (int32_t i = 0; i < n; ++i)
            array->Elements()[i] = V(static_cast<float>(i), 0, 0);
        return array;
    };
    // Builds the path before the first clock reading, so that only measuring is timed. The length
    // comes back through the reference, to be checked apart from the time.
    auto timed = [&](int32_t n, float& length) {
        auto* path = straight(n);
        // The thread's own processor time: a loaded machine that takes the processor away adds nothing to it.
        const double begin = ThreadCpuSeconds();
        length = TweenEngine::MeasurePath(path);
        return ThreadCpuSeconds() - begin;
    };
    float small = 0, large = 0;
    // Starts above any time a run could take, so the first run replaces it.
    double smallTime = 1e9;
    for (int i = 0; i < 3; ++i)
        smallTime = std::min(smallTime, timed(10000, small));
    // The best of three for both sizes: caches and frequency still vary between runs.
    double largeTime = 1e9;
    // The larger path may take 40 times the smaller one's time plus 0.05 s. The factor leaves room
    // for noise yet stays below the hundredfold of quadratic cost, and the constant keeps very
    // short times from deciding the result.
    for (int i = 0; i < 3; ++i)
        largeTime = std::min(largeTime, timed(100000, large));
    EXPECT_NEAR(small, 9999.0f, 9999.0f * 1e-3f);
    // The tolerance widens from 0.1 to 5 percent because 100000 points mean 2000000 chords of
    // about 0.05 each, and rounding builds up when such small floats are added to a large sum.
    EXPECT_NEAR(large, 99999.0f, 99999.0f * 5e-2f);
    // Ten times the points, about ten times the time; a cost growing with n squared would be a hundred.
    EXPECT_LT(largeTime, smallTime * 40 + 0.05) << smallTime << " " << largeTime;
}

TEST_F(TweenPathTest, PlaceOnPathChangesOnlyThePosition)
{
    const std::vector<Vector3> points = {V(1, 2, 3), V(-4, 6, 0), V(3, -2, 5)};
    const std::vector<Vector3> ref = RefControlPoints(points);
    // One entry for each pairing of target (game object or transform) and path (points or
    // transforms), so that all four overloads pass the same checks.
    struct Form {
        const char* what;
        std::function<void(TavixEngine::GameObject*, float)> place;
    };
    const Form forms[] = {
        {"game object, points", [&](TavixEngine::GameObject* g, float t) { TweenEngine::PlaceOnPath(g, Points(points), t); }},
        {"game object, transforms",
         [&](TavixEngine::GameObject* g, float t) { TweenEngine::PlaceOnPath(g, Transforms(points), t); }},
        {"transform, points",
         [&](TavixEngine::GameObject* g, float t) { TweenEngine::PlaceOnPath(Transform(g), Points(points), t); }},
        {"transform, transforms",
         [&](TavixEngine::GameObject* g, float t) { TweenEngine::PlaceOnPath(Transform(g), Transforms(points), t); }},
    };
    for (const Form& form : forms)
    {
        // Starts off the path, so a call that does nothing fails at the first fraction.
        TavixEngine::GameObject* target = NewObject("Placed", V(9, 9, 9));
        TavixEngine::Quaternion turn;
        // A unit quaternion, as 0.6 and 0.8 square to 0.36 and 0.64, and one that differs from the
        // identity, so a reset of the rotation would show.
        turn.Construct(0.0f, 0.6f, 0.0f, 0.8f);
        Transform(target)->SetRotation(turn);
        Transform(target)->SetLocalScale(V(2, 3, 4));
        // With two sections, 0.35 becomes 0.7 of the first one, a point strictly inside the curve.
        for (float t : {0.0f, 0.35f, 1.0f})
        {
            form.place(target, t);
            ExpectNear(Transform(target)->GetPosition(), RefPathPoint(ref, t), 1e-4f, form.what);
            const TavixEngine::Quaternion rotation = Transform(target)->GetRotation();
            EXPECT_NEAR(rotation.y, 0.6f, 1e-6f) << form.what;
            EXPECT_NEAR(rotation.w, 0.8f, 1e-6f) << form.what;
            ExpectNear(Transform(target)->GetLocalScale(), V(2, 3, 4), 0.0f, form.what);
        }
        // Relies on 1.0 being the last fraction of the loop above.
        ExpectNear(Transform(target)->GetPosition(), points.back(), 1e-5f, "fraction 1 is the last point");
    }
}

TEST_F(TweenPathTest, TracingFollowsTheSamplingAndTheMethod)
{
    // A colour unlike the default white, so the checks can tell a passed colour from the default.
    const Color red = [] {
        Color c;
        c.Construct(1, 0, 0, 1);
        return c;
    }();
    for (size_t n : {1u, 2u, 3u, 5u})
    {
        const std::vector<Vector3> points(kCurved.begin(), kCurved.begin() + n);
        SCOPED_TRACE(n);
        // Straight segments: one line per neighbouring pair, the colour once.
        gGizmoCalls.clear();
        TweenEngine::TracePolyline(Points(points), red);
        // Stops the test on a wrong count, since the checks below index into the list. A single
        // point gives no line but still sets the colour.
        ASSERT_EQ(CountOf('L'), static_cast<int>(n) - 1);
        ASSERT_EQ(gGizmoCalls.front().kind, 'C');
        EXPECT_EQ(CountOf('C'), 1);
        EXPECT_EQ(gGizmoCalls.front().color.r, 1.0f);
        EXPECT_EQ(gGizmoCalls.front().color.g, 0.0f);
        // The colour is entry 0, so segment i is entry i + 1.
        for (size_t i = 0; i + 1 < n; ++i)
        {
            ExpectNear(gGizmoCalls[i + 1].from, points[i], 0.0f, "segment start");
            ExpectNear(gGizmoCalls[i + 1].to, points[i + 1], 0.0f, "segment end");
        }
        // One point is enough for straight segments but not for a curve, which raises an index
        // error, and RefControlPoints needs two as well.
        if (n < 2)
            continue;
        // The curve: 20 lines per point, each from the new sample back to the previous one.
        gGizmoCalls.clear();
        TweenEngine::TraceCurve(Transforms(points));
        ASSERT_EQ(CountOf('L'), 20 * static_cast<int>(n));
        EXPECT_EQ(CountOf('C'), 1);
        EXPECT_EQ(gGizmoCalls.front().color.a, 1.0f); // the default white
        EXPECT_EQ(gGizmoCalls.front().color.g, 1.0f);
        const std::vector<Vector3> ref = RefControlPoints(points);
        // A float, so that 1 / samples below is a fraction and not an integer division giving 0.
        const float samples = 20.0f * n;
        ExpectNear(gGizmoCalls[1].to, RefPathPoint(ref, 0), 1e-4f, "first line ends at the start");
        ExpectNear(gGizmoCalls[1].from, RefPathPoint(ref, 1 / samples), 1e-4f, "first line starts at sample 1");
        ExpectNear(gGizmoCalls.back().from, points.back(), 1e-4f, "last line starts at the end");
        // Begins at 2 because entry 1, the first line, has no line before it. Each line's far end
        // must equal the previous line's near end exactly, which shows that a sample is carried
        // over.
        for (size_t i = 2; i < gGizmoCalls.size(); ++i)
            ExpectNear(gGizmoCalls[i].to, gGizmoCalls[i - 1].from, 0.0f, "lines join");
    }
}

TEST_F(TweenPathTest, EditorMethodLogsPerSegmentAndOtherTextsDrawNothing)
{
    // Four points mean 3 straight segments and 80 curve samples.
    const std::vector<Vector3> four(kCurved.begin(), kCurved.begin() + 4);
    {
        // Each block has a capture of its own, so the messages of one form are not counted for the
        // other.
        LogCapture capture;
        gGizmoCalls.clear();
        TweenEngine::TracePolylineEditor(Points(four));
        EXPECT_EQ(capture.Count(TweenEngine::MsgLineEditorDrawing), 3);
        EXPECT_EQ(CountOf('L'), 0);
        // The colour is set even though this form logs its segments and draws no line.
        EXPECT_EQ(CountOf('C'), 1);
    }
    {
        LogCapture capture;
        gGizmoCalls.clear();
        TweenEngine::TraceCurveEditor(Transforms({V(0, 0, 0), V(1, 1, 0), V(2, 0, 0)}), Color::GetRed());
        // Three points at 20 samples each, one message per sample.
        EXPECT_EQ(capture.Count(TweenEngine::MsgPathEditorDrawing), 60);
        EXPECT_EQ(CountOf('L'), 0);
        EXPECT_EQ(CountOf('C'), 1);
    }
    // Gizmo forms: the same lines as the plain ones.
    gGizmoCalls.clear();
    TweenEngine::TracePolylineGizmo(Points(four));
    TweenEngine::TraceCurveGizmo(Points(four));
    // Both calls record into the same list: 3 segments and then 4 * 20 curve lines.
    EXPECT_EQ(CountOf('L'), 3 + 80);
    // Method texts are compared exactly: letter case counts, and an unknown text draws and logs nothing.
    for (const char* method : {"gizmos", "HANDLES", "", "Gizmos "})
    {
        LogCapture capture;
        gGizmoCalls.clear();
        TweenEngine::TracePolylineWith(Points(four), Color::GetWhite(), ravlex::StringNew(method));
        TweenEngine::TraceCurveWith(Points(four), Color::GetWhite(), ravlex::StringNew(method));
        EXPECT_EQ(CountOf('L'), 0) << method;
        // One colour per call: it is set before the method text is looked at, so an unknown text
        // still leaves it behind.
        EXPECT_EQ(CountOf('C'), 2) << method;
        EXPECT_TRUE(capture.Lines().empty()) << method;
    }
    gGizmoCalls.clear();
    // The positive case beside the rejected texts: the engine's own constant draws all three
    // segments.
    TweenEngine::TracePolylineWith(Points(four), Color::GetWhite(), ravlex::StringNew(TweenEngine::DrawMethodGizmo));
    EXPECT_EQ(CountOf('L'), 3);
    // An empty array returns at once: no colour, no line, in every form.
    gGizmoCalls.clear();
    // Runs once; the loop just gives the four calls a shared empty array.
    for (auto* empty : {Points({})})
    {
        TweenEngine::TracePolyline(empty);
        TweenEngine::TracePolylineEditor(empty, Color::GetRed());
        TweenEngine::TraceCurve(empty);
        TweenEngine::TraceCurveEditor(empty);
    }
    TweenEngine::TracePolyline(Transforms({}));
    TweenEngine::TraceCurveGizmo(Transforms({}), Color::GetRed());
    // Stricter than counting lines, as a colour set before the early return would fail it too.
    // Tracing differs here from measuring, which raises an index error for an empty path.
    EXPECT_TRUE(gGizmoCalls.empty());
}

} // namespace
