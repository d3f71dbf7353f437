// MovementControls: the common base's one field before each control's own, in declaration order with the values a
// new control holds (the pad's empty hit name, the fixed stick centred at (80, 80) with its (30, 30) re-centring
// offset, the floating stick's radius 15 and dead zone 10), and the settings panel's fields.
#include "game/fight/MovementControls.h"
#include "game/fight/tests/FieldDefaults.h"

#include "kits/ravlex/Metadata.h"

#include <gtest/gtest.h>

namespace {

TEST(MovementControls, EachControlAddsItsFieldsAfterTheBase)
{
    const ravlex::Class* base = ravlex::ClassOf<game::MovementControl>();
    fight_test::ExpectDeclared(
        fight_test::Declared<game::MovementControl>("TavixGame.MovementControl", {{"controlName", "null"}}),
        ravlex::ClassOf<TavixEngine::MonoBehaviour>());
    const fight_test::DeclaredClass controls[] = {
        fight_test::Declared<game::DirectionPad>("TavixGame.DirectionPad",
                                                  {{"direction", "(0, 0)"}, {"lastHitName", "\"\""}}),
        fight_test::Declared<game::FixedJoystick>(
            "TavixGame.FixedJoystick",
            {{"origin", "(80, 80)"}, {"touchPos", "(0, 0)"}, {"output", "(0, 0)"}, {"maxRadius", "7"},
             {"deadZone", "7"}, {"recentreOffset", "(30, 30)"}, {"trackedFinger", "-1"}, {"active", "false"}}),
        fight_test::Declared<game::FloatingJoystick>(
            "TavixGame.FloatingJoystick",
            {{"knob", "null"}, {"base", "null"}, {"rest", "(0, 0)"}, {"trackedFinger", "-1"}, {"active", "false"},
             {"hitRect", "(0, 0, 0, 0)"}, {"radius", "15"}, {"deadZone", "10"}, {"floating", "true"},
             {"fadeTimer", "0.25"}, {"moved", "false"}}),
    };
    for (const fight_test::DeclaredClass& control : controls)
        fight_test::ExpectDeclared(control, base);
}

TEST(MovementControls, TheSettingsPanelStoresItsManagerRecordLabelsAndChoices)
{
    fight_test::ExpectDeclared(
        fight_test::Declared<game::ControlSettingsPanel>(
            "TavixGame.ControlSettingsPanel",
            {{"settingsManager", "null"}, {"settings", "null"}, {"kindLabels", "null"}, {"optionLabels", "null"},
             {"kindChoice", "0"}, {"optionChoice", "0"}}),
        ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

} // namespace
