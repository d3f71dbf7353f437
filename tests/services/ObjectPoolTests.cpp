// The object pools in the player loop: copies made and named at start, limits, growth, culling, the pooled
// object's spawn and removal and its timed removal on a stepped clock; the preallocated container.
#include "tests/services/FrameFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "tests/support/LogCapture.h"

#include "kits/ravlex/List.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::ObjectPool;
using game::PooledObject;
using game::PrefabPool;

// The settings of a PrefabPool with defaults, so a test names only those it is about. Designated
// initializers have to follow the order of declaration, so moving a member here can break the
// calls below.
struct PoolDesc {
    int32_t preloadAmount = 8;
    int32_t spawnMore = 1;
    bool limitInstances = false;
    int32_t limitAmount = 8;
    bool cullDespawned = false;
    int32_t cullAbove = 8;
    float cullDelay = 10.0f;
};

// Globals because the callbacks that raise them are lambdas without captures; SetUp sets them back
// to zero.
int32_t g_spawnedCalls = 0;
int32_t g_despawnedCalls = 0;

class ObjectPoolTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        // Both are static and survive a test. A leftover instance would make the next ObjectPool
        // count as the second one and destroy itself.
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        g_spawnedCalls = g_despawnedCalls = 0;
    }
    void TearDown() override
    {
        // Cleared before the scene goes, so the statics do not point at objects that the base
        // class tears down.
        ObjectPool::s_instance = nullptr;
        ObjectPool::s_poolsByName = nullptr;
        FrameServicesTest::TearDown();
    }

    // A prefab object with a child, the pooled-object component on the prefab; inactive, so it never wakes, as a
    // prefab of the data does not.
    TavixEngine::GameObject* NewPrefab(const char* name, bool pooled = true)
    {
        TavixEngine::GameObject* object = ScriptObject(name, nullptr, false);
        // Gives every copy a child, so a test can see whether showing and hiding reach the parts
        // as well.
        ScriptObject("part", object);
        if (pooled)
            AddScriptOf<PooledObject>(object);
        return object;
    }

    PrefabPool* NewPool(TavixEngine::GameObject* prefab, const PoolDesc& d)
    {
        auto* pool = ravlex::New<PrefabPool>();
        // The pool refers to the component on the prefab, not to its game object. A null prefab is
        // checked first, since there is no object to ask for the component, and gives an entry
        // with a null prefab.
        pool->prefab = TavixEngine::Alive(prefab)
                           ? game::AsClass<PooledObject>(prefab->GetComponent(game::TypeOf<PooledObject>()))
                           : nullptr;
        pool->preloadAmount = d.preloadAmount;
        pool->spawnMore = d.spawnMore;
        pool->limitInstances = d.limitInstances;
        pool->limitAmount = d.limitAmount;
        pool->cullDespawned = d.cullDespawned;
        pool->cullAbove = d.cullAbove;
        pool->cullDelay = d.cullDelay;
        return pool;
    }

    // An ObjectPool component on an inactive object, its pools set before it is activated and wakes.
    ObjectPool* NewObjectPool(const std::vector<PrefabPool*>& pools, const char* name = "pools")
    {
        TavixEngine::GameObject* holder = ScriptObject(name, nullptr, false);
        auto* component = AddScriptOf<ObjectPool>(holder);
        component->pools = ArrayOfValues<PrefabPool*>(pools);
        // The component wakes inside this call, so its pools are filled and known by name when the
        // function returns, with no frame in between.
        holder->SetActive(true);
        return component;
    }

    // The name the engine gives a copy of the object.
    std::string CloneName(TavixEngine::GameObject* object)
    {
        // Asks the engine for the name instead of spelling out its suffix. The sample copy is
        // destroyed at once, so it does not linger in the scene.
        auto* copy = static_cast<TavixEngine::GameObject*>(TavixEngine::Object::InstantiateClone(object));
        const std::string name = NameOf(copy);
        TavixEngine::Object::DestroyImmediate(copy, false);
        return name;
    }

    static PooledObject* Pooled(TavixEngine::GameObject* object)
    {
        return game::AsClass<PooledObject>(object->GetComponent(game::TypeOf<PooledObject>()));
    }
    // Lists the held copies from the top of the stack down: index 0 is the copy that the next
    // spawn hands out.
    static std::vector<std::string> HeldNames(PrefabPool* pool)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < pool->available->Count(); ++i)
            names.push_back(NameOf(pool->HeldAt(i)));
        return names;
    }
    static ravlex::String* T(const std::string& text) { return ravlex::StringNew(text.c_str()); }
};

