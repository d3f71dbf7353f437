// ScriptFieldCommands: the kinds of value a script field can hold, and the command functions each pass
// provides for them. The selection (one test sequence) picks a kind; the pass's table turns it into a command.
#pragma once

#include "scripting/ScriptFieldSerialization.h"

#include "core/Log.h"

#include <cstdint>
#include <string>

enum class ScriptValueKind : uint8_t
{
    None,
    Bool,
    SInt8,
    UInt8,
    Int,
    Float,
    Double,
    String,
    Vector3,
    Vector2,
    Vector4,
    Rect,
    Quaternion,
    Matrix4x4,
    Bounds,
    Color,
    Color32,
    LayerMask,
    EnumInt,
    EnumUInt8,
    AnimationCurve,
    Gradient,
    RectOffset,
    GUIStyle,
    ObjectReference,
    // Element forms: only elements of a generic list carry these.
    UInt16,
    SInt16,
    UInt32,
    SInt64,
    UInt64,
    Count
};

constexpr int kScriptValueKindCount = static_cast<int>(ScriptValueKind::Count);

// What one pass does with a field: a null entry means the pass has no command for it.
struct ScriptFieldPassCommands
{
    SerializationCommandFunction values[kScriptValueKindCount] = {};
    SerializationCommandFunction elements[kScriptValueKindCount] = {};
    SerializationCommandFunction nestedHeader = nullptr;
    SerializationCommandFunction callback = nullptr;
    // Every array or list field's command, and the element command of arrays of nested classes.
    SerializationCommandFunction arrayField = nullptr;
    SerializationCommandFunction nestedArray = nullptr;
};

const ScriptFieldPassCommands& GetScriptFieldTypeTreeCommands();
// The value commands of the byte-stream and remap passes; their nested headers and callbacks are added by
// the pass table that serves the lists.
const ScriptFieldPassCommands& GetScriptFieldWriteValueCommands();
const ScriptFieldPassCommands& GetScriptFieldReadValueCommands();
const ScriptFieldPassCommands& GetScriptFieldRemapValueCommands();

// The managed object of a referenced engine object, loading it when needed; none for ID 0 or an object that
// cannot be found or loaded. With kTransferLoadingThread in the flags the loading thread's lookup is used.
ScriptingObjectPtr ScriptingObjectForInstanceID(InstanceID instanceID, uint32_t transferFlags);

// The test sequence of every pass's value and element selection. Sets outReferences when values of the kind
// hold object references; logs the unsupported-enum error for an enum over another type than int or byte.
ScriptValueKind ClassifyScriptValue(ScriptingClassPtr klass, int32_t typeCode, const CommonScriptingClasses& common,
                                    const char* fieldName, ScriptingClassPtr declaringClass, bool& outReferences);

// The UTF-8 text a managed string is stored as: empty for none, cut at its first zero character.
std::string ScriptStringStoredText(ScriptingStringPtr string);

// The object a reference read or remapped into a field (or an element) of the description's value class may
// hold: an object of another class is refused with a warning and gives none.
ScriptingObjectPtr CheckScriptObjectForField(const SerializationCommandParameters& parameters, ScriptingObjectPtr object);
// One ID through the remap visitor's functor, with the meta flags pushed around the call; the result only when
// the visitor writes back.
InstanceID RemapScriptInstanceID(ReferenceRemapVisitor& visitor, InstanceID instanceID, uint32_t metaFlags);

// Runs the header's sub-commands on the nested instance of its field; the type-tree pass wraps them in a node.
void RunNestedScriptFieldCommands(const SerializationCommandParameters& parameters, CommandContext& context);
