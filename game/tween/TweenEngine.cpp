// TweenEngine: the class registrations of the tween engine's script classes, and the defaults' static constructor.
#include "game/tween/TweenEngine.h"

#include "scripting/script/Audio.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Texture.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/List.h"

namespace game {

// Holds the shared tween defaults and describes the tween classes to the script runtime by name.
// The defaults begin with placeholder values and get their working ones from a static constructor,
// which is reached through the class registration, so C++ code has to call Load before it reads
// them. The registrations pair each script name with a C++ member, and overloaded names are
// registered once per signature. Lists of names in the header generate the enum members, the
// declarations and much of the registration, which keeps the three in step.
float TweenDefaults::DefaultDuration = 0;
float TweenDefaults::DefaultDelay = 0;
int32_t TweenDefaults::DefaultColorProperty = 0;
int32_t TweenDefaults::UnreadCount = 0;
// Differs from the working default: code that reads this before Load gets QuadIn, and likewise a
// duration of 0 instead of 1 second.
EaseKind TweenDefaults::DefaultEase = EaseKind::QuadIn;
float TweenDefaults::UnreadSeconds = 0;
bool TweenDefaults::DefaultUseLocal = false;
TavixEngine::Space TweenDefaults::DefaultSpace = TavixEngine::Space::World;
bool TweenDefaults::UnreadFlag = false;
TavixEngine::Color TweenDefaults::DefaultPathColor{};
float TweenDefaults::UpdateTimeFactor = 0;
float TweenDefaults::DefaultUpdateTime = 0;
int32_t TweenDefaults::DefaultFadeDepth = 0;
float TweenDefaults::LookAheadAmount = 0;
bool TweenDefaults::DefaultUseRealTime = false;
TavixEngine::Vector3 TweenDefaults::DefaultUp{};

// Assigns every field again, even those whose value stays the same, so the complete set of working
// defaults can be read in one place. A new default needs its definition above, its assignment here
// and its StaticField line in the registration.
void TweenDefaults::StaticConstructor()
{
    DefaultDuration = 1.0f;
    DefaultDelay = 0.0f;
    DefaultColorProperty = 0;
    UnreadCount = 0;
    DefaultEase = EaseKind::ExpoOut;
    UnreadSeconds = 3.0f;
    DefaultUseLocal = false;
    DefaultSpace = TavixEngine::Space::Self;
    UnreadFlag = false;
    DefaultPathColor = TavixEngine::Color::GetWhite();
    UpdateTimeFactor = 0.05f;
    DefaultUpdateTime = 0.05f;
    DefaultFadeDepth = 999999;
    // As a fraction of the path, 0.05 means looking 5 percent of the way further along.
    LookAheadAmount = 0.05f;
    DefaultUseRealTime = false;
    DefaultUp.Construct(0.0f, 1.0f, 0.0f);
}

// Goes through the runtime's class constructor call and does not call StaticConstructor directly,
// so C++ readers and script code share the same run of it.
void TweenDefaults::Load()
{
    ravlex::RunClassConstructor(ravlex::ClassOf<TweenDefaults>());
}

} // namespace game

namespace ravlex {
// Delegate types have no RAVLEX_DEFINE_CLASS block; this specialisation supplies the class by
// passing the type's own Describe. The kind tag in the alias makes it a distinct C++ type, so the
// specialisation does not catch other delegates of the same signature.
Class* ClassDecl<game::TweenEaseFunction>::Get()
{
    return BuildClass<game::TweenEaseFunction>("Assembly-CSharp.dll", "Game", "TweenEaseFunction",
                                               &game::TweenEaseFunction::Describe);
}
Class* ClassDecl<game::TweenApplyFunction>::Get()
{
    return BuildClass<game::TweenApplyFunction>("Assembly-CSharp.dll", "Game", "TweenApplyFunction",
                                                &game::TweenApplyFunction::Describe);
}
} // namespace ravlex

namespace {
// The delegate types register with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kEaseFunctionRegistration(&ravlex::ClassDecl<game::TweenEaseFunction>::Get);
// Hands over the address of Get and not its result, so this line does not itself build the class.
const ravlex::ClassAutoRegister kApplyFunctionRegistration(&ravlex::ClassDecl<game::TweenApplyFunction>::Get);
} // namespace

