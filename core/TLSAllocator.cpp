// TLSAllocator: the one allocator of the temporary label; forwards to the calling thread's stack allocator.
#include "core/TLSAllocator.h"

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/StackAllocator.h"

namespace
{
// Routes temporary allocations to a stack allocator that belongs to the calling thread, found
// through a thread-local pointer. A thread must call ThreadInitialize before its first allocation
// and ThreadCleanup when it is done; outside that span Allocate returns null and no block counts
// as owned. Beside the pointer, a table of atomic entries lists the stack allocators of registered
// threads, and the byte statistics are summed over it.
thread_local StackAllocator* t_ThreadStackAllocator = nullptr;
std::atomic<int> s_TLSAllocatorInstanceCount{0};
}

TLSAllocator::TLSAllocator(const char* name) : BaseAllocator(name)
{
    // fetch_add returns the earlier count, so a second live instance sees 1 and is reported; its
    // construction still goes on.
    if (s_TLSAllocatorInstanceCount.fetch_add(1) != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
}

TLSAllocator::~TLSAllocator()
{
    s_TLSAllocatorInstanceCount.fetch_sub(1);
}

StackAllocator* TLSAllocator::GetCurrentStackAllocator()
{
    return t_ThreadStackAllocator;
}

bool TLSAllocator::CurrentOwns(StackAllocator* stack, const void* block)
{
    return stack != nullptr && stack->Contains(block);
}

void* TLSAllocator::Allocate(size_t size, int alignment)
{
    StackAllocator* stack = t_ThreadStackAllocator;
    return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

void* TLSAllocator::Reallocate(void* block, size_t size, int alignment)
{
    StackAllocator* stack = t_ThreadStackAllocator;
    // A block that this thread does not own is left untouched, and the caller gets null.
    if (!CurrentOwns(stack, block))
        return nullptr;
    return stack->Reallocate(block, size, alignment);
}

void TLSAllocator::Deallocate(void* block)
{
    // Ownership is not tested here: the stack allocator hands an address outside its block to its
    // overflow allocator. TryDeallocate makes the test first.
    if (StackAllocator* stack = t_ThreadStackAllocator)
        stack->Deallocate(block);
}

bool TLSAllocator::TryDeallocate(void* block)
{
    StackAllocator* stack = t_ThreadStackAllocator;
    if (!CurrentOwns(stack, block))
        return false;
    stack->Deallocate(block);
    return true;
}

bool TLSAllocator::Contains(const void* pointer)
{
    return CurrentOwns(t_ThreadStackAllocator, pointer);
}

bool TLSAllocator::IsUsable()
{
    return t_ThreadStackAllocator != nullptr;
}

size_t TLSAllocator::SumOverThreads(size_t (BaseAllocator::*statistic)() const) const
{
    size_t total = 0;
    for (const std::atomic<StackAllocator*>& entry : m_Registered)
    {
        // The acquire load pairs with the exchange in ThreadInitialize, which makes the fields set
        // by the constructor visible here.
        if (const StackAllocator* stack = entry.load(std::memory_order_acquire))
            total += (stack->*statistic)();
    }
    return total;
}

int TLSAllocator::GetRegisteredThreadCount() const
{
    int count = 0;
    for (const std::atomic<StackAllocator*>& entry : m_Registered)
        count += entry.load(std::memory_order_acquire) != nullptr ? 1 : 0;
    return count;
}

size_t TLSAllocator::GetUsedBytes() const
{
    return SumOverThreads(&BaseAllocator::GetUsedBytes);
}

size_t TLSAllocator::GetUsedBytesWithOverhead() const
{
    return SumOverThreads(&BaseAllocator::GetUsedBytesWithOverhead);
}

size_t TLSAllocator::GetReservedBytes() const
{
    return SumOverThreads(&BaseAllocator::GetReservedBytes);
}

size_t TLSAllocator::GetBlockSize(const void* block) const
{
    StackAllocator* stack = t_ThreadStackAllocator;
    return stack != nullptr ? stack->GetBlockSize(block) : 0;
}

void TLSAllocator::FrameMaintenance(bool shuttingDown)
{
    if (StackAllocator* stack = t_ThreadStackAllocator)
        stack->FrameMaintenance(shuttingDown);
}

void TLSAllocator::ThreadInitialize(BaseAllocator* allocatorForThread)
{
    StackAllocator* stack = static_cast<StackAllocator*>(allocatorForThread);
    t_ThreadStackAllocator = stack;
    for (std::atomic<StackAllocator*>& entry : m_Registered)
    {
        // A failed exchange writes the value it found into this variable, so it is reset for each
        // entry.
        StackAllocator* empty = nullptr;
        if (entry.compare_exchange_strong(empty, stack, std::memory_order_acq_rel))
            return;
    }
}

void TLSAllocator::ThreadCleanup()
{
    StackAllocator* stack = t_ThreadStackAllocator;
    if (stack == nullptr)
        return;
    // The pointer is cleared and the table entry removed before the destructor runs, so that later
    // requests of this thread and later sums no longer reach the stack allocator.
    t_ThreadStackAllocator = nullptr;
    for (std::atomic<StackAllocator*>& entry : m_Registered)
    {
        StackAllocator* expected = stack;
        if (entry.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
            break;
    }
    // The destructor gives back only the stack's block; the memory of the object itself is a
    // separate kMemManager allocation.
    stack->~StackAllocator();
    FreeWithLabel(stack, kMemManager);
}
