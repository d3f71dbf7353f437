// TweenEngine: the tween engine's arithmetic as static members: the easing curves, the shortest-way angle step,
// the punch decay, the Catmull-Rom path through a list of points, and the path utilities scripts call to
// measure a path, evaluate it, put an object on it and trace it with gizmo lines.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"

#include <cstdint>

namespace ravlex {
class Iterator;
struct String;
struct Hashtable;
template <class T>
struct List;
} // namespace ravlex

namespace TavixEngine {
struct AudioClip;
struct Behaviour;
struct GameObject;
struct Texture2D;
struct Transform;
enum class Space : int32_t; // World 0, Self 1 (Transform.h)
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

// What happens at the end of a run.
enum class LoopKind : int32_t { Once = 0, Repeat = 1, PingPong = 2 };

// Material colour properties of our built-in shaders, by their property names; member 0 is the default. The C++
// names differ from the registered member names, which are the property texts.
enum class ColorPropertyName : int32_t { MainColor = 0 };

// Defaults shared by the tween operations, filled once by the static constructor. Load runs it: C++ code reading a
// field calls Load first, as compiled script code runs the class constructor before a static field is read.
struct TweenDefaults : ravlex::Object {
    static float DefaultDuration;                       // seconds
    static float DefaultDelay;                          // seconds
    static int32_t DefaultColorProperty;                // a ColorPropertyName
    static int32_t UnreadCount;                         // not read
    static EaseKind DefaultEase;                        // ExpoOut
    static float UnreadSeconds;                         // not read
    static bool DefaultUseLocal;
    static TavixEngine::Space DefaultSpace;             // Self
    static bool UnreadFlag;                             // not read
    static TavixEngine::Color DefaultPathColor;         // white
    static float UpdateTimeFactor;
    static float DefaultUpdateTime;                     // seconds
    static int32_t DefaultFadeDepth;
    static float LookAheadAmount;                       // a fraction of the path
    static bool DefaultUseRealTime;
    static TavixEngine::Vector3 DefaultUp;

    static void StaticConstructor();
    static void Load();
};

struct TweenEngine;
struct TweenSpline;

// Marks the tween engine's two delegate types among the delegates of their signatures.
struct TweenEaseFunctionKind {};
struct TweenApplyFunctionKind {};
// (start, end, value) -> the eased value; bound to one component and one curve.
using TweenEaseFunction = ravlex::DelegateOf<float(float, float, float), TweenEaseFunctionKind>;
// The per-frame apply of one kind; bound to one component.
using TweenApplyFunction = ravlex::DelegateOf<void(), TweenApplyFunctionKind>;

// One running tween: a component on the game object it animates, driven by its argument table. Instance fields in
// their script declaration order.
struct TweenEngine : TavixEngine::MonoBehaviour {
    using Vector3 = TavixEngine::Vector3;
    using Vector2 = TavixEngine::Vector2;
    using Color = TavixEngine::Color;
    using Rect = TavixEngine::Rect;
    using Vector3Array = ravlex::ArrayOf<Vector3>;
    using TransformArray = ravlex::ArrayOf<TavixEngine::Transform*>;
    using ColorRow = ravlex::ArrayOf<Color>;
    using Table = ravlex::Hashtable;
    using TableList = ravlex::List<ravlex::Hashtable*>;

    TweenEngine() = default;
    RAVLEX_STAMP_CONSTRUCTOR(TweenEngine, TavixEngine::MonoBehaviour)

