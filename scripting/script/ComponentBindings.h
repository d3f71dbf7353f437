// ComponentBindings: the internal calls of TavixEngine.Component, shared by the script-side wrappers and the
// engine's registrar. The first argument is the component's script object.
#pragma once

#include "kits/ravlex/InternalCall.h"

#define TAVIX_COMPONENT_CALLS(X)                                                                                  \
    X(Component_InternalGetTransform, "TavixEngine.Component::InternalGetTransform()",                            \
      ravlex::Object*(ravlex::Object*))                                                                           \
    X(Component_InternalGetGameObject, "TavixEngine.Component::InternalGetGameObject()",                          \
      ravlex::Object*(ravlex::Object*))
