// OpenHashTable: open-addressing hash table with triangular probing and empty/deleted key markers.
#pragma once

#include "core/MemoryManager.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// The Jenkins 32-bit integer hash of a key's low 32 bits; the hash of the integer-key tables.
inline uint32_t JenkinsIntegerHash(uint32_t k)
{
    k = (k + 0x7ed55d16u) + (k << 12);
    k = (k ^ 0xc761c23cu) ^ (k >> 19);
    k = (k + 0x165667b1u) + (k << 5);
    k = (k + 0xd3a2646cu) ^ (k << 9);
    k = (k + 0xfd7046c5u) + (k << 3);
    k = (k ^ 0xb55a4f09u) ^ (k >> 16);
    return k;
}

template <typename Key, typename Value>
struct OpenHashBucket
{
    Key key;
    Value value;
};

// Hash is a callable type: uint64_t operator()(const Key&) const. Keys equal to the empty or
// deleted marker cannot be stored. Users set the empty key before anything else, and the
// deleted key before erasing.
template <typename Key, typename Value, typename Hash>
class OpenHashTable
{
public:
    using Bucket = OpenHashBucket<Key, Value>;
    static_assert(std::is_trivially_copyable_v<Bucket>, "buckets are copied as plain data");

    static constexpr uint64_t kMinBuckets = 32;

    struct Iterator
    {
        const OpenHashTable* table = nullptr;
        Bucket* bucket = nullptr;
        Bucket* end = nullptr;

        Bucket& operator*() const { return *bucket; }
        Bucket* operator->() const { return bucket; }
        Iterator& operator++()
        {
            ++bucket;
            table->SkipFree(*this);
            return *this;
        }
        bool operator==(const Iterator& other) const { return bucket == other.bucket; }
    };

    explicit OpenHashTable(uint64_t expectedCount = 0)
    {
        m_BucketCount = kMinBuckets;
        while (m_BucketCount < expectedCount)
            m_BucketCount *= 2;
        ComputeThresholds();
    }

    ~OpenHashTable()
    {
        if (m_Table != nullptr)
            FreeWithLabel(m_Table, kMemSTL);
    }

    OpenHashTable(const OpenHashTable&) = delete;
    OpenHashTable& operator=(const OpenHashTable&) = delete;

    // Allocates the table and fills it with the empty marker. False when memory ran out.
    bool SetEmptyKey(const Key& key, const Value& value = Value())
    {
        m_UseEmpty = true;
        m_EmptyBucket = Bucket{key, value};
        Bucket* table = AllocateBuckets(m_BucketCount);
        if (table == nullptr)
            return false;
        if (m_Table != nullptr)
            FreeWithLabel(m_Table, kMemSTL);
        m_Table = table;
        m_ElementCount = 0;
        m_DeletedCount = 0;
        return true;
    }

    void SetDeletedKey(const Key& key, const Value& value = Value())
    {
        if (m_DeletedCount != 0)
            Rebuild(0);
        m_DeletedBucket = Bucket{key, value};
        m_UseDeleted = true;
    }

    Iterator Find(const Key& key) const
    {
        if (LiveCount() == 0)
            return End();
        const uint64_t mask = m_BucketCount - 1;
        uint64_t index = Hash()(key) & mask;
        for (uint64_t probe = 1; probe <= m_BucketCount; ++probe)
        {
            if (IsEmpty(m_Table[index]))
                return End();
            if (!IsDeleted(m_Table[index]) && m_Table[index].key == key)
                return MakeIterator(index);
            index = (index + probe) & mask;
        }
        return End();
    }

    std::pair<Iterator, bool> InsertNoResize(const Key& key, const Value& value)
    {
        const uint64_t mask = m_BucketCount - 1;
        uint64_t index = Hash()(key) & mask;
        uint64_t insertAt = UINT64_MAX;
        for (uint64_t probe = 1; probe <= m_BucketCount; ++probe)
        {
            if (IsEmpty(m_Table[index]))
                break;
            if (IsDeleted(m_Table[index]))
            {
                if (insertAt == UINT64_MAX)
                    insertAt = index;
            }
            else if (m_Table[index].key == key)
                return {MakeIterator(index), false};
            index = (index + probe) & mask;
        }
        if (insertAt != UINT64_MAX)
            --m_DeletedCount;
        else
        {
            insertAt = index;
            ++m_ElementCount;
        }
        m_Table[insertAt] = Bucket{key, value};
        return {MakeIterator(insertAt), true};
    }

