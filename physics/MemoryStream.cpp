// MemoryStream: bounded reads and the growth rule of its buffer.
#include "physics/MemoryStream.h"

#include <cstring>

#include "core/MemoryManager.h"

namespace
{
constexpr uint32_t kGrowthStep = 4096;

// Size 0 gives null, so a stream may have no buffer; the frees therefore test for null.
uint8_t* AllocateStreamBuffer(uint32_t size)
{
    return size == 0 ? nullptr : static_cast<uint8_t*>(AllocWithLabel(size, 16, kMemFile, 0, __FILE__, __LINE__));
}
} // namespace

// Given data, the stream wraps it unowned and fully written, ready to read. Given null, it
// allocates length bytes of its own with nothing written yet.
MemoryStream::MemoryStream(uint8_t* data, uint32_t length) : capacity(length)
{
    if (data != nullptr)
    {
        buffer = data;
        writtenLength = length;
        return;
    }
    buffer = AllocateStreamBuffer(length);
    ownsBuffer = true;
}

MemoryStream::~MemoryStream()
{
    if (ownsBuffer && buffer != nullptr)
        FreeWithLabel(buffer, kMemFile);
}

void MemoryStream::readBuffer(void* destination, uint32_t count)
{
    // Bounded by what was written, so bytes of the buffer never written are never read.
    if (uint64_t(readPosition) + count > writtenLength)
        return;
    if (count != 0)
        std::memcpy(destination, buffer + readPosition, count);
    readPosition += count;
}

template <class T>
T MemoryStream::ReadValue()
{
    // Zeroed first, so a refused read returns 0.
    T value{};
    readBuffer(&value, sizeof(T));
    return value;
}

uint8_t MemoryStream::readByte()
{
    return ReadValue<uint8_t>();
}

uint16_t MemoryStream::readWord()
{
    return ReadValue<uint16_t>();
}

uint32_t MemoryStream::readDword()
{
    return ReadValue<uint32_t>();
}

float MemoryStream::readFloat()
{
    return ReadValue<float>();
}

double MemoryStream::readDouble()
{
    return ReadValue<double>();
}

void MemoryStream::storeBuffer(const void* source, uint32_t count)
{
    // An exact fit grows too: capacity 100 with 96 written and 4 more gives 100 >= 100. Wrapped
    // data starts full, so the first store moves to an own buffer and leaves the caller's bytes
    // unchanged.
    if (uint64_t(writtenLength) + count >= capacity)
    {
        // Storing 10 bytes adds 4096 to the capacity; storing 5000 adds 10000.
        const uint32_t grownBy = count <= kGrowthStep ? kGrowthStep : 2 * count;
        uint8_t* grown = AllocateStreamBuffer(capacity + grownBy);
        // The old bytes must be copied before their buffer is freed below.
        if (writtenLength != 0)
            std::memcpy(grown, buffer, writtenLength);
        // Caller data stays the caller's: only a buffer of the stream's own is freed.
        if (ownsBuffer && buffer != nullptr)
            FreeWithLabel(buffer, kMemFile);
        buffer = grown;
        ownsBuffer = true;
        capacity += grownBy;
    }
    if (count != 0)
        std::memcpy(buffer + writtenLength, source, count);
    writtenLength += count;
}

void MemoryStream::storeByte(uint8_t value)
{
    storeBuffer(&value, sizeof(value));
}

void MemoryStream::storeWord(uint16_t value)
{
    storeBuffer(&value, sizeof(value));
}

// Values go in as raw bytes in the machine's own order, unpadded, so reads must follow the order
// and widths of the stores.
void MemoryStream::storeDword(uint32_t value)
{
    storeBuffer(&value, sizeof(value));
}

void MemoryStream::storeFloat(float value)
{
    storeBuffer(&value, sizeof(value));
}

void MemoryStream::storeDouble(double value)
{
    storeBuffer(&value, sizeof(value));
}
