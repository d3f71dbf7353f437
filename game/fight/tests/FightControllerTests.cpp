// FightController: its stored fields in declaration order (the boss side first, the attack side's prefabs and
// spawn points after energyDepleted); the damage stage's fields; a waiting operation answers its type's default
// and changes nothing.
#include "game/fight/BossPhases.h"
#include "game/fight/FightController.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T>
std::vector<std::string> ControllerFieldNames()
{
    std::vector<std::string> names;
    for (const ravlex::Field* field : ravlex::ClassOf<T>()->fields)
        names.push_back(field->name);
    return names;
}

// Built without its constructor, which binds a behaviour to an engine object; the fields start at zero.
game::FightController* NewController()
{
    return static_cast<game::FightController*>(ravlex::ObjectNew(ravlex::ClassOf<game::FightController>()));
}

TEST(FightController, StoresTheBossSideThenTheAttackSideInDeclarationOrder)
{
    const std::vector<std::string> expected{
        "stateMachine", "transitionLocked", "groupCounter", "groupColour", "unitSerial", "comboChallenge",
        "playerHitArea", "moverObject", "secondBody", "secondAnimation", "bossAnimation", "liveAttacks",
        "pendingPrefab", "soundPlayer", "hudObject", "sequencer", "energyDepleted",
        // The unit prefabs and spawn points, in the attack side's order.
        "unitPrefabA", "unitPrefabB", "unitPrefabC", "unitPrefabD", "unitPrefabE", "unitPrefabF", "spawnPointA",
        "spawnPointB", "unitPrefab6", "unitPrefab7", "pendingSpawnPoint", "unitPrefab8", "spawnPointC",
        "throwPrefab", "throwPoint",
        "follower", "moveRange", "moveArea", "savedAnimationSpeed", "throwWaitTime", "paused", "hurtTint",
        "secondBodyStartX", "attackClipLength", "attackLevel", "flashA", "flashB", "normalTint", "currentTint",
        "frozen", "frozenTint", "savedNormalizedTime", "savedNormalizedSpeed", "savedClipName", "savedState",
        "maxEnergy", "energy", "extraPrefab", "extraObject", "stunned", "blockCollider", "markerPrefab",
        "markerObject", "damageStages", "puffPrefab", "strikeFactor", "defenceFactor", "clockOffset", "remarkTimer",
        "remarks", "remarksEnabled"};
    EXPECT_EQ(ControllerFieldNames<game::FightController>(), expected);
    EXPECT_EQ(ravlex::ClassOf<game::FightController>()->parent, ravlex::ClassOf<TavixEngine::MonoBehaviour>());
    EXPECT_EQ(ControllerFieldNames<game::DamageStage>(),
              (std::vector<std::string>{"reached", "threshold", "objectNames", "puffPeriod"}));
}

TEST(FightController, AWaitingOperationAnswersItsTypesDefault)
{
    game::FightController* controller = NewController();
    ASSERT_NE(controller, nullptr);
    controller->energy = 40.0f;
    controller->stunned = true;
    // Not built yet: the hit changes nothing and the follower is not asked.
    controller->TakeDamage(10.0f);
    EXPECT_EQ(controller->energy, 40.0f);
    EXPECT_FALSE(controller->IsFollowerActive());
    EXPECT_EQ(controller->GetUnitPrefab(0), nullptr);
    // Built: the energy and the stun flag are read as they stand.
    EXPECT_EQ(controller->GetEnergy(), 40.0f);
    EXPECT_TRUE(controller->IsStunned());
    EXPECT_EQ(controller->GetSequencer(), controller->sequencer);
}

} // namespace
