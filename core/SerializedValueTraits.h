// SerializedValueTraits: the stored type name and field list of each math value type, for the serialization visitors.
#pragma once

#include <cstdint>

// Meta flag on the node of a math value type (the float colour carries it).
constexpr uint32_t kMathValueTypeMetaFlag = 0x200000;
// Meta flag on a field that the editor shows as a plain value (colour channels).
constexpr uint32_t kHideInEditorMetaFlag = 0x1;

// One stored field: its name, its type name, meta flags, and where it lives inside the value.
struct SerializedFieldDesc
{
    const char* name;
    const char* typeName;
    uint32_t metaFlags;
    uint32_t offsetBytes;  // from the start of the value
    uint32_t sizeBytes;
};

// Specialised beside each value type: kTypeName, kNodeVersion, kNodeMetaFlags and kFields (in stored order).
template <class T>
struct SerializedValueTraits;
