// LightBindings: the internal calls of TavixEngine.Light, shared by the script-side wrappers and the engine's
// registrar. The colour crosses by address, unclamped both ways.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Color.h"

#define TAVIX_LIGHT_CALLS(X)                                                                                        \
    X(Light_INTERNAL_get_color, "TavixEngine.Light::INTERNAL_get_color(TavixEngine.Color&)",                        \
      void(ravlex::Object*, TavixEngine::Color*))                                                                   \
    X(Light_INTERNAL_set_color, "TavixEngine.Light::INTERNAL_set_color(TavixEngine.Color&)",                        \
      void(ravlex::Object*, TavixEngine::Color*))
