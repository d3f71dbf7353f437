// GameObject: the script-side face of the engine's game object: creation, components, layers, activation,
// searches by name path and by tag, and messages to its scripts.
#pragma once

#include "scripting/script/Object.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

// Whether a message nobody receives is an error; the engine never reports it either way.
enum class SendMessageOptions : int32_t { RequireReceiver = 0, DontRequireReceiver = 1 };

// Every instance call raises NullReferenceException (empty message) on a null or destroyed game object.
struct GameObject : Object {
    GameObject() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GameObject, Object)

    // Construction binds this script object to a new engine game object with a Transform; a null name gives
    // "New Game Object". The component types are added in order; a null array raises NullReferenceException.
    void ConstructNamed(ravlex::String* name);
    void ConstructUnnamed();
    void ConstructWithComponents(ravlex::String* name, ravlex::ArrayOf<ravlex::Object*>* types);
    static GameObject* New(ravlex::String* name);

    // Components. A null type raises ArgumentException "Type cannot be null.".
    Component* GetComponent(ravlex::Object* type);
    // Options in the order typed result, recursive, include inactive, upward.
    ravlex::Array* GetComponentsInternal(ravlex::Object* type, bool typedResult, bool recursive,
                                         bool includeInactive, bool upward);
    // Fills the list with the matches (typed); a null list raises ArgumentException.
    void GetComponentsForListInternal(ravlex::Object* searchType, ravlex::Object* elementType, bool recursive,
                                      bool includeInactive, bool upward, ravlex::Object* list);
    // Every match on this game object, inactive or not, as a Component array.
    ravlex::Array* GetComponentsOfType(ravlex::Object* type);
    // The first match on this game object or below it, skipping game objects inactive in the hierarchy.
    Component* GetComponentInChildrenOfType(ravlex::Object* type);
    // By engine or script class name ("TavixEngine." optional); null after the logged refusal.
    Component* AddComponent(ravlex::String* className);
    Component* AddComponentOfType(ravlex::Object* type);
    Component* get_transform();
    Component* get_rigidbody();
    Component* get_light();
    Component* get_animation();
    Component* get_renderer();
    Component* get_audio();
    Component* get_guiText();
    Component* get_guiTexture();
    Component* get_collider();
    void set_isStatic(bool value);

    // Layer 0 to 31; another value is logged and changes nothing.
    int32_t get_layer();
    void set_layer(int32_t layer);

    // Activation: SetActive(true) under an inactive parent sets only the object's own flag.
    void SetActive(bool value);
    void set_active(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    void SetActiveRecursively(bool state);

    // Searches over the game objects active in the hierarchy; an undefined tag raises TavixException.
    static GameObject* Find(ravlex::String* name);
    static GameObject* FindGameObjectWithTag(ravlex::String* tag);
    static GameObject* FindWithTag(ravlex::String* tag);
    static ravlex::Array* FindGameObjectsWithTag(ravlex::String* tag);

    // Calls the named method on every script component while the object is active; stops when a receiver
    // destroyed the game object.
    void SendMessage(ravlex::String* methodName, ravlex::Object* value, int32_t options);
    void SendMessageByName(ravlex::String* methodName);
    void SendMessageWithOptions(ravlex::String* methodName, int32_t options);

    GameObject* GetSelf() { return this; }
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::GameObject)
