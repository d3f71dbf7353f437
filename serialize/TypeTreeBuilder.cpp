// TypeTreeBuilder: the visitor that records a TypeTree from a class's transfer: names, type names, sizes, flags.
#include "serialize/TypeTreeBuilder.h"

#include "core/FormatString.h"

TypeTreeBuilder::TypeTreeBuilder(TypeTree& root, uint32_t options, const void* objectBase, int32_t instanceSize)
    : m_Options(options), m_Root(&root), m_ObjectBase(static_cast<const uint8_t*>(objectBase)),
      m_InstanceSize(instanceSize)
{
}

// The first node opened fills the caller's root; later ones become children of the node still
// open. Each opening needs one closing call, which makes the father current again.
void TypeTreeBuilder::OpenNode(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags)
{
    TypeTree* node = nullptr;
    if (m_Current == nullptr)
    {
        node = m_Root;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        node = &m_Current->AddChild();
        // A child inherits its father's flags. The propagated alignment bit is masked out because
        // an earlier sibling may have put it on the father, and it says nothing about this child.
        node->m_MetaFlag = (metaFlags | m_Current->m_MetaFlag) & ~uint32_t(kMetaAnyChildAlignsAfter);
    }
    node->m_Type = typeName;
    node->m_Name = name;
    // Starts at 0 rather than the default -1, so that closing children can add their sizes.
    node->m_ByteSize = 0;
    // A node left without an index uses up no number. Since the flag is inherited, its descendants
    // get -1 too.
    if ((node->m_MetaFlag & kMetaNoRunningIndex) != 0 && (m_Options & kTransferNoIndexForFlaggedFields) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_NextIndex++;
    m_Current = node;
    if (m_ObjectBase != nullptr && fieldAddress != nullptr)
    {
        const ptrdiff_t offset = static_cast<const uint8_t*>(fieldAddress) - m_ObjectBase;
        // Addresses of temporaries, such as a container's sample element, lie outside the instance
        // and leave the offset at -1.
        if (offset >= 0 && offset < m_InstanceSize)
            node->m_ByteOffset = static_cast<int32_t>(offset);
    }
    node->m_DirectPtr = fieldAddress;
}

// Sizes are summed upward: two 4-byte fields give their father 8, but one variable-sized child
// makes it -1, and so on for every ancestor. Closing the root leaves no current node.
void TypeTreeBuilder::CloseNode()
{
    TypeTree* closed = m_Current;
    TypeTree* father = closed->m_Father;
    m_Current = father;
    if (father == nullptr)
        return;
    if (father->m_ByteSize == -1 || closed->m_ByteSize == -1)
        father->m_ByteSize = -1;
    else
        father->m_ByteSize += closed->m_ByteSize;
    if ((closed->m_MetaFlag & kMetaAnyChildAlignsAfter) != 0)
        father->m_MetaFlag |= kMetaAnyChildAlignsAfter;
}

void TypeTreeBuilder::CloseNodeUnsized()
{
    // Replaces the sum of the children: "size" and a one-byte "data" would otherwise make an array
    // look 5 bytes long.
    m_Current->m_ByteSize = -1;
    CloseNode();
}

void TypeTreeBuilder::SetNodeVersion(int32_t version)
{
    m_Current->m_Version = version;
}

void TypeTreeBuilder::SetNodeByteSize(int32_t byteSize)
{
    m_Current->m_ByteSize = byteSize;
}

// Children opened after this call inherit the added flags; those already recorded do not.
void TypeTreeBuilder::AddNodeMetaFlags(uint32_t metaFlags)
{
    m_Current->m_MetaFlag |= metaFlags;
}

void TypeTreeBuilder::Align()
{
    m_BytePosition = (m_BytePosition + 3) & ~3;
    // The mark goes on the last child, so the field must already be closed and its father still
    // open. CloseNode then carries the descendant bit further up.
    if (m_Current != nullptr && !m_Current->m_Children.empty())
    {
        m_Current->m_Children.back().m_MetaFlag |= kMetaAlignAfter;
        m_Current->m_MetaFlag |= kMetaAnyChildAlignsAfter;
    }
}

void TypeTreeBuilder::OpenArrayNode(const char* name, const char* typeName, const void* countAddress,
                                    uint32_t metaFlags)
{
    OpenNode(name, typeName, nullptr, metaFlags);
    m_Current->m_IsArray = 1;
    OpenNode("size", "int", countAddress, 0);
    SetNodeByteSize(4);
    CloseNode();
}

void TypeTreeBuilder::TypelessDataSize(const void* fieldAddress, const char* name, uint32_t metaFlags)
{
    OpenArrayNode(name, "TypelessData", fieldAddress, metaFlags);
    OpenNode("data", "UInt8", nullptr, 0);
    SetNodeByteSize(1);
    CloseNode();
    m_TypelessDataPending = true;
    CloseNodeUnsized();
    // The array node is closed by now, so it is the last child and receives the alignment mark.
    Align();
}

// The tree records only the shape, so empty and long strings give the same nodes. Both addresses
// passed are locals, which leaves "size" and "data" without an offset.
void TypeTreeBuilder::TransferString(std::string& data)
{
    int32_t length = static_cast<int32_t>(data.size());
    char character = 0;
    OpenArrayNode("Array", "Array", &length, kMetaHideInEditor);
    Transfer(character, "data");
    CloseNodeUnsized();
}

// "m_FileID" takes the offset of the reference itself, while "m_PathID" gets -1. The two sizes add
// up to 8 for the reference's node.
void TypeTreeBuilder::TransferPPtrFields(const void* referenceAddress)
{
    int32_t pathID = 0;
    OpenNode("m_FileID", "int", referenceAddress, kMetaHideInEditor);
    SetNodeByteSize(4);
    CloseNode();
    OpenNode("m_PathID", "int", &pathID, kMetaHideInEditor);
    SetNodeByteSize(4);
    CloseNode();
}
