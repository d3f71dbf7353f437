// BitStream tests: every write kind against hand-computed bytes, reads back, short reads, strings.
#include "kits/net/BitStream.h"
#include "kits/net/SystemAddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <vector>

using namespace tavix::net;

namespace {

// Checks the bit stream, the string coder and the address type against values worked out by hand.
// In the write table a row pairs a function that fills an empty stream with the bytes and bit
// count it must leave and a function that reads the values back in the order they were written.
// Rows that end on a whole byte are also read from a second stream built from the expected bytes
// alone, so the reader is tested without the writer. The later tests cover reads that run out of
// bits, moves of the read position, strings inside a bit stream, and address text.
struct WriteCase {
    const char* name;
    std::function<void(BitStream&)> write;
    std::vector<uint8_t> bytes;  // expected, computed by hand from the bit order
    uint32_t bits;
    std::function<bool(BitStream&)> readBack;  // true when every value read equals what was written
};

// inet_addr returns the address in network byte order, while the port stays a plain number, so
// 8080 is stored as 8080. systemIndex keeps its default.
SystemAddress Loopback(uint16_t port) {
    SystemAddress address;
    address.binaryAddress = inet_addr("127.0.0.1");
    address.port = port;
    return address;
}

}  // namespace

TEST(BitStream, WritesGiveExactBytesAndReadBack) {
    // Bits fill a byte from the top: 1, 0, 1 gives 10100000, which is 0xA0. After a single 1 bit,
    // 0xAB (10101011) is shifted by one place, so the stream holds 11010101 1, padded to 0xD5
    // 0x80.
    const std::vector<WriteCase> cases = {
        {"single bits", [](BitStream& s) { s.Write1(); s.Write0(); s.Write1(); }, {0xA0}, 3,
         [](BitStream& s) { bool a, b, c; return s.ReadBit(a) && s.ReadBit(b) && s.ReadBit(c) && a && !b && c; }},
        {"byte after a bit", [](BitStream& s) { s.Write1(); s.Write(uint8_t{0xAB}); }, {0xD5, 0x80}, 9,
         [](BitStream& s) { bool a; uint8_t v; return s.ReadBit(a) && s.Read(v) && a && v == 0xAB; }},
        {"uint16 big-endian", [](BitStream& s) { s.Write(uint16_t{0x1234}); }, {0x12, 0x34}, 16,
         [](BitStream& s) { uint16_t v; return s.Read(v) && v == 0x1234; }},
        {"int32 big-endian", [](BitStream& s) { s.Write(int32_t{-2}); }, {0xFF, 0xFF, 0xFF, 0xFE}, 32,
         [](BitStream& s) { int32_t v; return s.Read(v) && v == -2; }},
        {"uint32 big-endian", [](BitStream& s) { s.Write(uint32_t{0x01020304}); }, {1, 2, 3, 4}, 32,
         [](BitStream& s) { uint32_t v; return s.Read(v) && v == 0x01020304; }},
        {"uint64 big-endian", [](BitStream& s) { s.Write(uint64_t{0x0102030405060708ull}); }, {1, 2, 3, 4, 5, 6, 7, 8},
         64, [](BitStream& s) { uint64_t v; return s.Read(v) && v == 0x0102030405060708ull; }},
        {"float", [](BitStream& s) { s.Write(1.0f); }, {0x3F, 0x80, 0, 0}, 32,
         [](BitStream& s) { float v; return s.Read(v) && v == 1.0f; }},
        {"double", [](BitStream& s) { s.Write(-2.0); }, {0xC0, 0, 0, 0, 0, 0, 0, 0}, 64,
         [](BitStream& s) { double v; return s.Read(v) && v == -2.0; }},
        {"bytes unaligned", [](BitStream& s) { const uint8_t b[2] = {0xFF, 0x01}; s.Write0(); s.Write(b, 2); },
         {0x7F, 0x80, 0x80}, 17,
         [](BitStream& s) { bool z; uint8_t b[2]; return s.ReadBit(z) && s.Read(b, 2) && !z && b[0] == 0xFF && b[1] == 1; }},
        {"aligned bytes pad first", [](BitStream& s) { const uint8_t b[2] = {0xAA, 0xBB}; s.Write1(); s.WriteAlignedBytes(b, 2); },
         {0x80, 0xAA, 0xBB}, 24,
         [](BitStream& s) { bool one; uint8_t b[2]; return s.ReadBit(one) && s.ReadAlignedBytes(b, 2) && one && b[0] == 0xAA && b[1] == 0xBB; }},
        // 10 low bits of 0x2D5: the byte 0xD5 whole, then the low 2 bits of 0x02.
        {"right-aligned 10 bits", [](BitStream& s) { const uint8_t v[2] = {0xD5, 0x02}; s.WriteBits(v, 10); }, {0xD5, 0x80}, 10,
         [](BitStream& s) { uint8_t v[2]; return s.ReadBits(v, 10) && v[0] == 0xD5 && v[1] == 0x02; }},
        // A short allocated view ID 5: bits 0, 1, then 14 bits of 5 (0x05 whole, then six 0 bits).
        {"compact view ID form", [](BitStream& s) { const uint32_t id = 5; s.Write0(); s.Write1();
             // WriteBits takes the number's bytes in memory order, so these expected bytes hold on
             // a little-endian machine, where 5 starts with the byte 0x05. The bits 0, 1,
             // 00000101, 000000 then pack into 01000001 01000000. The read-back starts its id at 0
             // because 14 bits don't cover all four bytes.
             s.WriteBits(reinterpret_cast<const uint8_t*>(&id), 14); }, {0x41, 0x40}, 16,
         [](BitStream& s) { bool a, b; uint32_t id = 0; return s.ReadBit(a) && s.ReadBit(b) &&
             s.ReadBits(reinterpret_cast<uint8_t*>(&id), 14) && !a && b && id == 5; }},
        // 14 low bits of 0x1234: 0x34 whole, then the low 6 bits of 0x12 (010010).
        {"right-aligned 14 bits", [](BitStream& s) { const uint16_t v = 0x1234; s.WriteBits(reinterpret_cast<const uint8_t*>(&v), 14); },
         {0x34, 0x48}, 14,
         [](BitStream& s) { uint16_t v = 0; return s.ReadBits(reinterpret_cast<uint8_t*>(&v), 14) && v == 0x1234; }},
        {"left-aligned 3 bits", [](BitStream& s) { const uint8_t v = 0xE0; s.WriteBits(&v, 3, false); }, {0xE0}, 3,
         [](BitStream& s) { uint8_t v = 0; return s.ReadBits(&v, 3, false) && v == 0xE0; }},
        // 127.0.0.1 inverted byte by byte, then port 8080 (0x1F90).
        {"address", [](BitStream& s) { s.Write(Loopback(8080)); }, {0x80, 0xFF, 0xFF, 0xFE, 0x1F, 0x90}, 48,
         [](BitStream& s) { SystemAddress a; return s.Read(a) && a == Loopback(8080) && a.ToString() == "127.0.0.1:8080"; }},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        BitStream stream;
        c.write(stream);
        // The two size checks are ASSERTs because the comparison after them reads c.bytes.size()
        // bytes from the stream's buffer, which must really hold that many.
        ASSERT_EQ(stream.GetNumberOfBitsUsed(), c.bits);
        // A started byte counts as a whole one: 9 bits use 2 bytes, 17 bits use 3.
        ASSERT_EQ(stream.GetNumberOfBytesUsed(), c.bytes.size());
        // Whole bytes are compared, so the unused low bits of the last byte must be zero as well.
        EXPECT_EQ(std::vector<uint8_t>(stream.GetData(), stream.GetData() + c.bytes.size()), c.bytes);
        EXPECT_TRUE(c.readBack(stream));
        // Reading back must use up the stream exactly; leftover bits would mean that the writer
        // and the reader disagree on a width.
        EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
        // The same bytes arriving from outside read the same way (partial bits padded to a byte).
        if (c.bits % 8 == 0) {
            // A stream built from bytes counts 8 bits for each, so a 9-bit case would come back as
            // 16 bits and no longer match what was written.
            BitStream received(c.bytes.data(), c.bytes.size());
            EXPECT_TRUE(c.readBack(received));
        }
    }
}

