// MonoBehaviourMessages: registry messages, calls by name with one optional argument and its conversion, and the
// render-object callback of a script component.
#include "scripting/MonoBehaviour.h"

#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

#include "core/FormatString.h"
#include "core/IPhysics.h"
#include "core/ModuleInterfaces.h"
#include "core/Log.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Metadata.h"

namespace {

// Calls into scripts arrive here by two routes: by method name with one optional argument, or as a
// registry message whose index selects a slot in the method table. The named route converts the
// argument to the parameter's type and falls back to a managed reflection helper when it cannot.
// The message route builds the argument from the kind stored in the message data. On both routes a
// returned enumerator may become a coroutine through StartCoroutineIfEnumerator. The
// implemented-message mask is computed once and kept in the method cache.
constexpr const char* kMonoBehaviourMessagesLogFile = "Runtime/Mono/MonoBehaviour";

// Bits of the implemented-message mask the game object gathers from its components.
constexpr uint32_t kMessageMaskCollisionStay = 0x1;
// Enter and exit share this bit, so the mask cannot tell which of the two a script implements.
constexpr uint32_t kMessageMaskCollisionEnterExit = 0x2;
constexpr uint32_t kMessageMaskWillRenderObject = 0x10;
constexpr uint32_t kMessageMaskAnimatorMove = 0x40;
constexpr uint32_t kMessageMaskAnimatorIK = 0x80;
constexpr uint32_t kMessageMaskCollision2D = 0x100;

struct MessageMaskEntry
{
    const char* messageName;
    uint32_t bit;
};
// A message without a row here sets no bit, though HandleMessage can still deliver it.
constexpr MessageMaskEntry kMessageMaskEntries[] = {
    {"OnCollisionStay", kMessageMaskCollisionStay},
    {"OnCollisionEnter", kMessageMaskCollisionEnterExit},
    {"OnCollisionExit", kMessageMaskCollisionEnterExit},
    {"OnWillRenderObject", kMessageMaskWillRenderObject},
    {"OnAnimatorMove", kMessageMaskAnimatorMove},
    {"OnAnimatorIK", kMessageMaskAnimatorIK},
    {"OnCollisionEnter2D", kMessageMaskCollision2D},
    {"OnCollisionExit2D", kMessageMaskCollision2D},
    {"OnCollisionStay2D", kMessageMaskCollision2D},
};

// The object must not be null, since its class is read at once; InvokeWithOptionalArgument turns
// null arguments away before the conversion helpers run.
int32_t MonoBehaviourTypeCodeOfObject(ScriptingObjectPtr object)
{
    return ScriptingTypeGetTypeCode(ScriptingClassGetType(ScriptingObjectGetClass(object)));
}

// A primitive argument for a primitive parameter: the same type passes its own value; float64, float32 and
// int32 parameters also take the other two, converted. Null when nothing can be passed.
ScriptingObjectPtr MonoBehaviourConvertPrimitive(int32_t parameterCode, ScriptingObjectPtr argument)
{
    const int32_t argumentCode = MonoBehaviourTypeCodeOfObject(argument);
    if (argumentCode == parameterCode)
        return argument;
    // The unboxing checks no type, so the type code tests in each branch below are what make the
    // pointer casts valid.
    const void* value = ravlex::UnboxUnchecked(argument);
    const auto R4 = static_cast<int32_t>(ravlex::TypeCode::R4);
    const auto R8 = static_cast<int32_t>(ravlex::TypeCode::R8);
    const auto I4 = static_cast<int32_t>(ravlex::TypeCode::I4);
    if (parameterCode == R8 && (argumentCode == R4 || argumentCode == I4))
    {
        const double converted = argumentCode == R4 ? static_cast<double>(*static_cast<const float*>(value))
                                                    : static_cast<double>(*static_cast<const int32_t*>(value));
        return ravlex::BoxValue(converted);
    }
    if (parameterCode == R4 && (argumentCode == R8 || argumentCode == I4))
    {
        const float converted = argumentCode == R8 ? static_cast<float>(*static_cast<const double*>(value))
                                                   : static_cast<float>(*static_cast<const int32_t*>(value));
        return ravlex::BoxValue(converted);
    }
    // The casts cut off the fraction: 2.9 becomes 2 and -2.9 becomes -2.
    if (parameterCode == I4 && (argumentCode == R8 || argumentCode == R4))
    {
        const int32_t converted = argumentCode == R8 ? static_cast<int32_t>(*static_cast<const double*>(value))
                                                     : static_cast<int32_t>(*static_cast<const float*>(value));
        return ravlex::BoxValue(converted);
    }
    // Other pairs, such as a boolean for an int32 parameter, are not converted here; the caller
    // then tries reflection.
    return nullptr;
}

// Adds the argument the parameter can take; false when it cannot take it.
bool MonoBehaviourAddConvertedArgument(ScriptingInvocation& invocation, ScriptingObjectPtr argument)
{
    ScriptingTypePtr parameterType = ScriptingMethodGetParameterType(invocation.method.method, 0);
    const int32_t code = ScriptingTypeGetTypeCode(parameterType);
    ScriptingClassPtr parameterClass = ScriptingClassFromType(parameterType);
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    // Relies on the numeric order of the type codes, with the primitives lying between Boolean and
    // R8.
    if (code >= static_cast<int32_t>(ravlex::TypeCode::Boolean) && code <= static_cast<int32_t>(ravlex::TypeCode::R8))
    {
        ScriptingObjectPtr converted = MonoBehaviourConvertPrimitive(code, argument);
        if (converted == nullptr)
            return false;
        // Primitives and value types are passed as a pointer to the value inside the box, while
        // reference types are passed as the object itself.
        invocation.AddValuePointer(ravlex::UnboxUnchecked(converted));
        return true;
    }
    switch (static_cast<ravlex::TypeCode>(code))
    {
    case ravlex::TypeCode::String:
        if (MonoBehaviourTypeCodeOfObject(argument) != code)
            return false;
        invocation.AddObject(argument);
        return true;
    // A parameter of type object takes whatever comes, boxed values included, so there is no
    // check.
    case ravlex::TypeCode::Object:
        invocation.AddObject(argument);
        return true;
    // Value types need exactly the same class, as there is no conversion between them.
    case ravlex::TypeCode::ValueType:
        if (argumentClass != parameterClass)
            return false;
        invocation.AddValuePointer(ravlex::UnboxUnchecked(argument));
        return true;
    case ravlex::TypeCode::Class:
        if (!ScriptingClassIsSubclassOf(argumentClass, parameterClass))
            return false;
        invocation.AddObject(argument);
        return true;
    // Refusing the remaining type codes is no final failure: it sends InvokeWithOptionalArgument
    // to the reflection helper.
    default:
        return false;
    }
}

} // namespace

