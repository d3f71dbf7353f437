// ScriptFieldWrappedValues: the engine values whose managed objects only wrap a native value (AnimationCurve,
// Gradient, RectOffset, GUIStyle): the wrapper keeps a pointer to its native value in its first field.
#pragma once

#include "scripting/ScriptFieldAccess.h"

#include "core/AnimationCurve.h"
#include "core/Gradient.h"
#include "core/GUIStyle.h"

class ByteStreamReader;
class ByteStreamWriter;
class ReferenceRemapVisitor;

// The native value a wrapper owns; null for no wrapper or a wrapper that has none.
void* ScriptWrapperNativeValue(ScriptingObjectPtr wrapper);

// Copies the wrapped value out of the field's wrapper. An empty field gets a wrapper made with its
// parameterless constructor for this copy alone (it is not stored), so the result is the type's default.
template <class Native>
Native CopyNativeFromWrapper(ScriptingFieldPtr field, const ScriptInstanceRef& instance)
{
    const ScriptInstanceRef wrapper = GetOrCreateFieldObject(field, instance, false);
    if (const auto* native = static_cast<const Native*>(ScriptWrapperNativeValue(static_cast<ScriptingObjectPtr>(wrapper.data))))
        return *native;
    return Native();
}

// Copies the value into the field's wrapper, creating and storing one when the field is empty. Returns the
// wrapper (none without an instance).
template <class Native>
ScriptingObjectPtr CopyNativeToWrapper(ScriptingFieldPtr field, const ScriptInstanceRef& instance, const Native& value)
{
    auto* wrapper = static_cast<ScriptingObjectPtr>(GetOrCreateFieldObject(field, instance, true).data);
    if (auto* native = static_cast<Native*>(ScriptWrapperNativeValue(wrapper)))
        *native = value;
    return wrapper;
}

// A native value of a wrapped type (one per type, read and write alike) in its stored form. A read starts from
// the caller's value, which is the type's default.
void WriteWrappedNativeValue(ByteStreamWriter& writer, AnimationCurve& value);
void WriteWrappedNativeValue(ByteStreamWriter& writer, Gradient& value);
void WriteWrappedNativeValue(ByteStreamWriter& writer, RectOffset& value);
void WriteWrappedNativeValue(ByteStreamWriter& writer, GUIStyle& value);
void ReadWrappedNativeValue(ByteStreamReader& reader, AnimationCurve& value);
void ReadWrappedNativeValue(ByteStreamReader& reader, Gradient& value);
void ReadWrappedNativeValue(ByteStreamReader& reader, RectOffset& value);
void ReadWrappedNativeValue(ByteStreamReader& reader, GUIStyle& value);
// The fewest bytes the stored form of each type takes; bounds stored element counts.
constexpr size_t kStoredAnimationCurveMinBytes = 12;  // key count, two wrap modes
constexpr size_t kStoredGradientBytes = 68;
constexpr size_t kStoredRectOffsetBytes = 16;
// Empty name 4, eight states of 24, four offsets of 16, font 8, three ints 12, two bools and padding 4, two
// ints 8, content offset 8, fixed sizes 8, two bools and padding 4.
constexpr size_t kStoredGUIStyleMinBytes = 312;

// The style's references, in order: the eight state backgrounds, then the font; the style's own meta flags
// are pushed around them when not 0.
void RemapGUIStyleReferences(ReferenceRemapVisitor& visitor, GUIStyle& style, uint32_t metaFlags);

// Runs the style wrapper's "InternalOnAfterDeserialize" when its class has one.
void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr wrapper);
