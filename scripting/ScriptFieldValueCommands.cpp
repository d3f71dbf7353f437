// ScriptFieldValueCommands: the read, write and remap passes' commands for one script field's value. The
// read and write commands of a kind consume and produce the same bytes, the leaves of the kind's type tree.
#include "scripting/ScriptFieldCommands.h"

#include "scripting/ScriptFieldArrays.h"
#include "scripting/ScriptFieldWrappedValues.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "core/Vector4.h"
#include "object/Object.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "persistence/PersistentManager.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "serialize/TransferFlags.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace {

// Moves one script field's value between a script object and the visitor of the running pass. A
// command finds the value by instance and offset, or by field handle when a wrapper object stands
// in between, and hands it to the visitor. Tables indexed by ScriptValueKind pick the command:
// write and read share one template for fixed-size values and split by direction for strings,
// wrapped values and references, while remap sets its own commands for styles and references.
// Object references travel as instance IDs and are resolved and checked against the field's class
// before they are stored.
void* ScriptValueAddress(const SerializationCommandParameters& parameters, const CommandContext& context)
{
    return ScriptFieldAddress(context.instance, parameters.description.offset);
}

// The cast is unchecked: Visitor has to be the type the running pass put into context.visitor, so
// a command may only run from a table built for that visitor.
template <class Visitor>
Visitor& ScriptValueVisitor(CommandContext& context)
{
    return *static_cast<Visitor*>(context.visitor);
}

// A number of sizeof(P) bytes, stored bit for bit; the 1- and 2-byte ones are padded to 4.
template <class Visitor, class P>
void ScriptPrimitiveCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    // Without an address the command returns before it touches the visitor, so no bytes are
    // written or consumed. The read and write commands share this rule, which keeps both
    // directions in step.
    void* address = ScriptValueAddress(parameters, context);
    if (address == nullptr)
        return;
    Visitor& visitor = ScriptValueVisitor<Visitor>(context);
    // One call serves both directions: the writer takes the bytes from the address and the reader
    // puts them there.
    visitor.template TransferDescribedPrimitive<P>(address, nullptr, 0);
    // An int16_t moves 2 bytes and Align skips 2 more, so the next value starts on a multiple of
    // 4. Types of 4 or 8 bytes need no padding and leave the call out at compile time.
    if constexpr (sizeof(P) < 4)
        visitor.Align();
}

// A math value by the engine type's stored fields: the script type has the engine type's layout.
template <class Visitor, class T>
void ScriptMathValueCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    auto* address = static_cast<uint8_t*>(ScriptValueAddress(parameters, context));
    if (address == nullptr)
        return;
    // The offsets in kFields are those of the engine type but are applied to script memory, so a
    // change to either layout has to be made in both.
    for (const SerializedFieldDesc& field : SerializedValueTraits<T>::kFields)
        TransferDescribedField(field, address + field.offsetBytes, ScriptValueVisitor<Visitor>(context));
}

// Centre, then extent.
template <class Visitor>
void ScriptBoundsCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    auto* address = static_cast<uint8_t*>(ScriptValueAddress(parameters, context));
    if (address == nullptr)
        return;
    // Both halves are plain Vector3f values lying back to back: with three 4-byte floats each, the
    // centre is at offset 0 and the extent at offset 12, 24 bytes in all.
    for (uint8_t* half : {address, address + sizeof(Vector3f)})
        for (const SerializedFieldDesc& field : SerializedValueTraits<Vector3f>::kFields)
            TransferDescribedField(field, half + field.offsetBytes, ScriptValueVisitor<Visitor>(context));
}

