// MonoBehaviour: script binding, class registration and the lifecycle: Awake, OnEnable, Start before the
// first update, the three update lists, OnDisable and OnDestroy.
#include "scripting/MonoBehaviour.h"

#include "scripting/MonoBehaviourPropertyBinding.h"
#include "scripting/MonoScript.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptFieldSerialization.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"
#include "scripting/TextAsset.h"
#include "scripting/UserAuthorizationDialogObject.h"

#include "core/FormatString.h"
#include "core/IAudio.h"
#include "core/Log.h"
#include "core/ModuleInterfaces.h"
#include "object/BehaviourManager.h"
#include "object/ClassRegistry.h"
#include "object/CloneObject.h"
#include "object/DelayedCallManager.h"
#include "object/GameObject.h"
#include "object/IntrusiveList.h"
#include "object/MessageDispatch.h"
#include "object/PostLoadQueue.h"
#include "object/ScriptComponentHooks.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"

#include <type_traits>
#include <vector>

namespace {

// Binds one native component or scriptable object to one script instance and turns engine
// lifecycle steps into calls of the script's methods. SetScript and SetScriptFromClass lead
// through RebindScript to CreateScriptInstance, which fills methodCache and methodTable; GetMethod
// then answers from these, and an empty entry means the script lacks that message. AddToManager
// and RemoveFromManager join and leave the update lists, and the flags awakeCalled, startCalled
// and destroying keep one-time messages from running twice. Script code can destroy its own
// component, so the steps that continue after a callback test for survival first. Transfer binds
// the script before it touches the script's fields, because those fields live in the instance.
constexpr const char* kMonoBehaviourLogFile = "Runtime/Mono/MonoBehaviour";
// Mode bit of FinishLoading: animation has just written the script's fields.
constexpr int32_t kMonoBehaviourAnimationAppliedMode = 0x10;
// The start call runs at the next delayed-call point with mask 1, 2 or 4; -10 makes it due at once.
constexpr int32_t kMonoBehaviourStartModeMask = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
// Negative, so the due time already lies in the past when the call is queued.
constexpr float kMonoBehaviourStartDelaySeconds = -10.0f;
// Shares no bit with the animation mode: 4 & 0x10 is 0, so finishing a creation does not call
// OnDidApplyAnimationProperties.
constexpr int32_t kMonoBehaviourFinishCreationMode = 4;

// Both heads stay null until SetMonoBehaviourListHeads runs; AddToUpdateLists tests each one and
// leaves the node out of a list that has no head.
MonoBehaviourListHeads gMonoBehaviourListHeads;

// The reports of this class share one source name through here; context is the ID of the object
// the log entry is about.
void MonoBehaviourReport(const std::string& message, int32_t line, LogMode mode, InstanceID context)
{
    WriteLogEntry(message.c_str(), 0, kMonoBehaviourLogFile, line, mode, context, 0);
}

// The function's address also serves as the key: RemoveFromManager cancels the queued start by
// passing the same callback, so queueing and cancelling must name the same function.
void MonoBehaviourStartCallback(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->RunStartOnce();
}

// Null until the GUI layer sets it, so the destructor tests it before the call.
MonoBehaviourGUIStateDeleter gMonoBehaviourGUIStateDeleter = nullptr;

// Appends at the tail of a circular list, first leaving any list the node is in.
void MonoBehaviourAppendNode(BehaviourListNode& head, BehaviourListNode& node)
{
    // Unlinking first lets a node be appended again without corrupting its old list. The old
    // tail's next must be written before head.previous is overwritten. In an empty list
    // head.previous is the head itself, so the head ends up pointing at the node both ways and the
    // node at the head.
    node.Unlink();
    node.previous = head.previous;
    node.next = &head;
    head.previous->next = &node;
    head.previous = &node;
}

// Gives null when the reference leads to no script asset, so callers test the result before they
// use it.
MonoScript* MonoBehaviourResolveScript(const PPtr<MonoScript>& script)
{
    return MonoScript::AsMonoScript(script.DerefFromAnyThread());
}

// Without a scripting manager there is no script list to search, and the answer is null, the same
// as for a class without an asset.
MonoScript* MonoBehaviourFindScriptForClass(ScriptingClassPtr klass)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? FindMonoScriptByClass(manager->GetScripts(), klass) : nullptr;
}

// The object system's questions about script components.
ScriptingClassPtr MonoBehaviourHookScriptClass(Component* component)
{
    // The cast is unchecked, here and in the other hooks that take a component: the object layer
    // must pass script-backed components only.
    return static_cast<MonoBehaviour*>(component)->GetScriptClass();
}

