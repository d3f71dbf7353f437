// Dictionary: the core library's Dictionary`2, chained hashing over parallel arrays in collected memory.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ElementTraits.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/IEnumerator.h"
#include "kits/ravlex/StringComparer.h"

namespace ravlex {

// One entry of a dictionary as foreach sees it.
template <class K, class V>
struct KeyValuePair {
    // Value-initialised, so a default pair holds null references or zeros.
    // DictionaryEnumerator::Current relies on this when it returns an empty pair before the first
    // entry and after the last.
    K key{};
    V value{};

    K get_Key() const { return key; }
    V get_Value() const { return value; }

    // Both fields are public in C++ but described as private, so script code is pointed to the two
    // getters.
    static void Describe(ClassBuilder<KeyValuePair>& b)
    {
        b.Field("key", &KeyValuePair::key, FieldAttributes::Private);
        b.Field("value", &KeyValuePair::value, FieldAttributes::Private);
        b.Method("get_Key", &KeyValuePair::get_Key);
        b.Method("get_Value", &KeyValuePair::get_Value);
    }
};

// What a walk over a dictionary yields.
enum class DictionaryPart { Pair, Entry, Key, Value };

// Declared ahead because the walk and range below name Dictionary before its body, and Dictionary
// in turn names its enumerator and its collections.
template <class K, class V>
struct Dictionary;
template <class K, class V>
struct DictionaryEnumerator;
template <class K, class V, DictionaryPart Part>
struct DictionaryPartCollection;

// A table entry as the non-generic Hashtable enumerates it.
struct DictionaryEntry {
    Object* _key = nullptr;
    Object* _value = nullptr;

    Object* get_Key() const { return _key; }
    Object* get_Value() const { return _value; }
};

// Maps each part to the type that a walk yields: Pair to KeyValuePair, Entry to DictionaryEntry,
// Key to K, and Value, the final fallback, to V.
template <class K, class V, DictionaryPart Part>
using DictionaryItem = std::conditional_t<Part == DictionaryPart::Pair, KeyValuePair<K, V>,
                       std::conditional_t<Part == DictionaryPart::Entry, DictionaryEntry,
                       std::conditional_t<Part == DictionaryPart::Key, K, V>>>;

// A C++ walk over the used entries in entry order (insertion order, freed entries reused most recent
// first); like the script enumerator it fails once the dictionary changed under it.
template <class K, class V, DictionaryPart Part>
class DictionaryWalk {
public:
    // Takes the version at construction, so a change made before the walk is created is accepted
    // and a later one is reported. SkipFree moves a begin walk past leading free entries. An end
    // walk starts at _count, where SkipFree stops at once.
    DictionaryWalk(Dictionary<K, V>* dictionary, int32_t index) : dictionary(dictionary), index(index),
        version(dictionary->_version)
    {
        SkipFree();
    }
    DictionaryItem<K, V, Part> operator*() const
    {
        // The branches must be resolved at compile time because they return different types. Pair
        // and Entry share the last branch, since both are built from a key and a value.
        if constexpr (Part == DictionaryPart::Key)
            return dictionary->_keys->Elements()[index];
        else if constexpr (Part == DictionaryPart::Value)
            return dictionary->_values->Elements()[index];
        else
            return {dictionary->_keys->Elements()[index], dictionary->_values->Elements()[index]};
    }
    DictionaryWalk& operator++()
    {
        ++index;
        SkipFree();
        return *this;
    }
    bool operator!=(const DictionaryWalk& other) const
    {
        // The version is compared here because a range-for evaluates this test before each pass of
        // its body and once more after the last one. A change made in the body is therefore
        // reported before another item is read.
        if (version != dictionary->_version)
            RaiseCollectionModified();
        return index != other.index;
    }

private:
    void SkipFree()
    {
        // The _count test must come first. If the loop body calls Clear, _count is 0 and _hashes
        // is null when the increment runs, and this order keeps the step from touching the array
        // before operator!= reports the change.
        while (index < dictionary->_count && dictionary->_hashes->Elements()[index] < 0)
            ++index;
    }

