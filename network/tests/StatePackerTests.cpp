// State packer tests: every value kind with and without a state buffer, unchanged values, drift under the max
// delta, short buffers and exhausted streams.
#include "network/StatePacker.h"

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "kits/net/BitStream.h"
#include "network/NetworkViewID.h"

#include <gtest/gtest.h>

#include <cstring>

using tavix::net::BitStream;

namespace
{
struct Values
{
    bool flag = false;
    uint8_t byte = 0;
    int32_t number = 0;
    float ratio = 0.0f;
    Vector3f position;
    Quaternionf rotation;
    NetworkViewID id;
};

void Pack(StatePacker& packer, Values& v)
{
    packer.SerializeBool(v.flag);
    packer.SerializeByte(v.byte);
    packer.SerializeInt(v.number);
    packer.SerializeFloat(v.ratio, 0.01f);
    packer.SerializeVector3(v.position, 0.001f);
    packer.SerializeQuaternion(v.rotation, 0.001f);
    packer.SerializeViewID(v.id);
}

Values Sample()
{
    Values v;
    v.flag = true;
    v.byte = 0xA5;
    v.number = -70000;
    v.ratio = 2.5f;
    v.position = Vector3f(1.0f, -2.0f, 3.5f);
    v.rotation = Quaternionf(0.1f, 0.2f, 0.3f, 0.9f);
    v.id = NetworkViewID(0, 300, 0);
    return v;
}

void ExpectEqual(const Values& a, const Values& b)
{
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.byte, b.byte);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.ratio, b.ratio);
    EXPECT_EQ(a.position.x, b.position.x);
    EXPECT_EQ(a.position.y, b.position.y);
    EXPECT_EQ(a.position.z, b.position.z);
    EXPECT_EQ(a.rotation.x, b.rotation.x);
    EXPECT_EQ(a.rotation.w, b.rotation.w);
    EXPECT_EQ(a.id, b.id);
}

// Bits of the full state: bool 1, byte 8, int 32, 8 floats of 32, the short view ID 16.
constexpr uint32_t kFullBits = 1 + 8 + 32 + 8 * 32 + 16;
// One change bit per value but the bool, which is its own bit.
constexpr uint32_t kUnchangedBits = 1 + 1 + 1 + 8 + 1;
// Records: bool 1, byte 1, int 4, floats 32, view ID 12.
constexpr size_t kRecordBytes = 1 + 1 + 4 + 32 + 12;
} // namespace

TEST(StatePacker, EveryKindRoundTripsWithAndWithoutBuffer)
{
    for (bool withBuffer : {false, true})
    {
        SCOPED_TRACE(withBuffer ? "state buffer" : "no state buffer");
        BitStream stream;
        std::vector<uint8_t> sent;
        Values written = Sample();
        {
            StatePacker packer = withBuffer ? StatePacker(stream, &sent, 0, false) : StatePacker(stream, false);
            Pack(packer, written);
            EXPECT_TRUE(packer.HasChanged());
        }
        // Against an empty buffer each changed value carries its change bit.
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), kFullBits + (withBuffer ? 11 : 0));
        EXPECT_EQ(sent.size(), withBuffer ? kRecordBytes : 0u);

        std::vector<uint8_t> received;
        Values read;
        StatePacker reader = withBuffer ? StatePacker(stream, &received, 0, true) : StatePacker(stream, true);
        Pack(reader, read);
        EXPECT_TRUE(reader.ReadOk());
        ExpectEqual(read, written);
        if (withBuffer)
            EXPECT_EQ(received, sent);
    }
}

TEST(StatePacker, UnchangedStateCostsOneBitPerValueAndNoChange)
{
    std::vector<uint8_t> sent;
    Values v = Sample();
    BitStream first;
    StatePacker firstPacker(first, &sent, 0, false);
    Pack(firstPacker, v);

    BitStream second;
    StatePacker secondPacker(second, &sent, sent.size(), false);
    Pack(secondPacker, v);
    EXPECT_FALSE(secondPacker.HasChanged());
    EXPECT_EQ(second.GetNumberOfBitsUsed(), kUnchangedBits);

    // Only the bool changed: still its one bit, but now a change.
    v.flag = false;
    BitStream third;
    StatePacker thirdPacker(third, &sent, sent.size(), false);
    Pack(thirdPacker, v);
    EXPECT_TRUE(thirdPacker.HasChanged());
    EXPECT_EQ(third.GetNumberOfBitsUsed(), kUnchangedBits);
}

TEST(StatePacker, DriftBelowMaxDeltaStaysUnsentUntilItReachesIt)
{
    std::vector<uint8_t> buffer;
    float value = 1.0f;
    const float steps[] = {1.004f, 1.008f, 1.012f};
    const bool expectSent[] = {false, false, true};
    {
        BitStream stream;
        StatePacker packer(stream, &buffer, 0, false);
        packer.SerializeFloat(value, 0.01f);
    }
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        value = steps[i];
        BitStream stream;
        StatePacker packer(stream, &buffer, buffer.size(), false);
        packer.SerializeFloat(value, 0.01f);
        EXPECT_EQ(packer.HasChanged(), expectSent[i]);
        EXPECT_EQ(stream.GetNumberOfBitsUsed(), expectSent[i] ? 33u : 1u);
        float recorded = 0.0f;
        std::memcpy(&recorded, buffer.data(), 4);
        EXPECT_EQ(recorded, expectSent[i] ? steps[i] : 1.0f) << "the buffer keeps the value last sent";
    }
    // A max delta of zero never counts a value unchanged.
    BitStream stream;
    StatePacker packer(stream, &buffer, buffer.size(), false);
    packer.SerializeFloat(value, 0.0f);
    EXPECT_TRUE(packer.HasChanged());
}

TEST(StatePacker, ShortBufferReadsAsZeros)
{
    // The buffer holds the int's record only; the float and view ID behind it count as zero.
    std::vector<uint8_t> buffer(4 + 4 + 12, 0xEE);
    const int32_t recordedInt = 42;
    std::memcpy(buffer.data(), &recordedInt, 4);
    int32_t number = 42;
    float ratio = 0.0f;
    NetworkViewID id;
    BitStream stream;
    StatePacker packer(stream, &buffer, 4, false);
    packer.SerializeInt(number);
    packer.SerializeFloat(ratio, 0.5f);
    packer.SerializeViewID(id);
    EXPECT_FALSE(packer.HasChanged());
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 3u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 4, buffer.end()), std::vector<uint8_t>(16, 0));
}

TEST(StatePacker, ExhaustedStreamClearsReadOkAndKeepsBufferedValues)
{
    std::vector<uint8_t> buffer;
    Values previous = Sample();
    {
        BitStream stream;
        StatePacker packer(stream, &buffer, 0, false);
        Pack(packer, previous);
    }
    BitStream empty;
    Values read;
    read.flag = true;
    StatePacker reader(empty, &buffer, buffer.size(), true);
    Pack(reader, read);
    EXPECT_FALSE(reader.ReadOk());
    Values expected = previous;
    expected.flag = true;  // a bool has no buffered value to fall back on: it stays as it was
    ExpectEqual(read, expected);

    BitStream alsoEmpty;
    int32_t untouched = 5;
    StatePacker plain(alsoEmpty, true);
    plain.SerializeInt(untouched);
    EXPECT_FALSE(plain.ReadOk());
    EXPECT_EQ(untouched, 5);
}
