// Animation: registration in the engine's managed library and the members over the animation bindings file.
#include "scripting/script/Animation.h"

#include "scripting/script/AnimationBindings.h"

namespace TavixEngine {

// Outside an unnamed namespace: every file of these classes shares one slot per call.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_ANIMATION_CALLS)

namespace {
// The bindings take the mode as an int32_t, so the enum value is converted once here for both
// short forms of play.
constexpr int32_t kStopSameLayer = static_cast<int32_t>(PlayMode::StopSameLayer);

// The bindings return plain objects. These casts are unchecked, so they fit just those calls known
// to return that type; null stays null.
AnimationState* AsState(ravlex::Object* object) { return static_cast<AnimationState*>(object); }
AnimationClip* AsClip(ravlex::Object* object) { return static_cast<AnimationClip*>(object); }
} // namespace

float AnimationClip::get_length() { return AnimationClip_get_length(this); }

// The script object keeps no copy of these values. Each get and set goes through an internal call
// with the wrapper as its first argument.
bool AnimationState::get_enabled() { return AnimationState_get_enabled(this); }
float AnimationState::get_time() { return AnimationState_get_time(this); }
void AnimationState::set_time(float value) { AnimationState_set_time(this, value); }
float AnimationState::get_normalizedTime() { return AnimationState_get_normalizedTime(this); }
void AnimationState::set_normalizedTime(float value) { AnimationState_set_normalizedTime(this, value); }
float AnimationState::get_speed() { return AnimationState_get_speed(this); }
void AnimationState::set_speed(float value) { AnimationState_set_speed(this, value); }
float AnimationState::get_normalizedSpeed() { return AnimationState_get_normalizedSpeed(this); }
void AnimationState::set_normalizedSpeed(float value) { AnimationState_set_normalizedSpeed(this, value); }
float AnimationState::get_length() { return AnimationState_get_length(this); }
AnimationClip* AnimationState::get_clip() { return AsClip(AnimationState_get_clip(this)); }
ravlex::String* AnimationState::get_name() { return AnimationState_get_name(this); }

// Moves first and tests second. Starting from -1 with two states, the calls reach indices 0, 1 and
// 2 and return true, true and false. The count is asked for on every call, so a change in the
// number of states during a loop moves its end.
bool AnimationStateEnumerator::MoveNext()
{
    ++m_CurrentIndex;
    return m_CurrentIndex < ravlex::NullCheck(m_Outer)->GetStateCount();
}

// The index is passed on without a range check, so this is meant to be called after a MoveNext
// that returned true.
ravlex::Object* AnimationStateEnumerator::get_Current()
{
    return ravlex::NullCheck(m_Outer)->GetStateAtIndex(m_CurrentIndex);
}

void AnimationStateEnumerator::Reset()
{
    // One before the first state, because MoveNext increments before it tests.
    m_CurrentIndex = -1;
}

// Without a name the default animation is chosen, through a different internal call than the named
// form uses.
bool Animation::Play() { return PlayDefaultAnimation(kStopSameLayer); }
bool Animation::PlayNamed(ravlex::String* name) { return Play(name, kStopSameLayer); }
bool Animation::Play(ravlex::String* name, int32_t mode) { return Animation_Play(this, name, mode); }
bool Animation::PlayDefaultAnimation(int32_t mode) { return Animation_PlayDefaultAnimation(this, mode); }
void Animation::Blend(ravlex::String* name, float targetWeight, float fadeLength)
{
    Animation_Blend(this, name, targetWeight, fadeLength);
}
void Animation::Stop() { Animation_INTERNAL_CALL_Stop(this); }
void Animation::RewindNamed(ravlex::String* name) { Animation_Internal_RewindByName(this, name); }
bool Animation::get_isPlaying() { return Animation_get_isPlaying(this); }
bool Animation::IsPlaying(ravlex::String* name) { return Animation_IsPlaying(this, name); }
// get_Item is the .NET name of an indexer's getter, so indexing an Animation by name in a script
// gives the same result as GetState.
AnimationState* Animation::get_Item(ravlex::String* name) { return GetState(name); }
AnimationState* Animation::GetState(ravlex::String* name) { return AsState(Animation_GetState(this, name)); }
AnimationState* Animation::GetStateAtIndex(int32_t index) { return AsState(Animation_GetStateAtIndex(this, index)); }
int32_t Animation::GetStateCount() { return Animation_GetStateCount(this); }
// Each call makes a new enumerator with its own index, so nested loops over one Animation do not
// disturb each other.
ravlex::IEnumerator* Animation::GetEnumerator() { return ravlex::New<AnimationStateEnumerator>(this); }

// The clip is held as an instance ID and resolved on every call. Zero means no clip and skips the
// internal call.
AnimationClip* AnimationInfo::get_clip() const
{
    return m_ClipInstanceID != 0 ? AsClip(AnimationInfo_ClipInstanceToScriptingObject(m_ClipInstanceID)) : nullptr;
}

int32_t Animator::StringToHash(ravlex::String* name) { return Animator_StringToHash(name); }

} // namespace TavixEngine

