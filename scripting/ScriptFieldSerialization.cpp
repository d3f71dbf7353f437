// ScriptFieldSerialization: per-class command lists for the four passes over script fields.
#include "scripting/ScriptFieldSerialization.h"

#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptFieldArrays.h"
#include "scripting/ScriptFieldCommands.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "kits/ravlex/Metadata.h"
#include "serialize/ReferenceRemapVisitor.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using ravlex::TypeCode;

constexpr int32_t Code(TypeCode code)
{
    return static_cast<int32_t>(code);
}

// The pass keys in the order the cache builds and stores them.
constexpr uint16_t kScriptFieldCachePassOrder[] = {kScriptFieldPassRead, kScriptFieldPassWrite,
                                                   kScriptFieldPassTypeTree, kScriptFieldPassRemap};

ScriptFieldMonoScriptLookup gScriptFieldMonoScriptLookup = nullptr;

bool ScriptFieldReferencesOnly(uint16_t passKey)
{
    return (passKey >> 8) != 0;
}

// The read, write and remap passes: their value commands come from the value commands' file; the nested
// headers and serialization callbacks are served here.
void ScriptFieldCallbackWrite(const SerializationCommandParameters& parameters, CommandContext& context);
void ScriptFieldCallbackRead(const SerializationCommandParameters& parameters, CommandContext& context);
void ScriptFieldCallbackRemap(const SerializationCommandParameters& parameters, CommandContext& context);
void ScriptFieldNestedRemap(const SerializationCommandParameters& parameters, CommandContext& context);

ScriptFieldPassCommands MakeScriptFieldPassCommands(const ScriptFieldPassCommands& values,
                                                    SerializationCommandFunction nestedHeader,
                                                    SerializationCommandFunction callback)
{
    ScriptFieldPassCommands commands = values;
    commands.nestedHeader = nestedHeader;
    commands.callback = callback;
    return commands;
}

const ScriptFieldPassCommands& ScriptFieldCommandsForPass(uint16_t passKey)
{
    static const ScriptFieldPassCommands read =
        MakeScriptFieldPassCommands(GetScriptFieldReadValueCommands(), &RunNestedScriptFieldCommands,
                                    &ScriptFieldCallbackRead);
    static const ScriptFieldPassCommands write =
        MakeScriptFieldPassCommands(GetScriptFieldWriteValueCommands(), &RunNestedScriptFieldCommands,
                                    &ScriptFieldCallbackWrite);
    static const ScriptFieldPassCommands remap =
        MakeScriptFieldPassCommands(GetScriptFieldRemapValueCommands(), &ScriptFieldNestedRemap,
                                    &ScriptFieldCallbackRemap);
    switch (passKey)
    {
    case kScriptFieldPassRead:
        return read;
    case kScriptFieldPassWrite:
        return write;
    case kScriptFieldPassRemap:
        return remap;
    default:
        return GetScriptFieldTypeTreeCommands();
    }
}

const CommonScriptingClasses& ScriptFieldCommonClasses()
{
    static const CommonScriptingClasses none;
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
        return manager->GetCommonClasses();
    return none;
}

// Runs the receiver's method with no arguments on the data the list runs on; a struct is passed as its box.
void ScriptFieldInvokeCallback(const SerializationCommandParameters& parameters, CommandContext& context)
{
    if (context.instance.data == nullptr || parameters.callbackMethod == nullptr)
        return;
    auto* target = static_cast<uint8_t*>(context.instance.data);
    if (!context.instance.boxed)
        target -= kScriptObjectHeaderBytes;
    ScriptingInvocationNoArgs invocation(MakeScriptingMethod(parameters.callbackMethod));
    invocation.target = reinterpret_cast<ScriptingObjectPtr>(target);
    invocation.Invoke();
}

void ScriptFieldCallbackWrite(const SerializationCommandParameters& parameters, CommandContext& context)
{
    if (parameters.callBeforeSerialize)
        ScriptFieldInvokeCallback(parameters, context);
}

