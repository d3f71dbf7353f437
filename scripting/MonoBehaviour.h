// MonoBehaviour: the engine object of every script component and scriptable-object instance; binds one native
// object to one script instance and turns the object lifecycle into calls of the script's message methods.
#pragma once

#include "scripting/ScriptingTypes.h"

#include "object/Behaviour.h"
#include "object/PPtr.h"

#include <string>

class MonoScript;
struct MonoScriptCache;
struct MessageData;
class TypeTreeBuilder;

// The links of one coroutine record in its owner's list; the record itself belongs to the coroutines.
struct CoroutineListNode
{
    CoroutineListNode* previous = nullptr;   // both null while the record is in no list
    CoroutineListNode* next = nullptr;
};
struct CoroutineRecord;

// The immediate-mode GUI's per-behaviour state and the audio module's script filter; opaque here.
struct MonoBehaviourGUIState;
class AudioCustomFilter;
namespace audiokit
{
class DSP;
}

class MonoBehaviour : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::MonoBehaviour;

    MonoBehaviour(MemoryLabel label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    // Object and component slots.
    bool FreeMainThreadResources() override;
    void OnAfterLoad(int32_t mode) override;   // FinishLoading
    void ResetFromSiblings() override {}
    const char* GetName() const override;
    void SetName(const char* name) override;
    int32_t GetClassID() const override { return ClassIDs::MonoBehaviour; }
    bool IsScriptBacked() const override { return true; }
    uint32_t GetEventMask() override;           // the implemented-message mask
    void OnBeginDestroy() override;             // SendDestroyMessages
    void Deactivate(int32_t operation) override;

    // Behaviour slots: the three lists call these; joining and leaving the lists.
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;      // ActivateScript
    void RemoveFromManager() override; // RemoveFromUpdateLists

    // Script binding.
    void SetScript(InstanceID monoScript, ScriptingObjectPtr existing = nullptr);
    void SetScriptFromClass(ScriptingClassPtr klass, ScriptingObjectPtr existing = nullptr);
    void CopyScriptFrom(MonoBehaviour& source);
    void RebindScript(ScriptingClassPtr klass, ScriptingObjectPtr existing);
    void CheckScriptPresent();
    void CreateScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script);
    void UnbindScript();
    ScriptingClassPtr GetScriptClass() const;
    int32_t GetScriptCacheKind() const;
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;
    bool SendDisableBeforeUnload();
    void FinishCreation();

    // The script instance and whether it still points back at a native object.
    ScriptingObjectPtr GetInstance() const { return GetScriptWrapper(); }
    bool IsInstanceAlive() const;
    InstanceID GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
    MonoScriptCache* GetMethodCache() const { return methodCache; }
    // The cached method of a built-in slot (or 21 + message index); the empty entry without a table.
    const ScriptingMethod& GetMethod(int32_t slot) const;

    // Lifecycle steps.
    void RunAwakeOnce();
    void RunStartOnce();
    void RunUpdateEntry(int32_t slot);
    void AddToUpdateLists();
    bool IsAwakeCalled() const { return awakeCalled != 0; }
    bool IsStartCalled() const { return startCalled != 0; }
    bool IsDestroying() const { return destroying != 0; }
    bool UsesGUILayout() const { return usesGUILayout != 0; }

    // Calls; each tests the instance first where the lifecycle asks for it.
    void InvokeNoArgs(const ScriptingMethod& method);
    bool InvokeCachedEntry(const ScriptingMethod& method);
    CoroutineRecord* InvokeEntry(const ScriptingMethod& method, ScriptingObjectPtr argument);
    ScriptingObjectPtr InvokeWithOptionalArgument(const ScriptingMethod& method, ScriptingObjectPtr argument,
                                                  ScriptingExceptionPtr* outException);

    // Messages and calls by name.
    static void HandleMessage(Object* receiver, int32_t messageIndex, MessageData& data);
    static bool CanHandleMessage(Object* receiver, int32_t messageIndex, MessageData& data);
    uint32_t GetImplementedMessageMask() const;
    ScriptingMethod FindMethodByName(const char* name) const;
    bool CallMethodByName(const char* name);
    void RunOnRenderObject();
    // One image-filter step: "OnRenderImage" with the script objects of both render textures (null: the screen).
    void RenderImageCallback(Object* source, Object* destination);

    // Coroutines, kept by the coroutine records (scripting/Coroutine.h). The first step runs inside each start.
    CoroutineRecord* CreateCoroutineRecord(ScriptingObjectPtr enumerator, const ScriptingMethod& method);
    CoroutineRecord* StartCoroutineIfEnumerator(const ScriptingMethod& method, ScriptingObjectPtr returned);
    ScriptingObjectPtr StartCoroutineFromScript(ScriptingObjectPtr enumerator);
    CoroutineRecord* StartCoroutineByNameNative(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineByNameFromScript(const char* name, ScriptingObjectPtr argument);
    void StopCoroutineByName(const char* name);
    void StopCoroutineByEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineByHandle(CoroutineRecord* record);
    void StopAllCoroutines();
    CoroutineListNode& GetCoroutineList() { return coroutines; }

    // The audio filter of a script class with OnAudioFilterRead, through the audio module (none without one). The
    // filter is made on the first demand while the game object is active in the hierarchy; then its unit.
    audiokit::DSP* GetOrCreateAudioFilterDSP();
    audiokit::DSP* GetAudioFilterDSP() const; // never makes one
    void SetAudioFilterBypass(bool bypass);
    AudioCustomFilter* GetAudioCustomFilter() const { return audioFilter; }

    BehaviourListNode& GetGUINode() { return guiNode; }
    // The immediate-mode GUI's state of this behaviour, made by the GUI layer and freed with the behaviour
    // through the GUI-state deleter.
    MonoBehaviourGUIState* GetGUIState() const { return guiState; }
    void SetGUIState(MonoBehaviourGUIState* state) { guiState = state; }
    BehaviourListNode& GetRenderObjectNode() { return renderObjectNode; }

    // The Behaviour part, m_Script, m_Name (aligned), then the script's fields when there is an instance.
    DECLARE_OBJECT_SERIALIZE()

    static Object* Create(MemoryLabel label, ObjectCreationMode mode);
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();

private:
    void UnlinkAllListNodes();
    void DestroyAudioFilter();
    // A script callback may have destroyed this component or its game object: false unless the object loaded
    // under the ID is still this one with a live instance. Nothing of this is read before the lookup says so.
    bool SurvivedCallback(InstanceID self) const;
    // False when the component is gone, its instance died or the last call disabled it.
    bool IsStillRunnable(InstanceID self) const;
    void RunStartBlock();
    bool IsOwnerActiveInHierarchy() const;
    // The "OnRenderImage" filter on the game object's camera, added on activation and removed on leaving.
    void RegisterImageEffect();
    void UnregisterImageEffect();

    PPtr<MonoScript> m_Script;               // the script asset; 0 at construction
    std::string m_Name;                      // own name while not attached to a game object
    MonoScriptCache* methodCache = nullptr;  // retained; null without a script
    const ScriptingMethod* methodTable = nullptr; // the cache's table while its kind is valid
    CoroutineListNode coroutines;            // head of the running coroutine records
    BehaviourListNode updateNode{this};
    BehaviourListNode fixedUpdateNode{this};
    BehaviourListNode lateUpdateNode{this};
    BehaviourListNode guiNode{this};         // the GUI event dispatcher's list
    BehaviourListNode renderObjectNode{this}; // the camera registry's render-object list
    MonoBehaviourGUIState* guiState = nullptr; // made on the first OnGUI
    uint8_t awakeCalled = 0;                 // set once, never cleared
    uint8_t startCalled = 0;                 // set once, before the first update
    uint8_t usesGUILayout = 1;               // read by the GUI event dispatcher
    uint8_t destroying = 0;                  // set while the destroy messages run
    AudioCustomFilter* audioFilter = nullptr; // owned; made on demand by the audio module
};

