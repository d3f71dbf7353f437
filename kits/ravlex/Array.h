// Array: one-dimensional script arrays, a 32-byte header then the elements (references 8 bytes, values inline).
#pragma once

#include "kits/ravlex/Corlib.h"

namespace ravlex {

struct Array : Object {
    void* bounds = nullptr;   // multi-dimensional bounds; null for one-dimensional arrays
    uint64_t length = 0;      // element count

    unsigned char* Data() { return reinterpret_cast<unsigned char*>(this) + sizeof(Array); }
    const unsigned char* Data() const { return reinterpret_cast<const unsigned char*>(this) + sizeof(Array); }
    int32_t Length() const { return static_cast<int32_t>(length); }
};

static_assert(sizeof(Array) == 32, "the array header is 32 bytes");

// The array class of an element class (rank 1 is the one-dimensional "T[]").
Class* ArrayClass(Class* elementClass, int32_t rank = 1);
// A zeroed array; raises OverflowException for a negative length.
Array* ArrayNew(Class* elementClass, int32_t length);
// Address of element index; the caller keeps index within the length.
void* ArrayElementAddress(Array* array, int32_t index, int32_t elementSize);
// Raises IndexOutOfRangeException for an index outside the array.
void ArrayCheckIndex(const Array* array, int32_t index);
void ArrayCopy(Array* source, int32_t sourceIndex, Array* destination, int32_t destinationIndex, int32_t count);

// A typed view: E is the element's storage type (int32_t, Vector3, Enemy*).
template <class E>
struct ArrayOf : Array {
    E* Elements() { return reinterpret_cast<E*>(Data()); }
    const E* Elements() const { return reinterpret_cast<const E*>(Data()); }
    E& operator[](int32_t index)
    {
        ArrayCheckIndex(this, index);
        return Elements()[index];
    }
    const E& operator[](int32_t index) const
    {
        ArrayCheckIndex(this, index);
        return Elements()[index];
    }
    E* begin() { return Elements(); }
    E* end() { return Elements() + length; }
};

template <class E>
ArrayOf<E>* NewArray(int32_t length)
{
    return static_cast<ArrayOf<E>*>(ArrayNew(detail::StorageClassOf<E>(), length));
}

template <class E>
struct ClassDecl<ArrayOf<E>> {
    static Class* Get() { return ArrayClass(detail::StorageClassOf<E>(), 1); }
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::Array)
