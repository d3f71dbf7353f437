// TypeTreeBuilder: the visitor that records a TypeTree from a class's transfer: names, type names, sizes, flags.
#pragma once

#include <cstdint>

#include "serialize/SerializeTraits.h"
#include "serialize/TransferFlags.h"
#include "serialize/TypeTree.h"

class TypeTreeBuilder
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsBuildingTypeTree = true;

    // Byte offsets are recorded for fields inside [objectBase, objectBase + instanceSize); a null base records -1.
    TypeTreeBuilder(TypeTree& root, uint32_t options, const void* objectBase, int32_t instanceSize);

    uint32_t GetOptions() const { return m_Options; }

    // The node primitives.
    void OpenNode(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags);
    void CloseNode();
    void CloseNodeUnsized();
    void SetNodeVersion(int32_t version);
    void SetNodeByteSize(int32_t byteSize);
    void Align();
    // Opens the array node with its "size" child; the caller opens "data" and closes with CloseNodeUnsized.
    void OpenArrayNode(const char* name, const char* typeName, const void* countAddress, uint32_t metaFlags);
    void TypelessDataSize(const void* fieldAddress, const char* name, uint32_t metaFlags);
    void TypelessDataBytes() { m_TypelessDataPending = false; }
    TypeTree* GetCurrentNode() const { return m_Current; }

    // The transfer operations of every visitor kind (see SerializeTraits.h).
    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        OpenNode(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        CloseNode();
    }
    // The object's root node: "Base" with the class's registered name.
    template <class T>
    void TransferRoot(T& object)
    {
        OpenNode("Base", object.GetTypeTreeClassName(), &object, 0);
        object.Transfer(*this);
        CloseNode();
    }
    template <class T>
    void TransferBasicData(T&)
    {
        SetNodeByteSize(sizeof(T));
    }
    template <class P>
    void TransferDescribedPrimitive(void* address, const char* name, uint32_t metaFlags)
    {
        OpenNode(name, BasicTypeName<P>(), address, metaFlags);
        SetNodeByteSize(sizeof(P));
        CloseNode();
    }
    void TransferString(std::string& data);
    template <class Container>
    void TransferSTLStyleArray(Container&)
    {
        using Element = std::remove_const_t<typename Container::value_type>;
        int32_t count = 0;
        Element element{};
        OpenArrayNode("Array", "Array", &count, 0);
        Transfer(element, "data");
        CloseNodeUnsized();
    }
    template <class Map>
    void TransferSTLStyleMap(Map&)
    {
        std::pair<typename Map::key_type, typename Map::mapped_type> element{};
        int32_t count = 0;
        OpenArrayNode("Array", "Array", &count, 0);
        Transfer(element, "data");
        CloseNodeUnsized();
    }
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        TransferPPtrFields(&data);
    }
    void TypelessDataSize(uint32_t& size, const char* name, uint32_t metaFlags = 0)
    {
        TypelessDataSize(&size, name, metaFlags);
    }
    void TypelessDataBytes(uint32_t, void*) { TypelessDataBytes(); }
    void AddNodeMetaFlags(uint32_t metaFlags);
    void SetVersion(int32_t version) { SetNodeVersion(version); }

private:
    // "m_FileID" at the reference's address, "m_PathID" at a temporary's.
    void TransferPPtrFields(const void* referenceAddress);

    uint32_t m_Options = 0;
    TypeTree* m_Root = nullptr;
    TypeTree* m_Current = nullptr;    // null before the root is opened and after it is closed
    const uint8_t* m_ObjectBase = nullptr;
    int32_t m_InstanceSize = 0;
    int32_t m_NextIndex = 0;
    int32_t m_BytePosition = 0;       // advanced only by Align
    bool m_TypelessDataPending = false;
};
