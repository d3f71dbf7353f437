// ObjectPool: the pools of a scene by name, the copies they hold and hand out, culling of surplus held copies, and
// the pooled object's visibility and timed removal.
#include "game/services/ObjectPool.h"

#include "game/names/ServiceNames.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/String.h"

#include <algorithm>

namespace game {

namespace {

// Reuses clones of prefabs instead of creating and destroying one for each use. ObjectPool finds a
// PrefabPool by the name stored in an object's PooledObject; the PrefabPool keeps idle clones in a
// list and counts those handed out; the PooledObject shows and hides its clone. InitPools, run
// from Awake, has to fill the dictionary before a name is found. Spawning and despawning pass from
// ObjectPool through the PrefabPool to OnSpawn and OnDespawn, and a timed removal enters the same
// path from a coroutine. An object without a matching pool is cloned or destroyed directly.
PooledObject* PooledPartOf(TavixEngine::GameObject* object)
{
    return AsClass<PooledObject>(object->GetComponent(TypeOf<PooledObject>()));
}

TavixEngine::GameObject* PoolObjectOf(TavixEngine::Component* component)
{
    return AsClass<TavixEngine::GameObject>(component->GetGameObject());
}

} // namespace

// A destroyed instance counts as absent in Awake, so the pool of a later scene can take its place.
ObjectPool* ObjectPool::s_instance = nullptr;
ravlex::Dictionary<ravlex::String*, PrefabPool*>* ObjectPool::s_poolsByName = nullptr;

// ---- PrefabPool ----

ravlex::String* PrefabPool::PoolName()
{
    // The name is kept on the prefab, not here, so a pool whose prefab was destroyed has no name.
    return TavixEngine::Alive(prefab) ? prefab->poolName : nullptr;
}

void PrefabPool::Initialize()
{
    // The name must be on the prefab before Preload clones it: the clones carry it along, and
    // PoolOf and Despawn match by it.
    prefab->poolName = ravlex::NullCheck(PoolObjectOf(prefab))->get_name();
    available = ravlex::New<ravlex::List<TavixEngine::GameObject*>>(std::max(preloadAmount, 0));
    Preload(preloadAmount);
}

void PrefabPool::Preload(int32_t count)
{
    // The limit here is on held copies: with limitAmount 5, 3 held and a count of 4, only 2 are
    // made. At or over the limit the count becomes zero or negative and the loop makes none.
    if (limitInstances && available->Count() + count > limitAmount)
        count = limitAmount - available->Count();
    TavixEngine::GameObject* original = ravlex::NullCheck(PoolObjectOf(ravlex::NullCheck(prefab)));
    for (int32_t i = 0; i < count; ++i)
    {
        auto* copy = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(original));
        // The suffix starts from 0 in each call, so two batches can repeat it. Pool matching reads
        // poolName, not this name.
        copy->set_name(ravlex::StringConcat(copy->get_name(), ravlex::Int32ToString(i)));
        Push(copy);
    }
}

TavixEngine::GameObject* PrefabPool::Spawn()
{
    TavixEngine::GameObject* object = Take();
    if (TavixEngine::Alive(object))
    {
        PooledObject* pooled = PooledPartOf(object);
        if (TavixEngine::Alive(pooled))
            pooled->OnSpawn();
    }
    return object;
}

// Each round checks the limit, then the stock, then grows the stock and starts over. With no
// limit, an empty list and spawnMore 3, the first round makes 3 copies, the second hands out one,
// and 2 stay held.
TavixEngine::GameObject* PrefabPool::Take()
{
    for (;;)
    {
        // This limit is on copies in use, while the one in Preload is on held copies.
        if (limitInstances && spawnedCount >= limitAmount)
            return nullptr;
        if (available->Count() > 0)
            break;
        Preload(spawnMore);
        // A pool that made nothing would repeat without end.
        if (available->Count() == 0)
        {
            TavixEngine::Debug::LogAsError(
                ravlex::StringConcat(PoolName(), ravlex::StringNew(names::PoolCannotGrowSuffix)));
            return nullptr;
        }
    }
    // Counted only once a copy is certain to be there, so a refused request leaves the count
    // unchanged.
    spawnedCount += 1;
    return Pop();
}

TavixEngine::GameObject* PrefabPool::Pop()
{
    // The last element goes first, so removing it shifts no others. The list must not be empty,
    // which Take makes sure of before it calls.
    TavixEngine::GameObject* top = available->get_Item(available->Count() - 1);
    available->RemoveAt(available->Count() - 1);
    return top;
}

