// Tests of GUID creation and its hex text.
#include "core/GUID.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(GUID, HexTextPutsEachWordsLowestNibbleFirst)
{
    const uint32_t one[4] = {1, 0, 0, 0};
    EXPECT_EQ(GUIDToString(one), "1" + std::string(31, '0'));
    const uint32_t words[4] = {0x12345678, 0xabcdef09, 0, 0xffffffff};
    EXPECT_EQ(GUIDToString(words), "8765432190fedcba00000000ffffffff");
}

TEST(GUID, NewGUIDsAreRandomVersion4Uuids)
{
    uint8_t first[16];
    uint8_t second[16];
    NewGUID(first);
    NewGUID(second);
    EXPECT_NE(memcmp(first, second, 16), 0);
    // Random UUIDs carry version 4 and the RFC variant.
    EXPECT_EQ(first[6] >> 4, 4);
    EXPECT_EQ(first[8] >> 6, 2);
}
}
