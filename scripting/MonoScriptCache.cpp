// MonoScriptCache: message methods are found by name and checked once per class; dispatch then reads a slot.
#include "scripting/MonoScriptCache.h"

#include "scripting/MonoManager.h"
#include "scripting/ScriptFieldSerialization.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/ScriptingRuntime.h"

#include "core/Log.h"
#include "core/MurmurHash.h"
#include "object/ClassRegistry.h"
#include "object/MessageDispatch.h"
#include "object/MessageHandler.h"

#include <vector>

namespace {

// Builds one record per script class with its message methods resolved into numbered slots, so
// that sending a message needs no search by name. Building first decides the kind of class, then
// maps method names, then fills the built-in slots and the slots of registered messages, checking
// signatures and logging methods that do not fit. Records are counted; holders obtain them through
// AcquireMonoScriptCache, and both sharing and counting go through the script manager when there
// is one. The common classes also come from that manager, so without it a record has a kind but no
// methods.
constexpr const char* kScriptCacheLogFile = "Runtime/Mono/MonoScriptCache";
// Part of every key hash, for found and missing classes alike; a different seed changes all of
// them.
constexpr uint32_t kScriptCacheKeySeed = 0xd00dd00d;
constexpr LogMode kScriptCacheLogMode = kLogModeScriptSignatureError | kLogModeLog;

// Consulted while a record is built; while it is null, no remote calls are registered.
RemoteCallRegistrationHook gRemoteCallRegistrationHook = nullptr;

// One row describes one built-in slot. The row's position in the table is the slot number, and a
// name may appear in several rows.
struct ScriptCacheSlotRule
{
    const char* name;
    bool coroutineAllowed;    // kept in the slot when it returns IEnumerator
    bool coroutineSkipped;    // left out of the slot without a report when it returns IEnumerator
    int32_t fixedSignature;   // 0: no parameters; otherwise the checked signature below
};

// Selects the parameter check for a slot. Zero is handled directly in ScriptCacheFillBuiltinSlots;
// the other values are cases of ScriptCacheCheckFixedSignature, so a new value needs a case there
// or its methods pass unchecked.
enum ScriptCacheSignature : int32_t
{
    kScriptCacheNoParameters = 0,
    kScriptCacheRenderImage,
    kScriptCacheSerializeNetworkView,
    kScriptCacheNetworkInstantiate,
    kScriptCacheAudioFilterRead,
};

// Row order is the slot order, so moving a row moves its method to another slot. Start and Main
// appear twice on purpose: a void Start() passes both of its rows and fills both slots, while an
// IEnumerator Start() fills only the later one. A dispatcher can therefore tell the two forms
// apart by whether the earlier slot is empty.
const ScriptCacheSlotRule kScriptCacheSlotRules[kScriptSlotBuiltinCount] = {
    {"Update", false, false, kScriptCacheNoParameters},
    {"LateUpdate", false, false, kScriptCacheNoParameters},
    {"FixedUpdate", false, false, kScriptCacheNoParameters},
    {"Awake", false, false, kScriptCacheNoParameters},
    {"Start", false, true, kScriptCacheNoParameters},
    {"Main", false, true, kScriptCacheNoParameters},
    {"OnRenderObject", false, false, kScriptCacheNoParameters},
    {"OnEnable", false, false, kScriptCacheNoParameters},
    {"OnDisable", false, false, kScriptCacheNoParameters},
    {"OnDisableINTERNAL", false, false, kScriptCacheNoParameters},
    {"Start", true, false, kScriptCacheNoParameters},
    {"Main", true, false, kScriptCacheNoParameters},
    {"OnRenderImage", false, false, kScriptCacheRenderImage},
    {"OnDrawGizmos", false, false, kScriptCacheNoParameters},
    {"OnGUI", false, false, kScriptCacheNoParameters},
    {"OnValidate", false, false, kScriptCacheNoParameters},
    {"OnSerializeNetworkView", false, false, kScriptCacheSerializeNetworkView},
    {"OnNetworkInstantiate", false, false, kScriptCacheNetworkInstantiate},
    {"OnDestroy", false, false, kScriptCacheNoParameters},
    {"OnAudioFilterRead", false, false, kScriptCacheAudioFilterRead},
    {"OnDidApplyAnimationProperties", false, false, kScriptCacheNoParameters},
};

// The context supplies nothing but the instance ID in the log entry; a null context is logged as
// 0, as is a missing manager.
void ScriptCacheReport(const std::string& message, int32_t line, Object* context)
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    WriteLogEntry(message.c_str(), 0, kScriptCacheLogFile, line, kScriptCacheLogMode,
                  context != nullptr ? context->GetInstanceID() : 0, manager != nullptr ? manager->GetInstanceID() : 0);
}