// Member texts come from the same list that declares the enum, so neither can gain a curve without
// the other. PunchCurve is added by hand because it has no curve function and is not in that list.
RAVLEX_DEFINE_CLASS(game::EaseKind, "Assembly-CSharp.dll", "Game", "EaseKind")
{
    using game::EaseKind;
// Turns one list entry into one registration: QuadIn becomes b.Value("QuadIn", EaseKind::QuadIn).
// It is undefined right after use to keep the name local to this block.
#define TAVIX_TWEEN_EASE_VALUE(name) b.Value(#name, EaseKind::name);
    TAVIX_TWEEN_CURVES(TAVIX_TWEEN_EASE_VALUE)
#undef TAVIX_TWEEN_EASE_VALUE
    b.Value("PunchCurve", EaseKind::PunchCurve);
}

// The texts are written out by hand here, so a new loop kind must be added both to the enum and to
// this block.
RAVLEX_DEFINE_CLASS(game::LoopKind, "Assembly-CSharp.dll", "Game", "LoopKind")
{
    b.Value("Once", game::LoopKind::Once);
    b.Value("Repeat", game::LoopKind::Repeat);
    b.Value("PingPong", game::LoopKind::PingPong);
}

// Member names are the shaders' property names.
RAVLEX_DEFINE_CLASS(game::ColorPropertyName, "Assembly-CSharp.dll", "Game", "ColorPropertyName")
{
    // The text and the C++ enumerator differ on purpose: a leading underscore belongs to the
    // property name. A DefaultColorProperty of 0 stands for this member.
    b.Value("_Color", game::ColorPropertyName::MainColor);
}

// Exposes the static storage itself by address, so a script write to a default changes what C++
// reads, and the reverse.
RAVLEX_DEFINE_CLASS(game::TweenDefaults, "Assembly-CSharp.dll", "Game", "TweenDefaults")
{
    using game::TweenDefaults;
    b.StaticField("DefaultDuration", &TweenDefaults::DefaultDuration);
    b.StaticField("DefaultDelay", &TweenDefaults::DefaultDelay);
    // Registered with its integer type, not as ColorPropertyName, so C++ code has to convert it
    // before using it as the enum.
    b.StaticField("DefaultColorProperty", &TweenDefaults::DefaultColorProperty);
    b.StaticField("UnreadCount", &TweenDefaults::UnreadCount);
    b.StaticField("DefaultEase", &TweenDefaults::DefaultEase);
    b.StaticField("UnreadSeconds", &TweenDefaults::UnreadSeconds);
    b.StaticField("DefaultUseLocal", &TweenDefaults::DefaultUseLocal);
    b.StaticField("DefaultSpace", &TweenDefaults::DefaultSpace);
    b.StaticField("UnreadFlag", &TweenDefaults::UnreadFlag);
    b.StaticField("DefaultPathColor", &TweenDefaults::DefaultPathColor);
    b.StaticField("UpdateTimeFactor", &TweenDefaults::UpdateTimeFactor);
    b.StaticField("DefaultUpdateTime", &TweenDefaults::DefaultUpdateTime);
    b.StaticField("DefaultFadeDepth", &TweenDefaults::DefaultFadeDepth);
    b.StaticField("LookAheadAmount", &TweenDefaults::LookAheadAmount);
    b.StaticField("DefaultUseRealTime", &TweenDefaults::DefaultUseRealTime);
    b.StaticField("DefaultUp", &TweenDefaults::DefaultUp);
    // The link Load depends on: it names only the class, and this line tells the class which
    // function fills the defaults.
    b.StaticConstructor(&TweenDefaults::StaticConstructor);
}

