// BlobWrite: lays a tree of structures out in one relocatable block whose pointers are self-relative offsets.
//
// A structure written into a blob lists its fields in a Transfer operation, as stored classes do:
//     struct Clip
//     {
//         int32_t count = 0;
//         OffsetPtr<Curve> curve;
//         template <class TransferFunction>
//         void Transfer(TransferFunction& transfer) { TRANSFER(count); TRANSFER(curve); }
//     };
// Fields are arithmetic values, fixed-size arrays of fields, nested structures and offset pointers; a
// structure's size and alignment for a target come from the same field list (BlobLayoutOf).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/LabeledArray.h"
#include "core/MemoryManager.h"

// Writer option: every value and offset is stored byte-swapped.
constexpr uint32_t kBlobWriteSwapEndianness = 0x200;
// The running platform as a target.
constexpr int32_t kBlobDefaultTarget = -2;

// True for the targets whose pointers take 8 bytes (the running platform among them).
bool IsTargetPlatform64Bit(int32_t targetPlatform);

// A pointer stored as the distance from the field's own address to the pointee; offset 0 is null, so the block
// stays valid wherever it is copied. The running platform's form carries 8 more bytes that stay zero.
template <class T>
class OffsetPtr
{
public:
    using ValueType = T;

    bool IsNull() const { return m_Offset == 0; }
    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(this)) + m_Offset);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    // The target must stay at the same distance from this field (one allocation holds both), or be null.
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : reinterpret_cast<uint8_t*>(target) - reinterpret_cast<uint8_t*>(this);
    }

private:
    int64_t m_Offset = 0;
    uint64_t m_Unused = 0;   // always zero
};
static_assert(sizeof(OffsetPtr<int32_t>) == 16);

template <class T>
struct IsOffsetPtr : std::false_type
{
};
template <class T>
struct IsOffsetPtr<OffsetPtr<T>> : std::true_type
{
};

// Bytes and alignment (a power of two) of one field or structure on a target.
struct BlobLayout
{
    size_t sizeBytes = 0;
    size_t alignment = 1;
};

// The layout of a value of type T on the target.
template <class T>
BlobLayout BlobLayoutOf(int32_t targetPlatform);

// Walks a structure's fields in order to find its size and alignment on a target.
class BlobSizer
{
public:
    explicit BlobSizer(int32_t targetPlatform) : m_TargetPlatform(targetPlatform) {}

    template <class T>
    void Transfer(T&, const char* = nullptr, uint32_t = 0)
    {
        const BlobLayout field = BlobLayoutOf<T>(m_TargetPlatform);
        m_Position = (m_Position + field.alignment - 1) & ~(field.alignment - 1);
        m_Position += field.sizeBytes;
        if (field.alignment > m_Alignment)
            m_Alignment = field.alignment;
    }
    // The size is the end of the last field rounded up to the alignment.
    BlobLayout Finish(size_t declaredAlignment) const
    {
        const size_t alignment = declaredAlignment > m_Alignment ? declaredAlignment : m_Alignment;
        return {(m_Position + alignment - 1) & ~(alignment - 1), alignment};
    }

private:
    int32_t m_TargetPlatform = kBlobDefaultTarget;
    size_t m_Position = 0;
    size_t m_Alignment = 1;
};

template <class T>
BlobLayout BlobLayoutOf(int32_t targetPlatform)
{
    if constexpr (std::is_arithmetic_v<T>)
        return {sizeof(T), sizeof(T)};
    else if constexpr (IsOffsetPtr<T>::value)
    {
        const size_t width = IsTargetPlatform64Bit(targetPlatform) ? 8 : 4;
        return {targetPlatform == kBlobDefaultTarget ? width + 8 : width, width};
    }
    else if constexpr (std::is_array_v<T>)
    {
        const BlobLayout element = BlobLayoutOf<std::remove_extent_t<T>>(targetPlatform);
        return {element.sizeBytes * std::extent_v<T>, element.alignment};
    }
    else
    {
        T sample{};
        BlobSizer sizer(targetPlatform);
        sample.Transfer(sizer);
        return sizer.Finish(alignof(T));
    }
}

// Where a written pointer field lies, where its pointee will start, and how long the buffer was then.
// A null pointer records kBlobNullRecordValue three times.
constexpr uint32_t kBlobNullRecordValue = 0xFFFFF;
struct BlobOffsetRecord
{
    size_t fieldOffset = 0;
    size_t targetOffset = 0;
    size_t bufferSize = 0;
};

class BlobWriter
{
public:
    // The buffer is the caller's; the writer appends to it.
    BlobWriter(LabeledArray<uint8_t>& buffer, uint32_t options, int32_t targetPlatform);