// The text passes through ScriptStringStoredText, so a null string and an empty one store the same
// bytes and cannot be told apart when read back.
void ScriptStringWrite(const SerializationCommandParameters& parameters, CommandContext& context)
{
    void* address = ScriptValueAddress(parameters, context);
    if (address == nullptr)
        return;
    const std::string text = ScriptStringStoredText(reinterpret_cast<ScriptingStringPtr>(LoadScriptFieldObject(address)));
    ByteStreamWriter& writer = ScriptValueVisitor<ByteStreamWriter>(context);
    writer.WriteString(text);
    // The text can have any length, so the padding after it is what puts the next value back on an
    // aligned position; ScriptStringRead skips the same padding.
    writer.Align();
}

void ScriptStringRead(const SerializationCommandParameters& parameters, CommandContext& context)
{
    void* address = ScriptValueAddress(parameters, context);
    if (address == nullptr)
        return;
    ByteStreamReader& reader = ScriptValueVisitor<ByteStreamReader>(context);
    std::string text;
    reader.ReadString(text);
    reader.Align();
    // The field gets a newly made string on each read; the object it held before is replaced, not
    // modified. Passing c_str() also ends the text at its first zero character, as on the write
    // side.
    StoreScriptFieldPointer(address, ScriptingStringNew(text.c_str()));
}

// Read and remap both store through here, so neither can bypass the class check. A mismatch stores
// null instead of leaving the old reference in place.
void StoreScriptObjectReference(const SerializationCommandParameters& parameters, void* address,
                                ScriptingObjectPtr object)
{
    StoreScriptFieldPointer(address, CheckScriptObjectForField(parameters, object));
}

// 0 stands for no object, and ScriptingObjectForInstanceID turns 0 back into null, so an empty
// reference survives a write followed by a read.
InstanceID ScriptFieldReferenceID(const void* address)
{
    ScriptingObjectPtr object = LoadScriptFieldObject(address);
    return object != nullptr ? ScriptingObjectGetInstanceID(object) : 0;
}

void ScriptObjectReferenceWrite(const SerializationCommandParameters& parameters, CommandContext& context)
{
    void* address = ScriptValueAddress(parameters, context);
    if (address != nullptr)
        ScriptValueVisitor<ByteStreamWriter>(context).WritePPtrInstanceID(ScriptFieldReferenceID(address));
}

void ScriptObjectReferenceRead(const SerializationCommandParameters& parameters, CommandContext& context)
{
    void* address = ScriptValueAddress(parameters, context);
    if (address == nullptr)
        return;
    ByteStreamReader& reader = ScriptValueVisitor<ByteStreamReader>(context);
    // The ID is consumed before the object is looked up, so a reference that cannot be resolved or
    // has the wrong class still leaves the reader at the next value.
    const InstanceID instanceID = reader.ReadPPtrInstanceID();
    // The reader's options carry the loading-thread flag, which decides how the object may be
    // looked up.
    StoreScriptObjectReference(parameters, address, ScriptingObjectForInstanceID(instanceID, reader.GetOptions()));
}

// Takes the field's current ID, offers it to the visitor under the field's meta flags, then
// resolves the resulting ID and stores that object. If the visitor does not write back, the ID
// stays the same but is still resolved again.
void ScriptObjectReferenceRemap(const SerializationCommandParameters& parameters, CommandContext& context)
{
    void* address = ScriptValueAddress(parameters, context);
    if (address == nullptr)
        return;
    ReferenceRemapVisitor& visitor = ScriptValueVisitor<ReferenceRemapVisitor>(context);
    const InstanceID instanceID =
        RemapScriptInstanceID(visitor, ScriptFieldReferenceID(address), parameters.description.metaFlags);
    // Stored also when the visitor only collects: a reference whose object is gone becomes none.
    StoreScriptObjectReference(parameters, address, ScriptingObjectForInstanceID(instanceID, visitor.GetOptions()));
}