    Dictionary<K, V>* dictionary;
    int32_t index;
    int32_t version;
};

template <class K, class V, DictionaryPart Part>
struct DictionaryRange {
    // Only the pointer is held. Index and version are taken when begin and end are called, so a
    // range may be made before the dictionary is filled.
    Dictionary<K, V>* dictionary;
    DictionaryWalk<K, V, Part> begin() const { return {dictionary, 0}; }
    DictionaryWalk<K, V, Part> end() const { return {dictionary, dictionary->_count}; }
};

template <class K, class V>
struct Dictionary : Object {
    // All five arrays are either null together or equally long, since Resize and Clear replace
    // them as a set. Storing index + 1 lets a newly made, zeroed bucket array mean that every
    // chain is empty.
    ArrayOf<int32_t>* _buckets = nullptr; // entry index + 1 of each chain's head, 0 for none
    ArrayOf<int32_t>* _hashes = nullptr;  // per entry: the key's hash, -1 for a free entry
    ArrayOf<int32_t>* _next = nullptr;    // per entry: the next entry index of the chain, -1 at the end
    ArrayOf<K>* _keys = nullptr;
    ArrayOf<V>* _values = nullptr;
    int32_t _count = 0;                   // entries used, free ones included
    // Head of a list of freed entries linked through _next, or -1 when there are none. Removing
    // entry 2 and then entry 5 gives _freeList = 5, _next[5] = 2, _next[2] = -1, so the next
    // insert takes 5.
    int32_t _freeList = -1;
    // Length of the free list. Insert tests this rather than _freeList to decide whether an entry
    // can be reused.
    int32_t _freeCount = 0;
    // Raised by each insert, overwrite, successful removal and Clear. Walks and enumerators keep a
    // copy and fail when the two differ, so a new method that changes entries must raise it too.
    int32_t _version = 0;
    StringComparer* _comparer = nullptr;  // for string keys; null compares ordinally

    Dictionary() = default;
    explicit Dictionary(StringComparer* comparer) : _comparer(comparer) {}
    // A capacity of 0 leaves the arrays null, and the first Insert then allocates 7 entries. A
    // positive capacity is used exactly as given, for the buckets as well as for the entries.
    explicit Dictionary(int32_t capacity, StringComparer* comparer = nullptr) : _comparer(comparer)
    {
        if (capacity < 0)
            Raise<ArgumentOutOfRangeException>("Non-negative number required.");
        if (capacity > 0)
            Resize(capacity);
    }

    // _count is the high-water mark of used slots, so free ones are taken off. Five inserts and
    // two removals leave _count = 5 and _freeCount = 2, which answers 3.
    int32_t Count() const { return _count - _freeCount; }

