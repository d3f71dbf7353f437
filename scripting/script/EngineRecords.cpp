// EngineRecords: registration of the start-up classes in the engine's managed library.
#include "scripting/script/EngineRecords.h"

#include "scripting/script/AnimationBindings.h"
#include "scripting/script/AssetBundle.h"

namespace TavixEngine {

// Outside an unnamed namespace: every file of these classes shares one slot per call.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_ANIMATION_CALLS)

AnimationEvent::AnimationEvent()
{
    // Marks the record as made here, which Finalize later tests; an event object created without
    // this constructor keeps 0.
    m_Source = 1;
    AnimationEvent_Create(this);
}

// With m_Source at 0 the record belongs to the clip, and destroying it here would free what the
// clip still uses. The test is on m_Source and not on m_Ptr, because a borrowed record has a
// handle too.
void AnimationEvent::Finalize()
{
    // System.Object, the base, has nothing to finalize: an exception Destroy raises leaves as it is, after it.
    if (m_Source != 0)
        AnimationEvent_Destroy(this);
}

// The accessors cache nothing on the script side: each one passes this object to its native call,
// which works on the record behind m_Ptr.
ravlex::String* AnimationEvent::get_data() { return AnimationEvent_get_data(this); }
void AnimationEvent::set_data(ravlex::String* value) { AnimationEvent_set_data(this, value); }
ravlex::String* AnimationEvent::get_stringParameter() { return AnimationEvent_get_stringParameter(this); }
void AnimationEvent::set_stringParameter(ravlex::String* value) { AnimationEvent_set_stringParameter(this, value); }
float AnimationEvent::get_floatParameter() { return AnimationEvent_get_floatParameter(this); }
void AnimationEvent::set_floatParameter(float value) { AnimationEvent_set_floatParameter(this, value); }
int32_t AnimationEvent::get_intParameter() { return AnimationEvent_get_intParameter(this); }
void AnimationEvent::set_intParameter(int32_t value) { AnimationEvent_set_intParameter(this, value); }
// The return type stands before the class name, so it is looked up in the namespace and means
// TavixEngine::Object. Inside the class, plain Object is the runtime base, ravlex::Object, whose
// name is inherited.
Object* AnimationEvent::get_objectReferenceParameter()
{
    // Needs the full name, since the body is in class scope. The cast is unchecked: the native
    // call has to return an engine object or null, and null stays null.
    return static_cast<TavixEngine::Object*>(AnimationEvent_get_objectReferenceParameter(this));
}
// Parameters are looked up in class scope as well, so an unqualified Object here would not match
// the declaration in the header.
void AnimationEvent::set_objectReferenceParameter(TavixEngine::Object* value)
{
    AnimationEvent_set_objectReferenceParameter(this, value);
}
ravlex::String* AnimationEvent::get_functionName() { return AnimationEvent_get_functionName(this); }
void AnimationEvent::set_functionName(ravlex::String* value) { AnimationEvent_set_functionName(this, value); }
float AnimationEvent::get_time() { return AnimationEvent_get_time(this); }
void AnimationEvent::set_time(float value) { AnimationEvent_set_time(this, value); }
int32_t AnimationEvent::get_messageOptions() { return AnimationEvent_get_messageOptions(this); }
void AnimationEvent::set_messageOptions(int32_t value) { AnimationEvent_set_messageOptions(this, value); }
ravlex::Object* AnimationEvent::get_animationState() { return AnimationEvent_get_animationState(this); }

} // namespace TavixEngine

namespace {
// Assembly, namespace and class name together are the key under which a class is found, so a
// change to one of these strings makes the lookup by name miss.
constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr const char* kEngineNamespace = "TavixEngine";
// The nested C++ namespaces become one dotted managed namespace; the outer part has to be spelled
// out again.
constexpr const char* kGameCenterNamespace = "TavixEngine.SocialPlatforms.GameCenter";
// Used by each registration below. Sealed means that script classes cannot derive from these
// types.
constexpr uint32_t kRecordFlags = ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed;
constexpr uint16_t kPrivate = ravlex::FieldAttributes::Private;
} // namespace

