// TweenFollowers: the per-frame followers of colour, fade, rotation, scale, position and audio: each call moves the
// property one critically damped step toward its target and keeps nothing, so called every frame with the same
// target the property glides there. Each long form takes the caller's own table, each short form builds one.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTransformRules.h"
#include "game/tween/TweenTexts.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"

#include <initializer_list>
#include <utility>

namespace game {

namespace {

using TavixEngine::GameObject;
using TavixEngine::Transform;
using TavixEngine::Vector3;
using Table = ravlex::Hashtable;
using namespace TweenText;

// ArgDuration scaled by the update factor, else the default update time.
float SmoothTime(Table* args)
{
    // Load runs before either branch reads a default, so the first follower call of a run already
    // sees loaded values. Only a duration from the table is scaled: if the factor were 0.5, a
    // duration of 2 would give 1, while the default update time is used as it stands.
    TweenDefaults::Load();
    return HasArg(args, ArgDuration) ? FloatArg(args, ArgDuration) * TweenDefaults::UpdateTimeFactor
                                  : TweenDefaults::DefaultUpdateTime;
}

// The flag in the table wins over the default. Callers keep the answer in one variable and use it
// both to pick the pose they read and the setter they write, so the two stay in the same space.
bool LocalFlag(Table* args)
{
    TweenDefaults::Load();
    return HasArg(args, ArgUseLocal) ? ravlex::UnboxValue<bool>(ArgValue(args, ArgUseLocal))
                                     : TweenDefaults::DefaultUseLocal;
}

// One step from a zero velocity, per component; the angle form goes the short way round.
float Step(float current, float target, float smooth, bool angle)
{
    // The velocity ends with the call, so no speed carries over to the next frame. The next step
    // starts from rest, wherever the property then stands.
    float velocity = 0;
    return angle ? TavixEngine::Mathf::SpringDampAngleDefault(current, target, velocity, smooth)
                 : TavixEngine::Mathf::SpringDampDefault(current, target, velocity, smooth);
}

// With the angle form each axis picks its own short way: from 350 to 10 an axis climbs 20 degrees
// through 360 instead of falling 340.
Vector3 Step(Vector3 current, Vector3 target, float smooth, bool angle)
{
    Vector3 result;
    result.x = Step(current.x, target.x, smooth, angle);
    result.y = Step(current.y, target.y, smooth, angle);
    result.z = Step(current.z, target.z, smooth, angle);
    return result;
}

// A point-or-transform key: a transform gives what `read` takes of it, a Vector3 itself, another type nothing;
// without the key the per-axis keys replace components when `perAxis` is set.
template <class Read>
Vector3 TargetOf(Table* args, const char* key, Vector3 target, Read read, bool perAxis)
{
    // A key that is present shuts out the per-axis keys, even when its value has a type that
    // cannot be used.
    if (HasArg(args, key))
    {
        ravlex::Object* value = ArgValue(args, key);
        if (IsExactTransform(value))
            return read(static_cast<Transform*>(value));
        if (ravlex::IsExactInstance(value, ravlex::ClassOf<Vector3>()))
            return ravlex::UnboxValue<Vector3>(value);
        // The caller's fallback comes back unchanged. For position and scale that is the current
        // value, so the step has no distance to cover.
        return target;
    }
    // With a current value of (1, 2, 3) and only a y key of 5, the goal is (1, 5, 3), so x and z
    // hold still.
    return perAxis ? WithAxisKeys(args, target) : target;
}

// The result may be no usable body, so callers test it with Alive before they move it.
TavixEngine::Rigidbody* BodyOf(GameObject* target)
{
    return static_cast<TavixEngine::Rigidbody*>(target->get_rigidbody());
}

} // namespace

Table* ShortFormTable(std::initializer_list<std::pair<const char*, ravlex::Object*>> entries, float time)
{
    // Two slots for each entry, plus two for the duration: one entry needs 4 slots, the two of the
    // audio form need 6. Keys sit at even indexes, each followed by its value.
    auto* items = ravlex::NewArray<ravlex::Object*>(static_cast<int32_t>(entries.size() * 2 + 2));
    int32_t i = 0;
    for (const auto& [key, value] : entries)
    {
        (*items)[i++] = TweenKey(key);
        (*items)[i++] = value;
    }
    (*items)[i++] = TweenKey(ArgDuration);
    (*items)[i] = ravlex::BoxValue(time);
    return TweenEngine::MakeArgs(items);
}

void TweenEngine::FollowColor(GameObject* target, Table* args)
{
    // The same table comes through here again for each child, so normalising must accept a table
    // that is already normalised.
    NormalizeArguments(args);
    Transform* self = TransformOf(target);
    const bool children =
        !HasArg(args, ArgIncludeChildren) || ravlex::UnboxValue<bool>(ArgValue(args, ArgIncludeChildren));
    // Each child call walks its own children with the same table, so the whole subtree is stepped,
    // deepest objects first. Each object starts from its own colour.
    if (children)
        for (int32_t i = 0; i < self->GetChildCount(); ++i)
            FollowColor(ChildObject(self, i), args);
    const float smooth = SmoothTime(args);
    TavixEngine::Color current{};
    // An object that shows no colour is skipped only at the final write, so it still passes the
    // step on to its children.
    const bool shown = ReadShownColor(target, current);
    const TavixEngine::Color goal = GivenColor(args, current);
    TavixEngine::Color result;
    result.r = Step(current.r, goal.r, smooth, false);
    result.g = Step(current.g, goal.g, smooth, false);
    result.b = Step(current.b, goal.b, smooth, false);
    result.a = Step(current.a, goal.a, smooth, false);
    if (shown)
        WriteShownColor(target, result);
}

// The alpha is stored under the colour's alpha key in the caller's own table and stays there after
// the call. FollowColor then does the stepping, children included.
void TweenEngine::FollowFade(GameObject* target, Table* args)
{
    // Without ArgAlpha the channel holds nothing, and the colour step raises the null reference.
    ravlex::NullCheck(args)->set_Item(TweenKey(ArgColorA), ArgValue(args, ArgAlpha));
    FollowColor(target, args);
}

void TweenEngine::FollowRotation(GameObject* target, Table* args)
{
    NormalizeArguments(args);
    const float smooth = SmoothTime(args);
    Transform* self = TransformOf(target);
    // World angles are taken before any write, even in local mode, because the rigid body branch
    // must restore this pose.
    const Vector3 before = self->GetEulerAngles();
    const bool local = LocalFlag(args);
    const Vector3 current = local ? self->GetLocalEulerAngles() : self->GetEulerAngles();
    const Vector3 goal = TargetOf(args, ArgRotation, Vector3{}, &WorldAnglesOf, false);
    // The filter runs on the stepped result, so it catches a bad number from the current value,
    // the goal or the smooth time. Axes are judged separately: (NaN, 5, infinity) is written as
    // (0, 5, 0).
    const Vector3 result = FiniteOrZero(Step(current, goal, smooth, true));
    if (local)
        self->SetLocalEulerAngles(result);
    else
        self->SetEulerAngles(result);
    // A rigid body keeps its pose in this frame and is carried to the new one by the physics step.
    TavixEngine::Rigidbody* body = BodyOf(target);
    if (TavixEngine::Alive(body))
    {
        // Reading the world angles back after the write lets the transform convert a local result.
        // This has to happen before the old pose is restored, or the body would be sent to where
        // it already is.
        const Vector3 e = self->GetEulerAngles();
        self->SetEulerAngles(before);
        body->MoveRotation(TavixEngine::Quaternion::EulerFromDegrees(e.x, e.y, e.z));
    }
}

void TweenEngine::FollowScale(GameObject* target, Table* args)
{
    NormalizeArguments(args);
    const float smooth = SmoothTime(args);
    Transform* self = TransformOf(target);
    const Vector3 current = self->GetLocalScale();
    // Without a scale key or axis keys the goal equals the current scale.
    const Vector3 goal = TargetOf(args, ArgScale, current, &LocalScaleOf, true);
    self->SetLocalScale(FiniteOrZero(Step(current, goal, smooth, false)));
}

void TweenEngine::FollowPosition(GameObject* target, Table* args)
{
    NormalizeArguments(args);
    const float smooth = SmoothTime(args);
    Transform* self = TransformOf(target);
    const Vector3 before = self->GetPosition();
    const bool local = LocalFlag(args);
    const Vector3 current = local ? self->GetLocalPosition() : self->GetPosition();
    const Vector3 goal = TargetOf(args, ArgPosition, current, &WorldPositionOf, true);
    const Vector3 result = FiniteOrZero(Step(current, goal, smooth, false));
    // This replaces any look target the caller gave and leaves the new one in the table. It must
    // come before the test below, which then finds the key.
    if (HasArg(args, ArgFaceMotion) && ravlex::UnboxValue<bool>(ArgValue(args, ArgFaceMotion)))
        args->set_Item(TweenKey(ArgLookTarget), ravlex::BoxValue(result));
    // The object still stands where it was, so it turns toward where it is going.
    if (HasArg(args, ArgLookTarget))
        FollowLook(target, args);
    if (local)
        self->SetLocalPosition(result);
    else
        self->SetPosition(result);
    TavixEngine::Rigidbody* body = BodyOf(target);
    if (TavixEngine::Alive(body))
    {
        // The world position is read back before the restore, so a local result reaches the body
        // in world space. The restore sets only the position.
        const Vector3 reached = self->GetPosition();
        self->SetPosition(before);
        body->MovePosition(reached);
    }
}

void TweenEngine::FollowAudio(GameObject* target, Table* args)
{
    NormalizeArguments(args);
    const float smooth = SmoothTime(args);
    TavixEngine::AudioSource* source = nullptr;
    if (HasArg(args, ArgAudioSource))
        source = static_cast<TavixEngine::AudioSource*>(
            ravlex::CastClass(ArgValue(args, ArgAudioSource), ravlex::ClassOf<TavixEngine::AudioSource>()));
    else
    {
        // The target is needed only here; with a source in the table it is never touched. A
        // missing source is logged and ends the call with nothing changed.
        source = static_cast<TavixEngine::AudioSource*>(ravlex::NullCheck(target)->get_audio());
        if (!TavixEngine::Alive(source))
        {
            TavixEngine::Debug::LogAsError(TweenKey(MsgUpdateNoAudioSource));
            return;
        }
    }
    // A source taken from the table has had no Alive test, so this check covers that branch.
    ravlex::NullCheck(source);
    // Both current values double as goals when their key is absent.
    const float volume = source->get_volume(), pitch = source->get_pitch();
    const float toVolume = HasArg(args, ArgVolume) ? FloatArg(args, ArgVolume) : volume;
    const float toPitch = HasArg(args, ArgPitch) ? FloatArg(args, ArgPitch) : pitch;
    const float newVolume = Step(volume, toVolume, smooth, true);
    const float newPitch = Step(pitch, toPitch, smooth, true);
    source->set_volume(newVolume);
    source->set_pitch(newPitch);
}

// The table has no children key, so the step also reaches all descendants.
void TweenEngine::FollowColor(GameObject* target, TavixEngine::Color color, float time)
{
    FollowColor(target, ShortFormTable({{ArgColor, ravlex::BoxValue(color)}}, time));
}

void TweenEngine::FollowFade(GameObject* target, float alpha, float time)
{
    FollowFade(target, ShortFormTable({{ArgAlpha, ravlex::BoxValue(alpha)}}, time));
}

// No local flag is passed, so the default decides between local and world angles.
void TweenEngine::FollowRotation(GameObject* target, Vector3 angles, float time)
{
    FollowRotation(target, ShortFormTable({{ArgRotation, ravlex::BoxValue(angles)}}, time));
}

void TweenEngine::FollowScale(GameObject* target, Vector3 scale, float time)
{
    FollowScale(target, ShortFormTable({{ArgScale, ravlex::BoxValue(scale)}}, time));
}

// Without look or face-motion keys in the table, the object moves without a turn.
void TweenEngine::FollowPosition(GameObject* target, Vector3 position, float time)
{
    FollowPosition(target, ShortFormTable({{ArgPosition, ravlex::BoxValue(position)}}, time));
}

void TweenEngine::FollowLook(GameObject* target, Vector3 point, float time)
{
    FollowLook(target, ShortFormTable({{ArgLookTarget, ravlex::BoxValue(point)}}, time));
}

// No source key is passed, so the target's own audio source is used.
void TweenEngine::FollowAudio(GameObject* target, float volume, float pitch, float time)
{
    FollowAudio(target,
                ShortFormTable({{ArgVolume, ravlex::BoxValue(volume)}, {ArgPitch, ravlex::BoxValue(pitch)}}, time));
}

} // namespace game
