// SerializeTestSupport: a class exercising every field kind, and helpers to write, read and inspect its bytes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "object/Object.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/SerializeObject.h"
#include "serialize/Transfer.h"

// Stands in for a stored class; borrows the class ID of TextAsset so it has a registered name.
class SerializeSample : public Object
{
    using Super = Object;

public:
    static constexpr int32_t kClassID = ClassIDs::TextAsset;

    SerializeSample(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int32_t GetClassID() const override { return kClassID; }

    DECLARE_OBJECT_SERIALIZE()

    bool m_First = false;
    bool m_Second = false;
    int32_t m_Count = 0;
    std::string m_Text;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    Matrix4x4f m_Matrix;
    ColorRGBAf m_Color;
    Rectf m_Rect;
    PPtr<Object> m_Target;
    std::vector<PPtr<Object>> m_Dependencies;  // strong references
    std::vector<uint8_t> m_Bytes;
    std::map<std::string, int32_t> m_Table;
};

// Serialized bytes split into blocks of one size, as a MemoryCacherReadBlocks reads them.
class BlockedBytes
{
public:
    BlockedBytes(const std::vector<uint8_t>& bytes, size_t blockSize);
    MemoryCacherReadBlocks& Cacher() { return *m_Cacher; }

private:
    std::vector<std::vector<uint8_t>> m_Storage;
    std::vector<uint8_t*> m_Pointers;
    std::unique_ptr<MemoryCacherReadBlocks> m_Cacher;
};

std::vector<uint8_t> WrittenBytes(const BlockMemoryCacheWriter& cacher);

// A whole object or one value written with a ByteStreamWriter, flat.
std::vector<uint8_t> WriteObjectToBytes(Object& object, uint32_t options);
template <class T>
std::vector<uint8_t> WriteValueToBytes(T& value, uint32_t options = 0)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(options, 0);
    writer.GetStream().Init(&cacher);
    writer.Transfer(value, "Base");
    writer.GetStream().Complete();
    return WrittenBytes(cacher);
}

// Reads the value from all the bytes; the bytes consumed.
template <class T>
size_t ReadValueFromBytes(const std::vector<uint8_t>& bytes, T& value, size_t blockSize = 256, uint32_t options = 0)
{
    BlockedBytes blocked(bytes, blockSize);
    ByteStreamReader reader(options);
    reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
    reader.Transfer(value, "Base");
    return reader.GetStream().End();
}
size_t ReadObjectFromBytes(const std::vector<uint8_t>& bytes, Object& object, size_t blockSize, uint32_t options);

// One line per node, indented by depth: name, type, byte size, index, flags (hex), offset, version when not 1.
std::string DumpTypeTree(const TypeTree& tree);

// The message of each captured line, without the file and line that the log appends.
std::vector<std::string> LogMessages(const std::vector<std::string>& lines);

std::vector<uint8_t> LittleEndianWords(std::initializer_list<uint32_t> words);
