// Crc32: the standard reflected CRC-32 (IEEE 802.3 polynomial, initial value all ones, final complement) over a
// 256-entry table, as the animation system hashes names and paths with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Fills the table; calling it again rebuilds the same table. ComputeCrc32 builds it on first use too.
void BuildCrc32Table();
// Entry i of the table (i < 256).
uint32_t GetCrc32TableEntry(uint32_t index);
uint32_t ComputeCrc32(const void* data, size_t size);
// The running form: CRC32End(CRC32Update(CRC32Begin(), bytes, n)) == ComputeCrc32(bytes, n), and updates may be
// split at any byte.
inline constexpr uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}
uint32_t CRC32Update(uint32_t running, const void* data, size_t size);
inline constexpr uint32_t CRC32End(uint32_t running)
{
    return ~running;
}
inline uint32_t ComputeCrc32(std::string_view text)
{
    return ComputeCrc32(text.data(), text.size());
}
