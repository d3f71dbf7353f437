// TweenEngine: the tween engine's arithmetic as static members: the easing curves, the shortest-way angle step,
// the punch decay, the Catmull-Rom path through a list of points, and the path utilities scripts call to
// measure a path, evaluate it, put an object on it and trace it with gizmo lines.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct GameObject;
struct Transform;
} // namespace TavixEngine

// The curves in the order of their EaseKind numbers 0 to 31.
#define TAVIX_TWEEN_CURVES(X)                                                                                      \
    X(QuadIn) X(QuadOut) X(QuadInOut) X(CubicIn) X(CubicOut) X(CubicInOut) X(QuartIn) X(QuartOut) X(QuartInOut)    \
    X(QuintIn) X(QuintOut) X(QuintInOut) X(SineIn) X(SineOut) X(SineInOut) X(ExpoIn) X(ExpoOut) X(ExpoInOut)       \
    X(CircIn) X(CircOut) X(CircInOut) X(Linear) X(Spring) X(BounceIn) X(BounceOut) X(BounceInOut) X(BackIn)        \
    X(BackOut) X(BackInOut) X(ElasticIn) X(ElasticOut) X(ElasticInOut)

namespace game {

// The number may be stored in a tween's arguments, so the order never changes. PunchCurve selects no curve: punch
// tweens use PunchDecay.
enum class EaseKind : int32_t {
#define TAVIX_TWEEN_EASE_MEMBER(name) name,
    TAVIX_TWEEN_CURVES(TAVIX_TWEEN_EASE_MEMBER)
#undef TAVIX_TWEEN_EASE_MEMBER
    PunchCurve,
};
static_assert(static_cast<int32_t>(EaseKind::Linear) == 21 && static_cast<int32_t>(EaseKind::PunchCurve) == 32);

// Defaults shared by the tween operations.
struct TweenDefaults : ravlex::Object {
    static TavixEngine::Color DefaultPathColor(); // white
};

struct TweenEngine : TavixEngine::MonoBehaviour {
    using Vector3 = TavixEngine::Vector3;
    using Color = TavixEngine::Color;
    using Vector3Array = ravlex::ArrayOf<Vector3>;
    using TransformArray = ravlex::ArrayOf<TavixEngine::Transform*>;

    // The texts that select how a path is traced; any other text draws nothing.
    static constexpr const char* DrawMethodGizmo = "Gizmos";
    static constexpr const char* DrawMethodEditor = "Handles";
    // Logged as errors, once per segment, when the editor method is asked for: the player has no editor.
    static constexpr const char* MsgLineEditorDrawing =
        "TweenEngine: straight path segments drawn with the editor method need the editor; nothing is drawn.";
    static constexpr const char* MsgPathEditorDrawing =
        "TweenEngine: path curves drawn with the editor method need the editor; nothing is drawn.";

    // Easing curves: (start, end, value) in single precision; none reads state, only Linear clamps the value.
#define TAVIX_TWEEN_CURVE_DECLARATION(name) static float name(float start, float end, float value);
    TAVIX_TWEEN_CURVES(TAVIX_TWEEN_CURVE_DECLARATION)
#undef TAVIX_TWEEN_CURVE_DECLARATION

    // Degrees within 0..360: from start towards end the shorter way round the circle.
    static float AngleLerp(float start, float end, float value);
    // A damped oscillation of period 0.3 starting and ending at 0 (exactly, at value 0 and 1); linear in the
    // amplitude.
    static float PunchDecay(float amplitude, float value);

    // A path of n points extended by a mirrored point at either end (n + 2 control points); a path whose first and
    // last points are equal is a closed loop and takes its neighbours across the joint instead.
    static Vector3Array* PathControlPoints(Vector3Array* path);
    // The point at fraction t of the path the control points describe. t is not clamped: above 1 the last section
    // extrapolates; below 0, or with fewer than 4 control points, the bounds check raises.
    static Vector3 PathPoint(Vector3Array* controlPoints, float t);
    // The sampled length: 20 chords per path point.
    static float MeasurePath(Vector3Array* path);
    static float MeasurePath(TransformArray* path);

    static Vector3 EvaluatePath(Vector3Array* path, float t);
    static Vector3 EvaluatePath(TransformArray* path, float t);
    // Sets the world position only.
    static void PlaceOnPath(TavixEngine::GameObject* target, Vector3Array* path, float t);
    static void PlaceOnPath(TavixEngine::GameObject* target, TransformArray* path, float t);
    static void PlaceOnPath(TavixEngine::Transform* target, Vector3Array* path, float t);
    static void PlaceOnPath(TavixEngine::Transform* target, TransformArray* path, float t);

    static void TracePolylineWith(Vector3Array* path, Color color, ravlex::String* method);
    static void TraceCurveWith(Vector3Array* path, Color color, ravlex::String* method);
    // The public drawing forms: an empty array returns at once; without a colour DefaultPathColor.
#define TAVIX_TWEEN_TRACE_FORMS(name)                                                                               \
    static void name(Vector3Array* path);                                                                           \
    static void name(Vector3Array* path, Color color);                                                              \
    static void name(TransformArray* path);                                                                         \
    static void name(TransformArray* path, Color color);
    TAVIX_TWEEN_TRACE_FORMS(TracePolyline)
    TAVIX_TWEEN_TRACE_FORMS(TracePolylineGizmo)
    TAVIX_TWEEN_TRACE_FORMS(TracePolylineEditor)
    TAVIX_TWEEN_TRACE_FORMS(TraceCurve)
    TAVIX_TWEEN_TRACE_FORMS(TraceCurveGizmo)
    TAVIX_TWEEN_TRACE_FORMS(TraceCurveEditor)
#undef TAVIX_TWEEN_TRACE_FORMS
};

// The prepared control points of a running path move.
struct TweenSpline : ravlex::Object {
    ravlex::ArrayOf<TavixEngine::Vector3>* ControlPoints = nullptr; // a private copy

    TweenSpline() = default;
    explicit TweenSpline(ravlex::ArrayOf<TavixEngine::Vector3>* controlPoints);
    TavixEngine::Vector3 Interpolate(float t);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::EaseKind)
RAVLEX_DECLARE_CLASS(game::TweenDefaults)
RAVLEX_DECLARE_CLASS(game::TweenEngine)
RAVLEX_DECLARE_CLASS(game::TweenSpline)
