// Crc32: the check value of the standard CRC-32 and the running form split at any byte.
#include "core/Crc32.h"

#include <gtest/gtest.h>

#include <string>

TEST(Crc32, RunningFormSplitAnywhereGivesTheWholeValue)
{
    const std::string text = "123456789";
    EXPECT_EQ(ComputeCrc32(text), 0xCBF43926u);  // the standard check value
    EXPECT_EQ(CRC32Begin(), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32End(0x0F0F0000u), 0xF0F0FFFFu);
    EXPECT_EQ(CRC32End(CRC32Update(CRC32Begin(), nullptr, 0)), 0u);  // the empty input
    for (size_t split = 0; split <= text.size(); ++split)
    {
        SCOPED_TRACE(split);
        uint32_t running = CRC32Begin();
        running = CRC32Update(running, text.data(), split);
        running = CRC32Update(running, text.data() + split, text.size() - split);
        EXPECT_EQ(CRC32End(running), 0xCBF43926u);
    }
}