using namespace TavixEngine;
using namespace TavixEngine::SocialPlatforms::GameCenter;

// A value type: it does not derive from ravlex::Object, so it has no header and its offsets start
// at 0. Two 4-byte integers put m_RefreshRate at 8, and the total is 12 bytes.
RAVLEX_DEFINE_CLASS(Resolution, kEngineAssembly, kEngineNamespace, "Resolution")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELD(m_Width, kPrivate);
    RAVLEX_FIELD(m_Height, kPrivate);
    RAVLEX_FIELD(m_RefreshRate, kPrivate);
    b.Method("get_width", &Resolution::get_width);
    b.Method("set_width", &Resolution::set_width);
    b.Method("get_height", &Resolution::get_height);
    b.Method("set_height", &Resolution::set_height);
    b.Method("get_refreshRate", &Resolution::get_refreshRate);
    b.Method("set_refreshRate", &Resolution::set_refreshRate);
}
// Also a value without a header. Position takes bytes 0 to 11, velocity starts at 12, size,
// rotation and angular velocity at 24, 28 and 32, energy at 36, start energy at 40 and colour at
// 44, which ends the record at 60. A field inserted or moved shifts those after it and stops the
// build at the assertions.
RAVLEX_DEFINE_CLASS(Particle, kEngineAssembly, kEngineNamespace, "Particle")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELD(m_Position, kPrivate);
    RAVLEX_FIELD(m_Velocity, kPrivate);
    RAVLEX_FIELD(m_Size, kPrivate);
    RAVLEX_FIELD(m_Rotation, kPrivate);
    RAVLEX_FIELD(m_AngularVelocity, kPrivate);
    RAVLEX_FIELD(m_Energy, kPrivate);
    RAVLEX_FIELD(m_StartEnergy, kPrivate);
    RAVLEX_FIELD(m_Color, kPrivate);
    // Accessors in the order the script assembly declares them.
    b.Method("get_position", &Particle::get_position);
    b.Method("set_position", &Particle::set_position);
    b.Method("get_velocity", &Particle::get_velocity);
    b.Method("set_velocity", &Particle::set_velocity);
    // The energies come before size here although the fields store size first; the two orders are
    // independent, so do not sort one by the other.
    b.Method("get_energy", &Particle::get_energy);
    b.Method("set_energy", &Particle::set_energy);
    b.Method("get_startEnergy", &Particle::get_startEnergy);
    b.Method("set_startEnergy", &Particle::set_startEnergy);
    b.Method("get_size", &Particle::get_size);
    b.Method("set_size", &Particle::set_size);
    b.Method("get_rotation", &Particle::get_rotation);
    b.Method("set_rotation", &Particle::set_rotation);
    b.Method("get_angularVelocity", &Particle::get_angularVelocity);
    b.Method("set_angularVelocity", &Particle::set_angularVelocity);
    b.Method("get_color", &Particle::get_color);
    b.Method("set_color", &Particle::set_color);
}
// This registration and the four after it, up to HumanBone, give only a name and flags: enough for
// a lookup by name, while no field or method is listed for scripts.
RAVLEX_DEFINE_CLASS(CacheIndex, kEngineAssembly, kEngineNamespace, "CacheIndex")
{
    b.Flags(kRecordFlags);
}
RAVLEX_DEFINE_CLASS(AnimatorStateInfo, kEngineAssembly, kEngineNamespace, "AnimatorStateInfo")
{
    b.Flags(kRecordFlags);
}
RAVLEX_DEFINE_CLASS(AnimatorTransitionInfo, kEngineAssembly, kEngineNamespace, "AnimatorTransitionInfo")
{
    b.Flags(kRecordFlags);
}
RAVLEX_DEFINE_CLASS(SkeletonBone, kEngineAssembly, kEngineNamespace, "SkeletonBone")
{
    b.Flags(kRecordFlags);
}
RAVLEX_DEFINE_CLASS(HumanBone, kEngineAssembly, kEngineNamespace, "HumanBone")
{
    b.Flags(kRecordFlags);
}

