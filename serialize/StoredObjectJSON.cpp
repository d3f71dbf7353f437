// StoredObjectJSON: an object's stored bytes as JSON, walked by the type tree of its class.
#include "serialize/StoredObjectJSON.h"

#include <cstring>
#include <limits>
#include <type_traits>

#include "core/FormatString.h"
#include "serialize/BlockStreamReader.h"
#include "serialize/CacheReaderBase.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/TransferFlags.h"
#include "serialize/TypeTree.h"

namespace
{
// Turns an object's stored bytes into JSON, and JSON fields back into stored bytes, both steered
// by the type tree instead of the class's own code. The walker reads the stream in tree order, so
// a node that consumed too few or too many bytes would shift every field after it. The encoder
// follows the same kind of tree and appends to a byte vector, writing zeros where a value is
// absent. The walker's loops watch the stream's error state, while the encoder keeps its own first
// error message. The two free functions at the end are the way in.
class StoredObjectWalker
{
public:
    explicit StoredObjectWalker(BlockStreamReader& stream) : m_Stream(stream) {}

    JSONValue WalkFields(const TypeTree& node)
    {
        JSONValue fields = JSONValue::MakeObject();
        for (const TypeTree& child : node.m_Children)
        {
            // After a read error the fields gathered so far are still returned, so the caller has
            // to look at the stream's error state to tell a partial object from a whole one.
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

    // A container is a node whose only child is the array node. WalkUnaligned uses this to drop
    // the wrapper, so a vector shows as a plain JSON array and not as an object around one.
    static bool IsArrayChild(const TypeTree& node)
    {
        return node.m_Children.size() == 1 && node.m_Children.front().m_IsArray != 0;
    }

    JSONValue Walk(const TypeTree& node)
    {
        // Padding is skipped only after the whole value, children included. A flagged one-byte
        // field at offset 8 leaves the stream at 9, and the alignment moves it to 12.
        JSONValue value = WalkUnaligned(node);
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
            m_Stream.Align();
        return value;
    }

    // The order of the tests matters: strings, resource bytes and references have children too, so
    // they must be caught by type name before the general array and structure cases at the end.
    JSONValue WalkUnaligned(const TypeTree& node)
    {
        if (node.m_IsArray != 0)
            return WalkArray(node);
        if (node.m_Type == "string" && IsArrayChild(node))
            return WalkString(node.m_Children.front());
        if (node.m_Type == "ResourceBytes")
            return WalkResourceBytes();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. Both halves are read directly as 32-bit integers, 8 bytes in all, without
        // visiting the child nodes.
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
            // Going through Walk applies the array node's own alignment flag; the wrapper's flag
            // is applied by the Walk that called this.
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
        // The least size of one element, checked together with the count before anything is read.
        // For 4-byte elements a count of 1000 is checked at 4 bytes each; an element without a
        // positive size counts as 1 byte.
        const size_t minBytes = element.m_ByteSize > 0 ? static_cast<size_t>(element.m_ByteSize) : 1;
        if (!m_Stream.CheckCount(count, minBytes))
            return elements;
        for (uint32_t i = 0; i < count && !m_Stream.HasError(); ++i)
            elements.Append(Walk(element));
        return elements;
    }

    // In the form a description gives it: the part of the resource file beside the asset file, or the bytes.
    JSONValue WalkResourceBytes()
    {
        const uint32_t offset = Read<uint32_t>();
        const uint32_t size = Read<uint32_t>();
        const uint32_t inlineCount = Read<uint32_t>();
        JSONValue value = JSONValue::MakeObject();
        // A size without inline bytes means the data lies in the resource file, so its place is
        // shown instead of its content. An empty array has size 0 as well and goes on to give an
        // empty "bytes" list.
        if (inlineCount == 0 && size != 0)
        {
            const std::string assetPath = m_Stream.GetCacher()->GetPathName();
            // Only the last path component is kept: "data/level0" gives "level0.resS".
            const size_t slash = assetPath.rfind('/');
            value.Set("file", JSONValue::MakeString((slash == std::string::npos ? assetPath : assetPath.substr(slash + 1)) +
                                                   ".resS"));
            value.Set("offset", JSONValue::MakeUnsigned(offset));
            value.Set("size", JSONValue::MakeUnsigned(size));
            return value;
        }
        JSONValue bytes = JSONValue::MakeArray();
        if (m_Stream.CheckCount(inlineCount, 1))
            for (uint32_t i = 0; i < inlineCount; ++i)
                bytes.Append(JSONValue::MakeInteger(Read<uint8_t>()));
        // The inline bytes are padded to 4, so 5 of them are followed by 3 bytes to skip.
        m_Stream.Align();
        value.Set("bytes", std::move(bytes));
        return value;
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
        // The caller hands over the array child without going through Walk, so that child's flag
        // must be honoured here. The string node's own flag is left to Walk.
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
        // This must come before the plain UInt8 test, or a flagged field would show as 0 or 1
        // instead of false or true.
        if (type == "UInt8" && (node.m_MetaFlag & kMetaIntegerHoldsBool) != 0)
            return JSONValue::MakeBool(Read<uint8_t>() != 0);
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

bool StoredTreeHasArrayChild(const TypeTree& node)
{
    return node.m_Children.size() == 1 && node.m_Children.front().m_IsArray != 0;
}

// Writes values by the tree; a null value writes the field's zero.
class StoredFieldEncoder
{
public:
    // The bytes are appended to the caller's vector, which must outlive the encoder. Alignment
    // counts from the start of that vector, so anything it already holds affects the padding. The
    // resolver may be null as long as no reference is given a value.
    StoredFieldEncoder(JSONReferenceResolver* resolver, std::vector<uint8_t>& bytes) : m_Resolver(resolver), m_Bytes(bytes)
    {
    }

    bool Ok() const { return m_Error.empty(); }
    const std::string& GetError() const { return m_Error; }

    // Fields are written in tree order, whatever the order of the JSON keys. A missing key is
    // passed down as null and ends as zeros at the leaves and as empty strings and arrays, so the
    // fields after it keep their place in the layout.
    void EncodeFields(TypeTree::Children::const_iterator first, TypeTree::Children::const_iterator end,
                      const JSONValue* fields, const std::string& path)
    {
        if (fields != nullptr && !fields->IsObject())
            return Fail(path, "expected an object");
        for (auto child = first; child != end && Ok(); ++child)
        {
            const std::string name = child->m_Name.c_str();
            const JSONValue* value = fields != nullptr ? fields->Find(name) : nullptr;
            const std::string childPath = path.empty() ? name : path + "." + name;
            Encode(*child, value, childPath);
        }
        // An empty path marks the top level. With fields x and y under "m_Pos", a key "q" there is
        // reported as "m_Pos.q: no such field", after x and y have been written.
        if (fields == nullptr || !Ok() || path.empty())
            return;
        // Inside a structure every member must name a field; the caller checks the top level.
        for (size_t i = 0; i < fields->Size(); ++i)
        {
            bool known = false;
            for (auto child = first; child != end && !known; ++child)
                known = fields->KeyAt(i) == child->m_Name.c_str();
            if (!known)
                return Fail(path + "." + fields->KeyAt(i), "no such field");
        }
    }

private:
    void Fail(const std::string& path, const std::string& what)
    {
        // Only the first error is kept, since it names the place where encoding went wrong.
        if (Ok())
            m_Error = path.empty() ? what : path + ": " + what;
    }

    template <class T>
    void Put(T value)
    {
        uint8_t raw[sizeof(T)];
        memcpy(raw, &value, sizeof(T));
        m_Bytes.insert(m_Bytes.end(), raw, raw + sizeof(T));
    }

    void Align()
    {
        // A size of 13 gets three zero bytes and becomes 16; a size of 16 stays as it is.
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }

    void Encode(const TypeTree& node, const JSONValue* value, const std::string& path)
    {
        EncodeUnaligned(node, value, path);
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
            Align();
    }

    void EncodeUnaligned(const TypeTree& node, const JSONValue* value, const std::string& path)
    {
        if (node.m_IsArray != 0)
            return EncodeArray(node, value, path);
        if (node.m_Type == "string" && StoredTreeHasArrayChild(node))
        {
            if (value != nullptr && !value->IsString())
                return Fail(path, "expected a string");
            // From an aligned start, "abc" becomes the length 3 in four bytes, then three
            // characters, then one zero byte if the array node asks for alignment.
            const std::string text = value != nullptr ? value->GetText() : std::string();
            Put(static_cast<uint32_t>(text.size()));
            m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
            if ((node.m_Children.front().m_MetaFlag & kMetaAlignAfter) != 0)
                Align();
            return;
        }
        if (node.m_Type.rfind("PPtr<", 0) == 0 && node.m_Children.size() == 2)
        {
            InstanceID instanceID = 0;
            std::string reason = "references need a description to resolve them";
            // An absent reference needs no resolver and is written as ID 0. Without a resolver a
            // given one fails with the default reason, which a resolver can replace with its own.
            if (value != nullptr && (m_Resolver == nullptr || !m_Resolver->ResolveReference(*value, instanceID, reason)))
                return Fail(path, reason);
            Put(static_cast<int32_t>(instanceID));
            Put(int32_t(0));
            return;
        }
        if (node.m_Children.empty())
            return EncodeLeaf(node, value, path);
        // The wrapper has no level of its own in the JSON, so the value and path go on unchanged
        // to the array node.
        if (StoredTreeHasArrayChild(node))
            return Encode(node.m_Children.front(), value, path);
        EncodeFields(node.m_Children.begin(), node.m_Children.end(), value, path);
    }

    // Elements are the array node's last child; the first is its "size".
    void EncodeArray(const TypeTree& node, const JSONValue* value, const std::string& path)
    {
        if (value != nullptr && !value->IsArray())
            return Fail(path, "expected an array");
        // A null value gives a count of 0, so an absent array is just its four count bytes.
        const size_t count = value != nullptr ? value->Size() : 0;
        Put(static_cast<uint32_t>(count));
        for (size_t i = 0; i < count && Ok(); ++i)
            Encode(node.m_Children.back(), &(*value)[i], FormatString("%s[%zu]", path.c_str(), i));
    }

    template <class T>
    void EncodeInteger(const JSONValue* value, const char* typeName, const std::string& path)
    {
        T stored = 0;
        if (value != nullptr)
        {
            bool inRange = false;
            // The number is read in the widest type of the same signedness and then compared with
            // the range of T. For int8_t, 200 is read whole, found to be above 127 and refused
            // rather than wrapped to -56.
            if constexpr (std::is_signed_v<T>)
            {
                int64_t read = 0;
                inRange = value->GetInteger(read) && read >= std::numeric_limits<T>::min() &&
                          read <= std::numeric_limits<T>::max();
                stored = static_cast<T>(read);
            }
            else
            {
                uint64_t read = 0;
                inRange = value->GetUnsigned(read) && read <= std::numeric_limits<T>::max();
                stored = static_cast<T>(read);
            }
            // A number that doesn't fit is quoted in the message; a value that isn't a number at
            // all gets the general one below.
            if (!inRange && value->IsNumber())
                return Fail(path, FormatString("%s is not a value of type %s", JSONNumberForMessage(*value).c_str(),
                                               typeName));
            if (!inRange)
                return Fail(path, FormatString("expected an integer of type %s", typeName));
        }
        Put(stored);
    }

    void EncodeLeaf(const TypeTree& node, const JSONValue* value, const std::string& path)
    {
        const TypeTreeString& type = node.m_Type;
        // Only true and false are accepted here, not 0 or 1, which matches how the walker shows
        // these fields.
        if (type == "bool" || (type == "UInt8" && (node.m_MetaFlag & kMetaIntegerHoldsBool) != 0))
        {
            if (value != nullptr && !value->IsBool())
                return Fail(path, "expected true or false");
            return Put(static_cast<uint8_t>(value != nullptr && value->GetBool() ? 1 : 0));
        }
        if (type == "float")
        {
            float read = 0.0f;
            if (value != nullptr && !value->GetFloat(read))
                return Fail(path, "expected a number");
            return Put(read);
        }
        if (type == "double")
        {
            double read = 0.0;
            if (value != nullptr && !value->GetDouble(read))
                return Fail(path, "expected a number");
            return Put(read);
        }
        if (type == "char" || type == "SInt8")
            return EncodeInteger<int8_t>(value, type.c_str(), path);
        if (type == "UInt8")
            return EncodeInteger<uint8_t>(value, type.c_str(), path);
        if (type == "SInt16")
            return EncodeInteger<int16_t>(value, type.c_str(), path);
        if (type == "UInt16")
            return EncodeInteger<uint16_t>(value, type.c_str(), path);
        if (type == "int")
            return EncodeInteger<int32_t>(value, type.c_str(), path);
        if (type == "unsigned int")
            return EncodeInteger<uint32_t>(value, type.c_str(), path);
        if (type == "SInt64")
            return EncodeInteger<int64_t>(value, type.c_str(), path);
        if (type == "UInt64")
            return EncodeInteger<uint64_t>(value, type.c_str(), path);
        // A leaf of another kind is given as its bytes, as the dump shows it.
        const size_t size = node.m_ByteSize > 0 ? static_cast<size_t>(node.m_ByteSize) : 0;
        // The length must match exactly, because no count is stored with these bytes and a
        // different length would shift the fields that follow. A null value writes all of them as
        // 0.
        if (value != nullptr && (!value->IsArray() || value->Size() != size))
            return Fail(path, FormatString("expected an array of %zu byte values", size));
        for (size_t i = 0; i < size; ++i)
        {
            uint64_t byte = 0;
            if (value != nullptr && (!(*value)[i].GetUnsigned(byte) || byte > 255))
                return Fail(path, FormatString("element %zu is not a byte value", i));
            Put(static_cast<uint8_t>(byte));
        }
    }

    JSONReferenceResolver* m_Resolver;
    std::vector<uint8_t>& m_Bytes;
    // Empty means success, so every message passed to Fail has to have some text.
    std::string m_Error;
};
} // namespace

// The root is entered through WalkFields, so the result is an object of its children and the
// root's own type and alignment flag play no part.
JSONValue StoredObjectToJSON(const TypeTree& root, BlockStreamReader& stream)
{
    return StoredObjectWalker(stream).WalkFields(root);
}

// Takes a range of sibling nodes, so a caller can encode some of an object's fields. Unknown
// top-level keys aren't reported here. On failure outBytes keeps whatever was appended before the
// error, and outError is written only then.
bool StoredFieldsFromJSON(TypeTree::Children::const_iterator first, TypeTree::Children::const_iterator end,
                          const JSONValue& fields, JSONReferenceResolver* resolver, std::vector<uint8_t>& outBytes,
                          std::string& outError)
{
    StoredFieldEncoder encoder(resolver, outBytes);
    encoder.EncodeFields(first, end, &fields, std::string());
    if (!encoder.Ok())
        outError = encoder.GetError();
    return encoder.Ok();
}
