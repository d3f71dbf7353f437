// SetupCoroutine: script methods called by name through reflection, for native callers whose one argument the
// method's parameter cannot take directly (a message or coroutine started by name).
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {

struct SetupCoroutine : ravlex::Object {
    // Calls the behaviour's method of that name (public or not, instance) with the argument, or with no
    // argument at all when it is null, letting reflection's binder convert it. A null behaviour raises
    // NullReferenceException; no matching method raises MissingMethodException.
    static ravlex::Object* InvokeMember(ravlex::Object* behaviour, ravlex::String* name, ravlex::Object* argument);
    // The same for a static method of the class (a System.Type).
    static ravlex::Object* InvokeStatic(ravlex::SystemType* klass, ravlex::String* name, ravlex::Object* argument);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::SetupCoroutine)
