// ScriptFieldArrays: array and list fields in the script field passes: the array field command, the slot it
// hands to its element command, and the walk over the elements of nested serializable classes.
#pragma once

#include "scripting/ScriptFieldSerialization.h"

struct ScriptFieldPassCommands;

constexpr uint32_t kNoScriptArray = 0xFFFFFFFFu;

// The array being walked: the field's array or a list's item array, and the array's length or the list's
// count; (none, kNoScriptArray) when the field holds none. An element command that gives the field new contents
// replaces both, and the array field command stores them back.
struct ScriptArraySlot
{
    ScriptingArrayPtr array = nullptr;
    uint32_t count = kNoScriptArray;
};

inline ScriptArraySlot& GetScriptArraySlot(const CommandContext& context)
{
    return *static_cast<ScriptArraySlot*>(context.arraySlot);
}

// Element i of an array of a nested serializable class or struct, as the instance its sub-commands run on: a
// struct in place inside the array; a class object, created with its parameterless constructor and stored into
// the array when the element is empty.
class ArrayElementIterator
{
public:
    ArrayElementIterator(ScriptingArrayPtr array, ScriptingClassPtr elementClass);
    ScriptInstanceRef Element(int32_t index) const;

private:
    ScriptingArrayPtr array = nullptr;
    ScriptingClassPtr elementClass = nullptr;
    int32_t elementSize = 0;
    bool structElements = false;
};

class ByteStreamReader;

// A stored element count, refused (the reader fails and 0 is returned) when the bytes left cannot hold that many
// elements of at least minElementBytes each.
uint32_t ReadScriptElementCount(ByteStreamReader& reader, size_t minElementBytes);

// A new managed array of the element class with `count` elements, in the slot.
void ReplaceScriptArray(ScriptArraySlot& slot, ScriptingClassPtr elementClass, uint32_t count);

// The array field command and the nested-class element command of each pass, and the element commands of the
// read, write and remap passes (the type-tree pass keeps its own beside its value commands).
void SetScriptArrayCommands(ScriptFieldPassCommands& commands, uint16_t passKey);
void SetScriptFieldWriteElementCommands(ScriptFieldPassCommands& commands);
void SetScriptFieldReadElementCommands(ScriptFieldPassCommands& commands);
void SetScriptFieldRemapElementCommands(ScriptFieldPassCommands& commands);
