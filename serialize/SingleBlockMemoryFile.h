// SingleBlockMemoryFile: a copy of at most one memory-file block of bytes, read as a file held in memory.
#pragma once

#include "serialize/MemoryCacherReadBlocks.h"

#include <cstdint>
#include <cstring>
#include <vector>

class SingleBlockMemoryFile
{
public:
    // Bytes beyond one block are not taken: fits() is then false and the file reads as empty.
    SingleBlockMemoryFile(const uint8_t* data, size_t size)
        : m_Block(MemoryCacherReadBlocks::kMemoryFileBlockSize), m_Fits(size <= m_Block.size()),
          m_First(m_Block.data()), m_Cacher(&m_First, m_Fits ? size : 0, m_Block.size())
    {
        if (m_Fits && size > 0)
            std::memcpy(m_Block.data(), data, size);
    }
    SingleBlockMemoryFile(const SingleBlockMemoryFile&) = delete;
    SingleBlockMemoryFile& operator=(const SingleBlockMemoryFile&) = delete;

    bool fits() const { return m_Fits; }
    MemoryCacherReadBlocks& cacher() { return m_Cacher; }

private:
    std::vector<uint8_t> m_Block;
    bool m_Fits;
    uint8_t* m_First;
    MemoryCacherReadBlocks m_Cacher;
};
