// Dictionary: the core library's Dictionary`2, chained hashing over parallel arrays in collected memory.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ElementTraits.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/StringComparer.h"

namespace ravlex {

template <class K, class V>
struct Dictionary : Object {
    ArrayOf<int32_t>* _buckets = nullptr; // entry index + 1 of each chain's head, 0 for none
    ArrayOf<int32_t>* _hashes = nullptr;  // per entry: the key's hash, -1 for a free entry
    ArrayOf<int32_t>* _next = nullptr;    // per entry: the next entry index of the chain, -1 at the end
    ArrayOf<K>* _keys = nullptr;
    ArrayOf<V>* _values = nullptr;
    int32_t _count = 0;                   // entries used, free ones included
    int32_t _freeList = -1;
    int32_t _freeCount = 0;
    int32_t _version = 0;
    StringComparer* _comparer = nullptr;  // for string keys; null compares ordinally

    Dictionary() = default;
    explicit Dictionary(StringComparer* comparer) : _comparer(comparer) {}

    int32_t Count() const { return _count - _freeCount; }

    void Add(K key, V value)
    {
        if (!Insert(key, value, true))
            Raise<ArgumentException>("An element with the same key already exists in the dictionary.");
    }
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
        outValue = entry >= 0 ? _values->Elements()[entry] : V{};
        return entry >= 0;
    }
    bool ContainsKey(K key) { return FindEntry(key) >= 0; }
    bool Remove(K key)
    {
        CheckKey(key);
        if (!_buckets)
            return false;
        const int32_t hash = Hash(key);
        int32_t& head = _buckets->Elements()[Bucket(hash)];
        for (int32_t previous = -1, entry = head - 1; entry >= 0; previous = entry, entry = _next->Elements()[entry]) {
            if (_hashes->Elements()[entry] != hash || !KeyEquals(_keys->Elements()[entry], key))
                continue;
            if (previous < 0)
                head = _next->Elements()[entry] + 1;
            else
                _next->Elements()[previous] = _next->Elements()[entry];
            _hashes->Elements()[entry] = -1;
            _next->Elements()[entry] = _freeList;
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
        _buckets = nullptr;
        _hashes = _next = nullptr;
        _keys = nullptr;
        _values = nullptr;
        _count = 0;
        _freeList = -1;
        _freeCount = 0;
        ++_version;
    }
    // Visits entries in insertion order while nothing was removed.
    template <class Fn>
    void ForEach(Fn visit)
    {
        for (int32_t i = 0; i < _count; ++i) {
            if (_hashes->Elements()[i] >= 0)
                visit(_keys->Elements()[i], _values->Elements()[i]);
        }
    }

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
    }

private:
    static void CheckKey(const K& key)
    {
        if constexpr (std::is_pointer_v<K>) {
            if (!key)
                Raise<ArgumentNullException>("Value cannot be null.");
        }
    }
    int32_t Hash(const K& key) const
    {
        int32_t hash;
        if constexpr (std::is_same_v<K, String*>)
            hash = _comparer ? _comparer->GetHashCode(key) : StringHash(key);
        else
            hash = ElementHash(key);
        return hash & 0x7FFFFFFF;
    }
    bool KeyEquals(const K& a, const K& b) const
    {
        if constexpr (std::is_same_v<K, String*>)
            return _comparer ? _comparer->Equals(a, b) : StringEquals(a, b);
        else
            return ElementEquals(a, b);
    }
    int32_t Bucket(int32_t hash) const { return hash % _buckets->Length(); }
    int32_t FindEntry(const K& key) const
    {
        CheckKey(key);
        if (!_buckets)
            return -1;
        const int32_t hash = Hash(key);
        for (int32_t entry = _buckets->Elements()[Bucket(hash)] - 1; entry >= 0; entry = _next->Elements()[entry]) {
            if (_hashes->Elements()[entry] == hash && KeyEquals(_keys->Elements()[entry], key))
                return entry;
        }
        return -1;
    }
    void Resize(int32_t capacity)
    {
        ArrayOf<int32_t>* hashes = NewArray<int32_t>(capacity);
        ArrayOf<int32_t>* next = NewArray<int32_t>(capacity);
        ArrayOf<K>* keys = NewArray<K>(capacity);
        ArrayOf<V>* values = NewArray<V>(capacity);
        if (_count > 0) {
            ArrayCopy(_hashes, 0, hashes, 0, _count);
            ArrayCopy(_keys, 0, keys, 0, _count);
            ArrayCopy(_values, 0, values, 0, _count);
        }
        _buckets = NewArray<int32_t>(capacity);
        for (int32_t i = 0; i < _count; ++i) {
            if (hashes->Elements()[i] < 0)
                continue;
            int32_t& head = _buckets->Elements()[hashes->Elements()[i] % capacity];
            next->Elements()[i] = head - 1;
            head = i + 1;
        }
        _hashes = hashes;
        _next = next;
        _keys = keys;
        _values = values;
    }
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
        if (_freeCount > 0) {
            entry = _freeList;
            _freeList = _next->Elements()[entry];
            --_freeCount;
        } else {
            if (!_buckets || _count == _buckets->Length())
                Resize(_buckets ? _buckets->Length() * 2 + 1 : 7);
            entry = _count++;
        }
        const int32_t hash = Hash(key);
        int32_t& head = _buckets->Elements()[Bucket(hash)];
        _hashes->Elements()[entry] = hash;
        _next->Elements()[entry] = head - 1;
        _keys->Elements()[entry] = key;
        _values->Elements()[entry] = value;
        head = entry + 1;
        ++_version;
        return true;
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
