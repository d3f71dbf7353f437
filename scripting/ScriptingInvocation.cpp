// ScriptingInvocation: the argument list is bounded at 10, so an extra argument is refused with an
// error instead of being written past the list.
#include "scripting/ScriptingInvocation.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingRuntime.h"

#include "core/Log.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Metadata.h"

#include <cstring>

namespace {

// Searches with -1 as the parameter count, which accepts a method of that name whatever it takes,
// so a mismatch with the arguments shows only later, in ArgumentsMatch. A null class yields the
// empty method, so a constructor given an unknown class still builds a usable object whose calls
// return null.
ScriptingMethod InvocationFindMethod(ScriptingClassPtr klass, const char* methodName)
{
    if (klass == nullptr)
        return kEmptyScriptingMethod;
    return ScriptingClassFindMethod(klass, methodName, -1, 0);
}

} // namespace

// ScriptingInvocationNoArgs

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(const ScriptingMethod& method)
    : method(method)
{
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(const char* assemblyFileName, const char* nameSpace,
                                                     const char* className, const char* methodName)
    : method(InvocationFindMethod(ScriptingClassFromAssembly(assemblyFileName, nameSpace, className), methodName))
{
}

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(ScriptingClassPtr klass, const char* methodName)
    : method(InvocationFindMethod(klass, methodName))
{
}

// Shared end of both invocation classes. The out pointer is written at once and read afterwards,
// so it must not be null. A null return with no exception can mean an empty method or a script
// method that returned null.
ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeWithArguments(void** arguments, ScriptingExceptionPtr* outException)
{
    *outException = nullptr;
    if (method.IsEmpty())
        return nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvoke(method.method, method.flag, target, arguments, outException);
    // Stored before logging, and on success too, so a normal return clears what an earlier call
    // left here.
    lastException = *outException;
    if (*outException == nullptr)
        return result;
    if (logException)
        LogScriptingException(*outException, contextInstanceID, "");
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeReportingException(ScriptingExceptionPtr* outException)
{
    return InvokeWithArguments(nullptr, outException);
}

bool ScriptingInvocationNoArgs::ArgumentsMatch()
{
    return true;
}

// Not virtual itself, but it calls the virtual InvokeReportingException, so a ScriptingInvocation
// called through this base still passes its arguments. The exception object is dropped here;
// callers can find it in lastException.
ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke()
{
    ScriptingExceptionPtr exception = nullptr;
    return InvokeReportingException(&exception);
}

// ScriptingArgumentList

void ScriptingArgumentList::Clear()
{
    std::memset(values, 0, sizeof(values));
    std::memset(argumentPointers, 0, sizeof(argumentPointers));
    count = 0;
}

// Accepts while count is 0 to 9; at 10 it logs and refuses. The Add methods ask first, so a
// refused argument leaves the list unchanged.
bool ScriptingArgumentList::HasRoom()
{
    if (count < kScriptingMaxArguments)
        return true;
    ErrorString("Too many arguments for a script invocation: at most 10 can be passed.");
    return false;
}

// Widened to a full int because AddImmediate copies four bytes, more than a bool occupies.
void ScriptingArgumentList::AddBoolean(bool value)
{
    AddInt(value ? 1 : 0);
}

void ScriptingArgumentList::AddImmediate(const void* value)
{
    if (!HasRoom())
        return;
    // The slot index is the argument index, so slots belonging to reference arguments stay unused.
    // The stored pointer leads into this object's own values array, so the list must stay in place
    // until the call is made.
    std::memcpy(&values[count], value, sizeof(values[count]));
    argumentPointers[count] = &values[count];
    ++count;
}

void ScriptingArgumentList::AddInt(int32_t value)
{
    AddImmediate(&value);
}

void ScriptingArgumentList::AddFloat(float value)
{
    AddImmediate(&value);
}

void ScriptingArgumentList::AddString(const char* utf8)
{
    // Room is checked before the script string is created, so a refused argument allocates
    // nothing.
    if (HasRoom())
        argumentPointers[count++] = ScriptingStringNew(utf8);
}

void ScriptingArgumentList::AddObject(ScriptingObjectPtr object)
{
    if (HasRoom())
        argumentPointers[count++] = object;
}

void ScriptingArgumentList::AddValuePointer(void* value)
{
    if (HasRoom())
        argumentPointers[count++] = value;
}

void ScriptingArgumentList::AddArray(ScriptingArrayPtr array)
{
    if (HasRoom())
        argumentPointers[count++] = array;
}

// ScriptingInvocation

ScriptingInvocation::ScriptingInvocation(const char* assemblyFileName, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(assemblyFileName, nameSpace, className, methodName)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(klass, methodName)
{
}

void ScriptingInvocation::Construct(const ScriptingMethod& scriptingMethod)
{
    method = scriptingMethod;
}

ScriptingObjectPtr ScriptingInvocation::InvokeReportingException(ScriptingExceptionPtr* outException)
{
    return InvokeCore(outException);
}

// The argument count is not passed on or compared here; InvokeIfArgumentsMatch is the route that
// checks it first.
ScriptingObjectPtr ScriptingInvocation::InvokeCore(ScriptingExceptionPtr* outException)
{
    return InvokeWithArguments(argumentPointers, outException);
}

bool ScriptingInvocation::ArgumentsMatch()
{
    // Two arguments for a method with three parameters give false. The base call is qualified, so
    // it does not dispatch back to this override.
    return ScriptingInvocationNoArgs::ArgumentsMatch() && count == ScriptingMethodGetParameterCount(method.method);
}

ScriptingObjectPtr ScriptingInvocation::Invoke()
{
    ScriptingExceptionPtr exception = nullptr;
    return InvokeReportingException(&exception);
}

ScriptingObjectPtr ScriptingInvocation::InvokeIfArgumentsMatch()
{
    if (!ArgumentsMatch())
        return nullptr;
    return Invoke();
}

bool ScriptingInvocation::InvokeReturningBool()
{
    ScriptingExceptionPtr exception = nullptr;
    return InvokeReturningBool(&exception);
}

bool ScriptingInvocation::InvokeReturningBool(ScriptingExceptionPtr* outException)
{
    ScriptingObjectPtr result = InvokeReportingException(outException);
    // The class is compared before unboxing because UnboxUnchecked does no test of its own. An
    // exception, a null result or a boxed value of another type all read as false.
    if (*outException != nullptr || result == nullptr || result->GetClass() != ravlex::ClassOf<bool>())
        return false;
    return *static_cast<const bool*>(ravlex::UnboxUnchecked(result));
}

// With three arguments and a one-parameter method, count falls to 1, after which ArgumentsMatch
// succeeds. The dropped pointers stay in the array, but the next Add overwrites them.
void ScriptingInvocation::AdjustArgumentCount()
{
    const int32_t parameterCount = ScriptingMethodGetParameterCount(method.method);
    if (count > parameterCount)
        count = parameterCount;
}
