// TouchZones: the three touch components' stored fields in declaration order with the values a new one holds: no
// finger tracked (-1), input on, the left zone's 60-pixel distance and 400 pixels per second, the pad's 0.1 s hold
// delay and 20-pixel swipe.
#include "game/fight/TouchZones.h"
#include "game/fight/tests/FieldDefaults.h"

#include "kits/ravlex/Metadata.h"

#include <gtest/gtest.h>

namespace {

TEST(TouchZones, EachZoneStoresItsFieldsInOrderWithTheirDefaults)
{
    const fight_test::DeclaredClass zones[] = {
        fight_test::Declared<game::LeftTouchZone>(
            "TavixGame.LeftTouchZone",
            {{"lastTapTime", "0"}, {"trackedFinger", "-1"}, {"touching", "false"}, {"swipeArmed", "true"},
             {"minSwipeDistance", "60"}, {"lastSwipeTime", "0"}, {"startX", "0"}, {"startY", "0"},
             {"speedStartX", "0"}, {"startTime", "0"}, {"lastSpeed", "0"}, {"minSwipeSpeed", "400"},
             {"leftSwipeAllowed", "true"}, {"inputEnabled", "true"}}),
        fight_test::Declared<game::RightTouchZone>(
            "TavixGame.RightTouchZone",
            {{"trackedFinger", "-1"}, {"touching", "false"}, {"holdTime", "0"}, {"chargeEffect", "null"},
             {"soundPlayer", "null"}, {"inputEnabled", "true"}, {"charging", "false"}}),
        fight_test::Declared<game::AttackTouchPad>(
            "TavixGame.AttackTouchPad",
            {{"inputEnabled", "true"}, {"knob", "null"}, {"padBase", "null"}, {"restX", "0"}, {"restY", "0"},
             {"grabOffsetY", "0"}, {"trackedFinger", "-1"}, {"tracking", "false"}, {"dragging", "false"},
             {"holdDelay", "0.1"}, {"holdTimer", "0"}, {"swipeThreshold", "20"}, {"holdFired", "false"},
             {"playerAttack", "null"}, {"hitRect", "(0, 0, 0, 0)"}}),
    };
    for (const fight_test::DeclaredClass& zone : zones)
        fight_test::ExpectDeclared(zone, ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

} // namespace
