// BossHitReceiver: its stored fields in declaration order with the values a new receiver holds (hits enabled and a
// defence factor of 1 from construction, everything else zero or none until Start finds it).
#include "game/fight/BossHitReceiver.h"
#include "game/fight/tests/FieldDefaults.h"

#include "kits/ravlex/Metadata.h"

#include <gtest/gtest.h>

namespace {

TEST(BossHitReceiver, StoresItsCountersReferencesAndSwitchesInOrder)
{
    fight_test::ExpectDeclared(
        fight_test::Declared<game::BossHitReceiver>(
            "TavixGame.BossHitReceiver",
            {{"comboCount", "0"}, {"lastComboTime", "0"}, {"kindOneHitSeen", "false"}, {"hitEffectPrefab", "null"},
             {"secondEffectPrefab", "null"}, {"effectAnchor", "null"}, {"gameFlow", "null"},
             {"fightController", "null"}, {"soundPlayer", "null"}, {"reactionSpawner", "null"},
             {"powerLauncher", "null"}, {"tutorial", "null"}, {"playerDepth", "null"}, {"comboDisplay", "null"},
             {"prefs", "null"}, {"hitsEnabled", "true"}, {"defenceFactor", "1"}}),
        ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

} // namespace
