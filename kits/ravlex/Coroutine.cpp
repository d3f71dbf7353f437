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

void FreeCoroutineFrame(void* frame)
{
    GC_FREE(frame);
}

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

bool CoroutineEnumerator::MoveNext()
{
    if (!frame)
        return false;
    CoroutineHandle handle = CoroutineHandle::from_address(frame);
    handle.resume();
    std::exception_ptr exception = handle.promise().exception;
    if (!exception && !handle.done())
        return true;
    frame = nullptr;
    handle.destroy();
    if (exception)
        std::rethrow_exception(exception);
    return false;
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