TEST(BitStream, ReadsFailWhenTooFewBitsRemainAndKeepThePosition) {
    struct ShortCase {
        const char* name;
        // Number of 1 bits put in the stream before the read, chosen to fall short of what the
        // read needs, in most rows by a single bit.
        uint32_t bitsAvailable;
        std::function<bool(BitStream&)> read;
    };
    // The last row asks for 0x20000000 bytes. Times 8 that is 2 to the power 32, which wraps to 0
    // in 32-bit arithmetic, so a length check made on a wrapped bit count would let the read
    // through.
    const std::vector<ShortCase> cases = {
        {"bit from empty", 0, [](BitStream& s) { bool b; return s.ReadBit(b); }},
        {"byte from 7 bits", 7, [](BitStream& s) { uint8_t v; return s.Read(v); }},
        {"uint16 from 15", 15, [](BitStream& s) { uint16_t v; return s.Read(v); }},
        {"uint32 from 31", 31, [](BitStream& s) { uint32_t v; return s.Read(v); }},
        {"uint64 from 63", 63, [](BitStream& s) { uint64_t v; return s.Read(v); }},
        {"double from 63", 63, [](BitStream& s) { double v; return s.Read(v); }},
        {"address from 47", 47, [](BitStream& s) { SystemAddress a; return s.Read(a); }},
        {"bits past the end", 20, [](BitStream& s) { uint8_t v[3]; return s.ReadBits(v, 21); }},
        {"aligned bytes past the end", 16, [](BitStream& s) { uint8_t v[3]; return s.ReadAlignedBytes(v, 3); }},
        {"huge aligned count", 16, [](BitStream& s) { uint8_t v[1]; return s.ReadAlignedBytes(v, 0x20000000u); }},
    };
    for (const ShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        BitStream stream;
        for (uint32_t i = 0; i < c.bitsAvailable; ++i) stream.Write1();
        EXPECT_FALSE(c.read(stream));
        // A failed read must take nothing, not even the bits that were there, so the position is
        // still at the start.
        EXPECT_EQ(stream.GetReadOffset(), 0u);
    }
}

