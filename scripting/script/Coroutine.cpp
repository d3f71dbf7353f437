// Coroutine: registration of the handle and yield classes; the handle's finalizer calls the engine.
#include "scripting/script/Coroutine.h"

#include "scripting/script/LayerMaskBindings.h"

#include <cstddef>

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_LAYERMASK_CALLS)
} // namespace

void Coroutine::Finalize()
{
    // Passes the handle itself rather than m_Ptr, so m_Ptr must still be intact at this point.
    Coroutine_ReleaseCoroutine(this);
}

} // namespace TavixEngine

// Adds no field: one added here would move m_Ptr and m_Seconds away from offset 16 and fail the
// asserts below.
RAVLEX_DEFINE_CLASS(TavixEngine::YieldInstruction, "TavixEngine.dll", "TavixEngine", "YieldInstruction") {}

RAVLEX_DEFINE_CLASS(TavixEngine::Coroutine, "TavixEngine.dll", "TavixEngine", "Coroutine")
{
    b.Parent<TavixEngine::YieldInstruction>().Flags(ravlex::TypeAttributes::Sealed);
    b.Field("m_Ptr", &TavixEngine::Coroutine::m_Ptr, ravlex::FieldAttributes::Private);
    // Virtual with family access, the form Finalize has on System.Object.
    b.VirtualMethod("Finalize", &TavixEngine::Coroutine::Finalize, ravlex::MethodAttributes::Family);
}

RAVLEX_DEFINE_CLASS(TavixEngine::WaitForSeconds, "TavixEngine.dll", "TavixEngine", "WaitForSeconds")
{
    b.Parent<TavixEngine::YieldInstruction>().Flags(ravlex::TypeAttributes::Sealed);
    b.Field("m_Seconds", &TavixEngine::WaitForSeconds::m_Seconds, ravlex::FieldAttributes::Private);
    b.Method("Construct", &TavixEngine::WaitForSeconds::Construct);
}

RAVLEX_DEFINE_CLASS(TavixEngine::WaitForFixedUpdate, "TavixEngine.dll", "TavixEngine", "WaitForFixedUpdate")
{
    // With no field of its own, the object's class is all that tells this wait from the others.
    b.Parent<TavixEngine::YieldInstruction>().Flags(ravlex::TypeAttributes::Sealed);
}

RAVLEX_DEFINE_CLASS(TavixEngine::WaitForEndOfFrame, "TavixEngine.dll", "TavixEngine", "WaitForEndOfFrame")
{
    b.Parent<TavixEngine::YieldInstruction>().Flags(ravlex::TypeAttributes::Sealed);
}

// The engine reads the first field of each right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Coroutine, m_Ptr, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::WaitForSeconds, m_Seconds, 16)
