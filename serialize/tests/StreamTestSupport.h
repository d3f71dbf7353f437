// StreamTestSupport: helpers to write, read and inspect the bytes of values and type trees.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"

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

// One value written with a ByteStreamWriter, flat.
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
// One line per node, indented by depth: name, type, byte size, index, flags (hex), offset, version when not 1.
std::string DumpTypeTree(const TypeTree& tree);

// The message of each captured line, without the file and line that the log appends.
std::vector<std::string> LogMessages(const std::vector<std::string>& lines);

std::vector<uint8_t> LittleEndianWords(std::initializer_list<uint32_t> words);