TEST(BitStream, PointerOperations) {
    const uint8_t data[3] = {0x12, 0x34, 0x56};
    BitStream stream(data, 3);
    // Skips 0x12, so the 16-bit read below takes 0x34 and 0x56 and gives 0x3456.
    stream.IgnoreBits(8);
    uint16_t value = 0;
    ASSERT_TRUE(stream.Read(value));
    EXPECT_EQ(value, 0x3456);
    // Only the read position goes back; the data stays and 0x12 can be read again.
    stream.ResetReadPointer();
    uint8_t first = 0;
    ASSERT_TRUE(stream.Read(first));
    EXPECT_EQ(first, 0x12);
    stream.IgnoreBits(1000);  // stops at the end
    EXPECT_EQ(stream.GetNumberOfUnreadBits(), 0u);
    stream.Reset();
    EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u);
    // The old first byte was 0x12. If the writer merged new bits into it, the result would be 0x13
    // instead of 0x01.
    stream.Write(uint8_t{0x01});
    EXPECT_EQ(stream.GetData()[0], 0x01);  // nothing of the old bytes survives a reset
}

TEST(StringCompressor, RoundTripLimitAndBadInput) {
    BitStream stream;
    stream.Write1();  // strings need not start on a byte boundary
    StringCompressor::Instance()->EncodeString("hello", 4096, stream);
    // 5000 characters against a limit of 4096: the text is cut, not refused, and the stream stays
    // usable.
    StringCompressor::Instance()->EncodeString(std::string(5000, 'a'), 4096, stream);
    std::string text;
    bool bit;
    ASSERT_TRUE(stream.ReadBit(bit));
    ASSERT_TRUE(StringCompressor::Instance()->DecodeString(text, 4096, stream));
    EXPECT_EQ(text, "hello");
    // This second decode works only if the first one stopped exactly where "hello" ends.
    ASSERT_TRUE(StringCompressor::Instance()->DecodeString(text, 4096, stream));
    EXPECT_EQ(text, std::string(4095, 'a'));  // the limit counts the terminator

    // A count above the reader's limit, or above what the stream holds, is refused.
    BitStream longer;
    StringCompressor::Instance()->EncodeString("abcdef", 4096, longer);
    EXPECT_FALSE(StringCompressor::Instance()->DecodeString(text, 4, longer));
    // text still held the 4095 letters of the previous decode, so this shows that a refused decode
    // clears its output.
    EXPECT_EQ(text, "");
    // The count is a 16-bit number with the high byte first: 0x00 0x10 is 16.
    const uint8_t lying[4] = {0x00, 0x10, 'a', 'b'};  // claims 16 characters, carries 2
    BitStream truncated(lying, sizeof lying);
    EXPECT_FALSE(StringCompressor::Instance()->DecodeString(text, 4096, truncated));
    // The stream is well formed and within the limit, which leaves the language argument as the
    // reason for the refusal.
    BitStream other;
    StringCompressor::Instance()->EncodeString("x", 4096, other);
    EXPECT_FALSE(StringCompressor::Instance()->DecodeString(text, 4096, other, 1));  // no language 1
}

TEST(SystemAddress, ValuesTextAndParsing) {
    const SystemAddress unassigned;
    EXPECT_EQ(unassigned.binaryAddress, 0xFFFFFFFFu);
    EXPECT_EQ(unassigned.port, 0xFFFF);
    EXPECT_EQ(unassigned.systemIndex, 0xFFFF);

    SystemAddress a = Loopback(50005);
    SystemAddress b = Loopback(50005);
    b.systemIndex = 3;
    EXPECT_EQ(a, b);  // the index is not part of identity
    b.port = 50006;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.ToString(false), "127.0.0.1");
    EXPECT_EQ(a.ToString(true), "127.0.0.1:50005");
    EXPECT_EQ(a.ToString(true, '|'), "127.0.0.1|50005");

    // dotted is null in the row that must fail, so it may be used only when ok is true.
    struct ParseCase { const char* text; bool ok; const char* dotted; };
    const ParseCase cases[] = {
        {"localhost", true, "127.0.0.1"}, {"10.1.2.3", true, "10.1.2.3"}, {"", false, nullptr},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from address 0 and port 7 so that both effects show: a successful parse keeps the
        // port, and a failed one leaves the address at 0 rather than at the unassigned value.
        SystemAddress parsed(0, 7);
        EXPECT_EQ(parsed.SetBinaryAddress(c.text), c.ok);
        if (c.ok) EXPECT_EQ(parsed.ToString(), std::string(c.dotted) + ":7");
        else EXPECT_EQ(parsed.binaryAddress, 0u);
    }
}