    void Add(K key, V value)
    {
        // A duplicate makes Insert return false before it has written anything, so the dictionary
        // and its version are unchanged when the exception is raised.
        if (!Insert(key, value, true))
            Raise<ArgumentException>("An element with the same key already exists in the dictionary.");
    }
    // The result is ignored because Insert returns true whenever it is not adding. Overwriting an
    // existing key also raises the version, so assigning to a key inside a walk ends that walk
    // with an error.
    void set_Item(K key, V value) { Insert(key, value, false); }
    V get_Item(K key)
    {
        const int32_t entry = FindEntry(key);
        if (entry < 0)
            Raise<KeyNotFoundException>("The given key was not present in the dictionary.");
        return _values->Elements()[entry];
    }
    bool TryGetValue(K key, V& outValue)
    {
        const int32_t entry = FindEntry(key);
        // A missing key still writes the default value to outValue, so nothing the caller had
        // there survives. A null key is not treated as missing: FindEntry raises for it.
        outValue = entry >= 0 ? _values->Elements()[entry] : V{};
        return entry >= 0;
    }
    bool ContainsKey(K key) { return FindEntry(key) >= 0; }
    bool Remove(K key)
    {
        // The key is checked before the empty test, so a null key raises even on a dictionary that
        // holds nothing.
        CheckKey(key);
        if (!_buckets)
            return false;
        const int32_t hash = Hash(key);
        // A reference into the bucket array, so that unlinking the first entry of the chain can
        // rewrite the bucket in place.
        int32_t& head = _buckets->Elements()[Bucket(hash)];
        // Keeps the preceding entry because chains are singly linked and the removed entry has to
        // be bypassed. The bucket's stored index + 1 becomes an index here, and an empty bucket
        // gives -1, which ends the loop at once.
        for (int32_t previous = -1, entry = head - 1; entry >= 0; previous = entry, entry = _next->Elements()[entry]) {
            if (_hashes->Elements()[entry] != hash || !KeyEquals(_keys->Elements()[entry], key))
                continue;
            // Without a predecessor the entry is the chain's head, so the bucket takes over its
            // successor, again as index + 1. A successor of -1 becomes 0, the mark of an empty
            // bucket.
            if (previous < 0)
                head = _next->Elements()[entry] + 1;
            else
                _next->Elements()[previous] = _next->Elements()[entry];
            // From here on walks, ContainsValue and ForEach pass over this entry. Its _next link
            // may be reused for the free list only because the chain has already been rejoined
            // around it.
            _hashes->Elements()[entry] = -1;
            _next->Elements()[entry] = _freeList;
            // Resetting key and value drops the references they held, so a freed entry does not
            // keep removed objects reachable.
            _keys->Elements()[entry] = K{};
            _values->Elements()[entry] = V{};
            _freeList = entry;
            ++_freeCount;
            ++_version;
            return true;
        }
        return false;
    }
    void Clear()
    {
        // Drops the arrays instead of wiping them, so the capacity is lost and the next Insert
        // starts again at 7. _count must go to 0 with them, since the loops over entries rely on
        // it to stay away from the null arrays.
        _buckets = nullptr;
        _hashes = _next = nullptr;
        _keys = nullptr;
        _values = nullptr;
        _count = 0;
        _freeList = -1;
        _freeCount = 0;
        ++_version;
    }
    bool ContainsValue(V value)
    {
        // Values are not indexed, so this is a linear scan. The hash test keeps the default value
        // left in a freed entry from counting as a match.
        for (int32_t i = 0; i < _count; ++i) {
            if (_hashes->Elements()[i] >= 0 && ElementEquals(_values->Elements()[i], value))
                return true;
        }
        return false;
    }
    // Visits the entries in enumeration order.
    template <class Fn>
    void ForEach(Fn visit)
    {
        // Reads _count and the arrays afresh at every step and compares no version, unlike the
        // walks made by begin and end.
        for (int32_t i = 0; i < _count; ++i) {
            if (_hashes->Elements()[i] >= 0)
                visit(_keys->Elements()[i], _values->Elements()[i]);
        }
    }
    // foreach (KeyValuePair<K, V> pair in dictionary), and over .Keys and .Values.
    DictionaryWalk<K, V, DictionaryPart::Pair> begin() { return {this, 0}; }
    // Captures _count now. An insert during the loop does not extend the walk, because the version
    // test fails first.
    DictionaryWalk<K, V, DictionaryPart::Pair> end() { return {this, _count}; }
    // A plain C++ value that allocates nothing. get_Keys and get_Values below create objects for
    // script code instead.
    DictionaryRange<K, V, DictionaryPart::Key> Keys() { return {this}; }
    DictionaryRange<K, V, DictionaryPart::Value> Values() { return {this}; }
    // .Keys and .Values as script objects: live views of this dictionary, one made per call.
    DictionaryPartCollection<K, V, DictionaryPart::Key>* get_Keys()
    {
        return New<DictionaryPartCollection<K, V, DictionaryPart::Key>>(this);
    }
    DictionaryPartCollection<K, V, DictionaryPart::Value>* get_Values()
    {
        return New<DictionaryPartCollection<K, V, DictionaryPart::Value>>(this);
    }
    // Current is the KeyValuePair<K, V> (boxed through the non-generic interface).
    IEnumeratorOf<KeyValuePair<K, V>>* GetEnumerator() { return New<DictionaryEnumerator<K, V>>(this, false); }

