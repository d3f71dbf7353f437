// Tests of the system block source.
#include "core/LowLevelAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
TEST(LowLevelAllocator, BlocksKeepTheirSizeAndAlignment)
{
    char* block = static_cast<char*>(LowLevelAllocator::Malloc(100));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    EXPECT_EQ(LowLevelAllocator::GetSize(block), 100u);
    memset(block, 0x5a, 100);
    block = static_cast<char*>(LowLevelAllocator::Realloc(block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LowLevelAllocator::GetSize(block), 5000u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(block[i], 0x5a);
    LowLevelAllocator::Free(block);
    LowLevelAllocator::Free(nullptr);

    const unsigned char* zeroed = static_cast<const unsigned char*>(LowLevelAllocator::Calloc(8, 33));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(LowLevelAllocator::GetSize(zeroed), 264u);
    for (int i = 0; i < 264; ++i)
        ASSERT_EQ(zeroed[i], 0);
    LowLevelAllocator::Free(const_cast<unsigned char*>(zeroed));
}

// The flags of the mapping that holds the address, from the process's memory map ("" when none holds it).
std::string MappingFlagsAt(uintptr_t address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line))
    {
        unsigned long long begin = 0;
        unsigned long long end = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &begin, &end) == 2 && line.find(':') > line.find(' '))
            inside = address >= begin && address < end;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8) + " ";
    }
    return "";
}

// A block of several megabytes, fresh or grown to it, asks for huge pages over the whole 2 MB pages it covers.
TEST(LowLevelAllocator, BlocksOfSeveralMegabytesAskForHugePages)
{
    if (access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0)
        GTEST_SKIP() << "the system has no huge pages for ordinary memory";
    constexpr size_t kBytes = size_t{6} << 20;
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    void* fresh = LowLevelAllocator::Malloc(kBytes);
    void* grown = LowLevelAllocator::Realloc(LowLevelAllocator::Malloc(64), kBytes);
    for (void* block : {fresh, grown})
    {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(LowLevelAllocator::GetSize(block), kBytes);
        const uintptr_t firstWholePage = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
        ASSERT_LE(firstWholePage + kHugePage, reinterpret_cast<uintptr_t>(block) + kBytes);
        const std::string flags = MappingFlagsAt(firstWholePage);
        ASSERT_NE(flags, "") << "no mapping holds the block";
        EXPECT_NE(flags.find(" hg "), std::string::npos) << "flags:" << flags;
        // The memory stays the caller's: written through, it reads back.
        memset(block, 0x3c, kBytes);
        EXPECT_EQ(static_cast<unsigned char*>(block)[kBytes - 1], 0x3c);
    }
    LowLevelAllocator::Free(fresh);
    LowLevelAllocator::Free(grown);
}

// Memory the C library's heap frees at its top stays with the process up to the trim threshold set at start-up,
// so that the next frame's blocks reuse it instead of faulting fresh pages in; past the threshold it is given back.
TEST(LowLevelAllocator, TheSystemHeapKeepsFreedMemoryUpToItsTrimThreshold)
{
#if defined(TAVIX_SANITIZER_BUILD)
    GTEST_SKIP() << "the sanitizer's allocator replaces the C library's heap";
#else
    ASSERT_NE(LowLevelAllocator::GetSourceName(), nullptr); // the source, and with it the setting, is in place
    constexpr size_t kChunkBytes = 64 << 10;                 // below the mmap threshold: from the heap itself
    struct Case
    {
        size_t bytes;
        bool kept;
    };
    const size_t threshold = LowLevelAllocator::kSystemHeapTrimThresholdBytes;
    for (const Case& c : {Case{threshold / 4, true}, Case{threshold / 2 + threshold / 8, true},
                          Case{threshold + threshold / 2, false}})
    {
        malloc_trim(0);
        std::vector<void*> chunks;
        for (size_t made = 0; made < c.bytes; made += kChunkBytes)
        {
            chunks.push_back(malloc(kChunkBytes));
            ASSERT_NE(chunks.back(), nullptr);
            memset(chunks.back(), 0x5a, kChunkBytes);
        }
        // Freed last to first, each free joins the top of the heap.
        for (auto chunk = chunks.rbegin(); chunk != chunks.rend(); ++chunk)
            free(*chunk);
        const size_t keptAtTop = mallinfo2().keepcost;
        if (c.kept)
            EXPECT_GE(keptAtTop, c.bytes) << c.bytes << " bytes freed, " << keptAtTop << " kept";
        else
            EXPECT_LT(keptAtTop, threshold) << c.bytes << " bytes freed, " << keptAtTop << " kept";
    }
    malloc_trim(0);
#endif
}
}
