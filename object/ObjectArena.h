// ObjectArena: the objects of one bulk read carved out of a few large labelled blocks instead of one allocation each.
//
// Objects outlive the read and are destroyed one by one, on any thread: each carries its block's address in the
// 16 bytes in front of it, and a block is freed when its last object is (the arena's own hold on its current
// block ends with the arena). An emptied block is kept (up to 64 MB of them) for the next arena of its label, so
// that a level loaded after another was unloaded reuses mapped pages. Objects made here carry
// kObjectHeaderArenaBit, so that their destruction returns the memory here (ReleaseArenaObjectMemory) and not to
// the label's allocator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/MemoryLabels.h"

struct ObjectArenaBlock;

class ObjectArena
{
public:
    explicit ObjectArena(MemoryLabel label);
    ~ObjectArena();
    ObjectArena(const ObjectArena&) = delete;
    ObjectArena& operator=(const ObjectArena&) = delete;

    // 16-byte aligned memory for one object of the arena's label; null for another label, an object too large
    // for a block, or when memory ran out (the caller then allocates it alone).
    void* Allocate(size_t sizeBytes, MemoryLabel label);

private:
    ObjectArenaBlock* m_Block = nullptr;  // the block being carved; held by the arena
    uint8_t* m_Cursor = nullptr;
    uint8_t* m_End = nullptr;
    int64_t m_CarvedFromBlock = 0;        // objects handed out from the current block
    MemoryLabel m_Label;
};

// Makes the arena serve the calling thread's object allocations while the scope lives (scopes nest).
class ObjectArenaScope
{
public:
    explicit ObjectArenaScope(ObjectArena& arena);
    ~ObjectArenaScope();
    ObjectArenaScope(const ObjectArenaScope&) = delete;
    ObjectArenaScope& operator=(const ObjectArenaScope&) = delete;

private:
    ObjectArena* m_Previous = nullptr;
};

// The arena serving the calling thread; null outside any scope.
ObjectArena* GetThreadObjectArena();
// Gives back the memory of a destroyed object that came from an arena.
void ReleaseArenaObjectMemory(void* memory);
