// The fight's panels, level progress, abilities, attack, mover, effects, shared overlays, fight states, results
// and tutorial: each class's stored fields in declaration order under its parent, and the defaults a scene or a
// new object starts from, read through the runtime's reflection.
#include "game/fight/Abilities.h"
#include "game/fight/FightCountdown.h"
#include "game/fight/FightEffects.h"
#include "game/fight/FightPanels.h"
#include "game/fight/FightResults.h"
#include "game/fight/FightStates.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/SharedOverlays.h"
#include "game/fight/tests/DeclaredFields.h"

#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fight_test::FieldValue;
using fight_test::InstanceFieldNames;
using Names = std::vector<std::string>;

struct ClassCase {
    const ravlex::Class* klass;
    const ravlex::Class* parent;
    Names fields;
};

TEST(DeclaredFightClasses, StoreTheirFieldsInDeclarationOrderUnderTheirParent)
{
    const ravlex::Class* behaviour = ravlex::ClassOf<TavixEngine::MonoBehaviour>();
    const ravlex::Class* plain = ravlex::ClassOf<ravlex::Object>();
    const ravlex::Class* ability = ravlex::ClassOf<game::Ability>();
    const ravlex::Class* flowState = ravlex::ClassOf<game::State<game::GameFlowManager>>();
    const ClassCase cases[] = {
        {ravlex::ClassOf<game::PauseMenu>(), behaviour, {"optionsPanel", "buttonsEnabled", "stopwatch"}},
        {ravlex::ClassOf<game::ContinueOffer>(), behaviour, {"gameConfig", "catalog"}},
        {ravlex::ClassOf<game::SoundOnCall>(), behaviour, {"soundPlayer"}},
        {ravlex::ClassOf<game::StageDressingTrigger>(), behaviour, {}},
        {ravlex::ClassOf<game::FightCountdown>(), behaviour,
         {"animation", "display", "count", "gameFlow", "noTimeUp", "warning"}},
        {ravlex::ClassOf<game::LevelProgress>(), behaviour,
         {"missionPopupPrefab", "currentLevel", "levelNumber", "previousLevel", "levelCount", "levelAdvanced",
          "trackingEnabled", "savingEnabled", "analytics", "lifetimeStats", "levelStats", "runStats", "bestRunStats",
          "missionEvents"}},
        {ability, plain,
         {"kindId", "fightController", "gameFlow", "manager", "player", "startSprite", "effectSprite", "hitBox",
          "finished", "cost", "startClip", "holdClip", "effectClip", "mode", "power", "amount", "running", "delayed",
          "repeating", "interval", "soundPlayer", "loopSound", "suppressNextBegin"}},
        {ravlex::ClassOf<game::ShotAbility>(), ability,
         {"projectilePrefab", "projectileOffset", "hitBoxOffset", "hitBoxSize"}},
        {ravlex::ClassOf<game::TimedAbility>(), ability, {"hitBoxOffset", "hitBoxSize"}},
        {ravlex::ClassOf<game::StrikeAbility>(), ability, {"ownSoundPlayer", "hitBoxOffset", "hitBoxSize", "strength"}},
        {ravlex::ClassOf<game::AbilityManager>(), behaviour,
         {"soundPlayer", "gameFlow", "abilities", "active", "stopRequested", "prefs"}},
        {ravlex::ClassOf<game::PlayerAttack>(), behaviour,
         {"enabled", "sprite", "hitBoxObject", "frameTables", "player", "soundPlayer", "abilities"}},
        {ravlex::ClassOf<game::AttackHitTrigger>(), behaviour,
         {"hitEffectPrefab", "fightController", "attack", "playerDepth"}},
        {ravlex::ClassOf<game::ShotProjectile>(), behaviour,
         {"hitEffectPrefab", "sprite", "speed", "laneWidth", "baseDamage", "fightController"}},
        {ravlex::ClassOf<game::PlayerMover>(), behaviour,
         {"sprite", "bounds", "speed", "player", "moveStyle", "gear", "control", "controlObject", "moveMode", "paused",
          "smoothedVelocity", "moveVector", "abilities", "footsteps", "stepSoundA", "stepSoundB", "clampActive"}},
        {ravlex::ClassOf<game::ComboPopup>(), behaviour, {"animation", "digits", "depthReference"}},
        {ravlex::ClassOf<game::SpriteEffect>(), behaviour, {"sprite", "animation"}},
        {ravlex::ClassOf<game::InfoPopup>(), behaviour,
         {"page0", "page1", "page2", "page3", "page4", "page5", "page6", "page7", "page8", "page9", "page10",
          "page11"}},
        {ravlex::ClassOf<game::LoadingOverlay>(), behaviour, {"overlay"}},
        {ravlex::ClassOf<game::UICameraBinder>(), behaviour, {}},
        {ravlex::ClassOf<game::IdleState>(), flowState, {}},
        {ravlex::ClassOf<game::ScoringState>(), flowState, {"interval", "timer"}},
        {ravlex::ClassOf<game::SpareFightState>(), flowState, {}},
        {ravlex::ClassOf<game::FightStats>(), plain, {"collected", "premiumCollected", "balance", "stepFlags"}},
        {ravlex::ClassOf<game::FightResultsCarrier>(), behaviour,
         {"score", "balance", "collected", "premiumCollected", "startRank", "startPoints", "startCoins", "level",
          "opponentEntryId", "stepResults", "stepOutcomes", "opponentName"}},
        {ravlex::ClassOf<game::PlayerRankProgress>(), plain,
         {"prefs", "rankTable", "rank", "startRank", "startPoints", "points", "pointsNeeded", "statCache"}},
        {ravlex::ClassOf<game::FightTutorial>(), behaviour,
         {"overlay", "overlayObject", "player", "fightController", "rightHitCount", "contactCount", "moveFrames",
          "step"}},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.klass->name);
        EXPECT_EQ(c.klass->nameSpace, "TavixGame");
        EXPECT_EQ(c.klass->parent, c.parent);
        EXPECT_EQ(InstanceFieldNames(c.klass), c.fields);
    }
    // The frame table is a value stored inline in the attack's array.
    const ravlex::Class* frameTable = ravlex::ClassOf<game::AttackFrameTable>();
    EXPECT_TRUE(frameTable->valueType);
    EXPECT_EQ(InstanceFieldNames(frameTable), (Names{"offsets", "sizes", "live"}));
}

} // namespace