CoroutineRecord* MonoBehaviour::InvokeEntry(const ScriptingMethod& method, ScriptingObjectPtr argument)
{
    if (method.IsEmpty())
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = InvokeWithOptionalArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        // The invocation was told not to log, so the exception is reported here, once, and no
        // coroutine is started.
        LogScriptingException(exception, ScriptingObjectGetInstanceID(GetInstance()), "");
        return nullptr;
    }
    return StartCoroutineIfEnumerator(method, returned);
}

// Exceptions go to the caller through outException and are not logged here. A wrong argument count
// is logged but sets no exception, so InvokeEntry simply sees a null result.
ScriptingObjectPtr MonoBehaviour::InvokeWithOptionalArgument(const ScriptingMethod& method,
                                                             ScriptingObjectPtr argument,
                                                             ScriptingExceptionPtr* outException)
{
    const int32_t parameterCount = ScriptingMethodGetParameterCount(method.method);
    ScriptingInvocation invocation(method);
    invocation.target = GetInstance();
    invocation.contextInstanceID = GetInstanceID();
    invocation.logException = false;
    // An argument given to a method without parameters is dropped silently.
    if (parameterCount == 0)
        return invocation.InvokeReportingException(outException);
    const char* methodName = ScriptingMethodGetName(method.method);
    // The direct call supports one parameter at most. For a one-parameter method and a null
    // argument the log says "no parameters but the function requires 1"; with an argument and two
    // parameters it says "1 parameter but the function requires 2". A deliberate null therefore
    // counts as no argument.
    if (argument == nullptr || parameterCount >= 2)
    {
        const std::string head =
            FormatString("Failed to call function %s of class %s\n", methodName, GetScriptClassName().c_str());
        const std::string detail =
            argument == nullptr
                ? FormatString("Calling function %s with no parameters but the function requires %d.", methodName,
                               parameterCount)
                : FormatString("Calling function %s with 1 parameter but the function requires %d.", methodName,
                               parameterCount);
        WriteLogEntry((head + detail).c_str(), 0, kMonoBehaviourMessagesLogFile, argument == nullptr ? 893 : 899,
                      kLogModeError, GetInstanceID(), 0);
        return nullptr;
    }
    if (MonoBehaviourAddConvertedArgument(invocation, argument))
        return invocation.InvokeReportingException(outException);

    // The runtime's reflection gets its chance with arguments the direct call cannot take.
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (manager == nullptr || manager->GetCommonClasses().setupCoroutine_InvokeMember.IsEmpty())
        return nullptr;
    ScriptingInvocation byReflection(manager->GetCommonClasses().setupCoroutine_InvokeMember);
    byReflection.contextInstanceID = GetInstanceID();
    byReflection.logException = false;
    // No target is set on this invocation; the script instance travels as the first argument,
    // followed by the method's name and the value.
    byReflection.AddObject(GetInstance());
    byReflection.AddString(methodName);
    byReflection.AddObject(argument);
    return byReflection.InvokeReportingException(outException);
}

