// ObjectArena: the objects of one bulk read carved out of a few large labelled blocks instead of one allocation each.
#include "object/ObjectArena.h"

#include <atomic>
#include <mutex>
#include <new>

#include "core/MemoryManager.h"

#if defined(TAVIX_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

// Block layout: this record, then objects, each led by its ObjectArenaPrefix. 16 bytes keep objects aligned.
struct alignas(16) ObjectArenaBlock
{
    // While the arena carves the block it holds kObjectArenaCarvingHolds, so that carving an object needs no
    // atomic step; when it moves on it gives back what it did not hand out, and from then on the count is the
    // objects carved from the block and not yet released. The block goes with the last of them.
    std::atomic<int64_t> holds{0};
    MemoryLabel label;
    ObjectArenaBlock* nextKept = nullptr;  // while kept for reuse
};

namespace
{
struct alignas(16) ObjectArenaPrefix
{
    ObjectArenaBlock* block = nullptr;
    uint64_t sizeBytes = 0;  // the object's rounded size
};
static_assert(sizeof(ObjectArenaPrefix) == 16, "objects stay 16-byte aligned");

// Large enough that a file's objects take a handful of blocks, small enough that a few long-lived objects do not
// pin much memory.
constexpr size_t kObjectArenaBlockBytes = 256 * 1024;
// Larger objects are allocated alone.
constexpr size_t kObjectArenaLargestObject = 4 * 1024;
// More than a block can ever hand out.
constexpr int64_t kObjectArenaCarvingHolds = int64_t(1) << 40;

// Emptied blocks kept for the next bulk read, so that loading a level after unloading one carves memory whose
// pages are already mapped instead of taking a fresh page fault every 4 KB. Bounded: what lies beyond goes back
// to the label's allocator.
constexpr int32_t kObjectArenaKeptBlocks = 256;  // 64 MB

thread_local ObjectArena* tCurrentObjectArena = nullptr;

// Constant-initialised with nothing to destroy, so a block released while the process exits still finds it.
std::mutex g_KeptBlocksMutex;
ObjectArenaBlock* g_KeptBlocks = nullptr;
int32_t g_KeptBlockCount = 0;

void PoisonArenaBytes(void* memory, size_t sizeBytes)
{
#if defined(TAVIX_ADDRESS_SANITIZER)
    ASAN_POISON_MEMORY_REGION(memory, sizeBytes);
#else
    (void)memory;
    (void)sizeBytes;
#endif
}

void UnpoisonArenaBytes(void* memory, size_t sizeBytes)
{
#if defined(TAVIX_ADDRESS_SANITIZER)
    ASAN_UNPOISON_MEMORY_REGION(memory, sizeBytes);
#else
    (void)memory;
    (void)sizeBytes;
#endif
}

// Keeps an emptied block for reuse; false when enough are kept already.
bool KeepArenaBlock(ObjectArenaBlock* block)
{
    std::lock_guard<std::mutex> lock(g_KeptBlocksMutex);
    if (g_KeptBlockCount >= kObjectArenaKeptBlocks)
        return false;
    // Its objects are gone: a use of one is still reported while the block waits.
    PoisonArenaBytes(block + 1, kObjectArenaBlockBytes - sizeof(ObjectArenaBlock));
    block->nextKept = g_KeptBlocks;
    g_KeptBlocks = block;
    ++g_KeptBlockCount;
    return true;
}

// A kept block of the label, unpoisoned; null when none is kept.
ObjectArenaBlock* TakeKeptArenaBlock(MemoryLabel label)
{
    std::lock_guard<std::mutex> lock(g_KeptBlocksMutex);
    for (ObjectArenaBlock** link = &g_KeptBlocks; *link != nullptr; link = &(*link)->nextKept)
    {
        ObjectArenaBlock* block = *link;
        if (block->label != label)
            continue;
        *link = block->nextKept;
        --g_KeptBlockCount;
        UnpoisonArenaBytes(block + 1, kObjectArenaBlockBytes - sizeof(ObjectArenaBlock));
        return block;
    }
    return nullptr;
}

void ObjectArenaDropHolds(ObjectArenaBlock* block, int64_t count)
{
    if (block->holds.fetch_sub(count, std::memory_order_acq_rel) != count)
        return;
    if (KeepArenaBlock(block))
        return;
    const MemoryLabel label = block->label;
    block->~ObjectArenaBlock();
    // The allocator may hand this memory out again: the poison of the objects released from it must not go along.
    UnpoisonArenaBytes(block, kObjectArenaBlockBytes);
    FreeWithLabel(block, label);
}
} // namespace

ObjectArena::ObjectArena(MemoryLabel label) : m_Label(label)
{
}

ObjectArena::~ObjectArena()
{
    if (m_Block != nullptr)
        ObjectArenaDropHolds(m_Block, kObjectArenaCarvingHolds - m_CarvedFromBlock);
}

void* ObjectArena::Allocate(size_t sizeBytes, MemoryLabel label)
{
    if (label != m_Label || sizeBytes > kObjectArenaLargestObject)
        return nullptr;
    const size_t rounded = (sizeBytes + 15) & ~size_t(15);
    const size_t needed = sizeof(ObjectArenaPrefix) + rounded;
    if (m_Block == nullptr || static_cast<size_t>(m_End - m_Cursor) < needed)
    {
        ObjectArenaBlock* block = TakeKeptArenaBlock(m_Label);
        void* memory = block;
        if (block == nullptr)
        {
            memory = AllocWithLabel(kObjectArenaBlockBytes, 16, m_Label, kAllocateOptionReturnNullIfOutOfMemory,
                                    __FILE__, __LINE__);
            if (memory == nullptr)
                return nullptr;
            block = new (memory) ObjectArenaBlock();
            block->label = m_Label;
        }
        if (m_Block != nullptr)
            ObjectArenaDropHolds(m_Block, kObjectArenaCarvingHolds - m_CarvedFromBlock);
        m_Block = block;
        m_Block->holds.store(kObjectArenaCarvingHolds, std::memory_order_relaxed);
        m_Block->nextKept = nullptr;
        m_CarvedFromBlock = 0;
        m_Cursor = static_cast<uint8_t*>(memory) + sizeof(ObjectArenaBlock);
        m_End = static_cast<uint8_t*>(memory) + kObjectArenaBlockBytes;
    }
    ObjectArenaPrefix* prefix = new (m_Cursor) ObjectArenaPrefix();
    prefix->block = m_Block;
    prefix->sizeBytes = rounded;
    ++m_CarvedFromBlock;
    m_Cursor += needed;
    return prefix + 1;
}

ObjectArenaScope::ObjectArenaScope(ObjectArena& arena) : m_Previous(tCurrentObjectArena)
{
    tCurrentObjectArena = &arena;
}

ObjectArenaScope::~ObjectArenaScope()
{
    tCurrentObjectArena = m_Previous;
}

ObjectArena* GetThreadObjectArena()
{
    return tCurrentObjectArena;
}

void ReleaseArenaObjectMemory(void* memory)
{
    const ObjectArenaPrefix* prefix = static_cast<const ObjectArenaPrefix*>(memory) - 1;
    ObjectArenaBlock* block = prefix->block;
#if defined(TAVIX_ADDRESS_SANITIZER)
    // A use of the destroyed object is then reported, as it is for objects allocated alone.
    ASAN_POISON_MEMORY_REGION(memory, prefix->sizeBytes);
#endif
    ObjectArenaDropHolds(block, 1);
}
