// ComponentBindings: the engine's implementations of TavixEngine.Component's internal calls. Every call but
// InternalGetGameObject works on the component's game object and raises TavixException when there is none.
#include "scripting/ScriptBindings.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectQueries.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/ComponentBindings.h"

#include "object/ClassIDs.h"
#include "object/GameObject.h"
#include "object/TagManager.h"
#include "object/Transform.h"

#include <string>

namespace {

// The component's game object, its lazily held reference resolved and stored back; TavixException when none.
GameObject& GetComponentGameObjectOrThrow(Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        RaiseTavixException("The component is not attached to any game object!");
    return *gameObject;
}

// The shared way in for the bindings that work on the game object. The script object is checked
// first and the attachment second, so callers get a reference they can use without a test of their
// own.
GameObject& GameObjectOfScriptComponent(ravlex::Object* self)
{
    return GetComponentGameObjectOrThrow(ScriptingObjectToComponentOrThrow(self));
}

// Turns a null type into an ArgumentException before the runtime is asked for its class.
ScriptingClassPtr ComponentSearchClassOrRaise(ravlex::Object* type)
{
    if (type == nullptr)
        RaiseArgumentException("Type cannot be null.");
    return ScriptingClassFromSystemType(type);
}

// Also accepts components of classes derived from classID. The getters for base classes such as
// Renderer and Collider need this, since an exact match would miss their derived classes.
ravlex::Object* FirstDerivedFrom(ravlex::Object* self, int32_t classID)
{
    return GetOrCreateScriptingObject(GameObjectOfScriptComponent(self).FindComponentDerivedFrom(classID));
}

// Accepts only components whose class is classID itself; the camera, light and animation getters
// use it.
ravlex::Object* FirstOfExactClass(ravlex::Object* self, int32_t classID)
{
    return GetOrCreateScriptingObject(GameObjectOfScriptComponent(self).FindComponentOfExactClass(classID));
}

} // namespace

namespace ComponentBindings {

ravlex::Object* Component_InternalGetTransform(ravlex::Object* self)
{
    return GetOrCreateScriptingObject(GameObjectOfScriptComponent(self).FindTransform());
}

// Does not go through GetComponentGameObjectOrThrow, so for an unattached component the null
// pointer is passed on instead of raising. The script object itself is still checked.
ravlex::Object* Component_InternalGetGameObject(ravlex::Object* self)
{
    return GetOrCreateScriptingObject(ScriptingObjectToComponentOrThrow(self).GetGameObjectPtr());
}

ravlex::Object* Component_get_rigidbody(ravlex::Object* self) { return FirstDerivedFrom(self, ClassIDs::Rigidbody); }
ravlex::Object* Component_get_camera(ravlex::Object* self) { return FirstOfExactClass(self, ClassIDs::Camera); }
ravlex::Object* Component_get_light(ravlex::Object* self) { return FirstOfExactClass(self, ClassIDs::Light); }
ravlex::Object* Component_get_animation(ravlex::Object* self) { return FirstOfExactClass(self, ClassIDs::Animation); }
ravlex::Object* Component_get_renderer(ravlex::Object* self) { return FirstDerivedFrom(self, ClassIDs::Renderer); }
ravlex::Object* Component_get_audio(ravlex::Object* self) { return FirstDerivedFrom(self, ClassIDs::AudioSource); }
ravlex::Object* Component_get_guiText(ravlex::Object* self) { return FirstDerivedFrom(self, ClassIDs::GUIText); }
ravlex::Object* Component_get_guiTexture(ravlex::Object* self) { return FirstDerivedFrom(self, ClassIDs::GUITexture); }
ravlex::Object* Component_get_collider(ravlex::Object* self) { return FirstDerivedFrom(self, ClassIDs::Collider); }

ravlex::Object* Component_GetComponent(ravlex::Object* self, ravlex::Object* type)
{
    // The type is handed on as it came; unlike in the calls below, a null one raises no
    // ArgumentException at this point.
    return GetComponentByScriptingType(GameObjectOfScriptComponent(self), type);
}

ravlex::Array* Component_GetComponents(ravlex::Object* self, ravlex::Object* type)
{
    // Resolved before the type is checked, so an unattached component raises TavixException even
    // when the type is null too.
    GameObject& gameObject = GameObjectOfScriptComponent(self);
    return GetComponentsIntoArray(gameObject, ComponentSearchClassOrRaise(type), false, false, true, false);
}

void Component_GetComponentsForListInternal(ravlex::Object* self, ravlex::Object* searchType,
                                            ravlex::Object* elementType, bool recursive, bool includeInactive,
                                            ravlex::Object* list)
{
    GameObject& gameObject = GameObjectOfScriptComponent(self);
    // Both types pass the same check, so a null one raises the same message whichever of the two
    // it is.
    GetComponentsIntoList(gameObject, ComponentSearchClassOrRaise(searchType), ComponentSearchClassOrRaise(elementType),
                          recursive, includeInactive, false, list);
}

ravlex::String* Component_get_tag(ravlex::Object* self)
{
    const std::string& name = TagToString(GameObjectOfScriptComponent(self).GetTag());
    // An empty name means that the tag number has no entry, so it is raised as an error rather
    // than returned to the script as an empty tag.
    if (name.empty())
        RaiseTavixException("GameObject has undefined tag!");
    return ScriptingStringNew(name.c_str());
}

// Everything that can be refused comes before SetTag, so an unknown name leaves the old tag in
// place.
void Component_set_tag(ravlex::Object* self, ravlex::String* tag)
{
    GameObject& gameObject = GameObjectOfScriptComponent(self);
    const std::string name = ScriptingStringToUTF8(tag);
    const int32_t tagID = StringToTag(name);
    // Has to be caught before the cast below, which would turn -1 into 65535 and store it as if it
    // were a real tag.
    if (tagID == -1)
        RaiseTavixException("Tag: %s is not defined!", name.c_str());
    gameObject.SetTag(static_cast<uint16_t>(tagID));
}

} // namespace ComponentBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_COMPONENT_CALLS, ComponentBindings, RegisterComponentBindings)