// AnimationCurve, Gradient, RectOffset and GUIStyle: the native value behind the field's wrapper is what is
// stored.
template <class Native>
void ScriptWrappedValueWrite(const SerializationCommandParameters& parameters, CommandContext& context)
{
    // The instance is tested instead of an address because the wrapper helpers work from the field
    // handle and the instance.
    if (context.instance.data == nullptr)
        return;
    // This is a copy, so the transfer, which takes a non-const reference, cannot change the value
    // the script sees. An empty field writes the type's default and stays empty.
    Native value = CopyNativeFromWrapper<Native>(parameters.description.field, context.instance);
    WriteWrappedNativeValue(ScriptValueVisitor<ByteStreamWriter>(context), value);
}

template <class Native>
void ScriptWrappedValueRead(const SerializationCommandParameters& parameters, CommandContext& context)
{
    if (context.instance.data == nullptr)
        return;
    // The value is read completely into a local and only then copied into the wrapper. Starting
    // from a default-constructed value also means that nothing of the field's earlier value is
    // mixed in.
    Native value;
    ReadWrappedNativeValue(ScriptValueVisitor<ByteStreamReader>(context), value);
    // An empty field gains a wrapper here, so after a read it can refer to an object where it held
    // null when it was written.
    ScriptingObjectPtr wrapper = CopyNativeToWrapper(parameters.description.field, context.instance, value);
    // Only a style has a script-side step after its native value changes. It has to come after the
    // copy, since the script method runs on the wrapper holding the new value.
    if constexpr (std::is_same_v<Native, GUIStyle>)
        InvokeGUIStyleAfterDeserialize(wrapper);
}

// The style is copied out, remapped and copied back, so the visitor works on a local. The copy
// back and the script call also happen when the visitor only collects, and an empty field ends up
// with a stored wrapper.
void ScriptGUIStyleRemap(const SerializationCommandParameters& parameters, CommandContext& context)
{
    if (context.instance.data == nullptr)
        return;
    GUIStyle style = CopyNativeFromWrapper<GUIStyle>(parameters.description.field, context.instance);
    RemapGUIStyleReferences(ScriptValueVisitor<ReferenceRemapVisitor>(context), style, parameters.description.metaFlags);
    InvokeGUIStyleAfterDeserialize(CopyNativeToWrapper(parameters.description.field, context.instance, style));
}

// The commands the byte-stream passes share: the same code reads and writes each fixed-size value.
template <class Visitor>
void SetScriptByteStreamValueCommands(ScriptFieldPassCommands& commands)
{
    // The enum value is the index into the table, so setting a kind twice keeps the last command.
    auto set = [&commands](ScriptValueKind kind, SerializationCommandFunction function) {
        commands.values[static_cast<int>(kind)] = function;
    };
    set(ScriptValueKind::Bool, &ScriptPrimitiveCommand<Visitor, uint8_t>);
    set(ScriptValueKind::SInt8, &ScriptPrimitiveCommand<Visitor, int8_t>);
    set(ScriptValueKind::UInt8, &ScriptPrimitiveCommand<Visitor, uint8_t>);
    set(ScriptValueKind::Int, &ScriptPrimitiveCommand<Visitor, int32_t>);
    set(ScriptValueKind::Float, &ScriptPrimitiveCommand<Visitor, float>);
    set(ScriptValueKind::Double, &ScriptPrimitiveCommand<Visitor, double>);
    set(ScriptValueKind::Vector3, &ScriptMathValueCommand<Visitor, Vector3f>);
    set(ScriptValueKind::Vector2, &ScriptMathValueCommand<Visitor, Vector2f>);
    set(ScriptValueKind::Vector4, &ScriptMathValueCommand<Visitor, Vector4f>);
    set(ScriptValueKind::Rect, &ScriptMathValueCommand<Visitor, Rectf>);
    set(ScriptValueKind::Quaternion, &ScriptMathValueCommand<Visitor, Quaternionf>);
    set(ScriptValueKind::Matrix4x4, &ScriptMathValueCommand<Visitor, Matrix4x4f>);
    set(ScriptValueKind::Bounds, &ScriptBoundsCommand<Visitor>);
    set(ScriptValueKind::Color, &ScriptMathValueCommand<Visitor, ColorRGBAf>);
    set(ScriptValueKind::Color32, &ScriptPrimitiveCommand<Visitor, uint32_t>);
    set(ScriptValueKind::LayerMask, &ScriptPrimitiveCommand<Visitor, uint32_t>);
    set(ScriptValueKind::EnumInt, &ScriptPrimitiveCommand<Visitor, int32_t>);
    set(ScriptValueKind::EnumUInt8, &ScriptPrimitiveCommand<Visitor, uint8_t>);
    set(ScriptValueKind::UInt16, &ScriptPrimitiveCommand<Visitor, uint16_t>);
    set(ScriptValueKind::SInt16, &ScriptPrimitiveCommand<Visitor, int16_t>);
    set(ScriptValueKind::UInt32, &ScriptPrimitiveCommand<Visitor, uint32_t>);
    set(ScriptValueKind::SInt64, &ScriptPrimitiveCommand<Visitor, int64_t>);
    set(ScriptValueKind::UInt64, &ScriptPrimitiveCommand<Visitor, uint64_t>);
}

