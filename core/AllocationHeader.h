// AllocationHeader: the size word (and padding word) placed before each block of the heap allocators.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Layout before a returned address p, inside a raw block of RawSizeFor(size, alignment) bytes:
//   raw ... [padding bytes, the last 4 of them the padding length when there is padding]
//   p - 4   uint32: requested size << 1 | 1 when padded
//   p       user data, a multiple of the alignment
namespace AllocationHeader
{
// Bookkeeping counted per block: the 4-byte header and 15 bytes of alignment slack.
constexpr size_t kOverheadBytes = 19;
// The size word holds the size shifted left by one, so larger requests cannot be recorded.
constexpr size_t kMaxSize = 0x7fffffffu;

inline size_t RawSizeFor(size_t size, int alignment)
{
    return size + static_cast<size_t>(alignment) - 1 + 4;
}

inline uint32_t PaddingFor(const void* raw, int alignment)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(raw);
    return static_cast<uint32_t>(alignment - 1 - static_cast<int>((address + 3) % static_cast<uintptr_t>(alignment)));
}

inline uint32_t ReadWord(const char* at)
{
    uint32_t word = 0;
    memcpy(&word, at, sizeof(word));
    return word;
}

inline void WriteWord(char* at, uint32_t word)
{
    memcpy(at, &word, sizeof(word));
}

// Writes the header into a raw block and returns the aligned address.
inline void* Place(void* raw, size_t size, int alignment)
{
    const uint32_t padding = PaddingFor(raw, alignment);
    char* block = static_cast<char*>(raw) + 4 + padding;
    WriteWord(block - 4, static_cast<uint32_t>(size << 1) | (padding != 0 ? 1u : 0u));
    if (padding != 0)
        WriteWord(block - 8, padding);
    return block;
}

inline size_t GetSize(const void* block)
{
    return ReadWord(static_cast<const char*>(block) - 4) >> 1;
}

inline uint32_t GetPadding(const void* block)
{
    const char* at = static_cast<const char*>(block);
    return (ReadWord(at - 4) & 1u) != 0 ? ReadWord(at - 8) : 0u;
}

inline void* GetRaw(void* block)
{
    return static_cast<char*>(block) - 4 - GetPadding(block);
}
}
