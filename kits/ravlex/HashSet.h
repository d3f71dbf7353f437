// HashSet: System.Core's HashSet`1, a set of distinct elements under the default equality comparer, chained
// hashing over parallel arrays in collected memory; it enumerates in insertion order, reusing the most recently
// freed slot first, and holds at most one null.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/ElementTraits.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/List.h"

namespace ravlex {

// Stores distinct elements in slots and finds them through bucket chains threaded over the same
// slot numbers. Lookups go from Hash to a bucket and along _next; Add takes a freed slot before it
// extends or grows the arrays, and Remove unlinks a slot and pushes it on the free list, which
// also runs through _next. The set operations are built from these steps, with Distinct first
// turning the other collection into a set where duplicates would matter. Changes to the contents
// raise _version, by which the C++ walk and HashSetEnumerator notice that they are stale.
template <class T>
struct HashSetEnumerator;

template <class T>
struct HashSet : Object, IEnumerableOf<T> {
    ArrayOf<int32_t>* _buckets = nullptr; // slot index + 1 of each chain's head, 0 for none
    ArrayOf<int32_t>* _hashes = nullptr;  // per slot: the element's hash, -1 for a free slot
    ArrayOf<int32_t>* _next = nullptr;    // per slot: the next slot of the chain, -1 at the end
    // Elements by slot, T{} in a freed one. All four arrays have the same length, so one capacity
    // test covers them.
    ArrayOf<T>* _slots = nullptr;
    int32_t _lastIndex = 0;               // slots used, free ones included
    // The most recently freed slot, -1 for none; further free slots follow through _next.
    int32_t _freeList = -1;
    int32_t _freeCount = 0;
    // Raised by Add, Remove and Clear when they change the set; a rejected duplicate leaves it
    // alone, so running walks go on.
    int32_t _version = 0;

    HashSet() = default;
    // The distinct elements of the collection (an IEnumerable<T> or a List), in its order.
    template <class C>
        requires requires(C* collection) { Enumerate(collection->GetEnumerator()); }
    explicit HashSet(C* collection)
    {
        // Tested here so that the message names "collection"; UnionWith would name "other".
        if (!collection)
            Raise<ArgumentNullException>("Value cannot be null.\nParameter name: collection");
        UnionWith(collection);
    }

