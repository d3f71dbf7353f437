// MappedFileCacher: an asset file on disk seen through one read-only mapping, presented as a single block.
#pragma once

#include <cstdint>
#include <string>

#include "serialize/CacheReaderBase.h"

// The whole file is one block, so every read of an object stays on the stream's inline path and no block is ever
// read, copied or evicted; the pages come in as they are touched. Block 0 spans the file; a block past it is empty.
// Asset files are replaced whole (written aside and renamed), never shortened in place, which a mapping relies on.
class MappedFileCacher : public CacheReaderBase
{
public:
    // Null (after nothing is reported) when the file cannot be opened or mapped; the caller then reads it through
    // FileCacherRead, which reports.
    static MappedFileCacher* Open(const std::string& path);
    ~MappedFileCacher() override;
    MappedFileCacher(const MappedFileCacher&) = delete;
    MappedFileCacher& operator=(const MappedFileCacher&) = delete;

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd) override;
    void UnlockCacheBlock(int32_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileLength; }
    const void* GetAddressOfMemory() override { return m_Data; }

private:
    MappedFileCacher(const std::string& path, uint8_t* data, size_t fileLength);

    uint8_t* m_Data = nullptr;   // the mapping; null for an empty file
    size_t m_FileLength = 0;
    // A multiple of 4 above the file length, so that even the end position lies in block 0.
    size_t m_BlockSize = 0;
    std::string m_Path;
};
