// ObjectStack: a stack of objects with room for 16 from the start; the immediate-mode GUI keeps one in a static.
#pragma once

#include "kits/ravlex/Stack.h"

namespace TavixEngine {

struct ObjectStack : ravlex::Stack<ravlex::Object*> {
    ObjectStack();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::ObjectStack)