void ScriptFieldCallbackRead(const SerializationCommandParameters& parameters, CommandContext& context)
{
    if (parameters.callAfterDeserialize)
        ScriptFieldInvokeCallback(parameters, context);
}

// Before the fields always; after them only when the remap rewrites references (cloning), not when it collects.
void ScriptFieldCallbackRemap(const SerializationCommandParameters& parameters, CommandContext& context)
{
    const auto* visitor = static_cast<const ReferenceRemapVisitor*>(context.visitor);
    if (parameters.callBeforeSerialize || (parameters.callAfterDeserialize && visitor->GetWriteBack()))
        ScriptFieldInvokeCallback(parameters, context);
}

void ScriptFieldNestedRemap(const SerializationCommandParameters& parameters, CommandContext& context)
{
    auto* visitor = static_cast<ReferenceRemapVisitor*>(context.visitor);
    const uint32_t metaFlags = parameters.description.metaFlags;
    if (metaFlags != 0)
        visitor->PushMetaFlags(metaFlags);
    RunNestedScriptFieldCommands(parameters, context);
    if (metaFlags != 0)
        visitor->PopMetaFlags();
}

std::string ScriptFieldQualifiedClassName(ScriptingClassPtr klass)
{
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        return FormatString("%s::%s", nameSpace, ScriptingClassGetName(klass));
    return ScriptingClassGetName(klass);
}

void ReportScriptFieldDepthLimit(ScriptingClassPtr walkedClass)
{
    InstanceID scriptID = 0;
    if (IsMainThread() && gScriptFieldMonoScriptLookup != nullptr)
        scriptID = gScriptFieldMonoScriptLookup(walkedClass);
    const std::string message = FormatString(
        "Serialization depth limit exceeded at '%s'. There may be an object composition cycle in one or more of your "
        "serialized classes.",
        ScriptFieldQualifiedClassName(walkedClass).c_str());
    WriteLogEntry(message.c_str(), 0, "", 67, kLogModeError, scriptID, 0);
}

bool IsScriptFieldRefusedCode(int32_t typeCode)
{
    // char, short, ushort, uint, long, ulong: 0xEC8 holds bits 3, 6, 7, 9, 10 and 11.
    return typeCode >= 0 && typeCode <= Code(TypeCode::SzArray) && ((0xEC8u >> typeCode) & 1u) != 0;
}

bool IsSerializableNestedScriptClass(ScriptingClassPtr klass)
{
    // An enum is a value with a command or none, never a nested class.
    if (klass == nullptr || ScriptingClassIsEnum(klass))
        return false;
    const uint32_t flags = ScriptingClassGetFlags(klass);
    if ((flags & ravlex::TypeAttributes::Serializable) == 0 || (flags & ravlex::TypeAttributes::Abstract) != 0 ||
        (flags & ravlex::TypeAttributes::Interface) != 0)
        return false;
    const int32_t typeCode = ScriptingTypeGetTypeCode(ScriptingClassGetType(klass));
    if (typeCode == Code(TypeCode::Var) || typeCode == Code(TypeCode::MVar))
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    if (image == nullptr || image == ScriptingGetCorlibImage())
        return false;
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr && manager->IndexOfImage(image) != -1;
}

ScriptFieldDescription MakeScriptFieldDescription(const ScriptFieldDescriptor& descriptor)
{
    ScriptFieldDescription description;
    description.field = descriptor.field;
    description.name = descriptor.name;
    description.typeName = descriptor.klass != nullptr ? ScriptingClassGetName(descriptor.klass) : "";
    description.klass = descriptor.klass;
    description.typeCode = descriptor.typeCode;
    description.offset = ScriptingFieldGetOffset(descriptor.field);
    description.metaFlags = descriptor.metaFlags;
    description.valueClass = descriptor.klass;
    description.valueTypeCode = descriptor.typeCode;
    return description;
}

void AppendScriptFieldCommand(SerializationCommandList& list, SerializationCommandFunction function,
                              const SerializationCommandParameters& parameters)
{
    if (SerializationCommand* command = AppendSerializationCommand(list))
    {
        command->function = function;
        command->parameters = parameters;
    }
}