    int32_t Count() const { return _lastIndex - _freeCount; }
    // False when the element is there already.
    bool Add(T item)
    {
        if (FindSlot(item) >= 0)
            return false;
        int32_t slot;
        // A free slot implies that the arrays exist, so this branch needs no capacity check. Its
        // _next entry holds the following free slot and must be read before the chain link
        // overwrites it.
        if (_freeCount > 0) {
            slot = _freeList;
            _freeList = _next->Elements()[slot];
            --_freeCount;
        } else {
            // The arrays start at 7 slots and grow to 15, 31, 63 and so on, once the used slots
            // fill them and none is free.
            if (!_buckets || _lastIndex == _buckets->Length())
                Resize(_buckets ? _buckets->Length() * 2 + 1 : 7);
            slot = _lastIndex++;
        }
        const int32_t hash = Hash(item);
        // The head is bound after the possible Resize, which replaces the bucket array and changes
        // the modulus.
        int32_t& head = _buckets->Elements()[hash % _buckets->Length()];
        _hashes->Elements()[slot] = hash;
        // The new slot goes in front of its chain. With 7 buckets, hash 10 in slot 0 finds head 0
        // in bucket 3, so its link is -1 and the head becomes 1; hash 17 in slot 1 then links to 0
        // and the head becomes 2.
        _next->Elements()[slot] = head - 1;
        _slots->Elements()[slot] = item;
        head = slot + 1;
        ++_version;
        return true;
    }
    bool Contains(T item) const { return FindSlot(item) >= 0; }
    bool Remove(T item)
    {
        if (!_buckets)
            return false;
        const int32_t hash = Hash(item);
        int32_t& head = _buckets->Elements()[hash % _buckets->Length()];
        for (int32_t previous = -1, slot = head - 1; slot >= 0; previous = slot, slot = _next->Elements()[slot]) {
            if (_hashes->Elements()[slot] != hash || !ElementEquals(_slots->Elements()[slot], item))
                continue;
            // Without a predecessor the slot is the chain's head, so the bucket takes the
            // successor plus 1; a successor of -1 gives 0, an empty bucket.
            if (previous < 0)
                head = _next->Elements()[slot] + 1;
            else
                _next->Elements()[previous] = _next->Elements()[slot];
            // The chain must be relinked before this point, as _next now changes from chain link
            // to free-list link. The hash of -1 makes scans skip the slot, since _lastIndex does
            // not shrink.
            _hashes->Elements()[slot] = -1;
            _next->Elements()[slot] = _freeList;
            _slots->Elements()[slot] = T{}; // drop the reference so the collector may free it
            _freeList = slot;
            ++_freeCount;
            ++_version;
            return true;
        }
        return false;
    }
    void Clear()
    {
        // Dropping the arrays returns the set to its unallocated state; the next Add starts again
        // at 7 slots.
        _buckets = _hashes = _next = nullptr;
        _slots = nullptr;
        _lastIndex = 0;
        _freeList = -1;
        _freeCount = 0;
        ++_version;
    }
    // Removes every element the predicate accepts; answers the count.
    int32_t RemoveWhere(Predicate<T>* match)
    {
        if (!match)
            Raise<ArgumentNullException>("Value cannot be null.\nParameter name: match");
        int32_t removed = 0;
        // Goes by slot number instead of using Walk, because each Remove raises _version and would
        // make Walk fail. Removal moves no other element, so no slot is missed.
        for (int32_t slot = 0; slot < _lastIndex; ++slot) {
            if (_hashes->Elements()[slot] < 0)
                continue;
            const T item = _slots->Elements()[slot];
            // Remove answers false if the predicate itself already took the element out, so that
            // element is not counted.
            if (match->Invoke(item) && Remove(item))
                ++removed;
        }
        return removed;
    }

    // The set operations take any typed collection: an IEnumerable<T> or a List (whose layout carries no
    // interface). A null collection raises ArgumentNullException.
    template <class C>
    void UnionWith(C* other)
    {
        for (T item : Items(other))
            Add(item);
    }
    template <class C>
    void ExceptWith(C* other)
    {
        // Removing while enumerating the same set would raise at the step after the first removal;
        // a set minus itself is empty anyway.
        if (IsThis(other)) {
            Clear();
            return;
        }
        for (T item : Items(other))
            Remove(item);
    }
    template <class C>
    void IntersectWith(C* other)
    {
        // Building the lookup set first costs one pass over other and makes each membership test a
        // hash lookup. Null is rejected there, before anything is removed.
        HashSet* keep = Distinct(other);
        RemoveWhereNot(keep);
    }
    template <class C>
    void SymmetricExceptWith(C* other)
    {
        // A set differs from itself in nothing, and the loop below must not change the set it
        // enumerates.
        if (IsThis(other)) {
            Clear();
            return;
        }
        // Duplicates have to go first, since each occurrence toggles membership. {1, 2} with [2,
        // 3, 3] gives {1, 3}; taken raw, the second 3 would remove the first again.
        for (T item : Items(Distinct(other)))
            if (!Remove(item))
                Add(item);
    }
    template <class C>
    bool IsSubsetOf(C* other)
    {
        HashSet* that = Distinct(other);
        // A larger set cannot be a subset, so the count settles that case without any lookups.
        return Count() <= that->Count() && ContainedIn(that);
    }
    template <class C>
    bool IsSupersetOf(C* other)
    {
        // Repeated items only repeat a lookup, so no distinct copy is needed; an empty other gives
        // true.
        for (T item : Items(other))
            if (!Contains(item))
                return false;
        return true;
    }
    template <class C>
    bool Overlaps(C* other)
    {
        for (T item : Items(other))
            if (Contains(item))
                return true;
        return false;
    }
    template <class C>
    bool SetEquals(C* other)
    {
        HashSet* that = Distinct(other);
        // Both sides hold distinct elements, so equal counts and containment one way prove
        // equality. {1, 2} equals [2, 1, 1], which reduces to two elements.
        return Count() == that->Count() && ContainedIn(that);
    }
    // Copies the elements in enumeration order into array from index on.
    void CopyTo(ArrayOf<T>* array, int32_t index)
    {
        if (!array)
            Raise<ArgumentNullException>("Value cannot be null.\nParameter name: array");
        if (index < 0)
            Raise<ArgumentOutOfRangeException>("Non-negative number required.\nParameter name: arrayIndex");
        // Checked before the first write, so a failed call leaves the array untouched. Length 5
        // and index 3 leave 2 places, too few for 3 elements.
        if (array->Length() - index < Count())
            Raise<ArgumentException>("Destination array is not long enough to copy all the items in the collection. "
                                     "Check array index and length.");
        for (T item : *this)
            array->Elements()[index++] = item;
    }

