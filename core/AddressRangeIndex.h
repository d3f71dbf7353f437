// AddressRangeIndex: finds which of a set of disjoint address ranges holds an address, by bisection.
#pragma once

#include <cstddef>
#include <cstdint>

// Ranges are kept sorted by start in one array from the system block source, so a lookup costs a bisection
// instead of a walk over every range, and the index itself never allocates through the memory manager it
// serves. Inserting and removing move the entries after the position; both are rare (a pool or a large block
// coming or going). The caller keeps the ranges disjoint and serialises access.
class AddressRangeIndex
{
public:
    AddressRangeIndex() = default;
    ~AddressRangeIndex();
    AddressRangeIndex(const AddressRangeIndex&) = delete;
    AddressRangeIndex& operator=(const AddressRangeIndex&) = delete;

    // [start, start + sizeBytes) maps to value. False when the array could not grow; nothing changes then.
    bool Insert(const void* start, size_t sizeBytes, void* value);
    // Removes the range that begins exactly at start; false when there is none.
    bool Remove(const void* start);
    // The value of the range holding address, or null.
    void* Find(const void* address) const;
    size_t GetCount() const { return m_Count; }

private:
    struct Entry
    {
        uintptr_t start;
        uintptr_t end; // one past the last byte
        void* value;
    };

    // Index of the first entry whose start is above address.
    size_t UpperBound(uintptr_t address) const;

    Entry* m_Entries = nullptr; // sorted by start
    size_t m_Count = 0;
    size_t m_Capacity = 0;
};