    ravlex::String* TweenId = nullptr;    // equal to the table's ArgTweenId entry
    ravlex::String* KindName = nullptr;   // the kind selector
    ravlex::String* MethodName = nullptr; // the method selector
    EaseKind Ease = EaseKind::QuadIn;
    float Duration = 0;                   // seconds from start to end
    float Delay = 0;                      // seconds before the start; while paused, the delay still to wait
    LoopKind Loop = LoopKind::Once;
    bool IsStepping = false;              // the property changes every step
    bool IsSuspended = false;             // paused
    ravlex::String* TweenName = nullptr;
    float ElapsedTime = 0;                // seconds of tween time in this run
    float Progress = 0;                   // 0..1 into the curve; counts down while IsReversed
    float DelayStartedAt = 0;             // game time when the current delay wait began
    bool UnreadFlag = false;              // no operation reads or writes it
    bool UseLocal = false;
    bool IsRestart = false;               // a loop restart: no conflict check, no preparation; never cleared
    bool IsReversed = false;              // the return run of a ping-pong
    bool ResumeDelayPending = false;      // re-enabled mid-delay: the delay wait begins the tween itself
    bool IsWaitingDelay = false;          // the start delay wait is under way, or was when a pause stopped it
    bool UsesPhysics = false;             // a rigid body when the component woke: steps in FixedUpdate
    Table* Args = nullptr;                // the very table held in Registry
    TavixEngine::Space MoveSpace{};
    TweenEaseFunction* EaseFunction = nullptr;   // none for PunchCurve
    TweenApplyFunction* ApplyFunction = nullptr; // bound when the tween begins
    TavixEngine::Behaviour* TargetAudio = nullptr; // the audio source of audio and clip-shot tweens
    ravlex::ArrayOf<Vector3>* Vector3Values = nullptr; // start, end, current
    ravlex::ArrayOf<Vector2>* Vector2Values = nullptr;
    ravlex::ArrayOf<ColorRow*>* ColorValues = nullptr;  // one row per coloured target: start, end, current
    ravlex::ArrayOf<float>* FloatValues = nullptr;
    ravlex::ArrayOf<Rect>* RectValues = nullptr;
    TweenSpline* PathSpline = nullptr;
    Vector3 PreUpdate{};                  // the transform value before this frame's apply
    Vector3 PostUpdate{};                 // and after it
    ColorPropertyName ColorProperty = ColorPropertyName::MainColor;
    float LastRealTime = 0;               // realtimeSinceStartup at the last time step
    bool UseRealTime = false;

    // Argument tables, newest first; made empty by the static constructor.
    static TableList* Registry;
    // The camera fade overlay's game object; null when there is none.
    static TavixEngine::GameObject* CameraFade;
    static void StaticConstructor();
    // Registry after the class constructor has run.
    static TableList* GetRegistry();

    // [Argument tables]
    // Alternating keys and values; an odd count logs MsgOddArgumentCount and gives none, a repeated key raises.
    static Table* MakeArgs(ravlex::ArrayOf<ravlex::Object*>* items);
    // Int32 and Double values become Singles in the caller's table too; the result is a new table with the keys
    // lower-cased (two keys differing only in case raise).
    static Table* NormalizeArguments(Table* args);
    // 15 characters from the first 60 of the id alphabet.
    static ravlex::String* MakeTweenId();
    // Adds the id and target when absent, puts the table at the front of Registry and adds the component.
    static void LaunchTween(TavixEngine::GameObject* target, Table* args);
    void LoadArguments();
    void SelectEaseFunction();
    // Runs the preparation of the tween's kind and method and binds its apply; false (nothing prepared, nothing
    // bound) for a pair no row of the dispatch names.
    bool PrepareTargets();
    // Takes the first table with this tween's id out of Registry and destroys the component.
    void RemoveTween();

    // [Run cycle]
    void Awake();
    void OnEnable();
    ravlex::IEnumerator* Start();
    void Update();
    void FixedUpdate();
    void OnDisable();
    // Takes this tween's own table out of Registry when it is still there.
    void OnDestroy();
    ravlex::IEnumerator* WaitStartDelay();
    ravlex::IEnumerator* RestartAfterDelay();
    void BeginTween();
    void ResolveConflicts();
    void StepTween();
    void AdvanceTime();
    void FinishTween();
    void LoopTween();
    // key: ArgOnStart, ArgOnUpdate or ArgOnComplete.
    void SendCallback(ravlex::String* key);
    void ResumeDelayWait();
    // The bodies of the three coroutines.
    ravlex::Iterator StartBody();
    ravlex::Iterator WaitStartDelayBody();
    ravlex::Iterator RestartAfterDelayBody();
    // The work of Update and FixedUpdate: a step while the run lasts, else its finish.
    void StepOrFinish();

