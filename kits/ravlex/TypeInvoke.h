// TypeInvoke: calling a method by name through reflection (Type.InvokeMember), with the default binder
// choosing the overload and converting the arguments.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Reflection.h"

namespace ravlex {

struct AmbiguousMatchException : SystemException {};
struct TargetException : Exception {};

// Type.InvokeMember(name, flags, null binder, target, args, no modifiers, no culture, no named parameters) for
// methods (InvokeMethod in flags). The default binder takes, among the methods of that name on the class (and
// its bases unless DeclaredOnly) that the flags admit, those with one parameter per argument (a null args
// array is no argument at all) to which every argument converts: a reference to its class or a base, a boxed
// value to its own type or by a widening primitive conversion (int to long, float or double, ...), null to any
// reference or, as its default, to a value. The closest match wins (exact classes before conversions, the
// most derived declaration first). Raises MissingMethodException when nothing matches, AmbiguousMatchException
// when two match equally well, TargetException for an instance method without target, and
// TargetInvocationException around an exception the method raised.
Object* TypeInvokeMember(Class* klass, const String* name, int32_t bindingFlags, Object* target, Array* args);

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::AmbiguousMatchException)
RAVLEX_DECLARE_CLASS(ravlex::TargetException)
