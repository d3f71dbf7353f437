// Object: registration of the wrapper base classes in the engine's managed library.
#include "scripting/script/Object.h"

#include "scripting/script/ObjectBindings.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"

#include <cstddef>

namespace TavixEngine {

namespace {
// Expands the shared call list into one wrapper per entry, which is where functions such as
// Object_Destroy and Object_get_name come from. The unnamed namespace keeps them local to this
// file, so the members below are the way in for other code.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_OBJECT_CALLS)
} // namespace

namespace {
const char kInstantiateNullSource[] = "The thing you want to instantiate is null.";
const char kInstantiateAtNullSource[] = "The prefab you want to instantiate is null.";
} // namespace

ravlex::String* Object::get_name()
{
    return Object_get_name(this);
}

void Object::set_name(ravlex::String* name)
{
    Object_set_name(this, name);
}

void Object::set_hideFlags(int32_t flags)
{
    Object_set_hideFlags(this, flags);
}

ravlex::String* Object::ToString()
{
    return Object_ToString(this);
}

// Same internal call and same result as EqualityOperator. The engine makes the decision, so two
// different wrappers are not told apart by address here.
bool Object::CompareStatic(Object* a, Object* b)
{
    return Object_CompareBaseObjectsInternal(a, b);
}

bool Object::CompareStaticAgain(Object* a, Object* b)
{
    return Object_CompareBaseObjectsInternal(a, b);
}

bool Object::EqualsObject(ravlex::Object* other)
{
    // The null test has to come first, since GetClass reads the object itself. The class test
    // keeps foreign values, such as a string, away from a call declared for two engine objects.
    if (other != nullptr && ravlex::ClassIsSubclassOf(other->GetClass(), ravlex::ClassOf<Object>()))
        return Object_CompareBaseObjectsInternal(this, other);
    // Null and foreign values both end here as a comparison with null. A live object against a
    // string gives false, while a destroyed object against the same string gives true.
    return Object_CompareBaseObjectsInternal(this, nullptr);
}

// The cloning methods call this before they enter the engine, so a null source raises with a
// message that fits the call and the engine call is not reached.
void Object::CheckArgumentNotNull(Object* argument, const char* message)
{
    if (argument == nullptr) // raw null test: a destroyed source is the engine's to refuse
        ravlex::Raise<ravlex::ArgumentException>(message);
}

Object* Object::InstantiateClone(Object* source)
{
    CheckArgumentNotNull(source, kInstantiateNullSource);
    // The internal call is declared to return a plain runtime object. The cast is unchecked and
    // relies on a clone being an engine object like its source.
    return static_cast<Object*>(Object_Internal_CloneSingle(source));
}

Object* Object::InstantiateAt(Object* source, Vector3* position, Quaternion* rotation)
{
    // Both pointers are read here, before the source is checked, so they must point at values even
    // when the source is null.
    return InstantiateAtValues(source, *position, *rotation);
}

Object* Object::InstantiateAtValues(Object* source, Vector3 position, Quaternion rotation)
{
    CheckArgumentNotNull(source, kInstantiateAtNullSource);
    // The engine takes the two structs by reference, as the & in the registered signature shows.
    // These are this call's own copies, which live until it returns.
    return static_cast<Object*>(Object_INTERNAL_CALL_Internal_InstantiateSingle(source, &position, &rotation));
}

void Object::Destroy(Object* object, float delaySeconds)
{
    Object_Destroy(object, delaySeconds);
}

void Object::DestroyWithoutDelay(Object* object)
{
    Object_Destroy(object, 0);
}

void Object::DestroyObject(Object* object, float delaySeconds)
{
    Object_DestroyObject(object, delaySeconds);
}

void Object::DestroyObjectWithoutDelay(Object* object)
{
    Object_DestroyObject(object, 0);
}

void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets)
{
    Object_DestroyImmediate(object, allowDestroyingAssets);
}

void Object::DestroyImmediateSceneOnly(Object* object)
{
    // Passing false withholds the permission to destroy assets that DestroyImmediate lets its
    // caller grant.
    Object_DestroyImmediate(object, false);
}

