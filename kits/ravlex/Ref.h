// Ref: a checked script reference. Going through a null Ref raises NullReferenceException into the calling
// script frames, as a dereference does in script code, where a plain pointer would fault the process.
#pragma once

#include <cstddef>
#include <type_traits>

namespace ravlex {

// Raises NullReferenceException "Object reference not set to an instance of an object".
[[noreturn]] void RaiseNullReference();

// Same size and bits as T*, so a Ref field is registered, stored, scanned and serialized as a reference.
template <class T>
class Ref {
public:
    using Target = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : pointer(object) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(Ref<U> other) : pointer(other.Get())
    {
    }

    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    operator T*() const { return pointer; } // tests and comparisons read the pointer unchecked
    T* Get() const { return pointer; }

private:
    T* Checked() const
    {
        if (pointer == nullptr)
            RaiseNullReference();
        return pointer;
    }

    T* pointer = nullptr;
};

namespace detail {
template <class M>
constexpr bool kIsRef = false;
template <class T>
constexpr bool kIsRef<Ref<T>> = true;
} // namespace detail

} // namespace ravlex
