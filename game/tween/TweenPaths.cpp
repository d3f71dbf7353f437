// TweenPaths: the Catmull-Rom path through a list of points (control points, the point at a fraction, the sampled
// length) and the path utilities built on it. Nothing is cached: every call rebuilds the control points from the
// points it is given.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTransformRules.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Gizmos.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

using TavixEngine::Vector3;

// Sampling density of MeasurePath and TraceCurveWith: a path of 3 points gives 60 steps. The steps
// are spread over the whole path, so each of its 2 sections gets 30.
constexpr int32_t kSamplesPerPathPoint = 20;

Vector3 Scaled(Vector3 v, float d)
{
    return Vector3::MultiplyScalar(v, d);
}

// The world positions of the transforms at the moment of the call; a null element raises.
TweenEngine::Vector3Array* PositionsOf(TweenEngine::TransformArray* path)
{
    ravlex::NullCheck(path);
    auto* points = ravlex::NewArray<Vector3>(path->Length());
    for (int32_t i = 0; i < path->Length(); ++i)
        (*points)[i] = ravlex::NullCheck((*path)[i])->GetPosition();
    return points;
}

bool MethodIs(ravlex::String* method, const char* text)
{
    // Builds a new script string on each call, so the trace functions ask once before their loops
    // and keep the answer in a bool.
    return ravlex::StringEquals(method, ravlex::StringNew(text));
}

} // namespace

// Returns a new array of n + 2 entries and leaves the caller's path untouched. The extra entry at
// each end gives the first and last sections the outer neighbour that PathPoint needs.
TweenEngine::Vector3Array* TweenEngine::PathControlPoints(Vector3Array* path)
{
    ravlex::NullCheck(path);
    const int32_t n = path->Length();
    auto* c = ravlex::NewArray<Vector3>(n + 2);
    // Shifting by one puts the path at 1 to n and leaves 0 and n + 1 free for the end neighbours.
    ravlex::ArrayCopy(path, 0, c, 1, n);
    // With no points this reads past the end and raises, as a path without a section must.
    Vector3Array& cp = *c;
    // An open end mirrors the second point through the first, and likewise at the far end. With x
    // values 0 and 2 the result is -2, 0, 2, 4, which PathPoint turns into a straight, even run.
    cp[0] = Vector3::Add(cp[1], Vector3::Subtract(cp[1], cp[2]));
    cp[n + 1] = Vector3::Add(cp[n], Vector3::Subtract(cp[n], cp[n - 1]));
    // For A, B, C, A the entries become C, A, B, C, A, B. A single point also lands here, where
    // both assignments copy an entry onto itself.
    if (Vector3::Equal(cp[1], cp[n]))
    {
        // A closed loop: the neighbours across the joint shape its ends, so the curve passes it smoothly.
        cp[0] = cp[n - 1];
        cp[n + 1] = cp[2];
    }
    return c;
}

// Takes the output of PathControlPoints, not a bare path. Each section gets an equal share of t
// whatever its length, so equal steps of t are not equal distances.
Vector3 TweenEngine::PathPoint(Vector3Array* controlPoints, float t)
{
    Vector3Array& cp = *ravlex::NullCheck(controlPoints);
    // There is one section fewer than path points. A single point gives 0 sections, which makes k
    // negative for every t, and the first read raises.
    const int32_t sections = cp.Length() - 3;
    // FloorToInteger saturates (NaN gives 0), so a non-finite t still picks a section without undefined behaviour;
    // below 0 the index is negative and the bounds check raises.
    const int32_t k = TavixEngine::Mathf::MinInt(TavixEngine::Mathf::FloorToInteger(t * static_cast<float>(sections)),
                                                 sections - 1);
    // The position within the section. With 4 points, t = 0.5 gives 1.5, so k = 1 and u = 0.5. At
    // t = 1 the cap holds k at 2 and u becomes 1, which yields the last point exactly; beyond 1, u
    // keeps growing and the last section is extrapolated.
    const float u = t * static_cast<float>(sections) - static_cast<float>(k);
    const Vector3 a = cp[k];
    const Vector3 b = cp[k + 1];
    const Vector3 c = cp[k + 2];
    const Vector3 d = cp[k + 3];
    // The terms are twice the Catmull-Rom polynomial, halved at the return. At u = 0 only 2b is
    // left, giving b; at u = 1 they add up to 2c, giving c. So the curve passes through every path
    // point, while a and d only shape the tangents.
    const Vector3 cubic =
        Vector3::Add(Vector3::Subtract(Vector3::Add(Vector3::Negate(a), Scaled(b, 3.0f)), Scaled(c, 3.0f)), d);
    const Vector3 square = Vector3::Subtract(
        Vector3::Add(Vector3::Subtract(Scaled(a, 2.0f), Scaled(b, 5.0f)), Scaled(c, 4.0f)), d);
    const Vector3 linear = Vector3::Add(Vector3::Negate(a), c);
    const Vector3 sum = Vector3::Add(
        Vector3::Add(Vector3::Add(Scaled(cubic, u * u * u), Scaled(square, u * u)), Scaled(linear, u)),
        Scaled(b, 2.0f));
    return Scaled(sum, 0.5f);
}

