// StackAllocator: one system block carved bottom-up for short-lived memory; overflow goes to TempOverflow.
#include "core/StackAllocator.h"

#include "core/LowLevelAllocator.h"
#include "core/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace
{
// Serves short-lived memory from one block by placing each allocation that fits, behind a header,
// on top of the last one. The headers chain back through the previous tops, so freeing the newest
// allocation can move m_Top down past others freed earlier. A request that does not fit goes to
// the kMemTempOverflow allocator, and the bytes held there are counted together with their peak.
// Once the stack and the overflow are both empty, FrameMaintenance uses that peak to replace the
// block with a larger one.
constexpr size_t kStackGrowthStepBytes = 1048576;

// The mask works only for an alignment that is a power of two: 20 with alignment 16 gives (20 +
// 15) & ~15 = 32.
uintptr_t StackAlignUp(uintptr_t value, int alignment)
{
    const uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
    return (value + mask) & ~mask;
}

int StackOverflowAlignment(int alignment)
{
    return static_cast<int>(StackAlignUp(static_cast<uintptr_t>(alignment), 16));
}
}

StackAllocator::StackAllocator(size_t blockSizeBytes, const char* name) : BaseAllocator(name)
{
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(blockSizeBytes));
    // A failed Malloc leaves a null block of size 0, and Allocate then sends each request to the
    // overflow allocator.
    m_BlockSizeBytes = m_Block != nullptr ? blockSizeBytes : 0;
    m_ReservedBytes = m_BlockSizeBytes;
}

StackAllocator::~StackAllocator()
{
    LowLevelAllocator::Free(m_Block);
}

BaseAllocator* StackAllocator::OverflowAllocator()
{
    return GetAllocatorRegistry().GetAllocatorForLabel(kMemTempOverflow);
}

uint32_t StackAllocator::SizeWord(const void* block)
{
    uint32_t word = 0;
    memcpy(&word, static_cast<const char*>(block) - 8, sizeof(word));
    return word;
}

void StackAllocator::SetSizeWord(void* block, uint32_t word)
{
    memcpy(static_cast<char*>(block) - 8, &word, sizeof(word));
}

char* StackAllocator::StackEnd() const
{
    // The shift drops the freed bit from the size word. With nothing live, the stack starts again
    // at the bottom of the block.
    return m_Top != nullptr ? m_Top + (SizeWord(m_Top) >> 1) : m_Block;
}

bool StackAllocator::IsInBlock(const void* pointer) const
{
    const char* address = static_cast<const char*>(pointer);
    return m_Block != nullptr && address >= m_Block && address < m_Block + m_BlockSizeBytes;
}

bool StackAllocator::OwnsInBlock(const void* pointer) const
{
    return pointer != nullptr && (pointer == m_Top || (m_Top != nullptr && IsInBlock(pointer)));
}

void* StackAllocator::Allocate(size_t size, int alignment)
{
    const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block + m_BlockSizeBytes);
    const uintptr_t start = StackAlignUp(reinterpret_cast<uintptr_t>(StackEnd()), alignment);
    // The header room is rounded up too, so that start + headerRoom stays aligned: with alignment
    // 64 it takes 64 bytes, and the header fills the last 16 of them.
    const uintptr_t headerRoom = StackAlignUp(kHeaderBytes, alignment);
    // Testing size alone first keeps size + headerRoom from wrapping for a huge request.
    if (m_Block != nullptr && start < blockEnd && size <= blockEnd - start &&
        StackAlignUp(size + headerRoom, alignment) <= blockEnd - start)
    {
        char* block = reinterpret_cast<char*>(start + headerRoom);
        // The old top must be saved before m_Top moves, as Deallocate follows this link down.
        memcpy(block - 16, &m_Top, sizeof(m_Top));
        SetSizeWord(block, static_cast<uint32_t>(size << 1));
        m_Top = block;
        AddLiveBlock(size, kHeaderBytes);
        return block;
    }

    BaseAllocator* overflow = OverflowAllocator();
    void* block = overflow != nullptr ? overflow->Allocate(size, StackOverflowAlignment(alignment)) : nullptr;
    if (block == nullptr)
        return nullptr;
    // Counts the size the overflow allocator reports, not the requested one, so that Deallocate
    // can later subtract the same figure.
    m_OverflowBytes += overflow->GetBlockSize(block);
    m_OverflowPeakBytes = std::max(m_OverflowPeakBytes, m_OverflowBytes);
    return block;
}

void StackAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    if (!IsInBlock(block))
    {
        BaseAllocator* overflow = OverflowAllocator();
        // The size has to be read while the block still exists.
        m_OverflowBytes -= overflow->GetBlockSize(block);
        overflow->Deallocate(block);
        if (m_Top == nullptr)
            FrameMaintenance(false);
        return;
    }
    const uint32_t word = SizeWord(block);
    RemoveLiveBlock(word >> 1, kHeaderBytes);
    if (block != m_Top)
    {
        // Its space comes back when everything above it is freed.
        SetSizeWord(block, word | 1u);
        return;
    }
    memcpy(&m_Top, m_Top - 16, sizeof(m_Top));
    // With A, B and C stacked, freeing B only marks it. Freeing C then moves m_Top to B, finds its
    // freed bit and goes on to A.
    while (m_Top != nullptr && (SizeWord(m_Top) & 1u) != 0)
        memcpy(&m_Top, m_Top - 16, sizeof(m_Top));
    // A thread that never reaches the frame step (a worker) still grows its block once it is idle.
    if (m_Top == nullptr)
        FrameMaintenance(false);
}

void* StackAllocator::Reallocate(void* block, size_t size, int alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (!IsInBlock(block))
    {
        BaseAllocator* overflow = OverflowAllocator();
        const size_t oldBytes = overflow->GetBlockSize(block);
        void* newBlock = overflow->Reallocate(block, size, StackOverflowAlignment(alignment));
        if (newBlock != nullptr)
        {
            m_OverflowBytes = m_OverflowBytes - oldBytes + overflow->GetBlockSize(newBlock);
            m_OverflowPeakBytes = std::max(m_OverflowPeakBytes, m_OverflowBytes);
        }
        return newBlock;
    }

    const uint32_t word = SizeWord(block);
    const size_t oldSize = word >> 1;
    const bool aligned = reinterpret_cast<uintptr_t>(block) % static_cast<uintptr_t>(alignment) == 0;
    // The top can grow or shrink where it is. A buried block has another one above it, so it can
    // only stay within its old size. An address that misses the requested alignment has to move.
    if ((block == m_Top || size <= oldSize) && aligned)
    {
        const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block + m_BlockSizeBytes);
        const uintptr_t stackEnd = StackAlignUp(reinterpret_cast<uintptr_t>(StackEnd()), alignment);
        const size_t room = oldSize + (stackEnd < blockEnd ? blockEnd - stackEnd : 0);
        if (size < room)
        {
            SetSizeWord(block, static_cast<uint32_t>(size << 1) | (word & 1u));
            m_UsedBytes = m_UsedBytes + size - oldSize;
            m_PeakUsedBytes = std::max(m_PeakUsedBytes, m_UsedBytes);
            return block;
        }
    }

    return MoveToNewBlock(block, oldSize, size, alignment);
}

bool StackAllocator::Contains(const void* pointer)
{
    if (OwnsInBlock(pointer))
        return true;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr && overflow->Contains(pointer);
}

size_t StackAllocator::GetBlockSize(const void* block) const
{
    if (!IsInBlock(block))
    {
        BaseAllocator* overflow = OverflowAllocator();
        return overflow != nullptr ? overflow->GetBlockSize(block) : 0;
    }
    return SizeWord(block) >> 1;
}

size_t StackAllocator::GrownBlockSize(size_t blockSizeBytes, size_t overflowPeakBytes)
{
    const size_t wanted = blockSizeBytes + overflowPeakBytes;
    size_t size = 1;
    // Doubles up to 2 MiB, then adds 1 MiB a step: 65536 + 100000 wanted gives 262144, and 2500000
    // wanted gives 3145728.
    while (size < wanted)
        size = size <= kStackGrowthStepBytes ? size * 2 : size + kStackGrowthStepBytes;
    return size;
}

void StackAllocator::FrameMaintenance(bool /*shuttingDown*/)
{
    // Replacing the block would invalidate addresses that are still live in it, and the overflow
    // must have drained as well. A peak of 0 means nothing has overflowed since the last growth.
    if (m_Top != nullptr || m_OverflowBytes != 0 || m_OverflowPeakBytes == 0)
        return;
    const size_t grown = GrownBlockSize(m_BlockSizeBytes, m_OverflowPeakBytes);
    m_OverflowBytes = 0;
    // With the peak cleared, later calls return early until a request overflows again.
    m_OverflowPeakBytes = 0;
    LowLevelAllocator::Free(m_Block);
    m_Block = static_cast<char*>(LowLevelAllocator::Malloc(grown));
    m_BlockSizeBytes = m_Block != nullptr ? grown : 0;
    m_ReservedBytes = m_BlockSizeBytes;
}

void StackAllocator::ResizeBlock(size_t blockSizeBytes)
{
    char* resized = static_cast<char*>(LowLevelAllocator::Realloc(m_Block, blockSizeBytes));
    if (resized == nullptr)
        return;
    m_Block = resized;
    m_BlockSizeBytes = blockSizeBytes;
    m_ReservedBytes = blockSizeBytes;
}
