// ComponentBindings: the engine's implementations of TavixEngine.Component's internal calls.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/ComponentBindings.h"

#include "object/GameObject.h"
#include "object/Transform.h"

namespace {

// The component's game object, its lazily held reference resolved and stored back; TavixException when none.
GameObject& GetComponentGameObjectOrThrow(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseTavixException("The component is not attached to any game object!");
    return *gameObject;
}

} // namespace

namespace ComponentBindings {

ravlex::Object* Component_InternalGetTransform(ravlex::Object* self)
{
    Component& component = ScriptingObjectToComponentOrThrow(self);
    return GetOrCreateScriptingObject(GetComponentGameObjectOrThrow(component).FindTransform());
}

ravlex::Object* Component_InternalGetGameObject(ravlex::Object* self)
{
    return GetOrCreateScriptingObject(ScriptingObjectToComponentOrThrow(self).GetGameObjectPtr());
}

} // namespace ComponentBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_COMPONENT_CALLS, ComponentBindings, RegisterComponentBindings)
