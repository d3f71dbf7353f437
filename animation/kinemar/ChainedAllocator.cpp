// ChainedAllocator: the block chain and the bump cursor.
#include "animation/kinemar/ChainedAllocator.h"

#include <algorithm>
#include <new>

#include "core/MemoryManager.h"

namespace kinemar::memory
{
namespace
{
constexpr size_t kBlockAlignment = 16;

// Works only for powers of two, where alignment - 1 is a mask of the low bits: 0x1018 with
// alignment 16 becomes 0x1027, then 0x1020. An aligned address is unchanged.
uintptr_t AlignUp(uintptr_t address, size_t alignment)
{
    return (address + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
}
} // namespace

ChainedAllocator::Block* ChainedAllocator::CreateBlock(size_t capacity)
{
    if (capacity > SIZE_MAX - kBlockOverhead)
        return nullptr;
    void* memory = AllocWithLabel(capacity + kBlockOverhead, kBlockAlignment, kMemAnimation, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    auto* block = new (memory) Block();
    const uintptr_t afterHeader = reinterpret_cast<uintptr_t>(memory) + sizeof(Block);
    // With 8-byte pointers the header takes 24 bytes and rounding up adds at most 15, which is the
    // 39 of kBlockOverhead; adding a field to Block means raising that constant.
    block->dataStart = reinterpret_cast<uint8_t*>(AlignUp(afterHeader, kBlockAlignment));
    block->capacity = capacity;
    return block;
}

bool ChainedAllocator::AddFirstBlock(size_t capacity)
{
    Block* block = CreateBlock(capacity);
    if (block == nullptr)
        return false;
    m_FirstBlock = m_LastBlock = block;
    m_Cursor = block->dataStart;
    return true;
}

bool ChainedAllocator::AppendBlock(size_t capacity)
{
    Block* block = CreateBlock(capacity);
    if (block == nullptr)
        return false;
    // Needs an existing chain. A failed block returns before this point, so the old cursor stays
    // usable for smaller requests.
    m_LastBlock->next = block;
    m_LastBlock = block;
    m_Cursor = block->dataStart;
    return true;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_FirstBlock == nullptr && !AddFirstBlock(m_BlockSize))
        return nullptr;
    // The request needs its size plus the worst rounding of the cursor; compared as spare bytes, so a huge size
    // cannot wrap the sum.
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_LastBlock->dataStart) + m_LastBlock->capacity;
    const uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
    const size_t spare = end - cursor;
    // The rounding is counted at its worst even if the cursor is already aligned: 100 bytes at
    // alignment 8 need 107 spare, and with 104 a new block is opened and the old tail is
    // abandoned.
    if (size > SIZE_MAX - (alignment - 1) || spare < size + alignment - 1)
    {
        if (!AppendBlock(std::max(m_BlockSize, size)))
            return nullptr;
    }
    const uintptr_t address = AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    m_Cursor = reinterpret_cast<uint8_t*>(address + size);
    return reinterpret_cast<void*>(address);
}

void ChainedAllocator::Reserve(size_t n)
{
    if (n == 0)
        return;
    // The first block gets exactly n bytes, later ones at least the block size. A failure is not
    // reported; the chain stays as it was and Allocate opens a block when it needs one.
    if (m_FirstBlock == nullptr)
        AddFirstBlock(n);
    else
        AppendBlock(std::max(m_BlockSize, n));
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_FirstBlock; block != nullptr;)
    {
        // The link is stored in the block being freed, so it is read first.
        Block* next = block->next;
        FreeWithLabel(block, kMemAnimation);
        block = next;
    }
    // Clearing the pointers lets Allocate start a new chain; pieces handed out earlier are gone,
    // and no destructors were run for them.
    m_FirstBlock = m_LastBlock = nullptr;
    m_Cursor = nullptr;
}
} // namespace kinemar::memory
