// MemoryCacherReadBlocks: serialized bytes already in memory, as an array of equal-size blocks owned by the caller.
#include "serialize/MemoryCacherReadBlocks.h"

#include <algorithm>
#include <cstring>

// Serves reads from a table of memory blocks, finding the block by dividing the position by the
// block size. DirectRead goes through LockCacheBlock for each block it crosses, so the trimming of
// the last block lives in one place. Only the table's pointer is kept, so table and blocks must
// outlive this object.
MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t* const* blocks, size_t totalLength, size_t blockSize)
    : m_Blocks(blocks), m_TotalLength(totalLength), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd)
{
    const size_t blockStart = static_cast<size_t>(blockIndex) * m_BlockSize;
    if (blockIndex < 0 || blockStart >= m_TotalLength)
    {
        *outBlockStart = *outBlockEnd = nullptr;
        return;
    }
    *outBlockStart = m_Blocks[blockIndex];
    *outBlockEnd = *outBlockStart + std::min(m_BlockSize, m_TotalLength - blockStart);
}

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    // Without this return, size 0 at position 0 would make end - 1 wrap.
    if (size == 0)
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t end = position + size;
    // With 256-byte blocks, position 250 and size 10, block 0 gives 6 bytes and block 1 gives 4.
    for (size_t block = position / m_BlockSize; block <= (end - 1) / m_BlockSize; ++block)
    {
        uint8_t* blockStart = nullptr;
        uint8_t* blockEnd = nullptr;
        LockCacheBlock(static_cast<int32_t>(block), &blockStart, &blockEnd);
        const size_t blockBegin = block * m_BlockSize;
        const size_t from = std::max(position, blockBegin);
        const size_t to = std::min(end, blockBegin + static_cast<size_t>(blockEnd - blockStart));
        if (to > from)
            memcpy(out + (from - position), blockStart + (from - blockBegin), to - from);
        UnlockCacheBlock(static_cast<int32_t>(block));
    }
}