void PrefabPool::Despawn(TavixEngine::GameObject* object)
{
    // An object without a PooledObject, or one that belongs to a pool of another name, is left
    // untouched.
    PooledObject* pooled = TavixEngine::Alive(object) ? PooledPartOf(object) : nullptr;
    if (!TavixEngine::Alive(pooled) || !ravlex::StringEquals(pooled->poolName, PoolName()))
        return;
    // The copy is hidden and its timer cleared before it goes back to the list, from where the
    // next Take may hand it out.
    pooled->OnDespawn();
    Return(object);
}

void PrefabPool::Return(TavixEngine::GameObject* object)
{
    if (limitInstances && available->Count() >= limitAmount)
        return;
    // The floor of zero keeps the count from going negative, which would let Take hand out more
    // than limitAmount.
    spawnedCount = std::max(spawnedCount - 1, 0);
    Push(object);
}

void PrefabPool::Cull()
{
    // The list is null in a pool that InitPools skipped for want of a prefab, yet CullAll still
    // visits that pool.
    if (!cullDespawned || available == nullptr || available->Count() <= cullAbove)
        return;
    const float now = TavixEngine::Time::get_time();
    // The delay must be exceeded, not just reached: after a cull at 10 with a cullDelay of 5, time
    // 15 is too early and 15.1 is enough.
    if (!(now > lastCullTime + cullDelay))
        return;
    lastCullTime = now;
    for (int32_t i = cullAbove; i <= available->Count(); ++i)
        TavixEngine::Object::Destroy(Pop(), 0.0f);
}

// ---- ObjectPool ----

ravlex::Dictionary<ravlex::String*, PrefabPool*>* ObjectPool::PoolsByName()
{
    if (s_poolsByName == nullptr)  // raw null test: a plain dictionary, which no scene load destroys
        s_poolsByName = ravlex::New<ravlex::Dictionary<ravlex::String*, PrefabPool*>>();
    return s_poolsByName;
}

void ObjectPool::Awake()
{
    if (TavixEngine::Alive(s_instance) && s_instance != this)
    {
        // The whole object goes, not just this component, and the return keeps the first pool's
        // dictionary from being cleared by InitPools.
        TavixEngine::Object::Destroy(PoolObjectOf(this), 0.0f);
        return;
    }
    s_instance = this;
    InitPools();
}

void ObjectPool::InitPools()
{
    if (pools == nullptr)
        return;
    // The dictionary is static and outlives a scene, so entries of earlier pools are dropped
    // before the new ones go in.
    PoolsByName()->Clear();
    for (int32_t i = 0; i < pools->Length(); ++i)
    {
        PrefabPool* pool = (*pools)[i];
        // A missing entry or one without a prefab is left out.
        if (pool == nullptr || !TavixEngine::Alive(pool->prefab))
            continue;
        // Must come before the Add, since PoolName reads the name that Initialize writes to the
        // prefab.
        pool->Initialize();
        PoolsByName()->Add(pool->PoolName(), pool);
    }
}

void ObjectPool::CullAll()
{
    if (pools == nullptr)
        return;
    for (int32_t i = 0; i < pools->Length(); ++i)
        if (PrefabPool* pool = (*pools)[i]; pool != nullptr)
            pool->Cull();
}

void ObjectPool::ClearPools()
{
    // Only the lookup by name is emptied. Afterwards Spawn falls back to plain clones and Despawn
    // to destroying, until InitPools runs again.
    PoolsByName()->Clear();
}

bool ObjectPool::HasPool(ravlex::String* name)
{
    return name != nullptr && PoolsByName()->ContainsKey(name);
}

PrefabPool* ObjectPool::PoolOf(TavixEngine::GameObject* object)
{
    if (!TavixEngine::Alive(object))
        return nullptr;
    PooledObject* pooled = PooledPartOf(object);
    PrefabPool* pool = nullptr;
    // The prefab matches as well as its copies, because Initialize put the name on it; Spawn
    // relies on this to find the pool from a prefab.
    if (TavixEngine::Alive(pooled) && pooled->poolName != nullptr && PoolsByName()->TryGetValue(pooled->poolName, pool))
        return pool;
    return nullptr;
}

bool ObjectPool::IsPooled(TavixEngine::GameObject* object)
{
    return PoolOf(object) != nullptr;
}

TavixEngine::GameObject* ObjectPool::SpawnByName(ravlex::String* name)
{
    PrefabPool* pool = nullptr;
    if (name != nullptr && PoolsByName()->TryGetValue(name, pool))
        return pool->Spawn();
    return nullptr;
}

