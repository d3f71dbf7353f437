// GameObjectBindings: the engine's implementations of TavixEngine.GameObject's internal calls. Every instance call
// turns its script object into the game object first and raises NullReferenceException for a dead one.
#include "scripting/ScriptBindings.h"

#include "scripting/GameObjectScriptHelpers.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectQueries.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/script/GameObjectBindings.h"

#include "object/AddComponent.h"
#include "object/ClassIDs.h"
#include "object/Component.h"
#include "object/GameObject.h"
#include "object/GameObjectUtility.h"
#include "object/Transform.h"

#include <string>
#include <vector>

namespace {

// A null type raises an argument error instead of reaching the conversion; a failed conversion is
// a separate case that passes through as whatever ScriptingClassFromSystemType answers.
ScriptingClassPtr ScriptClassOfTypeOrRaise(ravlex::Object* type)
{
    if (type == nullptr)
        RaiseArgumentException("Type cannot be null.");
    return ScriptingClassFromSystemType(type);
}

// Accepts components of the class or of a class derived from it. The collider and renderer getters
// need this, because the component on an object is normally of a more specific class than the one
// asked for.
ravlex::Object* FirstDerivedFrom(ravlex::Object* self, int32_t classID)
{
    return GetOrCreateScriptingObject(ScriptingObjectToGameObjectOrThrow(self).FindComponentDerivedFrom(classID));
}

// Unlike FirstDerivedFrom, passes over a component whose class merely derives from the requested
// one.
ravlex::Object* FirstOfExactClass(ravlex::Object* self, int32_t classID)
{
    return GetOrCreateScriptingObject(ScriptingObjectToGameObjectOrThrow(self).FindComponentOfExactClass(classID));
}

// The matches of one tag search; kept for the life of the process so its storage is reused (main thread only).
std::vector<GameObject*>& TagSearchScratch()
{
    // One vector serves each call, so a caller must clear it before use and finish reading it
    // before another tag search starts; a nested search would overwrite the results.
    static std::vector<GameObject*> scratch;
    return scratch;
}

} // namespace

