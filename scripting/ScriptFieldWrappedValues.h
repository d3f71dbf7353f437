// ScriptFieldWrappedValues: the engine values whose managed objects only wrap a native value (Gradient,
// RectOffset, GUIStyle): the wrapper keeps a pointer to its native value in its first field.
#pragma once

#include "scripting/ScriptFieldAccess.h"

#include "core/Gradient.h"
#include "text_gui/GUIStyle.h"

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

// Runs the style wrapper's "InternalOnAfterDeserialize" when its class has one.
void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr wrapper);