void AppendScriptSubList(SerializationCommandList& list, const SerializationCommandList& subList)
{
    for (int32_t i = 0; i < subList.Count(); ++i)
        if (SerializationCommand* command = AppendSerializationCommand(list))
            *command = subList.commands[static_cast<uint64_t>(i)];
}

// The sub-list of a nested serializable class or struct (a field's, or an array's elements'); false when the
// class is none.
bool BuildNestedScriptSubList(const ScriptFieldWalk& walk, ScriptingClassPtr nestedClass,
                                      SerializationCommandList& list, SerializationCommandList& subList)
{
    if (!IsSerializableNestedScriptClass(nestedClass))
        return false;
    subList.depthErrorReported = list.depthErrorReported;
    ScriptFieldWalk nested = walk;
    nested.klass = nestedClass;
    nested.depth = walk.depth + 1;
    BuildScriptFieldCommands(nested, subList, false);
    list.depthErrorReported = subList.depthErrorReported;
    return true;
}

// A nested serializable class or struct: its commands flattened into the list behind one header.
void BuildNestedScriptClassCommands(const ScriptFieldWalk& walk, const ScriptFieldDescriptor& descriptor,
                                    SerializationCommandList& list)
{
    SerializationCommandList subList;
    if (!BuildNestedScriptSubList(walk, descriptor.klass, list, subList))
        return;
    if (ScriptFieldReferencesOnly(walk.passKey) && subList.Count() == 0)
        return;
    SerializationCommandParameters header;
    header.description = MakeScriptFieldDescription(descriptor);
    header.subCommandCount = subList.Count();
    AppendScriptFieldCommand(list, ScriptFieldCommandsForPass(walk.passKey).nestedHeader, header);
    AppendScriptSubList(list, subList);
}

// An array or list field: one array field command around the element command that the element's kind selects,
// or, for elements of a nested serializable class, around the pass's nested-array command followed by the
// element class's commands.
void BuildArrayFieldCommand(const ScriptFieldWalk& walk, const ScriptFieldDescriptor& descriptor,
                            SerializationCommandList& list)
{
    ArrayOrListField accessor;
    accessor.Init(descriptor.field, {});
    ScriptingClassPtr elementClass = accessor.GetElementClass();
    if (elementClass == nullptr)
        return;
    const int32_t elementCode = ScriptingTypeGetTypeCode(ScriptingClassGetType(elementClass));
    const ScriptFieldPassCommands& pass = ScriptFieldCommandsForPass(walk.passKey);

    SerializationCommandParameters parameters;
    parameters.description = MakeScriptFieldDescription(descriptor);
    parameters.description.valueClass = elementClass;
    parameters.description.valueTypeCode = elementCode;
    bool references = false;
    const ScriptValueKind kind = ClassifyScriptValue(elementClass, elementCode, *walk.common, descriptor.name,
                                                     ScriptingFieldGetParent(descriptor.field), references);
    if (kind != ScriptValueKind::None)
    {
        SerializationCommandFunction element = pass.elements[static_cast<int>(kind)];
        if (element == nullptr || (ScriptFieldReferencesOnly(walk.passKey) && !references))
            return;
        if (kind == ScriptValueKind::Bool)
            parameters.description.metaFlags |= kScriptBoolMetaFlag;
        parameters.elementCommand = element;
        AppendScriptFieldCommand(list, pass.arrayField, parameters);
        return;
    }
    if (elementCode != Code(TypeCode::ValueType) && elementCode != Code(TypeCode::Class))
        return;
    SerializationCommandList subList;
    if (!BuildNestedScriptSubList(walk, elementClass, list, subList))
        return;
    if (ScriptFieldReferencesOnly(walk.passKey) && subList.Count() == 0)
        return;
    parameters.elementCommand = pass.nestedArray;
    parameters.elementTypeName = ScriptingClassGetName(elementClass);
    parameters.subCommandCount = subList.Count();
    AppendScriptFieldCommand(list, pass.arrayField, parameters);
    AppendScriptSubList(list, subList);
}