    // [Value tweens]
    void PrepareFloatValue();
    void PrepareVector2Value();
    void PrepareVector3Value();
    void PrepareColorValue();
    void PrepareRectValue();
    void ApplyFloatValue();
    void ApplyVector2Value();
    void ApplyVector3Value();
    void ApplyColorValue();
    void ApplyRectValue();
    // current + (target - current) * speed * deltaTime, per component.
    static float StepTowards(float current, float target, float speed);
    static Vector2 StepTowards(Vector2 current, Vector2 target, float speed);
    static Vector3 StepTowards(Vector3 current, Vector3 target, float speed);
    static Rect StepTowards(Rect current, Rect target, float speed);
    // Needs ArgOnUpdate, ArgFrom and ArgTo; the method follows the exact type of ArgFrom.
    static void TweenValue(TavixEngine::GameObject* target, Table* args);

    // [Colour and audio tweens] ColorValues holds one row per coloured target (every material of a renderer, else
    // one); Vector2Values the (volume, pitch) start, end and current.
    void PrepareObjectColour();
    void ApplyObjectColour();
    void PrepareSourceAudio();
    void ApplySourceAudio();
    // A clip played once after the start delay: the source given, else the object's own, else a new one that does
    // not play on awake; the tween lasts the clip's length over the pitch and applies nothing.
    void PrepareClipShot();
    void ApplyClipShot();
    static void PlayClipShot(TavixEngine::GameObject* target, Table* args);
    static void PlayClipShot(TavixEngine::GameObject* target, TavixEngine::AudioClip* clip, float delay);
    // The colour operations reach the object's subtree, one tween per object, children first, unless
    // ArgIncludeChildren is false; the copies for the children carry ArgIsChildCopy and send no callbacks.
    static void TweenColorTo(TavixEngine::GameObject* target, Table* args);
    static void TweenColorTo(TavixEngine::GameObject* target, Color color, float duration);
    static void TweenColorFrom(TavixEngine::GameObject* target, Table* args);
    static void TweenColorFrom(TavixEngine::GameObject* target, Color color, float duration);
    static void TweenAlphaTo(TavixEngine::GameObject* target, Table* args);
    static void TweenAlphaTo(TavixEngine::GameObject* target, float alpha, float duration);
    static void TweenAlphaFrom(TavixEngine::GameObject* target, Table* args);
    static void TweenAlphaFrom(TavixEngine::GameObject* target, float alpha, float duration);
    static void TweenSoundTo(TavixEngine::GameObject* target, Table* args);
    static void TweenSoundTo(TavixEngine::GameObject* target, float volume, float pitch, float duration);
    static void TweenSoundFrom(TavixEngine::GameObject* target, Table* args);
    static void TweenSoundFrom(TavixEngine::GameObject* target, float volume, float pitch, float duration);
    // The colour operations aimed at the camera fade overlay, ArgAmount its alpha; without a live overlay
    // MsgNoCameraFade and nothing else (the short forms build no table then).
    static void TweenCameraFadeFrom(Table* args);
    static void TweenCameraFadeFrom(float amount, float duration);
    static void TweenCameraFadeTo(Table* args);
    static void TweenCameraFadeTo(float amount, float duration);

