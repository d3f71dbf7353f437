// MemoryCacherReadBlocks: serialized bytes already in memory, as an array of equal-size blocks owned by the caller.
#pragma once

#include "serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // Files held in memory use blocks of 102400 bytes; cloning uses 256.
    static constexpr size_t kMemoryFileBlockSize = 102400;

    // Every block but the last holds blockSize bytes; the last ends at totalLength.
    MemoryCacherReadBlocks(uint8_t* const* blocks, size_t totalLength, size_t blockSize);

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd) override;
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_TotalLength; }
    const void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t* const* m_Blocks = nullptr;  // not owned
    size_t m_TotalLength = 0;
    size_t m_BlockSize = 0;
};
