// BlobWrite: lays a tree of structures out in one relocatable block whose pointers are self-relative offsets.
#include "serialize/BlobWrite.h"

#include <utility>

// Reserves zeroed blocks at the end of a caller's byte buffer and fills in their fields at the
// position of the top block on a stack. WriteOffsetPtr works out where the next block will start
// and asks for one; the templated Transfer then pushes it with the same alignment, writes the
// pointee and pops back to the parent. Places are kept as buffer offsets, since growing the buffer
// may move its bytes.
bool IsTargetPlatform64Bit(int32_t targetPlatform)
{
    return targetPlatform == kBlobDefaultTarget || targetPlatform == 19 || targetPlatform == 22 ||
           targetPlatform == 24 || targetPlatform == 25;
}

BlobWriter::BlobWriter(LabeledArray<uint8_t>& buffer, uint32_t options, int32_t targetPlatform)
    : m_Options(options),
      m_Buffer(buffer),
      m_TargetPlatform(targetPlatform),
      m_WideOffsets(IsTargetPlatform64Bit(targetPlatform)),
      m_SwapEndianness((options & kBlobWriteSwapEndianness) != 0)
{
}

void BlobWriter::GrowBuffer(size_t sizeBytes)
{
    if (sizeBytes <= m_Buffer.Size())
        return;
    if (m_Buffer.Capacity() < sizeBytes)
        m_Buffer.Reserve(m_Buffer.Capacity() * 2 > sizeBytes ? m_Buffer.Capacity() * 2 : sizeBytes);
    while (m_Buffer.Size() < sizeBytes)
    {
        uint8_t* slot = m_Buffer.AppendSlot();
        if (slot == nullptr)
            return;   // the memory manager has reported it
        *slot = 0;
    }
}

void BlobWriter::PushBlock(size_t sizeBytes, const void* source, size_t alignment)
{
    // With 20 bytes in the buffer and alignment 16, start is 32. WriteOffsetPtr repeats this
    // formula, so both must change together.
    const size_t start = (m_Buffer.Size() + alignment - 1) & ~(alignment - 1);
    m_BlockStack.push_back({start, 0, source, sizeBytes});
    GrowBuffer(start + sizeBytes);
    m_NeedsBlock = false;
}

void BlobWriter::AlignPosition(size_t mask)
{
    BlobBlock& block = m_BlockStack.back();
    // Aligns the buffer offset, not the position alone: start 16, position 5 and mask 7 give
    // offset 21, so 3 is added.
    block.position += (0 - (block.start + block.position)) & mask;
}

size_t BlobWriter::OffsetFieldBytes() const
{
    return (m_WideOffsets ? 8 : 4) + (UsesDefaultTarget() ? 8 : 0);
}

void BlobWriter::WriteOffsetValue(size_t bufferOffset, int64_t value)
{
    uint8_t bytes[8];
    size_t width = 8;
    if (m_WideOffsets)
        memcpy(bytes, &value, 8);
    else
    {
        const int32_t low = static_cast<int32_t>(value);
        memcpy(bytes, &low, 4);
        width = 4;
    }
    if (m_SwapEndianness)
        for (size_t i = 0; i < width / 2; ++i)
            std::swap(bytes[i], bytes[width - 1 - i]);
    memcpy(m_Buffer.Data() + bufferOffset, bytes, width);
}

void BlobWriter::WriteOffsetPtr(bool nonNull, BlobOffsetRecord* outRecord, size_t alignment)
{
    m_NeedsBlock = nonNull;
    // Holds only if the pointee is the next block pushed, with this alignment: buffer size 40,
    // alignment 8 and a field at 16 store 24.
    const size_t target = (m_Buffer.Size() + alignment - 1) & ~(alignment - 1);
    BlobBlock& block = m_BlockStack.back();
    const size_t field = block.start + block.position;
    WriteOffsetValue(field, nonNull ? static_cast<int64_t>(target) - static_cast<int64_t>(field) : 0);
    if (outRecord != nullptr)
        *outRecord = nonNull ? BlobOffsetRecord{field, target, m_Buffer.Size()}
                             : BlobOffsetRecord{kBlobNullRecordValue, kBlobNullRecordValue, kBlobNullRecordValue};
    // Also passes the running platform's 8 extra bytes, which GrowBuffer has already zeroed.
    block.position += OffsetFieldBytes();
}
