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

// Object.Equals for boxed values (bytes and class), strings (ordinal) and references (identity).
bool ObjectEquals(Object* a, Object* b);
int32_t ObjectGetHashCode(Object* object);
// The integer value of a boxed enum or integer.
int64_t EnumToInt64(Object* boxedEnum);
// The member name of a boxed enum's value, or its number when no member has it.
String* EnumToString(Object* boxedEnum);
// Casts: null when the object is null or not of the class (interfaces included).
Object* IsInstance(Object* object, Class* klass);
// Raises InvalidCastException when a non-null object is not of the class.
Object* CastClass(Object* object, Class* klass);

} // namespace ravlex
