// AsyncOperation: the script side of an engine operation that finishes later; coroutines yield it to wait.
#pragma once

#include "scripting/script/Coroutine.h"

namespace TavixEngine {

// Made by the engine; m_Ptr is the engine's operation (one counted reference), or null for one made by
// script code.
struct AsyncOperation : YieldInstruction {
    void* m_Ptr = nullptr;

    // Releases the reference; raises NullReferenceException "GetRef" when the handle is null.
    void InternalDestroy();
    // Gives the reference back once no script holds the object.
    void Finalize();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::AsyncOperation)
