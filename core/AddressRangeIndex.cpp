// AddressRangeIndex: finds which of a set of disjoint address ranges holds an address, by bisection.
#include "core/AddressRangeIndex.h"

#include "core/LowLevelAllocator.h"

#include <cstring>

namespace
{
// Keeps address ranges in one sorted array that doubles when full, starting from this capacity.
// Insert, Remove and Find all locate their place with UpperBound, and the entry just before that
// position is the only one that can match, which holds only while ranges stay disjoint.
constexpr size_t kAddressRangeIndexFirstCapacity = 16;
}

AddressRangeIndex::~AddressRangeIndex()
{
    LowLevelAllocator::Free(m_Entries);
}

size_t AddressRangeIndex::UpperBound(uintptr_t address) const
{
    size_t low = 0;
    size_t high = m_Count;
    while (low < high)
    {
        // Everything before low starts at or below address, everything from high on starts above
        // it. With starts 100, 200, 300 and address 200, low goes to 2, then high to 2, giving 2.
        const size_t middle = low + (high - low) / 2;
        if (m_Entries[middle].start <= address)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool AddressRangeIndex::Insert(const void* start, size_t sizeBytes, void* value)
{
    if (m_Count == m_Capacity)
    {
        const size_t grownCapacity = m_Capacity == 0 ? kAddressRangeIndexFirstCapacity : m_Capacity * 2;
        void* grown = LowLevelAllocator::Realloc(m_Entries, grownCapacity * sizeof(Entry));
        if (grown == nullptr)
            return false;
        // The members change only after the growth succeeded, so a failure leaves the old array in
        // use.
        m_Entries = static_cast<Entry*>(grown);
        m_Capacity = grownCapacity;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(start);
    const size_t position = UpperBound(address);
    // The regions overlap, hence memmove; at the end of the array it moves zero bytes.
    memmove(m_Entries + position + 1, m_Entries + position, (m_Count - position) * sizeof(Entry));
    m_Entries[position] = Entry{address, address + sizeBytes, value};
    ++m_Count;
    return true;
}

bool AddressRangeIndex::Remove(const void* start)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(start);
    const size_t position = UpperBound(address);
    if (position == 0 || m_Entries[position - 1].start != address)
        return false;
    memmove(m_Entries + position - 1, m_Entries + position, (m_Count - position) * sizeof(Entry));
    --m_Count;
    return true;
}

void* AddressRangeIndex::Find(const void* address) const
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(address);
    const size_t position = UpperBound(value);
    // Position 0 means every range starts above the address. The end is exclusive, so an address
    // in a gap returns null.
    if (position == 0 || value >= m_Entries[position - 1].end)
        return nullptr;
    return m_Entries[position - 1].value;
}
