// BitStream: a bit-exact read and write buffer for network messages; wider values travel big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::net {

struct SystemAddress;

// Bits are packed most significant first: bit 0 of the stream is 0x80 of byte 0. A read that asks for more bits
// than remain fails, returns false and leaves both the output and the read position untouched.
class BitStream {
public:
    BitStream() = default;
    explicit BitStream(size_t initialBytes);
    // Copies the bytes; the stream owns its buffer.
    BitStream(const uint8_t* data, size_t lengthBytes);

    void Reset();                 // empties the stream: no bits written, read position 0
    void ResetReadPointer() { readBit = 0; }
    void IgnoreBits(uint32_t bitCount);  // skips unread bits; past the end the position stops at the end
    void IgnoreBytes(uint32_t byteCount) { IgnoreBits(byteCount * 8); }
    void SetReadOffset(uint32_t bit) { readBit = bit > usedBits ? usedBits : bit; }

    uint32_t GetNumberOfBitsUsed() const { return usedBits; }
    uint32_t GetNumberOfBytesUsed() const { return (usedBits + 7) / 8; }
    uint32_t GetReadOffset() const { return readBit; }
    uint32_t GetNumberOfUnreadBits() const { return usedBits - readBit; }
    const uint8_t* GetData() const { return bytes.data(); }
    uint8_t* GetData() { return bytes.data(); }

    // Raw bits. With rightAligned the source is a little-endian value whose low bitCount bits are sent: whole bytes
    // from the least significant upward as 8 bits each, a final partial byte as its low (bitCount % 8) bits, most
    // significant of them first. Without it the bits are taken from the top of each source byte, in order.
    void WriteBits(const uint8_t* source, uint32_t bitCount, bool rightAligned = true);
    bool ReadBits(uint8_t* destination, uint32_t bitCount, bool rightAligned = true);

    // Whole bytes at the current bit position (no alignment).
    void Write(const uint8_t* source, uint32_t byteCount) { WriteBits(source, byteCount * 8, true); }
    bool Read(uint8_t* destination, uint32_t byteCount) { return ReadBits(destination, byteCount * 8, true); }

    // Bytes after padding (write) or skipping (read) to the next byte boundary.
    void WriteAlignedBytes(const uint8_t* source, uint32_t byteCount);
    bool ReadAlignedBytes(uint8_t* destination, uint32_t byteCount);
    void AlignWriteToByteBoundary();
    void AlignReadToByteBoundary();

    void Write0() { WriteBit(false); }
    void Write1() { WriteBit(true); }
    void WriteBit(bool bit);
    bool ReadBit(bool& outBit);

    void Write(bool value) { WriteBit(value); }
    void Write(uint8_t value) { WriteBits(&value, 8); }
    void Write(int8_t value) { Write(static_cast<uint8_t>(value)); }
    void Write(uint16_t value) { WriteBigEndian(value, 2); }
    void Write(int16_t value) { WriteBigEndian(static_cast<uint16_t>(value), 2); }
    void Write(uint32_t value) { WriteBigEndian(value, 4); }
    void Write(int32_t value) { WriteBigEndian(static_cast<uint32_t>(value), 4); }
    void Write(uint64_t value) { WriteBigEndian(value, 8); }
    void Write(int64_t value) { WriteBigEndian(static_cast<uint64_t>(value), 8); }
    void Write(float value);
    void Write(double value);
    // The IPv4 word bit-inverted (its four bytes in network order), then the port as 16 bits.
    void Write(const SystemAddress& address);
    // Appends the unread bits of another stream.
    void Write(const BitStream& other);

    bool Read(bool& value) { return ReadBit(value); }
    bool Read(uint8_t& value) { return ReadBits(&value, 8); }
    bool Read(int8_t& value);
    bool Read(uint16_t& value);
    bool Read(int16_t& value);
    bool Read(uint32_t& value);
    bool Read(int32_t& value);
    bool Read(uint64_t& value);
    bool Read(int64_t& value);
    bool Read(float& value);
    bool Read(double& value);
    bool Read(SystemAddress& address);

private:
    void WriteBigEndian(uint64_t value, int byteCount);
    bool ReadBigEndian(uint64_t& value, int byteCount);
    void Reserve(uint32_t extraBits);

    std::vector<uint8_t> bytes;  // always at least (usedBits + 7) / 8 long; unused tail bits are 0
    uint32_t usedBits = 0;
    uint32_t readBit = 0;
};

// Strings in remote-call arguments and table-database messages. Our own form: a 16-bit character count, then the
// characters as bytes. Only language 0 exists. maxCharacters counts the terminator, so at most maxCharacters - 1
// characters travel; a longer text is cut.
class StringCompressor {
public:
    static StringCompressor* Instance();
    void EncodeString(const std::string& text, uint32_t maxCharacters, BitStream& output, int languageId = 0);
    // False (and an empty text) when the stream is short, the count exceeds maxCharacters - 1 or the language is
    // unknown.
    bool DecodeString(std::string& outText, uint32_t maxCharacters, BitStream& input, int languageId = 0);
};

}  // namespace tavix::net
