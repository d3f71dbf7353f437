// FileCacherRead: an asset file on disk read through a small least-recently-used cache of blocks.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/File.h"
#include "serialize/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    // Asset files use blocks of 7168 bytes, at most 2 cached.
    static constexpr size_t kAssetFileBlockSize = 7168;
    static constexpr int32_t kAssetFileMaxCachedBlocks = 2;

    // A file that cannot be opened is reported once and then reads as empty.
    FileCacherRead(const std::string& path, size_t blockSize, int32_t maxCachedBlocks);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd) override;
    void UnlockCacheBlock(int32_t blockIndex) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return static_cast<size_t>(m_FileLength); }
    const void* GetAddressOfMemory() override;

    int32_t GetCachedBlockCount() const { return static_cast<int32_t>(m_Blocks.size()); }
    bool IsBlockCached(int32_t blockIndex) const { return m_Blocks.count(blockIndex) != 0; }

private:
    struct CachedBlock
    {
        uint8_t* memory = nullptr;  // one block size, label "File"
        int32_t blockIndex = 0;
        int32_t lockCount = 0;
        int32_t lastUse = 0;        // use-counter value of the last lock
    };

    size_t BlockBytes(int32_t blockIndex) const;
    void FreeLeastRecentlyUsedBlock();

    std::map<int32_t, CachedBlock> m_Blocks;
    size_t m_BlockSize = 0;
    int32_t m_MaxCachedBlocks = 0;
    int32_t m_FileLength = 0;
    std::string m_Path;
    int32_t m_UseCounter = 0;
    File m_File;
};
