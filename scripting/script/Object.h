// Object: the script-side base of every engine object wrapper, and the component classes above it.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {

// The engine reads these two fields at fixed offsets (16 and 24), right after the object header. The constructor
// leaves them as they are: the runtime hands out zeroed objects, and the engine binds a script component's
// instance to its native object before the script's constructor runs.
struct Object : ravlex::Object {
    int32_t m_InstanceID;
    void* m_CachedPtr; // the native object; null when it was never made or is destroyed

    Object() {}
    RAVLEX_STAMP_CONSTRUCTOR(Object, ravlex::Object)

    int32_t GetInstanceID() { return m_InstanceID; }
    // The engine object's name; raises NullReferenceException when the object is null or destroyed.
    ravlex::String* get_name();

    // Engine-object equality: a wrapper whose object was destroyed equals null.
    static bool EqualityOperator(Object* a, Object* b);
    static bool InequalityOperator(Object* a, Object* b);
    // True while the object is alive.
    static bool ExistsOperator(Object* object);
};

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
};

struct Behaviour : Component {
    Behaviour() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Behaviour, Component)
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Object)
RAVLEX_DECLARE_CLASS(TavixEngine::Component)
RAVLEX_DECLARE_CLASS(TavixEngine::Behaviour)
