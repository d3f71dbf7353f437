// PlayerFighter: its stored fields in declaration order with the values a new fighter holds: full health 1 but no
// health yet (Configure gives it), defence 1, able to act, a shield of strength 2 and a 10 s power effect.
#include "game/fight/PlayerFighter.h"
#include "game/fight/tests/FieldDefaults.h"

#include "kits/ravlex/Metadata.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerFighter, StoresHealthShieldPowerAndItsObjectsInOrder)
{
    fight_test::ExpectDeclared(
        fight_test::Declared<game::PlayerFighter>(
            "TavixGame.PlayerFighter",
            {{"soundPlayer", "null"}, {"maxHealth", "1"}, {"health", "0"}, {"defence", "1"}, {"canAct", "true"},
             {"animSprite", "null"}, {"animation", "null"}, {"shieldStrength", "2"}, {"shieldRemaining", "0"},
             {"shieldActive", "false"}, {"busy", "false"}, {"powerEffectTime", "10"}, {"counter", "0"},
             {"effectAnimation", "null"}, {"powerGlowA", "null"}, {"powerGlowB", "null"},
             {"powerEffectOn", "false"}, {"shieldSpriteA", "null"}, {"shieldSpriteB", "null"}, {"bar", "null"},
             {"barFrame", "null"}, {"barMax", "0"}, {"rankProgress", "null"}, {"leftZone", "null"},
             {"stunEffectPrefab", "null"}}),
        ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

} // namespace