ScriptingMethod MonoBehaviour::FindMethodByName(const char* name) const
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return kEmptyScriptingMethod;
    // Filter 1: instance methods only.
    return FindScriptMethodByName(ScriptingObjectGetClass(instance), name, 1);
}

// True means only that the method was found and called; it says nothing about how the call ended.
bool MonoBehaviour::CallMethodByName(const char* name)
{
    ScriptingMethod method = ScriptingClassFindMethod(GetScriptClass(), name, 0, 0);
    if (method.IsEmpty())
        return false;
    InvokeCachedEntry(method);
    return true;
}

void MonoBehaviour::RunOnRenderObject()
{
    if (GetInstance() == nullptr)
        return;
    // The start comes first, even for a script without OnRenderObject. The owner's active state is
    // read afterwards, so a start that deactivates the game object also prevents this call.
    if (!IsStartCalled())
        RunStartOnce();
    const ScriptingMethod& method = GetMethod(kScriptSlotOnRenderObject);
    GameObject* owner = GetGameObjectPtr();
    if (method.IsEmpty() || owner == nullptr || !owner->IsActiveInHierarchy())
        return;
    InvokeNoArgs(method);
}

uint32_t MonoBehaviour::GetEventMask()
{
    return GetImplementedMessageMask();
}

uint32_t MonoBehaviour::GetImplementedMessageMask() const
{
    if (GetInstance() == nullptr || methodTable == nullptr)
        return 0;
    // A negative value means not computed yet. Zero is a valid cached answer, for a script with
    // none of the listed messages, and the 64-bit type leaves room for the marker beside all
    // 32-bit masks.
    const int64_t known = methodCache->implementedMessageMask.load(std::memory_order_relaxed);
    if (known >= 0)
        return static_cast<uint32_t>(known);
    const MessageHandler& messages = GetMessageHandlerTable();
    uint32_t mask = 0;
    for (const MessageMaskEntry& entry : kMessageMaskEntries)
    {
        // Registry messages follow the built-in slots, so message 3 sits in slot
        // kScriptSlotBuiltinCount + 3. A negative index means the name is not registered. A script
        // with OnCollisionExit and OnAnimatorIK ends up with 0x2 | 0x80 = 0x82.
        const int32_t index = messages.GetMessageIndex(entry.messageName);
        if (index >= 0 && !GetMethod(kScriptSlotBuiltinCount + index).IsEmpty())
            mask |= entry.bit;
    }
    // Relaxed order is enough, as the mask is a single value and threads that compute it at the
    // same time from the same table store the same result.
    methodCache->implementedMessageMask.store(mask, std::memory_order_relaxed);
    return mask;
}

// The receiver must be a MonoBehaviour, as the cast is unchecked. The enabled state is not
// considered, so HandleMessage may still drop a message accepted here.
bool MonoBehaviour::CanHandleMessage(Object* receiver, int32_t messageIndex, MessageData&)
{
    auto* behaviour = static_cast<MonoBehaviour*>(receiver);
    return behaviour->GetInstance() != nullptr && !behaviour->GetMethod(kScriptSlotBuiltinCount + messageIndex).IsEmpty();
}

