// ContactZones: the four contact components' stored fields in declaration order with the values a new one holds:
// the strike zone's catch width 36, the hit receiver's widths 25, 40 and 50, the miss zone's counter 20, and the
// extra object's widths 22 and 22, landing height 60 and gravity 100.8.
#include "game/fight/ContactZones.h"
#include "game/fight/tests/FieldDefaults.h"

#include "kits/ravlex/Metadata.h"

#include <gtest/gtest.h>

namespace {

TEST(ContactZones, EachZoneStoresItsFieldsInOrderWithTheirDefaults)
{
    const fight_test::DeclaredClass zones[] = {
        fight_test::Declared<game::PlayerStrikeZone>(
            "TavixGame.PlayerStrikeZone",
            {{"player", "null"}, {"gameFlow", "null"}, {"boss", "null"}, {"catchWidth", "36"},
             {"effectPrefab", "null"}, {"prefs", "null"}, {"analytics", "null"}}),
        fight_test::Declared<game::PlayerHitReceiver>(
            "TavixGame.PlayerHitReceiver",
            {{"player", "null"}, {"widthNormal", "25"}, {"widthStrike", "40"}, {"widthWide", "50"},
             {"firstStrikeSeen", "false"}, {"effectPrefab", "null"}, {"boss", "null"}, {"soundPlayer", "null"},
             {"analytics", "null"}}),
        fight_test::Declared<game::MissZone>(
            "TavixGame.MissZone", {{"animation", "null"}, {"label", "null"}, {"counter", "20"}, {"boss", "null"}}),
        fight_test::Declared<game::ExtraObject>(
            "TavixGame.ExtraObject",
            {{"boss", "null"}, {"bossDepth", "null"}, {"widthAbove", "22"}, {"widthBelow", "22"},
             {"restSprite", "null"}, {"landSprite", "null"}, {"fallSprite", "null"}, {"landed", "false"},
             {"landingY", "60"}, {"gravity", "100.8"}, {"fallTime", "0"}}),
    };
    for (const fight_test::DeclaredClass& zone : zones)
        fight_test::ExpectDeclared(zone, ravlex::ClassOf<TavixEngine::MonoBehaviour>());
}

} // namespace