ScriptingClassPtr MonoBehaviourHookClassForClassID(int32_t classID)
{
    return GetCommonClassForClassID(classID);
}

const char* MonoBehaviourHookClassName(ScriptingClassPtr klass)
{
    return ScriptingClassGetName(klass);
}

const char* MonoBehaviourHookClassNamespace(ScriptingClassPtr klass)
{
    return ScriptingClassGetNamespace(klass);
}

Object* MonoBehaviourHookFindScriptForClass(ScriptingClassPtr klass)
{
    return MonoBehaviourFindScriptForClass(klass);
}

Object* MonoBehaviourHookFindScriptByName(const char* className)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? FindMonoScriptByClassName(manager->GetScripts(), className) : nullptr;
}

ScriptingClassPtr MonoBehaviourHookScriptAssetClass(Object* monoScript)
{
    MonoScript* script = MonoScript::AsMonoScript(monoScript);
    return script != nullptr ? script->GetClass() : nullptr;
}

void MonoBehaviourHookSetScript(Component* component, InstanceID monoScript)
{
    static_cast<MonoBehaviour*>(component)->SetScript(monoScript);
}

void MonoBehaviourHookCreateInstance(Component* component, ScriptingClassPtr klass)
{
    static_cast<MonoBehaviour*>(component)->SetScriptFromClass(klass);
}

// The required classes of AddComponent's check, from the types the script's attributes name.
void MonoBehaviourHookRequiredComponents(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& outClasses)
{
    ScriptingArrayPtr types = GetScriptRequiredComponents(klass);
    // A null array counts as length zero, so a class without requirements adds nothing to
    // outClasses. Entries that yield no class are skipped.
    const int32_t count = ScriptingArrayLengthOrZero(types);
    for (int32_t index = 0; index < count; ++index)
        if (ScriptingClassPtr required = GetScriptingClassFromSystemType(ScriptingArrayGetObjectElement(types, index)))
            outClasses.push_back(required);
}

bool MonoBehaviourHookDestroyInProgress(Component* component)
{
    return static_cast<MonoBehaviour*>(component)->IsDestroying();
}

// Both objects must be MonoBehaviours. The clone receives its script binding here, and with it an
// instance of its own rather than the source's.
void MonoBehaviourCopyScriptForClone(Object* clone, Object* source)
{
    static_cast<MonoBehaviour*>(clone)->CopyScriptFrom(*static_cast<MonoBehaviour*>(source));
}

// The order key of a loaded component's after-load step: its script asset's execution order.
int32_t MonoBehaviourExecutionOrder(Object* scriptComponent)
{
    MonoScript* script =
        MonoBehaviourResolveScript(PPtr<MonoScript>(static_cast<MonoBehaviour*>(scriptComponent)->GetScriptInstanceID()));
    // A missing script sorts as order 0, the same default AddToUpdateLists uses, so loading and
    // updating agree on the order.
    return script != nullptr ? script->GetExecutionOrder() : 0;
}

[[noreturn]] void MonoBehaviourHookRaiseException(const char* message)
{
    // The message goes in as an argument and not as the format, so a percent sign in it, such as
    // in a tag name, is printed as it stands.
    RaiseTavixException("%s", message);
}

void MonoBehaviourInstallHooks()
{
    // Starts from the hooks already installed and writes the whole set back, so that entries not
    // assigned here keep their values.
    ScriptComponentHooks hooks = GetScriptComponentHooks();
    hooks.getComponentScriptClass = &MonoBehaviourHookScriptClass;
    hooks.getClassForClassID = &MonoBehaviourHookClassForClassID;
    hooks.isSubclassOf = &ScriptingClassIsSubclassOf;
    hooks.getClassName = &MonoBehaviourHookClassName;
    hooks.getClassNamespace = &MonoBehaviourHookClassNamespace;
    hooks.findMonoScriptForClass = &MonoBehaviourHookFindScriptForClass;
    hooks.findMonoScriptByClassName = &MonoBehaviourHookFindScriptByName;
    hooks.getMonoScriptClass = &MonoBehaviourHookScriptAssetClass;
    hooks.getParentTypeDisallowingMultipleInclusion = &GetScriptParentTypeDisallowingMultipleInclusion;
    hooks.getRequiredComponents = &MonoBehaviourHookRequiredComponents;
    hooks.setScript = &MonoBehaviourHookSetScript;
    hooks.createScriptableObjectInstance = &MonoBehaviourHookCreateInstance;
    hooks.isDestroyInProgress = &MonoBehaviourHookDestroyInProgress;
    // The object layer's refusals that a script must see as a TavixException (an undefined tag).
    hooks.raiseException = &MonoBehaviourHookRaiseException;
    SetScriptComponentHooks(hooks);
    SetScriptExecutionOrderQuery(&MonoBehaviourExecutionOrder);
    SetCloneScriptCopyFunction(&MonoBehaviourCopyScriptForClone);
}

} // namespace

