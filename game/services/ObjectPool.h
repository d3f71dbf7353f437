// ObjectPool: named pools of hidden copies of prefabs: spawning shows a held copy instead of instantiating, removal
// hides it instead of destroying it. PooledObject sits on the prefab and on every copy; PreallocatedPool is a
// small container of plain values made up front.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <cfloat>
#include <cstdint>
#include <vector>

namespace TavixEngine {
struct GameObject;
struct Renderer;
} // namespace TavixEngine

namespace game {

struct PooledObject;

struct PooledObjectCallbackKind {};
using PooledObjectCallback = ravlex::DelegateOf<void(PooledObject*), PooledObjectCallbackKind>;

// One pool per prefab, keyed by the prefab's object name.
struct PrefabPool : ravlex::Object {
    PrefabPool() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PrefabPool, ravlex::Object)

    PooledObject* prefab = nullptr;
    int32_t preloadAmount = 8;
    int32_t spawnMore = 1;    // below 1 the pool cannot grow: a spawn from it empty logs an error and gives null
    bool limitInstances = false;
    int32_t limitAmount = 8;  // most copies out at once, and most copies held
    bool cullDespawned = false;
    int32_t cullAbove = 8;
    float cullDelay = 10.0f;
    // Held copies, last in, first out: the top is the list's end (a list, as the data knows no stack type).
    ravlex::List<TavixEngine::GameObject*>* available = nullptr;
    float lastCullTime = -FLT_MAX;
    int32_t spawnedCount = 0;

    void Initialize();
    void Preload(int32_t count);
    TavixEngine::GameObject* Spawn();
    TavixEngine::GameObject* Take();
    void Despawn(TavixEngine::GameObject* object);
    void Return(TavixEngine::GameObject* object);
    void Cull();

    ravlex::String* PoolName();
    int32_t HeldCount() { return available != nullptr ? available->Count() : 0; }
    // The held copy at a depth below the top (0: the next one handed out).
    TavixEngine::GameObject* HeldAt(int32_t depth) { return available->get_Item(available->Count() - 1 - depth); }
    void Push(TavixEngine::GameObject* object) { available->Add(object); }
    TavixEngine::GameObject* Pop();
};

struct ObjectPool : TavixEngine::MonoBehaviour {
    ObjectPool() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ObjectPool, TavixEngine::MonoBehaviour)

    ravlex::ArrayOf<PrefabPool*>* pools = nullptr;  // set in the scene

    // Static data, which the collector scans.
    static ObjectPool* s_instance;
    static ravlex::Dictionary<ravlex::String*, PrefabPool*>* s_poolsByName;

    static ObjectPool* GetInstance() { return s_instance; }
    static void SetInstance(ObjectPool* value) { s_instance = value; }
    static ravlex::Dictionary<ravlex::String*, PrefabPool*>* PoolsByName();

    void Awake();
    void Update() { CullAll(); }
    void InitPools();
    void CullAll();

    static void ClearPools();
    static bool HasPool(ravlex::String* name);
    static bool IsPooled(TavixEngine::GameObject* object);
    static TavixEngine::GameObject* SpawnByName(ravlex::String* name);
    static TavixEngine::GameObject* Spawn(TavixEngine::GameObject* prefab);
    static void Despawn(TavixEngine::GameObject* object);
    // The known pool of the object's PooledObject, or null.
    static PrefabPool* PoolOf(TavixEngine::GameObject* object);
};

struct PooledObject : TavixEngine::MonoBehaviour {
    PooledObject() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PooledObject, TavixEngine::MonoBehaviour)

    ravlex::String* poolName = nullptr;
    PooledObjectCallback* onSpawned = nullptr;
    PooledObjectCallback* onDespawned = nullptr;
    bool recollectParts = false;
    ravlex::List<TavixEngine::GameObject*>* parts = nullptr;
    ravlex::List<TavixEngine::Renderer*>* renderers = nullptr;
    bool isSpawned = false;
    bool despawnPending = false;
    float spawnTime = -1.0f;
    float despawnTime = -1.0f;
    float despawnDelayStart = -1.0f;
    float despawnDelay = -1.0f;  // shortened by one frame

    void Awake();
    void CollectParts();
    void SetPartsVisible(bool visible);
    void OnSpawn();
    void OnDespawn();
    void Despawn();
    void DespawnAfter(float delay);
    // Started by name; it reads the deadline fields every frame.
    ravlex::IEnumerator* DespawnWhenDue();
    ravlex::Iterator DespawnWhenDueBody();

    bool GetIsSpawned() { return isSpawned; }
    void SetIsSpawned(bool value) { isSpawned = value; }
    float GetSpawnTime() { return spawnTime; }
    void SetSpawnTime(float value) { spawnTime = value; }
    float GetDespawnTime() { return despawnTime; }
    void SetDespawnTime(float value) { despawnTime = value; }
    float TimeSinceSpawn();
    float DespawnProgress();
};

// Plain values (no script references: the collector does not see this container) made up front and handed out in
// order; past either end is the index error.
template <class T>
struct PreallocatedPool {
    explicit PreallocatedPool(int32_t capacity) : items(static_cast<size_t>(capacity < 0 ? 0 : capacity)) {}

    T Get()
    {
        ++index;
        return items[Checked(index)];
    }
    void Release(T item)
    {
        items[Checked(index)] = item;
        --index;
    }
    int32_t GetCapacity() const { return static_cast<int32_t>(items.size()); }

private:
    size_t Checked(int32_t at) const
    {
        if (at < 0 || static_cast<size_t>(at) >= items.size())
            ravlex::Raise<ravlex::IndexOutOfRangeException>("Index was outside the bounds of the array.");
        return static_cast<size_t>(at);
    }

    std::vector<T> items;
    int32_t index = -1;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PrefabPool)
RAVLEX_DECLARE_CLASS(game::ObjectPool)
RAVLEX_DECLARE_CLASS(game::PooledObject)
