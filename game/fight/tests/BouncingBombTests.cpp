// BouncingBomb: its stored fields in declaration order with the values a new bomb holds: a 3 s fuse, steps scaled
// by 1.1, three bounces to go, held by the boss; the velocities and the floor wait for Setup.
#include "game/fight/BouncingBomb.h"
#include "game/fight/tests/FieldDefaults.h"

#include "kits/ravlex/Metadata.h"

#include <gtest/gtest.h>

namespace {

TEST(BouncingBomb, StoresItsSpritesFlightAndFuseInOrder)
{
    fight_test::ExpectDeclared(
        fight_test::Declared<game::BouncingBomb>(
            "TavixGame.BouncingBomb",
            {{"sprite", "null"}, {"shadow", "null"}, {"markerSprite", "null"}, {"landed", "false"},
             {"velocityX", "0"}, {"velocityY", "0"}, {"groundY", "0"}, {"fuse", "3"}, {"stepScaleX", "1.1"},
             {"stepScaleY", "1.1"}, {"bouncesLeft", "3"}, {"explosionPrefab", "null"}, {"paused", "false"},
             {"waiting", "true"}, {"playerControls", "null"}}),
        ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

} // namespace
