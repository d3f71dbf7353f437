// Tests of the two published hashes against their published verification values.
#include "core/MurmurHash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The published verification: hash keys {}, {0}, {0,1}, ... {0..254} with seed 256 - length,
// hash the concatenated results with seed 0 and read the first four bytes little-endian.
template <typename Hash, typename Result>
uint32_t VerificationValue(Hash hash)
{
    uint8_t key[256];
    uint8_t results[256 * sizeof(Result)];
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<uint8_t>(i);
        const Result value = hash(key, i, static_cast<Result>(256 - i));
        memcpy(results + i * sizeof(Result), &value, sizeof(Result));
    }
    const Result final = hash(results, static_cast<int32_t>(sizeof(results)), 0);
    uint32_t low;
    memcpy(&low, &final, sizeof(low));
    return low;
}

TEST(MurmurHash, MatchesPublishedVerificationValues)
{
    EXPECT_EQ((VerificationValue<decltype(&MurmurHash2A), uint32_t>(&MurmurHash2A)), 0x7FBD4396u);
    EXPECT_EQ((VerificationValue<decltype(&MurmurHash64A), uint64_t>(&MurmurHash64A)), 0x1F0D3804u);
}

TEST(MurmurHash, ReadsUnalignedDataLikeAligned)
{
    alignas(8) uint8_t buffer[40];
    for (int i = 0; i < 40; ++i)
        buffer[i] = static_cast<uint8_t>(i * 7 + 1);
    alignas(8) uint8_t shifted[41];
    memcpy(shifted + 1, buffer, 39);
    EXPECT_EQ(MurmurHash2A(buffer, 39, 5), MurmurHash2A(shifted + 1, 39, 5));
    EXPECT_EQ(MurmurHash64A(buffer, 39, 5), MurmurHash64A(shifted + 1, 39, 5));
    EXPECT_NE(MurmurHash64A(buffer, 39, 5), MurmurHash64A(buffer, 38, 5));
}
}