// Registers the component in groups: fields, static fields, then methods. A method with one
// signature can be listed by name alone; an overloaded one needs a static_cast, because the bare
// address of an overloaded name does not say which function is meant. The short aliases keep those
// casts readable and are also used inside the macros further down.
RAVLEX_DEFINE_CLASS(game::TweenEngine, "Assembly-CSharp.dll", "Game", "TweenEngine")
{
    using game::TweenEngine;
    using V = TweenEngine::Vector3Array*;
    using T = TweenEngine::TransformArray*;
    using C = TavixEngine::Color;
    using TavixEngine::Rect;
    using TavixEngine::Vector2;
    using TavixEngine::Vector3;
    b.Parent<TavixEngine::MonoBehaviour>();
    // Lists the instance fields in the same order as the struct, which the header ties to the
    // script declaration order. Insert a new field at the same place in both.
    RAVLEX_FIELDS(TweenId, KindName, MethodName, Ease, Duration, Delay, Loop, IsStepping, IsSuspended, TweenName,
                  ElapsedTime, Progress, DelayStartedAt, UnreadFlag, UseLocal, IsRestart, IsReversed,
                  ResumeDelayPending, IsWaitingDelay, UsesPhysics, Args, MoveSpace, EaseFunction, ApplyFunction,
                  TargetAudio, Vector3Values, Vector2Values, ColorValues, FloatValues, RectValues, PathSpline,
                  PreUpdate, PostUpdate, ColorProperty, LastRealTime, UseRealTime);
    // Both static fields are shared by all tweens. C++ code should reach Registry through
    // GetRegistry, which makes sure the class constructor has run first.
    b.StaticField("Registry", &TweenEngine::Registry);
    b.StaticField("CameraFade", &TweenEngine::CameraFade);
    b.StaticConstructor(&TweenEngine::StaticConstructor);
    RAVLEX_METHODS(MakeArgs, NormalizeArguments, MakeTweenId, LaunchTween, LoadArguments, SelectEaseFunction,
                   PrepareTargets, RemoveTween, WaitStartDelay, RestartAfterDelay, BeginTween, ResolveConflicts,
                   StepTween, AdvanceTime, FinishTween, LoopTween, SendCallback, ResumeDelayWait, PrepareFloatValue,
                   PrepareVector2Value, PrepareVector3Value, PrepareColorValue, PrepareRectValue, ApplyFloatValue,
                   ApplyVector2Value, ApplyVector3Value, ApplyColorValue, ApplyRectValue, TweenValue);
    // Prepare and Apply do not pair one to one: the three scale preparations share ApplyScale, so
    // a change there affects scaling to, by and add alike.
    RAVLEX_METHODS(PrepareMoveTo, ApplyMoveTo, PrepareMoveBy, ApplyMoveBy, PrepareScaleTo, PrepareScaleBy,
                   PrepareScaleAdd, ApplyScale, PrepareRotateTo, ApplyRotateTo, PrepareRotateAdd, PrepareRotateBy,
                   ApplyRotateBy, PrepareLook, ApplyLook, PrepareMovePath, ApplyMovePath, PrimeTarget);
    RAVLEX_METHODS(PrepareShakePosition, ApplyShakePosition, PrepareShakeScale, ApplyShakeScale, PrepareShakeRotation,
                   ApplyShakeRotation, PreparePunchPosition, ApplyPunchPosition, PreparePunchRotation,
                   ApplyPunchRotation, PreparePunchScale, ApplyPunchScale);
    {
        using TavixEngine::GameObject;
        using ravlex::String;
        // These take no game object and have one signature each, so no casts are needed.
        RAVLEX_METHODS(StopAll, StopAllOfKind, StopAllNamed, PauseAll, PauseAllOfKind, ResumeAll, ResumeAllOfKind,
                       CountAll, CountAllOfKind, Count, CountOfKind);
        // Each object operation with and without the include-children flag.
#define TAVIX_TWEEN_CONTROL_METHODS(name)                                                                           \
    b.Method(#name, static_cast<void (*)(GameObject*)>(&TweenEngine::name));                                        \
    b.Method(#name, static_cast<void (*)(GameObject*, bool)>(&TweenEngine::name));
// Serves the kind filters and the name filter alike, since StopNamed has the same parameter types
// as StopOfKind; the registration does not tell the two meanings of the string apart.
#define TAVIX_TWEEN_FILTERED_CONTROL_METHODS(name)                                                                  \
    b.Method(#name, static_cast<void (*)(GameObject*, String*)>(&TweenEngine::name));                               \
    b.Method(#name, static_cast<void (*)(GameObject*, String*, bool)>(&TweenEngine::name));
        // Expands to two methods called "Stop", one taking the object and one taking the object
        // and the include-children flag.
        TAVIX_TWEEN_CONTROL_METHODS(Stop)
        TAVIX_TWEEN_CONTROL_METHODS(Pause)
        TAVIX_TWEEN_CONTROL_METHODS(Resume)
        TAVIX_TWEEN_FILTERED_CONTROL_METHODS(StopOfKind)
        TAVIX_TWEEN_FILTERED_CONTROL_METHODS(StopNamed)
        TAVIX_TWEEN_FILTERED_CONTROL_METHODS(PauseOfKind)
        TAVIX_TWEEN_FILTERED_CONTROL_METHODS(ResumeOfKind)
#undef TAVIX_TWEEN_FILTERED_CONTROL_METHODS
#undef TAVIX_TWEEN_CONTROL_METHODS
    }
    b.Method("FollowLook", static_cast<void (*)(TavixEngine::GameObject*, ravlex::Hashtable*)>(&TweenEngine::FollowLook));
    b.Method("FollowLook", static_cast<void (*)(TavixEngine::GameObject*, Vector3, float)>(&TweenEngine::FollowLook));
// The Vector3 is the target value, which is angles, a scale or a position depending on the method,
// and the float is the follow time.
#define TAVIX_TWEEN_FOLLOW_METHODS(name)                                                                            \
    b.Method(#name, static_cast<void (*)(TavixEngine::GameObject*, ravlex::Hashtable*)>(&TweenEngine::name));       \
    b.Method(#name, static_cast<void (*)(TavixEngine::GameObject*, Vector3, float)>(&TweenEngine::name));
    TAVIX_TWEEN_FOLLOW_METHODS(FollowRotation)
    TAVIX_TWEEN_FOLLOW_METHODS(FollowScale)
    TAVIX_TWEEN_FOLLOW_METHODS(FollowPosition)
#undef TAVIX_TWEEN_FOLLOW_METHODS
    RAVLEX_METHODS(PrepareObjectColour, ApplyObjectColour, PrepareSourceAudio, ApplySourceAudio, PrepareClipShot,
                   ApplyClipShot);
    b.Method("PlayClipShot",
             static_cast<void (*)(TavixEngine::GameObject*, ravlex::Hashtable*)>(&TweenEngine::PlayClipShot));
    using Clip = TavixEngine::AudioClip;
    // The float is the start delay here, not a duration as in the other tween short forms; the
    // length of the tween follows from the clip.
    b.Method("PlayClipShot", static_cast<void (*)(TavixEngine::GameObject*, Clip*, float)>(&TweenEngine::PlayClipShot));
    {
        using TavixEngine::GameObject;
        using Table = ravlex::Hashtable;
        b.Method("TweenColorTo", static_cast<void (*)(GameObject*, Table*)>(&TweenEngine::TweenColorTo));
        b.Method("TweenColorTo", static_cast<void (*)(GameObject*, C, float)>(&TweenEngine::TweenColorTo));
        b.Method("TweenColorFrom", static_cast<void (*)(GameObject*, Table*)>(&TweenEngine::TweenColorFrom));
        b.Method("TweenColorFrom", static_cast<void (*)(GameObject*, C, float)>(&TweenEngine::TweenColorFrom));
        b.Method("TweenAlphaTo", static_cast<void (*)(GameObject*, Table*)>(&TweenEngine::TweenAlphaTo));
        // Alpha comes first and duration second. Both are floats, so neither the cast nor the
        // compiler would notice the two being swapped.
        b.Method("TweenAlphaTo", static_cast<void (*)(GameObject*, float, float)>(&TweenEngine::TweenAlphaTo));
        b.Method("TweenAlphaFrom", static_cast<void (*)(GameObject*, Table*)>(&TweenEngine::TweenAlphaFrom));
        b.Method("TweenAlphaFrom", static_cast<void (*)(GameObject*, float, float)>(&TweenEngine::TweenAlphaFrom));
        b.Method("TweenSoundTo", static_cast<void (*)(GameObject*, Table*)>(&TweenEngine::TweenSoundTo));
        // Three floats in the order volume, pitch, duration; keep that order in any new caller.
        b.Method("TweenSoundTo", static_cast<void (*)(GameObject*, float, float, float)>(&TweenEngine::TweenSoundTo));
        b.Method("TweenSoundFrom", static_cast<void (*)(GameObject*, Table*)>(&TweenEngine::TweenSoundFrom));
        b.Method("TweenSoundFrom",
                 static_cast<void (*)(GameObject*, float, float, float)>(&TweenEngine::TweenSoundFrom));
    }
    {
        using TavixEngine::GameObject;
        using TavixEngine::Texture2D;
        using Table = ravlex::Hashtable;
        // No game object parameter, since these forms act on the overlay held in CameraFade.
        b.Method("TweenCameraFadeFrom", static_cast<void (*)(Table*)>(&TweenEngine::TweenCameraFadeFrom));
        b.Method("TweenCameraFadeFrom", static_cast<void (*)(float, float)>(&TweenEngine::TweenCameraFadeFrom));
        b.Method("TweenCameraFadeTo", static_cast<void (*)(Table*)>(&TweenEngine::TweenCameraFadeTo));
        b.Method("TweenCameraFadeTo", static_cast<void (*)(float, float)>(&TweenEngine::TweenCameraFadeTo));
        b.Method("MakeSolidScreenTexture", &TweenEngine::MakeSolidScreenTexture);
        // Three forms with fewer arguments each time: texture and depth, texture alone, or
        // nothing. The casts include the return type because it is part of the function pointer
        // type.
        b.Method("CreateFadeOverlay", static_cast<GameObject* (*)(Texture2D*, int32_t)>(&TweenEngine::CreateFadeOverlay));
        b.Method("CreateFadeOverlay", static_cast<GameObject* (*)(Texture2D*)>(&TweenEngine::CreateFadeOverlay));
        b.Method("CreateFadeOverlay", static_cast<GameObject* (*)()>(&TweenEngine::CreateFadeOverlay));
        b.Method("SetFadeOverlayDepth", &TweenEngine::SetFadeOverlayDepth);
        b.Method("SetFadeOverlayTexture", &TweenEngine::SetFadeOverlayTexture);
        b.Method("DestroyFadeOverlay", &TweenEngine::DestroyFadeOverlay);
    }
    {
        using TavixEngine::GameObject;
        using Table = ravlex::Hashtable;
        // These are per-call steps and not tweens, so the last float of the short forms is a
        // follow time rather than a duration.
        b.Method("FollowColor", static_cast<void (*)(GameObject*, Table*)>(&TweenEngine::FollowColor));
        b.Method("FollowColor", static_cast<void (*)(GameObject*, C, float)>(&TweenEngine::FollowColor));
        b.Method("FollowFade", static_cast<void (*)(GameObject*, Table*)>(&TweenEngine::FollowFade));
        b.Method("FollowFade", static_cast<void (*)(GameObject*, float, float)>(&TweenEngine::FollowFade));
        b.Method("FollowAudio", static_cast<void (*)(GameObject*, Table*)>(&TweenEngine::FollowAudio));
        b.Method("FollowAudio", static_cast<void (*)(GameObject*, float, float, float)>(&TweenEngine::FollowAudio));
    }
// Registers a table form and a short form for each name. The header applies the same list of 20
// operations to declare them, so a name added there yields 2 declarations and 2 registrations, and
// only the bodies remain to be written.
#define TAVIX_TWEEN_TRANSFORM_METHODS(name)                                                                         \
    b.Method(#name, static_cast<void (*)(TavixEngine::GameObject*, ravlex::Hashtable*)>(&TweenEngine::name));       \
    b.Method(#name, static_cast<void (*)(TavixEngine::GameObject*, Vector3, float)>(&TweenEngine::name));
    TAVIX_TWEEN_TRANSFORM_OPERATIONS(TAVIX_TWEEN_TRANSFORM_METHODS)
#undef TAVIX_TWEEN_TRANSFORM_METHODS
    b.Method("StepTowards", static_cast<float (*)(float, float, float)>(&TweenEngine::StepTowards));
    // The StepTowards overloads agree in name and number of parameters and differ only in the
    // value type, so the cast alone decides which one is registered.
    b.Method("StepTowards", static_cast<Vector2 (*)(Vector2, Vector2, float)>(&TweenEngine::StepTowards));
    b.Method("StepTowards", static_cast<Vector3 (*)(Vector3, Vector3, float)>(&TweenEngine::StepTowards));
    b.Method("StepTowards", static_cast<Rect (*)(Rect, Rect, float)>(&TweenEngine::StepTowards));
// No cast is needed, as each curve has a single signature. The method names equal the EaseKind
// member texts, since both are generated from one list.
#define TAVIX_TWEEN_CURVE_METHOD(name) b.Method(#name, &TweenEngine::name);
    TAVIX_TWEEN_CURVES(TAVIX_TWEEN_CURVE_METHOD)
#undef TAVIX_TWEEN_CURVE_METHOD
    b.Method("AngleLerp", &TweenEngine::AngleLerp);
    // Kept out of the curve list because it takes an amplitude and a value, not start, end and
    // value.
    b.Method("PunchDecay", &TweenEngine::PunchDecay);
    // Its result is what PathPoint expects, not the raw path. A path of 2 points becomes 4 control
    // points, the fewest PathPoint accepts.
    b.Method("PathControlPoints", &TweenEngine::PathControlPoints);
    b.Method("PathPoint", &TweenEngine::PathPoint);
    // Paths come as arrays of points or of transforms, so each path utility is registered once for
    // either kind.
    b.Method("MeasurePath", static_cast<float (*)(V)>(&TweenEngine::MeasurePath));
    b.Method("MeasurePath", static_cast<float (*)(T)>(&TweenEngine::MeasurePath));
    b.Method("EvaluatePath", static_cast<TavixEngine::Vector3 (*)(V, float)>(&TweenEngine::EvaluatePath));
    b.Method("EvaluatePath", static_cast<TavixEngine::Vector3 (*)(T, float)>(&TweenEngine::EvaluatePath));
    // Four forms, from two kinds of target, game object or transform, times two kinds of path.
    b.Method("PlaceOnPath", static_cast<void (*)(TavixEngine::GameObject*, V, float)>(&TweenEngine::PlaceOnPath));
    b.Method("PlaceOnPath", static_cast<void (*)(TavixEngine::GameObject*, T, float)>(&TweenEngine::PlaceOnPath));
    b.Method("PlaceOnPath", static_cast<void (*)(TavixEngine::Transform*, V, float)>(&TweenEngine::PlaceOnPath));
    b.Method("PlaceOnPath", static_cast<void (*)(TavixEngine::Transform*, T, float)>(&TweenEngine::PlaceOnPath));
    // The two With methods take the drawing method as a string and have one signature each, so
    // they stay outside the macro below.
    b.Method("TracePolylineWith", &TweenEngine::TracePolylineWith);
    b.Method("TraceCurveWith", &TweenEngine::TraceCurveWith);
// Four forms per name: points or transforms, each with and without a colour. Applied to six names
// this registers 24 methods.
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

// Registers the spline with only the constructor that takes control points, although C++ can also
// create an empty one.
RAVLEX_DEFINE_CLASS(game::TweenSpline, "Assembly-CSharp.dll", "Game", "TweenSpline")
{
    using game::TweenSpline;
    // Private for scripts while the C++ member is public, so C++ code can reach the array
    // directly.
    RAVLEX_FIELD(ControlPoints, ravlex::FieldAttributes::Private);
    // The template argument must match the parameter type of the C++ constructor exactly, here an
    // array of vectors.
    b.Constructor<ravlex::ArrayOf<TavixEngine::Vector3>*>();
    b.Method("Interpolate", &TweenSpline::Interpolate);
}
