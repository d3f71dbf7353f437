// MurmurHash: the published MurmurHash2A (32-bit) and MurmurHash64A (64-bit) hashes.
#include "core/MurmurHash.h"

#include <cstring>

namespace
{
// Blocks are read little-endian whatever their alignment.
inline uint32_t MurmurLoad32(const unsigned char* bytes)
{
    uint32_t value;
    // Copying the bytes avoids dereferencing a cast pointer, which would be undefined behaviour
    // for an unaligned address.
    memcpy(&value, bytes, sizeof(value));
    return value;
}

inline uint64_t MurmurLoad64(const unsigned char* bytes)
{
    uint64_t value;
    memcpy(&value, bytes, sizeof(value));
    return value;
}

// Multiplying by an odd constant and xoring with a right shift are both reversible, so for one
// starting hash two different keys never give the same result.
inline void MurmurMix32(uint32_t& hash, uint32_t key)
{
    const uint32_t m = 0x5bd1e995u;
    key *= m;
    key ^= key >> 24;
    key *= m;
    hash *= m;
    hash ^= key;
}
}

uint32_t MurmurHash2A(const void* data, int32_t length, uint32_t seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    const uint32_t lengthWord = static_cast<uint32_t>(length);
    uint32_t hash = seed;
    int32_t remaining = length;
    while (remaining >= 4)
    {
        MurmurMix32(hash, MurmurLoad32(bytes));
        bytes += 4;
        remaining -= 4;
    }
    uint32_t tail = 0;
    // The cases fall through to gather the last 1 to 3 bytes, lowest address in the lowest bits:
    // 01 02 03 gives 0x030201.
    switch (remaining)
    {
        case 3: tail ^= static_cast<uint32_t>(bytes[2]) << 16; [[fallthrough]];
        case 2: tail ^= static_cast<uint32_t>(bytes[1]) << 8; [[fallthrough]];
        case 1: tail ^= bytes[0];
    }
    // Runs even with no bytes left, when tail is 0, because it still multiplies hash; skipping it
    // would change the result for lengths divisible by four.
    MurmurMix32(hash, tail);
    // Tells apart inputs that differ only in trailing zero bytes: 61 and 61 00 both leave tail
    // 0x61, but mix in lengths 1 and 2.
    MurmurMix32(hash, lengthWord);
    hash ^= hash >> 13;
    hash *= 0x5bd1e995u;
    hash ^= hash >> 15;
    return hash;
}

uint64_t MurmurHash64A(const void* data, int32_t length, uint64_t seed)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    const int r = 47;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The length enters at the start here, not at the end as in the 32-bit hash.
    uint64_t hash = seed ^ (static_cast<uint64_t>(length) * m);
    const int32_t blockCount = length / 8;
    for (int32_t i = 0; i < blockCount; ++i)
    {
        uint64_t key = MurmurLoad64(bytes + 8 * i);
        key *= m;
        key ^= key >> r;
        key *= m;
        hash ^= key;
        hash *= m;
    }
    const unsigned char* tail = bytes + 8 * blockCount;
    // For length 13 there is one block, tail points at byte 8, and 13 & 7 enters at case 5. A
    // multiple of 8 matches no case and so skips the multiplication in case 1.
    switch (length & 7)
    {
        case 7: hash ^= static_cast<uint64_t>(tail[6]) << 48; [[fallthrough]];
        case 6: hash ^= static_cast<uint64_t>(tail[5]) << 40; [[fallthrough]];
        case 5: hash ^= static_cast<uint64_t>(tail[4]) << 32; [[fallthrough]];
        case 4: hash ^= static_cast<uint64_t>(tail[3]) << 24; [[fallthrough]];
        case 3: hash ^= static_cast<uint64_t>(tail[2]) << 16; [[fallthrough]];
        case 2: hash ^= static_cast<uint64_t>(tail[1]) << 8; [[fallthrough]];
        case 1:
            hash ^= static_cast<uint64_t>(tail[0]);
            hash *= m;
    }
    hash ^= hash >> r;
    hash *= m;
    hash ^= hash >> r;
    return hash;
}