// The whole preload happens when the pool component wakes; no frame is run in this test.
TEST_F(ObjectPoolTest, APoolStartsWithItsPreloadedHiddenCopiesNamedByIndex)
{
    TavixEngine::GameObject* prefab = NewPrefab("Spark");
    const std::string cloneName = CloneName(prefab);
    PrefabPool* pool = NewPool(prefab, {.preloadAmount = 3});
    NewObjectPool({pool});

    EXPECT_TRUE(ObjectPool::HasPool(T("Spark")));
    EXPECT_FALSE(ObjectPool::HasPool(T("spark"))) << "pool names compare exactly";
    // NewPool sets no pool name, so this one was written at start from the name of the prefab.
    // Spawning and returning by prefab depend on it.
    EXPECT_EQ(ravlex::StringToUtf8(pool->prefab->poolName), "Spark");
    // Pushed in index order, so the top (walked first) is the last made.
    EXPECT_EQ(HeldNames(pool), (std::vector<std::string>{cloneName + "2", cloneName + "1", cloneName + "0"}));
    for (int32_t i = 0; i < pool->available->Count(); ++i)
    {
        TavixEngine::GameObject* copy = pool->HeldAt(i);
        EXPECT_FALSE(copy->get_activeSelf()) << NameOf(copy);
        EXPECT_TRUE(ObjectPool::IsPooled(copy));
    }
    // Preloaded copies are held, not spawned, so they do not use up a limit.
    EXPECT_EQ(pool->spawnedCount, 0);

    TavixEngine::GameObject* first = ObjectPool::SpawnByName(T("Spark"));
    ASSERT_TRUE(TavixEngine::Alive(first));
    EXPECT_EQ(NameOf(first), cloneName + "2") << "last in, first out";
    EXPECT_TRUE(first->get_activeSelf());
    EXPECT_TRUE(Pooled(first)->GetIsSpawned());
    EXPECT_EQ(pool->spawnedCount, 1);
    EXPECT_EQ(ObjectPool::SpawnByName(T("Ember")), nullptr) << "no such pool";
}

// With one copy preloaded and a limit of two, the first spawn takes the held copy, the second
// makes the pool grow by one, and the third is refused because two are already out.
TEST_F(ObjectPoolTest, ALimitedPoolGivesNullPastItsLimitUntilACopyReturns)
{
    TavixEngine::GameObject* prefab = NewPrefab("Bolt");
    PrefabPool* pool = NewPool(prefab, {.preloadAmount = 1, .limitInstances = true, .limitAmount = 2});
    NewObjectPool({pool});

    TavixEngine::GameObject* a = ObjectPool::Spawn(prefab);
    TavixEngine::GameObject* b = ObjectPool::Spawn(prefab);
    ASSERT_TRUE(TavixEngine::Alive(a));
    ASSERT_TRUE(TavixEngine::Alive(b));
    EXPECT_NE(a, b);
    EXPECT_EQ(ObjectPool::Spawn(prefab), nullptr);
    EXPECT_EQ(pool->spawnedCount, 2);

    // Lowers the count from two to one, which makes room for exactly one more spawn under the
    // limit.
    ObjectPool::Despawn(b);
    EXPECT_FALSE(b->get_activeSelf());
    EXPECT_FALSE(Pooled(b)->GetIsSpawned());
    EXPECT_EQ(pool->spawnedCount, 1);
    EXPECT_EQ(ObjectPool::Spawn(prefab), b) << "the returned copy is handed out again";
    EXPECT_EQ(ObjectPool::Spawn(prefab), nullptr);
}