    // The slot must be in use and below _lastIndex. Writing through the reference does not update
    // the stored hash or the chain.
    T& WalkItem(int32_t slot) { return _slots->Elements()[slot]; }
    IEnumeratorOf<T>* GetEnumerator() override { return New<HashSetEnumerator<T>>(this); }
    // foreach over the set in C++; fails once the set changed under it.
    class Walk {
    public:
        // Skipping free slots here makes begin() land on the first live element, or on _lastIndex,
        // which equals end(), when there is none.
        Walk(HashSet* set, int32_t slot) : set(set), slot(slot), version(set->_version) { SkipFree(); }
        T operator*() const { return set->_slots->Elements()[slot]; }
        Walk& operator++()
        {
            ++slot;
            SkipFree();
            return *this;
        }
        bool operator!=(const Walk& other) const
        {
            // A range-for loop compares before it reads each element, so a change made in the loop
            // body is caught at the next step.
            if (version != set->_version)
                RaiseCollectionModified();
            return slot != other.slot;
        }

    private:
        void SkipFree()
        {
            // The bound is tested first: an empty set may have no _hashes array at all.
            while (slot < set->_lastIndex && set->_hashes->Elements()[slot] < 0)
                ++slot;
        }
        HashSet* set;
        int32_t slot;
        int32_t version;
    };
    Walk begin() { return Walk(this, 0); }
    Walk end() { return Walk(this, _lastIndex); }

