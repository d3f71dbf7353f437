// AnimatedFieldTable: the animatable fields of one native or script class, found by walking its type tree once,
// sorted by attribute hash for binary search.
#pragma once

#include <cstdint>

#include "scripting/ScriptingTypes.h"

class Object;
class TypeTree;

struct AnimatedField
{
    uint32_t attribute = 0;  // CRC-32 of the field's dotted type-tree path
    int32_t offset = 0;      // bytes from the object (native) or the script instance (script) to the value
    int32_t kind = 0;        // 5 float, 6 bool, 9 object reference
    int32_t classID = -1;    // the referenced native class for kind 9, else -1
};

// One allocation: this header, then the entries, sorted by attribute as unsigned numbers.
struct AnimatedFieldTable
{
    const void* key = nullptr;  // the script class; null for a native class
    int32_t classID = 0;
    int32_t count = 0;
    AnimatedField* entries = nullptr;
};

// 0 for fields marked not animatable; 5 "float"; 6 "bool", or "UInt8" flagged as a bool; else 0.
int32_t ClassifyFieldType(const TypeTree& node);
// Walks the component's type tree. For a script component, instance is its script instance and scriptClass that
// instance's class; both null for a native component.
AnimatedFieldTable* BuildFieldTable(Object& component, int32_t classID, ScriptingObjectPtr instance,
                                    ScriptingClassPtr scriptClass);
// The same from a native class's type tree as its type-tree operation records it.
AnimatedFieldTable* BuildNativeFieldTable(const TypeTree& tree, int32_t classID);
void FreeFieldTable(AnimatedFieldTable* table);
// The entry whose attribute equals, or null.
const AnimatedField* FindAnimatedField(const AnimatedFieldTable& table, uint32_t attribute);
// Type trees walked into tables since the program started.
int32_t GetFieldTableBuildCount();
