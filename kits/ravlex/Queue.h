// Queue: the core library's Queue`1, first in first out over a ring buffer.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ElementTraits.h"
#include "kits/ravlex/Exception.h"

namespace ravlex {

template <class T>
struct Queue : Object {
    ArrayOf<T>* _array = nullptr;
    int32_t _head = 0; // index of the oldest element
    int32_t _size = 0;
    int32_t _version = 0;

    int32_t Count() const { return _size; }
    void Enqueue(T item)
    {
        if (!_array || _size == _array->Length()) {
            ArrayOf<T>* grown = NewArray<T>(_size == 0 ? 4 : _size * 2);
            for (int32_t i = 0; i < _size; ++i)
                grown->Elements()[i] = _array->Elements()[(_head + i) % _array->Length()];
            _array = grown;
            _head = 0;
        }
        _array->Elements()[(_head + _size) % _array->Length()] = item;
        ++_size;
        ++_version;
    }
    T Peek()
    {
        if (_size == 0)
            Raise<InvalidOperationException>("Queue empty.");
        return _array->Elements()[_head];
    }
    T Dequeue()
    {
        T item = Peek();
        _array->Elements()[_head] = T{};
        _head = (_head + 1) % _array->Length();
        --_size;
        ++_version;
        return item;
    }
    void Clear()
    {
        _array = nullptr;
        _head = 0;
        _size = 0;
        ++_version;
    }
    // The element at position from the oldest (0) on; the caller keeps position below the count.
    T At(int32_t position) const { return _array->Elements()[(_head + position) % _array->Length()]; }
    bool Contains(T item) const { return CollectionContains(this, item); }
    // The elements from the oldest on, as foreach gives them.
    ArrayOf<T>* ToArray() const { return CollectionToArray<T>(this); }
    T WalkItem(int32_t position) const { return At(position); }
    CollectionWalk<Queue> begin() { return {this, 0}; }
    CollectionWalk<Queue> end() { return {this, _size}; }

    static void Describe(ClassBuilder<Queue>& b)
    {
        b.Flags(TypeAttributes::Serializable);
        b.Field("_array", &Queue::_array, FieldAttributes::Private);
        b.Field("_head", &Queue::_head, FieldAttributes::Private);
        b.Field("_size", &Queue::_size, FieldAttributes::Private);
        b.Field("_version", &Queue::_version, FieldAttributes::Private);
        b.Method("get_Count", &Queue::Count);
        b.Method("Enqueue", &Queue::Enqueue);
        b.Method("Dequeue", &Queue::Dequeue);
        b.Method("Peek", &Queue::Peek);
        b.Method("Clear", &Queue::Clear);
        b.Method("Contains", &Queue::Contains);
        b.Method("ToArray", &Queue::ToArray);
    }
};

template <class T>
struct ClassDecl<Queue<T>> {
    static Class* Get()
    {
        return BuildGenericInstance<Queue<T>>(GenericDefinition("System.dll", "System.Collections.Generic", "Queue", 1),
                                              {detail::StorageClassOf<T>()}, &Queue<T>::Describe);
    }
};

} // namespace ravlex