    static void Describe(ClassBuilder<HashSet>& b)
    {
        using Enumerable = IEnumerableOf<T>;
        b.Flags(TypeAttributes::Serializable);
        b.template Interface<Enumerable>();
        b.template Interface<IEnumerable>();
        b.Field("buckets", &HashSet::_buckets, FieldAttributes::Private);
        b.Field("hashes", &HashSet::_hashes, FieldAttributes::Private);
        b.Field("next", &HashSet::_next, FieldAttributes::Private);
        b.Field("slots", &HashSet::_slots, FieldAttributes::Private);
        b.Field("lastIndex", &HashSet::_lastIndex, FieldAttributes::Private);
        b.Field("freeList", &HashSet::_freeList, FieldAttributes::Private);
        b.Field("freeCount", &HashSet::_freeCount, FieldAttributes::Private);
        b.Field("version", &HashSet::_version, FieldAttributes::Private);
        b.Method("get_Count", &HashSet::Count);
        b.Method("Add", &HashSet::Add);
        b.Method("Contains", &HashSet::Contains);
        b.Method("Remove", &HashSet::Remove);
        b.Method("Clear", &HashSet::Clear);
        b.Method("RemoveWhere", &HashSet::RemoveWhere);
        // A member template has no single address, so the set operations are registered in their
        // IEnumerable<T> form.
        b.Method("UnionWith", &HashSet::template UnionWith<Enumerable>);
        b.Method("ExceptWith", &HashSet::template ExceptWith<Enumerable>);
        b.Method("IntersectWith", &HashSet::template IntersectWith<Enumerable>);
        b.Method("SymmetricExceptWith", &HashSet::template SymmetricExceptWith<Enumerable>);
        b.Method("IsSubsetOf", &HashSet::template IsSubsetOf<Enumerable>);
        b.Method("IsSupersetOf", &HashSet::template IsSupersetOf<Enumerable>);
        b.Method("Overlaps", &HashSet::template Overlaps<Enumerable>);
        b.Method("SetEquals", &HashSet::template SetEquals<Enumerable>);
        b.Method("CopyTo", &HashSet::CopyTo);
        b.VirtualMethod("GetEnumerator", &HashSet::GetEnumerator);
    }

private:
    template <class C>
    static auto Items(C* other)
    {
        // Raises ArgumentNullException before Enumerate's own null check could raise
        // NullReferenceException.
        if (!other)
            Raise<ArgumentNullException>("Value cannot be null.\nParameter name: other");
        return Enumerate(other->GetEnumerator());
    }
    template <class C>
    bool IsThis(C* other) const
    {
        // An interface pointer can point inside the object at another address than its Object
        // base, so that case needs dynamic_cast to compare identities. Null gives false either
        // way.
        if constexpr (std::is_base_of_v<Object, C>)
            return static_cast<const Object*>(other) == this;
        else
            return other != nullptr && dynamic_cast<const Object*>(other) == this;
    }
    // The other collection as a set; a set is used as it is.
    template <class C>
    static HashSet* Distinct(C* other)
    {
        // The result may be the caller's own set, or even this one, so users of it must only read
        // it.
        if constexpr (std::is_same_v<C, HashSet>) {
            if (!other)
                Raise<ArgumentNullException>("Value cannot be null.\nParameter name: other");
            return other;
        } else {
            HashSet* set = New<HashSet>();
            set->UnionWith(other);
            return set;
        }
    }
    bool ContainedIn(HashSet* other)
    {
        for (T item : *this)
            if (!other->Contains(item))
                return false;
        return true;
    }
    void RemoveWhereNot(HashSet* keep)
    {
        // Works by slot number for the same reason as RemoveWhere. Remove takes its argument by
        // value, so clearing the slot does not disturb the item being compared.
        for (int32_t slot = 0; slot < _lastIndex; ++slot) {
            if (_hashes->Elements()[slot] >= 0 && !keep->Contains(_slots->Elements()[slot]))
                Remove(_slots->Elements()[slot]);
        }
    }
    static int32_t Hash(const T& item)
    {
        if constexpr (std::is_pointer_v<T>) {
            if (!item)
                return 0;
        }
        // Clearing the sign bit keeps hashes apart from the free mark -1 and the bucket index
        // non-negative: -5 becomes 2147483643, which falls in bucket 4 of 7.
        return ElementHash(item) & 0x7FFFFFFF;
    }
    int32_t FindSlot(const T& item) const
    {
        if (!_buckets)
            return -1;
        const int32_t hash = Hash(item);
        for (int32_t slot = _buckets->Elements()[hash % _buckets->Length()] - 1; slot >= 0;
             slot = _next->Elements()[slot]) {
            // Comparing the stored hashes first spares the ElementEquals call for chain neighbours
            // that merely share a bucket.
            if (_hashes->Elements()[slot] == hash && ElementEquals(_slots->Elements()[slot], item))
                return slot;
        }
        return -1;
    }
    void Resize(int32_t capacity)
    {
        // The new arrays stay local until they are complete, so an allocation that raises leaves
        // the set as it was.
        ArrayOf<int32_t>* hashes = NewArray<int32_t>(capacity);
        ArrayOf<int32_t>* next = NewArray<int32_t>(capacity);
        ArrayOf<T>* slots = NewArray<T>(capacity);
        // On the first call the old arrays are null and there is nothing to copy.
        if (_lastIndex > 0) {
            ArrayCopy(_hashes, 0, hashes, 0, _lastIndex);
            ArrayCopy(_slots, 0, slots, 0, _lastIndex);
        }
        ArrayOf<int32_t>* buckets = NewArray<int32_t>(capacity);
        for (int32_t i = 0; i < _lastIndex; ++i) {
            if (hashes->Elements()[i] < 0) {
                next->Elements()[i] = _next->Elements()[i]; // free slots keep their free-list link
                continue;
            }
            // Chains depend on the capacity and are rebuilt from the stored hashes, without
            // hashing the elements again: hash 10 moves from bucket 3 of 7 to bucket 10 of 15.
            // Slot numbers stay, and with them the enumeration order.
            int32_t& head = buckets->Elements()[hashes->Elements()[i] % capacity];
            next->Elements()[i] = head - 1;
            head = i + 1;
        }
        _buckets = buckets;
        _hashes = hashes;
        _next = next;
        _slots = slots;
    }
};

// Walks a set in slot order and fails once the set changed under it.
template <class T>
struct HashSetEnumerator : Object, IEnumeratorOf<T> {
    HashSet<T>* set = nullptr;
    int32_t index = 0; // next slot to look at
    int32_t version = 0;
    T current{};

