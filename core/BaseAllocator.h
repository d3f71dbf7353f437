// BaseAllocator: the interface every allocator of the memory manager serves requests through.
#pragma once

#include <cstddef>
#include <cstdint>

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator() = default;
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // alignment is a power of two; null when the allocator cannot serve the request.
    virtual void* Allocate(size_t size, int alignment) = 0;
    // Null keeps the old block valid.
    virtual void* Reallocate(void* block, size_t size, int alignment);
    virtual void Deallocate(void* block) = 0;
    // Whether the block was handed out by this allocator and is still live.
    virtual bool Contains(const void* pointer) = 0;
    // Frees the block when Contains would say so; false, with nothing done, otherwise. An allocator that
    // locks overrides it to test and free under one lock.
    virtual bool DeallocateIfOwned(void* block)
    {
        if (!Contains(block))
            return false;
        Deallocate(block);
        return true;
    }
    // False tells the owner search not to ask this allocator at all.
    virtual bool IsUsable() { return true; }
    virtual bool CheckIntegrity() { return true; }
    virtual bool IsHealthy() { return true; }

    virtual size_t GetUsedBytes() const { return m_UsedBytes; }
    virtual size_t GetUsedBytesWithOverhead() const { return m_UsedBytes + m_OverheadBytes; }
    virtual size_t GetReservedBytes() const { return m_ReservedBytes; }
    virtual size_t GetPeakUsedBytes() const { return m_PeakUsedBytes; }
    virtual void GetFreeBlockHistogram(int32_t* /*counts*/, int /*bucketCount*/) {}
    virtual void GetUsedBlockHistogram(int32_t* /*counts*/, int /*bucketCount*/) {}
    // The size the block was requested with; 0 when the allocator does not record it.
    virtual size_t GetBlockSize(const void* /*block*/) const { return 0; }
    // Non-null when the allocator keeps a header for the block.
    virtual const void* GetAllocationHeader(const void* /*block*/) const { return nullptr; }
    virtual const char* GetName() const { return m_Name; }
    virtual void ThreadInitialize(BaseAllocator* /*allocatorForThread*/) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*shuttingDown*/) {}

    int32_t GetIdentifier() const { return m_Identifier; }
    virtual size_t GetOverheadBytes() const { return m_OverheadBytes; }
    virtual int32_t GetLiveBlockCount() const { return m_LiveBlockCount; }

protected:
    // Reallocation by moving: a new block, min(oldSize, size) bytes copied, the old block freed.
    // A failed allocation leaves the old block to the caller.
    void* MoveToNewBlock(void* block, size_t oldSize, size_t size, int alignment);

    // The usual bookkeeping of one live block.
    void AddLiveBlock(size_t size, size_t overheadBytes)
    {
        m_UsedBytes += size;
        m_OverheadBytes += overheadBytes;
        if (m_UsedBytes > m_PeakUsedBytes)
            m_PeakUsedBytes = m_UsedBytes;
        ++m_LiveBlockCount;
    }
    void RemoveLiveBlock(size_t size, size_t overheadBytes)
    {
        m_UsedBytes -= size;
        m_OverheadBytes -= overheadBytes;
        --m_LiveBlockCount;
    }

    const char* m_Name;         // fixed text, not owned
    int32_t m_Identifier;       // from a process-wide counter; the first allocator gets 17
    size_t m_UsedBytes = 0;     // requested sizes of live blocks
    size_t m_ReservedBytes = 0; // held from the system
    size_t m_OverheadBytes = 0; // bookkeeping bytes
    size_t m_PeakUsedBytes = 0;
    int32_t m_LiveBlockCount = 0;
};
