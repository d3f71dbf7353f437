// Invoke: calling script methods by metadata, with thrown script exceptions returned through an out-parameter.
#pragma once

#include "kits/ravlex/Exception.h"

namespace ravlex {

struct Method;

// Raised by the invoke boundary when native code under a script call throws something that is no
// script exception, so nothing but script exceptions ever leaves a script call.
struct ExecutionEngineException : SystemException {};

// Calls the method on target (null for a static method) with the argument pointer vector: an
// immediate value by its address, a reference as the object itself, a value by its address. A virtual
// method runs the override of the target's class. Answers the result, boxed for a value return, null
// for void. A script exception thrown by the call comes back through outException (cleared first) and
// the call answers null; a null target for an instance method, a target of another class or an
// argument of the wrong class come back the same way, as the call is not made.
Object* RuntimeInvoke(const Method* method, void* target, void** args, Exception** outException);
// Runs the object's parameterless constructor; an exception comes back through outException.
void ObjectInvokeDefaultConstructor(Object* object, Exception** outException);

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::ExecutionEngineException)