TavixEngine::GameObject* ObjectPool::Spawn(TavixEngine::GameObject* prefab)
{
    if (!TavixEngine::Alive(prefab))
        ravlex::Raise<ravlex::NullReferenceException>("Object reference not set to an instance of an object");
    // A pool at its limit answers null, and that null is passed on; the plain clone below is for
    // prefabs without a pool.
    if (PrefabPool* pool = PoolOf(prefab))
        return pool->Spawn();
    return AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(prefab));
}

void ObjectPool::Despawn(TavixEngine::GameObject* object)
{
    if (!TavixEngine::Alive(object))
        return;
    if (PrefabPool* pool = PoolOf(object))
        pool->Despawn(object);
    else
        TavixEngine::Object::Destroy(object, 0.0f);
}

// ---- PooledObject ----

void PooledObject::Awake()
{
    parts = ravlex::New<ravlex::List<TavixEngine::GameObject*>>();
    renderers = ravlex::New<ravlex::List<TavixEngine::Renderer*>>();
    // Gathered before the parts are hidden, since AddActiveBelow leaves out inactive children.
    CollectParts();
    // A copy made from a hidden prefab wakes only when its spawn shows it: it stays shown then.
    if (!isSpawned)
        SetPartsVisible(false);
}

namespace {

// The object's active descendants, depth first, parents before children; an inactive one is left out with what
// lies below it.
void AddActiveBelow(TavixEngine::Transform* transform, ravlex::List<TavixEngine::GameObject*>* into)
{
    const int32_t count = transform->GetChildCount();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* child = AsClass<TavixEngine::Transform>(transform->GetChild(i));
        auto* object = child != nullptr ? AsClass<TavixEngine::GameObject>(child->GetGameObject()) : nullptr;
        if (!TavixEngine::Alive(object) || !object->get_activeSelf())
            continue;
        into->Add(object);
        // Adding the object before descending gives the order A, A1, B for siblings A and B where
        // A1 lies below A.
        AddActiveBelow(child, into);
    }
}

} // namespace

void PooledObject::CollectParts()
{
    // SetPartsVisible can get here before Awake has made the lists.
    if (parts == nullptr || renderers == nullptr)
    {
        parts = ravlex::New<ravlex::List<TavixEngine::GameObject*>>();
        renderers = ravlex::New<ravlex::List<TavixEngine::Renderer*>>();
    }
    parts->Clear();
    renderers->Clear();
    // The own object always leads: a hidden copy that gathers its parts again on spawn must still find itself.
    TavixEngine::GameObject* own = PoolObjectOf(this);
    parts->Add(own);
    AddActiveBelow(AsClass<TavixEngine::Transform>(GetTransform()), parts);
    for (int32_t i = 0; i < parts->Count(); ++i)
    {
        auto* found = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            parts->get_Item(i)->GetComponentsOfType(TypeOf<TavixEngine::Renderer>()));
        for (int32_t r = 0; r < found->Length(); ++r)
            renderers->Add(AsClass<TavixEngine::Renderer>((*found)[r]));
    }
}

void PooledObject::SetPartsVisible(bool visible)
{
    // A copy that never woke has gathered nothing yet.
    if (parts == nullptr)
        CollectParts();
    for (int32_t i = 0; i < parts->Count(); ++i)
    {
        TavixEngine::GameObject* part = parts->get_Item(i);
        // Parts may have been destroyed since they were gathered, so each is tested before use.
        if (TavixEngine::Alive(part))
            part->set_active(visible);
    }
    for (int32_t i = 0; i < renderers->Count(); ++i)
    {
        TavixEngine::Renderer* renderer = renderers->get_Item(i);
        if (TavixEngine::Alive(renderer))
            renderer->set_enabled(visible);
    }
}

void PooledObject::OnSpawn()
{
    if (isSpawned)
        return;
    // Set before the parts are shown: activating a copy for the first time can run Awake, which
    // hides the parts again while this flag is false.
    isSpawned = true;
    spawnTime = TavixEngine::Time::get_time();
    if (recollectParts)
        CollectParts();
    SetPartsVisible(true);
    if (onSpawned != nullptr)
        onSpawned->Invoke(this);
}

void PooledObject::OnDespawn()
{
    // Repeated calls end here, so onDespawned is raised once for each spawn.
    if (!isSpawned)
        return;
    isSpawned = false;
    // Has to be cleared here, because the coroutine that set it is stopped below and DespawnAfter
    // starts a new one only while the flag is false.
    despawnPending = false;
    despawnTime = TavixEngine::Time::get_time();
    despawnDelayStart = -1.0f;
    despawnDelay = -1.0f;
    StopAllCoroutines();
    if (recollectParts)
        CollectParts();
    SetPartsVisible(false);
    if (onDespawned != nullptr)
        onDespawned->Invoke(this);
}

