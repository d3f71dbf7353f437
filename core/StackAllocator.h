// StackAllocator: one system block carved bottom-up for short-lived memory; overflow goes to TempOverflow.
#pragma once

#include "core/BaseAllocator.h"

// Header before each address handed out from the block (16 bytes):
//   p - 16  previous top (8 bytes)
//   p - 8   uint32: requested size << 1 | 1 once freed
//   p - 4   unused
// A stack allocator is used by one thread only and takes no lock.
class StackAllocator : public BaseAllocator
{
public:
    static constexpr size_t kHeaderBytes = 16;

    StackAllocator(size_t blockSizeBytes, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* block, size_t size, int alignment) override;
    void Deallocate(void* block) override;
    bool Contains(const void* pointer) override;
    size_t GetBlockSize(const void* block) const override;
    // The growth step: a block that overflowed grows once nothing is live in it.
    void FrameMaintenance(bool shuttingDown) override;

    void ResizeBlock(size_t blockSizeBytes);

    // True for the top, and for any address inside the block while something is live there.
    bool OwnsInBlock(const void* pointer) const;
    bool IsInBlock(const void* pointer) const;
    bool HasLiveAllocation() const { return m_Top != nullptr; }
    size_t GetStackBlockSize() const { return m_BlockSizeBytes; }
    size_t GetOverflowBytes() const { return m_OverflowBytes; }
    size_t GetOverflowPeakBytes() const { return m_OverflowPeakBytes; }

    // The block size the growth step picks for a block that overflowed by overflowPeakBytes.
    static size_t GrownBlockSize(size_t blockSizeBytes, size_t overflowPeakBytes);

private:
    static BaseAllocator* OverflowAllocator();
    static uint32_t SizeWord(const void* block);
    static void SetSizeWord(void* block, uint32_t word);
    char* StackEnd() const;

    char* m_Block = nullptr;
    size_t m_BlockSizeBytes = 0;
    char* m_Top = nullptr; // most recent live allocation
    size_t m_OverflowBytes = 0;
    size_t m_OverflowPeakBytes = 0;
};
