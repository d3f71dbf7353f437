// MonoScriptCache: the message methods of one script class, resolved and checked once, shared by every
// component and script asset of that class and reference counted.
#pragma once

#include "scripting/ScriptingTypes.h"

#include "core/LabeledArray.h"

#include <atomic>
#include <cstring>
#include <map>
#include <string>

class Object;
struct SerializationCommandCache;

// What the class is to the engine; only behaviour and scriptable-object classes get a method table.
enum ScriptCacheKind : int32_t
{
    kScriptCacheClassNotFound = -7,
    kScriptCacheGenericClass = -6,
    kScriptCacheAbstractClass = -4,
    kScriptCacheNotDerived = -2,
    kScriptCacheNotBuilt = -1,
    kScriptCacheBehaviour = 0,
    kScriptCacheScriptableObject = 1,
};

// The built-in message slots of the method table; the message registry's messages follow them.
enum ScriptMessageSlot : int32_t
{
    kScriptSlotUpdate = 0,
    kScriptSlotLateUpdate,
    kScriptSlotFixedUpdate,
    kScriptSlotAwake,
    kScriptSlotStart,                // a Start that is a coroutine stays out of this slot
    kScriptSlotMain,                 // likewise
    kScriptSlotOnRenderObject,
    kScriptSlotOnEnable,
    kScriptSlotOnDisable,
    kScriptSlotOnDisableINTERNAL,
    kScriptSlotStartMayBeCoroutine,
    kScriptSlotMainMayBeCoroutine,
    kScriptSlotOnRenderImage,
    kScriptSlotOnDrawGizmos,
    kScriptSlotOnGUI,
    kScriptSlotOnValidate,
    kScriptSlotOnSerializeNetworkView,
    kScriptSlotOnNetworkInstantiate,
    kScriptSlotOnDestroy,
    kScriptSlotOnAudioFilterRead,
    kScriptSlotOnDidApplyAnimationProperties,
    kScriptSlotBuiltinCount,
};

struct MonoScriptCacheNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct MonoScriptCache
{
    std::atomic<int32_t> referenceCount{1}; // one per holder, and one for the script manager's shared map
    ScriptingClassPtr scriptClass = nullptr; // null when the script's class cannot be found
    // kScriptSlotBuiltinCount built-in slots, then one per registry message; empty while the kind is negative.
    LabeledArray<ScriptingMethod> methods{kMemDynamicArray};
    // Every instance method of the class and its bases, the most derived first; keys are private copies.
    std::map<const char*, ScriptingMethod, MonoScriptCacheNameLess> methodsByName;
    int32_t kind = kScriptCacheNotBuilt;
    uint32_t keyHash = 0;
    // Script field serialization's command lists of the class: null until the first serialization, then
    // published once; freed with the record.
    std::atomic<SerializationCommandCache*> serializationCommands{nullptr};
    // The event-mask bits of the messages the class implements: -1 until first asked. Game objects ask at every
    // component added or removed, so the answer is kept with the class rather than found by name each time.
    std::atomic<int64_t> implementedMessageMask{-1};

    MonoScriptCache() = default;
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;
    ~MonoScriptCache();

    // A holder that already counts the record takes another reference, or gives one back.
    void Retain();
    void Release();

    // The empty entry outside the table.
    const ScriptingMethod& GetMethod(int32_t slot) const;
    const ScriptingMethod& GetMessageMethod(int32_t messageIndex) const
    {
        return GetMethod(kScriptSlotBuiltinCount + messageIndex);
    }
    // The name map's entry; the empty entry when the class has no instance method of that name.
    ScriptingMethod FindMethodByName(const char* name) const;
};

// The shared record of the class, built on first request, with one reference counted for the caller, who
// gives it back with Release. The context object only names the instance ID of the reports. Safe on the
// loading thread and the main thread at once.
MonoScriptCache* AcquireMonoScriptCache(ScriptingClassPtr scriptClass, Object* context);
// A new record of the class, in no registry, counted once; the registry's building step.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr scriptClass, Object* context);
void DestroyMonoScriptCache(MonoScriptCache* cache);

// "assembly image:namespace:class name".
std::string GetScriptClassKey(ScriptingClassPtr scriptClass);
// The hash a record is shared under: the class key, or "ClassNotFound" without a class.
uint32_t GetScriptClassKeyHash(ScriptingClassPtr scriptClass);

// Tests a fixed-signature message; logs and answers false when the method does not fit.
bool CheckMessageSignature(ScriptingMethodPtr method, ScriptingClassPtr scriptClass,
                           const ScriptingClassPtr* expectedClasses, int32_t expectedCount, Object* context);

// The networking layer's registration of remote procedures, called with each RPC method's name.
using RemoteCallRegistrationHook = void (*)(const char* methodName);
void SetRemoteCallRegistrationHook(RemoteCallRegistrationHook hook);

bool IsValidScriptCacheKind(int32_t kind);
std::string GetScriptCacheKindMessage(int32_t kind, const std::string& fullClassName);
