// ElementTraits: equality, hashing and boxing of collection elements, whatever their storage type.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <cstring>
#include <type_traits>

namespace ravlex {

// The errors the collections share.
[[noreturn]] void RaiseCollectionModified();
[[noreturn]] void RaiseIndexOutOfRange();

// foreach over a List, Stack or Queue in C++: positions 0 to the count, the item at each is the
// collection's WalkItem(position); the walk fails once the collection changed under it, as the script
// enumerators do.
template <class C>
class CollectionWalk {
public:
    CollectionWalk(C* collection, int32_t position) : collection(collection), position(position),
        version(collection->_version) {}
    decltype(auto) operator*() const { return collection->WalkItem(position); }
    CollectionWalk& operator++()
    {
        ++position;
        return *this;
    }
    bool operator!=(const CollectionWalk& other) const
    {
        if (version != collection->_version)
            RaiseCollectionModified();
        return position != other.position;
    }

private:
    C* collection;
    int32_t position;
    int32_t version;
};


namespace detail {

// The full object behind an element reference (an interface pointer points into the object).
template <class U>
Object* ElementAsObject(U* reference)
{
    if constexpr (std::is_base_of_v<Object, std::remove_cv_t<U>>)
        return const_cast<std::remove_cv_t<U>*>(reference);
    else
        return reference ? dynamic_cast<Object*>(const_cast<std::remove_cv_t<U>*>(reference)) : nullptr;
}

template <class U>
constexpr bool kIsScriptReference = std::is_base_of_v<Object, U> || std::is_polymorphic_v<U>;

} // namespace detail

// The default equality comparer of the collections: strings by content, other references by their
// class's Equals (identity unless overridden), floats by float equality (NaN equals NaN), other numbers
// and enums by value, value types by their class's rule (ValueEquals).
template <class T>
bool ElementEquals(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>) {
        using U = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_same_v<U, String>)
            return StringEquals(a, b);
        else if constexpr (detail::kIsScriptReference<U>)
            return ElementObjectEquals(detail::ElementAsObject(a), detail::ElementAsObject(b));
        else
            return a == b;
    } else if constexpr (std::is_floating_point_v<T>) {
        return a == b || (a != a && b != b);
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return a == b;
    } else {
        return ValueEquals(ClassOf<T>(), &a, &b);
    }
}

template <class T>
int32_t ElementHash(const T& value)
{
    if constexpr (std::is_pointer_v<T>) {
        using U = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_same_v<U, String>)
            return StringHash(value);
        else if constexpr (detail::kIsScriptReference<U>)
            return ObjectGetHashCode(detail::ElementAsObject(value));
        else
            return static_cast<int32_t>(reinterpret_cast<uintptr_t>(value) >> 3);
    } else if constexpr (std::is_floating_point_v<T> || !(std::is_arithmetic_v<T> || std::is_enum_v<T>)) {
        return ValueGetHashCode(ClassOf<T>(), &value);
    } else {
        uint32_t hash = 2166136261u;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            hash = (hash ^ bytes[i]) * 16777619u;
        return static_cast<int32_t>(hash);
    }
}

// An element as an object: references as they are, values boxed.
template <class T>
Object* ElementToObject(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return detail::ElementAsObject(value);
    else
        return BoxValue(value);
}

// Contains and ToArray of a walkable collection, in walk order.
template <class C, class T>
bool CollectionContains(const C* collection, const T& item)
{
    for (int32_t i = 0; i < collection->Count(); ++i) {
        if (ElementEquals<T>(collection->WalkItem(i), item))
            return true;
    }
    return false;
}

template <class T, class C>
ArrayOf<T>* CollectionToArray(const C* collection)
{
    ArrayOf<T>* array = NewArray<T>(collection->Count());
    for (int32_t i = 0; i < collection->Count(); ++i)
        array->Elements()[i] = collection->WalkItem(i);
    return array;
}

} // namespace ravlex
