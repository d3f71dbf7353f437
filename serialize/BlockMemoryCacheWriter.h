// BlockMemoryCacheWriter: a block-stream target in memory, made of 256-byte blocks (clones and in-memory files).
#pragma once

#include <vector>

#include "serialize/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(int32_t label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    // Makes the list exactly totalSize / 256 + 1 blocks long.
    bool CompleteWriting(size_t totalSize) override;
    void LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd) override;
    void UnlockCacheBlock(int32_t) override { --m_LockedBlocks; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return static_cast<size_t>(m_FileLength); }
    void* GetAddressOfMemory() override;

    // The blocks in order, for a MemoryCacherReadBlocks over the written bytes.
    uint8_t* const* GetBlocks() const { return m_Blocks.data(); }
    int32_t GetBlockCount() const { return static_cast<int32_t>(m_Blocks.size()); }
    int32_t GetLockedBlockCount() const { return m_LockedBlocks; }

private:
    bool ResizeBlockList(size_t count, bool allowShrink);

    int64_t m_FileLength = 0;
    int32_t m_LockedBlocks = 0;
    int32_t m_Label = 0;              // label of the 256-byte blocks
    std::vector<uint8_t*> m_Blocks;   // each 256 bytes, 16-byte aligned
};
