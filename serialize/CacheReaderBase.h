// CacheReaderBase: a source of serialized bytes seen as numbered fixed-size blocks that are locked while read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies [position, position + size) into the destination, bypassing any block cache.
    virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
    // The block stays valid until the matching unlock. A block past the data is empty (start == end).
    virtual void LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd) = 0;
    virtual void UnlockCacheBlock(int32_t blockIndex) = 0;
    virtual size_t GetCacheSize() const = 0;  // block size in bytes, a multiple of 4
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // Null (after an error) when the data is not one contiguous piece of memory.
    virtual const void* GetAddressOfMemory() = 0;
};
