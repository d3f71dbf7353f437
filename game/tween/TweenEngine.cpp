// TweenEngine: the class registrations of the tween engine's script classes.
#include "game/tween/TweenEngine.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

namespace game {

TavixEngine::Color TweenDefaults::DefaultPathColor()
{
    return TavixEngine::Color::GetWhite();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::EaseKind, "Assembly-CSharp.dll", "Game", "EaseKind")
{
    using game::EaseKind;
#define TAVIX_TWEEN_EASE_VALUE(name) b.Value(#name, EaseKind::name);
    TAVIX_TWEEN_CURVES(TAVIX_TWEEN_EASE_VALUE)
#undef TAVIX_TWEEN_EASE_VALUE
    b.Value("PunchCurve", EaseKind::PunchCurve);
}

RAVLEX_DEFINE_CLASS(game::TweenDefaults, "Assembly-CSharp.dll", "Game", "TweenDefaults")
{
    b.Method("DefaultPathColor", &game::TweenDefaults::DefaultPathColor);
}

RAVLEX_DEFINE_CLASS(game::TweenEngine, "Assembly-CSharp.dll", "Game", "TweenEngine")
{
    using game::TweenEngine;
    using V = TweenEngine::Vector3Array*;
    using T = TweenEngine::TransformArray*;
    using C = TavixEngine::Color;
    b.Parent<TavixEngine::MonoBehaviour>();
#define TAVIX_TWEEN_CURVE_METHOD(name) b.Method(#name, &TweenEngine::name);
    TAVIX_TWEEN_CURVES(TAVIX_TWEEN_CURVE_METHOD)
#undef TAVIX_TWEEN_CURVE_METHOD
    b.Method("AngleLerp", &TweenEngine::AngleLerp);
    b.Method("PunchDecay", &TweenEngine::PunchDecay);
    b.Method("PathControlPoints", &TweenEngine::PathControlPoints);
    b.Method("PathPoint", &TweenEngine::PathPoint);
    b.Method("MeasurePath", static_cast<float (*)(V)>(&TweenEngine::MeasurePath));
    b.Method("MeasurePath", static_cast<float (*)(T)>(&TweenEngine::MeasurePath));
    b.Method("EvaluatePath", static_cast<TavixEngine::Vector3 (*)(V, float)>(&TweenEngine::EvaluatePath));
    b.Method("EvaluatePath", static_cast<TavixEngine::Vector3 (*)(T, float)>(&TweenEngine::EvaluatePath));
    b.Method("PlaceOnPath", static_cast<void (*)(TavixEngine::GameObject*, V, float)>(&TweenEngine::PlaceOnPath));
    b.Method("PlaceOnPath", static_cast<void (*)(TavixEngine::GameObject*, T, float)>(&TweenEngine::PlaceOnPath));
    b.Method("PlaceOnPath", static_cast<void (*)(TavixEngine::Transform*, V, float)>(&TweenEngine::PlaceOnPath));
    b.Method("PlaceOnPath", static_cast<void (*)(TavixEngine::Transform*, T, float)>(&TweenEngine::PlaceOnPath));
    b.Method("TracePolylineWith", &TweenEngine::TracePolylineWith);
    b.Method("TraceCurveWith", &TweenEngine::TraceCurveWith);
#define TAVIX_TWEEN_TRACE_METHODS(name)                                                                             \
    b.Method(#name, static_cast<void (*)(V)>(&TweenEngine::name));                                                  \
    b.Method(#name, static_cast<void (*)(V, C)>(&TweenEngine::name));                                               \
    b.Method(#name, static_cast<void (*)(T)>(&TweenEngine::name));                                                  \
    b.Method(#name, static_cast<void (*)(T, C)>(&TweenEngine::name));
    TAVIX_TWEEN_TRACE_METHODS(TracePolyline)
    TAVIX_TWEEN_TRACE_METHODS(TracePolylineGizmo)
    TAVIX_TWEEN_TRACE_METHODS(TracePolylineEditor)
    TAVIX_TWEEN_TRACE_METHODS(TraceCurve)
    TAVIX_TWEEN_TRACE_METHODS(TraceCurveGizmo)
    TAVIX_TWEEN_TRACE_METHODS(TraceCurveEditor)
#undef TAVIX_TWEEN_TRACE_METHODS
}

RAVLEX_DEFINE_CLASS(game::TweenSpline, "Assembly-CSharp.dll", "Game", "TweenSpline")
{
    using game::TweenSpline;
    RAVLEX_FIELD(ControlPoints, ravlex::FieldAttributes::Private);
    b.Constructor<ravlex::ArrayOf<TavixEngine::Vector3>*>();
    b.Method("Interpolate", &TweenSpline::Interpolate);
}