// Growth numbers its copies from zero each time, so a name does not identify a copy within a pool.
TEST_F(ObjectPoolTest, AnEmptyPoolGrowsBySpawnMoreWithNamesCountingFromZeroAgain)
{
    TavixEngine::GameObject* prefab = NewPrefab("Dust");
    const std::string cloneName = CloneName(prefab);
    PrefabPool* pool = NewPool(prefab, {.preloadAmount = 1, .spawnMore = 3});
    NewObjectPool({pool});

    EXPECT_EQ(NameOf(ObjectPool::SpawnByName(T("Dust"))), cloneName + "0");
    // The stack is empty here, so three copies named 0, 1 and 2 are pushed and the last is handed
    // out. 1 and 0 stay held, and there are now two copies whose name ends in 0.
    TavixEngine::GameObject* grown = ObjectPool::SpawnByName(T("Dust"));
    EXPECT_EQ(NameOf(grown), cloneName + "2");
    EXPECT_EQ(HeldNames(pool), (std::vector<std::string>{cloneName + "1", cloneName + "0"}));
    EXPECT_EQ(pool->spawnedCount, 2);
}

// An empty pool with spawnMore 0 has no way to grow, whatever its limit; the caller gets null and
// has to cope with it.
TEST_F(ObjectPoolTest, APoolThatMayNotGrowLogsItsNameOnceAndGivesNull)
{
    TavixEngine::GameObject* prefab = NewPrefab("Smoke");
    PrefabPool* pool = NewPool(prefab, {.preloadAmount = 1, .spawnMore = 0});
    NewObjectPool({pool});
    // Takes the only copy before the log capture starts, so the count below belongs to the failed
    // spawn alone.
    ASSERT_TRUE(TavixEngine::Alive(ObjectPool::SpawnByName(T("Smoke"))));

    LogCapture log;
    EXPECT_EQ(ObjectPool::SpawnByName(T("Smoke")), nullptr);
    EXPECT_EQ(log.Count(std::string("Smoke") + game::names::PoolCannotGrowSuffix), 1);
    // The failed spawn is not counted as one that is out.
    EXPECT_EQ(pool->spawnedCount, 1);
    EXPECT_EQ(pool->available->Count(), 0);
}

// Drives the pooled object directly, without the pool's Spawn, to show that its own spawned state
// guards both calls against repetition.
TEST_F(ObjectPoolTest, SpawnAndDespawnOfACopyActOnlyOnTheFirstCall)
{
    TavixEngine::GameObject* prefab = NewPrefab("Flash");
    PrefabPool* pool = NewPool(prefab, {.preloadAmount = 2});
    NewObjectPool({pool});
    TavixEngine::GameObject* copy = pool->HeldAt(0);
    PooledObject* pooled = Pooled(copy);
    pooled->onSpawned = game::PooledObjectCallback::Bind([](PooledObject*) { ++g_spawnedCalls; });
    pooled->onDespawned = game::PooledObjectCallback::Bind([](PooledObject*) { ++g_despawnedCalls; });

    // The copy is held and not spawned, so this returns before the callback and leaves the times
    // at -1, the value that stands for "has not happened".
    pooled->OnDespawn();
    EXPECT_EQ(g_despawnedCalls, 0) << "a held copy is not removed again";
    EXPECT_FLOAT_EQ(pooled->GetDespawnTime(), -1.0f);
    EXPECT_FLOAT_EQ(pooled->TimeSinceSpawn(), -1.0f);
    EXPECT_FLOAT_EQ(pooled->DespawnProgress(), -1.0f);

    pooled->OnSpawn();
    // OnSpawn runs between frames, so the time it reads is still that of the last frame.
    const float spawnedAt = frameTimes.back();
    // Two frames of 1/32 s move the time by 0.0625 s, so a second spawn that overwrote the spawn
    // time would be noticed.
    RunFrames(2);
    pooled->OnSpawn();
    EXPECT_EQ(g_spawnedCalls, 1);
    EXPECT_FLOAT_EQ(pooled->GetSpawnTime(), spawnedAt) << "the second spawn changes nothing";
    EXPECT_FLOAT_EQ(pooled->TimeSinceSpawn(), frameTimes.back() - spawnedAt);
    EXPECT_FLOAT_EQ(pooled->DespawnProgress(), 1.0f) << "no delayed removal asked";
    EXPECT_TRUE(copy->get_activeSelf());
    // Child 0 is the part that NewPrefab attached; the copy brought its own along.
    TavixEngine::GameObject* part = static_cast<TavixEngine::GameObject*>(
        static_cast<TavixEngine::Transform*>(TransformOf(copy)->GetChild(0))->GetGameObject());
    EXPECT_TRUE(part->get_activeSelf());

    pooled->OnDespawn();
    pooled->OnDespawn();
    EXPECT_EQ(g_despawnedCalls, 1);
    // The despawn time is that of the last frame run and is kept after the copy is hidden.
    EXPECT_FLOAT_EQ(pooled->GetDespawnTime(), frameTimes.back());
    EXPECT_FALSE(copy->get_activeSelf());
    EXPECT_FALSE(part->get_activeSelf()) << "every part is hidden";
}