void BuildScriptFieldValueCommands(const ScriptFieldWalk& walk, ScriptFieldDescriptor& descriptor,
                                   SerializationCommandList& list)
{
    const ScriptFieldPassCommands& pass = ScriptFieldCommandsForPass(walk.passKey);
    if (IsScriptArrayOrListClass(descriptor.klass))
    {
        BuildArrayFieldCommand(walk, descriptor, list);
        return;
    }
    bool references = false;
    const ScriptValueKind kind =
        ClassifyScriptValue(descriptor.klass, descriptor.typeCode, *walk.common, descriptor.name,
                            ScriptingFieldGetParent(descriptor.field), references);
    if (kind == ScriptValueKind::Bool)
        descriptor.metaFlags |= kScriptBoolMetaFlag;
    if (kind != ScriptValueKind::None)
    {
        SerializationCommandFunction function = pass.values[static_cast<int>(kind)];
        if (function == nullptr || (ScriptFieldReferencesOnly(walk.passKey) && !references))
            return;
        SerializationCommandParameters parameters;
        parameters.description = MakeScriptFieldDescription(descriptor);
        AppendScriptFieldCommand(list, function, parameters);
        return;
    }
    if (descriptor.typeCode == Code(TypeCode::ValueType) || descriptor.typeCode == Code(TypeCode::Class))
        BuildNestedScriptClassCommands(walk, descriptor, list);
}

// A callback command of ISerializationCallbackReceiver, when the class implements the method.
void BuildScriptFieldCallbackCommand(const ScriptFieldWalk& walk, SerializationCommandList& list, bool before)
{
    const CommonScriptingClasses& common = *walk.common;
    const ScriptingMethod& interfaceMethod = before ? common.iSerializationCallbackReceiver_OnBeforeSerialize
                                                    : common.iSerializationCallbackReceiver_OnAfterDeserialize;
    if (common.iSerializationCallbackReceiver == nullptr || interfaceMethod.IsEmpty() ||
        !ScriptingClassIsSubclassOf(walk.klass, common.iSerializationCallbackReceiver))
        return;
    ScriptingObjectPtr probe = ScriptingObjectNew(walk.klass);
    ScriptingMethodPtr method = probe != nullptr ? ScriptingObjectGetVirtualMethod(probe, interfaceMethod.method) : nullptr;
    if (method == nullptr || method == interfaceMethod.method)
        return;
    SerializationCommandParameters parameters;
    parameters.callbackMethod = method;
    parameters.callBeforeSerialize = before ? 1 : 0;
    parameters.callAfterDeserialize = before ? 0 : 1;
    AppendScriptFieldCommand(list, ScriptFieldCommandsForPass(walk.passKey).callback, parameters);
}

void BuildSerializationCommandCache(SerializationCommandCache& cache, ScriptingClassPtr klass)
{
    bool depthErrorReported = false;
    for (uint16_t passKey : kScriptFieldCachePassOrder)
    {
        SerializationCommandCache::Slot& slot = cache.slots[cache.count++];
        slot.key = passKey;
        slot.list.depthErrorReported = depthErrorReported;
        BuildScriptFieldCommands({klass, &ScriptFieldCommonClasses(), 0, passKey}, slot.list, false);
        depthErrorReported = slot.list.depthErrorReported;
    }
}

SerializationCommandCache* NewSerializationCommandCache()
{
    void* memory = AllocWithLabel(sizeof(SerializationCommandCache), 16, kMemMono, 0, __FILE__, __LINE__);
    return memory != nullptr ? new (memory) SerializationCommandCache() : nullptr;
}

void DeleteSerializationCommandCache(SerializationCommandCache* cache)
{
    if (cache == nullptr)
        return;
    cache->~SerializationCommandCache();
    FreeWithLabel(cache, kMemMono);
}

const SerializationCommandList* FindSerializationCommandList(const SerializationCommandCache& cache, uint16_t passKey)
{
    for (int32_t i = 0; i < cache.count; ++i)
        if (cache.slots[i].key == passKey)
            return &cache.slots[i].list;
    return nullptr;
}