// [SECTION] CONSTRUCTION AND OBJECT SLOTS

MonoBehaviour::MonoBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // The head's links are null by default, which in a record means being in no list; the head has
    // to be initialised before a record is linked or the list is walked.
    InitListHead(coroutines);
    // A component added or created at run time runs; a loaded one takes its stored flag.
    SetEnabledFromStorage(true);
}

MonoBehaviour::~MonoBehaviour()
{
    // The mixer thread reads this component and its script through the filter's unit: the unit goes first.
    DestroyAudioFilter();
    LockObjectTable();
    UnbindScript();
    StopAllCoroutines();
    UnlockObjectTable();
    UnlinkAllListNodes();
    // Records still listed outlive their owner only as long as their last references; they must not point here.
    DetachAllListNodes(coroutines);
    if (guiState != nullptr && gMonoBehaviourGUIStateDeleter != nullptr)
        gMonoBehaviourGUIStateDeleter(guiState);
    guiState = nullptr;
}

// The nodes are members of this object, so one left in a list would point into freed memory once
// the object is gone. A node for which the script has no method was not linked by
// AddToUpdateLists; it is unlinked here all the same.
void MonoBehaviour::UnlinkAllListNodes()
{
    updateNode.Unlink();
    fixedUpdateNode.Unlink();
    lateUpdateNode.Unlink();
    guiNode.Unlink();
    renderObjectNode.Unlink();
}

// Does part of the destructor's work early. Each released pointer is cleared, so the destructor
// that follows neither releases the cache a second time nor destroys the filter twice. The method
// table points into the cache and has to go with it.
bool MonoBehaviour::FreeMainThreadResources()
{
    UnlinkAllListNodes();
    DestroyAudioFilter();
    if (methodCache != nullptr)
    {
        methodCache->Release();
        methodCache = nullptr;
        methodTable = nullptr;
    }
    Super::FreeMainThreadResources();
    return true;
}

// An attached component answers with its game object's name; m_Name counts only without an owner,
// as for a scriptable object.
const char* MonoBehaviour::GetName() const
{
    GameObject* owner = GetGameObjectPtr();
    return owner != nullptr ? owner->GetName() : m_Name.c_str();
}

// Mirrors GetName: with an owner the game object is renamed and m_Name stays as it was. A null
// name is stored as the empty string when there is no owner.
void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* owner = GetGameObjectPtr())
        owner->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

Object* MonoBehaviour::Create(MemoryLabel label, ObjectCreationMode mode)
{
    return ProduceObject<MonoBehaviour>(label, mode);
}

void MonoBehaviour::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::MonoBehaviour, sizeof(MonoBehaviour), &MonoBehaviour::Create);
}

// The hooks installed here let the object layer ask about scripts without depending on this one,
// so they must be in place before it adds or clones script components.
void MonoBehaviour::InitializeClass()
{
    RegisterMessageForwarder(ClassIDs::MonoBehaviour, &MonoBehaviour::HandleMessage, &MonoBehaviour::CanHandleMessage);
    RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldRename("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    CreateMonoBehaviourPropertyBinding();
    MonoBehaviourInstallHooks();
    // The immediate-mode GUI shows the user-authorization dialog through this hook.
    InstallUserAuthorizationDialogHook();
}

// Undoes the property binding made in InitializeClass; the hooks stay installed.
void MonoBehaviour::CleanupClass()
{
    DestroyMonoBehaviourPropertyBinding();
}

void SetMonoBehaviourListHeads(const MonoBehaviourListHeads& heads)
{
    gMonoBehaviourListHeads = heads;
}

void SetMonoBehaviourGUIStateDeleter(MonoBehaviourGUIStateDeleter deleter)
{
    gMonoBehaviourGUIStateDeleter = deleter;
}

const MonoBehaviourListHeads& GetMonoBehaviourListHeads()
{
    return gMonoBehaviourListHeads;
}

// The first callback registers the class, the second initialises it and the last cleans it up.
// TextAsset and MonoScript need registration only, so their other entries are null.
void HandOverScriptingClassCallbacks()
{
    SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::MonoScript, {&MonoScript::RegisterClass, nullptr, nullptr, nullptr});
    SetCoreClassCallbacks(ClassIDs::MonoBehaviour, {&MonoBehaviour::RegisterClass, &MonoBehaviour::InitializeClass,
                                                    nullptr, &MonoBehaviour::CleanupClass});
}

