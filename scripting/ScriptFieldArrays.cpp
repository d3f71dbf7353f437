// ScriptFieldArrays: the array field command of every pass and the element walk of nested-class arrays.
#include "scripting/ScriptFieldArrays.h"

#include "scripting/ScriptFieldCommands.h"
#include "scripting/ScriptingRuntime.h"

#include "kits/ravlex/Metadata.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "serialize/TypeTreeBuilder.h"

namespace {

// Every pass: take the field's array (or list), let the element command work on it, store what a read or a
// rewriting remap gave the field.
template <uint16_t kPassKey>
void ScriptArrayFieldCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    // The accessor remembers where the field lives and the slot carries its contents. Both last
    // for this one command, so an element command must not keep a pointer to the slot.
    ArrayOrListField accessor;
    accessor.Init(parameters.description.field, context.instance);
    ScriptArraySlot slot;
    if (context.instance.data != nullptr)
        slot.array = accessor.GetArray(slot.count);
    constexpr bool kWriteOrRemap = kPassKey == kScriptFieldPassWrite || kPassKey == kScriptFieldPassRemap;
    // Write and remap go on with an empty array in place of a missing one, so a null field is
    // written as count 0 and not as 0xFFFFFFFF. A read keeps the marker, which makes a stored
    // count of 0 differ from the slot and gives the null field a new empty array.
    if (kWriteOrRemap && (context.instance.data == nullptr || slot.count == kNoScriptArray))
        ReplaceScriptArray(slot, parameters.description.valueClass, 0);

    // Only the copy carries the slot, so the caller's context is unchanged. The cursor is shared
    // through its pointer, so sub-commands taken by the element command are also passed over in
    // the running list.
    CommandContext elementContext = context;
    elementContext.arraySlot = &slot;
    parameters.elementCommand(parameters, elementContext);

    // Still no array after the element command, as in the type-tree pass, which only describes the
    // field: there is nothing to store.
    if (slot.count == kNoScriptArray)
        return;
    // Stored even when the array was reused, because a list's count and a list object freshly made
    // by Init reach the field only through this call.
    if constexpr (kPassKey == kScriptFieldPassRead)
        accessor.SetArray(slot.array, slot.count);
    // A remap that only collects references leaves the field itself alone. When it writes back, a
    // field that was null ends up with the empty array made above.
    if constexpr (kPassKey == kScriptFieldPassRemap)
        if (static_cast<ReferenceRemapVisitor*>(context.visitor)->GetWriteBack())
            accessor.SetArray(slot.array, slot.count);
}

// Runs the N sub-commands on every element of the slot's array in turn; the running cursor moves past them.
void RunScriptArrayElements(const SerializationCommandParameters& parameters, CommandContext& context, uint32_t count)
{
    // Taken before the loop and regardless of the count. With 0 elements the running cursor must
    // still move past the sub-commands, or the next command to run would be the first one of the
    // element class.
    const CommandCursor elementCommands = TakeSubCommands(*context.cursor, parameters.subCommandCount);
    const ArrayElementIterator elements(GetScriptArraySlot(context).array, parameters.description.valueClass);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Running the commands advances the cursor, so every element starts from a fresh copy.
        CommandCursor cursor = elementCommands;
        RunSerializationCommands(cursor, context.visitor, elements.Element(static_cast<int32_t>(i)));
    }
}

// The element node is typed "Generic Mono" and holds the element class's nodes, described once.
void TypeTreeNestedArrayCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    auto& builder = *static_cast<TypeTreeBuilder*>(context.visitor);
    builder.OpenNode(parameters.description.name, parameters.elementTypeName,
                     ScriptFieldAddress(context.instance, parameters.description.offset),
                     parameters.description.metaFlags);
    // The count only gives the array node something to describe; no elements are visited.
    int32_t count = 0;
    builder.OpenArrayNode("Array", "Array", &count, 0);
    builder.OpenNode("data", "Generic Mono", nullptr, 0);
    CommandCursor elementCommands = TakeSubCommands(*context.cursor, parameters.subCommandCount);
    // The element class is described without an instance, so ScriptFieldAddress yields null for
    // its direct fields. The sub-commands run once here, whatever the array's length, and are
    // consumed just as in the other passes.
    RunSerializationCommands(elementCommands, context.visitor, {true, nullptr, parameters.description.valueClass});
    // The closing calls mirror the opening ones from the inside out: the element node, the array
    // node, then the field's own node.
    builder.CloseNode();
    builder.CloseNodeUnsized();
    builder.CloseNode();
}

// The count goes first and the elements follow back to back, each written by its sub-commands. The
// array field command has already turned a missing array into count 0.
void WriteNestedArrayCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    const uint32_t count = GetScriptArraySlot(context).count;
    static_cast<ByteStreamWriter*>(context.visitor)->GetStream().Write(count);
    RunScriptArrayElements(parameters, context, count);
}

