// ScriptingManager: the class tables are rebuilt whole after each load; lookups by class are binary searches.
#include "scripting/ScriptingManager.h"

#include "scripting/MonoManager.h"
#include "scripting/MonoScriptCache.h"
#include "scripting/ScriptingRuntime.h"

#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"

#include <algorithm>
#include <functional>

namespace {

// The managed class named like the native class, in the engine namespace or its audio namespace,
// provided it wraps engine objects.
ScriptingClassPtr ScriptingManagerDirectClass(const std::string& name, ScriptingClassPtr engineObject)
{
    ScriptingClassPtr klass = ScriptingClassFromNamespace(name.c_str(), "TavixEngine", true);
    if (klass == nullptr)
        klass = ScriptingClassFromNamespace(name.c_str(), "TavixEngine.Audio", true);
    if (klass == nullptr || engineObject == nullptr || !ScriptingClassIsSubclassOf(klass, engineObject))
        return nullptr;
    return klass;
}

bool ScriptingManagerClassLess(ScriptingClassPtr a, ScriptingClassPtr b)
{
    return std::less<ScriptingClassPtr>()(a, b);
}

} // namespace

ScriptingManager::ScriptingManager(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    GetManagerContext().SetManager(kMonoManagerSlot, this);
}

ScriptingManager::~ScriptingManager()
{
    // Holders that outlive the manager keep their records; the registry only gives up its own reference.
    std::map<uint32_t, MonoScriptCache*> caches;
    {
        std::lock_guard<std::recursive_mutex> lock(m_SharedScriptCacheMutex);
        caches.swap(m_SharedScriptCaches);
    }
    for (auto& entry : caches)
        if (entry.second->referenceCount.fetch_sub(1) == 1)
            DestroyMonoScriptCache(entry.second);
}

void ScriptingManager::ResolveCommonClasses()
{
    ResolveCommonScriptingClasses(m_CommonClasses);
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int32_t> classIDs;
    ClassRegistry::CollectDerivedClassIDs(ClassIDs::Object, classIDs, false);
    const int32_t largest = classIDs.empty() ? 0 : *std::max_element(classIDs.begin(), classIDs.end());
    m_ClassIDToClass.assign(static_cast<size_t>(largest) + 1, nullptr);
    m_ClassToClassID.clear();

    ScriptingClassPtr engineObject = ScriptingClassFromEngineNamespace("Object", true);
    for (int32_t classID : classIDs)
    {
        ScriptingClassPtr direct = ScriptingManagerDirectClass(ClassRegistry::GetClassName(classID), engineObject);
        if (direct != nullptr)
        {
            m_ClassIDToClass[static_cast<size_t>(classID)] = direct;
            m_ClassToClassID.emplace_back(direct, classID);
            continue;
        }
        // The nearest base with a managed class of its own wraps this class's objects.
        for (int32_t baseID = classID; baseID != ClassIDs::Object;)
        {
            baseID = ClassRegistry::GetSuperClassID(baseID);
            ScriptingClassPtr baseClass =
                ScriptingManagerDirectClass(ClassRegistry::GetClassName(baseID), engineObject);
            if (baseClass != nullptr)
            {
                m_ClassIDToClass[static_cast<size_t>(classID)] = baseClass;
                break;
            }
        }
    }

    std::stable_sort(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                     [](const auto& a, const auto& b) { return ScriptingManagerClassLess(a.first, b.first); });
    m_ClassToClassID.erase(std::unique(m_ClassToClassID.begin(), m_ClassToClassID.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           m_ClassToClassID.end());
}

ScriptingClassPtr ScriptingManager::GetClassForClassID(int32_t classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToClass.size())
        return nullptr;
    return m_ClassIDToClass[static_cast<size_t>(classID)];
}

int32_t ScriptingManager::GetClassIDForClass(ScriptingClassPtr klass) const
{
    auto found = std::lower_bound(m_ClassToClassID.begin(), m_ClassToClassID.end(), klass,
                                  [](const auto& entry, ScriptingClassPtr key) {
                                      return ScriptingManagerClassLess(entry.first, key);
                                  });
    if (found == m_ClassToClassID.end() || found->first != klass)
        return -1;
    return found->second;
}

ScriptingObjectPtr ScriptingManager::CreateObjectOfClass(ScriptingClassPtr klass) const
{
    return klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
}

MonoScriptCache* ScriptingManager::FindSharedScriptCache(uint32_t keyHash) const
{
    std::lock_guard<std::recursive_mutex> lock(m_SharedScriptCacheMutex);
    auto found = m_SharedScriptCaches.find(keyHash);
    return found != m_SharedScriptCaches.end() ? found->second : nullptr;
}

MonoScriptCache* ScriptingManager::AcquireSharedScriptCache(ScriptingClassPtr klass, Object* context)
{
    const uint32_t keyHash = GetScriptClassKeyHash(klass);
    std::lock_guard<std::recursive_mutex> lock(m_SharedScriptCacheMutex);
    auto found = m_SharedScriptCaches.find(keyHash);
    if (found != m_SharedScriptCaches.end())
    {
        found->second->referenceCount.fetch_add(1);
        return found->second;
    }
    // Built under the lock, so a class used on two threads at once gets one record and one set of reports.
    MonoScriptCache* cache = BuildMonoScriptCache(klass, context);
    // A build's report may have reached a listener that bound the same class meanwhile.
    found = m_SharedScriptCaches.find(keyHash);
    if (found != m_SharedScriptCaches.end())
    {
        DestroyMonoScriptCache(cache);
        found->second->referenceCount.fetch_add(1);
        return found->second;
    }
    cache->referenceCount.store(2); // the registry's and the caller's
    m_SharedScriptCaches.emplace(keyHash, cache);
    return cache;
}

void ScriptingManager::RetainSharedScriptCache(MonoScriptCache* cache)
{
    std::lock_guard<std::recursive_mutex> lock(m_SharedScriptCacheMutex);
    cache->referenceCount.fetch_add(1);
}

void ScriptingManager::ReleaseSharedScriptCache(MonoScriptCache* cache)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_SharedScriptCacheMutex);
        const int32_t remaining = cache->referenceCount.fetch_sub(1) - 1;
        if (remaining > 1)
            return;
        if (remaining == 1)
        {
            auto found = m_SharedScriptCaches.find(cache->keyHash);
            if (found == m_SharedScriptCaches.end() || found->second != cache)
                return; // a record the registry does not hold: its last holder ends it
            m_SharedScriptCaches.erase(found);
            cache->referenceCount.store(0);
        }
    }
    // Nobody can find the record any more: it is freed outside the lock.
    DestroyMonoScriptCache(cache);
}

int32_t ScriptingManager::GetSharedScriptCacheCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_SharedScriptCacheMutex);
    return static_cast<int32_t>(m_SharedScriptCaches.size());
}

ScriptingManager* GetScriptingManager()
{
    return static_cast<ScriptingManager*>(GetManagerContext().GetManager(kMonoManagerSlot));
}

ScriptingManager* GetScriptingManagerIfExists()
{
    return static_cast<ScriptingManager*>(GetManagerContext().PeekManager(kMonoManagerSlot));
}

ScriptingClassPtr GetCommonClassForClassID(int32_t classID)
{
    return GetScriptingManager()->GetClassForClassID(classID);
}
