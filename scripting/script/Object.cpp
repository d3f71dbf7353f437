// Object: registration of the wrapper base classes in the engine's managed library.
#include "scripting/script/Object.h"

#include "scripting/script/ComponentBindings.h"
#include "scripting/script/ObjectBindings.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstddef>

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_OBJECT_CALLS)
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_COMPONENT_CALLS)
} // namespace

ravlex::String* Object::get_name()
{
    return Object_get_name(this);
}

bool Object::EqualityOperator(Object* a, Object* b)
{
    return Object_CompareBaseObjectsInternal(a, b);
}

bool Object::InequalityOperator(Object* a, Object* b)
{
    return !Object_CompareBaseObjectsInternal(a, b);
}

bool Object::ExistsOperator(Object* object)
{
    return !Object_CompareBaseObjectsInternal(object, nullptr);
}

Component* Component::GetTransform()
{
    return static_cast<Component*>(Component_InternalGetTransform(this));
}

Object* Component::GetGameObject()
{
    return static_cast<Object*>(Component_InternalGetGameObject(this));
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Object, "TavixEngine.dll", "TavixEngine", "Object")
{
    b.Field("m_InstanceID", &TavixEngine::Object::m_InstanceID, ravlex::FieldAttributes::Private);
    b.Field("m_CachedPtr", &TavixEngine::Object::m_CachedPtr, ravlex::FieldAttributes::Private);
    b.Method("GetInstanceID", &TavixEngine::Object::GetInstanceID);
    b.Method("EqualityOperator", &TavixEngine::Object::EqualityOperator);
    b.Method("InequalityOperator", &TavixEngine::Object::InequalityOperator);
    b.Method("ExistsOperator", &TavixEngine::Object::ExistsOperator);
    b.Method("get_name", &TavixEngine::Object::get_name);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Component, "TavixEngine.dll", "TavixEngine", "Component")
{
    b.Parent<TavixEngine::Object>();
    b.Method("GetTransform", &TavixEngine::Component::GetTransform);
    b.Method("GetGameObject", &TavixEngine::Component::GetGameObject);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Behaviour, "TavixEngine.dll", "TavixEngine", "Behaviour")
{
    b.Parent<TavixEngine::Component>();
}

RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Object, m_InstanceID, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Object, m_CachedPtr, 24)
