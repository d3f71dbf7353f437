// BlockPool: fixed-size blocks carved from larger bubbles, freed blocks kept on an intrusive free list.
#pragma once

#include "core/LabeledArray.h"

#include <cstdint>

class BlockPool
{
public:
    // The flag and the name are accepted for the callers' records and not kept. No bubble is taken yet.
    BlockPool(bool flag, const char* name, uint32_t blockSize, int32_t bubbleSize, int32_t label);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Null (after an error) when the request exceeds the block size or memory ran out.
    void* Allocate(uint32_t requestedSize);
    void* AllocateBlock() { return Allocate(m_BlockSize); }
    // Null is ignored; the block is not checked for belonging to this pool.
    void Deallocate(void* block);
    // Gives every bubble back; every block handed out before becomes invalid.
    void FreeAll();
    void DestroyInPlace() { FreeAll(); }

    uint32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetBubbleSize() const { return m_BubbleSize; }
    int32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    uint64_t GetBubbleCount() const { return m_Bubbles.Size(); }

private:
    void AllocateBubble();

    uint32_t m_BlockSize;       // at least 8: a free block holds the next free block's address
    int32_t m_BubbleSize;       // bytes per bubble, at least one block
    int32_t m_BlocksPerBubble;
    bool m_Grow = true;
    LabeledArray<void*> m_Bubbles;
    void* m_FreeHead = nullptr;
    int32_t m_Label;
};

// Pools entered here live until the engine's clean-up callbacks run, which destroy and free them.
// A registered pool must have been made with AllocWithLabel under label 62 PoolAlloc.
void RegisterBlockPool(BlockPool* pool);
uint64_t GetRegisteredBlockPoolCount();
