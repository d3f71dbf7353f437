// AnimationEvent: the dispatch of one event to the script components of the animated game object.
#include "animation/clips/AnimationEvent.h"

#include <cstring>
#include <string>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/GameObject.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

#include "kits/ravlex/Metadata.h"

namespace
{
constexpr const char* kAnimationEventLogFile = "Runtime/Animation/AnimationEvent";

// Static data, which the collector scans: the wrapper stays reachable while its handler runs.
ScriptingObjectPtr gCurrentEventWrapper = nullptr;

// The script-side record's native pointer, the first field after the runtime's header.
void SetEventWrapperPointer(ScriptingObjectPtr wrapper, AnimationEvent* event)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldByName(ScriptingObjectGetClass(wrapper), "m_Ptr");
    const int32_t offset = field != nullptr ? ScriptingFieldGetOffset(field) : 16;
    memcpy(reinterpret_cast<uint8_t*>(wrapper) + offset, &event, sizeof(event));
}

void ReportUnsupportedHandler(const char* methodName, const MonoBehaviour& behaviour)
{
    const std::string message =
        FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters "
                     "and the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                     methodName, behaviour.GetScriptClassName().c_str());
    WriteLogEntry(message.c_str(), 0, kAnimationEventLogFile, __LINE__, kLogModeError, behaviour.GetInstanceID(), 0);
}

// The argument the handler's one parameter takes, the first matching kind winning; false for any other kind.
bool AddEventArgument(ScriptingInvocation& invocation, AnimationEvent& event, ScriptingObjectPtr& outWrapper)
{
    ScriptingTypePtr type = ScriptingMethodGetParameterType(invocation.method.method, 0);
    const auto code = static_cast<ravlex::TypeCode>(ScriptingTypeGetTypeCode(type));
    ScriptingClassPtr klass = ScriptingClassFromType(type);
    ScriptingManager* manager = GetScriptingManagerIfExists();
    if (code == ravlex::TypeCode::R4)
        invocation.AddFloat(event.floatParameter);
    else if (code == ravlex::TypeCode::I4)
        invocation.AddInt(event.intParameter);
    else if (code == ravlex::TypeCode::String)
        invocation.AddString(event.data.c_str());
    else if (klass != nullptr && manager != nullptr && klass == manager->GetCommonClasses().animationEvent)
    {
        // Made without running its constructor: the record belongs to the clip, not to script code.
        outWrapper = ScriptingObjectNew(klass);
        if (outWrapper == nullptr)
            return false;
        SetEventWrapperPointer(outWrapper, &event);
        gCurrentEventWrapper = outWrapper;
        invocation.AddObject(outWrapper);
    }
    else if (klass != nullptr && manager != nullptr && manager->GetCommonClasses().engineObject != nullptr &&
             ScriptingClassIsSubclassOf(klass, manager->GetCommonClasses().engineObject))
        invocation.AddObject(GetOrCreateScriptingObject(event.objectReferenceParameter.Resolve()));
    else if (klass != nullptr && ScriptingClassIsEnum(klass))
        invocation.AddInt(event.intParameter);
    else
        return false;
    return true;
}

MonoBehaviour* FindBehaviour(InstanceID instanceID)
{
    return static_cast<MonoBehaviour*>(CheckReferencedClass(ResolveObjectRef(instanceID), ClassIDs::MonoBehaviour));
}

void CallEventHandler(AnimationEvent& event, AnimationState* sender, InstanceID behaviourID)
{
    MonoBehaviour* behaviour = FindBehaviour(behaviourID);
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
        return;
    const ScriptingMethod method = behaviour->FindMethodByName(event.functionName.c_str());
    if (method.IsEmpty())
        return;
    ScriptingInvocation invocation(method);
    invocation.target = behaviour->GetInstance();
    invocation.contextInstanceID = behaviourID;
    invocation.logException = true;
    ScriptingObjectPtr wrapper = nullptr;
    const int32_t parameterCount = ScriptingMethodGetParameterCount(method.method);
    if (parameterCount >= 2 || (parameterCount == 1 && !AddEventArgument(invocation, event, wrapper)))
    {
        ReportUnsupportedHandler(event.functionName.c_str(), *behaviour);
        return;
    }

    const bool wasForbidden = IsImmediateDestroyForbidden();
    SetImmediateDestroyForbidden(true);
    event.stateSender = sender;
    ScriptingObjectPtr returned = invocation.Invoke();
    SetImmediateDestroyForbidden(wasForbidden);
    // Nothing could destroy the behaviour immediately, but it is found again by ID all the same.
    if (returned != nullptr && invocation.lastException == nullptr)
        if (MonoBehaviour* again = FindBehaviour(behaviourID))
            again->StartCoroutineIfEnumerator(method, returned);
    event.stateSender = nullptr;
    if (wrapper != nullptr)
    {
        SetEventWrapperPointer(wrapper, nullptr);
        gCurrentEventWrapper = nullptr;
    }
}
} // namespace

bool FireAnimationEvent(AnimationEvent& event, AnimationState* sender, Component& component)
{
    const InstanceID gameObjectID = component.GetGameObjectInstanceID();
    GameObject* gameObject = PPtr<GameObject>(gameObjectID).Resolve();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    // The list's length is read again after every entry: a component a handler adds at the end receives the event
    // too.
    for (int32_t index = 0;; ++index)
    {
        gameObject = PPtr<GameObject>(gameObjectID).Resolve();
        if (gameObject == nullptr || index >= gameObject->GetComponentCount())
            break;
        // Exactly script components: derived native classes are not considered.
        if (gameObject->GetComponentClassIDAtIndex(index) != ClassIDs::MonoBehaviour)
            continue;
        CallEventHandler(event, sender, gameObject->GetComponentInstanceIDAtIndex(index));
    }
    return true;
}

ScriptingObjectPtr GetCurrentAnimationEventWrapper()
{
    return gCurrentEventWrapper;
}