    // Opens a block of size bytes at the end of the buffer, its start aligned (a power of two); the new bytes,
    // the alignment gap included, are zero.
    void PushBlock(size_t sizeBytes, const void* source, size_t alignment);
    void PopBlock() { m_BlockStack.pop_back(); }
    // Moves the top block's position so that its buffer offset becomes a multiple of mask + 1.
    void AlignPosition(size_t mask);
    // Stores a 1, 2, 4 or 8-byte value at the top block's position and moves past it.
    template <class V>
    void WriteValue(V value);
    // Stores an offset at a buffer offset: 8 bytes when offsets are wide, else the low 4.
    void WriteOffsetValue(size_t bufferOffset, int64_t value);
    // Writes an offset pointer field; a non-null pointee is the next structure written, into its own block.
    void WriteOffsetPtr(bool nonNull, BlobOffsetRecord* outRecord, size_t alignment);
    bool UsesDefaultTarget() const { return m_TargetPlatform == kBlobDefaultTarget; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    bool NeedsBlock() const { return m_NeedsBlock; }

    // One field or structure, following the writing protocol: a structure that must open its own block
    // pushes it and pops it after its last field.
    template <class T>
    void Transfer(T& data, const char* = nullptr, uint32_t = 0);

private:
    struct BlobBlock
    {
        size_t start = 0;      // buffer offset of the block
        size_t position = 0;   // bytes written in the block so far
        const void* source = nullptr;
        size_t sizeBytes = 0;  // bytes reserved for it
    };

    template <class T>
    void TransferContents(T& data);
    void GrowBuffer(size_t sizeBytes);
    size_t OffsetFieldBytes() const;

    uint32_t m_Options = 0;
    void* m_Reserved = nullptr;   // set to null; nothing reads it
    LabeledArray<uint8_t>& m_Buffer;
    int32_t m_TargetPlatform = kBlobDefaultTarget;
    bool m_NeedsBlock = true;
    bool m_WideOffsets = true;
    bool m_SwapEndianness = false;
    std::vector<BlobBlock> m_BlockStack;
};

template <class V>
void BlobWriter::WriteValue(V value)
{
    static_assert(std::is_arithmetic_v<V> && (sizeof(V) == 1 || sizeof(V) == 2 || sizeof(V) == 4 || sizeof(V) == 8));
    uint8_t bytes[sizeof(V)];
    memcpy(bytes, &value, sizeof(V));
    if (m_SwapEndianness)
        for (size_t i = 0; i < sizeof(V) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(V) - 1 - i]);
    BlobBlock& block = m_BlockStack.back();
    memcpy(m_Buffer.Data() + block.start + block.position, bytes, sizeof(V));
    block.position += sizeof(V);
}

template <class T>
void BlobWriter::Transfer(T& data, const char*, uint32_t)
{
    const BlobLayout layout = BlobLayoutOf<T>(m_TargetPlatform);
    const bool ownBlock = m_NeedsBlock;
    if (ownBlock)
        PushBlock(layout.sizeBytes, &data, layout.alignment);
    else
        AlignPosition(layout.alignment - 1);
    TransferContents(data);
    if (ownBlock)
        PopBlock();
    else
        AlignPosition(layout.alignment - 1);   // a nested structure's tail padding
}

template <class T>
void BlobWriter::TransferContents(T& data)
{
    if constexpr (std::is_same_v<T, bool>)
        WriteValue<uint8_t>(data ? 1 : 0);
    else if constexpr (std::is_arithmetic_v<T>)
        WriteValue(data);
    else if constexpr (IsOffsetPtr<T>::value)
    {
        using Pointee = typename T::ValueType;
        WriteOffsetPtr(!data.IsNull(), nullptr, BlobLayoutOf<Pointee>(m_TargetPlatform).alignment);
        if (!data.IsNull())
            Transfer(*data.Get());
    }
    else if constexpr (std::is_array_v<T>)
    {
        for (auto& element : data)
            Transfer(element);
    }
    else
        data.Transfer(*this);
}

// The whole tree for the running platform in one allocation of the label with alignment 16; the caller frees
// it with TAVIX_FREE and the same label. Null when memory ran out.
template <class T>
T* CopyBlob(T& root, MemoryLabel label, size_t* outSizeBytes = nullptr)
{
    LabeledArray<uint8_t> buffer(kMemTempAlloc);
    BlobWriter writer(buffer, 0, kBlobDefaultTarget);
    writer.PushBlock(BlobLayoutOf<T>(kBlobDefaultTarget).sizeBytes, &root, 16);
    writer.AlignPosition(15);
    writer.Transfer(root);
    writer.PopBlock();
    void* copy = TAVIX_MALLOC_ALIGNED(label, buffer.Size(), 16);
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, buffer.Data(), buffer.Size());
    if (outSizeBytes != nullptr)
        *outSizeBytes = buffer.Size();
    return static_cast<T*>(copy);
}