void PooledObject::Despawn()
{
    // Goes through the static method rather than a pool, so an object without a pool is destroyed
    // instead.
    ObjectPool::Despawn(PoolObjectOf(this));
}

void PooledObject::DespawnAfter(float delay)
{
    if (!isSpawned)
        return;
    despawnDelayStart = TavixEngine::Time::get_time();
    // One frame's time is taken off: a delay of 2 at a frame time of 0.02 falls due 1.98 seconds
    // after the start.
    despawnDelay = delay - TavixEngine::Time::get_deltaTime();
    // While a coroutine is waiting, changing the two fields above is enough, and a second one is
    // not started.
    if (!despawnPending)
        StartCoroutineByName(ravlex::StringNew(names::kDespawnCoroutineName));
}

ravlex::IEnumerator* PooledObject::DespawnWhenDue()
{
    return DespawnWhenDueBody();
}

ravlex::Iterator PooledObject::DespawnWhenDueBody()
{
    despawnPending = true;
    // The deadline is read again every frame, so a later DespawnAfter moves it.
    while (TavixEngine::Time::get_time() < despawnDelayStart + despawnDelay)
        co_yield nullptr;
    // For a copy of a known pool this leads to OnDespawn, which stops this same coroutine, so no
    // needed work may follow it.
    Despawn();
}

float PooledObject::TimeSinceSpawn()
{
    // Minus one marks an object that is not spawned, as a real age starts at zero.
    return isSpawned ? TavixEngine::Time::get_time() - spawnTime : -1.0f;
}

float PooledObject::DespawnProgress()
{
    if (!isSpawned)
        return -1.0f;
    // Covers a spawned object without a timer, whose delay OnDespawn left at -1, and keeps the
    // division below from a zero divisor.
    if (despawnDelay <= 0.0f)
        return 1.0f;
    // With a start at 10 and a delay of 2, time 11 gives 0.5. The result is not clamped, so it can
    // pass 1 in the frame where the removal falls due.
    return (TavixEngine::Time::get_time() - despawnDelayStart) / despawnDelay;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PrefabPool, "Assembly-CSharp.dll", "TavixGame", "PrefabPool")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(prefab, preloadAmount, spawnMore, limitInstances, limitAmount, cullDespawned, cullAbove, cullDelay);
    // Running state stays out of the saved data, unlike the settings above; Initialize builds the
    // list anew.
    RAVLEX_FIELD(available, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(lastCullTime, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(spawnedCount, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_METHODS(Initialize, Preload, Spawn, Take, Despawn, Return, Cull);
}

RAVLEX_DEFINE_CLASS(game::ObjectPool, "Assembly-CSharp.dll", "TavixGame", "ObjectPool")
{
    using S = game::ObjectPool;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(pools);
    b.StaticField("instance", &S::s_instance);
    b.StaticField("poolsByName", &S::s_poolsByName);
    RAVLEX_METHODS(GetInstance, SetInstance, Awake, Update, InitPools, CullAll, ClearPools, HasPool, IsPooled,
                   SpawnByName, Spawn, Despawn);
}

RAVLEX_DEFINE_CLASS(game::PooledObject, "Assembly-CSharp.dll", "TavixGame", "PooledObject")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // Serialized, unlike the events and lists below, so that a clone takes the pool's name from
    // its prefab.
    RAVLEX_FIELDS(poolName);
    RAVLEX_FIELD(onSpawned, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(onDespawned, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELDS(recollectParts);
    RAVLEX_FIELD(parts, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELD(renderers, ravlex::FieldAttributes::Public | ravlex::FieldAttributes::NotSerialized);
    RAVLEX_FIELDS(isSpawned, despawnPending, spawnTime, despawnTime, despawnDelayStart, despawnDelay);
    // DespawnAfter starts its coroutine by name, so the name it uses has to match a method
    // registered here.
    RAVLEX_METHODS(Awake, CollectParts, SetPartsVisible, OnSpawn, OnDespawn, Despawn, DespawnAfter, DespawnWhenDue,
                   GetIsSpawned, SetIsSpawned, GetSpawnTime, SetSpawnTime, GetDespawnTime, SetDespawnTime,
                   TimeSinceSpawn, DespawnProgress);
}
