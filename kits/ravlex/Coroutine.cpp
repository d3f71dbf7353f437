// Coroutine: the enumerator's steps and the frames' memory.
#include "kits/ravlex/Coroutine.h"

#include <gc/gc.h>

namespace ravlex {

namespace {

using CoroutineHandle = std::coroutine_handle<CoroutinePromise>;

} // namespace

void* AllocateCoroutineFrame(size_t sizeBytes)
{
    return AllocateScanned(sizeBytes);
}

// Reached through the promise's operator delete when a handle is destroyed, so the memory goes
// back at that moment instead of waiting for a collection.
void FreeCoroutineFrame(void* frame)
{
    GC_FREE(frame);
}

// Ties frame and enumerator together in both directions: the enumerator resumes the frame, and the
// promise writes yielded values into the enumerator. The body has not started yet, as
// initial_suspend holds it until the first MoveNext.
Iterator CoroutinePromise::get_return_object()
{
    CoroutineEnumerator* created = New<CoroutineEnumerator>();
    created->frame = CoroutineHandle::from_promise(*this).address();
    enumerator = created;
    return Iterator(created);
}

std::suspend_always CoroutinePromise::yield_value(std::nullptr_t)
{
    enumerator->current = nullptr;
    return {};
}

namespace {

void CoroutineDestroyFrame(CoroutineEnumerator& enumerator)
{
    CoroutineHandle handle = CoroutineHandle::from_address(enumerator.frame);
    // The enumerator is cleared before destroy, since destructors of the body's locals may call
    // back into it and must then find no frame.
    enumerator.frame = nullptr;
    enumerator.current = nullptr;
    enumerator.abandoned = false;
    handle.destroy();
}

// Clears the running mark however the step ends.
struct CoroutineRunningScope {
    CoroutineEnumerator& enumerator;
    explicit CoroutineRunningScope(CoroutineEnumerator& running) : enumerator(running) { enumerator.running = true; }
    ~CoroutineRunningScope() { enumerator.running = false; }
};

} // namespace

// Gives true when the body stopped at a co_yield, false when it ended; an exception from the body
// is thrown on after cleanup.
bool CoroutineEnumerator::MoveNext()
{
    if (!frame || running) // a body cannot step itself
        return false;
    CoroutineHandle handle = CoroutineHandle::from_address(frame);
    {
        CoroutineRunningScope scope(*this);
        handle.resume();
    }
    // The exception is copied out first because the promise lives inside the frame destroyed
    // below.
    std::exception_ptr exception = handle.promise().exception;
    if (!exception && !handle.done()) {
        if (!abandoned)
            return true;
        CoroutineDestroyFrame(*this); // given up while this step ran
        return false;
    }
    frame = nullptr;
    abandoned = false;
    handle.destroy();
    if (exception)
        std::rethrow_exception(exception);
    return false;
}

void CoroutineAbandon(Object* object)
{
    if (!object || object->GetClass() != ClassOf<CoroutineEnumerator>())
        return;
    CoroutineEnumerator& enumerator = *static_cast<CoroutineEnumerator*>(object);
    if (!enumerator.frame)
        return;
    // Destroying a frame whose body is on the stack would pull its locals away, so MoveNext does
    // it after resume returns.
    if (enumerator.running) {
        enumerator.abandoned = true;
        return;
    }
    CoroutineDestroyFrame(enumerator);
}

void CoroutineEnumerator::Reset()
{
    Raise<NotSupportedException>("Specified method is not supported.");
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::CoroutineEnumerator, ravlex::kCorlibAssembly, "Ravlex.Internal", "CoroutineEnumerator")
{
    b.Interface<ravlex::IEnumerator>().Flags(ravlex::TypeAttributes::Sealed);
    b.Field("current", &ravlex::CoroutineEnumerator::current, ravlex::FieldAttributes::Private);
    b.VirtualMethod("MoveNext", &ravlex::CoroutineEnumerator::MoveNext);
    b.VirtualMethod("get_Current", &ravlex::CoroutineEnumerator::get_Current);
    b.VirtualMethod("Reset", &ravlex::CoroutineEnumerator::Reset);
}