    // Registers the members under their script names, with the leading underscore of the fields
    // dropped. The C++ helpers, such as Keys(), Values(), ForEach and begin, are not registered.
    static void Describe(ClassBuilder<Dictionary>& b)
    {
        b.Flags(TypeAttributes::Serializable);
        b.Field("buckets", &Dictionary::_buckets, FieldAttributes::Private);
        b.Field("hashes", &Dictionary::_hashes, FieldAttributes::Private);
        b.Field("next", &Dictionary::_next, FieldAttributes::Private);
        b.Field("keys", &Dictionary::_keys, FieldAttributes::Private);
        b.Field("values", &Dictionary::_values, FieldAttributes::Private);
        b.Field("count", &Dictionary::_count, FieldAttributes::Private);
        b.Field("freeList", &Dictionary::_freeList, FieldAttributes::Private);
        b.Field("freeCount", &Dictionary::_freeCount, FieldAttributes::Private);
        b.Field("version", &Dictionary::_version, FieldAttributes::Private);
        b.Field("comparer", &Dictionary::_comparer, FieldAttributes::Private);
        b.Method("get_Count", &Dictionary::Count);
        b.Method("Add", &Dictionary::Add);
        b.Method("get_Item", &Dictionary::get_Item);
        b.Method("set_Item", &Dictionary::set_Item);
        b.Method("ContainsKey", &Dictionary::ContainsKey);
        b.Method("Remove", &Dictionary::Remove);
        b.Method("Clear", &Dictionary::Clear);
        b.Method("ContainsValue", &Dictionary::ContainsValue);
        b.Method("TryGetValue", &Dictionary::TryGetValue);
        b.Method("GetEnumerator", &Dictionary::GetEnumerator);
        b.Method("get_Keys", &Dictionary::get_Keys);
        b.Method("get_Values", &Dictionary::get_Values);
    }

private:
    static void CheckKey(const K& key)
    {
        // Only pointer keys can be null. For value keys the test is compiled out, so 0 or an empty
        // struct is an ordinary key.
        if constexpr (std::is_pointer_v<K>) {
            if (!key)
                Raise<ArgumentNullException>("Value cannot be null.");
        }
    }
    int32_t Hash(const K& key) const
    {
        int32_t hash;
        // A comparer applies to strings only. For Object* keys the class is examined at run time:
        // a String goes to the comparer and any other object to ElementHash. KeyEquals has to make
        // the same split, because keys that compare equal must also hash alike or lookups would
        // miss them.
        if constexpr (std::is_same_v<K, String*>)
            hash = _comparer ? _comparer->GetHashCode(key) : StringHash(key);
        else if constexpr (std::is_same_v<K, Object*>)
            hash = _comparer && key->GetClass() == ClassOf<String>() ? _comparer->GetHashCode(static_cast<String*>(key))
                                                                      : ElementHash(key);
        else
            hash = ElementHash(key);
        // Clears the sign bit, so a stored hash can never look like the -1 of a free entry and the
        // remainder in Bucket is never negative. A raw hash of -1, for example, is stored as
        // 2147483647.
        return hash & 0x7FFFFFFF;
    }
    bool KeyEquals(const K& a, const K& b) const
    {
        if constexpr (std::is_same_v<K, String*>) {
            return _comparer ? _comparer->Equals(a, b) : StringEquals(a, b);
        } else if constexpr (std::is_same_v<K, Object*>) {
            Class* stringClass = ClassOf<String>();
            // Both keys must be strings before the comparer is asked. A string against some other
            // object falls through to ElementEquals.
            if (_comparer && a->GetClass() == stringClass && b->GetClass() == stringClass)
                return _comparer->Equals(static_cast<String*>(a), static_cast<String*>(b));
            return ElementEquals(a, b);
        } else {
            return ElementEquals(a, b);
        }
    }
    int32_t Bucket(int32_t hash) const { return hash % _buckets->Length(); }
    int32_t FindEntry(const K& key) const
    {
        CheckKey(key);
        // The arrays do not exist until the first insert or a positive capacity, and Bucket would
        // divide by the length of a null array.
        if (!_buckets)
            return -1;
        const int32_t hash = Hash(key);
        for (int32_t entry = _buckets->Elements()[Bucket(hash)] - 1; entry >= 0; entry = _next->Elements()[entry]) {
            // A chain mixes different hashes that share a bucket: with 7 buckets, hashes 10 and 17
            // both land in bucket 3. Comparing the stored hash first avoids most of the costlier
            // key comparisons.
            if (_hashes->Elements()[entry] == hash && KeyEquals(_keys->Elements()[entry], key))
                return entry;
        }
        return -1;
    }
    // Builds larger arrays and links every chain again, since a key's bucket depends on the
    // capacity. Entries keep their indices, so enumeration order survives growth. Callers must
    // have an empty free list, because its links are not carried over; Insert grows only when
    // _freeCount is 0 and the constructor calls this with no entries.
    void Resize(int32_t capacity)
    {
        ArrayOf<int32_t>* hashes = NewArray<int32_t>(capacity);
        ArrayOf<int32_t>* next = NewArray<int32_t>(capacity);
        ArrayOf<K>* keys = NewArray<K>(capacity);
        ArrayOf<V>* values = NewArray<V>(capacity);
        // Before the first insert the old arrays are null, so there is nothing to copy. The old
        // _next is left out on purpose, as the loop below writes new links.
        if (_count > 0) {
            ArrayCopy(_hashes, 0, hashes, 0, _count);
            ArrayCopy(_keys, 0, keys, 0, _count);
            ArrayCopy(_values, 0, values, 0, _count);
        }
        _buckets = NewArray<int32_t>(capacity);
        for (int32_t i = 0; i < _count; ++i) {
            if (hashes->Elements()[i] < 0)
                continue;
            // Uses the stored hash, so no key is hashed again. Hash 10 moves from bucket 3 of 7 to
            // bucket 10 of 15.
            int32_t& head = _buckets->Elements()[hashes->Elements()[i] % capacity];
            // Pushes the entry at the front of its chain. If the bucket held 1 (entry 0) and i is
            // 4, _next[4] becomes 0 and the bucket becomes 5. An empty bucket's 0 turns into the
            // end mark -1.
            next->Elements()[i] = head - 1;
            head = i + 1;
        }
        _hashes = hashes;
        _next = next;
        _keys = keys;
        _values = values;
    }
    // Shared by Add and set_Item. Returns false only when adding is set and the key is present.
    // FindEntry also performs the null check, so it has to run before anything is changed.
    bool Insert(const K& key, const V& value, bool adding)
    {
        const int32_t existing = FindEntry(key);
        if (existing >= 0) {
            if (adding)
                return false;
            _values->Elements()[existing] = value;
            ++_version;
            return true;
        }
        int32_t entry;
        // Freed entries are used up before the arrays grow, which is why a new key can appear in
        // the middle of the enumeration order.
        if (_freeCount > 0) {
            entry = _freeList;
            // The link must be read before _next[entry] is overwritten with the chain link further
            // down, or the rest of the free list would be lost.
            _freeList = _next->Elements()[entry];
            --_freeCount;
        } else {
            if (!_buckets || _count == _buckets->Length())
                Resize(_buckets ? _buckets->Length() * 2 + 1 : 7);
            entry = _count++;
        }
        const int32_t hash = Hash(key);
        // Taken only after a possible Resize, which replaces the bucket array and changes the
        // bucket a hash belongs to.
        int32_t& head = _buckets->Elements()[Bucket(hash)];
        _hashes->Elements()[entry] = hash;
        _next->Elements()[entry] = head - 1;
        _keys->Elements()[entry] = key;
        _values->Elements()[entry] = value;
        // Stored last, since the entry's own link has to take the old head first. The newest key
        // thus becomes the first one looked at in its chain.
        head = entry + 1;
        ++_version;
        return true;
    }
};

// The script enumerator of a dictionary: Current is a boxed KeyValuePair, or a boxed DictionaryEntry for
// a Hashtable's table.
template <class K, class V>
struct DictionaryEnumerator : Object, IEnumeratorOf<KeyValuePair<K, V>> {
    // The enumerator reads the dictionary's arrays directly and copies no entries, so its position
    // is meaningful only while the version matches.
    Dictionary<K, V>* dictionary = nullptr;
    int32_t index = 0;    // next entry to look at
    int32_t version = 0;
    int32_t current = -1; // entry of Current; -1 before the first and after the last
    bool entries = false; // yield DictionaryEntry

