// DelayedInvoke: each queued invoke owns a copy of its method name, released by the call's cleanup.
#include "scripting/DelayedInvoke.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingRuntime.h"

#include "core/MemoryManager.h"
#include "object/DelayedCallManager.h"

#include <cstring>
#include <string>

namespace {

constexpr int32_t kInvokeModeMask = kRunFixedFrameRate | kRunDynamicFrameRate;
// The bound is exclusive: a repeat of 0.00001 is refused, 0.00002 passes, and 0 is let through
// separately as "once".
constexpr float kInvokeMinimumRepeatSeconds = 0.00001f;

char* DelayedInvokeCopyName(const std::string& name)
{
    // The extra byte holds the terminator, so "Fire" takes 5 bytes. The label has to be the one
    // DelayedInvokeReleaseName frees with.
    char* block = static_cast<char*>(AllocWithLabel(name.size() + 1, 16, kMemMono, 0, __FILE__, __LINE__));
    std::memcpy(block, name.c_str(), name.size() + 1);
    return block;
}

void DelayedInvokeReleaseName(void* name)
{
    FreeWithLabel(name, kMemMono);
}

bool DelayedInvokeNameMatches(void* callName, void* wantedName)
{
    // Compares the text, not the pointers, because every queued invoke has its own copy of the
    // name. Upper and lower case differ.
    return std::strcmp(static_cast<const char*>(callName), static_cast<const char*>(wantedName)) == 0;
}

InstanceID DelayedInvokeBehaviourID(Object* behaviour)
{
    return behaviour != nullptr ? behaviour->GetInstanceID() : 0;
}

} // namespace

void InvokeDelayed(Object* behaviour, ScriptingStringPtr methodName, float delaySeconds, float repeatSeconds)
{
    // Written as a negated acceptance so that NaN, which fails both comparisons, is refused along
    // with negative repeats.
    if (!(repeatSeconds == 0.0f || repeatSeconds > kInvokeMinimumRepeatSeconds))
        RaiseTavixException("Invoke repeat rate has to be larger than 0.00001F)");
    // Copied only once the repeat has been accepted, so a refusal leaves no block behind. From the
    // QueueCall below on, the release callback is what frees it.
    char* name = DelayedInvokeCopyName(ScriptingStringToUTF8(methodName));
    const InstanceID behaviourID = DelayedInvokeBehaviourID(behaviour);
    DelayedCallManager::Instance()->QueueCall(&InvokeByNameCallback, &behaviourID, name, &DelayedInvokeReleaseName,
                                              kInvokeModeMask, delaySeconds, repeatSeconds);
}

void CancelInvoke(Object* behaviour, ScriptingStringPtr methodName)
{
    // Not const, because data() must give a mutable pointer to pass as void*; the matcher only
    // reads it.
    std::string name = ScriptingStringToUTF8(methodName);
    const InstanceID behaviourID = DelayedInvokeBehaviourID(behaviour);
    // Naming the callback matters as much as the ID: the matcher reads user data as text, while
    // other delayed calls, such as coroutine resumptions, carry other kinds of data.
    DelayedCallManager::Instance()->CancelCalls(&behaviourID, &InvokeByNameCallback, &DelayedInvokeNameMatches,
                                                name.data());
}

bool IsInvoking(Object* behaviour, ScriptingStringPtr methodName)
{
    std::string name = ScriptingStringToUTF8(methodName);
    const InstanceID behaviourID = DelayedInvokeBehaviourID(behaviour);
    return DelayedCallManager::Instance()->HasDelayedCall(&behaviourID, &InvokeByNameCallback,
                                                          &DelayedInvokeNameMatches, name.data());
}

void InvokeByNameCallback(Object* behaviour, void* methodName)
{
    ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetScriptWrapper() : nullptr;
    if (instance == nullptr)
        return;
    // The name is looked up when the call runs, not when it is queued, so an unknown name goes
    // unnoticed until here and is then dropped silently. A repeating invoke looks it up again each
    // time.
    ScriptingInvocationNoArgs invocation(
        ScriptingClassFindMethod(ScriptingObjectGetClass(instance), static_cast<const char*>(methodName), 0, 0));
    if (invocation.method.IsEmpty())
        return;
    // A static method runs without a target.
    if (ScriptingMethodIsInstance(invocation.method.method))
        invocation.target = instance;
    invocation.contextInstanceID = behaviour->GetInstanceID();
    invocation.Invoke();
}
