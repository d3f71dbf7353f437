// BehaviourBindings: the internal calls of TavixEngine.Behaviour, shared by the script-side wrappers and the
// engine's registrar. The first argument is the behaviour's script object.
#pragma once

#include "kits/ravlex/InternalCall.h"

#define TAVIX_BEHAVIOUR_CALLS(X)                                                                                  \
    X(Behaviour_get_enabled, "TavixEngine.Behaviour::get_enabled()", bool(ravlex::Object*))                       \
    X(Behaviour_set_enabled, "TavixEngine.Behaviour::set_enabled(System.Boolean)", void(ravlex::Object*, bool))   \
    X(Behaviour_get_isActiveAndEnabled, "TavixEngine.Behaviour::get_isActiveAndEnabled()", bool(ravlex::Object*))
