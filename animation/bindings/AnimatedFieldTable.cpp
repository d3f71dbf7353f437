// AnimatedFieldTable: collection of float, bool and object-reference fields from a type tree.
#include "animation/bindings/AnimatedFieldTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Crc32.h"
#include "core/MemoryManager.h"
#include "object/AnimationBinding.h"
#include "object/ClassIDs.h"
#include "object/ObjectTypeTree.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "serialize/TransferFlags.h"
#include "serialize/TypeTree.h"

namespace
{
// Both the block and the start of its entries are aligned to this, so the entry array can follow
// the header in one allocation.
constexpr size_t kTableAlignment = 16;

int32_t gFieldTableBuildCount = 0;

struct ScriptFieldSource
{
    // The instance's start and size bound the addresses that count as script fields; the class is
    // used to look up reference fields by name.
    const uint8_t* instance = nullptr;
    int32_t instanceSize = 0;
    ScriptingClassPtr klass = nullptr;
};

// Walks the tree depth first, handing each node's unfinished hash state to its children. A path is
// thus hashed piece by piece, without building its string.
void CollectAnimatedFields(const TypeTree& node, const ScriptFieldSource* script, uint32_t parentState,
                           std::vector<AnimatedField>& out)
{
    uint32_t state = parentState;
    // A parent state still at its starting value means that no name has been hashed yet, so no dot
    // is added. A child "x" under "offset" hashes as "offset.x", while a top-level "offset" hashes
    // as just that.
    if (parentState != CRC32Begin())
        state = CRC32Update(state, ".", 1);
    state = CRC32Update(state, node.m_Name.data(), node.m_Name.size());
    const uint32_t attribute = CRC32End(state);
    const int32_t kind = ClassifyFieldType(node);

    if (script == nullptr)
    {
        // An offset of -1 marks a node without a place in the object; it gets no entry, but its
        // children are still visited below.
        if (node.m_ByteOffset != -1 && kind != 0)
            out.push_back(AnimatedField{attribute, node.m_ByteOffset, kind, -1});
    }
    else if (kind != 0)
    {
        const auto* address = static_cast<const uint8_t*>(node.m_DirectPtr);
        // Only values lying inside the script instance are kept. With an instance at 1000 of size
        // 64, a value at 1024 gets offset 24, while one at 1064 is dropped, as are values stored
        // in other memory.
        if (address != nullptr && address >= script->instance && address - script->instance < script->instanceSize)
            out.push_back(AnimatedField{attribute, static_cast<int32_t>(address - script->instance), kind, -1});
    }
    else if ((node.m_MetaFlag & kMetaNotAnimatable) == 0 && !node.m_Children.empty() &&
             node.m_Children.front().m_Children.empty())
    {
        // A reference field records as a node over its leaf members; its script type says what it holds.
        ScriptingFieldPtr field = ScriptingClassGetFieldByName(script->klass, node.m_Name.c_str());
        ScriptingClassPtr fieldClass = field != nullptr ? ScriptingClassFromType(ScriptingFieldGetType(field)) : nullptr;
        const int32_t classID = fieldClass != nullptr ? ScriptingClassToClassID(fieldClass) : -1;
        // Fields with an unknown class, class 0 or MonoBehaviour get no entry.
        if (classID != -1 && classID != 0 && classID != ClassIDs::MonoBehaviour)
            out.push_back(AnimatedField{attribute, ScriptingFieldGetOffset(field), kBoundPropertyObjectReference, classID});
    }

    // Children are visited whatever happened to the node itself, so a node marked not animatable
    // does not hide its subtree.
    for (const TypeTree& child : node.m_Children)
        CollectAnimatedFields(child, script, state, out);
}

AnimatedFieldTable* BuildFieldTableFromTree(const TypeTree& tree, int32_t classID, const ScriptFieldSource* script)
{
    ++gFieldTableBuildCount;
    std::vector<AnimatedField> fields;
    // Starts at the root's children, which keeps the root's own name out of every path hash.
    for (const TypeTree& child : tree.m_Children)
        CollectAnimatedFields(child, script, CRC32Begin(), fields);
    // FindAnimatedField's binary search depends on this order. The stable sort keeps tree order
    // among equal hashes, so a lookup returns the first such field in the tree.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const AnimatedField& a, const AnimatedField& b) { return a.attribute < b.attribute; });

    // Rounds the header up to the alignment: a 24-byte header takes 32 bytes, and the entries
    // start at byte 32.
    const size_t headerBytes = (sizeof(AnimatedFieldTable) + kTableAlignment - 1) / kTableAlignment * kTableAlignment;
    void* block = TAVIX_MALLOC_ALIGNED(kMemAnimation, headerBytes + fields.size() * sizeof(AnimatedField),
                                       static_cast<int>(kTableAlignment));
    if (block == nullptr)
        return nullptr;
    auto* table = new (block) AnimatedFieldTable();
    table->key = script != nullptr ? script->klass : nullptr;
    table->classID = classID;
    table->count = static_cast<int32_t>(fields.size());
    table->entries = reinterpret_cast<AnimatedField*>(static_cast<uint8_t*>(block) + headerBytes);
    // An empty vector may have a null data pointer, which must not be passed to memcpy.
    if (!fields.empty())
        std::memcpy(table->entries, fields.data(), fields.size() * sizeof(AnimatedField));
    return table;
}
} // namespace

