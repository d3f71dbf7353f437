// UnhandledThrower: a test script component whose Start lets a script exception escape the outermost script frame
// of a thread: first of a script thread of its own, then of the main thread.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct UnhandledThrower : TavixEngine::MonoBehaviour {
    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::UnhandledThrower)