// At most one timed removal runs per object. A second request does not start another but gives the
// running one a new start and delay, so the first deadline must pass without effect.
TEST_F(ObjectPoolTest, ALaterDespawnAfterMovesTheDeadlineOfTheRunningRemoval)
{
    TavixEngine::GameObject* prefab = NewPrefab("Trail");
    PrefabPool* pool = NewPool(prefab, {.preloadAmount = 1});
    NewObjectPool({pool});
    TavixEngine::GameObject* copy = ObjectPool::Spawn(prefab);
    PooledObject* pooled = Pooled(copy);
    const float delta = static_cast<float>(kDelta);

    pooled->DespawnAfter(1.0f);
    EXPECT_TRUE(pooled->despawnPending);
    // 8 x 1/32 = 0.25 s, which leaves 0.75 s of the first delay.
    RunFrames(8);  // a quarter second: well before the first deadline
    const float secondCall = frameTimes.back();
    pooled->DespawnAfter(3.0f);
    EXPECT_FLOAT_EQ(pooled->despawnDelayStart, secondCall);
    // 3 - 1/32 = 2.96875 s is what is stored, so the deadline lies one frame earlier than the
    // plain sum.
    EXPECT_FLOAT_EQ(pooled->despawnDelay, 3.0f - delta) << "shortened by the last frame";

    // The removal runs in the first frame whose time reaches the moved deadline.
    const float deadline = secondCall + 3.0f - delta;
    // 0 can stand for "not yet" because SetUp has already recorded three frames, so a removal seen
    // here has a higher index.
    size_t removedFrame = 0;
    // The limit of 200 frames, 6.25 s, only keeps a failure from looping forever: 2.96875 s is 95
    // frames. While the copy is out, each frame also checks that the deadline has not been
    // reached, which would catch a removal that comes late.
    for (int32_t i = 0; i < 200 && removedFrame == 0; ++i)
    {
        RunFrame();
        if (!pooled->GetIsSpawned())
            removedFrame = frameTimes.size() - 1;
        else
            EXPECT_LT(frameTimes.back(), deadline);
    }
    ASSERT_NE(removedFrame, 0u);
    EXPECT_GE(frameTimes[removedFrame], deadline);
    EXPECT_LT(frameTimes[removedFrame - 1], deadline);
    // The shortened delay accounts for one frame of difference, hence the tolerance of one delta
    // around the three seconds asked for.
    EXPECT_NEAR(frameTimes[removedFrame] - secondCall, 3.0f, delta);
    EXPECT_FALSE(copy->get_activeSelf());
    // A timed removal ends like a direct one: the copy goes back on the stack and is not
    // destroyed.
    EXPECT_EQ(pool->HeldAt(0), copy);
    EXPECT_EQ(pool->spawnedCount, 0);
}