void MonoBehaviour::HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data)
{
    auto* behaviour = static_cast<MonoBehaviour*>(receiver);
    const ScriptingMethod& method = behaviour->GetMethod(kScriptSlotBuiltinCount + messageIndex);
    if (behaviour->GetInstance() == nullptr || method.IsEmpty())
        return;
    const MessageIdentifier message = GetMessageHandlerTable().GetMessageIdentifier(messageIndex);
    // Being disabled blocks only messages marked with this option; others still reach the script.
    if (!behaviour->GetEnabled() && (message.options & kScriptsCalledDirectly) != 0)
        return;

    ScriptingInvocation invocation(method);
    invocation.target = behaviour->GetInstance();
    invocation.contextInstanceID = behaviour->GetInstanceID();
    invocation.logException = true;
    switch (data.kind)
    {
    case kMessageParameterNone:
        break;
    case kMessageParameterInt:
        invocation.AddInt(data.intValue);
        break;
    case kMessageParameterBool:
        // A boolean travels in the integer field, and any value except 0 is true.
        invocation.AddBoolean(data.intValue != 0);
        break;
    case kMessageParameterFloat:
        invocation.AddFloat(data.floatValue);
        break;
    case kMessageParameterControllerHit:
    {
        // This argument is already a script object, so it is not wrapped again.
        auto* argument = static_cast<ScriptingObjectPtr>(data.extra);
        ScriptingClassPtr expected =
            ScriptingMethodGetParameterCount(method.method) > 0
                ? ScriptingClassFromType(ScriptingMethodGetParameterType(method.method, 0))
                : nullptr;
        // The class is checked before the call, because the object is passed on as it is. A null
        // argument, or a method without parameters, skips the check; a mismatch is logged and the
        // script is not called.
        if (argument != nullptr && expected != nullptr &&
            !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(argument), expected))
        {
            const std::string text = FormatString(
                "%s couldn't be called because the expected parameter %s doesn't match %s.",
                ScriptingMethodGetName(method.method), ScriptingClassGetName(expected),
                ScriptingClassGetName(ScriptingObjectGetClass(argument)));
            WriteLogEntry(text.c_str(), 0, kMonoBehaviourMessagesLogFile, 1282, kLogModeError,
                          behaviour->GetInstanceID(), 0);
            return;
        }
        invocation.AddObject(argument);
        break;
    }
    case kMessageParameterCollision:
    {
        // The physics module makes the script's collision object; without it the script receives null.
        IPhysics* physics = GetPhysicsInterface();
        const auto* record = static_cast<const CollisionRecord*>(data.pointerValue);
        invocation.AddObject(physics != nullptr && record != nullptr
                                 ? static_cast<ScriptingObjectPtr>(physics->ConvertCollision(*record))
                                 : nullptr);
        break;
    }
    case kMessageParameterCollision2D:
        // 2D collisions stay null until the 2D physics module makes their objects.
        invocation.AddObject(nullptr);
        break;
    default:
        // Kinds without a case of their own carry an engine object, which is given its script
        // counterpart here.
        invocation.AddObject(GetOrCreateScriptingObject(data.objectValue));
        break;
    }
    ScriptingObjectPtr returned = invocation.Invoke();
    // A message method may itself be a coroutine. Its result is used only when the call threw
    // nothing; the exception was already left to the invocation to log.
    if (invocation.lastException == nullptr)
        behaviour->StartCoroutineIfEnumerator(method, returned);
}

// Asks a managed helper, passing the class as a type object. Null comes back when the class, the
// manager or the helper is absent.
ScriptingArrayPtr GetScriptRequiredComponents(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (klass == nullptr || manager == nullptr || manager->GetCommonClasses().getRequiredComponents.IsEmpty())
        return nullptr;
    ScriptingInvocation invocation(manager->GetCommonClasses().getRequiredComponents);
    invocation.AddObject(ScriptingClassGetTypeObject(klass));
    // The cast is unchecked and depends on the helper returning an array or null.
    return reinterpret_cast<ScriptingArrayPtr>(invocation.Invoke());
}

ScriptingClassPtr GetScriptParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (klass == nullptr || manager == nullptr ||
        manager->GetCommonClasses().getParentTypeDisallowingMultipleInclusion.IsEmpty())
        return nullptr;
    ScriptingInvocation invocation(manager->GetCommonClasses().getParentTypeDisallowingMultipleInclusion);
    invocation.AddObject(ScriptingClassGetTypeObject(klass));
    // The helper answers with a type object, which is turned back into a native class pointer.
    return GetScriptingClassFromSystemType(invocation.Invoke());
}
