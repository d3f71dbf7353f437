// DisplayListPatch: the entries that let a recorded command block take the current values of global, built-in
// and absent shader properties at every call, and the property lookups the layer owning the sheets lends for it.
#pragma once

#include "core/LabeledArray.h"
#include "core/MemoryLabels.h"

#include <cstdint>

class ShaderPropertySheet;
struct TextureBindRecord;

// One 4-, 16-, 64- or 8-byte value inside a recorded block.
struct DisplayListPatch
{
    int32_t nameIndex = -1;        // property name index
    const void* value = nullptr;   // the value's storage (global sheet or built-in block); null: look the name up
    uint64_t offset = 0;           // byte offset of the value inside the block
};

enum DisplayListBindingFlags : uint32_t
{
    kDisplayListRefreshBinding = 1,   // the texture came from a global or built-in property
    kDisplayListRefreshMatrix = 2,    // the texture matrix came from a global, built-in or absent property
};

// The texture binding record (88 bytes) of a recorded texture-combiner or program-value command.
struct DisplayListBindingPatch
{
    int32_t textureName = -1;
    int32_t matrixName = -1;       // -1: the slot's own matrix (or matrix property)
    void* slot = nullptr;          // the texture slot of the layer that owns the sheets; borrowed
    int32_t dimension = 5;         // asked for in the lookup; kept, not used when patching
    uint64_t offset = 0;           // start of the 88-byte record inside the block
    uint32_t flags = 0;            // DisplayListBindingFlags
};

// The five tables, in the order their values travel: floats, vectors, matrices, bindings, then the 8-byte values.
struct DisplayListPatchTables
{
    explicit DisplayListPatchTables(int32_t bindingLabel = kMemDynamicArray)
        : floats(kMemDynamicArray), vectors(kMemDynamicArray), matrices(kMemDynamicArray),
          textures(kMemDynamicArray), bindings(bindingLabel)
    {
    }

    LabeledArray<DisplayListPatch> floats;
    LabeledArray<DisplayListPatch> vectors;
    LabeledArray<DisplayListPatch> matrices;
    LabeledArray<DisplayListPatch> textures;
    LabeledArray<DisplayListBindingPatch> bindings;

    bool Empty() const;
    void Clear();
    // Replaces this table set's entries with a copy of other's.
    void CopyFrom(const DisplayListPatchTables& other);
    // Appends other's entries with their offsets moved by delta.
    void AppendMoved(const DisplayListPatchTables& other, int64_t delta);
};

// Lookup source codes of the property sheets.
enum DisplayListValueSource : int32_t
{
    kDisplayListSourceSheet = 0,
    kDisplayListSourceGlobal = 1,
    kDisplayListSourceBuiltin = 2,
    kDisplayListSourceInvalidName = 3,
    kDisplayListSourceDefault = 4,
};

// What the device layer needs of the property sheets to record and patch; installed by the layer that owns them.
struct DisplayListPropertyHooks
{
    // Recording: a sheet's value with the source it came from (the sheet may be none).
    const float* (*lookupFloat)(const ShaderPropertySheet* sheet, int32_t name, int32_t& outSource) = nullptr;
    const float* (*lookupVector)(const ShaderPropertySheet* sheet, int32_t name, int32_t& outSource) = nullptr;
    // Calling: the global sheet's values, with the sheet's defaults for absent names.
    float (*globalFloat)(int32_t name) = nullptr;
    void (*globalVector)(int32_t name, float outVector[4]) = nullptr;
    // False when the name is absent or holds fewer than 16 floats.
    bool (*globalMatrix)(int32_t name, float outMatrix[16]) = nullptr;
    uint64_t (*globalTexture)(int32_t name) = nullptr;
    // The binding record of a texture slot as the global sheet resolves it (matrix name -1: the slot's own).
    void (*prepareBinding)(void* slot, int32_t textureName, int32_t matrixName, TextureBindRecord& outRecord) = nullptr;
};

void SetDisplayListPropertyHooks(const DisplayListPropertyHooks& hooks);
const DisplayListPropertyHooks& GetDisplayListPropertyHooks();
// True when the recording lookups are installed; reports the missing hook once otherwise.
bool HasDisplayListPropertyHooks();

// A value taken while recording: a patch entry for sources 1, 2 and 4 (null pointer for 4); none for a value of
// the material's own sheet or a constant (name -1).
void AddDisplayListPatch(LabeledArray<DisplayListPatch>& table, int32_t nameIndex, int32_t source,
                         const void* value, uint64_t offset);
