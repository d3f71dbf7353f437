// AsyncOperation: registration in the engine's managed library.
#include "scripting/script/AsyncOperation.h"

#include <cstddef>

RAVLEX_DEFINE_CLASS(TavixEngine::AsyncOperation, "TavixEngine.dll", "TavixEngine", "AsyncOperation")
{
    b.Parent<TavixEngine::YieldInstruction>();
    b.Field("m_Ptr", &TavixEngine::AsyncOperation::m_Ptr, ravlex::FieldAttributes::Private);
}

// The engine reads the operation right after the runtime's 16-byte header.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::AsyncOperation, m_Ptr, 16)
