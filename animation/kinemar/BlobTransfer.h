// BlobTransfer: the stored forms of the pieces of Kinemar constant blobs: fixed arrays, arrays reached through
// offset pointers, and offset-pointer targets, all placed in the pass's chained allocator when read.
//
// Every visitor kind takes these: the type-tree builder sees "staticvector", "vector" and "OffsetPtr" nodes, the
// writer the counts and elements, the reader checks every count against the bytes left before it sizes anything,
// and the remapping pass has nothing to visit (the blobs hold no object references).
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "animation/kinemar/ChainedAllocator.h"
#include "animation/kinemar/OffsetPtr.h"
#include "serialize/MinStoredBytes.h"
#include "serialize/SerializeTraits.h"

namespace kinemar
{
// A value whose transfer needs the pass's allocator, under its own type name.
template <class T>
struct WithAllocator
{
    T& value;
    memory::ChainedAllocator& allocator;

    static const char* GetTypeString() { return T::GetTypeString(); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        value.Transfer(transfer, allocator);
    }
};

namespace detail
{
// The node of a stored array over a container or a view of blob memory.
template <class Container, bool kFixed>
struct ArrayNode
{
    Container& elements;

    static const char* GetTypeString() { return kFixed ? "staticvector" : "vector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(elements);
    }
};

template <bool kFixed, class T, class TransferFunction>
void TransferArrayShape(TransferFunction& transfer, T* elements, uint32_t count, const char* name)
{
    if constexpr (TransferFunction::kIsBuildingTypeTree)
    {
        std::vector<T> none;
        ArrayNode<std::vector<T>, kFixed> node{none};
        transfer.Transfer(node, name);
    }
    else
    {
        // An empty array still hands the writer a real address.
        T placeholder{};
        std::span<T> view(elements != nullptr ? elements : &placeholder, count);
        ArrayNode<std::span<T>, kFixed> node{view};
        transfer.Transfer(node, name);
    }
}

// The stored count, or false (count 0, the reader failed) when the bytes left cannot hold that many elements.
// Readers of a binary stream (the others, such as descriptions, read whole containers by name).
template <class TransferFunction>
constexpr bool kReadsStream = requires(TransferFunction& transfer) { transfer.GetStream(); };

// A description's array, read whole into a container.
template <bool kFixed, class T, class TransferFunction>
std::vector<T> ReadDescribedArray(TransferFunction& transfer, const char* name)
{
    std::vector<T> elements;
    ArrayNode<std::vector<T>, kFixed> node{elements};
    transfer.Transfer(node, name);
    return elements;
}

template <class T, class Reader>
bool ReadBoundedCount(Reader& transfer, uint32_t& outCount)
{
    outCount = 0;
    transfer.Transfer(outCount, "size");
    if (transfer.GetStream().CheckCount(outCount, MinStoredBytes<T>()))
        return true;
    outCount = 0;
    return false;
}

template <class T, class Reader>
void ReadElements(Reader& transfer, T* elements, uint32_t count)
{
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
        transfer.ReadRawBytes(elements, sizeof(T) * count);
    else
        for (uint32_t i = 0; i < count; ++i)
            transfer.Transfer(elements[i], "data");
}
} // namespace detail

// A fixed-capacity array: stored as its capacity and every entry. A stored count below the capacity fills the
// first entries and keeps the rest; entries past the capacity are read and dropped, so the stream stays in step.
template <class T, size_t N, class TransferFunction>
void TransferFixedArray(TransferFunction& transfer, T (&array)[N], const char* name)
{
    if constexpr (TransferFunction::kIsReading && !detail::kReadsStream<TransferFunction>)
    {
        const std::vector<T> described = detail::ReadDescribedArray<true, T>(transfer, name);
        for (size_t i = 0; i < described.size() && i < N; ++i)
            array[i] = described[i];
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        uint32_t count = 0;
        if (!detail::ReadBoundedCount<T>(transfer, count))
            return;
        const uint32_t kept = count < N ? count : static_cast<uint32_t>(N);
        detail::ReadElements(transfer, array, kept);
        for (uint32_t i = kept; i < count; ++i)
        {
            T surplus{};
            transfer.Transfer(surplus, "data");
        }
    }
    else if constexpr (TransferFunction::kIsWriting || TransferFunction::kIsBuildingTypeTree)
        detail::TransferArrayShape<true>(transfer, array, static_cast<uint32_t>(N), name);
}

// An array in blob memory: a count and an offset pointer to that many elements. Read elements are placed in the
// allocator (alignment 4) with their defaults first; a count of 0 leaves no target.
template <class T, class TransferFunction>
void TransferOffsetArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data,
                         memory::ChainedAllocator& allocator, const char* name)
{
    static_assert(alignof(T) <= 4, "blob arrays are placed with alignment 4");
    if constexpr (TransferFunction::kIsReading && !detail::kReadsStream<TransferFunction>)
    {
        count = 0;
        data.Set(nullptr);
        const std::vector<T> described = detail::ReadDescribedArray<false, T>(transfer, name);
        void* memory = described.empty() ? nullptr : allocator.Allocate(sizeof(T) * described.size(), 4);
        if (memory == nullptr)
            return;
        T* elements = new (memory) T[described.size()]();
        std::copy(described.begin(), described.end(), elements);
        data.Set(elements);
        count = static_cast<uint32_t>(described.size());
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        count = 0;
        data.Set(nullptr);
        uint32_t stored = 0;
        if (!detail::ReadBoundedCount<T>(transfer, stored) || stored == 0)
            return;
        void* memory = allocator.Allocate(sizeof(T) * stored, 4);
        if (memory == nullptr)
        {
            // Out of memory: the elements are still read past.
            for (uint32_t i = 0; i < stored; ++i)
            {
                T surplus{};
                transfer.Transfer(surplus, "data");
            }
            return;
        }
        T* elements = new (memory) T[stored]();
        data.Set(elements);
        count = stored;
        detail::ReadElements(transfer, elements, stored);
    }
    else if constexpr (TransferFunction::kIsWriting || TransferFunction::kIsBuildingTypeTree)
        detail::TransferArrayShape<false>(transfer, data.Get(), count, name);
}

// The target of an offset pointer, stored as its fields under an "OffsetPtr" node with one child "data". A missing
// target is first placed in the allocator (alignment 8) with its defaults, so reading and writing always see one.
template <class T>
struct OffsetPtrField
{
    OffsetPtr<T>& pointer;
    memory::ChainedAllocator& allocator;

    static const char* GetTypeString() { return "OffsetPtr"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (TransferFunction::kIsBuildingTypeTree)
        {
            T shape{};
            WithAllocator<T> data{shape, allocator};
            transfer.Transfer(data, "data");
        }
        else if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
        {
            if (pointer.IsNull())
            {
                void* memory = allocator.Allocate(sizeof(T), 8);
                if (memory == nullptr)
                    return;
                pointer.Set(new (memory) T());
            }
            WithAllocator<T> data{*pointer.Get(), allocator};
            transfer.Transfer(data, "data");
        }
    }
};

template <class T, class TransferFunction>
void TransferOffsetPtr(TransferFunction& transfer, OffsetPtr<T>& pointer, memory::ChainedAllocator& allocator,
                       const char* name)
{
    OffsetPtrField<T> field{pointer, allocator};
    transfer.Transfer(field, name);
}
} // namespace kinemar
