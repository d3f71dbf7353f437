// AnimationScriptBindings: the engine's implementations of the internal calls of the legacy animation classes.
// States and events reach scripts as reference wrappers: a script object whose first field points at the native
// record, cleared when the record goes.
#include "animation/AnimationScriptBindings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "animation/clips/AnimationClip.h"
#include "animation/clips/AnimationEvent.h"
#include "animation/legacy/Animation.h"
#include "animation/legacy/AnimationState.h"
#include "core/Crc32.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/AnimationBindings.h"

namespace
{
// The reference wrappers' native pointer: their first field, right after the runtime's 16-byte header.
constexpr size_t kReferencePointerOffset = 16;

// A null object and a cleared pointer both come back as null, so callers need one test for both.
// The pointer is copied out bytewise because the field has no C++ declaration to read it through.
void* ReadReferencePointer(ScriptingObjectPtr object)
{
    void* pointer = nullptr;
    if (object != nullptr)
        std::memcpy(&pointer, reinterpret_cast<const unsigned char*>(object) + kReferencePointerOffset,
                    sizeof(pointer));
    return pointer;
}

// Takes the object as non-null, unlike ReadReferencePointer. Creation raises on null first, and
// destruction has already read a non-null pointer from the same object.
void WriteReferencePointer(ScriptingObjectPtr object, void* pointer)
{
    std::memcpy(reinterpret_cast<unsigned char*>(object) + kReferencePointerOffset, &pointer, sizeof(pointer));
}

::AnimationEvent& EventOrThrow(ScriptingObjectPtr self)
{
    auto* event = static_cast<::AnimationEvent*>(ReadReferencePointer(self));
    // The raise has to leave the function, because the next statement dereferences the pointer.
    // Event accessors reach their record through here, so one call on a destroyed event ends in
    // this exception and not in a read of freed memory.
    if (event == nullptr)
        RaiseNullReferenceException("Animation Event is out of scope");
    return *event;
}

::AnimationState& StateOrThrow(ScriptingObjectPtr self)
{
    void* record = ReadReferencePointer(self);
    if (record == nullptr)
        RaiseNullReferenceException("GetRef");
    // A state's wrapper points at a record that belongs to the state, not at the state itself, so
    // it must be converted. A plain cast, as used for events, would give a wrong address.
    return *::AnimationState::FromScriptWrapperRecord(record);
}

// The reverse of StateOrThrow: it hands out the wrapper tracked by the state's own record. A null
// state, a missing scripting manager or an unknown wrapper class all give null, so scripts see
// null and no exception.
ScriptingObjectPtr StateToScriptingObject(::AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr klass = manager != nullptr ? manager->GetCommonClasses().animationState : nullptr;
    if (klass == nullptr)
        return nullptr;
    return GetOrCreateTrackedScriptingObject(state->GetScriptWrapperRecord(), klass);
}

// Null and empty script strings become the same empty text. Setting a null name therefore stores
// an empty one, and a lookup by null is a lookup by an empty name.
std::string ToUTF8(ScriptingStringPtr string)
{
    return string != nullptr ? ScriptingStringToUTF8(string) : std::string();
}

::Animation& AnimationOrThrow(ScriptingObjectPtr self)
{
    return ScriptingObjectToEngineClassOrThrow<::Animation>(self);
}
} // namespace

AnimationClip* DereferenceAnimationClip(int32_t instanceID)
{
    return instanceID != 0 ? PPtr<AnimationClip>(instanceID).Resolve() : nullptr;
}

Animation* ScriptingObjectToAnimation(ScriptingObjectPtr object)
{
    return ScriptingObjectToEngineClass<Animation>(object);
}

AnimationClip* ScriptingObjectToAnimationClip(ScriptingObjectPtr object)
{
    return ScriptingObjectToEngineClass<AnimationClip>(object);
}

Animation& ScriptingObjectToAnimationOrThrow(ScriptingObjectPtr object)
{
    return ScriptingObjectToEngineClassOrThrow<Animation>(object);
}

AnimationClip& ScriptingObjectToAnimationClipOrThrow(ScriptingObjectPtr object)
{
    return ScriptingObjectToEngineClassOrThrow<AnimationClip>(object);
}

std::pair<size_t, bool> InsertIntoSortedIntSet(std::vector<int32_t>& set, int32_t value)
{
    // The vector must already be ascending, or the binary search lands in the wrong place. With
    // {2, 5, 9}, the value 5 gives {1, false} and leaves the vector alone, while 6 gives {2, true}
    // and {2, 5, 6, 9}.
    const auto place = std::lower_bound(set.begin(), set.end(), value);
    // Taken as an index before the insertion, which may reallocate the vector and invalidate the
    // iterator.
    const auto position = static_cast<size_t>(place - set.begin());
    if (place != set.end() && *place == value)
        return {position, false};
    set.insert(place, value);
    return {position, true};
}

