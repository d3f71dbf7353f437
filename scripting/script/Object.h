// Object: the script-side base of every engine object wrapper, and the component classes above it.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

struct Quaternion;
struct Vector3;

// The engine reads these two fields at fixed offsets (16 and 24), right after the object header. The constructor
// leaves them as they are: the runtime hands out zeroed objects, and the engine binds a script component's
// instance to its native object before the script's constructor runs.
struct Object : ravlex::Object {
    int32_t m_InstanceID;
    void* m_CachedPtr; // the native object; null when it was never made or is destroyed

    Object() {}
    RAVLEX_STAMP_CONSTRUCTOR(Object, ravlex::Object)

    // The instance ID field as it is: a destroyed object keeps its ID, an unbound one reads 0.
    int32_t GetInstanceID() { return m_InstanceID; }
    int32_t GetInstanceIdValue() { return m_InstanceID; }
    int32_t HashCodeValue() { return m_InstanceID; }
    // The engine object's name; the three raise NullReferenceException when the object is null or destroyed.
    ravlex::String* get_name();
    void set_name(ravlex::String* name);
    void set_hideFlags(int32_t flags);
    // "name (TavixEngine.Class)", or "null" once the object is gone.
    ravlex::String* ToString();

    // Engine-object equality: a wrapper whose object was destroyed equals null.
    static bool EqualityOperator(Object* a, Object* b);
    static bool InequalityOperator(Object* a, Object* b);
    static bool CompareStatic(Object* a, Object* b);
    static bool CompareStaticAgain(Object* a, Object* b);
    // True while the object is alive.
    static bool ExistsOperator(Object* object);
    // With another engine object: the equality above; with any other value: whether this object is dead.
    bool EqualsObject(ravlex::Object* other);

    // Copies of the object (its whole hierarchy for a game object or component); ArgumentException for a null
    // reference, NullReferenceException for a destroyed one.
    static Object* InstantiateClone(Object* source);
    static Object* InstantiateAt(Object* source, Vector3* position, Quaternion* rotation);
    static Object* InstantiateAtValues(Object* source, Vector3 position, Quaternion rotation);

    // Destruction is queued; a null or destroyed object is ignored.
    static void Destroy(Object* object, float delaySeconds);
    static void DestroyWithoutDelay(Object* object);
    static void DestroyObject(Object* object, float delaySeconds);
    static void DestroyObjectWithoutDelay(Object* object);
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets);
    static void DestroyImmediateSceneOnly(Object* object);
    // The live object survives the next level load.
    static void DontDestroyOnLoad(Object* target);

    // Live scene objects of the type in instance-ID order; null (after the engine's error) for a bad type.
    static ravlex::Array* FindObjectsOfType(ravlex::Object* type);
    // The first of them, or null; NullReferenceException for a bad type.
    static Object* FindFirstObjectOfType(ravlex::Object* type);

    // ArgumentException with the message when the reference is null (not when the object is merely dead).
    static void CheckArgumentNotNull(Object* argument, const char* message);
};

// The alive test of script code, and the only way it tests an engine reference (a raw pointer or a ravlex::Ref):
// false for null and for an object the engine has destroyed. A destroyed object's script object stays in memory
// with its fields, so a plain null test would call it alive. The test suite runs scripts/check_alive_tests.py, which
// refuses raw null tests of engine references in script code.
inline bool Alive(Object* object)
{
    return Object::ExistsOperator(object);
}

// The stamp constructors let a script class below them declare its own, so the runtime learns its vtable
// without running its constructor.
struct Component : Object {
    Component() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Component, Object)

    // The transform of the component's game object (wrapped as its nearest script class); raises TavixException
    // when the component is not attached to any game object.
    Component* GetTransform();
    // The component's game object, or null when it is not attached; wrapped as its nearest script class.
    Object* GetGameObject();

    // Every call below raises TavixException "The component is not attached to any game object!" when the
    // component has no game object.
    // The first component of the class on the game object: Camera, Light and Animation by exact class, the
    // others by derivation.
    Component* get_rigidbody();
    Component* get_camera();
    Component* get_light();
    Component* get_animation();
    Component* get_renderer();
    Component* get_audio();
    Component* get_guiText();
    Component* get_guiTexture();
    Component* get_collider();
    // Searches on the game object by script type (ArgumentException "Type cannot be null." for a null type).
    Component* GetComponent(ravlex::Object* type);
    // Every match, inactive ones included, as a Component array.
    ravlex::Array* GetComponents(ravlex::Object* type);
    void GetComponentsForListInternal(ravlex::Object* searchType, ravlex::Object* elementType, bool recursive,
                                      bool includeInactive, ravlex::Object* list);
    // Every match on the game object into the list, as components.
    void GetComponentsIntoList(ravlex::Object* type, ravlex::Object* list);
    // The first match on the game object or below it that is active in the hierarchy; NullReferenceException
    // when the component has no game object.
    Component* GetComponentInChildrenOfType(ravlex::Object* type);
    // Every match on this component's game object and below it, skipping game objects inactive in the hierarchy, in
    // the engine's order (depth first, parent before children, each game object's own components first), as a
    // Component array. A type that is neither a component class nor an interface raises ArgumentException.
    ravlex::Array* GetComponentsInChildrenOfType(ravlex::Object* type);
    // The game object's tag: an unregistered one raises "GameObject has undefined tag!" when read, and an
    // undefined name "Tag: <name> is not defined!" when written, both as TavixException.
    ravlex::String* get_tag();
    void set_tag(ravlex::String* tag);
};

struct Behaviour : Component {
    Behaviour() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Behaviour, Component)

    bool get_enabled();
    // Joins or leaves the frame's updates as the game object's activity allows.
    void set_enabled(bool value);
    // Enabled and the game object active in the hierarchy.
    bool get_isActiveAndEnabled();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Object)
RAVLEX_DECLARE_CLASS(TavixEngine::Component)
RAVLEX_DECLARE_CLASS(TavixEngine::Behaviour)
