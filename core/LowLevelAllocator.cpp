// LowLevelAllocator: the system block source under every allocator; each block carries its size in a prefix.
#include "core/LowLevelAllocator.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void* LowLevelFinishBlock(void* raw, size_t size)
{
    if (raw == nullptr)
        return nullptr;
    uint64_t sizeWord = size;
    memcpy(raw, &sizeWord, sizeof(sizeWord));
    return static_cast<char*>(raw) + LowLevelAllocator::kPrefixBytes;
}

void* LowLevelPrefixOf(const void* block)
{
    return const_cast<char*>(static_cast<const char*>(block)) - LowLevelAllocator::kPrefixBytes;
}

bool LowLevelSizeFits(size_t size)
{
    return size <= SIZE_MAX - LowLevelAllocator::kPrefixBytes;
}
}

void* LowLevelAllocator::Malloc(size_t size)
{
    if (!LowLevelSizeFits(size))
        return nullptr;
    return LowLevelFinishBlock(malloc(size + kPrefixBytes), size);
}

void* LowLevelAllocator::Calloc(size_t count, size_t elementSize)
{
    if (elementSize != 0 && count > (SIZE_MAX - kPrefixBytes) / elementSize)
        return nullptr;
    const size_t size = count * elementSize;
    return LowLevelFinishBlock(calloc(1, size + kPrefixBytes), size);
}

void* LowLevelAllocator::Realloc(void* block, size_t size)
{
    if (!LowLevelSizeFits(size))
        return nullptr;
    void* raw = block != nullptr ? LowLevelPrefixOf(block) : nullptr;
    return LowLevelFinishBlock(realloc(raw, size + kPrefixBytes), size);
}

void LowLevelAllocator::Free(void* block)
{
    if (block != nullptr)
        free(LowLevelPrefixOf(block));
}

size_t LowLevelAllocator::GetSize(const void* block)
{
    uint64_t sizeWord = 0;
    memcpy(&sizeWord, LowLevelPrefixOf(block), sizeof(sizeWord));
    return static_cast<size_t>(sizeWord);
}