// The list heads of the subsystems above scripting that call behaviours; null while the subsystem is absent.
struct MonoBehaviourListHeads
{
    BehaviourListNode* guiBehaviours = nullptr;          // the GUI event dispatcher's behaviours
    BehaviourListNode* renderObjectBehaviours = nullptr; // the camera registry's render-object behaviours
};
void SetMonoBehaviourListHeads(const MonoBehaviourListHeads& heads);
// Frees a behaviour's GUI state when the behaviour goes; set by the GUI layer before it makes the first one.
using MonoBehaviourGUIStateDeleter = void (*)(MonoBehaviourGUIState* state);
void SetMonoBehaviourGUIStateDeleter(MonoBehaviourGUIStateDeleter deleter);
const MonoBehaviourListHeads& GetMonoBehaviourListHeads();

// The camera's image-filter list, which lies above scripting; the render layer installs it. The camera is the
// behaviour's game object's component of exactly the camera class.
struct MonoBehaviourImageEffectHooks
{
    void (*addImageFilter)(Component& camera, MonoBehaviour& behaviour, bool transformsToLDR, bool afterOpaque) =
        nullptr;
    void (*removeImageFilter)(Component& camera, MonoBehaviour& behaviour) = nullptr;
};
void SetMonoBehaviourImageEffectHooks(const MonoBehaviourImageEffectHooks& hooks);
const MonoBehaviourImageEffectHooks& GetMonoBehaviourImageEffectHooks();

// The types the script class's attributes require on the same game object ("GetRequiredComponents" of
// "AttributeHelperEngine"); null when the engine library lacks the helper.
ScriptingArrayPtr GetScriptRequiredComponents(ScriptingClassPtr klass);
// The class of klass's chain that forbids a second component of its family (the script library's
// "AttributeHelperEngine.GetParentTypeDisallowingMultipleInclusion"), or null.
ScriptingClassPtr GetScriptParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);

// The classes the scripting layer hands to the class registry: TextAsset, MonoScript and MonoBehaviour.
void HandOverScriptingClassCallbacks();
