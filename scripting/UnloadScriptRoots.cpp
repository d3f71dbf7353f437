// UnloadScriptRoots: the script runtime's liveness walk as the unused-asset collector's script roots, and the
// script cleanup calls of script components it unloads.
#include "scripting/UnloadScriptRoots.h"

#include "scripting/Coroutine.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingRuntime.h"

#include "object/Component.h"
#include "object/UnloadUnusedAssets.h"

namespace {
// One walk of the collector: the runtime's state and where reached engine objects go.
struct UnloadLiveness
{
    // Null until ScriptingLivenessBegin returns, because the runtime is given this record's
    // address before it hands back a state.
    ScriptingLivenessState* state = nullptr;
    // The collector supplies both this callback and the pointer below, which is passed back to it
    // unchanged as the first argument.
    UnloadMarkInstanceID mark = nullptr;
    void* collector = nullptr;
};

// The runtime calls this with batches of reached script objects. Each is turned into an instance
// ID, so the collector marks engine objects without handling script references.
void UnloadReportReached(ScriptingObjectPtr* objects, int32_t count, void* userData)
{
    auto* liveness = static_cast<UnloadLiveness*>(userData);
    for (int32_t index = 0; index < count; ++index)
        liveness->mark(liveness->collector, ScriptingObjectGetInstanceID(objects[index]));
}

// The returned handle belongs to the caller until it passes it to UnloadLivenessEnd. Null means
// that no walk began and there is nothing to end.
void* UnloadLivenessBegin(int32_t capacity, UnloadMarkInstanceID mark, void* collector)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    // Only script objects that wrap engine objects carry instance IDs; without their class there is nothing to walk.
    ScriptingClassPtr engineObjectClass = manager != nullptr ? manager->GetClassForClassID(ClassIDs::Object) : nullptr;
    if (engineObjectClass == nullptr)
        return nullptr;
    // Allocated on the heap because the callback uses this address after the function has
    // returned.
    auto* liveness = new UnloadLiveness{nullptr, mark, collector};
    liveness->state = ScriptingLivenessBegin(engineObjectClass, capacity, &UnloadReportReached, liveness);
    if (liveness->state == nullptr)
    {
        // The caller gets null and so never calls UnloadLivenessEnd for this record, which is why
        // it is freed here.
        delete liveness;
        return nullptr;
    }
    return liveness;
}

void UnloadLivenessFromStatics(void* liveness)
{
    ScriptingLivenessFromStatics(static_cast<UnloadLiveness*>(liveness)->state);
}

// Adds the component's script instance and then its coroutines' enumerators as roots. A missing
// instance does not skip the coroutines.
void UnloadLivenessFromScriptComponent(void* liveness, Object* scriptComponent)
{
    ScriptingLivenessState* state = static_cast<UnloadLiveness*>(liveness)->state;
    if (ScriptingObjectPtr instance = scriptComponent->GetScriptWrapper())
        ScriptingLivenessFromRoot(state, instance);
    // A running coroutine's locals live in its enumerator, which only the coroutine record holds.
    auto* behaviour = dynamic_cast<MonoBehaviour*>(scriptComponent);
    if (behaviour == nullptr)
        return;
    CoroutineListNode& head = behaviour->GetCoroutineList();
    // The list is circular with the head as a sentinel that holds no coroutine, so reaching the
    // head again ends the loop.
    for (CoroutineListNode* node = head.next; node != nullptr && node != &head; node = node->next)
        if (ScriptingObjectPtr enumerator = CoroutineRecordOfNode(node)->enumerator)
            ScriptingLivenessFromRoot(state, enumerator);
}

void UnloadLivenessFlush(void* liveness)
{
    ScriptingLivenessFlush(static_cast<UnloadLiveness*>(liveness)->state);
}

// The runtime's state ends before the record is deleted, since that state was begun with the
// record as its callback data. The handle is invalid afterwards.
void UnloadLivenessEnd(void* liveness)
{
    auto* walk = static_cast<UnloadLiveness*>(liveness);
    ScriptingLivenessEnd(walk->state);
    delete walk;
}

// Calls OnDisable first and OnDestroy second, looking each up by name on the instance's class.
void UnloadPrepareScriptComponent(Object* scriptComponent)
{
    ScriptingObjectPtr instance = scriptComponent->GetScriptWrapper();
    if (instance == nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    for (const char* methodName : {"OnDisable", "OnDestroy"})
    {
        // A null method means the class has none of that name; the loop goes on, so a script with
        // just OnDestroy still receives it.
        ScriptingInvocationNoArgs invocation(klass, methodName);
        if (invocation.method.method == nullptr)
            continue;
        invocation.target = instance;
        invocation.contextInstanceID = scriptComponent->GetInstanceID();
        invocation.Invoke();
    }
}
} // namespace

// The liveness hooks share one handle: begin makes it, the statics, component and flush hooks use
// it, and end frees it.
void InstallUnloadScriptRoots()
{
    UnloadScriptRootHooks hooks;
    hooks.livenessBegin = &UnloadLivenessBegin;
    hooks.livenessFromStatics = &UnloadLivenessFromStatics;
    hooks.livenessFromScriptComponent = &UnloadLivenessFromScriptComponent;
    hooks.livenessFlush = &UnloadLivenessFlush;
    hooks.livenessEnd = &UnloadLivenessEnd;
    hooks.prepareUnload = &UnloadPrepareScriptComponent;
    SetUnloadScriptRootHooks(hooks);
}