// [SECTION] SCRIPT BINDING

void MonoBehaviour::SetScript(InstanceID monoScript, ScriptingObjectPtr existing)
{
    // The same script again keeps the current instance and its field values; only a missing class
    // is reported. For example, a fresh component has ID 0, so SetScript(0) ends here with the
    // warning about the missing script and no rebinding.
    if (monoScript == m_Script.GetInstanceID())
    {
        CheckScriptPresent();
        return;
    }
    m_Script.SetInstanceID(monoScript);
    // The new ID is stored even when its asset cannot be resolved, so the reference survives; the
    // class passed on is then null.
    MonoScript* script = MonoBehaviourResolveScript(m_Script);
    RebindScript(script != nullptr ? script->GetClass() : nullptr, existing);
}

void MonoBehaviour::SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    // A null class leaves the present binding alone and at most reports that the script is
    // missing.
    if (klass == nullptr)
    {
        CheckScriptPresent();
        return;
    }
    // Going through the asset is preferred because SetScript records its ID in m_Script, which is
    // what gets serialized. Binding the class directly leaves m_Script unchanged.
    if (MonoScript* script = MonoBehaviourFindScriptForClass(klass))
    {
        const int32_t kind = script->GetCacheKind();
        if (kind == kScriptCacheBehaviour || kind == kScriptCacheScriptableObject)
        {
            SetScript(script->GetInstanceID(), existing);
            return;
        }
        MonoBehaviourReport(FormatString("Instance of %s couldn't be created. The the script class needs to derive "
                                         "from ScriptableObject.",
                                         ScriptingClassGetName(klass)),
                            1709, kLogModeError, GetInstanceID());
    }
    RebindScript(klass, existing);
}

// Uses the source's asset when it resolves and falls back on its class, which covers a source that
// was bound from a class without an asset.
void MonoBehaviour::CopyScriptFrom(MonoBehaviour& source)
{
    if (MonoBehaviourResolveScript(source.m_Script) != nullptr)
        SetScript(source.m_Script.GetInstanceID());
    else
        SetScriptFromClass(source.GetScriptClass());
}

void MonoBehaviour::RebindScript(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    // Leaving must come first: RemoveFromManager calls OnDisable on the old instance through the
    // old method table. Joining again afterwards picks the lists by the methods of the new class.
    // A component that was in no list stays out.
    const bool wasInLists = IsInManagers();
    if (wasInLists)
        RemoveFromManager();
    CreateScriptInstance(klass, existing, MonoBehaviourResolveScript(m_Script));
    if (wasInLists)
        AddToManager();
}

void MonoBehaviour::CheckScriptPresent()
{
    if (methodCache == nullptr || methodCache->scriptClass == nullptr)
        MonoBehaviourReport("The referenced script on this Behaviour is missing!", 1771, kLogModeScriptWarning,
                            GetInstanceID());
}

// Can be called with nothing bound. The cache reference taken in CreateScriptInstance is given
// back once, since the pointer is cleared after the release.
void MonoBehaviour::UnbindScript()
{
    if (GetScriptWrapper() != nullptr)
        SetScriptWrapper(nullptr);
    methodTable = nullptr;
    if (methodCache != nullptr)
    {
        methodCache->Release();
        methodCache = nullptr;
    }
}

