// Invoke: argument checks, virtual dispatch, the shadow frame and the catch at the script boundary.
#include "kits/ravlex/Invoke.h"

#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/StackTrace.h"

#include <cxxabi.h>

#include <exception>
#include <new>

namespace ravlex {

namespace {

// Calls a script method through its metadata and turns whatever it throws into a script exception.
// RuntimeInvoke clears the out-parameter and hands over to InvokeInFrame, which picks the
// override, checks target and arguments, pushes a stack frame and runs the method's invoker.
// Foreign C++ exceptions are translated while that frame is still in place, and RuntimeInvoke then
// catches the script exception and stores it for the caller. Thread cancellation is the one thing
// let through.
std::string InvokeClassName(const Class* klass)
{
    Type type = klass->byval;
    return TypeGetName(&type);
}

// Everything the thunks take on trust is checked here, so a bad call raises instead of crashing.
void InvokeCheckCall(const Method* method, void* target, void** args)
{
    if (!method->invoker)
        Raise<NotSupportedException>("Specified method is not supported.");
    if (!method->IsStatic()) {
        if (!target)
            Raise<NullReferenceException>("Object reference not set to an instance of an object");
        if (!ClassIsSubclassOf(static_cast<Object*>(target)->GetClass(), method->declaringClass))
            Raise<ArgumentException>("Object does not match target type.");
    }
    for (int i = 0; i < method->ParameterCount(); ++i) {
        const Type* parameter = method->parameters[static_cast<size_t>(i)];
        void* slot = args ? args[i] : nullptr;
        // These slots hold an address, which carries no class to compare, so only null can be
        // refused. A null args vector therefore fails at the first such parameter.
        if (parameter->byRef || parameter->klass->valueType) {
            if (!slot)
                Raise<ArgumentException>("Parameter count mismatch.");
            continue;
        }
        // Null is a valid value for a reference parameter; anything else must be of the
        // parameter's class or a subclass.
        if (slot && !ClassIsSubclassOf(static_cast<Object*>(slot)->GetClass(), parameter->klass)) {
            const std::string message = "Object of type '" + InvokeClassName(static_cast<Object*>(slot)->GetClass()) +
                                        "' cannot be converted to type '" + InvokeClassName(parameter->klass) + "'.";
            Raise<ArgumentException>(message.c_str());
        }
    }
}

Object* InvokeInFrame(const Method* method, void* target, void** args)
{
    // Done first, so that the checks and the frame below concern the override that will really
    // run.
    if (target)
        method = ObjectGetVirtualMethod(static_cast<Object*>(target), method);
    // Runs before the frame exists, so a refused call is raised from the caller's frames, not from
    // the method that never started.
    InvokeCheckCall(method, target, args);
    StackFrame frame(method);
    // Raised inside the frame, so the trace names the method.
    try {
        return method->invoker(*method, target, args);
    } catch (const ScriptException&) {
        throw;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler must come before the general one
        // or it would be reported as an engine failure.
        Raise<OutOfMemoryException>("Out of memory.");
    } catch (const std::exception& error) {
        Raise<ExecutionEngineException>(error.what());
    } catch (const abi::__forced_unwind&) {
        // Must stand before the catch-all and rethrow: the C library ends the process if a forced
        // unwind is swallowed.
        throw; // a cancelled thread unwinds through script frames
    } catch (...) {
        Raise<ExecutionEngineException>("Native code threw an exception of an unknown type.");
    }
}

} // namespace

Object* RuntimeInvoke(const Method* method, void* target, void** args, Exception** outException)
{
    if (outException)
        *outException = nullptr;
    // ObjectInvokeDefaultConstructor relies on this when its search finds no constructor: the call
    // does nothing and reports no exception.
    if (!method)
        return nullptr;
    try {
        return InvokeInFrame(method, target, args);
    } catch (const ScriptException& thrown) {
        // Without an out-parameter the exception is dropped. Null is also the answer of a void
        // method, so only outException tells a failure apart.
        if (outException)
            *outException = thrown.Get();
    }
    return nullptr;
}

void ObjectInvokeDefaultConstructor(Object* object, Exception** outException)
{
    if (outException)
        *outException = nullptr;
    if (!object)
        return;
    // DeclaredOnly keeps a base class's constructor from being run as if it were the object's own.
    const Method* constructor = ClassFindMethod(object->GetClass(), ".ctor", 0,
                                                MethodFilter::RejectStatic | MethodFilter::DeclaredOnly);
    RuntimeInvoke(constructor, object, nullptr, outException);
}

} // namespace ravlex

RAVLEX_DEFINE_CLASS(ravlex::ExecutionEngineException, ravlex::kCorlibAssembly, "System", "ExecutionEngineException")
{
    b.Parent<ravlex::SystemException>().Flags(ravlex::TypeAttributes::Sealed | ravlex::TypeAttributes::Serializable);
}
