// LabeledArray: the engine's growable array of plain elements, its storage taken under a memory label.
#pragma once

#include "core/MemoryManager.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
class LabeledArray
{
    // Elements move with memcpy and realloc.
    static_assert(std::is_trivially_copyable_v<T>, "LabeledArray holds plain elements");

public:
    explicit LabeledArray(int32_t label = kMemDynamicArray) : m_Label(label) {}
    ~LabeledArray() { FreeStorage(); }
    LabeledArray(const LabeledArray&) = delete;
    LabeledArray& operator=(const LabeledArray&) = delete;

    // A new uninitialised last element; capacity doubles (1 from empty) when full. Null when memory ran out.
    T* AppendSlot()
    {
        if (m_Size + 1 > Capacity())
        {
            Reserve(Capacity() != 0 ? Capacity() * 2 : 1);
            if (m_Size + 1 > Capacity())
                return nullptr;
        }
        return &m_Data[m_Size++];
    }

    bool PushBack(const T& value)
    {
        T* slot = AppendSlot();
        if (slot == nullptr)
            return false;
        *slot = value;
        return true;
    }

    void Reserve(uint64_t count)
    {
        if (Capacity() >= count)
            return;
        // A first block is a plain allocation, which takes the allocators' quick path (a reallocation does not).
        if (!OwnsStorage() || m_Data == nullptr)
        {
            T* owned = static_cast<T*>(
                AllocWithLabel(count * sizeof(T), alignof(T), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
            if (owned == nullptr)
                return;
            if (m_Size != 0)
                memcpy(static_cast<void*>(owned), m_Data, m_Size * sizeof(T));
            m_Data = owned;
        }
        else
        {
            T* grown = static_cast<T*>(
                ReallocWithLabel(m_Data, count * sizeof(T), alignof(T), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
            if (grown == nullptr)
                return;
            m_Data = grown;
        }
        m_Capacity = count;
    }

    // Inserts [first, last) before position; takes at least the room it needs. The range must not
    // point into this array.
    T* InsertRange(uint64_t position, const T* first, const T* last)
    {
        const uint64_t count = static_cast<uint64_t>(last - first);
        const uint64_t newSize = m_Size + count;
        if (Capacity() < newSize)
        {
            Reserve(Capacity() * 2 > newSize ? Capacity() * 2 : newSize);
            if (Capacity() < newSize)
                return nullptr;
        }
        if (position < m_Size)
            memmove(static_cast<void*>(m_Data + position + count), m_Data + position, (m_Size - position) * sizeof(T));
        if (count != 0)
            memcpy(static_cast<void*>(m_Data + position), first, count * sizeof(T));
        m_Size = newSize;
        return m_Data + position;
    }

    // External memory is left alone.
    void FreeStorage()
    {
        if (OwnsStorage() && m_Data != nullptr)
            FreeWithLabel(m_Data, m_Label);
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    // Wraps memory the array does not own; the first growth copies it into owned storage.
    void AssignExternal(T* memory, uint64_t count)
    {
        FreeStorage();
        m_Data = memory;
        m_Size = count;
        m_Capacity = count | kNotOwnedBit;
    }

    // count new uninitialised last elements, for the caller to fill in one pass; the storage grows to fit them
    // exactly when short. Null (nothing added) when memory ran out.
    T* AppendSlots(uint64_t count)
    {
        if (Capacity() - m_Size < count)
        {
            Reserve(m_Size + count);
            if (Capacity() - m_Size < count)
                return nullptr;
        }
        T* slots = m_Data + m_Size;
        m_Size += count;
        return slots;
    }

    void ResizeDown(uint64_t size)
    {
        if (size < m_Size)
            m_Size = size;
    }

    uint64_t Size() const { return m_Size; }
    bool Empty() const { return m_Size == 0; }
    uint64_t Capacity() const { return m_Capacity & ~kNotOwnedBit; }
    bool OwnsStorage() const { return (m_Capacity & kNotOwnedBit) == 0; }
    int32_t GetLabel() const { return m_Label; }
    T* Data() { return m_Data; }
    const T* Data() const { return m_Data; }
    T& operator[](uint64_t index) { return m_Data[index]; }
    const T& operator[](uint64_t index) const { return m_Data[index]; }
    T& Back() { return m_Data[m_Size - 1]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }

private:
    static constexpr uint64_t kNotOwnedBit = 1ull << 63;

    T* m_Data = nullptr;
    int32_t m_Label;
    uint64_t m_Size = 0;        // elements in use
    uint64_t m_Capacity = 0;    // elements the storage holds; top bit set: storage not owned
};
