// BlockPool: fixed-size blocks carved from larger bubbles, freed blocks kept on an intrusive free list.
#include "core/BlockPool.h"

#include "core/FormatString.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"

#include <cstring>
#include <new>

namespace
{
const uint32_t kMinBlockSize = 8;

LabeledArray<BlockPool*>* s_RegisteredBlockPools = nullptr;

void CreateBlockPoolList()
{
    if (s_RegisteredBlockPools != nullptr)
        return;
    void* memory = AllocWithLabel(sizeof(LabeledArray<BlockPool*>), alignof(LabeledArray<BlockPool*>),
                                           kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    if (memory != nullptr)
        s_RegisteredBlockPools = new (memory) LabeledArray<BlockPool*>(kMemPoolAlloc);
}

void DestroyRegisteredBlockPools()
{
    if (s_RegisteredBlockPools == nullptr)
        return;
    for (BlockPool* pool : *s_RegisteredBlockPools)
    {
        pool->~BlockPool();
        FreeWithLabel(pool, kMemPoolAlloc);
    }
    s_RegisteredBlockPools->~LabeledArray<BlockPool*>();
    FreeWithLabel(s_RegisteredBlockPools, kMemPoolAlloc);
    s_RegisteredBlockPools = nullptr;
}

InitCleanupRegistrar s_BlockPoolRegistrar(&CreateBlockPoolList, &DestroyRegisteredBlockPools);

inline void* NextFreeBlock(void* block)
{
    void* next;
    memcpy(&next, block, sizeof(next));
    return next;
}

inline void SetNextFreeBlock(void* block, void* next)
{
    memcpy(block, &next, sizeof(next));
}
}

BlockPool::BlockPool(bool /*flag*/, const char* /*name*/, uint32_t blockSize, int32_t bubbleSize, int32_t label)
    : m_BlockSize(blockSize < kMinBlockSize ? kMinBlockSize : blockSize),
      // A bubble smaller than one block would hand out memory past its end: it holds one block instead.
      m_BubbleSize(bubbleSize < static_cast<int32_t>(m_BlockSize) ? static_cast<int32_t>(m_BlockSize) : bubbleSize),
      m_BlocksPerBubble(m_BubbleSize / static_cast<int32_t>(m_BlockSize)),
      m_Bubbles(label),
      m_Label(label)
{
}

BlockPool::~BlockPool()
{
    FreeAll();
}

void* BlockPool::Allocate(uint32_t requestedSize)
{
    if (requestedSize > m_BlockSize)
    {
        const std::string message = FormatString("requested larger amount than block size! requested: %d, blocksize: %d",
                                                 static_cast<int>(requestedSize), static_cast<int>(m_BlockSize));
        ErrorString(message.c_str());
        return nullptr;
    }
    if (m_FreeHead == nullptr)
        AllocateBubble();
    if (m_FreeHead == nullptr)
        return nullptr;
    void* block = m_FreeHead;
    m_FreeHead = NextFreeBlock(block);
    return block;
}

void BlockPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    SetNextFreeBlock(block, m_FreeHead);
    m_FreeHead = block;
}

void BlockPool::FreeAll()
{
    for (void* bubble : m_Bubbles)
        FreeWithLabel(bubble, m_Label);
    m_Bubbles.FreeStorage();
    m_FreeHead = nullptr;
}

void BlockPool::AllocateBubble()
{
    if (!m_Grow)
        return;
    char* bubble = static_cast<char*>(
        AllocWithLabel(static_cast<size_t>(m_BubbleSize), 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (bubble == nullptr || !m_Bubbles.PushBack(bubble))
    {
        if (bubble != nullptr)
            FreeWithLabel(bubble, m_Label);
        ErrorString("out of memory!");
        return;
    }
    for (int32_t i = 0; i + 1 < m_BlocksPerBubble; ++i)
        SetNextFreeBlock(bubble + static_cast<size_t>(i) * m_BlockSize,
                         bubble + static_cast<size_t>(i + 1) * m_BlockSize);
    SetNextFreeBlock(bubble + static_cast<size_t>(m_BlocksPerBubble - 1) * m_BlockSize, m_FreeHead);
    m_FreeHead = bubble;
}

void RegisterBlockPool(BlockPool* pool)
{
    // Pools registered before the start-up callbacks ran still find the list.
    CreateBlockPoolList();
    if (s_RegisteredBlockPools != nullptr)
        s_RegisteredBlockPools->PushBack(pool);
}

uint64_t GetRegisteredBlockPoolCount()
{
    return s_RegisteredBlockPools != nullptr ? s_RegisteredBlockPools->Size() : 0;
}