namespace AnimationBindings
{
// The script object holds the only pointer to this new record, which lives until
// AnimationEvent_Destroy deletes it.
void AnimationEvent_Create(ravlex::Object* self)
{
    if (self == nullptr)
        RaiseNullReferenceException("Animation Event is out of scope");
    WriteReferencePointer(self, new ::AnimationEvent());
}

void AnimationEvent_Destroy(ravlex::Object* self)
{
    auto* event = static_cast<::AnimationEvent*>(ReadReferencePointer(self));
    // A second destroy, or one on an event that was never created, finds null and does nothing.
    if (event == nullptr)
        return;
    // Cleared before the delete, so the script object does not keep a pointer to freed memory and
    // later accessors raise.
    WriteReferencePointer(self, nullptr);
    delete event;
}

ravlex::String* AnimationEvent_get_data(ravlex::Object* self)
{
    return ScriptingStringNew(EventOrThrow(self).data.c_str());
}

void AnimationEvent_set_data(ravlex::Object* self, ravlex::String* value)
{
    EventOrThrow(self).data = ToUTF8(value);
}

// The string parameter and the data property are two script names for one field: writing either
// changes what both return.
ravlex::String* AnimationEvent_get_stringParameter(ravlex::Object* self)
{
    return AnimationEvent_get_data(self);
}

void AnimationEvent_set_stringParameter(ravlex::Object* self, ravlex::String* value)
{
    AnimationEvent_set_data(self, value);
}

float AnimationEvent_get_floatParameter(ravlex::Object* self)
{
    return EventOrThrow(self).floatParameter;
}

void AnimationEvent_set_floatParameter(ravlex::Object* self, float value)
{
    EventOrThrow(self).floatParameter = value;
}

int32_t AnimationEvent_get_intParameter(ravlex::Object* self)
{
    return EventOrThrow(self).intParameter;
}

void AnimationEvent_set_intParameter(ravlex::Object* self, int32_t value)
{
    EventOrThrow(self).intParameter = value;
}

ravlex::Object* AnimationEvent_get_objectReferenceParameter(ravlex::Object* self)
{
    // The event stores an instance ID, not a pointer, so the object is looked up again on each
    // read. ID 0 means no reference and skips the lookup.
    const InstanceID id = EventOrThrow(self).objectReferenceParameter.GetInstanceID();
    return id != 0 ? GetOrCreateScriptingObject(ResolveObjectRef(id)) : nullptr;
}

void AnimationEvent_set_objectReferenceParameter(ravlex::Object* self, ravlex::Object* value)
{
    ::AnimationEvent& event = EventOrThrow(self);
    // Null, or a script object with no native object behind it, is stored as ID 0, which the
    // getter reads back as null. Nothing is raised for it; only a dead event raises.
    Object* native = ScriptingObjectToObject(value);
    event.objectReferenceParameter = PPtr<Object>(native != nullptr ? native->GetInstanceID() : 0);
}

ravlex::String* AnimationEvent_get_functionName(ravlex::Object* self)
{
    return ScriptingStringNew(EventOrThrow(self).functionName.c_str());
}

void AnimationEvent_set_functionName(ravlex::Object* self, ravlex::String* value)
{
    EventOrThrow(self).functionName = ToUTF8(value);
}

float AnimationEvent_get_time(ravlex::Object* self)
{
    return EventOrThrow(self).time;
}

void AnimationEvent_set_time(ravlex::Object* self, float value)
{
    EventOrThrow(self).time = value;
}

int32_t AnimationEvent_get_messageOptions(ravlex::Object* self)
{
    return EventOrThrow(self).messageOptions;
}

void AnimationEvent_set_messageOptions(ravlex::Object* self, int32_t value)
{
    EventOrThrow(self).messageOptions = value;
}

// Null when no state is recorded as the sender. The event itself must still be alive, or
// EventOrThrow raises before the sender is read.
ravlex::Object* AnimationEvent_get_animationState(ravlex::Object* self)
{
    return StateToScriptingObject(EventOrThrow(self).stateSender);
}

float AnimationClip_get_length(ravlex::Object* self)
{
    return ScriptingObjectToEngineClassOrThrow<::AnimationClip>(self).GetLength();
}

void Animation_INTERNAL_CALL_Stop(ravlex::Object* self)
{
    AnimationOrThrow(self).Stop();
}

void Animation_Internal_RewindByName(ravlex::Object* self, ravlex::String* name)
{
    AnimationOrThrow(self).RewindByName(ToUTF8(name));
}

bool Animation_get_isPlaying(ravlex::Object* self)
{
    return AnimationOrThrow(self).GetIsPlaying();
}

bool Animation_IsPlaying(ravlex::Object* self, ravlex::String* name)
{
    return AnimationOrThrow(self).IsPlaying(ToUTF8(name));
}

// The mode goes on as the plain integer the script passed, with no range check at this level.
bool Animation_Play(ravlex::Object* self, ravlex::String* name, int32_t mode)
{
    return AnimationOrThrow(self).Play(ToUTF8(name), mode);
}

void Animation_Blend(ravlex::Object* self, ravlex::String* name, float targetWeight, float fadeLength)
{
    AnimationOrThrow(self).Blend(ToUTF8(name), targetWeight, fadeLength);
}

bool Animation_PlayDefaultAnimation(ravlex::Object* self, int32_t mode)
{
    return AnimationOrThrow(self).PlayDefaultAnimation(mode);
}

ravlex::Object* Animation_GetState(ravlex::Object* self, ravlex::String* name)
{
    return StateToScriptingObject(AnimationOrThrow(self).GetState(ToUTF8(name)));
}

ravlex::Object* Animation_GetStateAtIndex(ravlex::Object* self, int32_t index)
{
    ::Animation& animation = AnimationOrThrow(self);
    // Checked here, before GetStateAt sees the index. With three states, 0 to 2 pass, while -1 and
    // 3 raise.
    if (index < 0 || index >= animation.GetStateCount())
        RaiseTavixException("Animation State out of bounds!");
    return StateToScriptingObject(animation.GetStateAt(index));
}

int32_t Animation_GetStateCount(ravlex::Object* self)
{
    return AnimationOrThrow(self).GetStateCount();
}

bool AnimationState_get_enabled(ravlex::Object* self)
{
    return StateOrThrow(self).IsEnabled();
}

float AnimationState_get_time(ravlex::Object* self)
{
    // The state's time is narrowed to the script's float, so a long-running state loses precision
    // here but not in the state itself.
    return static_cast<float>(StateOrThrow(self).GetTime());
}

void AnimationState_set_time(ravlex::Object* self, float value)
{
    StateOrThrow(self).SetTime(value);
}

float AnimationState_get_normalizedTime(ravlex::Object* self)
{
    return StateOrThrow(self).GetNormalizedTime();
}

void AnimationState_set_normalizedTime(ravlex::Object* self, float value)
{
    ::AnimationState& state = StateOrThrow(self);
    // Normalized time is a fraction of the range end: with a range end of 2 seconds, 0.5 sets the
    // time to 1 second. The product is formed in double so that large values keep their precision.
    state.SetTime(static_cast<double>(state.GetRangeEnd()) * value);
}

float AnimationState_get_speed(ravlex::Object* self)
{
    return StateOrThrow(self).GetSpeed();
}

void AnimationState_set_speed(ravlex::Object* self, float value)
{
    StateOrThrow(self).SetSpeed(value);
}

float AnimationState_get_normalizedSpeed(ravlex::Object* self)
{
    return StateOrThrow(self).GetNormalizedSpeed();
}

void AnimationState_set_normalizedSpeed(ravlex::Object* self, float value)
{
    ::AnimationState& state = StateOrThrow(self);
    // Scaled by the range end in the same way: 0.5 with a range end of 2 gives a speed of 1. This
    // goes through SetSpeedOnly and not the SetSpeed that the plain speed property uses, so the
    // two setters are not interchangeable.
    state.SetSpeedOnly(state.GetRangeEnd() * value);
}

float AnimationState_get_length(ravlex::Object* self)
{
    return StateOrThrow(self).GetLength();
}

ravlex::Object* AnimationState_get_clip(ravlex::Object* self)
{
    ::AnimationClip* clip = StateOrThrow(self).GetClip();
    // A state may have no clip; scripts then get null.
    return clip != nullptr ? GetOrCreateScriptingObject(clip) : nullptr;
}

ravlex::String* AnimationState_get_name(ravlex::Object* self)
{
    return ScriptingStringNew(StateOrThrow(self).GetName().c_str());
}

// Takes a bare instance ID and not a script object, so there is nothing to raise on: ID 0 or a
// clip that cannot be resolved gives null.
ravlex::Object* AnimationInfo_ClipInstanceToScriptingObject(int32_t instanceID)
{
    ::AnimationClip* clip = DereferenceAnimationClip(instanceID);
    return clip != nullptr ? GetOrCreateScriptingObject(clip) : nullptr;
}

int32_t Animator_StringToHash(ravlex::String* name)
{
    // Null gives 0 without hashing, and no exception.
    if (name == nullptr)
        return 0;
    // The cast keeps all 32 bits, so hashes from 0x80000000 up reach scripts as negative numbers.
    // Code comparing them with stored unsigned hashes must cast back first.
    return static_cast<int32_t>(ComputeCrc32(ScriptingStringToUTF8(name)));
}
} // namespace AnimationBindings

// Provides RegisterAnimationScriptBindings, which the animation module hands to the module table,
// from the call list and the functions of the namespace above.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_ANIMATION_CALLS, AnimationBindings, RegisterAnimationScriptBindings)
