// ScriptFieldSerialization: which fields of a script class are stored, in which order and by which command,
// built once per class into one command list per serialization pass and replayed on each instance.
#pragma once

#include "scripting/ScriptFieldAccess.h"
#include "scripting/ScriptingTypes.h"

#include "core/LabeledArray.h"
#include "core/MemoryLabels.h"

#include <atomic>
#include <cstdint>

struct CommonScriptingClasses;
class TypeTreeBuilder;
class ByteStreamWriter;
class ByteStreamReader;
class ReferenceRemapVisitor;

// Each list's key: the pass byte, then the references-only byte, read as one little-endian 16-bit value.
enum ScriptFieldPassKey : uint16_t
{
    kScriptFieldPassRead = 1,       // ByteStreamReader
    kScriptFieldPassWrite = 3,      // ByteStreamWriter
    kScriptFieldPassTypeTree = 6,   // TypeTreeBuilder
    kScriptFieldPassRemap = 0x0107, // ReferenceRemapVisitor, references only
};

constexpr uint32_t kScriptFieldMetaFlags = 0x800;
constexpr uint32_t kScriptBoolMetaFlag = 0x100;
// Class-typed fields, arrays and lists this deep are refused: the walk would not end on a cycle.
constexpr int32_t kScriptFieldDepthLimit = 8;

struct CommandContext;
struct SerializationCommandParameters;
using SerializationCommandFunction = void (*)(const SerializationCommandParameters& parameters, CommandContext& context);

// The field a command serves; all zero in callback commands.
struct ScriptFieldDescription
{
    ScriptingFieldPtr field = nullptr;
    const char* name = nullptr;         // owned by the runtime
    const char* typeName = nullptr;     // the field type's class name, without namespace
    ScriptingClassPtr klass = nullptr;  // class of the field's type
    int32_t typeCode = 0;               // ECMA-335 element type of the field's type
    int32_t offset = 0;                 // in an object of the declaring class, counting the 16-byte header
    uint32_t metaFlags = 0;             // of the field's type-tree node: 0x800, bool 0x900
    ScriptingClassPtr valueClass = nullptr; // the class again, for the value commands (arrays: the element's)
    int32_t valueTypeCode = 0;
};

struct SerializationCommandParameters
{
    ScriptFieldDescription description;
    // Callback commands.
    ScriptingMethodPtr callbackMethod = nullptr;
    uint8_t callBeforeSerialize = 0;
    uint8_t callAfterDeserialize = 0;
    // Nested-class headers (and arrays of nested classes): the sub-commands that follow in the list.
    int32_t subCommandCount = 0;
    // Array commands.
    const char* elementTypeName = nullptr;
    SerializationCommandFunction elementCommand = nullptr;
};

struct SerializationCommand
{
    SerializationCommandFunction function = nullptr;
    SerializationCommandParameters parameters;
};

struct SerializationCommandList
{
    LabeledArray<SerializationCommand> commands{kMemDynamicArray};
    bool depthErrorReported = false;

    int32_t Count() const { return static_cast<int32_t>(commands.Size()); }
};

// The new last entry, uninitialised; grows 0 -> 1 -> 2 -> 4 ... Null when memory ran out.
SerializationCommand* AppendSerializationCommand(SerializationCommandList& list);

struct CommandCursor
{
    const SerializationCommand* first = nullptr;
    const SerializationCommand* current = nullptr;
    const SerializationCommand* end = nullptr;
    int32_t remaining = 0; // entries after the one being run
    int32_t total = 0;
};

// The second argument of every command.
struct CommandContext
{
    ScriptInstanceRef instance;
    CommandCursor* cursor = nullptr;
    void* visitor = nullptr;   // the pass's visitor
    void* arraySlot = nullptr; // array commands: the array being walked
};

// One per script class, built on the first serialization of any pass and never changed afterwards.
struct SerializationCommandCache
{
    static constexpr int32_t kSlotCount = 7;
    struct Slot
    {
        uint16_t key = 0;
        SerializationCommandList list;
    };
    int32_t count = 0; // filled slots: read, write, type tree, remap
    Slot slots[kSlotCount];
};

// Where a class's per-class record (MonoScriptCache) keeps its cache: null until the first serialization,
// then published once by compare-and-swap.
using SerializationCommandCacheSlot = std::atomic<SerializationCommandCache*>;

// The four entries, called by the script component after its own fields and only with an instance. A null
// cache slot builds the lists for this call alone.
void ScriptFieldsSerializeTypeTree(TypeTreeBuilder& visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                   SerializationCommandCacheSlot* cache);
void ScriptFieldsSerializeWrite(ByteStreamWriter& visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                SerializationCommandCacheSlot* cache);
void ScriptFieldsSerializeRead(ByteStreamReader& visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                               SerializationCommandCacheSlot* cache);
void ScriptFieldsSerializeRemap(ReferenceRemapVisitor& visitor, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                                SerializationCommandCacheSlot* cache);

// The pass's cached list, building the cache first; null without a cache slot.
const SerializationCommandList* GetSerializationCommandList(SerializationCommandCacheSlot* cache,
                                                            ScriptingClassPtr klass, uint16_t passKey);
// Frees a published cache with its lists; the slot is left null.
void ReleaseSerializationCommandCache(SerializationCommandCacheSlot& cache);

// The instance ID of the script asset the scripting manager registered for a class (0 for none); the depth
// error names it. Installed by the script assets' owner; without one the error carries no object.
using ScriptFieldMonoScriptLookup = int32_t (*)(ScriptingClassPtr klass);
void SetScriptFieldMonoScriptLookup(ScriptFieldMonoScriptLookup lookup);

// One class walk: the class, the scripting manager's common classes, the depth and the pass.
struct ScriptFieldWalk
{
    ScriptingClassPtr klass = nullptr;
    const CommonScriptingClasses* common = nullptr;
    int32_t depth = 0;
    uint16_t passKey = 0;
};

// Appends the commands of the walked class (its base classes' fields first) to the list.
void BuildScriptFieldCommands(const ScriptFieldWalk& walk, SerializationCommandList& list, bool baseMode);

// Build-time view of one field.
struct ScriptFieldDescriptor
{
    ScriptingFieldPtr field = nullptr;
    ScriptingClassPtr klass = nullptr; // class of the field's type
    ScriptingTypePtr type = nullptr;
    int32_t typeCode = 0;
    uint16_t attributes = 0;           // ECMA-335 FieldAttributes
    const char* name = nullptr;
    uint16_t passKey = 0;
    uint32_t metaFlags = 0;
    int32_t depth = 0;
    const CommonScriptingClasses* common = nullptr;
};

bool ShouldSerializeScriptField(SerializationCommandList& list, ScriptingClassPtr walkedClass, int32_t depth,
                                ScriptFieldDescriptor& descriptor, const CommonScriptingClasses& common);

// Replays the commands between the cursor's current entry and its end on the instance.
void RunSerializationCommands(CommandCursor& cursor, void* visitor, const ScriptInstanceRef& instance);
void RunSerializationCommands(const SerializationCommandList& list, void* visitor, const ScriptInstanceRef& instance);
// The next `count` entries of the running cursor as a sub-cursor; the running cursor moves past them.
CommandCursor TakeSubCommands(CommandCursor& running, int32_t count);