    DictionaryEnumerator() = default;
    DictionaryEnumerator(Dictionary<K, V>* dictionary, bool entries) : dictionary(dictionary),
        version(dictionary->_version), entries(entries) {}

    bool MoveNext() override
    {
        // Checked before the end test, so a changed dictionary raises even when the enumerator had
        // already finished.
        if (version != dictionary->_version)
            RaiseCollectionModified();
        while (index < dictionary->_count) {
            // index moves on before the entry is examined, and current remembers the hit. With
            // entries 0 and 2 used and 1 free, the calls yield 0, then 2, then false.
            const int32_t entry = index++;
            if (dictionary->_hashes->Elements()[entry] >= 0) {
                current = entry;
                return true;
            }
        }
        index = dictionary->_count + 1;
        current = -1;
        return false;
    }
    KeyValuePair<K, V> Current() override
    {
        // The typed form answers a default pair outside the entries, while get_Current raises in
        // the same state.
        if (current < 0)
            return {};
        return {dictionary->_keys->Elements()[current], dictionary->_values->Elements()[current]};
    }
    Object* get_Current() override
    {
        if (current < 0)
            Raise<InvalidOperationException>("Enumeration has either not started or has already finished.");
        const K key = dictionary->_keys->Elements()[current];
        const V value = dictionary->_values->Elements()[current];
        // DictionaryEntry holds two Object pointers, so this branch can compile only when both K
        // and V are Object*. With other types the entries flag has no effect.
        if constexpr (std::is_same_v<K, Object*> && std::is_same_v<V, Object*>) {
            if (entries)
                return BoxValue(DictionaryEntry{key, value});
        }
        return BoxValue(KeyValuePair<K, V>{key, value});
    }
    void Reset() override
    {
        // A changed dictionary cannot be walked again through Reset; a new enumerator is needed.
        if (version != dictionary->_version)
            RaiseCollectionModified();
        index = 0;
        current = -1;
    }

