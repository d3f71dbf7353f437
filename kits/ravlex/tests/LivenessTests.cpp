// Liveness: reachable objects of a class from the statics and from given roots, through fields,
// arrays and inline values.
#include "kits/ravlex/Liveness.h"
#include "kits/ravlex/Coroutine.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/tests/TestClasses.h"

#include <gtest/gtest.h>

#include <set>

namespace ravlex_test {

struct Squad {
    Enemy* leader = nullptr;
    int32_t size = 0;
};

struct Barracks : ravlex::Object {
    Squad m_Squad;
    ravlex::ArrayOf<Actor*>* m_Reserve = nullptr;
    ravlex::List<Enemy*>* m_Patrol = nullptr;
    static Barracks* s_Main;
    static Actor* s_Hero;
};
Barracks* Barracks::s_Main = nullptr;
Actor* Barracks::s_Hero = nullptr;

} // namespace ravlex_test

RAVLEX_DECLARE_CLASS(ravlex_test::Squad)
RAVLEX_DECLARE_CLASS(ravlex_test::Barracks)

RAVLEX_DEFINE_CLASS(ravlex_test::Squad, "Assembly-CSharp.dll", "Game", "Squad")
{
    b.Field("leader", &ravlex_test::Squad::leader);
    b.Field("size", &ravlex_test::Squad::size);
}
RAVLEX_DEFINE_CLASS(ravlex_test::Barracks, "Assembly-CSharp.dll", "Game", "Barracks")
{
    using ravlex_test::Barracks;
    b.Field("m_Squad", &Barracks::m_Squad);
    b.Field("m_Reserve", &Barracks::m_Reserve);
    b.Field("m_Patrol", &Barracks::m_Patrol);
    b.StaticField("s_Main", &Barracks::s_Main);
    b.StaticField("s_Hero", &Barracks::s_Hero);
}

using namespace ravlex;
using namespace ravlex_test;

namespace {

struct Found {
    std::set<Object*> objects;
    std::vector<int32_t> batchSizes;
};

void CollectFound(Object** objects, int32_t count, void* userData)
{
    Found* found = static_cast<Found*>(userData);
    found->batchSizes.push_back(count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(found->objects.insert(objects[i]).second) << "reported twice";
}

Actor* NamedActor(const char* name)
{
    Actor* actor = New<Actor>();
    actor->m_Name = StringNew(name);
    return actor;
}

// Holds the actor only in a local of its frame while it is suspended.
Iterator GuardActor(Actor* guarded)
{
    co_yield nullptr;
    guarded->m_Name = StringNew("released");
}

} // namespace

TEST(Liveness, CoroutineEnumeratorReachesTheLocalsOfItsSuspendedFrame)
{
    Actor* guarded = NamedActor("guarded");
    Iterator iterator = GuardActor(guarded);
    CoroutineEnumerator* enumerator = iterator.Get();
    ASSERT_TRUE(enumerator->MoveNext());
    Found found;
    LivenessState* state = LivenessBegin(ClassOf<Actor>(), 16, &CollectFound, &found);
    LivenessFromRoot(state, enumerator);
    LivenessEnd(state);
    EXPECT_EQ(found.objects, (std::set<Object*>{guarded}));

    // A finished coroutine has no frame left to reach anything through.
    EXPECT_FALSE(enumerator->MoveNext());
    Found afterEnd;
    state = LivenessBegin(ClassOf<Actor>(), 16, &CollectFound, &afterEnd);
    LivenessFromRoot(state, enumerator);
    LivenessEnd(state);
    EXPECT_TRUE(afterEnd.objects.empty());
}

TEST(Liveness, DelegateBoundToAClosureReachesItsCaptures)
{
    Actor* captured = NamedActor("captured");
    Actor* other = NamedActor("other");
    int32_t hits = 0;
    int32_t* counter = &hits; // a plain value beside the reference
    auto* callback = ActionOf<int32_t>::Bind([captured, counter](int32_t damage) {
        captured->m_Health -= damage;
        ++*counter;
    });
    // Held by a field of a script object, as a callback is; nothing else of the walk reaches the actor.
    Barracks* barracks = New<Barracks>();
    barracks->m_Reserve = NewArray<Actor*>(1);
    ArrayOf<Object*>* holder = NewArray<Object*>(2);
    holder->Elements()[0] = callback;
    holder->Elements()[1] = barracks;

    Found found;
    LivenessState* state = LivenessBegin(ClassOf<Actor>(), 16, &CollectFound, &found);
    LivenessFromRoot(state, holder);
    LivenessEnd(state);
    EXPECT_EQ(found.objects, (std::set<Object*>{captured}));
    EXPECT_EQ(found.objects.count(other), 0u);

    callback->Invoke(5);
    EXPECT_EQ(hits, 1);
}

TEST(Liveness, FindsObjectReachableOnlyFromAStatic)
{
    Actor* hero = NamedActor("hero");
    Barracks::s_Hero = hero;
    Found found;
    LivenessState* state = LivenessBegin(ClassOf<Actor>(), 16, &CollectFound, &found);
    LivenessFromStatics(state);
    LivenessEnd(state);
    EXPECT_EQ(found.objects, (std::set<Object*>{hero}));
    Barracks::s_Hero = nullptr;
}

TEST(Liveness, WalksFieldsArraysListsAndInlineValues)
{
    Barracks* barracks = New<Barracks>();
    Enemy* leader = New<Enemy>();
    Enemy* follower = New<Enemy>();
    leader->m_Next = follower;                   // through a field of a reached object
    barracks->m_Squad.leader = leader;           // through an inline value
    barracks->m_Reserve = NewArray<Actor*>(3);
    Actor* reserve = NamedActor("reserve");
    (*barracks->m_Reserve)[2] = reserve;         // through an array element
    barracks->m_Patrol = New<List<Enemy*>>();
    Enemy* patrol = New<Enemy>();
    barracks->m_Patrol->Add(patrol);             // through a list's items array
    patrol->m_Next = leader;                     // a cycle is reported once
    Actor* unreachable = NamedActor("nobody");

    Found enemies;
    LivenessState* state = LivenessBegin(ClassOf<Enemy>(), 2, &CollectFound, &enemies);
    LivenessFromRoot(state, barracks);
    LivenessEnd(state);
    EXPECT_EQ(enemies.objects, (std::set<Object*>{leader, follower, patrol}));
    EXPECT_EQ(enemies.batchSizes, (std::vector<int32_t>{2, 1}));

    Found actors; // derived classes count
    state = LivenessBegin(ClassOf<Actor>(), 8, &CollectFound, &actors);
    LivenessFromRoot(state, barracks);
    LivenessFromRoot(state, unreachable);
    LivenessFromRoot(state, nullptr);
    LivenessEnd(state);
    EXPECT_EQ(actors.objects, (std::set<Object*>{leader, follower, patrol, reserve, unreachable}));

    // From the statics, the object hung off a static barracks is found; the one only a local holds is not.
    Barracks::s_Main = barracks;
    Found fromStatics;
    state = LivenessBegin(ClassOf<Actor>(), 8, &CollectFound, &fromStatics);
    LivenessFromStatics(state);
    LivenessEnd(state);
    EXPECT_EQ(fromStatics.objects, (std::set<Object*>{leader, follower, patrol, reserve}));
    Barracks::s_Main = nullptr;

    EXPECT_EQ(LivenessBegin(nullptr, 4, nullptr, nullptr), nullptr);
}
