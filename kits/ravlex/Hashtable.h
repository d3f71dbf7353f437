// Hashtable: the non-generic System.Collections.Hashtable; keys compare by Object.Equals.
#pragma once

#include "kits/ravlex/Dictionary.h"

namespace ravlex {

struct Hashtable : Object {
    Dictionary<Object*, Object*>* m_table = nullptr; // made on first use, so an object made without constructor works

    int32_t Count() { return m_table ? m_table->Count() : 0; }
    // A missing key reads as null.
    Object* get_Item(Object* key);
    void set_Item(Object* key, Object* value);
    void Add(Object* key, Object* value);
    bool ContainsKey(Object* key);
    void Remove(Object* key);
    void Clear();

private:
    Dictionary<Object*, Object*>* Table();
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Hashtable)
