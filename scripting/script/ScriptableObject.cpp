// ScriptableObject: registration in the engine's managed library and the creation members over the LayerMask
// bindings file.
#include "scripting/script/ScriptableObject.h"

#include "scripting/script/LayerMaskBindings.h"

namespace TavixEngine {

namespace {
// Creates script-made engine assets by forwarding to internal calls, whose wrappers this line
// defines. Construct serves objects that a script makes with new, while the CreateInstance members
// ask the engine for a new instance.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_LAYERMASK_CALLS)
} // namespace

void ScriptableObject::Construct()
{
    // Passes the object itself, so the engine works on this instance instead of making another.
    ScriptableObject_Internal_CreateScriptableObject(this);
}

ScriptableObject* ScriptableObject::CreateInstance(ravlex::String* className)
{
    return static_cast<ScriptableObject*>(ScriptableObject_CreateInstance(className));
}

ScriptableObject* ScriptableObject::CreateInstanceFromType(ravlex::Object* type)
{
    return static_cast<ScriptableObject*>(ScriptableObject_CreateInstanceFromType(type));
}

ScriptableObject* ScriptableObject::CreateInstanceOfType(ravlex::Object* type)
{
    // Gives the same result as CreateInstanceFromType under a second registered name.
    return CreateInstanceFromType(type);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::ScriptableObject, "TavixEngine.dll", "TavixEngine", "ScriptableObject")
{
    using T = TavixEngine::ScriptableObject;
    b.Parent<TavixEngine::Object>();
    b.Method("Construct", &T::Construct);
    b.Method("CreateInstance", &T::CreateInstance);
    b.Method("CreateInstanceFromType", &T::CreateInstanceFromType);
    b.Method("CreateInstanceOfType", &T::CreateInstanceOfType);
}
