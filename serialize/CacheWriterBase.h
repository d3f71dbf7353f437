// CacheWriterBase: a sink of serialized bytes seen as numbered fixed-size blocks, created as they are locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    // Called once after the last byte: the total size written.
    virtual bool CompleteWriting(size_t totalSize) = 0;
    // Creates the block when it does not exist yet.
    virtual void LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd) = 0;
    virtual void UnlockCacheBlock(int32_t blockIndex) = 0;
    virtual size_t GetCacheSize() const = 0;  // block size in bytes, a multiple of 4
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory() = 0;
};
