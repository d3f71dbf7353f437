// DisplayListPatch: the patch tables and the property hooks behind them.
#include "gfx/threaded/DisplayListPatch.h"

#include "core/RequiredHook.h"

namespace
{
// Keeps the installed property hooks and does the table work for recorded blocks. While recording,
// AddDisplayListPatch notes where a value that may change lies in the block. CopyFrom replaces a
// whole set of tables, and AppendMoved joins one block's entries to another's with shifted
// offsets.
DisplayListPropertyHooks gHooks;

template <typename T>
void CopyTable(LabeledArray<T>& destination, const LabeledArray<T>& source)
{
    // Emptied first, because inserting at index 0 would otherwise keep the old entries behind the
    // new ones.
    destination.ResizeDown(0);
    if (!source.Empty())
        destination.InsertRange(0, source.begin(), source.end());
}

template <typename T>
void AppendMovedTable(LabeledArray<T>& destination, const LabeledArray<T>& source, int64_t delta)
{
    for (const T& entry : source)
    {
        T moved = entry;
        // Added as signed numbers so that delta can be negative: offset 96 with delta -32 becomes
        // 64.
        moved.offset = static_cast<uint64_t>(static_cast<int64_t>(entry.offset) + delta);
        destination.PushBack(moved);
    }
}
} // namespace

bool DisplayListPatchTables::Empty() const
{
    return floats.Empty() && vectors.Empty() && matrices.Empty() && textures.Empty() && bindings.Empty();
}

void DisplayListPatchTables::Clear()
{
    floats.ResizeDown(0);
    vectors.ResizeDown(0);
    matrices.ResizeDown(0);
    textures.ResizeDown(0);
    bindings.ResizeDown(0);
}

void DisplayListPatchTables::CopyFrom(const DisplayListPatchTables& other)
{
    CopyTable(floats, other.floats);
    CopyTable(vectors, other.vectors);
    CopyTable(matrices, other.matrices);
    CopyTable(textures, other.textures);
    CopyTable(bindings, other.bindings);
}

void DisplayListPatchTables::AppendMoved(const DisplayListPatchTables& other, int64_t delta)
{
    AppendMovedTable(floats, other.floats, delta);
    AppendMovedTable(vectors, other.vectors, delta);
    AppendMovedTable(matrices, other.matrices, delta);
    AppendMovedTable(textures, other.textures, delta);
    AppendMovedTable(bindings, other.bindings, delta);
}

void SetDisplayListPropertyHooks(const DisplayListPropertyHooks& hooks)
{
    gHooks = hooks;
}

const DisplayListPropertyHooks& GetDisplayListPropertyHooks()
{
    return gHooks;
}

bool HasDisplayListPropertyHooks()
{
    // Only the two recording lookups are checked. The hooks used when calling may still be null
    // when this returns true.
    if (gHooks.lookupFloat != nullptr && gHooks.lookupVector != nullptr)
        return true;
    ReportUnsetRequiredHook("DisplayListPropertyHooks");
    return false;
}

void AddDisplayListPatch(LabeledArray<DisplayListPatch>& table, int32_t nameIndex, int32_t source,
                         const void* value, uint64_t offset)
{
    if (nameIndex == -1)
        return;
    if (source != kDisplayListSourceGlobal && source != kDisplayListSourceBuiltin &&
        source != kDisplayListSourceDefault)
        return;
    // For a default value the pointer is dropped and only the name kept, so the value is looked up
    // at each call.
    table.PushBack(DisplayListPatch{nameIndex, source == kDisplayListSourceDefault ? nullptr : value, offset});
}
