// SeededRandom: a small generator of 64-bit words from one seed, and the runtime's seedable source for what is
// otherwise drawn from the system (an unseeded System.Random, Guid.NewGuid), so a host can make runs repeat.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ravlex {

// SplitMix64: the state steps by a fixed odd constant and each word is the state mixed; any seed is good.
class SeededRandom {
public:
    explicit SeededRandom(uint64_t seed) : m_State(seed) {}
    uint64_t Next();
    // The words' bytes in order, low byte first.
    void Fill(uint8_t* bytes, size_t count);

private:
    uint64_t m_State = 0;
};

// From this call on, DrawRuntimeRandom draws from a SeededRandom made from the seed; safe from any thread.
void SeedRuntimeRandom(int32_t seed);
// Back to the system's sources (tests).
void UnseedRuntimeRandom();
// False, with the bytes untouched, while no seed was given: the caller then takes its own source.
bool DrawRuntimeRandom(uint8_t* bytes, size_t count);
// The same for a native caller's own stream, made from the seed and the stream's number, so its draws (on its own
// threads) neither move nor are moved by the scripts' draws. False while no seed was given.
bool DrawRuntimeRandomStream(uint32_t stream, uint8_t* bytes, size_t count);

} // namespace ravlex
