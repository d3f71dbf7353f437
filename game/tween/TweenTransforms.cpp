// TweenTransforms: the tweens that change a transform: move to a point or by an amount, scale, rotate the shortest
// way or by an amount, turn to look at a target, move along a path; the rigid-body hand-over; and the look follower
// that turns a moving object toward its look target after each frame's step.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTransformRules.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cmath>

namespace game {

namespace {

using TavixEngine::Transform;
using TavixEngine::Vector3;
using namespace TweenText;

// Slots of Vector3Values for every kind here except the path, which stores its control points in
// the same field. The prepare methods fill start and end, and each apply eases between them into
// kCurrent. The relative applies also keep kApplied, so that they can move or turn by the
// difference since the last step.
constexpr int32_t kStart = 0;   // P0
constexpr int32_t kEnd = 1;     // P1
constexpr int32_t kCurrent = 2; // P2
constexpr int32_t kApplied = 3; // P3: the value the relative kinds reached at their last step
constexpr int32_t kAngles = 4;  // P4: the world angles when a move by was prepared
constexpr int32_t kTransformValues = 5;

bool Has(ravlex::Hashtable* args, const char* key)
{
    return args->ContainsKey(TweenKey(key));
}

ravlex::Object* Value(ravlex::Hashtable* args, const char* key)
{
    return args->get_Item(TweenKey(key));
}

// Wrong types raise the runtime's invalid cast, missing values its null reference.
float FloatOf(ravlex::Hashtable* args, const char* key)
{
    return ravlex::UnboxValue<float>(Value(args, key));
}

bool FlagOf(ravlex::Hashtable* args, const char* key)
{
    return ravlex::UnboxValue<bool>(Value(args, key));
}

// A missing key reads as false. FlagOf alone would raise on one, so the key test has to come
// first.
bool FlagSet(ravlex::Hashtable* args, const char* key)
{
    return Has(args, key) && FlagOf(args, key);
}

bool IsVector3(ravlex::Object* value)
{
    return ravlex::IsExactInstance(value, ravlex::ClassOf<Vector3>());
}

Vector3 V3(float x, float y, float z)
{
    Vector3 v;
    v.Construct(x, y, z);
    return v;
}

// How the per-axis keys combine with the start's component.
enum class AxisForm { Set, Add, Multiply, Turns };

// Each axis is independent: a component whose key is absent keeps the start's value. With start
// (1, 2, 3) and only ArgY = 5, Set gives (1, 5, 3), Add (1, 7, 3) and Multiply (1, 10, 3).
Vector3 PerAxis(ravlex::Hashtable* args, Vector3 start, AxisForm form)
{
    Vector3 result = start;
    const char* keys[] = {ArgX, ArgY, ArgZ};
    // These point into `result`, so writing through `c` below changes the returned vector and not
    // the caller's `start`.
    float* components[] = {&result.x, &result.y, &result.z};
    for (int32_t i = 0; i < 3; ++i)
    {
        if (!Has(args, keys[i]))
            continue;
        const float value = FloatOf(args, keys[i]);
        float& c = *components[i];
        switch (form)
        {
        case AxisForm::Set: c = value; break;
        case AxisForm::Add: c = c + value; break;
        case AxisForm::Multiply: c = c * value; break;
        // The key counts full turns while the start is in degrees: 0.25 adds 90.
        case AxisForm::Turns: c = c + value * 360.0f; break;
        }
    }
    return result;
}

// A point-or-transform key: a transform gives what `fromTransform` reads of it, a Vector3 itself, any other value
// leaves `start`; present without a value raises.
template <class Read>
Vector3 PointOrTransform(ravlex::Hashtable* args, const char* key, Vector3 start, Read fromTransform)
{
    // The key is known to be present when this runs from EndOf, so the check catches a key that
    // was stored with a null value.
    ravlex::Object* value = ravlex::NullCheck(Value(args, key));
    if (IsExactTransform(value))
        return fromTransform(static_cast<Transform*>(value));
    if (IsVector3(value))
        return ravlex::UnboxValue<Vector3>(value);
    return start;
}

// The end of a to-kind: the main key, else the per-axis keys in the set form.
template <class Read>
Vector3 EndOf(ravlex::Hashtable* args, const char* mainKey, Vector3 start, Read fromTransform)
{
    if (Has(args, mainKey))
        return PointOrTransform(args, mainKey, start, fromTransform);
    return PerAxis(args, start, AxisForm::Set);
}

// The end of a relative kind: the amount combined with the start, else the per-axis keys.
Vector3 AmountEnd(ravlex::Hashtable* args, Vector3 start, AxisForm form)
{
    if (!Has(args, ArgAmount))
        return PerAxis(args, start, form);
    const Vector3 amount = ravlex::UnboxValue<Vector3>(Value(args, ArgAmount));
    switch (form)
    {
    case AxisForm::Multiply: return Vector3::MultiplyComponents(start, amount);
    case AxisForm::Turns: return Vector3::Add(start, Vector3::MultiplyComponents(amount, V3(360, 360, 360)));
    default: return Vector3::Add(start, amount);
    }
}

// Every component of the end the shorter way round from the start; a difference of exactly 180 stays.
Vector3 ShortestWay(Vector3 start, Vector3 end)
{
    return V3(TweenEngine::AngleLerp(start.x, end.x, 1), TweenEngine::AngleLerp(start.y, end.y, 1),
              TweenEngine::AngleLerp(start.z, end.z, 1));
}

// kCurrent and kApplied begin at the start, so the first difference a relative apply takes is only
// what the first step eased. kAngles is left for PrepareMoveBy to fill.
TweenEngine::Vector3Array* NewValues(Vector3 start, Vector3 end)
{
    auto* values = ravlex::NewArray<Vector3>(kTransformValues);
    (*values)[kStart] = start;
    (*values)[kEnd] = end;
    (*values)[kCurrent] = start;
    (*values)[kApplied] = start;
    return values;
}

// Replaces Duration by distance over speed, so it must run after Vector3Values is set. From (0, 0,
// 0) to (3, 4, 0) at speed 2 the tween lasts 2.5. For rotations the distance is in degrees, for
// scales in scale units.
void ApplySpeed(TweenEngine& tween)
{
    if (!Has(tween.Args, ArgSpeed))
        return;
    const Vector3 start = (*tween.Vector3Values)[kStart], end = (*tween.Vector3Values)[kEnd];
    tween.Duration = std::fabs(Vector3::DistanceBetween(start, end)) / FloatOf(tween.Args, ArgSpeed);
}

// Stores the end point as the look target in the tween's own table. LateUpdate finds it there and
// turns the object, and ApplyMoveBy takes the same key as the sign that the orientation may have
// changed since the prepare. It reads kEnd, so NewValues has to come first.
void FaceMotion(TweenEngine& tween)
{
    if (FlagSet(tween.Args, ArgFaceMotion))
        tween.Args->set_Item(TweenKey(ArgLookTarget), ravlex::BoxValue((*tween.Vector3Values)[kEnd]));
}

Vector3 Eased(TweenEngine& tween, Vector3 start, Vector3 end)
{
    TweenEaseFunction* ease = ravlex::NullCheck(tween.EaseFunction);
    Vector3 result;
    result.x = ease->Invoke(start.x, end.x, tween.Progress);
    result.y = ease->Invoke(start.y, end.y, tween.Progress);
    result.z = ease->Invoke(start.z, end.z, tween.Progress);
    return result;
}

// Eases from the fixed start every time, not from the last current value, so rounding does not
// build up from step to step.
void EaseCurrent(TweenEngine& tween)
{
    ravlex::ArrayOf<Vector3>& v = *tween.Vector3Values;
    v[kCurrent] = Eased(tween, v[kStart], v[kEnd]);
}

// A value under ArgUpVector that is not exactly a Vector3 is passed over without an error and the
// default is used. The defaults have to be loaded before DefaultUp is read.
Vector3 Up(ravlex::Hashtable* args)
{
    if (Has(args, ArgUpVector))
    {
        ravlex::Object* up = Value(args, ArgUpVector);
        if (IsVector3(up))
            return ravlex::UnboxValue<Vector3>(up);
    }
    TweenDefaults::Load();
    return TweenDefaults::DefaultUp;
}

// Turns at once toward a transform (a destroyed one: no turn) or a world point; another value turns nothing.
void TurnToward(Transform* self, ravlex::Object* target, Vector3 up)
{
    if (IsExactTransform(target))
        self->LookAtTransform(static_cast<Transform*>(target), up);
    else if (IsVector3(target))
        self->LookAtPoint(ravlex::UnboxValue<Vector3>(target), up);
}

// `angles` are taken as local or world by UseLocal, the same flag by which PrepareRotateTo reads
// its start. The filter comes before the quaternion is built, because one NaN angle would spoil
// more than its own axis there.
void WriteRotation(TweenEngine& tween, Transform* self, Vector3 angles)
{
    angles = FiniteOrZero(angles);
    const TavixEngine::Quaternion rotation = TavixEngine::Quaternion::EulerFromDegrees(angles.x, angles.y, angles.z);
    if (tween.UseLocal)
        self->SetLocalRotation(rotation);
    else
        self->SetRotation(rotation);
}

// UseLocal picks the space, as it does for the start in PrepareMoveTo; the two have to agree or
// the object would jump at the first step.
void WritePosition(TweenEngine& tween, Transform* self, Vector3 position)
{
    position = FiniteOrZero(position);
    if (tween.UseLocal)
        self->SetLocalPosition(position);
    else
        self->SetPosition(position);
}

} // namespace

Transform* TransformOf(TavixEngine::GameObject* target)
{
    return static_cast<Transform*>(ravlex::NullCheck(ravlex::NullCheck(target)->get_transform()));
}

Transform* OwnTransform(TweenEngine& tween)
{
    return static_cast<Transform*>(ravlex::NullCheck(tween.GetTransform()));
}

TavixEngine::GameObject* ChildObject(Transform* parent, int32_t index)
{
    Transform* child = ravlex::NullCheck(ravlex::NullCheck(parent)->GetChild(index));
    return static_cast<TavixEngine::GameObject*>(child->GetGameObject());
}

// With a rigid body the transform goes back to where the step began and the body carries it at the physics step.
void HandOverPosition(TweenEngine& tween, Transform* self)
{
    tween.PostUpdate = self->GetPosition();
    if (!tween.UsesPhysics)
        return;
    self->SetPosition(tween.PreUpdate);
    ravlex::NullCheck(static_cast<TavixEngine::Rigidbody*>(tween.get_rigidbody()))->MovePosition(tween.PostUpdate);
}

// The same order as for positions, with world Euler angles: read the result, put the old angles
// back, then give the body the result as a quaternion.
void HandOverAngles(TweenEngine& tween, Transform* self)
{
    tween.PostUpdate = self->GetEulerAngles();
    if (!tween.UsesPhysics)
        return;
    self->SetEulerAngles(tween.PreUpdate);
    const Vector3 e = tween.PostUpdate;
    auto* body = static_cast<TavixEngine::Rigidbody*>(tween.get_rigidbody());
    ravlex::NullCheck(body)->MoveRotation(TavixEngine::Quaternion::EulerFromDegrees(e.x, e.y, e.z));
}

Vector3 WorldPositionOf(Transform* t)
{
    return t->GetPosition();
}

Vector3 WorldAnglesOf(Transform* t)
{
    return t->GetEulerAngles();
}

Vector3 LocalScaleOf(Transform* t)
{
    return t->GetLocalScale();
}

bool IsExactTransform(ravlex::Object* value)
{
    return ravlex::IsExactInstance(value, ravlex::ClassOf<Transform>());
}

TweenEngine::Vector3Array* CopyPathPoints(ravlex::Object* value)
{
    // Checked before the cast, because a class cast lets null through and the length would then be
    // read from nothing.
    ravlex::NullCheck(value);
    if (ravlex::IsExactInstance(value, ravlex::ClassOf<TweenEngine::Vector3Array>()))
    {
        auto* given = static_cast<TweenEngine::Vector3Array*>(value);
        auto* points = ravlex::NewArray<Vector3>(given->Length());
        for (int32_t i = 0; i < given->Length(); ++i)
            (*points)[i] = (*given)[i];
        return points;
    }
    auto* transforms = static_cast<TweenEngine::TransformArray*>(
        ravlex::CastClass(value, ravlex::ClassOf<TweenEngine::TransformArray>()));
    auto* points = ravlex::NewArray<Vector3>(transforms->Length());
    // Each position is read once, here, so a transform that moves later does not bend the path.
    for (int32_t i = 0; i < transforms->Length(); ++i)
        (*points)[i] = ravlex::NullCheck((*transforms)[i])->GetPosition();
    return points;
}

// `before` and `after` must be in the same space. With before (10, 20, 30), after (40, 50, 0) and
// the text of ArgY, the result is (10, 50, 30).
Vector3 KeepLookAxis(ravlex::Hashtable* args, Vector3 before, Vector3 after)
{
    if (!Has(args, ArgLookAxis))
        return after;
    auto* axis = static_cast<ravlex::String*>(
        ravlex::CastClass(Value(args, ArgLookAxis), ravlex::ClassOf<ravlex::String>()));
    // A null value passes the cast above, so it is handled here as if no axis were named.
    if (axis == nullptr)
        return after;
    if (ravlex::StringEquals(axis, TweenKey(ArgX)))
        return V3(after.x, before.y, before.z);
    if (ravlex::StringEquals(axis, TweenKey(ArgY)))
        return V3(before.x, after.y, before.z);
    if (ravlex::StringEquals(axis, TweenKey(ArgZ)))
        return V3(before.x, before.y, after.z);
    return after;
}

void TweenEngine::PrepareMoveTo()
{
    Transform* self = OwnTransform(*this);
    const Vector3 start = UseLocal ? self->GetLocalPosition() : self->GetPosition();
    Vector3Values = NewValues(start, EndOf(Args, ArgPosition, start, &WorldPositionOf));
    FaceMotion(*this);
    ApplySpeed(*this);
}

// PreUpdate is read before anything is written, and HandOverPosition runs after the last write;
// with a rigid body it undoes the write and passes the new position on.
void TweenEngine::ApplyMoveTo()
{
    Transform* self = OwnTransform(*this);
    PreUpdate = self->GetPosition();
    EaseCurrent(*this);
    WritePosition(*this, self, (*Vector3Values)[kCurrent]);
    // An ease function need not return exactly the end value at 1, so the last step writes the
    // stored end itself.
    if (Progress == 1.0f)
        WritePosition(*this, self, (*Vector3Values)[kEnd]);
    HandOverPosition(*this, self);
}

// The start is always the world position, whatever UseLocal says. It serves as the base for
// easing; the apply only uses differences from it, in the axes MoveSpace selects.
void TweenEngine::PrepareMoveBy()
{
    Transform* self = OwnTransform(*this);
    const Vector3 start = self->GetPosition();
    Vector3Values = NewValues(start, AmountEnd(Args, start, AxisForm::Add));
    (*Vector3Values)[kAngles] = self->GetEulerAngles();
    FaceMotion(*this);
    ApplySpeed(*this);
}

// Moves by what the ease gained since the last step: if the eased x was 3 beyond the start and is
// now 5 beyond, this step moves 2. Movement that other code gave the object in between is
// therefore kept.
void TweenEngine::ApplyMoveBy()
{
    Transform* self = OwnTransform(*this);
    ravlex::ArrayOf<Vector3>& v = *Vector3Values;
    PreUpdate = self->GetPosition();
    // A step along the object's own axes uses the orientation it had when the move was prepared, whatever the look
    // update turned since.
    const bool turned = Has(Args, ArgLookTarget);
    Vector3 angles{};
    if (turned)
    {
        angles = self->GetEulerAngles();
        // Put back below once the move is done, so the turn the look update made is not lost.
        self->SetEulerAngles(v[kAngles]);
    }
    EaseCurrent(*this);
    self->MoveBy(static_cast<int32_t>(MoveSpace), FiniteOrZero(Vector3::Subtract(v[kCurrent], v[kApplied])));
    // Must follow the move, since the difference above needs the old value.
    v[kApplied] = v[kCurrent];
    if (turned)
        self->SetEulerAngles(angles);
    HandOverPosition(*this, self);
}

void TweenEngine::PrepareScaleTo()
{
    const Vector3 start = OwnTransform(*this)->GetLocalScale();
    Vector3Values = NewValues(start, EndOf(Args, ArgScale, start, &LocalScaleOf));
    ApplySpeed(*this);
}

void TweenEngine::PrepareScaleBy()
{
    const Vector3 start = OwnTransform(*this)->GetLocalScale();
    Vector3Values = NewValues(start, AmountEnd(Args, start, AxisForm::Multiply));
    ApplySpeed(*this);
}

void TweenEngine::PrepareScaleAdd()
{
    const Vector3 start = OwnTransform(*this)->GetLocalScale();
    Vector3Values = NewValues(start, AmountEnd(Args, start, AxisForm::Add));
    ApplySpeed(*this);
}

// Serves scale values in absolute form, so it sets the scale instead of multiplying it; the
// prepare methods have already worked the amounts into the end. PreUpdate and the hand-over are
// not involved, as they carry only position and angles.
void TweenEngine::ApplyScale()
{
    Transform* self = OwnTransform(*this);
    EaseCurrent(*this);
    self->SetLocalScale(FiniteOrZero((*Vector3Values)[kCurrent]));
    if (Progress == 1.0f)
        self->SetLocalScale(FiniteOrZero((*Vector3Values)[kEnd]));
}

// Turns at most 180 degrees on each axis, because the end is replaced by its equivalent nearest
// the start. ApplySpeed comes after that, so the duration is measured on the shorter way.
void TweenEngine::PrepareRotateTo()
{
    Transform* self = OwnTransform(*this);
    const Vector3 start = UseLocal ? self->GetLocalEulerAngles() : self->GetEulerAngles();
    const Vector3 end = EndOf(Args, ArgRotation, start, &WorldAnglesOf);
    Vector3Values = NewValues(start, ShortestWay(start, end));
    ApplySpeed(*this);
}

void TweenEngine::ApplyRotateTo()
{
    Transform* self = OwnTransform(*this);
    PreUpdate = self->GetEulerAngles();
    EaseCurrent(*this);
    WriteRotation(*this, self, (*Vector3Values)[kCurrent]);
    if (Progress == 1.0f)
        WriteRotation(*this, self, (*Vector3Values)[kEnd]);
    HandOverAngles(*this, self);
}

// ShortestWay is left out on purpose of the amount: adding 720 degrees has to give two whole
// turns, not none.
void TweenEngine::PrepareRotateAdd()
{
    const Vector3 start = OwnTransform(*this)->GetEulerAngles();
    Vector3Values = NewValues(start, AmountEnd(Args, start, AxisForm::Add));
    ApplySpeed(*this);
}

// As PrepareRotateAdd, but the amount counts turns. From y = 350 an amount of 0.25 gives an end of
// 440, which stays above 360 so that the easing covers the full 90 degrees.
void TweenEngine::PrepareRotateBy()
{
    const Vector3 start = OwnTransform(*this)->GetEulerAngles();
    Vector3Values = NewValues(start, AmountEnd(Args, start, AxisForm::Turns));
    ApplySpeed(*this);
}

// Rotates by the eased difference since the last step and never compares with the angles read back
// from the transform, which may have wrapped. With y from 350 to 440, eased values of 395 and then
// 440 rotate by 45 twice.
void TweenEngine::ApplyRotateBy()
{
    Transform* self = OwnTransform(*this);
    ravlex::ArrayOf<Vector3>& v = *Vector3Values;
    PreUpdate = self->GetEulerAngles();
    EaseCurrent(*this);
    self->RotateByEuler(static_cast<int32_t>(MoveSpace), FiniteOrZero(Vector3::Subtract(v[kCurrent], v[kApplied])));
    v[kApplied] = v[kCurrent];
    HandOverAngles(*this, self);
}

// Finds the end angles by really turning the transform to the target, reading the result and
// putting the start back, all before the method returns. An axis to keep is applied before the
// shortest way is chosen, so a kept angle gives a difference of zero.
void TweenEngine::PrepareLook()
{
    Transform* self = OwnTransform(*this);
    const Vector3 start = self->GetEulerAngles();
    if (Has(Args, ArgLookTarget))
        TurnToward(self, Value(Args, ArgLookTarget), Up(Args));
    else
    {
        TavixEngine::Debug::LogAsError(TweenKey(MsgNoLookTarget));
        // The method goes on after this. Nothing has turned the transform, so the end equals the
        // start.
        RemoveTween();
    }
    Vector3 end = self->GetEulerAngles();
    self->SetEulerAngles(start);
    end = KeepLookAxis(Args, start, end);
    Vector3Values = NewValues(start, ShortestWay(start, end));
    ApplySpeed(*this);
}

void TweenEngine::ApplyLook()
{
    EaseCurrent(*this);
    WriteRotation(*this, OwnTransform(*this), (*Vector3Values)[kCurrent]);
}

// Builds the spline's points: one control point, the path, one control point. If the object is not
// at the first point, its current position is put in front of the path unless ArgMoveToPath holds
// false; a missing key counts as true.
void TweenEngine::PrepareMovePath()
{
    Vector3Array* points = CopyPathPoints(Value(Args, ArgPathPoints));
    const Vector3 first = (*points)[0]; // an empty path raises here
    const int32_t n = points->Length();
    // Counts the given points only, so a single point is refused even where the object's position
    // could have served as a second.
    if (n == 1)
    {
        // Too few control points for a curve: the tween goes, and no apply is bound, so it never steps.
        TavixEngine::Debug::LogAsError(TweenKey(MsgPathTooShort));
        RemoveTween();
        return;
    }
    Transform* self = OwnTransform(*this);
    const Vector3 current = self->GetPosition();
    int32_t lead = 2;
    if (Vector3::NotEqual(current, first) && !(Has(Args, ArgMoveToPath) && !FlagOf(Args, ArgMoveToPath)))
        lead = 3;
    auto* p = ravlex::NewArray<Vector3>(lead + n);
    // Index of the first given point. With 3 points, lead 2 makes 5 entries with the points at 1
    // to 3; lead 3 makes 6 with the points at 2 to 4 and the current position at 1.
    const int32_t offset = lead - 1;
    if (lead == 3)
        (*p)[1] = current;
    for (int32_t i = 0; i < n; ++i)
        (*p)[offset + i] = (*points)[i];
    // The outer control points mirror their neighbours across the path's ends: with x = 0 at index
    // 1 and x = 4 at index 2, index 0 gets -4. They need the inner entries, so the copy loop has
    // to run first.
    const int32_t last = p->Length() - 1;
    (*p)[0] = Vector3::Add((*p)[1], Vector3::Subtract((*p)[1], (*p)[2]));
    (*p)[last] = Vector3::Add((*p)[last - 1], Vector3::Subtract((*p)[last - 1], (*p)[last - 2]));
    // The path ends where it starts, so the control points are taken from the other end of the
    // loop instead and the curve runs smoothly through the joint.
    if (Vector3::Equal((*p)[1], (*p)[last - 1]))
    {
        const Vector3 before = (*p)[last - 2], after = (*p)[2];
        (*p)[0] = before;
        (*p)[last] = after;
    }
    Vector3Values = p;
    PathSpline = ravlex::New<TweenSpline>(p);
    // Uses the length of the curve and not the straight distance, which is why ApplySpeed is not
    // called here.
    if (Has(Args, ArgSpeed))
        Duration = MeasurePath(p) / FloatOf(Args, ArgSpeed);
}

void TweenEngine::ApplyMovePath()
{
    Transform* self = OwnTransform(*this);
    PreUpdate = self->GetPosition();
    TweenEaseFunction* ease = ravlex::NullCheck(EaseFunction);
    // The ease gives the place along the whole path from 0 to 1. An ease that overshoots is held
    // at the path's ends.
    const float t = TavixEngine::Mathf::ClampFloat(ease->Invoke(0, 1, Progress), 0, 1);
    WritePosition(*this, self, ravlex::NullCheck(PathSpline)->Interpolate(t));
    if (FlagSet(Args, ArgFaceMotion))
    {
        TweenDefaults::Load();
        const float ahead = Has(Args, ArgLookAhead) ? FloatOf(Args, ArgLookAhead) : TweenDefaults::LookAheadAmount;
        // A point a little further along becomes the look target. The sum is capped at 1: progress
        // 0.95 with 0.1 ahead looks at the end of the path.
        const float t2 =
            TavixEngine::Mathf::ClampFloat(ease->Invoke(0, 1, TavixEngine::Mathf::MinFloat(1, ahead + Progress)), 0, 1);
        Args->set_Item(TweenKey(ArgLookTarget), ravlex::BoxValue(PathSpline->Interpolate(t2)));
    }
    HandOverPosition(*this, self);
}

// Only these three kinds are followed. A look tween also has ArgLookTarget in its table, but turns
// the object in its own apply.
void TweenEngine::LateUpdate()
{
    if (Args == nullptr || !IsStepping || !Has(Args, ArgLookTarget))
        return;
    const bool turns = ravlex::StringEquals(KindName, TweenKey(KindMove)) ||
                       ravlex::StringEquals(KindName, TweenKey(KindShake)) ||
                       ravlex::StringEquals(KindName, TweenKey(KindPunch));
    if (turns)
        FollowLook(static_cast<TavixEngine::GameObject*>(GetGameObject()), Args);
}

// Turns the object one smoothed step toward its target. The full turn is made only to read its
// angles and is undone before the damped step is written.
void TweenEngine::FollowLook(TavixEngine::GameObject* target, Table* args)
{
    // The caller's own table is read: normalising converts its numbers in place.
    NormalizeArguments(args);
    TweenDefaults::Load();
    float smooth = TweenDefaults::DefaultUpdateTime;
    if (Has(args, ArgLookTime))
        smooth = FloatOf(args, ArgLookTime) * TweenDefaults::UpdateTimeFactor;
    else if (Has(args, ArgDuration))
        smooth = FloatOf(args, ArgDuration) * 0.15f * TweenDefaults::UpdateTimeFactor;
    Transform* self = TransformOf(target);
    const Vector3 before = self->GetEulerAngles();
    if (!Has(args, ArgLookTarget))
    {
        TavixEngine::Debug::LogAsError(TweenKey(MsgFollowNoLookTarget));
        return;
    }
    TurnToward(self, Value(args, ArgLookTarget), Up(args));
    const Vector3 turned = self->GetEulerAngles();
    self->SetEulerAngles(before);
    // Starts at zero on every call, so no turning speed is carried from one frame to the next.
    float velocity[3] = {0, 0, 0};
    const Vector3 step =
        V3(TavixEngine::Mathf::SpringDampAngleDefault(before.x, turned.x, velocity[0], smooth),
           TavixEngine::Mathf::SpringDampAngleDefault(before.y, turned.y, velocity[1], smooth),
           TavixEngine::Mathf::SpringDampAngleDefault(before.z, turned.z, velocity[2], smooth));
    self->SetEulerAngles(step);
    if (Has(args, ArgLookAxis))
        self->SetEulerAngles(KeepLookAxis(args, before, step));
}

} // namespace game
