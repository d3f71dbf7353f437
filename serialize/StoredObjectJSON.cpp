// StoredObjectJSON: an object's stored bytes as JSON, walked by the type tree of its class.
#include "serialize/StoredObjectJSON.h"

#include <cstring>

#include "serialize/BlockStreamReader.h"
#include "serialize/TransferFlags.h"
#include "serialize/TypeTree.h"

namespace
{
class StoredObjectWalker
{
public:
    explicit StoredObjectWalker(BlockStreamReader& stream) : m_Stream(stream) {}

    JSONValue WalkFields(const TypeTree& node)
    {
        JSONValue fields = JSONValue::MakeObject();
        for (const TypeTree& child : node.m_Children)
        {
            if (m_Stream.HasError())
                break;
            fields.Set(std::string(child.m_Name.c_str()), Walk(child));
        }
        return fields;
    }

private:
    template <class T>
    T Read()
    {
        T value{};
        m_Stream.Read(value);
        return value;
    }

    static bool IsArrayChild(const TypeTree& node)
    {
        return node.m_Children.size() == 1 && node.m_Children.front().m_IsArray != 0;
    }

    JSONValue Walk(const TypeTree& node)
    {
        JSONValue value = WalkUnaligned(node);
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
            m_Stream.Align();
        return value;
    }

    JSONValue WalkUnaligned(const TypeTree& node)
    {
        if (node.m_IsArray != 0)
            return WalkArray(node);
        if (node.m_Type == "string" && IsArrayChild(node))
            return WalkString(node.m_Children.front());
        if (node.m_Type.rfind("PPtr<", 0) == 0 && node.m_Children.size() == 2)
        {
            JSONValue reference = JSONValue::MakeObject();
            reference.Set("file", JSONValue::MakeInteger(Read<int32_t>()));
            reference.Set("pathID", JSONValue::MakeInteger(Read<int32_t>()));
            return reference;
        }
        if (node.m_Children.empty())
            return WalkLeaf(node);
        if (IsArrayChild(node))
        {
            JSONValue elements = Walk(node.m_Children.front());
            return elements;
        }
        return WalkFields(node);
    }

    // Elements are the array node's last child; the first is its "size".
    JSONValue WalkArray(const TypeTree& node)
    {
        JSONValue elements = JSONValue::MakeArray();
        const uint32_t count = Read<uint32_t>();
        const TypeTree& element = node.m_Children.back();
        const size_t minBytes = element.m_ByteSize > 0 ? static_cast<size_t>(element.m_ByteSize) : 1;
        if (!m_Stream.CheckCount(count, minBytes))
            return elements;
        for (uint32_t i = 0; i < count && !m_Stream.HasError(); ++i)
            elements.Append(Walk(element));
        return elements;
    }

    JSONValue WalkString(const TypeTree& arrayNode)
    {
        const uint32_t length = Read<uint32_t>();
        std::string text;
        if (m_Stream.CheckCount(length, 1))
        {
            text.resize(length);
            if (length != 0)
                m_Stream.ReadDirect(text.data(), length);
        }
        if ((arrayNode.m_MetaFlag & kMetaAlignAfter) != 0)
            m_Stream.Align();
        return JSONValue::MakeString(std::move(text));
    }

    JSONValue WalkLeaf(const TypeTree& node)
    {
        const TypeTreeString& type = node.m_Type;
        if (type == "bool")
            return JSONValue::MakeBool(Read<uint8_t>() != 0);
        if (type == "float")
            return JSONValue::MakeFloat(Read<float>());
        if (type == "double")
            return JSONValue::MakeDouble(Read<double>());
        if (type == "char" || type == "SInt8")
            return JSONValue::MakeInteger(Read<int8_t>());
        if (type == "UInt8")
            return JSONValue::MakeInteger(Read<uint8_t>());
        if (type == "SInt16")
            return JSONValue::MakeInteger(Read<int16_t>());
        if (type == "UInt16")
            return JSONValue::MakeInteger(Read<uint16_t>());
        if (type == "int")
            return JSONValue::MakeInteger(Read<int32_t>());
        if (type == "unsigned int")
            return JSONValue::MakeUnsigned(Read<uint32_t>());
        if (type == "SInt64")
            return JSONValue::MakeInteger(Read<int64_t>());
        if (type == "UInt64")
            return JSONValue::MakeUnsigned(Read<uint64_t>());
        // A leaf of another kind is shown as its bytes.
        JSONValue bytes = JSONValue::MakeArray();
        for (int32_t i = 0; i < node.m_ByteSize && !m_Stream.HasError(); ++i)
            bytes.Append(JSONValue::MakeInteger(Read<uint8_t>()));
        return bytes;
    }

    BlockStreamReader& m_Stream;
};
} // namespace

JSONValue StoredObjectToJSON(const TypeTree& root, BlockStreamReader& stream)
{
    return StoredObjectWalker(stream).WalkFields(root);
}
