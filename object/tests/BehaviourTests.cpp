// Tests of behaviours joining and leaving the update lists, and of runs that change the lists while they run.
#include "object/BehaviourManager.h"

#include "object/tests/GameObjectFixture.h"

using BehaviourLists_ = GameObjectTest;

namespace
{
// Keeps the update events in call order and cuts the 7 characters of the suffix: "early update"
// becomes "early", while an event such as "b add" is skipped.
std::vector<std::string> BehaviourTestsUpdates()
{
    std::vector<std::string> updates;
    for (const std::string& event : gProbeEvents)
        if (event.ends_with(" update"))
            updates.push_back(event.substr(0, event.size() - 7));
    return updates;
}

// The log is cleared first, so the names collected afterwards belong to this run alone.
void BehaviourTestsRun()
{
    gProbeEvents.clear();
    BehaviourManager::Instance()->Update();
}
} // namespace

TEST_F(BehaviourLists_, RunInExecutionOrderThenJoinOrder)
{
    GameObject* hero = MakeGameObject("Hero");
    // Added in the order 100, 0, -1, 0. Lower values must run first, and the two zeros keep the
    // order in which they joined.
    AddBehaviour(hero, "late", 100);
    AddBehaviour(hero, "zeroA", 0);
    AddBehaviour(hero, "early", -1);
    AddBehaviour(hero, "zeroB", 0);
    BehaviourTestsRun();
    EXPECT_EQ(BehaviourTestsUpdates(), (std::vector<std::string>{"early", "zeroA", "zeroB", "late"}));
    // The order holds from run to run.
    BehaviourTestsRun();
    EXPECT_EQ(BehaviourTestsUpdates(), (std::vector<std::string>{"early", "zeroA", "zeroB", "late"}));
}

TEST_F(BehaviourLists_, RemovalDuringARunIsImmediateAndInsertionWaitsForTheNextRun)
{
    GameObject* hero = MakeGameObject("Hero");
    ProbeBehaviour* self = AddBehaviour(hero, "self", 0);
    ProbeBehaviour* victim = AddBehaviour(hero, "victim", 0);
    // Starts disabled, so it is in no list when the first run begins. The other four are.
    ProbeBehaviour* joiner = AddBehaviour(hero, "joiner", 0, false);
    ProbeBehaviour* rejoiner = AddBehaviour(hero, "rejoiner", 0);
    AddBehaviour(hero, "last", 0);
    self->onUpdate = [&] {
        self->SetEnabled(false);     // leaves at once
        victim->SetEnabled(false);   // not called later in this run
        joiner->SetEnabled(true);    // first called next run
        rejoiner->SetEnabled(false);
        rejoiner->SetEnabled(true);  // leaves and re-joins: pending until the next run
    };
    BehaviourTestsRun();
    // Of the four members, victim and rejoiner drop out before their turn, which leaves self and
    // last.
    EXPECT_EQ(BehaviourTestsUpdates(), (std::vector<std::string>{"self", "last"}));
    EXPECT_FALSE(self->node.IsInList());
    BehaviourTestsRun();
    // The joiner was enabled before the rejoiner came back, so it runs ahead of it. Both come
    // after last, which never left the list.
    EXPECT_EQ(BehaviourTestsUpdates(), (std::vector<std::string>{"last", "joiner", "rejoiner"}));
}

TEST_F(BehaviourLists_, EnableAndActivityMakeEachTransitionOnce)
{
    GameObject* sleeping = MakeGameObject("Sleeping", nullptr, false);
    ProbeBehaviour* behaviour = AddBehaviour(sleeping, "b", 0, false);
    gProbeEvents.clear();
    // On an inactive game object enabling changes just the flag, and repeating it adds nothing.
    // Joining waits for the activation below.
    behaviour->SetEnabled(true);
    behaviour->SetEnabled(true);
    EXPECT_TRUE(gProbeEvents.empty());
    EXPECT_TRUE(behaviour->GetEnabled());

    sleeping->Activate();
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"b add"}));
    gProbeEvents.clear();
    sleeping->Deactivate(kDeactivateNormal);
    // The game object's deactivation has already reached the behaviour, so this second call must
    // not give another remove event.
    behaviour->Deactivate(kDeactivateNormal);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"b remove"}));

    // A disabled behaviour is told nothing when its game object goes.
    GameObject* hero = MakeGameObject("Hero");
    AddBehaviour(hero, "off", 0, false);
    gProbeEvents.clear();
    hero->Deactivate(kDeactivateNormal);
    EXPECT_TRUE(gProbeEvents.empty());
}

TEST_F(BehaviourLists_, EmptyManagersRunNothingAndDeletingOneDetachesItsMembers)
{
    for (BaseBehaviourManager* manager :
         std::initializer_list<BaseBehaviourManager*>{BehaviourManager::Instance(), FixedBehaviourManager::Instance(),
                                                       LateBehaviourManager::Instance(), UpdateManager::Instance()})
        manager->Update();
    GameObject* hero = MakeGameObject("Hero");
    ProbeBehaviour* behaviour = AddBehaviour(hero, "b", 7);
    // Leaves execution order 7 with no members after it had one. The run below must cope with
    // that.
    behaviour->SetEnabled(false);
    BehaviourTestsRun();
    EXPECT_TRUE(gProbeEvents.empty());

    behaviour->SetEnabled(true);
    // The behaviour is still enabled and listed here. Destroying the managers must unlink its
    // node, or it would keep pointing into a list that is gone.
    DestroyBehaviourManagers();
    EXPECT_FALSE(behaviour->node.IsInList());
    // Puts the managers back, since the tests reach them through Instance().
    CreateBehaviourManagers();
}