int32_t ClassifyFieldType(const TypeTree& node)
{
    // The flag wins over the type: a float marked not animatable still gives 0.
    if ((node.m_MetaFlag & kMetaNotAnimatable) != 0)
        return 0;
    if (node.m_Type == "float")
        return kBoundPropertyFloat;
    if (node.m_Type == "bool")
        return kBoundPropertyBool;
    if (node.m_Type == "UInt8" && (node.m_MetaFlag & kMetaIntegerHoldsBool) != 0)
        return kBoundPropertyBool;
    return 0;
}

AnimatedFieldTable* BuildFieldTable(Object& component, int32_t classID, ScriptingObjectPtr instance,
                                    ScriptingClassPtr scriptClass)
{
    TypeTree tree;
    GenerateTypeTree(component, tree, 0);
    // Without an instance, offsets come from the tree's byte offsets; with one, from the addresses
    // recorded in the tree. An instance therefore needs its class too, since the size is read from
    // it.
    if (instance == nullptr)
        return BuildFieldTableFromTree(tree, classID, nullptr);
    ScriptFieldSource script;
    script.instance = reinterpret_cast<const uint8_t*>(instance);
    script.instanceSize = ScriptingClassGetInstanceSize(scriptClass);
    script.klass = scriptClass;
    return BuildFieldTableFromTree(tree, classID, &script);
}

AnimatedFieldTable* BuildNativeFieldTable(const TypeTree& tree, int32_t classID)
{
    return BuildFieldTableFromTree(tree, classID, nullptr);
}

void FreeFieldTable(AnimatedFieldTable* table)
{
    // Frees the entries too, as they share the table's block; they must not be freed on their own.
    if (table != nullptr)
        TAVIX_FREE(kMemAnimation, table);
}

const AnimatedField* FindAnimatedField(const AnimatedFieldTable& table, uint32_t attribute)
{
    const AnimatedField* begin = table.entries;
    const AnimatedField* end = begin + table.count;
    const AnimatedField* found = std::lower_bound(
        begin, end, attribute, [](const AnimatedField& entry, uint32_t value) { return entry.attribute < value; });
    // The search gives the first entry not below the hash, which may be the end or a larger one,
    // so both tests are needed. An empty table ends here with null.
    return found != end && found->attribute == attribute ? found : nullptr;
}

int32_t GetFieldTableBuildCount()
{
    return gFieldTableBuildCount;
}
