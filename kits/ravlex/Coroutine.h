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
// stays alive as long as its enumerator. A frame that finishes is freed at once. One its stepper gives up
// midway is destroyed by CoroutineAbandon, which runs the destructors of its locals; one nobody gives up is
// collected with its enumerator, without running them.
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
    void* frame = nullptr;     // the coroutine frame; null once the body has finished or was abandoned
    Object* current = nullptr; // the last yielded value, boxed for values
    bool running = false;      // the body runs (MoveNext is on the stack)
    bool abandoned = false;    // abandoned while running: the frame goes when the step returns

    bool MoveNext() override;
    Object* get_Current() override { return current; }
    void Reset() override; // raises NotSupportedException, as script iterators do
};

// Destroys the frame of a coroutine enumerator nobody will step again, running the destructors of its
// locals; MoveNext then answers false. A frame that is running goes when its step returns. Objects that
// are no coroutine enumerator, and enumerators that finished, are left alone. Main thread only.
void CoroutineAbandon(Object* enumerator);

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
