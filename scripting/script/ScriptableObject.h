// ScriptableObject: the script base of engine assets made from script classes; its engine object is a script
// component without a game object, bound to the script object.
#pragma once

#include "scripting/script/Object.h"

namespace TavixEngine {

struct ScriptableObject : Object {
    ScriptableObject() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ScriptableObject, Object)
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::ScriptableObject)
