// SeededRandom: SplitMix64, and the runtime's one seedable source behind a lock.
#include "kits/ravlex/SeededRandom.h"

#include <map>
#include <mutex>
#include <optional>

namespace ravlex {

namespace {

// Produces repeatable bytes from a 32-bit seed, through one main generator and numbered streams
// derived from the same seed. Seeding, unseeding and drawing hold the same mutex, so the
// generator, the seed and the stream map are replaced together and no draw sees them half changed.
// The draw functions answer false until a seed is set.
std::mutex s_RuntimeRandomMutex;
std::optional<SeededRandom> s_RuntimeRandom; // empty: not seeded
std::optional<uint32_t> s_RuntimeSeed;
std::map<uint32_t, SeededRandom> s_RuntimeStreams; // made on first draw from the seed

} // namespace

uint64_t SeededRandom::Next()
{
    m_State += 0x9E3779B97F4A7C15ull;
    uint64_t z = m_State;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void SeededRandom::Fill(uint8_t* bytes, size_t count)
{
    // Each round uses up a whole word, even for a short tail: count 10 takes two words and drops
    // six bytes of the second, so two fills of 5 bytes differ from one of 10.
    for (size_t i = 0; i < count; i += 8) {
        const uint64_t word = Next();
        for (size_t k = 0; k < 8 && i + k < count; ++k)
            bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
    }
}

void SeedRuntimeRandom(int32_t seed)
{
    std::lock_guard<std::mutex> lock(s_RuntimeRandomMutex);
    s_RuntimeRandom.emplace(static_cast<uint32_t>(seed));
    s_RuntimeSeed = static_cast<uint32_t>(seed);
    s_RuntimeStreams.clear();
}

void UnseedRuntimeRandom()
{
    std::lock_guard<std::mutex> lock(s_RuntimeRandomMutex);
    s_RuntimeRandom.reset();
    s_RuntimeSeed.reset();
    s_RuntimeStreams.clear();
}

bool DrawRuntimeRandom(uint8_t* bytes, size_t count)
{
    std::lock_guard<std::mutex> lock(s_RuntimeRandomMutex);
    if (!s_RuntimeRandom)
        return false;
    s_RuntimeRandom->Fill(bytes, count);
    return true;
}

bool DrawRuntimeRandomStream(uint32_t stream, uint8_t* bytes, size_t count)
{
    std::lock_guard<std::mutex> lock(s_RuntimeRandomMutex);
    if (!s_RuntimeSeed)
        return false;
    auto found = s_RuntimeStreams.find(stream);
    // The seed fills the high 32 bits and the stream number the low ones, so no two pairs share a
    // starting state: seed 1 with stream 2 starts at 0x100000002.
    if (found == s_RuntimeStreams.end())
        found = s_RuntimeStreams.emplace(stream, SeededRandom((static_cast<uint64_t>(*s_RuntimeSeed) << 32) | stream)).first;
    found->second.Fill(bytes, count);
    return true;
}

} // namespace ravlex
