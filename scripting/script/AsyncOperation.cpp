// AsyncOperation: registration in the engine's managed library; the finalizer releases the engine operation.
#include "scripting/script/AsyncOperation.h"

#include "scripting/script/AsyncOperationBindings.h"

#include <cstddef>

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_ASYNCOPERATION_CALLS)
} // namespace

void AsyncOperation::InternalDestroy()
{
    AsyncOperation_InternalDestroy(this);
}

void AsyncOperation::Finalize()
{
    // No base class has a finalizer of its own, so an exception raised here leaves nothing undone.
    InternalDestroy();
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::AsyncOperation, "TavixEngine.dll", "TavixEngine", "AsyncOperation")
{
    b.Parent<TavixEngine::YieldInstruction>();
    b.Field("m_Ptr", &TavixEngine::AsyncOperation::m_Ptr, ravlex::FieldAttributes::Private);
    b.Method("InternalDestroy", &TavixEngine::AsyncOperation::InternalDestroy);
    b.VirtualMethod("Finalize", &TavixEngine::AsyncOperation::Finalize, ravlex::MethodAttributes::Family);
}

// The engine reads the operation right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::AsyncOperation, m_Ptr, 16)
