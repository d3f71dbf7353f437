// WrappedValueBindings: Init and Cleanup of the wrapped engine values. The pointer lives right after the script
// object's 16-byte header; only the wrapper's constructor and finalizer reach these calls, so each native value is
// made once and freed once.
#include "scripting/WrappedValueBindings.h"

#include "scripting/ScriptBindings.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/GradientBindings.h"
#include "scripting/script/WrappedValueBindings.h"

#include "kits/ravlex/ClassBuilder.h"

#include "core/AnimationCurve.h"
#include "core/GUIStyle.h"
#include "core/Gradient.h"
#include "core/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Both accessors below rely on the pointer being the wrapper's first field; with another field
// ahead of it, they would read and overwrite that field instead.
constexpr size_t kWrappedPointerOffset = 16;

// Counted per type; a wrapper's finalizer may run on any thread that runs finalizers.
std::atomic<int32_t> s_GradientCount{0};
std::atomic<int32_t> s_AnimationCurveCount{0};
std::atomic<int32_t> s_RectOffsetCount{0};
std::atomic<int32_t> s_GUIStyleCount{0};

// Null for a null wrapper and for one whose stored pointer is null. The memcpy moves the raw
// bytes, which avoids accessing the object's storage through an unrelated pointer type.
template <class Native>
Native* WrappedPointer(ravlex::Object* self)
{
    Native* native = nullptr;
    if (self != nullptr)
        std::memcpy(&native, reinterpret_cast<const unsigned char*>(self) + kWrappedPointerOffset, sizeof(native));
    return native;
}

// Unlike WrappedPointer, this needs a non-null wrapper. The Init paths test for it, and the
// Cleanup paths get here only after reading a non-null value out of the wrapper.
template <class Native>
void StoreWrappedPointer(ravlex::Object* self, Native* native)
{
    std::memcpy(reinterpret_cast<unsigned char*>(self) + kWrappedPointerOffset, &native, sizeof(native));
}

// Overwrites the stored pointer without looking at the old one, so it must run once per wrapper; a
// second run would lose the first value.
template <class Native>
void InitWrapped(ravlex::Object* self, std::atomic<int32_t>& count)
{
    if (self == nullptr)
        return;
    Native* native = TAVIX_NEW(Native, kMemDefault)();
    ScriptingNoteBlockOwnedByScriptObject(native);
    StoreWrappedPointer(self, native);
    // Relaxed order is enough because the counter guards no other data; it only has to add up.
    count.fetch_add(1, std::memory_order_relaxed);
}

// A null pointer ends the call before the count changes, so a wrapper whose Init never ran, or one
// already cleaned up, is not subtracted.
template <class Native>
void CleanupWrapped(ravlex::Object* self, std::atomic<int32_t>& count)
{
    Native* native = WrappedPointer<Native>(self);
    if (native == nullptr)
        return;
    // Cleared before the delete, so the wrapper does not hold the address of freed memory and a
    // repeated call stops at the null test.
    StoreWrappedPointer<Native>(self, nullptr);
    // The memory label has to match the one InitWrapped allocated with.
    TAVIX_DELETE(native, kMemDefault);
    count.fetch_sub(1, std::memory_order_relaxed);
}

// The script Keyframe: time, value, in slope, out slope.
struct ScriptKeyframe
{
    // AnimationCurve_Init reads the script array's bytes directly as this struct, so order and
    // types must match the script side. Four floats make 16 bytes, which puts element 2 at byte
    // 32.
    float time;
    float value;
    float inSlope;
    float outSlope;
};

} // namespace

namespace GradientBindings {

void Gradient_Init(ravlex::Object* self)
{
    InitWrapped<Gradient>(self, s_GradientCount);
}

void Gradient_Cleanup(ravlex::Object* self)
{
    CleanupWrapped<Gradient>(self, s_GradientCount);
}

} // namespace GradientBindings