void MonoBehaviour::CreateScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script)
{
    UnbindScript();
    // The asset's class wins over klass, which counts only when no script asset resolves.
    MonoScriptCache* cache = AcquireMonoScriptCache(script != nullptr ? script->GetClass() : klass, this);
    if (cache == nullptr)
        return;
    // The cache is kept even if its kind turns out invalid, so that GetScriptCacheKind and
    // GetScriptClass can still report on it. methodTable then stays null and GetMethod answers
    // with the empty entry.
    methodCache = cache;
    if (!IsValidScriptCacheKind(cache->kind))
    {
        const std::string message = GetScriptCacheKindMessage(cache->kind, GetScriptFullClassName());
        if (!message.empty())
            MonoBehaviourReport(message, 1610, kLogModeScriptWarning, GetInstanceID());
        return;
    }
    methodTable = cache->methods.Data();
    // An instance that already exists is only bound. Its constructor is not run from here, as that
    // would overwrite the state it carries.
    if (existing != nullptr)
    {
        BindScriptingObject(existing, this);
        return;
    }
    ScriptingObjectPtr instance = ScriptingObjectNew(cache->scriptClass);
    if (instance == nullptr)
    {
        MonoBehaviourReport(FormatString("The script behaviour '%s' could not be instantiated!",
                                         GetScriptFullClassName().c_str()),
                            1634, kLogModeScriptWarning, GetInstanceID());
        return;
    }
    // Binding comes before the constructor, so script code run by the constructor already finds
    // the native object behind the instance. An exception there is logged and the instance stays
    // bound.
    BindScriptingObject(instance, this);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectInvokeDefaultConstructor(instance, &exception);
    if (exception != nullptr)
        LogScriptingException(exception, ScriptingObjectGetInstanceID(instance), "");
}

ScriptingClassPtr MonoBehaviour::GetScriptClass() const
{
    return methodCache != nullptr ? methodCache->scriptClass : nullptr;
}

int32_t MonoBehaviour::GetScriptCacheKind() const
{
    return methodCache != nullptr ? methodCache->kind : kScriptCacheNotBuilt;
}

// Prefers the asset's name and falls back on the bound class; the result is empty when neither
// exists.
std::string MonoBehaviour::GetScriptClassName() const
{
    // Looked up without loading: a script that is not in memory does not name the class.
    if (auto* script = MonoScript::AsMonoScript(FindLoadedObject(m_Script.GetInstanceID())))
        return script->GetClassName();
    if (ScriptingClassPtr klass = GetScriptClass())
        return ScriptingClassGetName(klass);
    return "";
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    if (auto* script = MonoScript::AsMonoScript(FindLoadedObject(m_Script.GetInstanceID())))
        return script->GetFullClassName();
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr)
        return "";
    const std::string nameSpace = ScriptingClassGetNamespace(klass);
    const std::string name = ScriptingClassGetName(klass);
    // Namespace "Game" and class "Player" give "Game.Player"; a class in the global namespace
    // gives just "Player", without a leading dot.
    return nameSpace.empty() ? name : nameSpace + "." + name;
}

// Concerns scriptable objects with a resolvable script and a live binding; others return true with
// nothing called. For them the result tells whether the instance is still alive after OnDisable,
// which may have destroyed it, and this is why it is tested again before the internal variant.
bool MonoBehaviour::SendDisableBeforeUnload()
{
    if (MonoBehaviourResolveScript(m_Script) == nullptr || GetInstance() == nullptr ||
        GetScriptCacheKind() != kScriptCacheScriptableObject)
        return true;
    InvokeCachedEntry(GetMethod(kScriptSlotOnDisable));
    if (IsInstanceAlive())
        InvokeCachedEntry(GetMethod(kScriptSlotOnDisableINTERNAL));
    return IsInstanceAlive();
}

void MonoBehaviour::FinishCreation()
{
    Reset();
    ResetFromSiblings();
    OnAfterLoad(kMonoBehaviourFinishCreationMode);
}

// Two things can fail: no instance is bound, or the instance is there but its pointer to the
// native object has been cleared.
bool MonoBehaviour::IsInstanceAlive() const
{
    ScriptingObjectPtr instance = GetInstance();
    return instance != nullptr && ScriptingObjectGetCachedPointer(instance) != nullptr;
}

const ScriptingMethod& MonoBehaviour::GetMethod(int32_t slot) const
{
    // The test is on methodTable, not methodCache, because a cache of an invalid kind is retained
    // while its table must not be used.
    return methodTable != nullptr ? methodCache->GetMethod(slot) : kEmptyScriptingMethod;
}

// [SECTION] CALLS

void MonoBehaviour::InvokeNoArgs(const ScriptingMethod& method)
{
    ScriptingInvocationNoArgs invocation(method);
    invocation.target = GetInstance();
    invocation.contextInstanceID = GetInstanceID();
    invocation.Invoke();
}

// False means that the script threw. A missing method counts as success, so a script without Awake
// is not disabled by RunAwakeOnce.
bool MonoBehaviour::InvokeCachedEntry(const ScriptingMethod& method)
{
    if (method.IsEmpty())
        return true;
    ScriptingInvocation invocation(method);
    invocation.target = GetInstance();
    invocation.contextInstanceID = ScriptingObjectGetInstanceID(GetInstance());
    invocation.logException = true;
    invocation.InvokeIfArgumentsMatch();
    return invocation.lastException == nullptr;
}

