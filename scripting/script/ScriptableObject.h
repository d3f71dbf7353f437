// ScriptableObject: the script base of engine assets made from script classes; its engine object is a script
// component without a game object, bound to the script object.
#pragma once

#include "scripting/script/Object.h"

#include "kits/ravlex/String.h"

namespace TavixEngine {

struct ScriptableObject : Object {
    ScriptableObject() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ScriptableObject, Object)

    // The script constructor: an object made with new gets its engine object here, after a warning that
    // names CreateInstance. One the engine made (it carries an instance ID already) is left alone.
    void Construct();

    // A new instance of the script class of that name; null after the logged reason.
    static ScriptableObject* CreateInstance(ravlex::String* className);
    // A new instance of the type's class; null for a type without class.
    static ScriptableObject* CreateInstanceFromType(ravlex::Object* type);
    static ScriptableObject* CreateInstanceOfType(ravlex::Object* type);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::ScriptableObject)