    // For a key the caller knows is absent (a freshly made one): the first free bucket of its probe sequence takes
    // it, a deleted one included, without searching on for the key.
    Iterator InsertAbsentNoResize(const Key& key, const Value& value)
    {
        const uint64_t mask = m_BucketCount - 1;
        uint64_t index = Hash()(key) & mask;
        for (uint64_t probe = 1; probe <= m_BucketCount; ++probe)
        {
            if (IsEmpty(m_Table[index]))
            {
                ++m_ElementCount;
                break;
            }
            if (IsDeleted(m_Table[index]))
            {
                --m_DeletedCount;
                break;
            }
            index = (index + probe) & mask;
        }
        m_Table[index] = Bucket{key, value};
        return MakeIterator(index);
    }

    // Starts loading the bucket where a search for the key begins, for a lookup or insert soon after.
    void PrefetchFirstBucket(const Key& key) const
    {
        if (m_Table != nullptr)
            __builtin_prefetch(m_Table + (Hash()(key) & (m_BucketCount - 1)), 1);
    }

    // Makes room first; the iterator is end when memory ran out while growing.
    std::pair<Iterator, bool> Insert(const Key& key, const Value& value)
    {
        if (!ResizeDelta(1, 0))
            return {End(), false};
        return InsertNoResize(key, value);
    }

    // Makes room for delta more elements, with at least minBuckets buckets; shrinks after erases.
    // False when memory for a rebuild ran out (the table is then unchanged).
    bool ResizeDelta(uint64_t delta, uint64_t minBuckets)
    {
        bool ok = true;
        if (m_ConsiderShrink)
        {
            const uint64_t live = LiveCount();
            if (live < m_ShrinkThreshold && m_BucketCount > m_ShrinkFloor)
            {
                uint64_t size = m_BucketCount / 2;
                while (size > m_ShrinkFloor && static_cast<float>(live) < static_cast<float>(size) * 0.2f)
                    size /= 2;
                ok = Rebuild(size);
            }
            m_ConsiderShrink = false;
        }
        if (m_BucketCount > minBuckets && m_ElementCount + delta <= m_EnlargeThreshold)
            return ok;
        const uint64_t needed = MinimumSize(m_ElementCount + delta, minBuckets);
        if (m_BucketCount >= needed)
            return ok;
        return Rebuild(MinimumSize(LiveCount() + delta, minBuckets)) && ok;
    }

    // Erasing never shrinks the table below this many buckets (a power of two; at least 32): a table that empties
    // and fills again by turns keeps its room instead of being rebuilt both ways.
    void SetShrinkFloor(uint64_t buckets)
    {
        uint64_t floor = kMinBuckets;
        while (floor < buckets)
            floor *= 2;
        m_ShrinkFloor = floor;
    }

    void SkipFree(Iterator& it) const
    {
        while (it.bucket != it.end && (IsEmpty(*it.bucket) || IsDeleted(*it.bucket)))
            ++it.bucket;
    }

    void Erase(Iterator it)
    {
        *it.bucket = m_DeletedBucket;
        ++m_DeletedCount;
        m_ConsiderShrink = true;
    }

    bool Erase(const Key& key)
    {
        const Iterator it = Find(key);
        if (it == End())
            return false;
        Erase(it);
        return true;
    }

    Iterator Begin() const
    {
        Iterator it = MakeIterator(0);
        SkipFree(it);
        return it;
    }
    Iterator End() const { return MakeIterator(m_BucketCount); }
    Iterator begin() const { return Begin(); }
    Iterator end() const { return End(); }

