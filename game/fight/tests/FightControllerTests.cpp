// FightController: its stored fields in declaration order (the boss side first, the attack side's prefabs and
// spawn points after energyDepleted); the damage stage's fields; the operations that need no scene answer from the
// fields.
#include "game/fight/BossPhases.h"
#include "game/fight/FightController.h"
#include "game/names/FightNames.h"

#include "kits/ravlex/String.h"

#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins the fight controller's registered fields, the answers it gives without a scene, and how its
// damage stages are built and reached. The field lists are read from the runtime with statics
// included, so a new static would show up as well. Controllers come from NewController with zeroed
// fields, so a test sets what it relies on or has BuildDamageStages create it. Single stages are
// made through ravlex::New and given their threshold by the test.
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
    // The order is the registered one, not a tidy grouping: unitPrefab6 and unitPrefab7 come after
    // spawnPointB, and unitPrefab8 after pendingSpawnPoint. Sorting the names would break the
    // comparison.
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

TEST(FightController, OperationsWithoutTheSceneAnswerFromTheFields)
{
    game::FightController* controller = NewController();
    ASSERT_NE(controller, nullptr);
    // Both values differ from the zeroed start, so the getters can answer them only by reading
    // these fields.
    controller->energy = 40.0f;
    controller->stunned = true;
    // Built: a kind whose prefab is not set answers none, as does a kind of no prefab.
    EXPECT_EQ(controller->GetUnitPrefab(0), nullptr);
    EXPECT_EQ(controller->GetUnitPrefab(10), nullptr);
    // Built: the energy and the stun flag are read as they stand.
    EXPECT_EQ(controller->GetEnergy(), 40.0f);
    EXPECT_TRUE(controller->IsStunned());
    EXPECT_EQ(controller->GetSequencer(), controller->sequencer);
}

TEST(FightController, AStageIsReachedOnceWhenTheFractionFallsToItsThreshold)
{
    struct ReachCase {
        bool reachedBefore;
        float fraction;
        bool answer;
    };
    // The threshold itself counts as reached: 0.5 answers true, while 0.5000001f, two float steps
    // above it, does not. A stage already reached answers false even at 0.1, so a caller acts on
    // the change once.
    const ReachCase cases[] = {
        {false, 0.6f, false}, {false, 0.5f, true}, {false, 0.1f, true}, {false, 0.0f, true},
        {true, 0.1f, false},  {false, 0.5000001f, false},
    };
    for (const ReachCase& c : cases) {
        // A new stage for each row, as the reached flag would otherwise carry over and silence the
        // rows after it.
        auto* stage = ravlex::New<game::DamageStage>();
        stage->threshold = 0.5f;
        stage->reached = c.reachedBefore;
        EXPECT_EQ(stage->TryReach(c.fraction), c.answer) << c.fraction << (c.reachedBefore ? " reached" : "");
        // The flag stays set once it is set: a row that began reached remains so though the answer
        // was false, and 0.6 on a new stage leaves it clear.
        EXPECT_EQ(stage->reached, c.reachedBefore || c.answer);
        // After a reset the same stage can be reached again.
        stage->Reset();
        EXPECT_FALSE(stage->reached);
    }
}

TEST(FightController, TheFourStagesDeepenWithMoreObjectsAndFasterPuffs)
{
    game::FightController* controller = NewController();
    // Works on a controller whose constructor has not run, so the first call finds damageStages
    // null and the second finds a full list; both have to end with four stages.
    controller->BuildDamageStages();
    controller->BuildDamageStages();  // built anew, not appended
    ASSERT_NE(controller->damageStages, nullptr);
    // Stops the test on another count, because the loop below indexes stages 0 to 3.
    ASSERT_EQ(controller->damageStages->Count(), 4);
    namespace names = game::names;
    const std::vector<std::vector<std::string>> objects = {
        {names::kDamage1ObjectName1, names::kDamage1ObjectName2, names::kDamage1ObjectName3, names::kDamage1ObjectName4},
        {names::kDamage2ObjectName1, names::kDamage2ObjectName2, names::kDamage2ObjectName3, names::kDamage2ObjectName4},
        {names::kDamage3ObjectName1, names::kDamage3ObjectName2, names::kDamage3ObjectName3, names::kDamage3ObjectName4},
        {names::kDamage4ObjectName1, names::kDamage4ObjectName2, names::kDamage4ObjectName3, names::kDamage4ObjectName4,
         names::kDamage4ObjectName5, names::kDamage4ObjectName6},
    };
    // Fractions of the energy left, falling as the stages deepen. If each stage were tried at 0.2,
    // the first three would be reached (0.75, 0.5 and 0.25 are not below it) and the last, at 0.1,
    // would not.
    const float thresholds[] = {0.75f, 0.5f, 0.25f, 0.1f};
    const float periods[] = {0.5f, 0.4f, 0.3f, 0.1f};
    size_t total = 0;
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("stage " + std::to_string(i + 1));
        game::DamageStage* stage = controller->damageStages->get_Item(i);
        EXPECT_FALSE(stage->reached);
        EXPECT_FLOAT_EQ(stage->threshold, thresholds[i]);
        EXPECT_FLOAT_EQ(stage->puffPeriod, periods[i]);
        std::vector<std::string> got;
        for (int32_t n = 0; n < stage->objectNames->Count(); ++n)
            got.push_back(ravlex::StringToUtf8(stage->objectNames->get_Item(n)));
        // Compares the names in order; the last stage has six where the others have four.
        EXPECT_EQ(got, objects[i]);
        total += got.size();
    }
    // 4 + 4 + 4 + 6 = 18 names over the four stages.
    EXPECT_EQ(total, 18u);
}

} // namespace