void ScriptFieldsSerialize(uint16_t passKey, void* visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                           SerializationCommandCacheSlot* cache)
{
    const ScriptInstanceRef reference{true, instance, klass};
    if (cache == nullptr)
    {
        SerializationCommandList list;
        BuildScriptFieldCommands({klass, &ScriptFieldCommonClasses(), 0, passKey}, list, false);
        RunSerializationCommands(list, visitor, reference);
        return;
    }
    if (const SerializationCommandList* list = GetSerializationCommandList(cache, klass, passKey))
        RunSerializationCommands(*list, visitor, reference);
}

} // namespace

void SetScriptFieldMonoScriptLookup(ScriptFieldMonoScriptLookup lookup)
{
    gScriptFieldMonoScriptLookup = lookup;
}

SerializationCommand* AppendSerializationCommand(SerializationCommandList& list)
{
    return list.commands.AppendSlot();
}

void ScriptFieldsSerializeTypeTree(TypeTreeBuilder& visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                   SerializationCommandCacheSlot* cache)
{
    ScriptFieldsSerialize(kScriptFieldPassTypeTree, &visitor, instance, klass, cache);
}

void ScriptFieldsSerializeWrite(ByteStreamWriter& visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                SerializationCommandCacheSlot* cache)
{
    ScriptFieldsSerialize(kScriptFieldPassWrite, &visitor, instance, klass, cache);
}

void ScriptFieldsSerializeRead(ByteStreamReader& visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                               SerializationCommandCacheSlot* cache)
{
    ScriptFieldsSerialize(kScriptFieldPassRead, &visitor, instance, klass, cache);
}

void ScriptFieldsSerializeRemap(ReferenceRemapVisitor& visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                SerializationCommandCacheSlot* cache)
{
    ScriptFieldsSerialize(kScriptFieldPassRemap, &visitor, instance, klass, cache);
}

const SerializationCommandList* GetSerializationCommandList(SerializationCommandCacheSlot* cache,
                                                            ScriptingClassPtr klass, uint16_t passKey)
{
    if (cache == nullptr)
        return nullptr;
    for (;;)
    {
        if (const SerializationCommandCache* published = cache->load(std::memory_order_acquire))
            return FindSerializationCommandList(*published, passKey);
        SerializationCommandCache* built = NewSerializationCommandCache();
        if (built == nullptr)
            return nullptr;
        BuildSerializationCommandCache(*built, klass);
        SerializationCommandCache* expected = nullptr;
        if (cache->compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            return FindSerializationCommandList(*built, passKey);
        // Another thread published first: its cache serves.
        DeleteSerializationCommandCache(built);
    }
}

void ReleaseSerializationCommandCache(SerializationCommandCacheSlot& cache)
{
    DeleteSerializationCommandCache(cache.exchange(nullptr));
}

void BuildScriptFieldCommands(const ScriptFieldWalk& walk, SerializationCommandList& list, bool baseMode)
{
    const CommonScriptingClasses& common = *walk.common;
    if (!baseMode)
        BuildScriptFieldCallbackCommand(walk, list, true);
    ScriptingClassPtr parent = ScriptingClassGetParent(walk.klass);
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject &&
        parent != common.systemObject)
    {
        ScriptFieldWalk base = walk;
        base.klass = parent;
        BuildScriptFieldCommands(base, list, true);
    }
    std::vector<ScriptingFieldPtr> fields;
    ScriptingClassGetFields(walk.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        ScriptFieldDescriptor descriptor;
        descriptor.field = field;
        descriptor.type = ScriptingFieldGetType(field);
        descriptor.klass = ScriptingClassFromType(descriptor.type);
        descriptor.typeCode = ScriptingTypeGetTypeCode(descriptor.type);
        descriptor.attributes = static_cast<uint16_t>(ScriptingFieldGetFlags(field));
        descriptor.name = ScriptingFieldGetName(field);
        descriptor.passKey = walk.passKey;
        descriptor.depth = walk.depth;
        descriptor.common = walk.common;
        if (ShouldSerializeScriptField(list, walk.klass, walk.depth, descriptor, common))
            BuildScriptFieldValueCommands(walk, descriptor, list);
    }
    if (!baseMode)
        BuildScriptFieldCallbackCommand(walk, list, false);
}

