// ThrowingChain: Outer calls Middle calls Inner, which raises; Wrapping wraps that exception in another.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct ThrowingChain : ravlex::Object {
    // Each keeps its own frame, so a trace names all three.
    [[gnu::noinline]] static void Outer();
    [[gnu::noinline]] static void Middle();
    [[gnu::noinline]] static void Inner();
    // Raises ArgumentException "while wrapping" with Inner's exception as its inner exception.
    [[gnu::noinline]] static void Wrapping();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ThrowingChain)
