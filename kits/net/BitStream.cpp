// BitStream: a bit-exact read and write buffer for network messages; wider values travel big-endian.
#include "kits/net/BitStream.h"

#include "kits/net/SystemAddress.h"

#include <cstring>

namespace tavix::net {

// The stream appends bits at usedBits and consumes them at readBit, two independent positions over
// one byte vector. Writers first call Reserve, which grows the vector with zero bytes, and then
// only OR in the one bits, so the bits beyond usedBits must stay 0. Multi-byte values pass through
// WriteBigEndian and ReadBigEndian into the raw bit routines and need no alignment. Reads check
// the remaining length before moving, which keeps readBit at or below usedBits. StringCompressor
// builds its counted strings on the same calls.
BitStream::BitStream(size_t initialBytes) { bytes.reserve(initialBytes); }

// The given bytes count as already written, so reading can start at once and further writes append
// after them.
BitStream::BitStream(const uint8_t* data, size_t lengthBytes)
    : bytes(data, data + lengthBytes), usedBits(static_cast<uint32_t>(lengthBytes * 8)) {}

void BitStream::Reset() {
    // Clearing matters as well as resetting the count: writes only set bits, so old ones left in
    // the buffer would show through new data.
    bytes.clear();
    usedBits = 0;
    readBit = 0;
}

void BitStream::IgnoreBits(uint32_t bitCount) {
    // Comparing with the unread count first avoids overflow in readBit + bitCount. With 16 bits
    // used and 10 read, ignoring 8 stops at 16.
    readBit = bitCount > GetNumberOfUnreadBits() ? usedBits : readBit + bitCount;
}

// Changes the vector's size, not just its capacity. With 10 bits used and 8 more wanted, (18 + 7)
// / 8 gives 3 bytes.
void BitStream::Reserve(uint32_t extraBits) {
    const size_t neededBytes = (static_cast<size_t>(usedBits) + extraBits + 7) / 8;
    if (bytes.size() < neededBytes) bytes.resize(neededBytes, 0);
}

void BitStream::WriteBit(bool bit) {
    Reserve(1);
    // Bit 10 goes to byte 1 with mask 0x80 >> 2 = 0x20. A zero bit needs no store, as the buffer
    // is already zero there.
    if (bit) bytes[usedBits / 8] |= static_cast<uint8_t>(0x80u >> (usedBits % 8));
    ++usedBits;
}

bool BitStream::ReadBit(bool& outBit) {
    if (readBit >= usedBits) return false;
    outBit = (bytes[readBit / 8] & (0x80u >> (readBit % 8))) != 0;
    ++readBit;
    return true;
}

void BitStream::WriteBits(const uint8_t* source, uint32_t bitCount, bool rightAligned) {
    Reserve(bitCount);
    for (uint32_t i = 0; i < bitCount; ++i) {
        const uint32_t byteIndex = i / 8;
        // Only a trailing partial byte gets fewer than 8. For 12 bits, byte 0 sends 8 and byte 1
        // sends 4: shifts 3 to 0 when right-aligned, 7 to 4 otherwise.
        const uint32_t bitsInThisByte = (byteIndex == bitCount / 8) ? bitCount % 8 : 8;
        const uint32_t bitInByte = i % 8;  // 0 = first bit sent from this byte
        // Right-aligned partial bytes send their low bits; otherwise a byte always starts at its top bit.
        const uint32_t shift = (rightAligned ? bitsInThisByte : 8) - 1 - bitInByte;
        if ((source[byteIndex] >> shift) & 1u) bytes[usedBits / 8] |= static_cast<uint8_t>(0x80u >> (usedBits % 8));
        ++usedBits;
    }
}

bool BitStream::ReadBits(uint8_t* destination, uint32_t bitCount, bool rightAligned) {
    // Checking the whole length up front makes the read all or nothing.
    if (bitCount > GetNumberOfUnreadBits()) return false;
    const uint32_t byteCount = (bitCount + 7) / 8;
    // The loop only sets one bits, so the destination is cleared first; unused bits of a partial
    // last byte therefore come out as 0.
    std::memset(destination, 0, byteCount);
    for (uint32_t i = 0; i < bitCount; ++i) {
        const uint32_t byteIndex = i / 8;
        const uint32_t bitsInThisByte = (byteIndex == bitCount / 8) ? bitCount % 8 : 8;
        const uint32_t shift = (rightAligned ? bitsInThisByte : 8) - 1 - i % 8;
        if (bytes[readBit / 8] & (0x80u >> (readBit % 8))) destination[byteIndex] |= static_cast<uint8_t>(1u << shift);
        ++readBit;
    }
    return true;
}

void BitStream::AlignWriteToByteBoundary() {
    if (usedBits % 8) {
        // The skipped padding bits read as 0 because Reserve fills with zeros. At 10 bits, this
        // moves the write position to 16.
        Reserve(8 - usedBits % 8);
        usedBits += 8 - usedBits % 8;
    }
}

void BitStream::AlignReadToByteBoundary() {
    // IgnoreBits stops at the end of the data, so in a 10-bit stream a position of 9 becomes 10,
    // not 16.
    if (readBit % 8) IgnoreBits(8 - readBit % 8);
}

void BitStream::WriteAlignedBytes(const uint8_t* source, uint32_t byteCount) {
    // Alignment must come before Reserve and the copy, since both work from the aligned usedBits.
    AlignWriteToByteBoundary();
    Reserve(byteCount * 8);
    std::memcpy(bytes.data() + usedBits / 8, source, byteCount);
    usedBits += byteCount * 8;
}

bool BitStream::ReadAlignedBytes(uint8_t* destination, uint32_t byteCount) {
    // Worked out in a local so that a failed read leaves readBit where it was; position 3 gives 8.
    const uint32_t aligned = (readBit + 7) / 8 * 8;
    // The first test keeps usedBits - aligned from wrapping, and the 64-bit product keeps a huge
    // byteCount from doing so.
    if (aligned > usedBits || static_cast<uint64_t>(byteCount) * 8 > usedBits - aligned) return false;
    readBit = aligned;
    std::memcpy(destination, bytes.data() + readBit / 8, byteCount);
    readBit += byteCount * 8;
    return true;
}

void BitStream::WriteBigEndian(uint64_t value, int byteCount) {
    uint8_t buffer[8];
    // For 0x1234 in two bytes, the shifts are 8 and 0, giving 0x12 and then 0x34. The local buffer
    // limits byteCount to 8.
    for (int i = 0; i < byteCount; ++i) buffer[i] = static_cast<uint8_t>(value >> (8 * (byteCount - 1 - i)));
    WriteBits(buffer, static_cast<uint32_t>(byteCount) * 8);
}

bool BitStream::ReadBigEndian(uint64_t& value, int byteCount) {
    uint8_t buffer[8];
    // Reading into a local buffer leaves value untouched on failure.
    if (!ReadBits(buffer, static_cast<uint32_t>(byteCount) * 8)) return false;
    value = 0;
    for (int i = 0; i < byteCount; ++i) value = (value << 8) | buffer[i];
    return true;
}

void BitStream::Write(float value) {
    uint32_t bits;
    // Copies the bit pattern without breaking aliasing rules; the integer overload then fixes the
    // byte order.
    std::memcpy(&bits, &value, 4);
    Write(bits);
}

void BitStream::Write(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    Write(bits);
}

void BitStream::Write(const SystemAddress& address) {
    Write(~address.GetIPv4HostOrder());
    Write(address.port);
}

void BitStream::Write(const BitStream& other) {
    const uint32_t count = other.GetNumberOfUnreadBits();
    Reserve(count);
    // Goes bit by bit because the two streams may sit at different offsets within a byte. The
    // other stream's read position does not move.
    for (uint32_t bit = other.readBit; bit < other.usedBits; ++bit)
        WriteBit((other.bytes[bit / 8] & (0x80u >> (bit % 8))) != 0);
}

namespace {
// Stores only after a successful read, so a failed one leaves the caller's value alone. The cast
// restores the sign: 0xFFFE as int16_t is -2.
template <typename T>
bool AssignIf(bool ok, uint64_t raw, T& value) {
    if (ok) value = static_cast<T>(raw);
    return ok;
}
}  // namespace

bool BitStream::Read(int8_t& value) {
    uint8_t raw = 0;
    const bool ok = Read(raw);
    return AssignIf(ok, raw, value);
}
// The read is a statement of its own because raw is passed to AssignIf by value; inside the same
// call, it could be copied before being filled.
bool BitStream::Read(uint16_t& value) { uint64_t raw = 0; const bool ok = ReadBigEndian(raw, 2); return AssignIf(ok, raw, value); }
bool BitStream::Read(int16_t& value) { uint64_t raw = 0; const bool ok = ReadBigEndian(raw, 2); return AssignIf(ok, raw, value); }
bool BitStream::Read(uint32_t& value) { uint64_t raw = 0; const bool ok = ReadBigEndian(raw, 4); return AssignIf(ok, raw, value); }
bool BitStream::Read(int32_t& value) { uint64_t raw = 0; const bool ok = ReadBigEndian(raw, 4); return AssignIf(ok, raw, value); }
bool BitStream::Read(uint64_t& value) { uint64_t raw = 0; const bool ok = ReadBigEndian(raw, 8); return AssignIf(ok, raw, value); }
bool BitStream::Read(int64_t& value) { uint64_t raw = 0; const bool ok = ReadBigEndian(raw, 8); return AssignIf(ok, raw, value); }

bool BitStream::Read(float& value) {
    uint32_t bits;
    if (!Read(bits)) return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

bool BitStream::Read(double& value) {
    uint64_t bits;
    if (!Read(bits)) return false;
    std::memcpy(&value, &bits, 8);
    return true;
}

bool BitStream::Read(SystemAddress& address) {
    // Checks for 32 address bits and 16 port bits together, so neither read below can fail and the
    // address is never half updated.
    if (GetNumberOfUnreadBits() < 48) return false;
    uint32_t inverted = 0;
    uint16_t port = 0;
    Read(inverted);
    Read(port);
    // A second inversion undoes the one applied in Write.
    address.SetIPv4HostOrder(~inverted);
    address.port = port;
    return true;
}

StringCompressor* StringCompressor::Instance() {
    // Built on first use and shared by all callers; it has static lifetime, so the returned
    // pointer must not be deleted.
    static StringCompressor instance;
    return &instance;
}

void StringCompressor::EncodeString(const std::string& text, uint32_t maxCharacters, BitStream& output,
                                    int languageId) {
    // Nothing is written in these cases, not even a count. Refusing 0 also keeps maxCharacters - 1
    // from wrapping.
    if (languageId != 0 || maxCharacters == 0) return;
    uint32_t count = static_cast<uint32_t>(text.size());
    if (count > maxCharacters - 1) count = maxCharacters - 1;
    // The count travels in 16 bits, so a larger limit still cuts the text at 65535 characters.
    if (count > 0xFFFF) count = 0xFFFF;
    output.Write(static_cast<uint16_t>(count));
    output.Write(reinterpret_cast<const uint8_t*>(text.data()), count);
}

bool StringCompressor::DecodeString(std::string& outText, uint32_t maxCharacters, BitStream& input, int languageId) {
    outText.clear();
    uint16_t count = 0;
    if (languageId != 0 || maxCharacters == 0) return false;
    // Reading the count moves the position, so it is remembered here and restored if the count
    // turns out to be unusable.
    const uint32_t start = input.GetReadOffset();
    if (!input.Read(count)) return false;
    // With maxCharacters 6, a count of 5 passes if 40 bits remain, while 6 is refused.
    if (count > maxCharacters - 1 || static_cast<uint32_t>(count) * 8 > input.GetNumberOfUnreadBits()) {
        input.SetReadOffset(start);
        return false;
    }
    // The text must have its full size before the read, which writes straight into its storage. A
    // count of 0 succeeds with an empty text.
    outText.resize(count);
    input.Read(reinterpret_cast<uint8_t*>(outText.data()), count);
    return true;
}

}  // namespace tavix::net
