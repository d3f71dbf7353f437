// ElementTraits: equality, hashing and boxing of collection elements, whatever their storage type.
#pragma once

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/String.h"

#include <cstring>
#include <type_traits>

namespace ravlex {

template <class T>
bool ElementEquals(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>) {
        using U = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_same_v<U, String>)
            return StringEquals(a, b);
        else if constexpr (std::is_base_of_v<Object, U>)
            return ObjectEquals(const_cast<U*>(a), const_cast<U*>(b));
        else
            return a == b;
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        return a == b;
    } else {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
}

template <class T>
int32_t ElementHash(const T& value)
{
    if constexpr (std::is_pointer_v<T>) {
        using U = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_same_v<U, String>)
            return StringHash(value);
        else if constexpr (std::is_base_of_v<Object, U>)
            return ObjectGetHashCode(const_cast<U*>(value));
        else
            return static_cast<int32_t>(reinterpret_cast<uintptr_t>(value) >> 3);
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
        return static_cast<Object*>(const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(value));
    else
        return BoxValue(value);
}

} // namespace ravlex
