// Hashtable: the non-generic System.Collections.Hashtable; keys compare by Object.Equals, or string keys
// by the comparer it was made with. It enumerates like Dictionary: insertion order, freed entries
// reused most recent first.
#pragma once

#include "kits/ravlex/Dictionary.h"

namespace ravlex {

struct Hashtable : Object {
    Dictionary<Object*, Object*>* m_table = nullptr; // made on first use, so an object made without constructor works

    Hashtable() = default;
    explicit Hashtable(StringComparer* comparer);

    int32_t Count() { return m_table ? m_table->Count() : 0; }
    // A missing key reads as null.
    Object* get_Item(Object* key);
    void set_Item(Object* key, Object* value);
    void Add(Object* key, Object* value);
    bool ContainsKey(Object* key);
    bool Contains(Object* key) { return ContainsKey(key); }
    bool ContainsValue(Object* value);
    void Remove(Object* key);
    void Clear();
    // foreach (DictionaryEntry entry in table) from script code: Current is a boxed DictionaryEntry.
    IEnumerator* GetEnumerator();
    // The same walk in C++, and over .Keys and .Values.
    DictionaryWalk<Object*, Object*, DictionaryPart::Entry> begin() { return {Table(), 0}; }
    DictionaryWalk<Object*, Object*, DictionaryPart::Entry> end() { return {Table(), Table()->_count}; }
    DictionaryRange<Object*, Object*, DictionaryPart::Key> Keys() { return Table()->Keys(); }
    DictionaryRange<Object*, Object*, DictionaryPart::Value> Values() { return Table()->Values(); }

    Dictionary<Object*, Object*>* Table();
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Hashtable)
