// Stack: the core library's Stack`1, last in first out over a growing array.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ElementTraits.h"
#include "kits/ravlex/Exception.h"

namespace ravlex {

// Holds the elements in slots 0 to _size - 1 of an array, with the top in the last used slot. Push
// replaces a full array with one twice as long, and Pop goes through Peek for its empty check.
// Walks count positions from the top down. ClassDecl builds the runtime class for each element
// type and has Describe register the fields and methods.
template <class T>
struct Stack : Object {
    ArrayOf<T>* _array = nullptr;
    int32_t _size = 0;
    // Goes up on each Push, Pop and Clear, while reads leave it alone.
    int32_t _version = 0;

    int32_t Count() const { return _size; }
    void Push(T item)
    {
        if (!_array || _size == _array->Length()) {
            // _size is 0 here only when there is no array yet or Clear dropped it, so there is
            // nothing to copy; otherwise 4 grows to 8, then 16.
            ArrayOf<T>* grown = NewArray<T>(_size == 0 ? 4 : _size * 2);
            if (_size > 0)
                ArrayCopy(_array, 0, grown, 0, _size);
            _array = grown;
        }
        _array->Elements()[_size++] = item;
        ++_version;
    }
    T Peek()
    {
        if (_size == 0)
            Raise<InvalidOperationException>("Stack empty.");
        return _array->Elements()[_size - 1];
    }
    T Pop()
    {
        // Peek raises on an empty stack before _size or _version has changed.
        T item = Peek();
        // Overwriting the freed slot keeps the array from holding on to a popped reference, which
        // the collector would otherwise still see.
        _array->Elements()[--_size] = T{};
        ++_version;
        return item;
    }
    void Clear()
    {
        // The array is dropped rather than emptied, so the next Push starts again with four slots.
        _array = nullptr;
        _size = 0;
        ++_version;
    }
    bool Contains(T item) const { return CollectionContains(this, item); }
    // The elements from the top down, as foreach gives them.
    ArrayOf<T>* ToArray() const { return CollectionToArray<T>(this); }
    // foreach goes from the top down.
    T WalkItem(int32_t position) const { return _array->Elements()[_size - 1 - position]; }
    // Position 0 is the top: with _size 3, WalkItem reads slots 2, 1 and 0.
    CollectionWalk<Stack> begin() { return {this, 0}; }
    CollectionWalk<Stack> end() { return {this, _size}; }

    static void Describe(ClassBuilder<Stack>& b)
    {
        b.Flags(TypeAttributes::Serializable);
        b.Field("_array", &Stack::_array, FieldAttributes::Private);
        b.Field("_size", &Stack::_size, FieldAttributes::Private);
        b.Field("_version", &Stack::_version, FieldAttributes::Private);
        b.Method("get_Count", &Stack::Count);
        b.Method("Push", &Stack::Push);
        b.Method("Pop", &Stack::Pop);
        b.Method("Peek", &Stack::Peek);
        b.Method("Clear", &Stack::Clear);
        b.Method("Contains", &Stack::Contains);
        b.Method("ToArray", &Stack::ToArray);
    }
};

template <class T>
struct ClassDecl<Stack<T>> {
    static Class* Get()
    {
        return BuildGenericInstance<Stack<T>>(GenericDefinition("System.dll", "System.Collections.Generic", "Stack", 1),
                                              {detail::StorageClassOf<T>()}, &Stack<T>::Describe);
    }
};

} // namespace ravlex