// An element whose class stores any value takes at least 4 bytes (every value and array count is padded to
// 4); one that stores none is still counted as a byte, so that a count from the file never sizes more
// elements than the bytes left.
size_t NestedArrayElementMinBytes(const SerializationCommandParameters& parameters, const CommandCursor& running)
{
    // Only looks ahead at the commands and does not take them; RunScriptArrayElements does that
    // later.
    for (int32_t i = 0; i < parameters.subCommandCount; ++i)
    {
        const SerializationCommand& command = running.current[i];
        // Entries without a field and headers of nested instances are not proof of stored bytes,
        // so they do not raise the minimum. One ordinary value command is enough: with 100 bytes
        // left, 4 bytes each allow at most 25 elements.
        if (command.parameters.description.field != nullptr && command.function != &RunNestedScriptFieldCommands)
            return 4;
    }
    return 1;
}

void ReadNestedArrayCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    // The minimum size must be worked out while the cursor still stands at the element's
    // sub-commands, hence before they are run.
    const uint32_t count = ReadScriptElementCount(*static_cast<ByteStreamReader*>(context.visitor),
                                                  NestedArrayElementMinBytes(parameters, *context.cursor));
    ScriptArraySlot& slot = GetScriptArraySlot(context);
    // With an equal count the array and its element objects are kept and read into, so members
    // that are not serialized keep their values. Any other count gives a new array, whose class
    // elements are created one by one during the walk.
    if (slot.count != count)
        ReplaceScriptArray(slot, parameters.description.valueClass, count);
    RunScriptArrayElements(parameters, context, count);
}

void RemapNestedArrayCommand(const SerializationCommandParameters& parameters, CommandContext& context)
{
    auto& visitor = *static_cast<ReferenceRemapVisitor*>(context.visitor);
    const uint32_t metaFlags = parameters.description.metaFlags;
    // Pushed once around the whole walk, so the field's flags apply to every reference inside the
    // elements. The pop below tests the same condition to keep the two balanced.
    if (metaFlags != 0)
        visitor.PushMetaFlags(metaFlags);
    RunScriptArrayElements(parameters, context, GetScriptArraySlot(context).count);
    if (metaFlags != 0)
        visitor.PopMetaFlags();
}

} // namespace

ArrayElementIterator::ArrayElementIterator(ScriptingArrayPtr array, ScriptingClassPtr elementClass)
    : array(array), elementClass(elementClass)
{
    // The size is asked of the one-dimensional array class, since it is the distance between
    // neighbouring elements: a struct's own size, but just a reference for a class.
    elementSize = ScriptingClassGetArrayElementSize(ScriptingArrayClass(elementClass, 1));
    structElements = ScriptingTypeGetTypeCode(ScriptingClassGetType(elementClass)) ==
                     static_cast<int32_t>(ravlex::TypeCode::ValueType);
}

ScriptInstanceRef ArrayElementIterator::Element(int32_t index) const
{
    void* address = ScriptingArrayElementAddress(array, index, elementSize);
    // Unboxed, because a struct inside an array has no object header. Changes made through this
    // instance land directly in the array.
    if (structElements)
        return {false, address, elementClass};
    ScriptingObjectPtr object = ScriptingArrayGetObjectElement(array, index);
    // This happens in every pass that walks elements, so writing or remapping an array also fills
    // its empty elements with new objects.
    if (object == nullptr)
    {
        object = ScriptingObjectNew(elementClass);
        ScriptingObjectRunDefaultConstructor(object);
        ScriptingArraySetPointerElement(array, index, object);
    }
    return {true, object, elementClass};
}

uint32_t ReadScriptElementCount(ByteStreamReader& reader, size_t minElementBytes)
{
    uint32_t count = 0;
    reader.GetStream().Read(count);
    // A refused count becomes 0, so callers carry on with an empty array and need no failure path
    // of their own.
    return reader.GetStream().CheckCount(count, minElementBytes) ? count : 0;
}

// Changes only the slot. The managed field keeps its old array until the array field command calls
// SetArray.
void ReplaceScriptArray(ScriptArraySlot& slot, ScriptingClassPtr elementClass, uint32_t count)
{
    slot.array = ScriptingArrayNew(elementClass, static_cast<int32_t>(count));
    slot.count = count;
}

void SetScriptArrayCommands(ScriptFieldPassCommands& commands, uint16_t passKey)
{
    switch (passKey)
    {
    case kScriptFieldPassRead:
        commands.arrayField = &ScriptArrayFieldCommand<kScriptFieldPassRead>;
        commands.nestedArray = &ReadNestedArrayCommand;
        break;
    case kScriptFieldPassWrite:
        commands.arrayField = &ScriptArrayFieldCommand<kScriptFieldPassWrite>;
        commands.nestedArray = &WriteNestedArrayCommand;
        break;
    case kScriptFieldPassRemap:
        commands.arrayField = &ScriptArrayFieldCommand<kScriptFieldPassRemap>;
        commands.nestedArray = &RemapNestedArrayCommand;
        break;
    // Every key other than read, write and remap gets the type-tree commands.
    default:
        commands.arrayField = &ScriptArrayFieldCommand<kScriptFieldPassTypeTree>;
        commands.nestedArray = &TypeTreeNestedArrayCommand;
        break;
    }
}