// The write and read tables: the same kinds, each with the command of the visitor's direction.
template <class Visitor>
ScriptFieldPassCommands MakeScriptByteStreamCommands()
{
    // Any visitor other than ByteStreamWriter counts as the reader, so this template is meant for
    // these two alone.
    constexpr bool kWriting = std::is_same_v<Visitor, ByteStreamWriter>;
    ScriptFieldPassCommands commands;
    SetScriptByteStreamValueCommands<Visitor>(commands);
    // The choices below are ordinary conditional expressions, so the write and read functions are
    // both instantiated for either table. That works because these functions name their stream
    // type themselves instead of taking Visitor.
    auto set = [&commands](ScriptValueKind kind, SerializationCommandFunction function) {
        commands.values[static_cast<int>(kind)] = function;
    };
    set(ScriptValueKind::String, kWriting ? &ScriptStringWrite : &ScriptStringRead);
    set(ScriptValueKind::AnimationCurve,
        kWriting ? &ScriptWrappedValueWrite<AnimationCurve> : &ScriptWrappedValueRead<AnimationCurve>);
    set(ScriptValueKind::Gradient, kWriting ? &ScriptWrappedValueWrite<Gradient> : &ScriptWrappedValueRead<Gradient>);
    set(ScriptValueKind::RectOffset,
        kWriting ? &ScriptWrappedValueWrite<RectOffset> : &ScriptWrappedValueRead<RectOffset>);
    set(ScriptValueKind::GUIStyle, kWriting ? &ScriptWrappedValueWrite<GUIStyle> : &ScriptWrappedValueRead<GUIStyle>);
    set(ScriptValueKind::ObjectReference, kWriting ? &ScriptObjectReferenceWrite : &ScriptObjectReferenceRead);
    // Arrays and array elements have commands of their own, and they go into the same table as the
    // single values.
    if constexpr (kWriting)
    {
        SetScriptArrayCommands(commands, kScriptFieldPassWrite);
        SetScriptFieldWriteElementCommands(commands);
    }
    else
    {
        SetScriptArrayCommands(commands, kScriptFieldPassRead);
        SetScriptFieldReadElementCommands(commands);
    }
    return commands;
}

// The remap list holds references only: values of the other kinds never reach it.
ScriptFieldPassCommands MakeScriptFieldRemapCommands()
{
    // Kinds not set here keep the entry that a new ScriptFieldPassCommands starts with.
    ScriptFieldPassCommands commands;
    commands.values[static_cast<int>(ScriptValueKind::GUIStyle)] = &ScriptGUIStyleRemap;
    commands.values[static_cast<int>(ScriptValueKind::ObjectReference)] = &ScriptObjectReferenceRemap;
    SetScriptArrayCommands(commands, kScriptFieldPassRemap);
    SetScriptFieldRemapElementCommands(commands);
    return commands;
}

} // namespace

