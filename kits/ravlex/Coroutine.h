// Coroutine: script coroutines written as C++20 coroutines, seen by the engine as an IEnumerator.
//
//     ravlex::Iterator Enemy::Patrol(int32_t steps)
//     {
//         for (int32_t i = 0; i < steps; ++i)
//             co_yield i;        // Current is the boxed value
//         co_yield nullptr;      // Current is null
//     }
//     IEnumerator* Enemy::StartPatrol() { return Patrol(3); }
//
// The coroutine frame lives in scanned collector memory: its locals may be script references, and it
// stays alive as long as its enumerator. A frame that finishes is freed at once; one abandoned midway is
// collected with its enumerator, without running the destructors of its locals.
#pragma once

#include "kits/ravlex/ElementTraits.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/IEnumerator.h"

#include <coroutine>
#include <exception>

namespace ravlex {

void* AllocateCoroutineFrame(size_t sizeBytes);
void FreeCoroutineFrame(void* frame);

struct CoroutineEnumerator;

struct CoroutinePromise {
    CoroutineEnumerator* enumerator = nullptr;
    std::exception_ptr exception; // what the body threw; MoveNext throws it on

    static void* operator new(size_t sizeBytes) { return AllocateCoroutineFrame(sizeBytes); }
    static void operator delete(void* frame) { FreeCoroutineFrame(frame); }

    class Iterator get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(std::nullptr_t);
    template <class T>
    std::suspend_always yield_value(const T& value);
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
};

// The enumerator of one coroutine run: MoveNext runs the body to its next co_yield.
struct CoroutineEnumerator : Object, IEnumerator {
    void* frame = nullptr;     // the coroutine frame; null once the body has finished
    Object* current = nullptr; // the last yielded value, boxed for values

    bool MoveNext() override;
    Object* get_Current() override { return current; }
    void Reset() override; // raises NotSupportedException, as script iterators do
};

// The return type of a script coroutine; converts to the enumerator the engine steps.
class Iterator {
public:
    using promise_type = CoroutinePromise;

    explicit Iterator(CoroutineEnumerator* enumerator) : enumerator(enumerator) {}
    CoroutineEnumerator* Get() const { return enumerator; }
    operator IEnumerator*() const { return enumerator; }

private:
    CoroutineEnumerator* enumerator;
};

template <class T>
std::suspend_always CoroutinePromise::yield_value(const T& value)
{
    enumerator->current = ElementToObject(value);
    return {};
}

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::CoroutineEnumerator)
