// TLSAllocator: the one allocator of the temporary label; forwards to the calling thread's stack allocator.
#pragma once

#include "core/BaseAllocator.h"

#include <atomic>

class StackAllocator;

// Only one instance may exist: the calling thread's stack allocator is kept in one process-wide
// thread-local slot. No lock: each thread touches only its own stack allocator.
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxRegisteredThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    // False when the caller has no stack allocator or it does not own the block; else frees it.
    bool TryDeallocate(void* block);
    bool Contains(const void* pointer) override;
    bool IsUsable() override;
    size_t GetUsedBytes() const override;
    size_t GetUsedBytesWithOverhead() const override;
    size_t GetReservedBytes() const override;
    size_t GetBlockSize(const void* block) const override;
    // Takes the stack allocator for the calling thread.
    void ThreadInitialize(BaseAllocator* allocatorForThread) override;
    // Destroys the calling thread's stack allocator and frees it with label Manager.
    void ThreadCleanup() override;
    // The calling thread's growth step (its stack block grows after an overflow once nothing is live in it).
    void FrameMaintenance(bool shuttingDown) override;

    // Threads whose stack allocator is in the statistics table.
    int GetRegisteredThreadCount() const;

    // The calling thread's stack allocator, or null.
    static StackAllocator* GetCurrentStackAllocator();

private:
    // Whether the calling thread's stack allocator answers for the block (its top, inside its block while
    // something is live there, or held by its overflow allocator).
    static bool CurrentOwns(StackAllocator* stack, const void* block);
    // A statistic summed over the registered stack allocators (read without synchronisation: reports only).
    size_t SumOverThreads(size_t (BaseAllocator::*statistic)() const) const;

    // Registered stack allocators for the summed statistics; threads beyond the table work but are not counted.
    std::atomic<StackAllocator*> m_Registered[kMaxRegisteredThreads] = {};
};
