// BlockMemoryCacheWriter: a block-stream target in memory, made of 256-byte blocks (clones and in-memory files).
#include "serialize/BlockMemoryCacheWriter.h"

#include <cstring>

#include "core/MemoryManager.h"
#include "core/Log.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(int32_t label) : m_Label(label)
{
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlockList(0, true);
}

bool BlockMemoryCacheWriter::ResizeBlockList(size_t count, bool allowShrink)
{
    while (allowShrink && m_Blocks.size() > count)
    {
        FreeWithLabel(m_Blocks.back(), m_Label);
        m_Blocks.pop_back();
    }
    while (m_Blocks.size() < count)
    {
        uint8_t* block = static_cast<uint8_t*>(AllocWithLabel(kBlockSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (block == nullptr)
            return false;
        // Alignment padding and unwritten tails read back as zeros.
        memset(block, 0, kBlockSize);
        m_Blocks.push_back(block);
    }
    return true;
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t totalSize)
{
    m_FileLength = static_cast<int64_t>(totalSize);
    // A writer used for many small objects in turn (a clone's) keeps its one block.
    if (m_Blocks.size() != totalSize / kBlockSize + 1)
        ResizeBlockList(totalSize / kBlockSize + 1, true);
    return true;
}

void BlockMemoryCacheWriter::LockCacheBlock(int32_t blockIndex, uint8_t** outBlockStart, uint8_t** outBlockEnd)
{
    if (blockIndex < 0 ||
        (static_cast<size_t>(blockIndex) >= m_Blocks.size() &&
         !ResizeBlockList(static_cast<size_t>(blockIndex) + 1, false)))
    {
        *outBlockStart = *outBlockEnd = nullptr;
        return;
    }
    *outBlockStart = m_Blocks[blockIndex];
    *outBlockEnd = *outBlockStart + kBlockSize;
    ++m_LockedBlocks;
}

void* BlockMemoryCacheWriter::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
