// TypeTree: the recorded layout of a serialized object: one node per field with names, sizes, flags and offsets.
#include "serialize/TypeTree.h"

#include <cstring>

// The father is not copied, so the new node starts with a null one; AddChild or
// CopyFieldsAndChildren sets the link when the node joins a tree.
TypeTree::TypeTree(const TypeTree& other)
{
    CopyFieldsAndChildren(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
    {
        // The father link belongs to where this node sits, not to what it copies.
        TypeTree* father = m_Father;
        // The copy below appends to the list, so the old children have to go first.
        m_Children.clear();
        CopyFieldsAndChildren(other);
        m_Father = father;
    }
    return *this;
}

void TypeTree::CopyFieldsAndChildren(const TypeTree& other)
{
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    m_ByteOffset = other.m_ByteOffset;
    m_DirectPtr = other.m_DirectPtr;
    for (const TypeTree& child : other.m_Children)
    {
        // Constructing the child copies its whole subtree through the copy constructor. List nodes
        // do not move, so father pointers into them stay valid as siblings are added.
        TypeTree& copy = m_Children.emplace_back(child);
        copy.m_Father = this;
    }
}

void TypeTree::Reset()
{
    *this = TypeTree();
    // Assignment keeps the father, so it is cleared separately.
    m_Father = nullptr;
}

TypeTree& TypeTree::AddChild()
{
    TypeTree& child = m_Children.emplace_back();
    child.m_Father = this;
    return child;
}

// For "m_LocalPosition.x" the first segment is 15 characters long and the second is 1. The root's
// own name is not compared, and among siblings of equal name the first wins.
const TypeTree* FindTypeTreeNodeByPath(const TypeTree& root, const char* path)
{
    const TypeTree* current = &root;
    const char* segment = path;
    for (;;)
    {
        const char* dot = strchr(segment, '.');
        const size_t length = dot != nullptr ? static_cast<size_t>(dot - segment) : strlen(segment);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : current->m_Children)
        {
            // The lengths must agree as well, so a mere prefix of a name does not match.
            if (child.m_Name.size() == length && memcmp(child.m_Name.data(), segment, length) == 0)
            {
                found = &child;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        if (dot == nullptr)
            return found;
        current = found;
        segment = dot + 1;
    }
}