// [SECTION] LIFECYCLE

bool MonoBehaviour::IsOwnerActiveInHierarchy() const
{
    GameObject* owner = GetGameObjectPtr();
    return owner != nullptr && owner->IsActiveInHierarchy();
}

bool MonoBehaviour::SurvivedCallback(InstanceID self) const
{
    // Comparing the address as well as the ID rules out a different object loaded under the same
    // ID. It must be the first operand, since IsInstanceAlive reads members.
    return FindLoadedObject(self) == this && IsInstanceAlive();
}

bool MonoBehaviour::IsStillRunnable(InstanceID self) const
{
    return SurvivedCallback(self) && GetEnabled();
}

// Decides who sends Awake. An enabled component on an active object leaves it to AddToManager; a
// disabled one on an active object gets Awake here but no OnEnable; a scriptable object gets both
// here; a component on an inactive object gets neither yet.
void MonoBehaviour::OnAfterLoad(int32_t mode)
{
    if (GameObject* owner = GetGameObjectPtr())
        owner->UpdateEventMaskForComponent(*this);
    if (GetInstance() == nullptr)
    {
        Super::OnAfterLoad(mode);
        return;
    }
    // The ID is copied while the object is surely alive, since it cannot be read from this after a
    // callback.
    const InstanceID self = GetInstanceID();
    const bool ownerActive = IsOwnerActiveInHierarchy();
    if ((mode & kMonoBehaviourAnimationAppliedMode) != 0 && ownerActive)
    {
        InvokeNoArgs(GetMethod(kScriptSlotOnDidApplyAnimationProperties));
        if (!SurvivedCallback(self))
            return;
    }
    if (GetEnabled() && ownerActive)
    {
        Super::OnAfterLoad(mode);
        return;
    }
    if (awakeCalled == 0)
    {
        const bool scriptableObject = GetScriptCacheKind() == kScriptCacheScriptableObject;
        if (ownerActive || scriptableObject)
        {
            RunAwakeOnce();
            if (!SurvivedCallback(self))
                return;
        }
        if (scriptableObject)
        {
            InvokeCachedEntry(GetMethod(kScriptSlotOnEnable));
            if (!SurvivedCallback(self))
                return;
        }
    }
    Super::OnAfterLoad(mode);
}

void MonoBehaviour::RunAwakeOnce()
{
    // Set before the call, so that an Awake which leads back into activation does not run a second
    // time.
    awakeCalled = 1;
    const InstanceID self = GetInstanceID();
    // An Awake that destroyed its own component leaves nothing to disable.
    if (!InvokeCachedEntry(GetMethod(kScriptSlotAwake)) && FindLoadedObject(self) == this)
        SetEnabled(false);
}

// The order is fixed: queue the start, join the lists, Awake, OnEnable, then image effect and
// audio filter. If a callback destroys or disables the component, the remaining steps are skipped.
void MonoBehaviour::AddToManager()
{
    if (GetInstance() == nullptr)
        return;
    const InstanceID self = GetInstanceID();
    if (!GetMethod(kScriptSlotStartMayBeCoroutine).IsEmpty() || !GetMethod(kScriptSlotMainMayBeCoroutine).IsEmpty())
    {
        if (DelayedCallManager* calls = DelayedCallManager::Instance())
            calls->QueueCall(&MonoBehaviourStartCallback, &self, nullptr, nullptr, kMonoBehaviourStartModeMask,
                             kMonoBehaviourStartDelaySeconds, 0.0f);
    }
    AddToUpdateLists();
    // A component destroyed here (or with its game object) left the lists and its queued start as it went.
    if (awakeCalled == 0)
    {
        RunAwakeOnce();
        if (!IsStillRunnable(self))
            return;
    }
    // Awake may have deactivated the game object while the component itself stayed enabled, so the
    // hierarchy is tested again before OnEnable.
    const ScriptingMethod& onEnable = GetMethod(kScriptSlotOnEnable);
    if (!onEnable.IsEmpty() && IsOwnerActiveInHierarchy())
    {
        InvokeNoArgs(onEnable);
        if (!IsStillRunnable(self))
            return;
    }
    // The image effect and the audio filter join here.
    RegisterImageEffect();
    SetAudioFilterBypass(false);
}