// The one-byte flag at the end is followed by padding, so that elements in an array keep their
// 4-byte alignment.
RAVLEX_DEFINE_CLASS(CharacterInfo, kEngineAssembly, kEngineNamespace, "CharacterInfo")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELDS(index, uv, vert, width, size, style, flipped);
}
// Position at 0, normal at 12, the 4-byte packed colour at 24, uv0 at 28, uv1 at 36 and tangent at
// 44 give 60 bytes. A Color of four floats in place of Color32 would move everything after it by
// 12.
RAVLEX_DEFINE_CLASS(UIVertex, kEngineAssembly, kEngineNamespace, "UIVertex")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELDS(position, normal, color, uv0, uv1, tangent);
}
RAVLEX_DEFINE_CLASS(UICharInfo, kEngineAssembly, kEngineNamespace, "UICharInfo")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELDS(cursorPos, charWidth);
}
RAVLEX_DEFINE_CLASS(UILineInfo, kEngineAssembly, kEngineNamespace, "UILineInfo")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELDS(startCharIdx, height);
}

RAVLEX_DEFINE_CLASS(Event, kEngineAssembly, kEngineNamespace, "Event")
{
    using T = Event;
    b.Flags(kRecordFlags);
    // The handle has to stay the first member, directly behind the object header, or the offset
    // assertion at the end fails.
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    // Both statics are registered by address, so the runtime and the C++ code share the same two
    // variables.
    b.StaticField("s_Current", &T::s_Current, ravlex::FieldAttributes::Private);
    b.StaticField("s_MasterEvent", &T::s_MasterEvent, ravlex::FieldAttributes::Private);
    // Registered as a virtual method so that it overrides System.Object's Finalize; Family is the
    // metadata term for protected, the access the base method has.
    RAVLEX_VIRTUAL_METHOD(Finalize, ravlex::MethodAttributes::Family);
    RAVLEX_METHODS(get_rawType, get_type, GetTypeForControl, get_mousePosition, get_delta, get_modifiers,
                   get_character, get_commandName, get_keyCode, Use, PopEvent, get_current,
                   Internal_MakeMasterEventCurrent, get_isKey, get_isMouse, Hash, SameAs, Describe);
    // SameAs, Hash and Describe are registered twice: above under their own names, and here in the
    // System.Object slots, so a call through a plain object reference reaches them too.
    b.VirtualMethod("Equals", &T::SameAs);
    b.VirtualMethod("GetHashCode", &T::Hash);
    b.VirtualMethod("ToString", &T::Describe);
}
// Font is the only object reference among these fields; the rest are plain values copied with the
// struct.
RAVLEX_DEFINE_CLASS(TextSettings, kEngineAssembly, kEngineNamespace, "TextSettings")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELDS(font, color, fontSize, lineSpacing, richText, scaleFactor, fontStyle, alignment, bestFit,
                  bestFitMinSize, bestFitMaxSize, updateBounds, verticalOverflowMode, horizontalOverflowMode, extents,
                  pivot, allowOutOfBounds);
}
RAVLEX_DEFINE_CLASS(TextGenerator, kEngineAssembly, kEngineNamespace, "TextGenerator")
{
    b.Flags(kRecordFlags);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    RAVLEX_FIELD(lastText, kPrivate);
    // Stored inline, not as a reference: the whole settings struct, its font reference included,
    // is part of the generator object.
    RAVLEX_FIELD(lastSettings, kPrivate);
    RAVLEX_FIELD(hasGenerated, kPrivate);
    RAVLEX_FIELD(lastResult, kPrivate);
    RAVLEX_FIELD(vertexList, kPrivate);
    RAVLEX_FIELD(characterList, kPrivate);
    RAVLEX_FIELD(lineList, kPrivate);
    RAVLEX_FIELD(verticesFetched, kPrivate);
    RAVLEX_FIELD(charactersFetched, kPrivate);
    RAVLEX_FIELD(linesFetched, kPrivate);
}
RAVLEX_DEFINE_CLASS(AnimationEvent, kEngineAssembly, kEngineNamespace, "AnimationEvent")
{
    b.Flags(kRecordFlags);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    // Follows the 8-byte handle, so it lies at offset 24 of the object.
    RAVLEX_FIELD(m_Source, kPrivate);
    RAVLEX_VIRTUAL_METHOD(Finalize, ravlex::MethodAttributes::Family);
    RAVLEX_METHODS(get_data, set_data, get_stringParameter, set_stringParameter, get_floatParameter,
                   set_floatParameter, get_intParameter, set_intParameter, get_objectReferenceParameter,
                   set_objectReferenceParameter, get_functionName, set_functionName, get_time, set_time,
                   get_messageOptions, set_messageOptions, get_animationState);
}

