// Fuzz target: the download header check over outside bytes, with the record it fills.
#include "network/download/DownloadFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DownloadHeader header;
    const int answer = ParseDownloadHeader(header, data, data + size);
    if (answer < 0 || answer > 2 || header.parsed != (answer == 0))
        std::abort();
    if (answer == 0 && (header.levelsNeeded > header.levels.size() || header.headerSize > size))
        std::abort();
    return 0;
}