    // [Camera fade overlay] One full-screen GUI texture object held in CameraFade, created transparent; the
    // setters and the destroy do nothing while it does not exist, and creating while it exists returns null.
    // A screen-sized texture without mipmaps, every pixel the colour.
    static TavixEngine::Texture2D* MakeSolidScreenTexture(Color color);
    static TavixEngine::GameObject* CreateFadeOverlay(TavixEngine::Texture2D* texture, int32_t depth);
    static TavixEngine::GameObject* CreateFadeOverlay(TavixEngine::Texture2D* texture);
    static TavixEngine::GameObject* CreateFadeOverlay();
    static void SetFadeOverlayDepth(int32_t depth);
    static void SetFadeOverlayTexture(TavixEngine::Texture2D* texture);
    // Takes effect at the end of the frame.
    static void DestroyFadeOverlay();

    // [Transform tweens] Vector3Values holds start, end, current, the last applied value and the start angles.
    void PrepareMoveTo();
    void ApplyMoveTo();
    void PrepareMoveBy();
    void ApplyMoveBy();
    void PrepareScaleTo();
    void PrepareScaleBy();
    void PrepareScaleAdd();
    void ApplyScale();
    void PrepareRotateTo();
    void ApplyRotateTo();
    void PrepareRotateAdd();
    void PrepareRotateBy();
    void ApplyRotateBy();
    void PrepareLook();
    void ApplyLook();
    // Along the Catmull-Rom curve through ArgPathPoints; Vector3Values holds its control points.
    void PrepareMovePath();
    void ApplyMovePath();
    // [Shake and punch tweens] Vector3Values holds the rest value, the amplitude, this step's offset and, for punches
    // of position and rotation, the offset already applied (and for position the start angles).
    void PrepareShakePosition();
    void ApplyShakePosition();
    void PrepareShakeScale();
    void ApplyShakeScale();
    void PrepareShakeRotation();
    void ApplyShakeRotation();
    void PreparePunchPosition();
    void ApplyPunchPosition();
    void PreparePunchRotation();
    void ApplyPunchRotation();
    void PreparePunchScale();
    void ApplyPunchScale();
    // Turns a moving, shaking or punching object a step toward its look target.
    void LateUpdate();
    // A step of a critically damped turn toward ArgLookTarget; no state is kept between calls.
    static void FollowLook(TavixEngine::GameObject* target, Table* args);
    static void FollowLook(TavixEngine::GameObject* target, Vector3 point, float time);
    // One critically damped step of a property toward its target (no state between calls); the table is the
    // caller's own, its numbers made floats in place. Rotation without ArgRotation turns toward (0, 0, 0).
    static void FollowRotation(TavixEngine::GameObject* target, Table* args);
    static void FollowRotation(TavixEngine::GameObject* target, Vector3 angles, float time);
    static void FollowScale(TavixEngine::GameObject* target, Table* args);
    static void FollowScale(TavixEngine::GameObject* target, Vector3 scale, float time);
    // With ArgFaceMotion the step's point goes into the table as the look target, which a look step then faces.
    static void FollowPosition(TavixEngine::GameObject* target, Table* args);
    static void FollowPosition(TavixEngine::GameObject* target, Vector3 position, float time);
    // The colour of the object and (unless ArgIncludeChildren is false) of its subtree, children first; the fade
    // sets the table's alpha channel to ArgAlpha and follows the colour.
    static void FollowColor(TavixEngine::GameObject* target, Table* args);
    static void FollowColor(TavixEngine::GameObject* target, Color color, float time);
    static void FollowFade(TavixEngine::GameObject* target, Table* args);
    static void FollowFade(TavixEngine::GameObject* target, float alpha, float time);
    // The source under ArgAudioSource, else the object's own; without either MsgUpdateNoAudioSource.
    static void FollowAudio(TavixEngine::GameObject* target, Table* args);
    static void FollowAudio(TavixEngine::GameObject* target, float volume, float pitch, float time);