// Points into the manager rather than at a copy, so the result must not be kept beyond the
// manager's life.
const CommonScriptingClasses* ScriptCacheCommonClasses()
{
    ScriptingManager* manager = GetScriptingManagerIfExists();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

ScriptingClassPtr ScriptCacheParameterClass(ScriptingMethodPtr method, int index)
{
    return ScriptingClassFromType(ScriptingMethodGetParameterType(method, index));
}

bool ScriptCacheIsCoroutine(ScriptingMethodPtr method, const CommonScriptingClasses& common)
{
    // The return type must be IEnumerator itself. A type that merely implements it does not count
    // as a coroutine here.
    ScriptingClassPtr returned = ScriptingClassFromType(ScriptingMethodGetReturnType(method));
    return returned != nullptr && returned == common.iEnumerator;
}

// The order decides which problem is named: an abstract class derived from MonoBehaviour is
// reported as abstract, not accepted as a behaviour. Without the common classes, a concrete
// non-generic class ends up as not derived, because no base can be tested.
int32_t ScriptCacheDecideKind(ScriptingClassPtr scriptClass, const CommonScriptingClasses* common)
{
    if (scriptClass == nullptr)
        return kScriptCacheClassNotFound;
    if (ScriptingClassIsAbstract(scriptClass))
        return kScriptCacheAbstractClass;
    if (ScriptingClassIsGeneric(scriptClass))
        return kScriptCacheGenericClass;
    if (common != nullptr && common->monoBehaviour != nullptr &&
        ScriptingClassIsSubclassOf(scriptClass, common->monoBehaviour))
        return kScriptCacheBehaviour;
    if (common != nullptr && common->scriptableObject != nullptr &&
        ScriptingClassIsSubclassOf(scriptClass, common->scriptableObject))
        return kScriptCacheScriptableObject;
    return kScriptCacheNotDerived;
}

void ScriptCacheFillNameMap(MonoScriptCache& cache)
{
    std::vector<ScriptingMethod> methods;
    // Derived classes come before their bases, so the first insert of a name is the most derived one.
    CollectClassMethods(cache.scriptClass, methods, 1);
    for (const ScriptingMethod& method : methods)
    {
        const char* name = ScriptingMethodGetName(method.method);
        // Also settles overloads: the map holds one method per name, the first collected, whatever
        // its parameters are.
        if (cache.methodsByName.find(name) != cache.methodsByName.end())
            continue;
        const size_t length = std::strlen(name);
        // The map's keys are bare pointers, so the record makes its own copy of each name and
        // frees it in the destructor. The extra byte is the terminator.
        char* copy = static_cast<char*>(TAVIX_MALLOC(kMemScriptManager, length + 1));
        std::memcpy(copy, name, length + 1);
        cache.methodsByName.emplace(copy, method);
    }
}

// The fixed signatures: parameter classes of the common classes, null where the class is not loaded.
bool ScriptCacheCheckFixedSignature(ScriptingMethodPtr method, int32_t signature, MonoScriptCache& cache,
                                    const CommonScriptingClasses& common, Object* context)
{
    switch (signature)
    {
    case kScriptCacheRenderImage:
    {
        const ScriptingClassPtr expected[] = {common.renderTexture, common.renderTexture};
        return CheckMessageSignature(method, cache.scriptClass, expected, 2, context);
    }
    case kScriptCacheSerializeNetworkView:
    {
        const ScriptingClassPtr expected[] = {common.bitStream, common.networkMessageInfo};
        // The second parameter is optional. A method with one parameter is checked against the
        // stream alone; one with zero or three is checked against two, fails on the count and is
        // told that two are needed.
        const int32_t count = ScriptingMethodGetParameterCount(method) == 1 ? 1 : 2;
        return CheckMessageSignature(method, cache.scriptClass, expected, count, context);
    }
    case kScriptCacheNetworkInstantiate:
    {
        const ScriptingClassPtr expected[] = {common.networkMessageInfo};
        return CheckMessageSignature(method, cache.scriptClass, expected, 1, context);
    }
    case kScriptCacheAudioFilterRead:
    {
        const ScriptingClassPtr expected[] = {common.floatSingleArray, common.int_32};
        return CheckMessageSignature(method, cache.scriptClass, expected, 2, context);
    }
    default:
        return true;
    }
}

// Takes each rule in turn and stores the method in the slot of the same number. A method that
// fails its check leaves that slot empty, so slot dispatch passes it by, yet it stays in the name
// map and FindMethodByName still returns it.
void ScriptCacheFillBuiltinSlots(MonoScriptCache& cache, const CommonScriptingClasses& common, Object* context)
{
    const std::string className = ScriptingClassGetName(cache.scriptClass);
    for (int32_t slot = 0; slot < kScriptSlotBuiltinCount; ++slot)
    {
        const ScriptCacheSlotRule& rule = kScriptCacheSlotRules[slot];
        ScriptingMethod method = cache.FindMethodByName(rule.name);
        if (method.IsEmpty())
            continue;
        if (rule.fixedSignature != kScriptCacheNoParameters)
        {
            // The signature check writes its own report. Methods on this branch are not tested for
            // being coroutines.
            if (!ScriptCacheCheckFixedSignature(method.method, rule.fixedSignature, cache, common, context))
                continue;
        }
        else if (ScriptingMethodGetParameterCount(method.method) != 0)
        {
            ScriptCacheReport("Script error (" + className + "): " + rule.name + "() can not take parameters.", 391,
                              context);
            continue;
        }
        else if (ScriptCacheIsCoroutine(method.method, common) && !rule.coroutineAllowed)
        {
            // Silent for the first rows of Start and Main, because their later rows take the
            // coroutine form; reporting here would flag a legal IEnumerator Start().
            if (!rule.coroutineSkipped)
                ScriptCacheReport("Script error (" + className + "): " + rule.name + "() can not be a coroutine.",
                                  401, context);
            continue;
        }
        // Writes by index, which relies on BuildMonoScriptCache having filled the list to full
        // length beforehand.
        cache.methods.Data()[slot] = method;
    }
}

// The type name a one-parameter message asks for; empty when it names none.
std::string ScriptCacheMessageTypeName(const MessageIdentifier& message)
{
    // An explicit script class name takes precedence over the numeric parameter type.
    if (message.scriptParameterClass != nullptr)
        return message.scriptParameterClass;
    if (message.parameterType == kMessageParameterCollision2D)
        return "Collision2D";
    if (message.parameterType == kMessageParameterCollision)
        return "Collision";
    if (message.parameterType > 0 && message.parameterType < kClassIDBound)
        return ClassRegistry::GetClassName(message.parameterType);
    return "";
}

// Tries the widest matches first and the plain value types last. The repeated null tests matter
// because common classes that are not loaded are null too, and an unresolved parameter would
// otherwise compare equal to them.
bool ScriptCacheAcceptsMessageParameter(ScriptingClassPtr parameter, const MessageIdentifier& message,
                                        const CommonScriptingClasses& common)
{
    const int32_t code = message.parameterType;
    if (message.scriptParameterClass != nullptr && parameter != nullptr &&
        parameter == ScriptingClassFromAssembly("TavixEngine.dll", "TavixEngine", message.scriptParameterClass))
        return true;
    // A parameter declared as System.Object can receive whatever the message carries.
    if (parameter != nullptr && parameter == common.systemObject)
        return true;
    if (code == kMessageParameterCollision2D && parameter != nullptr && parameter == common.collision2D)
        return true;
    if (code == kMessageParameterCollision && parameter != nullptr && parameter == common.collision)
        return true;
    // Codes in this range are engine class IDs. The parameter may name the message's class or a
    // base of it: a message carrying a derived class fits a method that takes the base, but not
    // the reverse. A negative ID means that the parameter has no engine class.
    if (code > 0 && code < kClassIDBound && ClassRegistry::FindClass(code) != nullptr)
    {
        const int32_t parameterClassID = ScriptingClassToClassID(parameter);
        if (parameterClassID >= 0 && IsDerivedFrom(code, parameterClassID))
            return true;
    }
    // Accepts a parameter of any class, even one that did not resolve, so it has to stand before
    // the null test.
    if (code == kMessageParameterControllerHit)
        return true;
    if (parameter == nullptr)
        return false;
    // Value types must match exactly; an int parameter does not accept a float message.
    return (parameter == common.boolean && code == kMessageParameterBool) ||
           (parameter == common.int_32 && code == kMessageParameterInt) ||
           (parameter == common.floatSingle && code == kMessageParameterFloat);
}

// Message number i goes to slot kScriptSlotBuiltinCount + i, directly behind the built-in slots.
// Message numbers therefore have to stay the same for as long as a record is in use. Messages not
// meant for scripts still own a slot, which stays empty.
void ScriptCacheFillMessageSlots(MonoScriptCache& cache, const MessageHandler& messages,
                                 const CommonScriptingClasses& common, Object* context)
{
    for (int32_t index = 0; index < messages.GetMessageCount(); ++index)
    {
        const MessageIdentifier message = messages.GetMessageIdentifier(index);
        if ((message.options & kSendToScripts) == 0 || message.name == nullptr)
            continue;
        ScriptingMethod method = cache.FindMethodByName(message.name);
        if (method.IsEmpty())
            continue;
        const std::string prefix = std::string("Script error: ") + message.name + "\n";
        const char* ending = "The message will be ignored.";
        // Zero parameters pass every check below, so a script may leave out the value even when
        // the message carries one.
        const int32_t parameterCount = ScriptingMethodGetParameterCount(method.method);
        if (parameterCount >= 2)
        {
            ScriptCacheReport(prefix + "The message must have 0 or 1 parameters.\n" + ending, 202, context);
            continue;
        }
        // A single parameter needs a message that carries a value, and then a class that can
        // receive it.
        if (parameterCount == 1)
        {
            if (message.parameterType == kMessageParameterNone)
            {
                ScriptCacheReport(prefix + "The message may not have any parameters.\n" + ending, 215, context);
                continue;
            }
            if (!ScriptCacheAcceptsMessageParameter(ScriptCacheParameterClass(method.method, 0), message, common))
            {
                ScriptCacheReport(prefix + "This message parameter has to be of type: " +
                                      ScriptCacheMessageTypeName(message) + "\n" + ending,
                                  284, context);
                continue;
            }
        }
        cache.methods.Data()[kScriptSlotBuiltinCount + index] = method;
    }
}

void ScriptCacheRegisterRemoteCalls(const MonoScriptCache& cache, const CommonScriptingClasses& common)
{
    if (gRemoteCallRegistrationHook == nullptr || common.rpc == nullptr)
        return;
    // Walks the name map, so a method hidden by a more derived one of the same name is not
    // considered. The name handed over is the record's own copy, freed with the record; a hook
    // that keeps it longer must copy it.
    for (const auto& [name, method] : cache.methodsByName)
        if (ScriptingMethodHasAttribute(method.method, common.rpc))
            gRemoteCallRegistrationHook(name);
}

} // namespace