    uint64_t LiveCount() const { return m_ElementCount - m_DeletedCount; }
    uint64_t ElementCount() const { return m_ElementCount; }
    uint64_t DeletedCount() const { return m_DeletedCount; }
    uint64_t BucketCount() const { return m_BucketCount; }
    uint64_t EnlargeThreshold() const { return m_EnlargeThreshold; }
    uint64_t ShrinkThreshold() const { return m_ShrinkThreshold; }

private:
    // Smallest power of two from 32 that is at least minBuckets and holds count below half full.
    static uint64_t MinimumSize(uint64_t count, uint64_t minBuckets)
    {
        uint64_t size = kMinBuckets;
        while (size < minBuckets || static_cast<float>(count) >= static_cast<float>(size) * 0.5f)
            size *= 2;
        return size;
    }

    void ComputeThresholds()
    {
        m_ShrinkThreshold = static_cast<uint64_t>(static_cast<float>(m_BucketCount) * 0.2f);
        m_EnlargeThreshold = static_cast<uint64_t>(static_cast<float>(m_BucketCount) * 0.5f);
    }

    bool IsEmpty(const Bucket& bucket) const { return m_UseEmpty && bucket.key == m_EmptyBucket.key; }
    bool IsDeleted(const Bucket& bucket) const
    {
        return m_UseDeleted && m_DeletedCount != 0 && bucket.key == m_DeletedBucket.key;
    }

    Iterator MakeIterator(uint64_t index) const
    {
        if (m_Table == nullptr)
            return Iterator{this, nullptr, nullptr};
        return Iterator{this, m_Table + index, m_Table + m_BucketCount};
    }

    Bucket* AllocateBuckets(uint64_t count) const
    {
        Bucket* table = static_cast<Bucket*>(
            AllocWithLabel(count * sizeof(Bucket), 16, kMemSTL, kAllocateOptionNone, __FILE__, __LINE__));
        if (table == nullptr)
            return nullptr;
        for (uint64_t i = 0; i < count; ++i)
            new (&table[i]) Bucket(m_EmptyBucket);
        return table;
    }

    // Re-inserts every live element into a fresh table of at least target buckets (and the shrink floor); deleted
    // markers go.
    bool Rebuild(uint64_t target)
    {
        const uint64_t newCount = MinimumSize(LiveCount(), std::max(target, m_ShrinkFloor));
        Bucket* table = AllocateBuckets(newCount);
        if (table == nullptr)
            return false;
        const uint64_t mask = newCount - 1;
        uint64_t live = 0;
        // The markers' keys and whether any bucket can hold the deleted one, read once for the whole scan.
        const Key emptyKey = m_EmptyBucket.key;
        const Key deletedKey = m_DeletedBucket.key;
        const bool anyDeleted = m_UseDeleted && m_DeletedCount != 0;
        const uint64_t oldCount = m_Table != nullptr ? m_BucketCount : 0;
        for (uint64_t i = 0; i < oldCount; ++i)
        {
            const Bucket& bucket = m_Table[i];
            if ((m_UseEmpty && bucket.key == emptyKey) || (anyDeleted && bucket.key == deletedKey))
                continue;
            uint64_t index = Hash()(bucket.key) & mask;
            for (uint64_t probe = 1; table[index].key != emptyKey; ++probe)
                index = (index + probe) & mask;
            table[index] = bucket;
            ++live;
        }
        if (m_Table != nullptr)
            FreeWithLabel(m_Table, kMemSTL);
        m_Table = table;
        m_BucketCount = newCount;
        m_ElementCount = live;
        m_DeletedCount = 0;
        ComputeThresholds();
        m_ConsiderShrink = false;
        return true;
    }

    uint64_t m_DeletedCount = 0;    // buckets holding the deleted key
    bool m_UseDeleted = false;
    bool m_UseEmpty = false;
    Bucket m_DeletedBucket{};
    Bucket m_EmptyBucket{};
    Bucket* m_Table = nullptr;      // label 55 STL, alignment 16
    uint64_t m_BucketCount = 0;     // power of two, at least 32
    uint64_t m_ElementCount = 0;    // occupied buckets, deleted ones included
    uint64_t m_ShrinkThreshold = 0;
    uint64_t m_EnlargeThreshold = 0;
    bool m_ConsiderShrink = false;
    uint64_t m_ShrinkFloor = kMinBuckets;
};