TEST_F(ObjectPoolTest, ASecondObjectPoolDestroysItsOwnObjectAndKeepsTheFirstPools)
{
    TavixEngine::GameObject* prefab = NewPrefab("Chip");
    ObjectPool* first = NewObjectPool({NewPool(prefab, {.preloadAmount = 1})}, "first");
    TavixEngine::GameObject* other = NewPrefab("Other");
    ObjectPool* second = NewObjectPool({NewPool(other, {.preloadAmount = 1})}, "second");
    // Destruction of the second object is carried out by the frame, so its absence can only be
    // checked after one.
    RunFrame();
    EXPECT_EQ(ObjectPool::GetInstance(), first);
    EXPECT_FALSE(TavixEngine::Alive(second));
    EXPECT_FALSE(TavixEngine::Alive(Find("second")));
    EXPECT_TRUE(ObjectPool::HasPool(T("Chip")));
    // The second component gave up before registering its pools; they are not merged into those of
    // the first.
    EXPECT_FALSE(ObjectPool::HasPool(T("Other")));

    ObjectPool::ClearPools();
    EXPECT_FALSE(ObjectPool::HasPool(T("Chip")));
}

// Spawn and Despawn also accept objects that belong to no pool. They then copy and destroy, so
// callers need not know whether a prefab is pooled.
TEST_F(ObjectPoolTest, ObjectsWithoutAKnownPoolAreCopiedAndDestroyedPlainly)
{
    TavixEngine::GameObject* plain = NewPrefab("Plain", false);
    TavixEngine::GameObject* stray = NewPrefab("Stray");
    // A null prefab entry and a null pool entry are left out; the plain prefab has no pooled component either.
    PrefabPool* empty = NewPool(nullptr, {});
    ObjectPool* component = NewObjectPool({empty, NewPool(NewPrefab("Kept"), {.preloadAmount = 1}), nullptr});
    // The pools were already set up when the component woke. Running it again must leave a single
    // entry, Kept, and again pass over the null ones.
    component->InitPools();
    EXPECT_EQ(ObjectPool::PoolsByName()->Count(), 1);

    TavixEngine::GameObject* copy = ObjectPool::Spawn(plain);
    ASSERT_TRUE(TavixEngine::Alive(copy));
    EXPECT_NE(copy, plain);
    EXPECT_FALSE(ObjectPool::IsPooled(copy));
    EXPECT_FALSE(ObjectPool::IsPooled(stray)) << "its pool name is no known pool";
    // The copy has no pooled component and the stray has one with an unknown pool name; both end
    // in a plain destroy, which takes effect in the frame run below.
    ObjectPool::Despawn(copy);
    ObjectPool::Despawn(stray);
    // Null is ignored on the way back, whereas spawning from null raises, as the last check shows.
    ObjectPool::Despawn(nullptr);
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(copy));
    EXPECT_FALSE(TavixEngine::Alive(stray));
    EXPECT_EQ(RaisedKind([] { ObjectPool::Spawn(nullptr); }), "null");
}

TEST_F(ObjectPoolTest, ReturningIntoAFullPoolLeavesTheCopyHiddenAndUnheld)
{
    TavixEngine::GameObject* prefab = NewPrefab("Ring");
    PrefabPool* pool = NewPool(prefab, {.preloadAmount = 2, .limitInstances = true, .limitAmount = 2});
    NewObjectPool({pool});
    // Leaves one copy out and one held, with a spawned count of 1.
    TavixEngine::GameObject* out = ObjectPool::Spawn(prefab);
    // A stray copy of the prefab made outside the pool fills it again.
    auto* extra = static_cast<TavixEngine::GameObject*>(TavixEngine::Object::InstantiateClone(out));
    // Return does not ask whether the copy was ever handed out: it is pushed, so two are held, and
    // the count drops to 0 although the first copy is still out.
    pool->Return(extra);
    ASSERT_EQ(pool->available->Count(), 2);
    ASSERT_EQ(pool->spawnedCount, 0);
    // Put back by hand to match the copy that is still out. The pool is now full with one copy
    // outstanding, the state this test needs.
    pool->spawnedCount = 1;

    // The pool refuses the copy but hides it all the same. It is neither held nor destroyed, and
    // nothing in the pool refers to it any more.
    ObjectPool::Despawn(out);
    EXPECT_FALSE(out->get_activeSelf());
    EXPECT_FALSE(Pooled(out)->GetIsSpawned());
    EXPECT_FALSE(pool->available->Contains(out));
    EXPECT_EQ(pool->available->Count(), 2);
    EXPECT_EQ(pool->spawnedCount, 1) << "unchanged";
}

