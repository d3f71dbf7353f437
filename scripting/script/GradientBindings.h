// GradientBindings: the internal calls of TavixEngine.Gradient, shared by the script-side wrapper and the engine's
// registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"

// Init: a new native gradient with its defaults, its pointer stored in the script object.
// Cleanup: frees the native gradient when the script object has one.
#define TAVIX_GRADIENT_CALLS(X)                                                 \
    X(Gradient_Init, "TavixEngine.Gradient::Init()", void(ravlex::Object*))     \
    X(Gradient_Cleanup, "TavixEngine.Gradient::Cleanup()", void(ravlex::Object*))
