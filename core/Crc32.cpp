// Crc32: the table is filled once (or again on request, with the same values) and read without locks after that.
#include "core/Crc32.h"

#include <mutex>

namespace
{
uint32_t gCrc32Table[256];
std::once_flag gCrc32TableOnce;

void FillCrc32Table()
{
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        gCrc32Table[i] = c;
    }
}

const uint32_t* Crc32Table()
{
    std::call_once(gCrc32TableOnce, FillCrc32Table);
    return gCrc32Table;
}
} // namespace

void BuildCrc32Table()
{
    // Rebuilding writes the values the table already holds.
    std::call_once(gCrc32TableOnce, FillCrc32Table);
}

uint32_t GetCrc32TableEntry(uint32_t index)
{
    return Crc32Table()[index & 255u];
}

uint32_t CRC32Update(uint32_t running, const void* data, size_t size)
{
    const uint32_t* table = Crc32Table();
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        running = table[(running ^ bytes[i]) & 0xFFu] ^ (running >> 8);
    return running;
}

uint32_t ComputeCrc32(const void* data, size_t size)
{
    return CRC32End(CRC32Update(CRC32Begin(), data, size));
}
