// Boxing: value types as objects, and unboxing with the type check that raises InvalidCastException.
#pragma once

#include "kits/ravlex/Corlib.h"

namespace ravlex {

struct String;

// Box(Class*, const void*) is declared in ClassBuilder.h; the value's bytes follow the 16-byte header.
void* UnboxUnchecked(Object* object);
// The value's address when the object holds a value of the class (an enum and its underlying type
// unbox to each other); null raises NullReferenceException, another class InvalidCastException.
void* Unbox(Object* object, Class* klass);

template <class T>
Object* BoxValue(const T& value)
{
    return Box(ClassOf<T>(), &value);
}

template <class T>
T UnboxValue(Object* object)
{
    return *static_cast<const T*>(Unbox(object, ClassOf<T>()));
}

// a.Equals(b): the class's own "Equals"(Object) when it registers one (a null b included); otherwise
// boxed values of one class by value (float fields by float equality: NaN equals NaN, +0 equals -0,
// other fields by their own rules), strings by content (ordinal), other references by identity.
// A null a equals only null.
bool ObjectEquals(Object* a, Object* b);
// The class's own "GetHashCode"() when it registers one; otherwise a hash that agrees with ObjectEquals.
int32_t ObjectGetHashCode(Object* object);
// The hash by identity that reference objects have by default, whatever their class overrides; 0 for null. The
// collector never moves an object, so it stays the same for the object's life.
int32_t ObjectIdentityHashCode(const Object* object);
// The same rules on an unboxed value of a value-type class (collections of value elements use them).
bool ValueEquals(Class* klass, const void* a, const void* b);
int32_t ValueGetHashCode(Class* klass, const void* value);
// The element rule of the collections (the default equality comparer): two nulls are equal, a null and
// a non-null are not, anything else is ObjectEquals.
bool ElementObjectEquals(Object* a, Object* b);
// Exact type test (object.GetType() == typeof(C)); IsInstance below tests by derivation.
bool IsExactInstance(Object* object, Class* klass);

// Engine objects whose native side is gone compare equal to null in script code. The engine installs
// the class of its object wrappers and the test that tells a live one; until then nothing but a null
// reference is null.
using EngineObjectAliveTest = bool (*)(Object* engineObject);
void SetEngineObjectNullCheck(Class* engineObjectClass, EngineObjectAliveTest isAlive);
// Script code's null test of a reference: null, or an engine object that the installed test reports dead.
bool ScriptIsNull(Object* reference);
// The integer value of a boxed enum or integer.
int64_t EnumToInt64(Object* boxedEnum);
// The member name of a boxed enum's value, or its number when no member has it.
String* EnumToString(Object* boxedEnum);
// Casts: null when the object is null or not of the class (interfaces included).
Object* IsInstance(Object* object, Class* klass);
// Raises InvalidCastException when a non-null object is not of the class.
Object* CastClass(Object* object, Class* klass);

} // namespace ravlex
