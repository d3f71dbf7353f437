// AsyncOperationBindings: the engine's implementation of TavixEngine.AsyncOperation's internal call.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/script/AsyncOperationBindings.h"

#include "persistence/AsyncOperation.h"

#include <cstring>

namespace AsyncOperationBindings {

void AsyncOperation_InternalDestroy(ravlex::Object* self)
{
    constexpr size_t kHandleOffset = 16; // right after the runtime's object header
    AsyncOperation* operation = nullptr;
    if (self != nullptr)
        std::memcpy(&operation, reinterpret_cast<const unsigned char*>(self) + kHandleOffset, sizeof(operation));
    if (operation == nullptr)
        RaiseNullReferenceException("GetRef");
    // Only the finalizer calls it, once per object, so the handle keeps its value.
    operation->Release();
}

} // namespace AsyncOperationBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_ASYNCOPERATION_CALLS, AsyncOperationBindings, RegisterAsyncOperationBindings)