// Adds up straight chords between samples, so the result approximates the curve from below, apart
// from rounding. The control points are built once and shared by all samples.
float TweenEngine::MeasurePath(Vector3Array* path)
{
    Vector3Array* cp = PathControlPoints(path);
    Vector3 previous = PathPoint(cp, 0.0f);
    const int32_t samples = path->Length() * kSamplesPerPathPoint;
    float length = 0.0f;
    for (int32_t i = 1; i <= samples; ++i)
    {
        // Dividing integers converted to float makes the last step exactly 1, so the end point is
        // included.
        const Vector3 current = PathPoint(cp, static_cast<float>(i) / static_cast<float>(samples));
        length += Vector3::DistanceBetween(previous, current);
        previous = current;
    }
    return length;
}

float TweenEngine::MeasurePath(TransformArray* path)
{
    return MeasurePath(PositionsOf(path));
}

Vector3 TweenEngine::EvaluatePath(Vector3Array* path, float t)
{
    return PathPoint(PathControlPoints(path), t);
}

Vector3 TweenEngine::EvaluatePath(TransformArray* path, float t)
{
    return EvaluatePath(PositionsOf(path), t);
}

void TweenEngine::PlaceOnPath(TavixEngine::Transform* target, Vector3Array* path, float t)
{
    ravlex::NullCheck(target);
    // Evaluated before the target is written: if the path raises, the target stays where it was.
    const Vector3 point = EvaluatePath(path, t);
    target->SetPosition(point);
}

void TweenEngine::PlaceOnPath(TavixEngine::Transform* target, TransformArray* path, float t)
{
    // The positions are read before the move, so the target may itself be one of the path's
    // transforms.
    PlaceOnPath(target, PositionsOf(path), t);
}

void TweenEngine::PlaceOnPath(TavixEngine::GameObject* target, Vector3Array* path, float t)
{
    PlaceOnPath(TransformOf(target), path, t);
}

void TweenEngine::PlaceOnPath(TavixEngine::GameObject* target, TransformArray* path, float t)
{
    PlaceOnPath(TransformOf(target), path, t);
}

// Draws the straight segments between neighbouring points, so fewer than two points draw nothing.
// Any method text other than the two known ones also draws nothing, yet the gizmo colour is still
// set and stays set afterwards.
void TweenEngine::TracePolylineWith(Vector3Array* path, Color color, ravlex::String* method)
{
    Vector3Array& points = *ravlex::NullCheck(path);
    TavixEngine::Gizmos::SetColor(color);
    const bool gizmo = MethodIs(method, DrawMethodGizmo);
    const bool editor = !gizmo && MethodIs(method, DrawMethodEditor);
    for (int32_t i = 0; i < points.Length() - 1; ++i)
    {
        if (gizmo)
            TavixEngine::Gizmos::DrawLine(points[i], points[i + 1]);
        else if (editor)
            TavixEngine::Debug::LogAsError(ravlex::StringNew(MsgLineEditorDrawing));
    }
}

