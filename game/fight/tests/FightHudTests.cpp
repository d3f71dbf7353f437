// FightHud: its stored fields in declaration order with the values a new HUD holds, the power-button list made
// empty by the constructor; the power button stores nothing.
#include "game/fight/FightHud.h"
#include "game/fight/PowerButton.h"
#include "game/fight/tests/FieldDefaults.h"

#include "kits/ravlex/Metadata.h"

#include <gtest/gtest.h>

namespace {

TEST(FightHud, StoresCountersBarsMeterAndPowerInOrder)
{
    fight_test::ExpectDeclared(
        fight_test::Declared<game::FightHud>(
            "TavixGame.FightHud",
            {{"scoreCounter", "null"}, {"tallyCounter", "null"}, {"chargesCounter", "null"},
             {"multiplierCounter", "null"}, {"stageCounter", "null"}, {"playerBar", "null"}, {"bossBar", "null"},
             {"alertAnimation", "null"}, {"powerButtons", "a List`1"}, {"flashAnimation", "null"},
             {"multiplierAnimation", "null"}, {"storedRecord", "0"}, {"gameFlow", "null"}, {"countdown", "null"},
             {"selectedPower", "0"}, {"stagePopup", "null"}, {"prefs", "null"}, {"meterCapacity", "0"},
             {"meterFill", "null"}, {"gameConfig", "null"}}),
        ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

TEST(FightHud, EachHudStartsWithAnEmptyButtonListOfItsOwn)
{
    game::FightHud* hud = fight_test::NewBehaviour<game::FightHud>();
    ASSERT_NE(hud->powerButtons, nullptr);
    EXPECT_EQ(hud->powerButtons->Count(), 0);
    EXPECT_NE(fight_test::NewBehaviour<game::FightHud>()->powerButtons, hud->powerButtons);
}

TEST(FightHud, ThePowerButtonIsABehaviourWithoutFields)
{
    fight_test::ExpectDeclared(fight_test::Declared<game::PowerButton>("TavixGame.PowerButton", {}),
                                ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

} // namespace