    static void Describe(ClassBuilder<DictionaryEnumerator>& b)
    {
        // The template keyword is required because the type of b depends on the template
        // parameters. The member index is registered as next and version as stamp.
        b.template Interface<IEnumeratorOf<KeyValuePair<K, V>>>();
        b.template Interface<IEnumerator>();
        b.Field("dictionary", &DictionaryEnumerator::dictionary, FieldAttributes::Private);
        b.Field("next", &DictionaryEnumerator::index, FieldAttributes::Private);
        b.Field("stamp", &DictionaryEnumerator::version, FieldAttributes::Private);
        b.Field("current", &DictionaryEnumerator::current, FieldAttributes::Private);
        b.VirtualMethod("MoveNext", &DictionaryEnumerator::MoveNext);
        b.VirtualMethod("get_Current", &DictionaryEnumerator::get_Current);
        b.VirtualMethod("Reset", &DictionaryEnumerator::Reset);
    }
};

// Walks the keys or the values of a dictionary in entry order and fails once the dictionary changed.
template <class K, class V, DictionaryPart Part>
struct DictionaryPartEnumerator : Object, IEnumeratorOf<DictionaryItem<K, V, Part>> {
    using Item = DictionaryItem<K, V, Part>;

    Dictionary<K, V>* dictionary = nullptr;
    int32_t index = 0;     // next entry to look at
    int32_t version = 0;
    // MoveNext copies the item here, so Current answers without going back to the arrays.
    Item current{};        // the default value before the first and after the last