bool ShouldSerializeScriptField(SerializationCommandList& list, ScriptingClassPtr walkedClass, int32_t depth,
                                ScriptFieldDescriptor& descriptor, const CommonScriptingClasses& common)
{
    descriptor.metaFlags = kScriptFieldMetaFlags;
    // Static, init-only and not-serialized fields (constants are static).
    if ((descriptor.attributes & 0xB0) != 0)
        return false;
    if (IsScriptFieldRefusedCode(descriptor.typeCode))
        return false;
    if (descriptor.typeCode == Code(TypeCode::SzArray) && descriptor.klass != nullptr)
    {
        ScriptingClassPtr element = ScriptingTypeGetClassOrElementClass(descriptor.type);
        if (element != nullptr && IsScriptFieldRefusedCode(ScriptingTypeGetTypeCode(ScriptingClassGetType(element))))
            return false;
    }
    if (descriptor.typeCode == Code(TypeCode::Class))
    {
        if (common.multicastDelegate != nullptr && ScriptingClassIsSubclassOf(descriptor.klass, common.multicastDelegate))
            return false;
        if (descriptor.klass == ScriptingFieldGetParent(descriptor.field) &&
            (common.engineObject == nullptr || !ScriptingClassIsSubclassOf(descriptor.klass, common.engineObject)))
            return false;
    }
    if (depth >= kScriptFieldDepthLimit &&
        (descriptor.typeCode == Code(TypeCode::Class) || IsScriptArrayOrListClass(descriptor.klass)))
    {
        if (!list.depthErrorReported)
        {
            ReportScriptFieldDepthLimit(walkedClass);
            list.depthErrorReported = true;
        }
        return false;
    }
    if (descriptor.name == nullptr || std::strchr(descriptor.name, '.') != nullptr)
        return false;
    if ((descriptor.attributes & 0x0F) == ravlex::FieldAttributes::Public)
        return true;
    if (common.serializePrivateVariables != nullptr &&
        ScriptingClassHasAttribute(walkedClass, common.serializePrivateVariables))
        return true;
    return common.serializeField != nullptr && ScriptingFieldHasAttribute(descriptor.field, common.serializeField);
}

void RunSerializationCommands(CommandCursor& cursor, void* visitor, const ScriptInstanceRef& instance)
{
    CommandContext context;
    context.instance = instance;
    context.cursor = &cursor;
    context.visitor = visitor;
    while (cursor.current != cursor.end)
    {
        const SerializationCommand* command = cursor.current++;
        cursor.remaining = static_cast<int32_t>(cursor.end - cursor.current);
        command->function(command->parameters, context);
    }
}

void RunSerializationCommands(const SerializationCommandList& list, void* visitor, const ScriptInstanceRef& instance)
{
    CommandCursor cursor;
    cursor.first = list.commands.Data();
    cursor.current = cursor.first;
    cursor.total = list.Count();
    cursor.end = cursor.first + cursor.total;
    RunSerializationCommands(cursor, visitor, instance);
}

CommandCursor TakeSubCommands(CommandCursor& running, int32_t count)
{
    CommandCursor sub;
    sub.first = running.current;
    sub.current = running.current;
    sub.end = running.current + count;
    sub.total = count;
    running.current += count;
    running.remaining = static_cast<int32_t>(running.end - running.current);
    return sub;
}

void RunNestedScriptFieldCommands(const SerializationCommandParameters& parameters, CommandContext& context)
{
    CommandCursor sub = TakeSubCommands(*context.cursor, parameters.subCommandCount);
    const ScriptInstanceRef nested = GetNestedScriptInstance(parameters.description.field, context.instance);
    RunSerializationCommands(sub, context.visitor, nested);
}
