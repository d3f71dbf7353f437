// TypeTree: the recorded layout of a serialized object: one node per field with names, sizes, flags and offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <new>
#include <string>

#include "core/LabelledAllocator.h"

// Nodes and their names live under the memory label "TypeTree", 16-byte aligned.
constexpr int32_t kTypeTreeMemoryLabel = 65;

template <class T>
using TypeTreeAllocator = LabelledAllocator<T, kTypeTreeMemoryLabel, 16>;

using TypeTreeString = std::basic_string<char, std::char_traits<char>, TypeTreeAllocator<char>>;

class TypeTree
{
public:
    using Children = std::list<TypeTree, TypeTreeAllocator<TypeTree>>;

    TypeTree() = default;
    // Deep copies; every copied child's father is its copied parent.
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Back to a fresh node: every field at its default, children removed.
    void Reset();
    // A new last child whose father is this node.
    TypeTree& AddChild();

    Children m_Children;              // in declaration order
    TypeTree* m_Father = nullptr;     // not owned; null at the root
    TypeTreeString m_Type;            // "int", "vector", "PPtr<Texture2D>"
    TypeTreeString m_Name;            // "m_Name", "Array", "size", "data"
    int32_t m_ByteSize = -1;          // -1 for variable size
    int32_t m_Index = -1;             // running number in visiting order; -1 when none
    int32_t m_IsArray = 0;            // 1 for the array node of a container
    int32_t m_Version = 1;
    uint32_t m_MetaFlag = 0;          // TransferMetaFlags
    int32_t m_ByteOffset = -1;        // offset in the object's instance memory; -1 when the field is not in it
    const void* m_DirectPtr = nullptr;  // the field's address while the tree was built; not meaningful afterwards

private:
    void CopyFieldsAndChildren(const TypeTree& other);
};

// Field names joined by "." from the root's children down ("m_LocalPosition.x"); null when a segment is missing.
const TypeTree* FindTypeTreeNodeByPath(const TypeTree& root, const char* path);