    DictionaryPartEnumerator() = default;
    explicit DictionaryPartEnumerator(Dictionary<K, V>* dictionary) : dictionary(dictionary),
        version(dictionary->_version) {}

    bool MoveNext() override
    {
        if (version != dictionary->_version)
            RaiseCollectionModified();
        while (index < dictionary->_count) {
            const int32_t entry = index++;
            if (dictionary->_hashes->Elements()[entry] >= 0) {
                if constexpr (Part == DictionaryPart::Key)
                    current = dictionary->_keys->Elements()[entry];
                else
                    current = dictionary->_values->Elements()[entry];
                return true;
            }
        }
        // One past _count marks the end, since _count itself is a valid position after the last
        // entry was yielded. With 3 entries, index is 3 while the last one is current and 4 once
        // MoveNext has returned false.
        index = dictionary->_count + 1;
        current = Item{};
        return false;
    }
    Item Current() override { return current; }
    Object* get_Current() override
    {
        // index is 0 only before the first MoveNext and after Reset, as each successful step
        // leaves it at 1 or more.
        if (index == 0 || index > dictionary->_count)
            Raise<InvalidOperationException>("Enumeration has either not started or has already finished.");
        return ElementToObject(current);
    }
    void Reset() override
    {
        if (version != dictionary->_version)
            RaiseCollectionModified();
        index = 0;
        current = Item{};
    }

    // Registers index as next and version as stamp, the same names DictionaryEnumerator uses.
    static void Describe(ClassBuilder<DictionaryPartEnumerator>& b)
    {
        b.template Interface<IEnumeratorOf<Item>>();
        b.template Interface<IEnumerator>();
        b.Field("dictionary", &DictionaryPartEnumerator::dictionary, FieldAttributes::Private);
        b.Field("next", &DictionaryPartEnumerator::index, FieldAttributes::Private);
        b.Field("stamp", &DictionaryPartEnumerator::version, FieldAttributes::Private);
        b.Field("current", &DictionaryPartEnumerator::current, FieldAttributes::Private);
        b.VirtualMethod("MoveNext", &DictionaryPartEnumerator::MoveNext);
        b.VirtualMethod("get_Current", &DictionaryPartEnumerator::get_Current);
        b.VirtualMethod("Reset", &DictionaryPartEnumerator::Reset);
    }
};

// Dictionary`2+KeyCollection and +ValueCollection: what .Keys and .Values answer, a live view that follows
// the dictionary's changes.
template <class K, class V, DictionaryPart Part>
struct DictionaryPartCollection : Object, IEnumerableOf<DictionaryItem<K, V, Part>> {
    using Item = DictionaryItem<K, V, Part>;

    Dictionary<K, V>* dictionary = nullptr;

    DictionaryPartCollection() = default;
    // Refuses null here because the other members dereference the dictionary without a test.
    explicit DictionaryPartCollection(Dictionary<K, V>* dictionary) : dictionary(dictionary)
    {
        if (!dictionary)
            Raise<ArgumentNullException>("Value cannot be null.\nParameter name: dictionary");
    }

    // Asks the dictionary each time, so the answer follows later inserts and removals.
    int32_t Count() const { return dictionary->Count(); }
    IEnumeratorOf<Item>* GetEnumerator() override { return New<DictionaryPartEnumerator<K, V, Part>>(dictionary); }
    // Copies the items in enumeration order into array from index on.
    void CopyTo(ArrayOf<Item>* array, int32_t index)
    {
        if (!array)
            Raise<ArgumentNullException>("Value cannot be null.\nParameter name: array");
        // An index equal to the length passes, so an empty collection can be copied to the very
        // end of an array, or into an empty one.
        if (index < 0 || index > array->Length())
            Raise<ArgumentOutOfRangeException>("Index was out of range. Must be non-negative and less than the size of "
                                               "the collection.\nParameter name: index");
        // The check above keeps the subtraction between 0 and the length. An array of 5 with index
        // 3 has room for 2, so 3 items raise. All checks come before the first write, so a refused
        // copy leaves the array untouched.
        if (array->Length() - index < Count())
            Raise<ArgumentException>("Destination array is not long enough to copy all the items in the collection. "
                                     "Check array index and length.");
        for (Item item : DictionaryRange<K, V, Part>{dictionary})
            array->Elements()[index++] = item;
    }
    DictionaryWalk<K, V, Part> begin() { return {dictionary, 0}; }
    DictionaryWalk<K, V, Part> end() { return {dictionary, dictionary->_count}; }