std::string ScriptStringStoredText(ScriptingStringPtr string)
{
    // A null string becomes empty text here, so callers need no check of their own.
    std::string text = string != nullptr ? ScriptingStringToUTF8(string) : std::string();
    // A text ends at its first zero character.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Returns the object itself when it may be stored and null when it may not; storing is left to the
// caller. A null object passes without a warning, and a field without a value class accepts any
// object.
ScriptingObjectPtr CheckScriptObjectForField(const SerializationCommandParameters& parameters, ScriptingObjectPtr object)
{
    // Anything else would let script code see an object of the wrong class through the field.
    ScriptingClassPtr fieldClass = parameters.description.valueClass;
    if (object == nullptr || fieldClass == nullptr)
        return object;
    ScriptingClassPtr objectClass = ScriptingObjectGetClass(object);
    if (ScriptingClassIsSubclassOf(objectClass, fieldClass))
        return object;
    const std::string message = FormatString(
        "The referenced object of type '%s' cannot be stored in field '%s' of type '%s'; the field is set to null.",
        ScriptingClassGetName(objectClass), parameters.description.name != nullptr ? parameters.description.name : "",
        ScriptingClassGetName(fieldClass));
    // The warning carries the instance ID of the rejected object, not that of the object owning
    // the field; the field is identified by its name in the text.
    WarningStringObject(message.c_str(), ScriptingObjectGetInstanceID(object));
    return nullptr;
}

// The visitor sees the reference whether or not it writes back, which lets a collecting visitor
// use the same path. If it maps 10 to 25, the result is 25 with write back on and 10 with it off.
InstanceID RemapScriptInstanceID(ReferenceRemapVisitor& visitor, InstanceID instanceID, uint32_t metaFlags)
{
    // Push and pop depend on the same test and have to stay paired; otherwise this field's flags
    // would still apply to the references visited after it.
    if (metaFlags != 0)
        visitor.PushMetaFlags(metaFlags);
    const InstanceID remapped = visitor.RemapInstanceID(instanceID);
    if (visitor.GetWriteBack())
        instanceID = remapped;
    if (metaFlags != 0)
        visitor.PopMetaFlags();
    return instanceID;
}

ScriptingObjectPtr ScriptingObjectForInstanceID(InstanceID instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = nullptr;
    // The flag comes from the pass's transfer options, not from asking which thread is running, so
    // the pass has to set it correctly.
    if ((transferFlags & kTransferLoadingThread) != 0)
    {
        // The lock covers only the table lookup and is released before the object is read, so the
        // read does not run while this function holds the table.
        LockObjectTable();
        object = FindLoadedObjectLocked(instanceID);
        UnlockObjectTable();
        PersistentManager* manager = PersistentManager::GetGlobal();
        // Without a persistent manager an object that is not loaded stays null; the reference is
        // then treated as having no object.
        if (object == nullptr && manager != nullptr)
            object = manager->ReadObjectOnLoadingThread(instanceID);
    }
    else
    {
        object = FindLoadedObject(instanceID);
        if (object == nullptr)
            object = LoadObjectFromPersistentManager(instanceID);
    }
    return GetOrCreateScriptingObject(object);
}

const ScriptFieldPassCommands& GetScriptFieldWriteValueCommands()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. The language makes this first construction run once even if several threads
    // arrive together.
    static const ScriptFieldPassCommands commands = MakeScriptByteStreamCommands<ByteStreamWriter>();
    return commands;
}

const ScriptFieldPassCommands& GetScriptFieldReadValueCommands()
{
    static const ScriptFieldPassCommands commands = MakeScriptByteStreamCommands<ByteStreamReader>();
    return commands;
}

const ScriptFieldPassCommands& GetScriptFieldRemapValueCommands()
{
    static const ScriptFieldPassCommands commands = MakeScriptFieldRemapCommands();
    return commands;
}
