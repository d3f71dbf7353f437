// View ID tests: the compact forms against hand-computed bytes, reads that fail or succeed oddly, the text forms
// and the owner of an ID on a server and on clients.
#include "network/NetworkViewID.h"

#include "kits/net/BitStream.h"

#include <gtest/gtest.h>

#include <vector>

using tavix::net::BitStream;

namespace
{
std::vector<uint8_t> Bytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}
} // namespace

TEST(NetworkViewID, CompactFormsAgainstHandComputedBytes)
{
    struct FormCase
    {
        const char* name;
        NetworkViewID id;
        uint32_t bits;
        std::vector<uint8_t> bytes;
    };
    const FormCase cases[] = {
        // 0 0 | 0011 | 00000101 00
        {"short scene, prefix 3, ID 5", NetworkViewID(3, 5, 1), 16, {0x0C, 0x14}},
        // 0 0 | 1111 | 11111111 11
        {"short scene at its limits", NetworkViewID(15, 1023, 1), 16, {0x3F, 0xFF}},
        // 0 1 | 00101100 000001
        {"short allocated 300", NetworkViewID(0, 300, 0), 16, {0x4B, 0x01}},
        {"short allocated at its limit", NetworkViewID(0, 16383, 0), 16, {0x7F, 0xFF}},
        // 1 0 0 | 00000010 0000000 | 00000000 000100
        {"long scene, prefix 2, ID 1024", NetworkViewID(2, 1024, 1), 32, {0x80, 0x40, 0x00, 0x04}},
        // 1 0 0 | 00010000 0000000 | 00000001 000000: prefix 16 no longer fits the short form
        {"long scene, prefix 16, ID 1", NetworkViewID(16, 1, 1), 32, {0x82, 0x00, 0x00, 0x40}},
        // 1 0 1 | 00000000 01000000 00000000 00000
        {"long allocated 16384", NetworkViewID(0, 16384, 0), 32, {0xA0, 0x08, 0x00, 0x00}},
        {"scene ID 16384 fits no form", NetworkViewID(0, 16384, 1), 0, {}},
        {"scene prefix 32768 fits no form", NetworkViewID(32768, 1, 1), 0, {}},
        {"allocated 536870912 fits no form", NetworkViewID(0, 536870912, 0), 0, {}},
    };
    for (const FormCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BitStream stream;
        c.id.WriteCompact(stream);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        EXPECT_EQ(Bytes(stream), c.bytes);
        if (c.bits == 0)
            continue;
        NetworkViewID read(9, 9, 9);
        ASSERT_TRUE(read.ReadCompact(stream));
        EXPECT_EQ(read, c.id);
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    }
}

TEST(NetworkViewID, ReadsThatFailOrSucceedOddly)
{
    struct ReadCase
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t bitCount;
        bool ok;
        NetworkViewID expected;
        uint32_t bitsConsumed;
    };
    const ReadCase cases[] = {
        {"15 bits left", {0x4B, 0x01}, 15, false, NetworkViewID(), 0},
        {"long form with 14 bits after its first two", {0x80, 0x40}, 16, false, NetworkViewID(), 2},
        {"long form with 29 bits after its first two", {0xA0, 0x08, 0x00, 0x00}, 31, false, NetworkViewID(), 2},
        // 1 1 1 ...: the 64-bit form reads its type bit and nothing more.
        {"64-bit allocated form", {0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 64, true, NetworkViewID(0, 0, 0), 3},
        // 1 1 0 ...: the type bit says scene.
        {"64-bit scene form", {0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 64, true, NetworkViewID(0, 0, 1), 3},
        {"64-bit form cut short", {0xE0, 0xFF, 0xFF, 0xFF}, 32, false, NetworkViewID(), 2},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BitStream stream;
        stream.WriteBits(c.bytes.data(), c.bitCount, false);
        NetworkViewID read(7, 7, 7);
        EXPECT_EQ(read.ReadCompact(stream), c.ok);
        if (c.ok)
            EXPECT_EQ(read, c.expected);
        EXPECT_EQ(stream.GetReadOffset(), c.bitsConsumed);
    }
}

TEST(NetworkViewID, TextForms)
{
    EXPECT_EQ(NetworkViewID(3, 5, 1).ToString(), "SceneID: 5 Level Prefix: 3");
    EXPECT_EQ(NetworkViewID(0, 300, 0).ToString(), "AllocatedID: 300");
    EXPECT_EQ(NetworkViewID::SceneID(7), NetworkViewID(0, 7, 1));
    EXPECT_NE(NetworkViewID(1, 7, 1), NetworkViewID(0, 7, 1));
}

TEST(NetworkViewIDAllocator, FindOwnerOnServerAndClients)
{
    const NetworkViewID id149(0, 149, 0);  // batch 2 of 50
    NetworkViewIDAllocator server;
    server.Initialize(50, 100, 0, 0);
    EXPECT_EQ(server.AllocateBatch(1), 0u);
    EXPECT_EQ(server.AllocateBatch(1), 1u);
    EXPECT_EQ(server.FindOwner(id149), -1) << "fewer than three batches";
    EXPECT_EQ(server.AllocateBatch(2), 2u);
    EXPECT_EQ(server.FindOwner(id149), 2);
    EXPECT_EQ(server.FindOwner(NetworkViewID(0, 49, 0)), 1);
    EXPECT_EQ(server.FindOwner(NetworkViewID::SceneID(149)), 0) << "scene IDs are the server's";

    NetworkViewIDAllocator owner;
    owner.Initialize(50, 100, 2, 0);
    owner.AddReceivedBatch(2);
    owner.AddReceivedBatch(3);
    EXPECT_EQ(owner.FindOwner(id149), 2);
    EXPECT_EQ(owner.GetAvailableRanges(), (std::vector<std::pair<uint32_t, uint32_t>>{{100, 50}, {150, 50}}));

    NetworkViewIDAllocator other;
    other.Initialize(50, 100, 1, 0);
    other.AddReceivedBatch(0);
    other.AddReceivedBatch(1);
    EXPECT_EQ(other.FindOwner(id149), 0) << "another client answers the server";
    EXPECT_EQ(other.FindOwner(NetworkViewID(0, 99, 0)), 1);

    NetworkViewIDAllocator noBatches;
    noBatches.Initialize(0, 100, 3, 0);
    noBatches.AddReceivedBatch(0);
    EXPECT_EQ(noBatches.FindOwner(id149), 3) << "batch size 0 puts every ID in batch 0";
}
