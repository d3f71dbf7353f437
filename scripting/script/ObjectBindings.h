// ObjectBindings: the internal calls of TavixEngine.Object, shared by the script-side wrappers and the
// engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#define TAVIX_OBJECT_CALLS(X)                                                                           \
    X(Object_CompareBaseObjectsInternal,                                                                \
      "TavixEngine.Object::CompareBaseObjectsInternal(TavixEngine.Object,TavixEngine.Object)",          \
      bool(ravlex::Object*, ravlex::Object*))                                                           \
    X(Object_get_name, "TavixEngine.Object::get_name()", ravlex::String*(ravlex::Object*))