    // [Transform tween operations] Each table form has a short form taking the main value and a duration.
    // A zero move of duration 0.
    static void PrimeTarget(TavixEngine::GameObject* target);
#define TAVIX_TWEEN_TRANSFORM_OPERATIONS(X)                                                                         \
    X(TweenFacingFrom) X(TweenFacingTo) X(TweenPositionTo) X(TweenPositionFrom) X(TweenPositionAdd)                 \
    X(TweenPositionBy) X(TweenScaleTo) X(TweenScaleFrom) X(TweenScaleAdd) X(TweenScaleBy) X(TweenRotationTo)       \
    X(TweenRotationFrom) X(TweenRotationAdd) X(TweenRotationBy) X(TweenShakePosition) X(TweenShakeScale)          \
    X(TweenShakeRotation) X(TweenPunchPosition) X(TweenPunchRotation) X(TweenPunchScale)
#define TAVIX_TWEEN_TRANSFORM_DECLARATION(name)                                                                    \
    static void name(TavixEngine::GameObject* target, Table* args);                                                \
    static void name(TavixEngine::GameObject* target, Vector3 value, float duration);
    TAVIX_TWEEN_TRANSFORM_OPERATIONS(TAVIX_TWEEN_TRANSFORM_DECLARATION)
#undef TAVIX_TWEEN_TRANSFORM_DECLARATION

    // [Tween control] The tweens of an object are its TweenEngine components, enabled or not, in component order;
    // with children, the walk goes on depth first through the subtree, each object before its children. A kind
    // filter matches when it equals, ignoring letter case, the start of the tween's kind followed by its method (an
    // empty filter matches all, a longer one none); a name matches TweenName exactly, and null the unnamed tweens.
    // The registry-wide operations pass over tables whose target is gone.
    static void StopAll();
    static void StopAllOfKind(ravlex::String* kind);
    static void StopAllNamed(ravlex::String* name);
    static void Stop(TavixEngine::GameObject* target);
    static void Stop(TavixEngine::GameObject* target, bool includeChildren);
    static void StopOfKind(TavixEngine::GameObject* target, ravlex::String* kind);
    static void StopOfKind(TavixEngine::GameObject* target, ravlex::String* kind, bool includeChildren);
    static void StopNamed(TavixEngine::GameObject* target, ravlex::String* name);
    static void StopNamed(TavixEngine::GameObject* target, ravlex::String* name, bool includeChildren);
    static void PauseAll();
    static void PauseAllOfKind(ravlex::String* kind);
    static void Pause(TavixEngine::GameObject* target);
    static void Pause(TavixEngine::GameObject* target, bool includeChildren);
    static void PauseOfKind(TavixEngine::GameObject* target, ravlex::String* kind);
    static void PauseOfKind(TavixEngine::GameObject* target, ravlex::String* kind, bool includeChildren);
    static void ResumeAll();
    static void ResumeAllOfKind(ravlex::String* kind);
    static void Resume(TavixEngine::GameObject* target);
    static void Resume(TavixEngine::GameObject* target, bool includeChildren);
    static void ResumeOfKind(TavixEngine::GameObject* target, ravlex::String* kind);
    static void ResumeOfKind(TavixEngine::GameObject* target, ravlex::String* kind, bool includeChildren);
    static int32_t CountAll();
    static int32_t CountAllOfKind(ravlex::String* kind);
    static int32_t Count(TavixEngine::GameObject* target);
    static int32_t CountOfKind(TavixEngine::GameObject* target, ravlex::String* kind);
    // The actions on one tween.
    void StopTween();
    void PauseTween();
    void ResumeTween();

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

namespace ravlex {
// The two delegate types are types of their own, not Func`4 and Action.
template <>
struct ClassDecl<game::TweenEaseFunction> {
    static Class* Get();
};
template <>
struct ClassDecl<game::TweenApplyFunction> {
    static Class* Get();
};
} // namespace ravlex

RAVLEX_DECLARE_CLASS(game::EaseKind)
RAVLEX_DECLARE_CLASS(game::LoopKind)
RAVLEX_DECLARE_CLASS(game::ColorPropertyName)
RAVLEX_DECLARE_CLASS(game::TweenDefaults)
RAVLEX_DECLARE_CLASS(game::TweenEngine)
RAVLEX_DECLARE_CLASS(game::TweenSpline)