namespace {
constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr const char* kEngineNamespace = "TavixEngine";
// Used for the classes that scripts may name but not derive from.
constexpr uint32_t kSealed = ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed;
} // namespace

RAVLEX_DEFINE_CLASS(TavixEngine::PlayMode, kEngineAssembly, kEngineNamespace, "PlayMode")
{
    b.Value("StopSameLayer", TavixEngine::PlayMode::StopSameLayer);
    b.Value("StopAll", TavixEngine::PlayMode::StopAll);
}

// Adds no members of its own; it is the link between Object and AnimationClip, so the script
// hierarchy has the same steps as the parent calls here.
RAVLEX_DEFINE_CLASS(TavixEngine::Motion, kEngineAssembly, kEngineNamespace, "Motion")
{
    b.Parent<TavixEngine::Object>();
}

RAVLEX_DEFINE_CLASS(TavixEngine::AnimationClip, kEngineAssembly, kEngineNamespace, "AnimationClip")
{
    using T = TavixEngine::AnimationClip;
    b.Parent<TavixEngine::Motion>().Flags(kSealed);
    b.Method("get_length", &T::get_length);
}

RAVLEX_DEFINE_CLASS(TavixEngine::AnimationState, kEngineAssembly, kEngineNamespace, "AnimationState")
{
    b.Flags(kSealed);
    // The native side finds its state through this field, so its place is pinned by the offset
    // assertion at the end.
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    RAVLEX_METHODS(get_enabled, get_time, set_time, get_normalizedTime, set_normalizedTime, get_speed, set_speed,
                   get_normalizedSpeed, set_normalizedSpeed, get_length, get_clip, get_name);
}

RAVLEX_DEFINE_CLASS(TavixEngine::AnimationStateEnumerator, kEngineAssembly, kEngineNamespace, "AnimationStateEnumerator")
{
    using T = TavixEngine::AnimationStateEnumerator;
    // Loops call these members through IEnumerator, so they are registered as virtual methods and
    // not in a RAVLEX_METHODS list.
    b.Interface<ravlex::IEnumerator>().Flags(kSealed);
    b.Field("m_Outer", &T::m_Outer, ravlex::FieldAttributes::Private);
    b.Field("m_CurrentIndex", &T::m_CurrentIndex, ravlex::FieldAttributes::Private);
    b.VirtualMethod("MoveNext", &T::MoveNext);
    b.VirtualMethod("get_Current", &T::get_Current);
    b.VirtualMethod("Reset", &T::Reset);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Animation, kEngineAssembly, kEngineNamespace, "Animation")
{
    using T = TavixEngine::Animation;
    b.Parent<TavixEngine::Behaviour>().Flags(kSealed);
    b.Interface<ravlex::IEnumerable>();
    // Play is overloaded, so each cast picks one signature; the bare member name would be
    // ambiguous, which also keeps it out of the list below.
    b.Method("Play", static_cast<bool (T::*)()>(&T::Play));
    b.Method("Play", static_cast<bool (T::*)(ravlex::String*, int32_t)>(&T::Play));
    RAVLEX_METHODS(PlayNamed, PlayDefaultAnimation, Blend, Stop, RewindNamed, get_isPlaying, IsPlaying, get_Item,
                   GetState, GetStateAtIndex, GetStateCount);
    // Virtual because foreach reaches it through IEnumerable.
    b.VirtualMethod("GetEnumerator", &T::GetEnumerator);
}

RAVLEX_DEFINE_CLASS(TavixEngine::AnimationInfo, kEngineAssembly, kEngineNamespace, "AnimationInfo")
{
    using T = TavixEngine::AnimationInfo;
    b.Flags(kSealed);
    // The ID takes the first four bytes and the weight follows at offset 4, with no object header
    // in front.
    RAVLEX_FIELD(m_ClipInstanceID, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Weight, ravlex::FieldAttributes::Private);
    b.Method("get_clip", &T::get_clip);
    b.Method("get_weight", &T::get_weight);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Animator, kEngineAssembly, kEngineNamespace, "Animator")
{
    b.Parent<TavixEngine::Behaviour>().Flags(kSealed);
    b.Method("StringToHash", &TavixEngine::Animator::StringToHash);
}

// Offset 16 puts the pointer right after the object header. If a layout changes, the build stops
// here, where otherwise native code would read the wrong bytes at run time.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::AnimationState, m_Ptr, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::AnimationInfo, m_Weight, 4)
