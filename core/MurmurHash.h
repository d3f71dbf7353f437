// MurmurHash: the published MurmurHash2A (32-bit) and MurmurHash64A (64-bit) hashes.
#pragma once

#include <cstdint>

uint32_t MurmurHash2A(const void* data, int32_t length, uint32_t seed);
uint64_t MurmurHash64A(const void* data, int32_t length, uint64_t seed);