MonoScriptCache::~MonoScriptCache()
{
    // A record is never rebuilt in place, so its command lists would otherwise outlive every user.
    ReleaseSerializationCommandCache(serializationCommands);
    // The memory label has to match the one used when the names were copied. Nothing may search
    // the map after this loop, as its keys are gone.
    for (auto& entry : methodsByName)
        TAVIX_FREE(kMemScriptManager, const_cast<char*>(entry.first));
}

void MonoScriptCache::Retain()
{
    // The manager does the counting when it exists; the direct increment serves records that are
    // not shared.
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
        manager->RetainSharedScriptCache(this);
    else
        referenceCount.fetch_add(1);
}

void MonoScriptCache::Release()
{
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
    {
        manager->ReleaseSharedScriptCache(this);
        // The record may already be destroyed at this point, so no member may be touched after the
        // manager's call.
        return;
    }
    // fetch_sub returns the count before the subtraction, so 1 means that this was the last
    // holder. Of several threads releasing at once, exactly one sees it.
    if (referenceCount.fetch_sub(1) == 1)
        DestroyMonoScriptCache(this);
}

MonoScriptCache* AcquireMonoScriptCache(ScriptingClassPtr scriptClass, Object* context)
{
    if (ScriptingManager* manager = GetScriptingManagerIfExists())
        return manager->AcquireSharedScriptCache(scriptClass, context);
    // Without a script manager nothing is shared: the holder's count alone keeps the record.
    return BuildMonoScriptCache(scriptClass, context);
}

