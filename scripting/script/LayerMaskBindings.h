// LayerMaskBindings: the internal calls of the bindings file of TavixEngine.LayerMask, Coroutine, ScriptableObject
// and Resources, shared by the script-side wrappers and the engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

#define TAVIX_LAYERMASK_CALLS(X) \
    X(Coroutine_ReleaseCoroutine, "TavixEngine.Coroutine::ReleaseCoroutine()", void(ravlex::Object*))