void Object::DontDestroyOnLoad(Object* target)
{
    Object_DontDestroyOnLoad(target);
}

ravlex::Array* Object::FindObjectsOfType(ravlex::Object* type)
{
    return Object_FindObjectsOfType(type);
}

Object* Object::FindFirstObjectOfType(ravlex::Object* type)
{
    // A bad type gives a null array, and the check turns that into an exception before the length
    // is read.
    auto* found = static_cast<ravlex::ArrayOf<Object*>*>(ravlex::NullCheck(Object_FindObjectsOfType(type)));
    // The whole array is built to take one element, so the cost grows with the number of matches.
    // Three matches give the one with the lowest instance ID; an empty array gives null.
    return found->Length() > 0 ? (*found)[0] : nullptr;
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
    // Comparing with null is the engine's test for a dead object. A destroyed object compares
    // equal to null, so the result is false although the pointer is not null.
    return !Object_CompareBaseObjectsInternal(object, nullptr);
}

} // namespace TavixEngine

// The strings are the names the runtime knows the members by, separate from the C++ pointers
// beside them. CheckArgumentNotNull is not registered and remains a C++ helper.
RAVLEX_DEFINE_CLASS(TavixEngine::Object, "TavixEngine.dll", "TavixEngine", "Object")
{
    b.Field("m_InstanceID", &TavixEngine::Object::m_InstanceID, ravlex::FieldAttributes::Private);
    b.Field("m_CachedPtr", &TavixEngine::Object::m_CachedPtr, ravlex::FieldAttributes::Private);
    b.Method("GetInstanceID", &TavixEngine::Object::GetInstanceID);
    b.Method("EqualityOperator", &TavixEngine::Object::EqualityOperator);
    b.Method("InequalityOperator", &TavixEngine::Object::InequalityOperator);
    b.Method("ExistsOperator", &TavixEngine::Object::ExistsOperator);
    b.Method("get_name", &TavixEngine::Object::get_name);
    b.Method("set_name", &TavixEngine::Object::set_name);
    b.Method("set_hideFlags", &TavixEngine::Object::set_hideFlags);
    b.Method("ToString", &TavixEngine::Object::ToString);
    b.Method("GetInstanceIdValue", &TavixEngine::Object::GetInstanceIdValue);
    b.Method("HashCodeValue", &TavixEngine::Object::HashCodeValue);
    b.Method("EqualsObject", &TavixEngine::Object::EqualsObject);
    b.Method("CompareStatic", &TavixEngine::Object::CompareStatic);
    b.Method("CompareStaticAgain", &TavixEngine::Object::CompareStaticAgain);
    b.Method("InstantiateClone", &TavixEngine::Object::InstantiateClone);
    b.Method("InstantiateAt", &TavixEngine::Object::InstantiateAt);
    b.Method("InstantiateAtValues", &TavixEngine::Object::InstantiateAtValues);
    b.Method("Destroy", &TavixEngine::Object::Destroy);
    b.Method("DestroyWithoutDelay", &TavixEngine::Object::DestroyWithoutDelay);
    b.Method("DestroyObject", &TavixEngine::Object::DestroyObject);
    b.Method("DestroyObjectWithoutDelay", &TavixEngine::Object::DestroyObjectWithoutDelay);
    b.Method("DestroyImmediate", &TavixEngine::Object::DestroyImmediate);
    b.Method("DestroyImmediateSceneOnly", &TavixEngine::Object::DestroyImmediateSceneOnly);
    b.Method("DontDestroyOnLoad", &TavixEngine::Object::DontDestroyOnLoad);
    b.Method("FindObjectsOfType", &TavixEngine::Object::FindObjectsOfType);
    b.Method("FindFirstObjectOfType", &TavixEngine::Object::FindFirstObjectOfType);
}

// Stops the build if the layout moves. The ID takes bytes 16 to 19, and the pointer's 8-byte
// alignment puts it at 24, so a field added ahead of either one would fail here.
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Object, m_InstanceID, 16)
RAVLEX_STATIC_ASSERT_OFFSET(TavixEngine::Object, m_CachedPtr, 24)