void MonoBehaviour::AddToUpdateLists()
{
    // A list is joined only when the script has the matching method, so scripts without Update
    // cost nothing per frame. The three update lists receive the execution order; the
    // render-object and GUI lists are filled in order of arrival.
    MonoScript* script = MonoBehaviourResolveScript(m_Script);
    const int32_t order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (!GetMethod(kScriptSlotUpdate).IsEmpty())
        if (BaseBehaviourManager* manager = BehaviourManager::Instance())
            manager->InsertBehaviour(updateNode, order);
    if (!GetMethod(kScriptSlotFixedUpdate).IsEmpty())
        if (BaseBehaviourManager* manager = FixedBehaviourManager::Instance())
            manager->InsertBehaviour(fixedUpdateNode, order);
    if (!GetMethod(kScriptSlotLateUpdate).IsEmpty())
        if (BaseBehaviourManager* manager = LateBehaviourManager::Instance())
            manager->InsertBehaviour(lateUpdateNode, order);
    if (!GetMethod(kScriptSlotOnRenderObject).IsEmpty() && gMonoBehaviourListHeads.renderObjectBehaviours != nullptr)
        MonoBehaviourAppendNode(*gMonoBehaviourListHeads.renderObjectBehaviours, renderObjectNode);
    if (!GetMethod(kScriptSlotOnGUI).IsEmpty() && gMonoBehaviourListHeads.guiBehaviours != nullptr)
        MonoBehaviourAppendNode(*gMonoBehaviourListHeads.guiBehaviours, guiNode);
}

void MonoBehaviour::RunStartBlock()
{
    // Set before the script runs, so a nested update or queued start does not repeat the block.
    // Main is called before Start.
    startCalled = 1;
    InvokeEntry(GetMethod(kScriptSlotMainMayBeCoroutine), nullptr);
    InvokeEntry(GetMethod(kScriptSlotStartMayBeCoroutine), nullptr);
}

void MonoBehaviour::RunStartOnce()
{
    // The queued call may come after an update that already ran the start block; it then does
    // nothing.
    if (startCalled != 0)
        return;
    RunStartBlock();
}

void MonoBehaviour::RunUpdateEntry(int32_t slot)
{
    if (GetInstance() == nullptr)
        return;
    // Guarantees Start before the first update. If a list reaches the component before its queued
    // start does, the block runs here, startCalled becomes 1 and the queued call later returns at
    // once.
    if (startCalled == 0)
        RunStartBlock();
    // Start may have destroyed the instance or deactivated the game object, so both are tested
    // after it and before the update method is called.
    if (!IsInstanceAlive())
        return;
    const ScriptingMethod& method = GetMethod(slot);
    if (method.IsEmpty() || !IsOwnerActiveInHierarchy())
        return;
    InvokeNoArgs(method);
}

