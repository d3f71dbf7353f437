// PackedBitVector: packing and unpacking of the bit streams.
#include "render/PackedBitVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/Quaternion.h"

namespace
{
constexpr uint32_t kMaxBitSize = 32;
constexpr int32_t kQuaternionBits = 32;

// Rounds up to whole bytes: 3 items of 11 bits are 33 bits, so 5 bytes. The product is taken in 64
// bits because 32 bits times a large item count does not fit in 32.
size_t StreamBytes(uint64_t bitSize, uint64_t itemCount)
{
    return static_cast<size_t>((bitSize * itemCount + 7) / 8);
}

// Width 32 needs its own case, since shifting a 32-bit value by 32 is undefined.
uint32_t BitMask(uint32_t bitSize)
{
    return bitSize >= 32 ? 0xFFFFFFFFu : (1u << bitSize) - 1u;
}

// Appends to and reads from the stream; the caller sized the bytes for every item.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* bytes) : bytes(bytes) {}
    // Splits the value at byte borders, low bits first. Writing 22 (binary 10110) in 5 bits at
    // position 6 puts its low bits 10 into the top of byte 0, then 101 into the bottom of byte 1.
    // Bits are only ORed in, so the bytes must start as zero. Width 0 writes nothing.
    void Write(uint32_t value, uint32_t bitSize)
    {
        for (uint32_t written = 0; written < bitSize;)
        {
            const uint32_t bitInByte = static_cast<uint32_t>(position % 8);
            const uint32_t take = std::min(8 - bitInByte, bitSize - written);
            const uint32_t part = (value >> written) & ((1u << take) - 1u);
            bytes[position / 8] = static_cast<uint8_t>(bytes[position / 8] | (part << bitInByte));
            written += take;
            position += take;
        }
    }

private:
    uint8_t* bytes;
    uint64_t position = 0;
};

// The counterpart of BitWriter, able to start at any bit. It does not know how long the stream is,
// so the stored size has to be checked beforehand. Reading 0 bits returns 0 without touching the
// bytes.
class BitReader
{
public:
    BitReader(const uint8_t* bytes, uint64_t startBit) : bytes(bytes), position(startBit) {}
    uint32_t Read(uint32_t bitSize)
    {
        uint32_t value = 0;
        for (uint32_t read = 0; read < bitSize;)
        {
            const uint32_t bitInByte = static_cast<uint32_t>(position % 8);
            const uint32_t take = std::min(8 - bitInByte, bitSize - read);
            const uint32_t part = (static_cast<uint32_t>(bytes[position / 8]) >> bitInByte) & ((1u << take) - 1u);
            value |= part << read;
            read += take;
            position += take;
        }
        return value;
    }

private:
    const uint8_t* bytes;
    uint64_t position;
};

// 0 needs 0 bits, 5 needs 3 and 255 needs 8. The test for 32 comes first so that the shift stays
// below the type's width.
uint32_t BitsNeeded(uint32_t largest)
{
    uint32_t bits = 0;
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    return bits;
}

// Two passes: the largest value sets the width, then every value is written with it. For 3, 9, 4
// the width is 4 and the 12 bits fill two bytes, 0x93 and 0x04. If all values are 0, the width is
// 0 and only the item count is kept.
template <class T>
void PackIntegers(PackedIntVector& vector, const T* values, size_t count)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max<uint32_t>(largest, values[i]);
    const uint32_t bitSize = BitsNeeded(largest);
    vector.m_NumItems = static_cast<uint32_t>(count);
    vector.m_BitSize = static_cast<uint8_t>(bitSize);
    vector.m_Data.assign(StreamBytes(bitSize, count), 0);
    BitWriter writer(vector.m_Data.data());
    for (size_t i = 0; i < count; ++i)
        writer.Write(values[i], bitSize);
}

// The destination must have room for m_NumItems values. Values wider than T lose their high bits
// in the cast.
template <class T>
void UnpackIntegers(const PackedIntVector& vector, T* destination)
{
    const uint32_t bitSize = std::min<uint32_t>(vector.m_BitSize, kMaxBitSize);
    BitReader reader(vector.m_Data.data(), 0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        destination[i] = static_cast<T>(reader.Read(bitSize) & BitMask(bitSize));
}
} // namespace

