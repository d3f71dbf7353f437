// ChainedAllocator: bump allocation from a chain of labelled blocks that are freed only all together.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kinemar::memory
{
// The blocks hold the constant blobs of clips and controllers: pieces are never freed one by one, and Reset drops
// the whole chain.
class ChainedAllocator
{
public:
    // One allocation of capacity + kBlockOverhead bytes: this header, then the data from the first 16-byte
    // boundary at or after the header.
    struct Block
    {
        Block* next = nullptr;
        uint8_t* dataStart = nullptr;
        size_t capacity = 0;  // bytes from dataStart on
    };
    static constexpr size_t kBlockOverhead = 39;

    explicit ChainedAllocator(size_t blockSize) : m_BlockSize(blockSize) {}
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // The allocator slots come first, in this order; the destructor's follow.
    // Alignment is a power of two. Null when a block could not be allocated.
    virtual void* Allocate(size_t size, size_t alignment);
    // The memory stays until Reset.
    virtual void Deallocate(void*) {}
    virtual ~ChainedAllocator() { Reset(); }

    // Opens a block of n bytes and moves the cursor to it; the rest of the previous last block is not used again.
    void Reserve(size_t n);
    void Reset();

    const Block* GetFirstBlock() const { return m_FirstBlock; }
    const Block* GetLastBlock() const { return m_LastBlock; }
    const uint8_t* GetCursor() const { return m_Cursor; }
    size_t GetBlockSize() const { return m_BlockSize; }

private:
    static Block* CreateBlock(size_t capacity);
    bool AddFirstBlock(size_t capacity);
    bool AppendBlock(size_t capacity);

    Block* m_FirstBlock = nullptr;
    Block* m_LastBlock = nullptr;
    uint8_t* m_Cursor = nullptr;  // next free byte of the last block
    size_t m_BlockSize = 0;
};
} // namespace kinemar::memory