void DestroyMonoScriptCache(MonoScriptCache* cache)
{
    TAVIX_DELETE(cache, kMemScriptManager);
}

const ScriptingMethod& MonoScriptCache::GetMethod(int32_t slot) const
{
    // Records without slots, such as the one for a missing class, also land here, so callers can
    // ask for any slot without looking at the kind first. The result refers to the record's own
    // list and is valid only while the record is held.
    if (slot < 0 || static_cast<uint64_t>(slot) >= methods.Size())
        return kEmptyScriptingMethod;
    return methods.Data()[slot];
}

ScriptingMethod MonoScriptCache::FindMethodByName(const char* name) const
{
    // Finds methods with no slot of their own and those rejected for a slot, so the caller has to
    // check the parameters before invoking the result.
    auto found = methodsByName.find(name);
    return found != methodsByName.end() ? found->second : kEmptyScriptingMethod;
}

std::string GetScriptClassKey(ScriptingClassPtr scriptClass)
{
    const char* image = ScriptingImageGetName(ScriptingClassGetImage(scriptClass));
    // Image, namespace and class are joined with colons: Player in namespace Game of image Main
    // gives "Main:Game:Player", and without a namespace "Main::Player". The class must not be
    // null; GetScriptClassKeyHash handles that case.
    return std::string(image != nullptr ? image : "") + ":" + ScriptingClassGetNamespace(scriptClass) + ":" +
           ScriptingClassGetName(scriptClass);
}

