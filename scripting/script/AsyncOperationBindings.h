// AsyncOperationBindings: the internal call of TavixEngine.AsyncOperation, shared by the script-side wrapper and
// the engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

// Releases the script object's reference on its engine operation; the handle keeps its value.
#define TAVIX_ASYNCOPERATION_CALLS(X) \
    X(AsyncOperation_InternalDestroy, "TavixEngine.AsyncOperation::InternalDestroy()", void(ravlex::Object*))