namespace PackedBitVector
{
// Finds the smallest and largest value, then maps that span onto the integers 0 to 2^bits - 1.
// Fractions are cut off, not rounded: with start -1, range 2 and 8 bits, 0 becomes 127.5, is
// stored as 127 and unpacks to about -0.004.
void PackFloats(PackedFloatVector& vector, const float* source, uint32_t itemsPerChunk, uint32_t chunkStrideBytes,
                uint32_t chunkCount, int32_t bitSize, bool adjustBitSize)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(source);
    const auto valueAt = [&](uint32_t chunk, uint32_t item) {
        float value;
        // Copied bytewise because the stride is in bytes and need not keep the floats aligned.
        memcpy(&value, bytes + static_cast<size_t>(chunk) * chunkStrideBytes + item * sizeof(float), sizeof(value));
        return value;
    };
    float smallest = std::numeric_limits<float>::infinity();
    float largest = -std::numeric_limits<float>::infinity();
    for (uint32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (uint32_t item = 0; item < itemsPerChunk; ++item)
        {
            const float value = valueAt(chunk, item);
            // With the running value as first argument, a NaN fails the comparison and leaves both
            // bounds as they were.
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
        }
    const uint32_t itemCount = chunkCount * itemsPerChunk;
    // Drops the old contents first, so empty input leaves an empty vector and not stale items.
    vector = PackedFloatVector();
    if (itemCount == 0)
        return;
    vector.m_Range = largest - smallest;
    vector.m_Start = smallest;
    vector.m_NumItems = itemCount;
    int64_t bits = bitSize;
    // Keeps the step size about the same whatever the range: asking for 10 bits gives 12 for a
    // range of 4 and 8 for a range of 0.25. A zero range has no logarithm and keeps the requested
    // size.
    if (adjustBitSize && vector.m_Range != 0.0f && std::isfinite(vector.m_Range))
        bits += static_cast<int64_t>(std::ceil(std::log2(static_cast<double>(vector.m_Range))));
    // A range far below 1 would take the size below zero.
    bits = std::clamp<int64_t>(bits, 0, kMaxBitSize);
    vector.m_BitSize = static_cast<uint8_t>(bits);
    vector.m_Data.assign(StreamBytes(vector.m_BitSize, itemCount), 0);

    // When all values are equal the scale is 0, so each item is stored as 0 and unpacks to the
    // start.
    const float scale = vector.m_Range != 0.0f ? 1.0f / vector.m_Range : 0.0f;
    const uint32_t maxQuantum = BitMask(vector.m_BitSize);
    const float maxQuantumFloat = static_cast<float>(maxQuantum);
    BitWriter writer(vector.m_Data.data());
    for (uint32_t chunk = 0; chunk < chunkCount; ++chunk)
        for (uint32_t item = 0; item < itemsPerChunk; ++item)
        {
            float x = (valueAt(chunk, item) - vector.m_Start) * scale;
            // A NaN has no place in the range and is stored as 0, which reads back as the start.
            // The clamp catches rounding just outside 0 to 1.
            x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
            const float scaled = x * maxQuantumFloat;
            // 2^32 - 1 rounds up to 2^32 as a float: the top value is taken as it is.
            const uint32_t quantum = scaled >= maxQuantumFloat ? maxQuantum : static_cast<uint32_t>(scaled);
            writer.Write(quantum, vector.m_BitSize);
        }
}

void UnpackFloats(const PackedFloatVector& vector, float* destination, uint32_t itemsPerChunk,
                  uint32_t chunkStrideBytes, uint32_t firstItem, int32_t chunkCount)
{
    const uint32_t bitSize = std::min<uint32_t>(vector.m_BitSize, kMaxBitSize);
    // With 10 items, firstItem 1 and 3 items per chunk, -1 gives 9 / 3 = 3 chunks. The min keeps
    // the unsigned subtraction from wrapping when firstItem lies past the end. A chunk count given
    // by the caller is used as it is.
    const uint32_t chunks = chunkCount < 0 ? (itemsPerChunk != 0 ? (vector.m_NumItems - std::min(firstItem, vector.m_NumItems)) / itemsPerChunk : 0)
                                           : static_cast<uint32_t>(chunkCount);
    const float maxQuantum = static_cast<float>(BitMask(bitSize));
    // For a zero range this is infinite when there are bits, so every quotient is 0 and the start
    // comes out. With zero bits it would be 0 / 0, hence the separate case in the loop.
    const float divisor = (1.0f / vector.m_Range) * maxQuantum;
    BitReader reader(vector.m_Data.data(), static_cast<uint64_t>(firstItem) * bitSize);
    auto* bytes = reinterpret_cast<uint8_t*>(destination);
    for (uint32_t chunk = 0; chunk < chunks; ++chunk)
        for (uint32_t item = 0; item < itemsPerChunk; ++item)
        {
            const uint32_t quantum = reader.Read(bitSize);
            // Zero bits hold nothing but the start.
            const float value = bitSize == 0 ? vector.m_Start : static_cast<float>(quantum) / divisor + vector.m_Start;
            memcpy(bytes + static_cast<size_t>(chunk) * chunkStrideBytes + item * sizeof(float), &value,
                   sizeof(value));
        }
}

void PackInts(PackedIntVector& vector, const uint32_t* values, size_t count)
{
    PackIntegers(vector, values, count);
}

void PackShorts(PackedIntVector& vector, const uint16_t* values, size_t count)
{
    PackIntegers(vector, values, count);
}

void UnpackInts(const PackedIntVector& vector, uint32_t* destination)
{
    UnpackIntegers(vector, destination);
}

void UnpackShorts(const PackedIntVector& vector, uint16_t* destination)
{
    UnpackIntegers(vector, destination);
}

// m_BitSize stays 0 because the layout is fixed: 3 + 9 + 10 + 10 bits fill exactly 4 bytes per
// quaternion. The largest component is left out, as the unit length gives it back.
void PackQuaternions(PackedIntVector& vector, const Quaternionf* quaternions, size_t count)
{
    vector = PackedIntVector();
    vector.m_NumItems = static_cast<uint32_t>(count);
    vector.m_Data.assign(count * 4, 0);
    BitWriter writer(vector.m_Data.data());
    for (size_t q = 0; q < count; ++q)
    {
        const Quaternionf& quaternion = quaternions[q];
        int32_t largest = 0;
        for (int32_t c = 1; c < 4; ++c)
            if (std::fabs(quaternion[c]) > std::fabs(quaternion[largest]))
                largest = c;
        // For (0, 0, 0, -1) the largest index is 3 and the sign adds 4, so the header is 7. On
        // equal magnitudes the lower index wins.
        writer.Write(static_cast<uint32_t>(largest) | (quaternion[largest] < 0.0f ? 4u : 0u), 3);
        for (int32_t c = 0; c < 4; ++c)
        {
            if (c == largest)
                continue;
            // The component after the largest, wrapping from 3 to 0, gets 9 bits. The widths are
            // not stored, so UnpackQuaternions must use the same rule and the same component
            // order.
            const uint32_t bits = c == (largest + 1) % 4 ? 9 : 10;
            const float maxQuantum = static_cast<float>(BitMask(bits));
            float x = (quaternion[c] + 1.0f) * 0.5f;
            x = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
            writer.Write(static_cast<uint32_t>(x * maxQuantum), bits);
        }
    }
}

void UnpackQuaternions(const PackedIntVector& vector, Quaternionf* destination)
{
    BitReader reader(vector.m_Data.data(), 0);
    for (uint32_t q = 0; q < vector.m_NumItems; ++q)
    {
        const uint32_t header = reader.Read(3);
        const int32_t largest = static_cast<int32_t>(header & 3u);
        Quaternionf quaternion;
        double sumOfSquares = 0.0;
        for (int32_t c = 0; c < 4; ++c)
        {
            if (c == largest)
                continue;
            const uint32_t bits = c == (largest + 1) % 4 ? 9 : 10;
            // Maps 0 to -1 and the top value to 1. A component of 0 was stored as 255 of 511 and
            // comes back as about -0.002.
            const double value = reader.Read(bits) / (static_cast<double>(BitMask(bits)) * 0.5) - 1.0;
            quaternion[c] = static_cast<float>(value);
            sumOfSquares += value * value;
        }
        // Stored components need not come from a unit quaternion: no root of a negative.
        const double rest = std::sqrt(std::max(0.0, 1.0 - sumOfSquares));
        quaternion[largest] = static_cast<float>((header & 4u) != 0 ? -rest : rest);
        destination[q] = quaternion;
    }
}

// Rejects widths above 32, which the unpackers would clamp and so read at another width than
// stored. Surplus bytes are accepted.
bool HoldsItems(const PackedFloatVector& vector)
{
    return vector.m_BitSize <= kMaxBitSize && vector.m_Data.size() >= StreamBytes(vector.m_BitSize, vector.m_NumItems);
}

bool HoldsItems(const PackedIntVector& vector)
{
    return vector.m_BitSize <= kMaxBitSize && vector.m_Data.size() >= StreamBytes(vector.m_BitSize, vector.m_NumItems);
}

// HoldsItems cannot stand in here: PackQuaternions leaves the bit size at 0, for which it would
// require no bytes at all.
bool HoldsQuaternions(const PackedIntVector& vector)
{
    return vector.m_Data.size() >= StreamBytes(kQuaternionBits, vector.m_NumItems);
}
} // namespace PackedBitVector
