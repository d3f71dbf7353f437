// WrappedValues: constructors and finalizers of the wrappers, and their registration.
#include "scripting/script/WrappedValues.h"

#include "scripting/script/GradientBindings.h"
#include "scripting/script/WrappedValueBindings.h"

namespace TavixEngine {

namespace {
// Ties the life of each native value to its script wrapper and registers the wrappers with the
// runtime. A constructor hands the new object to an Init call, which fills m_Ptr, and Finalize
// hands the same object to the matching Cleanup. RectOffset is the exception: its m_SourceStyle
// decides whether there is anything of its own to free. The class definitions further down
// describe the same fields to the runtime, so a field added to a struct has to be considered there
// too, with m_Ptr kept first.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_GRADIENT_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_WRAPPED_VALUE_CALLS)
} // namespace

// No base class below these has a finalizer of its own, so an exception raised by a cleanup leaves nothing undone.

Gradient::Gradient()
{
    Gradient_Init(this);
}

void Gradient::Finalize()
{
    // m_Ptr starts null and Cleanup frees only a pointer that is there, so an object whose Init
    // never stored one is finalized without effect.
    Gradient_Cleanup(this);
}

AnimationCurve::AnimationCurve()
{
    // Null stands for no keys, so a default curve still gets a native value of its own.
    AnimationCurve_Init(this, nullptr);
}

AnimationCurve::AnimationCurve(ravlex::ArrayOf<Keyframe>* keys)
{
    // The native curve holds a sorted copy: keys at times 2, 0, 1 are kept as 0, 1, 2, and later
    // changes to the array do not reach it.
    AnimationCurve_Init(this, keys);
}

void AnimationCurve::Finalize()
{
    AnimationCurve_Cleanup(this);
}

RectOffset::RectOffset()
{
    // m_SourceStyle stays null here, which is what marks the record as this object's own when
    // Finalize runs.
    RectOffset_Init(this);
}

void RectOffset::Finalize()
{
    // An offset of a style leaves the record to the style.
    if (m_SourceStyle == nullptr)
        RectOffset_Cleanup(this);
}

GUIStyle::GUIStyle()
{
    // Makes the native record only; the cached state and offset wrappers stay null until they are
    // first asked for.
    GUIStyle_Init(this);
}


} // namespace TavixEngine

namespace {
constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr uint32_t kValueFlags = ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed;
constexpr uint32_t kWrapperFlags = ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed;
} // namespace

using namespace TavixEngine;

RAVLEX_DEFINE_CLASS(GradientColorKey, kEngineAssembly, "TavixEngine", "GradientColorKey")
{
    b.Flags(kValueFlags);
    // In struct order: the colour takes the first 16 bytes and time the last 4, the 20 bytes
    // asserted for one key.
    RAVLEX_FIELDS(color, time);
}
RAVLEX_DEFINE_CLASS(GradientAlphaKey, kEngineAssembly, "TavixEngine", "GradientAlphaKey")
{
    b.Flags(kValueFlags);
    RAVLEX_FIELDS(alpha, time);
}
RAVLEX_DEFINE_CLASS(Gradient, kEngineAssembly, "TavixEngine", "Gradient")
{
    b.Flags(kWrapperFlags);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    // Virtual with family access, as .NET's Object declares Finalize.
    RAVLEX_VIRTUAL_METHOD(Finalize, ravlex::MethodAttributes::Family);
}
RAVLEX_DEFINE_CLASS(Keyframe, kEngineAssembly, "TavixEngine", "Keyframe")
{
    b.Flags(kValueFlags);
    // AnimationCurve_Init receives the keys as an untyped array, so the order and size of these
    // four floats are part of the contract with the engine.
    RAVLEX_FIELD(m_Time, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Value, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_InTangent, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_OutTangent, ravlex::FieldAttributes::Private);
}
RAVLEX_DEFINE_CLASS(AnimationCurve, kEngineAssembly, "TavixEngine", "AnimationCurve")
{
    b.Flags(kWrapperFlags);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    RAVLEX_VIRTUAL_METHOD(Finalize, ravlex::MethodAttributes::Family);
}
RAVLEX_DEFINE_CLASS(RectOffset, kEngineAssembly, "TavixEngine", "RectOffset")
{
    b.Flags(kWrapperFlags);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    // The reference also keeps the style reachable while the offset is, and m_Ptr points into that
    // style's record.
    RAVLEX_FIELD(m_SourceStyle, ravlex::FieldAttributes::Private);
    RAVLEX_VIRTUAL_METHOD(Finalize, ravlex::MethodAttributes::Family);
}
RAVLEX_DEFINE_CLASS(GUIStyleState, kEngineAssembly, "TavixEngine", "GUIStyleState")
{
    b.Flags(kWrapperFlags);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    RAVLEX_FIELD(m_SourceStyle, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Background, ravlex::FieldAttributes::Private);
    RAVLEX_VIRTUAL_METHOD(Finalize, ravlex::MethodAttributes::Family);
}
RAVLEX_DEFINE_CLASS(GUIStyle, kEngineAssembly, "TavixEngine", "GUIStyle")
{
    constexpr uint16_t kCache = ravlex::FieldAttributes::Private;
    b.Flags(kWrapperFlags);
    RAVLEX_NATIVE_POINTER_FIELD(m_Ptr);
    RAVLEX_FIELD(m_Normal, kCache);
    RAVLEX_FIELD(m_Hover, kCache);
    RAVLEX_FIELD(m_Active, kCache);
    RAVLEX_FIELD(m_Focused, kCache);
    RAVLEX_FIELD(m_OnNormal, kCache);
    RAVLEX_FIELD(m_OnHover, kCache);
    RAVLEX_FIELD(m_OnActive, kCache);
    RAVLEX_FIELD(m_OnFocused, kCache);
    RAVLEX_FIELD(m_Border, kCache);
    RAVLEX_FIELD(m_Padding, kCache);
    RAVLEX_FIELD(m_Margin, kCache);
    RAVLEX_FIELD(m_FontInternal, kCache);
    RAVLEX_VIRTUAL_METHOD(Finalize, ravlex::MethodAttributes::Family);
}

// The engine reads the native value right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Gradient, m_Ptr, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::AnimationCurve, m_Ptr, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::RectOffset, m_Ptr, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::GUIStyle, m_Ptr, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::GUIStyleState, m_Ptr, 16)