// Unlike the polyline, this needs at least two points, since the first PathPoint call raises
// otherwise. The editor method logs once per sample, so 60 times for 3 points.
void TweenEngine::TraceCurveWith(Vector3Array* path, Color color, ravlex::String* method)
{
    Vector3Array* cp = PathControlPoints(path);
    Vector3 previous = PathPoint(cp, 0.0f);
    TavixEngine::Gizmos::SetColor(color);
    const bool gizmo = MethodIs(method, DrawMethodGizmo);
    const bool editor = !gizmo && MethodIs(method, DrawMethodEditor);
    const int32_t samples = path->Length() * kSamplesPerPathPoint;
    for (int32_t i = 1; i <= samples; ++i)
    {
        const Vector3 current = PathPoint(cp, static_cast<float>(i) / static_cast<float>(samples));
        if (gizmo)
            TavixEngine::Gizmos::DrawLine(current, previous);
        else if (editor)
            TavixEngine::Debug::LogAsError(ravlex::StringNew(MsgPathEditorDrawing));
        previous = current;
    }
}

namespace {

using TraceWith = void (*)(TweenEngine::Vector3Array*, TavixEngine::Color, ravlex::String*);

void TracePoints(TraceWith trace, const char* method, TweenEngine::Vector3Array* path, TavixEngine::Color color)
{
    // An empty path is skipped quietly here; without this check, PathControlPoints would raise for
    // the curve forms.
    if (ravlex::NullCheck(path)->Length() == 0)
        return;
    trace(path, color, ravlex::StringNew(method));
}

void TraceTransforms(TraceWith trace, const char* method, TweenEngine::TransformArray* path,
                     TavixEngine::Color color)
{
    if (ravlex::NullCheck(path)->Length() == 0)
        return;
    // The transforms become positions here, so both trace functions need to handle only points.
    trace(PositionsOf(path), color, ravlex::StringNew(method));
}

// The defaults' colour, once their class constructor has run.
TavixEngine::Color DefaultPathColor()
{
    TweenDefaults::Load();
    return TweenDefaults::DefaultPathColor;
}

} // namespace

// Each use defines four overloads: points or transforms, with or without a colour. Those without
// one load the defaults even when the path turns out to be empty.
#define TAVIX_TWEEN_TRACE_FORMS(name, with, method)                                                                \
    void TweenEngine::name(Vector3Array* path) { TracePoints(&with, method, path, DefaultPathColor()); }            \
    void TweenEngine::name(Vector3Array* path, Color color) { TracePoints(&with, method, path, color); }             \
    void TweenEngine::name(TransformArray* path)                                                                    \
    {                                                                                                               \
        TraceTransforms(&with, method, path, DefaultPathColor());                                                   \
    }                                                                                                               \
    void TweenEngine::name(TransformArray* path, Color color) { TraceTransforms(&with, method, path, color); }
// The forms without a suffix behave exactly like their Gizmo counterparts.
TAVIX_TWEEN_TRACE_FORMS(TracePolyline, TracePolylineWith, DrawMethodGizmo)
TAVIX_TWEEN_TRACE_FORMS(TracePolylineGizmo, TracePolylineWith, DrawMethodGizmo)
TAVIX_TWEEN_TRACE_FORMS(TracePolylineEditor, TracePolylineWith, DrawMethodEditor)
TAVIX_TWEEN_TRACE_FORMS(TraceCurve, TraceCurveWith, DrawMethodGizmo)
TAVIX_TWEEN_TRACE_FORMS(TraceCurveGizmo, TraceCurveWith, DrawMethodGizmo)
TAVIX_TWEEN_TRACE_FORMS(TraceCurveEditor, TraceCurveWith, DrawMethodEditor)
#undef TAVIX_TWEEN_TRACE_FORMS

TweenSpline::TweenSpline(ravlex::ArrayOf<TavixEngine::Vector3>* controlPoints)
{
    ravlex::NullCheck(controlPoints);
    // The spline keeps its own copy, so later changes to the caller's array do not reach it. The
    // array must already hold the extra end entries, as none are added here.
    ControlPoints = ravlex::NewArray<TavixEngine::Vector3>(controlPoints->Length());
    ravlex::ArrayCopy(controlPoints, 0, ControlPoints, 0, controlPoints->Length());
}

TavixEngine::Vector3 TweenSpline::Interpolate(float t)
{
    return TweenEngine::PathPoint(ControlPoints, t);
}

} // namespace game
