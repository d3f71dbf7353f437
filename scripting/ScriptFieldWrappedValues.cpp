// ScriptFieldWrappedValues: reaching the native value behind a managed engine-value wrapper.
#include "scripting/ScriptFieldWrappedValues.h"

#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptFieldCommands.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

#include "serialize/AnimationCurveTransfer.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/ReferenceRemapVisitor.h"

#include <cstring>

namespace {

// Gives the commands one overload per wrapped type to write or read its native value, plus the
// steps that reach a wrapper's native pointer and finish a style. Curves and gradients go through
// described transfers, rect offsets and styles through their own serialize methods. The gradient
// helper serves writer and reader alike, so both directions keep one field order and the same
// closing alignment.
template <class Visitor>
void TransferStoredGradient(Visitor& visitor, Gradient& value)
{
    for (const SerializedFieldDesc& field : GradientStoredForm::kFields)
        TransferDescribedField(field, reinterpret_cast<uint8_t*>(&value) + field.offsetBytes, visitor);
    visitor.Align();
}

} // namespace

void* ScriptWrapperNativeValue(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    void* native = nullptr;
    // The pointer's bytes are copied from just behind the object header. The result still belongs
    // to the wrapper, so callers copy the value instead of keeping the pointer.
    std::memcpy(&native, reinterpret_cast<const uint8_t*>(wrapper) + kScriptObjectHeaderBytes, sizeof(native));
    return native;
}

// Without a wrapper, a scripting manager, the style class or the method, this does nothing, so
// callers can pass on whatever CopyNativeToWrapper returned.
void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr wrapper)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (wrapper == nullptr || manager == nullptr || manager->GetCommonClasses().guiStyle == nullptr)
        return;
    // Looked up on every call: the style class may gain the method when assemblies reload.
    const ScriptingMethod method =
        FindScriptMethodByName(manager->GetCommonClasses().guiStyle, "InternalOnAfterDeserialize", 1);
    if (method.IsEmpty())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.target = wrapper;
    invocation.Invoke();
}

void WriteWrappedNativeValue(ByteStreamWriter& writer, AnimationCurve& value)
{
    SerializeTraits<AnimationCurve>::Transfer(value, writer);
}

void WriteWrappedNativeValue(ByteStreamWriter& writer, Gradient& value)
{
    TransferStoredGradient(writer, value);
}

void WriteWrappedNativeValue(ByteStreamWriter& writer, RectOffset& value)
{
    value.SerializeWrite(writer);
}

void WriteWrappedNativeValue(ByteStreamWriter& writer, GUIStyle& value)
{
    value.SerializeWrite(writer);
}

void ReadWrappedNativeValue(ByteStreamReader& reader, AnimationCurve& value)
{
    SerializeTraits<AnimationCurve>::Transfer(value, reader);
}

void ReadWrappedNativeValue(ByteStreamReader& reader, Gradient& value)
{
    TransferStoredGradient(reader, value);
    // The key counts have just come from the stream, so they are repaired before the gradient is
    // used.
    value.RepairKeyCounts();
}

void ReadWrappedNativeValue(ByteStreamReader& reader, RectOffset& value)
{
    value.SerializeRead(reader);
}

void ReadWrappedNativeValue(ByteStreamReader& reader, GUIStyle& value)
{
    value.SerializeRead(reader);
}

void RemapGUIStyleReferences(ReferenceRemapVisitor& visitor, GUIStyle& style, uint32_t metaFlags)
{
    if (metaFlags != 0)
        visitor.PushMetaFlags(metaFlags);
    // The style's flags are already pushed around the whole loop, so each reference passes 0 and
    // adds none. Without write back the helper returns the old ID and the assignment changes
    // nothing.
    for (GUIStyleState& state : style.m_States)
        state.m_Background = RemapScriptInstanceID(visitor, state.m_Background, 0);
    style.m_Font = RemapScriptInstanceID(visitor, style.m_Font, 0);
    if (metaFlags != 0)
        visitor.PopMetaFlags();
}