void MonoBehaviour::Update()
{
    RunUpdateEntry(kScriptSlotUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    RunUpdateEntry(kScriptSlotFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    RunUpdateEntry(kScriptSlotLateUpdate);
}

// The nodes leave first, so that script code run by OnDisable finds the component in no list.
// Unlinking and bypassing the filter happen even without an instance.
void MonoBehaviour::RemoveFromManager()
{
    UnlinkAllListNodes();
    SetAudioFilterBypass(true);
    if (GetInstance() == nullptr)
        return;
    UnregisterImageEffect();
    // A script that has not had its Awake gets no OnDisable either. The second test is needed
    // because OnDisable itself may destroy the instance.
    if (IsInstanceAlive() && awakeCalled != 0)
    {
        InvokeCachedEntry(GetMethod(kScriptSlotOnDisable));
        if (IsInstanceAlive())
            InvokeCachedEntry(GetMethod(kScriptSlotOnDisableINTERNAL));
    }
    // A start still waiting is withdrawn, so a component disabled before its first update is not
    // started while off. Joining again queues a new one, and startCalled stops a repeat.
    if (IsInstanceAlive() &&
        (!GetMethod(kScriptSlotStartMayBeCoroutine).IsEmpty() || !GetMethod(kScriptSlotMainMayBeCoroutine).IsEmpty()))
    {
        const InstanceID self = GetInstanceID();
        if (DelayedCallManager* calls = DelayedCallManager::Instance())
            calls->CancelCalls(&self, &MonoBehaviourStartCallback, nullptr, nullptr);
    }
}

void MonoBehaviour::Deactivate(int32_t operation)
{
    // Coroutines are stopped before the base class continues with the deactivation.
    StopAllCoroutines();
    Super::Deactivate(operation);
}

void MonoBehaviour::OnBeginDestroy()
{
    // Reached when a script destroys the object again from within its own destroy messages; the
    // second request is reported and sends nothing.
    if (destroying != 0)
    {
        MonoBehaviourReport("DestroyImmediate should not be called on the same game object when destroying a "
                            "MonoBehaviour",
                            286, kLogModeError, GetInstanceID());
        return;
    }
    destroying = 1;
    // OnDestroy is the counterpart of Awake: a script that was not awakened is not told of its
    // end.
    if (GetInstance() == nullptr || awakeCalled == 0)
        return;
    // A scriptable object does not take part in the update lists, so it gets its OnDisable here.
    // For components that message comes from RemoveFromManager.
    if (GetScriptCacheKind() == kScriptCacheScriptableObject)
    {
        InvokeCachedEntry(GetMethod(kScriptSlotOnDisable));
        if (IsInstanceAlive())
            InvokeCachedEntry(GetMethod(kScriptSlotOnDisableINTERNAL));
    }
    if (IsInstanceAlive())
        InvokeCachedEntry(GetMethod(kScriptSlotOnDestroy));
}

// [SECTION] SERIALIZATION

template <class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A reference the stream leaves untouched keeps the current script.
    PPtr<MonoScript> script = m_Script;
    transfer.Transfer(script, "m_Script", 0);
    transfer.Transfer(m_Name, "m_Name", kMetaHideInEditor);
    transfer.Align();

    if constexpr (std::is_same_v<TransferFunction, JSONFieldReader>)
    {
        // The data tool builds files without a script runtime: the reference is stored, nothing is bound.
        m_Script = script;
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        // Binding at this point creates the instance that the fields further on in the stream are
        // read into; it cannot be moved after them.
        SetScript(script.GetInstanceID());
    }
    else if constexpr (TransferFunction::kIsRemapping)
    {
        // A visitor that only looks at references leaves the binding alone; one that writes back
        // may have changed the ID, and the script is then bound anew.
        if (transfer.GetWriteBack())
            SetScript(script.GetInstanceID());
    }

    // Fetched only after the binding above, which may have replaced the instance. Without one the
    // stream holds no script fields from here.
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    SerializationCommandCacheSlot* commands = methodCache != nullptr ? &methodCache->serializationCommands : nullptr;
    // The choice is made at compile time per transfer type. A type not named here, such as
    // JSONFieldReader, passes over the script's fields.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
        ScriptFieldsSerializeTypeTree(transfer, instance, GetScriptClass(), commands);
    else if constexpr (std::is_same_v<TransferFunction, ByteStreamWriter>)
        ScriptFieldsSerializeWrite(transfer, instance, GetScriptClass(), commands);
    else if constexpr (std::is_same_v<TransferFunction, ByteStreamReader>)
        ScriptFieldsSerializeRead(transfer, instance, GetScriptClass(), commands);
    else if constexpr (std::is_same_v<TransferFunction, ReferenceRemapVisitor>)
        ScriptFieldsSerializeRemap(transfer, instance, GetScriptClass(), commands);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

// [SECTION] AUDIO FILTER

audiokit::DSP* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = GetAudioInterface();
    if (audio == nullptr)
        return nullptr;
    if (audioFilter == nullptr)
    {
        // These conditions apply only to making a filter. One that already exists is still
        // returned after the game object has become inactive, so it can be bypassed.
        if (GetMethod(kScriptSlotOnAudioFilterRead).IsEmpty() || !IsOwnerActiveInHierarchy())
            return nullptr;
        audioFilter = audio->MakeScriptFilter(this);
        if (audioFilter == nullptr)
            return nullptr;
    }
    return audio->ScriptFilterDSP(audioFilter);
}

audiokit::DSP* MonoBehaviour::GetAudioFilterDSP() const
{
    IAudio* audio = GetAudioInterface();
    return audio != nullptr && audioFilter != nullptr ? audio->ExistingScriptFilterDSP(audioFilter) : nullptr;
}

// Does nothing when there is no audio module or no filter. Turning the bypass off on activation is
// also what first makes the filter of a script with OnAudioFilterRead.
void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    if (audiokit::DSP* unit = GetOrCreateAudioFilterDSP())
        GetAudioInterface()->SetDSPBypass(unit, bypass);
}

void MonoBehaviour::DestroyAudioFilter()
{
    if (audioFilter == nullptr)
        return;
    AudioCustomFilter* filter = audioFilter;
    // Cleared before the filter is destroyed, so that a lookup made meanwhile does not find it and
    // a second call returns at once.
    audioFilter = nullptr;
    // Only the audio module makes filters, so it is installed whenever one exists.
    GetAudioInterface()->DestroyScriptFilter(filter);
}