// The parent has to be named here as well as in the C++ declaration, since the runtime takes the
// base class from the registration.
RAVLEX_DEFINE_CLASS(AssetBundleCreateRequest, kEngineAssembly, kEngineNamespace, "AssetBundleCreateRequest")
{
    b.Parent<AsyncOperation>().Flags(kRecordFlags);
    RAVLEX_METHODS(get_assetBundle, DisableCompatibilityChecks);
}
// The three fields keep what a later load needs: bundle, path and type. No field holds the loaded
// asset, and get_asset simply calls GetAsset.
RAVLEX_DEFINE_CLASS(AssetBundleRequest, kEngineAssembly, kEngineNamespace, "AssetBundleRequest")
{
    b.Parent<AsyncOperation>().Flags(kRecordFlags);
    RAVLEX_FIELD(m_AssetBundle, kPrivate);
    RAVLEX_FIELD(m_Path, kPrivate);
    RAVLEX_FIELD(m_Type, kPrivate);
    RAVLEX_METHODS(GetAsset, get_asset);
}

RAVLEX_DEFINE_CLASS(GcUserProfileData, kEngineAssembly, kGameCenterNamespace, "GcUserProfileData")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELDS(userName, userID, isFriend, image);
}
// The two flags are 4-byte integers: with 8-byte pointers they lie at 16 and 20 and the date at
// 24. As one-byte booleans they would pull the date forward to 20.
RAVLEX_DEFINE_CLASS(GcAchievementData, kEngineAssembly, kGameCenterNamespace, "GcAchievementData")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELDS(m_Identifier, m_PercentCompleted, m_Completed, m_Hidden, m_LastReportedDate);
}
// Five pointers fill bytes 0 to 39, so m_Hidden lies at 40 and m_Points at 44.
RAVLEX_DEFINE_CLASS(GcAchievementDescriptionData, kEngineAssembly, kGameCenterNamespace, "GcAchievementDescriptionData")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELDS(m_Identifier, m_Title, m_Image, m_AchievedDescription, m_UnachievedDescription, m_Hidden, m_Points);
}
// Three integers at 8, 12 and 16 leave a 4-byte gap before the pointer m_FormattedValue at 24.
RAVLEX_DEFINE_CLASS(GcScoreData, kEngineAssembly, kGameCenterNamespace, "GcScoreData")
{
    b.Flags(kRecordFlags);
    RAVLEX_FIELDS(m_Category, m_ValueLow, m_ValueHigh, m_Date, m_FormattedValue, m_PlayerID, m_Rank);
}

// Native code reads the handles right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Event, m_Ptr, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::TextGenerator, m_Ptr, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::AnimationEvent, m_Ptr, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Particle, m_Velocity, 12)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Particle, m_Energy, 36)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Particle, m_Color, 44)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Resolution, m_RefreshRate, 8)
