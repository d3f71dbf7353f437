// RandomBindings: the internal calls of TavixEngine.Random, shared by the script-side wrappers and the engine's
// registrar. The generator itself lives on the engine side.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include <cstdint>

#define TAVIX_RANDOM_CALLS(X)                                                                                       \
    X(Random_set_seed, "TavixEngine.Random::set_seed(System.Int32)", void(int32_t))                                \
    X(Random_Range, "TavixEngine.Random::Range(System.Single,System.Single)", float(float, float))                 \
    X(Random_RandomRangeInt, "TavixEngine.Random::RandomRangeInt(System.Int32,System.Int32)",                      \
      int32_t(int32_t, int32_t))                                                                                    \
    X(Random_get_value, "TavixEngine.Random::get_value()", float())
