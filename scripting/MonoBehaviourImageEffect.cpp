// MonoBehaviourImageEffect: a script behaviour with "OnRenderImage" as an image filter of the camera on its game
// object: registered when it joins the update lists, removed when it leaves them, called with the two render
// textures of each filter step.
#include "scripting/MonoBehaviour.h"

#include "object/ClassIDs.h"
#include "object/GameObject.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

namespace
{
// Connects a script's OnRenderImage method to the camera on the same game object through one
// shared table of hooks. Registration reads two attributes of the method and passes them to the
// add hook as flags, and unregistration calls the matching remove hook. Until a hook is set, the
// operation that needs it does nothing. RenderImageCallback is the way back into the script, with
// the source and destination textures as arguments.
MonoBehaviourImageEffectHooks gImageEffectHooks;

// The camera on the behaviour's game object (exactly class 20), or null.
Component* ImageEffectCamera(MonoBehaviour& behaviour)
{
    GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->FindComponentOfExactClass(ClassIDs::Camera) : nullptr;
}

// Either pointer may be null, for instance when the attribute class was not found; the answer is
// then false.
bool MethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attribute)
{
    return method != nullptr && attribute != nullptr && ScriptingMethodHasAttribute(method, attribute);
}
} // namespace

void SetMonoBehaviourImageEffectHooks(const MonoBehaviourImageEffectHooks& hooks)
{
    // Replaces the whole table. Behaviours that tried to register while the add hook was null are
    // not picked up by this call.
    gImageEffectHooks = hooks;
}

const MonoBehaviourImageEffectHooks& GetMonoBehaviourImageEffectHooks()
{
    return gImageEffectHooks;
}

void MonoBehaviour::RegisterImageEffect()
{
    const ScriptingMethod& method = GetMethod(kScriptSlotOnRenderImage);
    if (method.IsEmpty() || gImageEffectHooks.addImageFilter == nullptr)
        return;
    Component* camera = ImageEffectCamera(*this);
    if (camera == nullptr)
        return;
    const ScriptingManager* manager = GetScriptingManagerIfExists();
    // Without a manager both flags are false, but the filter is still added.
    const CommonScriptingClasses* common = manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    const bool toLDR = common != nullptr && MethodHasAttribute(method.method, common->imageEffectTransformsToLDR);
    const bool opaque = common != nullptr && MethodHasAttribute(method.method, common->imageEffectOpaque);
    gImageEffectHooks.addImageFilter(*camera, *this, toLDR, opaque);
}

void MonoBehaviour::UnregisterImageEffect()
{
    if (GetMethod(kScriptSlotOnRenderImage).IsEmpty() || gImageEffectHooks.removeImageFilter == nullptr)
        return;
    if (Component* camera = ImageEffectCamera(*this))
        gImageEffectHooks.removeImageFilter(*camera, *this);
}

void MonoBehaviour::RenderImageCallback(Object* source, Object* destination)
{
    if (GetInstance() == nullptr)
        return;
    // The script's start must come before its first image.
    if (!IsStartCalled())
        RunStartOnce();
    // Starting runs script code, which can destroy this very instance, so it is checked again
    // before the call.
    if (!IsInstanceAlive())
        return;
    const ScriptingMethod& method = GetMethod(kScriptSlotOnRenderImage);
    if (method.IsEmpty())
        return;
    ScriptingInvocation invocation(method);
    invocation.target = GetInstance();
    invocation.contextInstanceID = GetInstanceID();
    invocation.logException = true;
    // A null texture is still added as a null argument, so the method gets both arguments in their
    // places.
    invocation.AddObject(source != nullptr ? GetOrCreateScriptingObject(source) : nullptr);
    invocation.AddObject(destination != nullptr ? GetOrCreateScriptingObject(destination) : nullptr);
    invocation.Invoke();
}
