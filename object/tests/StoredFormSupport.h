// StoredFormSupport: a manager's stored bytes and type tree, written and read through its own serialization.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/FormatString.h"
#include "object/Object.h"
#include "object/ObjectTypeTree.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"

// With a resource file, the bytes that go there are appended to it.
inline std::vector<uint8_t> WriteStoredForm(Object& object, std::vector<uint8_t>* resourceFile = nullptr)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.SetResourceFile(resourceFile);
    writer.GetStream().Init(&cacher);
    object.SerializeWrite(writer);
    writer.GetStream().Complete();
    std::vector<uint8_t> bytes(cacher.GetFileLength());
    MemoryCacherReadBlocks reader(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
    reader.DirectRead(bytes.data(), 0, bytes.size());
    return bytes;
}

// Fills the object from a JSON description as the data tool does; the reader's error, empty on success.
inline std::string ReadDescription(Object& object, const std::string& text)
{
    JSONValue fields;
    std::string error;
    if (!ParseJSON(text, fields, error))
        return error;
    JSONFieldReader reader(fields, nullptr);
    object.SerializeReadJSON(reader);
    return reader.GetError();
}

// The bytes consumed.
inline size_t ReadStoredForm(Object& object, std::vector<uint8_t> bytes)
{
    bytes.resize(bytes.size() + 16);   // one block with room behind the data, as block memory has
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 16, bytes.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, bytes.size() - 16);
    object.SerializeRead(reader);
    return reader.GetStream().End();
}

inline void DumpStoredTypeNode(const TypeTree& node, int depth, std::string& out)
{
    out += std::string(depth * 2, ' ');
    out += FormatString("%s %s %d 0x%x", node.m_Name.c_str(), node.m_Type.c_str(), node.m_ByteSize, node.m_MetaFlag);
    if (node.m_IsArray)
        out += " array";
    if (node.m_Version != 1)
        out += FormatString(" v%d", node.m_Version);
    out += "\n";
    for (const TypeTree& child : node.m_Children)
        DumpStoredTypeNode(child, depth + 1, out);
}

// One line per node, indented by depth: name, type, byte size, meta flags, then "array" and the version.
inline std::string DumpStoredTypeTree(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    std::string out;
    DumpStoredTypeNode(tree, 0, out);
    return out;
}

// Byte builders for hand-written stored forms (little-endian).
struct StoredBytes
{
    std::vector<uint8_t> bytes;

    StoredBytes& Int(int32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
        return *this;
    }
    StoredBytes& Float(float value)
    {
        int32_t word = 0;
        std::memcpy(&word, &value, 4);
        return Int(word);
    }
    StoredBytes& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    // Length, characters, alignment to 4.
    StoredBytes& String(const std::string& text)
    {
        Int(static_cast<int32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return Align();
    }
};