TEST_F(ObjectPoolTest, CullingRemovesAboutHalfTheSurplusOncePerDelay)
{
    TavixEngine::GameObject* prefab = NewPrefab("Shard");
    const int32_t held = 12, cullAbove = 8;
    PrefabPool* pool = NewPool(prefab, {.preloadAmount = held, .cullDespawned = true, .cullAbove = cullAbove,
                                        .cullDelay = 1.0f});
    NewObjectPool({pool});
    // Taken before the first pass, from the top down, so the index in this list tells afterwards
    // which copies were removed.
    const std::vector<TavixEngine::GameObject*> before = [&] {
        std::vector<TavixEngine::GameObject*> copies;
        for (int32_t i = 0; i < pool->available->Count(); ++i)
            copies.push_back(pool->HeldAt(i));
        return copies;
    }();

    // One pass: i runs from cullAbove while i <= the shrinking count, one copy a step.
    auto afterPass = [&](int32_t count) {
        // From 12 the steps are i = 8, 9 and 10, taking the count to 11, 10 and 9, and 11 <= 9
        // ends the pass. From 9 the one step at i = 8 leaves 8.
        for (int32_t i = cullAbove; i <= count; ++i)
            --count;
        return count;
    };
    // Repeats the pass until no surplus is left; a count equal to cullAbove is no longer culled.
    std::vector<int32_t> expected;
    for (int32_t count = held; count > cullAbove;)
        expected.push_back(count = afterPass(count));
    ASSERT_EQ(expected, (std::vector<int32_t>{9, 8})) << "the rule's own example";

    std::vector<int32_t> counts{held};
    std::vector<float> passTimes;
    // 128 frames are 4 s, enough for two passes a second apart and for a wrong third one to show.
    for (int32_t i = 0; i < 32 * 4; ++i)
    {
        RunFrame();
        // Looks at the count once per frame, so a whole pass is recorded as one change. Copies
        // removed one per frame would give extra entries and fail the comparison.
        if (pool->available->Count() != counts.back())
        {
            counts.push_back(pool->available->Count());
            passTimes.push_back(frameTimes.back());
        }
    }
    // The first entry is the starting count, not the result of a pass, and is left out.
    EXPECT_EQ(std::vector<int32_t>(counts.begin() + 1, counts.end()), expected);
    ASSERT_EQ(passTimes.size(), 2u);
    // The wait ends in the first frame past the delay, so the gap is more than 1 s but no more
    // than one frame longer.
    EXPECT_GT(passTimes[1] - passTimes[0], 1.0f) << "one pass per delay";
    EXPECT_LE(passTimes[1] - passTimes[0], 1.0f + static_cast<float>(kDelta));
    // The top copies go first.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(TavixEngine::Alive(before[i]), i >= static_cast<size_t>(held - cullAbove)) << i;
}

// The pool acts like an index into a fixed array: Get reads and moves forward, Release moves back
// and writes. It neither grows nor keeps track of which items are out.
TEST(PreallocatedPool, HandsOutItsElementsInOrderAndRaisesPastTheEnd)
{
    // The two elements start out value-initialized, which is why the first Get gives 0.
    game::PreallocatedPool<int32_t> pool(2);
    EXPECT_EQ(pool.GetCapacity(), 2);
    EXPECT_EQ(pool.Get(), 0);
    pool.Release(7);
    EXPECT_EQ(pool.Get(), 7) << "the released item sits at the index it was released at";
    pool.Release(5);
    EXPECT_EQ(pool.Get(), 5);
    // Both releases went to the first slot, so the second still has its initial 0; this call uses
    // up the capacity of two.
    EXPECT_EQ(pool.Get(), 0);
    // A flag and not a plain throw check, because the C++ type is the same for script exceptions
    // of different classes and the class inside has to be examined.
    bool raised = false;
    try
    {
        pool.Get();
    }
    catch (const ravlex::ScriptException& thrown)
    {
        raised = ravlex::IsInstance(thrown.Get(), ravlex::ClassOf<ravlex::IndexOutOfRangeException>()) != nullptr;
    }
    EXPECT_TRUE(raised) << "past the end";
}

} // namespace