    static void Describe(ClassBuilder<DictionaryPartCollection>& b)
    {
        b.Flags(TypeAttributes::Sealed | TypeAttributes::Serializable);
        b.template Interface<IEnumerableOf<Item>>();
        b.template Interface<IEnumerable>();
        b.Field("dictionary", &DictionaryPartCollection::dictionary, FieldAttributes::Private);
        b.Method("get_Count", &DictionaryPartCollection::Count);
        b.VirtualMethod("GetEnumerator", &DictionaryPartCollection::GetEnumerator);
        b.Method("CopyTo", &DictionaryPartCollection::CopyTo);
    }
};

template <class K, class V, DictionaryPart Part>
struct ClassDecl<DictionaryPartEnumerator<K, V, Part>> {
    static Class* Get()
    {
        // Both K and V are passed as type arguments, although the items have only one of these
        // types, because the definition is declared with two parameters. Any part other than Key
        // takes the value name.
        return BuildGenericInstance<DictionaryPartEnumerator<K, V, Part>>(
            GenericDefinition(kCorlibAssembly, "System.Collections.Generic",
                              Part == DictionaryPart::Key ? "KeyCollectionEnumerator" : "ValueCollectionEnumerator", 2),
            {detail::StorageClassOf<K>(), detail::StorageClassOf<V>()}, &DictionaryPartEnumerator<K, V, Part>::Describe);
    }
};

template <class K, class V, DictionaryPart Part>
struct ClassDecl<DictionaryPartCollection<K, V, Part>> {
    static Class* Get()
    {
        // The names must stay distinct for keys and values: with equal K and V, only the name
        // tells the two collections apart.
        return BuildGenericInstance<DictionaryPartCollection<K, V, Part>>(
            GenericDefinition(kCorlibAssembly, "System.Collections.Generic",
                              Part == DictionaryPart::Key ? "KeyCollection" : "ValueCollection", 2),
            {detail::StorageClassOf<K>(), detail::StorageClassOf<V>()}, &DictionaryPartCollection<K, V, Part>::Describe);
    }
};

template <class K, class V>
struct ClassDecl<KeyValuePair<K, V>> {
    static Class* Get()
    {
        return BuildGenericInstance<KeyValuePair<K, V>>(
            GenericDefinition(kCorlibAssembly, "System.Collections.Generic", "KeyValuePair", 2),
            {detail::StorageClassOf<K>(), detail::StorageClassOf<V>()}, &KeyValuePair<K, V>::Describe);
    }
};

template <class K, class V>
struct ClassDecl<DictionaryEnumerator<K, V>> {
    static Class* Get()
    {
        return BuildGenericInstance<DictionaryEnumerator<K, V>>(
            GenericDefinition(kCorlibAssembly, "System.Collections.Generic", "DictionaryEnumerator", 2),
            {detail::StorageClassOf<K>(), detail::StorageClassOf<V>()}, &DictionaryEnumerator<K, V>::Describe);
    }
};

template <class K, class V>
struct ClassDecl<Dictionary<K, V>> {
    static Class* Get()
    {
        return BuildGenericInstance<Dictionary<K, V>>(
            GenericDefinition(kCorlibAssembly, "System.Collections.Generic", "Dictionary", 2),
            {detail::StorageClassOf<K>(), detail::StorageClassOf<V>()}, &Dictionary<K, V>::Describe);
    }
};

} // namespace ravlex

// DictionaryEntry is no template, so it is declared through the macro rather than a ClassDecl
// specialisation like the generic types above.
RAVLEX_DECLARE_CLASS(ravlex::DictionaryEntry)