namespace GameObjectBindings {

// The object is converted before the search runs, so a dead one raises first; the type goes on
// unchecked, a null one included.
ravlex::Object* GameObject_GetComponent(ravlex::Object* self, ravlex::Object* type)
{
    return GetComponentByScriptingType(ScriptingObjectToGameObjectOrThrow(self), type);
}

// Static batching is decided when the data is built; the flag changes nothing at run time.
void GameObject_set_isStatic(ravlex::Object* self, bool)
{
    // The result is dropped on purpose: the conversion is called for its exception, so that
    // setting the flag on a dead object fails like the other setters.
    ScriptingObjectToGameObjectOrThrow(self);
}

void GameObject_GetComponentsForListInternal(ravlex::Object* self, ravlex::Object* searchType,
                                             ravlex::Object* elementType, bool recursive, bool includeInactive,
                                             bool upward, ravlex::Object* list)
{
    // Resolved in its own statement so that a dead object is reported before a null type. As an
    // argument of the call below it would have no fixed order against the type checks.
    GameObject& gameObject = ScriptingObjectToGameObjectOrThrow(self);
    // C++ leaves open which of the two type checks runs first. Both raise the same text, so a
    // script cannot tell the difference.
    GetComponentsIntoList(gameObject, ScriptClassOfTypeOrRaise(searchType), ScriptClassOfTypeOrRaise(elementType),
                          recursive, includeInactive, upward, list);
}

ravlex::Array* GameObject_GetComponentsInternal(ravlex::Object* self, ravlex::Object* type, bool typedResult,
                                                bool recursive, bool includeInactive, bool upward)
{
    // Same order as in the list variant: the dead object is reported first, then the null type.
    GameObject& gameObject = ScriptingObjectToGameObjectOrThrow(self);
    return GetComponentsIntoArray(gameObject, ScriptClassOfTypeOrRaise(type), typedResult, recursive,
                                  includeInactive, upward);
}

ravlex::Object* GameObject_get_transform(ravlex::Object* self)
{
    return GetOrCreateScriptingObject(ScriptingObjectToGameObjectOrThrow(self).FindTransform());
}

ravlex::Object* GameObject_get_rigidbody(ravlex::Object* self)
{
    return FirstDerivedFrom(self, ClassIDs::Rigidbody);
}

// Matches the exact class, so a component of a class derived from Light is not found here;
// animation works the same way, while the other component getters accept derived classes.
ravlex::Object* GameObject_get_light(ravlex::Object* self)
{
    return FirstOfExactClass(self, ClassIDs::Light);
}

ravlex::Object* GameObject_get_animation(ravlex::Object* self)
{
    return FirstOfExactClass(self, ClassIDs::Animation);
}

ravlex::Object* GameObject_get_renderer(ravlex::Object* self)
{
    return FirstDerivedFrom(self, ClassIDs::Renderer);
}

ravlex::Object* GameObject_get_audio(ravlex::Object* self)
{
    return FirstDerivedFrom(self, ClassIDs::AudioSource);
}

ravlex::Object* GameObject_get_guiText(ravlex::Object* self)
{
    return FirstDerivedFrom(self, ClassIDs::GUIText);
}

ravlex::Object* GameObject_get_guiTexture(ravlex::Object* self)
{
    return FirstDerivedFrom(self, ClassIDs::GUITexture);
}

ravlex::Object* GameObject_get_collider(ravlex::Object* self)
{
    return FirstDerivedFrom(self, ClassIDs::Collider);
}

int32_t GameObject_get_layer(ravlex::Object* self)
{
    return static_cast<int32_t>(ScriptingObjectToGameObjectOrThrow(self).GetLayer());
}

// Negative layers become large unsigned ones, which the range check refuses like 32 and above.
void GameObject_set_layer(ravlex::Object* self, int32_t layer)
{
    // For example, layer -1 becomes 4294967295 and so fails the same upper limit as 32; no
    // separate test for negatives is needed.
    ScriptingObjectToGameObjectOrThrow(self).SetLayer(static_cast<uint32_t>(layer));
}

void GameObject_SetActive(ravlex::Object* self, bool active)
{
    ScriptingObjectToGameObjectOrThrow(self).SetSelfActive(active);
}

// Writes the same flag as SetActive, the object's own one; SetActiveRecursively is the call that
// goes through the children.
void GameObject_set_active(ravlex::Object* self, bool active)
{
    GameObject_SetActive(self, active);
}

bool GameObject_get_activeSelf(ravlex::Object* self)
{
    return ScriptingObjectToGameObjectOrThrow(self).IsSelfActive();
}

// Differs from activeSelf, which reads back the object's own flag: an object can be active itself
// while an inactive parent keeps it inactive in the hierarchy.
bool GameObject_get_activeInHierarchy(ravlex::Object* self)
{
    return ScriptingObjectToGameObjectOrThrow(self).IsActiveInHierarchy();
}

void GameObject_SetActiveRecursively(ravlex::Object* self, bool active)
{
    ScriptingObjectToGameObjectOrThrow(self).SetActiveRecursively(active);
}

ravlex::Object* GameObject_FindGameObjectWithTag(ravlex::String* tagName)
{
    // An unknown tag name raises here, before any search, so the cast to unsigned is applied to
    // the tag of a known name.
    const int32_t tag = TagNameToTagOrRaise(ScriptingStringToUTF8(tagName));
    return GetOrCreateScriptingObject(FindGameObjectWithTag(static_cast<uint32_t>(tag)));
}

ravlex::Array* GameObject_FindGameObjectsWithTag(ravlex::String* tagName)
{
    const int32_t tag = TagNameToTagOrRaise(ScriptingStringToUTF8(tagName));
    std::vector<GameObject*>& found = TagSearchScratch();
    // The vector still holds the pointers of the previous search, and those objects may have been
    // deleted since.
    found.clear();
    FindGameObjectsWithTag(static_cast<uint32_t>(tag), found);
    ScriptingManager* manager = GetScriptingManagerIfExists();
    ScriptingClassPtr elementClass = manager != nullptr ? manager->GetClassForClassID(ClassIDs::GameObject) : nullptr;
    // The length is fixed from the finished search. With no match it is 0 and the loop below does
    // not run, so a script can loop over the result without a special case.
    ScriptingArrayPtr result = ScriptingArrayNew(elementClass, static_cast<int32_t>(found.size()));
    // Each wrapper goes into the script array as soon as it is obtained. Collecting wrappers in a
    // vector first would hide them from the collector, which does not scan native vectors.
    for (size_t index = 0; index < found.size(); ++index)
        ScriptingArraySetPointerElement(result, static_cast<int32_t>(index), GetOrCreateScriptingObject(found[index]));
    return result;
}

// The options (whether a missing receiver is an error) change nothing: no receiver is never reported.
void GameObject_SendMessage(ravlex::Object* self, ravlex::String* methodName, ravlex::Object* value, int32_t)
{
    GameObject& gameObject = ScriptingObjectToGameObjectOrThrow(self);
    // The converted name is a temporary that lives until this call returns, so the callee may use
    // the pointer during the call but must not keep it.
    CallMethodOnScriptComponents(gameObject, ScriptingStringToUTF8(methodName).c_str(), value);
}

ravlex::Object* GameObject_AddComponent(ravlex::Object* self, ravlex::String* className)
{
    GameObject& gameObject = ScriptingObjectToGameObjectOrThrow(self);
    // The pointer comes from a reference, so it is not null and the helper's branch for a missing
    // game object is not taken from here.
    return AddComponentByNameForScript(&gameObject, ScriptingStringToUTF8(className).c_str());
}

ravlex::Object* GameObject_Internal_AddComponentWithType(ravlex::Object* self, ravlex::Object* type)
{
    return AddComponentByScriptType(&ScriptingObjectToGameObjectOrThrow(self), type);
}

void GameObject_Internal_CreateGameObject(ravlex::Object* self, ravlex::String* name)
{
    // Must come before the creation: raising afterwards would leave a new game object in the scene
    // that no script object refers to.
    RaiseIfScriptingObjectConstructed(self);
    const std::string utf8Name = ScriptingStringToUTF8(name);
    // A null name is passed on as null and not as empty text, so the creation can tell "no name
    // given" from an empty name. The converted string is a local so that its pointer stays valid
    // through the call.
    GameObject* gameObject = CreateGameObjectWithTransform(name != nullptr ? utf8Name.c_str() : nullptr);
    // The script already made its object with new, so that very object is tied to the game object
    // instead of a wrapper being created for it.
    BindScriptingObject(self, gameObject);
}

ravlex::Object* GameObject_Find(ravlex::String* name)
{
    const std::string path = ScriptingStringToUTF8(name);
    // An empty path names nothing and answers null without a search.
    if (path.empty())
        return nullptr;
    Transform* transform = FindActiveTransformByPath(path.c_str());
    // The search yields a transform, while the script expects the game object that owns it.
    return transform != nullptr ? GetOrCreateScriptingObject(transform->GetGameObjectPtr()) : nullptr;
}

} // namespace GameObjectBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_GAMEOBJECT_CALLS, GameObjectBindings, RegisterGameObjectBindings)