    HashSetEnumerator() = default;
    // The version is taken at creation, so a change before the first MoveNext also raises.
    explicit HashSetEnumerator(HashSet<T>* set) : set(set), version(set->_version) {}

    bool MoveNext() override
    {
        if (version != set->_version)
            RaiseCollectionModified();
        while (index < set->_lastIndex) {
            // The index moves past the slot before the item is handed out, so it is at least 1
            // while an element is current.
            const int32_t slot = index++;
            if (set->_hashes->Elements()[slot] >= 0) {
                current = set->_slots->Elements()[slot];
                return true;
            }
        }
        // One past _lastIndex marks the end. With 3 slots the index is 3 on the last element,
        // which get_Current accepts, and 4 afterwards, which it rejects; further MoveNext calls
        // answer false again.
        index = set->_lastIndex + 1;
        current = T{};
        return false;
    }
    // Unlike get_Current, this does not check the position: before the start and after the end it
    // answers T{}.
    T Current() override { return current; }
    Object* get_Current() override
    {
        if (index == 0 || index > set->_lastIndex)
            Raise<InvalidOperationException>("Enumeration has either not started or has already finished.");
        return ElementToObject(current);
    }
    void Reset() override
    {
        // A reset does not revive a stale enumerator; after a change a new one must be made.
        if (version != set->_version)
            RaiseCollectionModified();
        index = 0;
        current = T{};
    }

    static void Describe(ClassBuilder<HashSetEnumerator>& b)
    {
        b.template Interface<IEnumeratorOf<T>>();
        b.template Interface<IEnumerator>();
        b.Field("set", &HashSetEnumerator::set, FieldAttributes::Private);
        b.Field("next", &HashSetEnumerator::index, FieldAttributes::Private);
        b.Field("stamp", &HashSetEnumerator::version, FieldAttributes::Private);
        b.Field("current", &HashSetEnumerator::current, FieldAttributes::Private);
        b.VirtualMethod("MoveNext", &HashSetEnumerator::MoveNext);
        b.VirtualMethod("get_Current", &HashSetEnumerator::get_Current);
        b.VirtualMethod("Reset", &HashSetEnumerator::Reset);
    }
};

template <class T>
struct ClassDecl<HashSet<T>> {
    // Each element type gets its own runtime class, built from the generic definition with T's
    // storage class as type argument and filled in by Describe.
    static Class* Get()
    {
        return BuildGenericInstance<HashSet<T>>(
            GenericDefinition("System.Core.dll", "System.Collections.Generic", "HashSet", 1),
            {detail::StorageClassOf<T>()}, &HashSet<T>::Describe);
    }
};

template <class T>
struct ClassDecl<HashSetEnumerator<T>> {
    static Class* Get()
    {
        return BuildGenericInstance<HashSetEnumerator<T>>(
            GenericDefinition("System.Core.dll", "System.Collections.Generic", "HashSetEnumerator", 1),
            {detail::StorageClassOf<T>()}, &HashSetEnumerator<T>::Describe);
    }
};

} // namespace ravlex