namespace WrappedValueBindings {

// Does not go through InitWrapped because it takes keys and allocates under kMemAnimation. A null
// or empty key array gives a curve without keys.
void AnimationCurve_Init(ravlex::Object* self, ravlex::Array* keys)
{
    if (self == nullptr)
        return;
    AnimationCurve* curve = TAVIX_NEW(AnimationCurve, kMemAnimation)();
    curve->m_PreInfinity = 2;
    curve->m_PostInfinity = 2;
    if (keys != nullptr)
    {
        const auto* scriptKeys = reinterpret_cast<const ScriptKeyframe*>(keys->Data());
        curve->m_Curve.reserve(static_cast<size_t>(keys->Length()));
        for (int32_t i = 0; i < keys->Length(); ++i)
            curve->m_Curve.emplace_back(scriptKeys[i].time, scriptKeys[i].value, scriptKeys[i].inSlope,
                                        scriptKeys[i].outSlope);
        curve->InvalidateCache();
        // Scripts may pass keys in any order: times 1, 0, 0.5 are stored as 0, 0.5, 1.
        SortKeyframesByTime(curve->m_Curve);
    }
    // Runs after the sort has moved the keys, so nothing cached for an earlier order is kept; it
    // also covers the path without keys.
    curve->InvalidateCache();
    ScriptingNoteBlockOwnedByScriptObject(curve);
    StoreWrappedPointer(self, curve);
    s_AnimationCurveCount.fetch_add(1, std::memory_order_relaxed);
}

// Follows the same steps as CleanupWrapped, but frees under kMemAnimation to match
// AnimationCurve_Init.
void AnimationCurve_Cleanup(ravlex::Object* self)
{
    AnimationCurve* curve = WrappedPointer<AnimationCurve>(self);
    if (curve == nullptr)
        return;
    StoreWrappedPointer<AnimationCurve>(self, nullptr);
    TAVIX_DELETE(curve, kMemAnimation);
    s_AnimationCurveCount.fetch_sub(1, std::memory_order_relaxed);
}

void RectOffset_Init(ravlex::Object* self)
{
    InitWrapped<RectOffset>(self, s_RectOffsetCount);
}

void RectOffset_Cleanup(ravlex::Object* self)
{
    CleanupWrapped<RectOffset>(self, s_RectOffsetCount);
}

void GUIStyle_Init(ravlex::Object* self)
{
    InitWrapped<GUIStyle>(self, s_GUIStyleCount);
}

void GUIStyle_Cleanup(ravlex::Object* self)
{
    CleanupWrapped<GUIStyle>(self, s_GUIStyleCount);
}

} // namespace WrappedValueBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GRADIENT_CALLS, GradientBindings, RegisterGradientBindings)
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_WRAPPED_VALUE_CALLS, WrappedValueBindings, RegisterWrappedValueBindings)

namespace {

// One row per wrapper class. Both functions have the Invoker signature, so AddMethod can take
// either.
struct WrappedValueMethods
{
    const char* className;
    ravlex::Invoker construct;
    ravlex::Invoker finalize;
};

// Adapts a function over a wrapper to the Invoker signature. Despite the parameter's name it
// serves the Cleanup functions too. It returns null because the methods are void.
template <void (*Init)(ravlex::Object*)>
ravlex::Object* InvokeWrappedInit(const ravlex::Method&, void* target, void**)
{
    Init(static_cast<ravlex::Object*>(target));
    return nullptr;
}

// AnimationCurve_Init takes a second argument and so does not fit the template above; passing null
// keys makes this constructor produce an empty curve.
ravlex::Object* InvokeCurveInit(const ravlex::Method&, void* target, void**)
{
    WrappedValueBindings::AnimationCurve_Init(static_cast<ravlex::Object*>(target), nullptr);
    return nullptr;
}

} // namespace

void InstallWrappedValueMethodsOnDataClasses()
{
    const WrappedValueMethods wrappers[] = {
        {"Gradient", &InvokeWrappedInit<&GradientBindings::Gradient_Init>,
         &InvokeWrappedInit<&GradientBindings::Gradient_Cleanup>},
        {"AnimationCurve", &InvokeCurveInit, &InvokeWrappedInit<&WrappedValueBindings::AnimationCurve_Cleanup>},
        {"RectOffset", &InvokeWrappedInit<&WrappedValueBindings::RectOffset_Init>,
         &InvokeWrappedInit<&WrappedValueBindings::RectOffset_Cleanup>},
        {"GUIStyle", &InvokeWrappedInit<&WrappedValueBindings::GUIStyle_Init>,
         &InvokeWrappedInit<&WrappedValueBindings::GUIStyle_Cleanup>},
    };
    for (const WrappedValueMethods& wrapper : wrappers)
    {
        ravlex::Class* klass = ScriptingClassFromAssembly("TavixEngine.dll", "TavixEngine", wrapper.className);
        // DeclaredOnly keeps a base class's constructor from counting as the class's own. Since
        // the .ctor added below is found by this test, a second run skips the class.
        if (klass == nullptr || !klass->madeFromData ||
            ravlex::ClassFindMethod(klass, ".ctor", 0, ravlex::MethodFilter::DeclaredOnly) != nullptr)
            continue;
        const ravlex::Type* voidType = &ravlex::ClassOf<void>()->byval;
        ravlex::AddMethod(klass, ".ctor",
                          ravlex::MethodAttributes::Public | ravlex::MethodAttributes::HideBySig |
                              ravlex::MethodAttributes::SpecialName | ravlex::MethodAttributes::RTSpecialName,
                          voidType, {}, wrapper.construct, nullptr, 0);
        // The added method is also stored as the class's finalizer, which is how Cleanup comes to
        // free the native value of these wrappers.
        klass->finalizer = ravlex::AddMethod(klass, "Finalize",
                                             ravlex::MethodAttributes::Family | ravlex::MethodAttributes::Virtual |
                                                 ravlex::MethodAttributes::HideBySig,
                                             voidType, {}, wrapper.finalize, nullptr, 0);
    }
}

// A snapshot: constructors and finalizers on other threads may change the count right after the
// load.
int32_t GetScriptOwnedGradientCount()
{
    return s_GradientCount.load(std::memory_order_relaxed);
}

int32_t GetScriptOwnedAnimationCurveCount()
{
    return s_AnimationCurveCount.load(std::memory_order_relaxed);
}

int32_t GetScriptOwnedRectOffsetCount()
{
    return s_RectOffsetCount.load(std::memory_order_relaxed);
}

int32_t GetScriptOwnedGUIStyleCount()
{
    return s_GUIStyleCount.load(std::memory_order_relaxed);
}
