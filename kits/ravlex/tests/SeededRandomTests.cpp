// Tests of SeededRandom and of the seedable runtime source behind an unseeded System.Random and Guid.NewGuid.
#include "kits/ravlex/SeededRandom.h"

#include "kits/ravlex/Guid.h"
#include "kits/ravlex/SystemMath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace ravlex;

namespace {

// The generator's published check values: the first words of seed 0 and of seed 1234567.
TEST(SeededRandom, GivesTheSplitMix64Sequence)
{
    struct SequenceCase {
        uint64_t seed;
        std::vector<uint64_t> words;
    };
    const SequenceCase cases[] = {
        {0, {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full}},
        {1234567, {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull, 4593380528125082431ull,
                   16408922859458223821ull}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.seed);
        SeededRandom random(c.seed);
        for (uint64_t word : c.words)
            EXPECT_EQ(random.Next(), word);
    }
}

TEST(SeededRandom, FillTakesEachWordLowByteFirstAndDropsTheRest)
{
    SeededRandom words(99);
    const uint64_t first = words.Next();
    const uint64_t second = words.Next();
    SeededRandom bytes(99);
    uint8_t filled[11] = {};
    bytes.Fill(filled, sizeof(filled));
    for (size_t i = 0; i < sizeof(filled); ++i) {
        SCOPED_TRACE(i);
        const uint64_t word = i < 8 ? first : second;
        EXPECT_EQ(filled[i], static_cast<uint8_t>(word >> (8 * (i % 8))));
    }
    // The three bytes left of the second word are not kept for a later fill.
    EXPECT_EQ(bytes.Next(), words.Next());
}

class RuntimeRandom : public testing::Test {
protected:
    void TearDown() override { UnseedRuntimeRandom(); }
};

// The 16 bytes a seeded NewGuid takes from the generator of that seed, with the version and variant set.
std::string ExpectedGuidBytes(SeededRandom& random)
{
    uint8_t bytes[16];
    random.Fill(bytes, sizeof(bytes));
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    return std::string(bytes, bytes + 16);
}

std::string GuidBytes(const Guid& guid)
{
    const ArrayOf<uint8_t>* bytes = guid.ToByteArray();
    return std::string(bytes->Elements(), bytes->Elements() + 16);
}

TEST_F(RuntimeRandom, SeededGuidsAndUnseededRandomsDrawFromOneGeneratorInOrder)
{
    for (int32_t seed : {7, -7, INT32_MIN}) {
        SCOPED_TRACE(seed);
        SeedRuntimeRandom(seed);
        SeededRandom expected(static_cast<uint32_t>(seed));
        EXPECT_EQ(GuidBytes(Guid::NewGuid()), ExpectedGuidBytes(expected));
        // An unseeded Random is seeded with the next four bytes, taken as a number from the lowest byte, less its
        // sign bit.
        uint8_t four[4];
        expected.Fill(four, sizeof(four));
        uint32_t word = 0;
        for (int k = 3; k >= 0; --k)
            word = (word << 8) | four[k];
        Random* unseeded = New<Random>();
        Random* seeded = New<Random>(static_cast<int32_t>(word & 0x7FFFFFFFu));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(unseeded->Next(), seeded->Next());
        EXPECT_EQ(GuidBytes(Guid::NewGuid()), ExpectedGuidBytes(expected));
    }
}

TEST_F(RuntimeRandom, SameSeedRepeatsAnotherSeedDiffersAndUnseededIsTheSystems)
{
    auto firstGuids = [](int32_t seed) {
        SeedRuntimeRandom(seed);
        return GuidBytes(Guid::NewGuid()) + GuidBytes(Guid::NewGuid());
    };
    const std::string seven = firstGuids(7);
    EXPECT_EQ(firstGuids(7), seven);
    EXPECT_NE(firstGuids(8), seven);
    UnseedRuntimeRandom();
    uint8_t untouched[4] = {1, 2, 3, 4};
    EXPECT_FALSE(DrawRuntimeRandom(untouched, sizeof(untouched)));
    EXPECT_EQ(std::memcmp(untouched, "\x01\x02\x03\x04", 4), 0);
    EXPECT_NE(GuidBytes(Guid::NewGuid()), seven.substr(0, 16));
}

} // namespace