uint32_t GetScriptClassKeyHash(ScriptingClassPtr scriptClass)
{
    // All missing classes hash the same fixed key, whatever names were asked for, which lets them
    // share one record.
    const std::string key = scriptClass != nullptr ? GetScriptClassKey(scriptClass) : std::string("ClassNotFound");
    return MurmurHash2A(key.data(), static_cast<int32_t>(key.size()), kScriptCacheKeySeed);
}

MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr scriptClass, Object* context)
{
    MonoScriptCache* cache = TAVIX_NEW(MonoScriptCache, kMemScriptManager)();
    cache->scriptClass = scriptClass;
    cache->keyHash = GetScriptClassKeyHash(scriptClass);

    const CommonScriptingClasses* common = ScriptCacheCommonClasses();
    cache->kind = ScriptCacheDecideKind(scriptClass, common);
    // Stops before any names or slots are filled in. The record is still usable: GetMethod and
    // FindMethodByName answer with the empty method.
    if (cache->kind < 0 || common == nullptr)
        return cache;

    // Both fill steps below find their methods through this map, so it has to be complete before
    // them.
    ScriptCacheFillNameMap(*cache);
    const MessageHandler& messages = GetMessageHandlerTable();
    const int32_t slotCount = kScriptSlotBuiltinCount + messages.GetMessageCount();
    cache->methods.Reserve(static_cast<uint64_t>(slotCount));
    // Every slot gets an empty method first, because the fill steps assign by index and skip the
    // slots that have no valid method.
    for (int32_t slot = 0; slot < slotCount; ++slot)
        cache->methods.PushBack(kEmptyScriptingMethod);
    ScriptCacheFillBuiltinSlots(*cache, *common, context);
    ScriptCacheFillMessageSlots(*cache, messages, *common, context);
    ScriptCacheRegisterRemoteCalls(*cache, *common);
    return cache;
}

bool CheckMessageSignature(ScriptingMethodPtr method, ScriptingClassPtr scriptClass,
                           const ScriptingClassPtr* expectedClasses, int32_t expectedCount, Object* context)
{
    const std::string className = ScriptingClassGetName(scriptClass);
    const std::string methodName = ScriptingMethodGetName(method);
    const char* ending = "The function will be ignored.";
    // The count is checked before any class, since the loop below reads exactly expectedCount
    // parameters from the method.
    if (ScriptingMethodGetParameterCount(method) != expectedCount)
    {
        ScriptCacheReport("Script error (" + className + "): " + methodName + ".\n" + "The function must have exactly " +
                              std::to_string(expectedCount) + " parameters.\n" + ending,
                          133, context);
        return false;
    }
    const CommonScriptingClasses* common = ScriptCacheCommonClasses();
    for (int32_t index = 0; index < expectedCount; ++index)
    {
        ScriptingClassPtr parameter = ScriptCacheParameterClass(method, index);
        ScriptingClassPtr expected = expectedClasses[index];
        if (parameter != nullptr && common != nullptr && parameter == common->systemObject)
            continue;
        // Asks whether the expected class derives from the parameter's class, so a method may
        // declare a base of what it receives but not something more derived. An expected class
        // that is not loaded is null and fails here; only a System.Object parameter passes in that
        // case.
        if (parameter != nullptr && expected != nullptr && ScriptingClassIsSubclassOf(expected, parameter))
            continue;
        // Lists the whole expected signature, not just the parameter at fault, for example
        // "RenderTexture and RenderTexture". Returning after the first mismatch keeps it to one
        // report per check.
        std::string names;
        for (int32_t i = 0; i < expectedCount; ++i)
        {
            if (i != 0)
                names += " and ";
            names += expectedClasses[i] != nullptr ? ScriptingClassGetName(expectedClasses[i]) : "";
        }
        ScriptCacheReport("Script error(" + className + "): " + methodName + ".\n" +
                              "The function parameters have to be of type: " + names + ".\n" + ending,
                          161, context);
        return false;
    }
    return true;
}

void SetRemoteCallRegistrationHook(RemoteCallRegistrationHook hook)
{
    // Takes effect for records built from now on. Remote calls of existing records are not
    // registered afterwards, so the hook should be set before scripts are loaded.
    gRemoteCallRegistrationHook = hook;
}

bool IsValidScriptCacheKind(int32_t kind)
{
    // The two kinds that can back an instance; the remaining ones have a text in
    // GetScriptCacheKindMessage or mean that nothing was built.
    return kind == kScriptCacheBehaviour || kind == kScriptCacheScriptableObject;
}

std::string GetScriptCacheKindMessage(int32_t kind, const std::string& fullClassName)
{
    const std::string name = fullClassName.empty() ? std::string("Unknown") : fullClassName;
    switch (kind)
    {
    case kScriptCacheClassNotFound:
        return "The referenced script on this Behaviour is missing!";
    case kScriptCacheGenericClass:
        return "The class named '" + name + "' is generic. Generic MonoBehaviours are not supported!";
    case kScriptCacheAbstractClass:
        return "The class named '" + name + "' is abstract. The script class can't be abstract!";
    case kScriptCacheNotDerived:
        return "The class named '" + name + "' is not derived from MonoBehaviour or ScriptableObject!";
    default:
        // Covers the two valid kinds and a cache not yet built, so an empty text means that there
        // is no problem to show.
        return "";
    }
}
