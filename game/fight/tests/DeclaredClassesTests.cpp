// The fight's panels, level progress, pickups and their drop placer, abilities, attack, mover, effects, shared
// overlays, fight states, results and tutorial: each class's stored fields in declaration order under its parent,
// and the defaults a scene or a new object starts from, read through the runtime's reflection.
#include "game/fight/Abilities.h"
#include "game/fight/DropPlacer.h"
#include "game/fight/WeightedChooser.h"
#include "game/fight/FightCountdown.h"
#include "game/fight/FightEffects.h"
#include "game/fight/FightPanels.h"
#include "game/fight/FightResults.h"
#include "game/fight/FightStates.h"
#include "game/fight/FightTutorial.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/PickupItem.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PlayerMover.h"
#include "game/fight/SharedOverlays.h"
#include "game/fight/tests/DeclaredFields.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Stopwatch.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fight_test::FieldValue;
using fight_test::InstanceFieldNames;
using fight_test::NewBehaviour;
using Names = std::vector<std::string>;

// Pins how the fight's classes are registered with the ravlex runtime and what a newly made object
// holds. A ClassCase row pairs a class with its expected parent and its own field names, and the
// first test checks those rows through InstanceFieldNames. The later tests make objects with
// NewBehaviour or ravlex::New and read them by name through FieldValue, which climbs to parent
// classes and fails the test on an unknown name or another type. The fight states' test goes
// further: it checks the static slots that hold the shared instances and drives a state machine
// into and out of scoring.
struct ClassCase {
    const ravlex::Class* klass;
    const ravlex::Class* parent;
    Names fields;
};

// Inherited fields are not repeated in a row, because InstanceFieldNames looks at the class's own
// list: ShotAbility names four fields although an instance also carries those of Ability. A field
// added to one of these classes has to be added to its row at the same position.
TEST(DeclaredFightClasses, StoreTheirFieldsInDeclarationOrderUnderTheirParent)
{
    const ravlex::Class* behaviour = ravlex::ClassOf<TavixEngine::MonoBehaviour>();
    const ravlex::Class* plain = ravlex::ClassOf<ravlex::Object>();
    const ravlex::Class* ability = ravlex::ClassOf<game::Ability>();
    // The parent of the states is the State template closed over GameFlowManager, which the
    // runtime knows as a class of its own; a state built for another owner type would have a
    // different parent.
    const ravlex::Class* flowState = ravlex::ClassOf<game::State<game::GameFlowManager>>();
    // An empty list is a claim too: the class declares no instance field. IdleState's row is empty
    // although the class has a static field, since statics are skipped while the names are
    // gathered.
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
          "missionEvents",
          // After the declared ones: the two faults logged once.
          "missionsRefusalLogged", "unknownKindLogged"}},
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
        {ravlex::ClassOf<game::DropPlacer>(), behaviour,
         {"chooser", "weight0", "weight1", "weight2", "weight3", "weight4", "weight5", "weight6"}},
        {ravlex::ClassOf<game::PickupItem>(), behaviour,
         {"kind", "body", "labelObject", "shadowObject", "sprite", "label", "shadow", "bodyAnimation", "spawnTime",
          "groundY", "landed", "gameFlow", "player", "lifetime", "collectEffectPrefab", "soundPlayer", "fixedGround",
          "presetGroundY", "hitsLeft", "boss", "setPiecePhase", "levelProgress", "spawnArea", "collected"}},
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
        // The trace adds the class name to a failure, which would otherwise point at the same few
        // lines for each row.
        SCOPED_TRACE(c.klass->name);
        // The registered namespace differs from the C++ one: the classes live in game but are
        // known to the runtime under TavixGame.
        EXPECT_EQ(c.klass->nameSpace, "TavixGame");
        // Compared as pointers, so this relies on ClassOf handing out the same Class object for a
        // type each time.
        EXPECT_EQ(c.klass->parent, c.parent);
        // Comparing whole vectors checks count and order as well as spelling: ScoringState with
        // "timer" before "interval" would fail though both names are there.
        EXPECT_EQ(InstanceFieldNames(c.klass), c.fields);
    }
    // The frame table is a value stored inline in the attack's array.
    const ravlex::Class* frameTable = ravlex::ClassOf<game::AttackFrameTable>();
    // The flag decides how the array lays its elements out: values lie side by side, so the
    // element size follows from the three fields named next.
    EXPECT_TRUE(frameTable->valueType);
    EXPECT_EQ(InstanceFieldNames(frameTable), (Names{"offsets", "sizes", "live"}));
}

} // namespace

namespace {

// The weights add up to one: 0.4 for the first and six times 0.1 for the rest. Changing one means
// rebalancing the others if that sum is to hold.
TEST(DeclaredFightClasses, ADropPlacerStartsFromItsSevenCategoryWeights)
{
    auto* placer = NewBehaviour<game::DropPlacer>();
    const struct {
        const char* field;
        float weight;
    } weights[] = {{"weight0", 0.4f}, {"weight1", 0.1f}, {"weight2", 0.1f}, {"weight3", 0.1f},
                   {"weight4", 0.1f}, {"weight5", 0.1f}, {"weight6", 0.1f}};
    // A misspelt or renamed field does not pass unnoticed: FieldValue reports the missing name and
    // answers 0, which then differs from the weight as well.
    for (const auto& w : weights)
        EXPECT_FLOAT_EQ(FieldValue<float>(placer, w.field), w.weight) << w.field;
    EXPECT_EQ(FieldValue<game::WeightedChooser*>(placer, "chooser"), nullptr) << "built by Place";
}

// The two classes differ in what has to happen before use: the menu starts with its buttons
// enabled but without a stopwatch, the countdown with a count of 0 that still has to be set.
TEST(DeclaredFightClasses, ThePanelsAndTheCountdownStartFromTheirDefaults)
{
    auto* menu = NewBehaviour<game::PauseMenu>();
    EXPECT_TRUE(FieldValue<bool>(menu, "buttonsEnabled"));
    EXPECT_EQ(FieldValue<ravlex::Stopwatch*>(menu, "stopwatch"), nullptr) << "made for each showing";
    auto* countdown = NewBehaviour<game::FightCountdown>();
    EXPECT_EQ(FieldValue<int32_t>(countdown, "count"), 0);
    // With noTimeUp false, a count of 0 is the case for which CountdownAfterTick answers TimeUp,
    // so the flag has to be set for a fight that should go on past zero.
    EXPECT_FALSE(FieldValue<bool>(countdown, "noTimeUp"));
}

} // namespace

namespace {

// Exact equality is enough here, since the expected parts are small whole numbers that a float
// holds without rounding. A NaN part fails, as it equals nothing.
void ExpectVector(TavixEngine::Vector3 actual, float x, float y, float z)
{
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
    EXPECT_EQ(actual.z, z);
}

// The overload is picked by the vector's type, which must also be the stored type: reading
// hitBoxSize as a Vector3 would already fail inside FieldValue.
void ExpectVector(TavixEngine::Vector2 actual, float x, float y)
{
    EXPECT_EQ(actual.x, x);
    EXPECT_EQ(actual.y, y);
}

// Separates what the constructor sets up from what waits for the load: the event list exists at
// once, while the tallies and the level's missions are null until then.
TEST(DeclaredFightClasses, LevelProgressTracksAndKeepsAnEmptyEventListUntilItsFirstLoad)
{
    auto* progress = NewBehaviour<game::LevelProgress>();
    EXPECT_TRUE(FieldValue<bool>(progress, "trackingEnabled"));
    EXPECT_FALSE(FieldValue<bool>(progress, "savingEnabled")) << "the first load turns saving on";
    EXPECT_EQ(FieldValue<int32_t>(progress, "levelNumber"), 0);
    // The element type is part of the type asked for, so a list of something else would be
    // reported as a mismatch instead of being read wrongly.
    auto* events = FieldValue<ravlex::List<game::MissionEvent>*>(progress, "missionEvents");
    // An assertion that stops the test, because the next line calls through the pointer.
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->Count(), 0);
    // The four tallies are made by the load, with every kind at 0.
    for (const char* tally : {"lifetimeStats", "levelStats", "runStats", "bestRunStats"})
        EXPECT_EQ(FieldValue<game::StatTally*>(progress, tally), nullptr) << tally;
    // The record is stored inline and FieldValue returns it by value, so this is a copy; the level
    // inside progress cannot be changed through it.
    const game::LevelRecord level = FieldValue<game::LevelRecord>(progress, "currentLevel");
    EXPECT_EQ(level.levelNumber, 0);
    EXPECT_EQ(level.missions, nullptr);
}

// Cost, mode, clips and the finished flag are declared by Ability and found by climbing from the
// concrete class. The hit box fields are declared by each kind separately, which is what lets each
// have defaults of its own.
TEST(DeclaredFightClasses, EachAbilityKindPlacesItsOwnHitBoxAndCostsOneUnit)
{
    // The order matters below: index 0 is the shot, 1 the timed kind, 2 the strike. They are plain
    // objects, not behaviours, so ravlex::New suffices without the constructor stub that
    // NewBehaviour registers.
    game::Ability* kinds[] = {ravlex::New<game::ShotAbility>(), ravlex::New<game::TimedAbility>(),
                              ravlex::New<game::StrikeAbility>()};
    for (game::Ability* kind : kinds) {
        SCOPED_TRACE(kind->runtimeClass->name);
        EXPECT_EQ(FieldValue<int32_t>(kind, "cost"), 1);
        EXPECT_EQ(FieldValue<int32_t>(kind, "mode"), 0);
        for (const char* clip : {"startClip", "holdClip", "effectClip"}) {
            ravlex::String* text = FieldValue<ravlex::String*>(kind, clip);
            // Null and empty are different starts: Length can be asked of an empty text, but not
            // of a null pointer.
            ASSERT_NE(text, nullptr) << clip << " is the empty text, not none";
            EXPECT_EQ(text->Length(), 0) << clip;
        }
        EXPECT_FALSE(FieldValue<bool>(kind, "finished"));
        EXPECT_EQ(FieldValue<TavixEngine::AudioSource*>(kind, "loopSound"), nullptr);
    }
    ExpectVector(FieldValue<TavixEngine::Vector3>(kinds[0], "projectileOffset"), 65, -5, 0);
    ExpectVector(FieldValue<TavixEngine::Vector3>(kinds[0], "hitBoxOffset"), 20, 0, 0);
    ExpectVector(FieldValue<TavixEngine::Vector2>(kinds[0], "hitBoxSize"), 25, 25);
    // The timed kind and the strike share the offset (0, 25, 0) and differ in size: 60 by 120 is
    // taller than wide, 150 by 100 wider than tall.
    ExpectVector(FieldValue<TavixEngine::Vector3>(kinds[1], "hitBoxOffset"), 0, 25, 0);
    ExpectVector(FieldValue<TavixEngine::Vector2>(kinds[1], "hitBoxSize"), 60, 120);
    ExpectVector(FieldValue<TavixEngine::Vector3>(kinds[2], "hitBoxOffset"), 0, 25, 0);
    ExpectVector(FieldValue<TavixEngine::Vector2>(kinds[2], "hitBoxSize"), 150, 100);
    // Asked of the strike alone, because the other two kinds and their parents have no such field
    // and FieldValue would fail the test.
    EXPECT_EQ(FieldValue<float>(kinds[2], "strength"), 1.0f);

    auto* manager = NewBehaviour<game::AbilityManager>();
    auto* abilities = FieldValue<ravlex::List<game::Ability*>*>(manager, "abilities");
    // The list is there from the start, so code that walks it before the fight begins finds no
    // abilities instead of a null pointer.
    ASSERT_NE(abilities, nullptr) << "made by the constructor, filled when the fight starts";
    EXPECT_EQ(abilities->Count(), 0);
    EXPECT_EQ(FieldValue<game::Ability*>(manager, "active"), nullptr);
}

TEST(DeclaredFightClasses, TheAttackTheProjectileAndTheMoverStartAtTheirSpeeds)
{
    // The lookup starts at the object's own class, so this is the field PlayerAttack declares,
    // whatever a parent might call by the same name.
    EXPECT_TRUE(FieldValue<bool>(NewBehaviour<game::PlayerAttack>(), "enabled"));
    auto* projectile = NewBehaviour<game::ShotProjectile>();
    EXPECT_EQ(FieldValue<float>(projectile, "speed"), 300.0f);
    EXPECT_EQ(FieldValue<float>(projectile, "laneWidth"), 40.0f);
    EXPECT_EQ(FieldValue<float>(projectile, "baseDamage"), 15.0f);
    auto* mover = NewBehaviour<game::PlayerMover>();
    // The mover's speed has a value per axis, 230 and 150, whereas the projectile's is a single
    // float; the type given to FieldValue has to follow that difference.
    ExpectVector(FieldValue<TavixEngine::Vector2>(mover, "speed"), 230, 150);
    ExpectVector(FieldValue<TavixEngine::Vector2>(mover, "smoothedVelocity"), 0, 0);
    EXPECT_EQ(FieldValue<int32_t>(mover, "moveMode"), 0);
    EXPECT_FALSE(FieldValue<bool>(mover, "paused"));
    EXPECT_FALSE(FieldValue<bool>(mover, "clampActive")) << "the first step never clamps";
}

// Covers three things in turn: repeated calls give the same object, that object sits in its
// class's static slot, and the scoring timer is set on entering but left alone on leaving.
TEST(DeclaredFightClasses, TheFightStatesAreSharedAndScoringRearmsItsTimerOnEntering)
{
    EXPECT_EQ(game::IdleState::Instance(), game::IdleState::Instance());
    EXPECT_EQ(game::ScoringState::Instance(), game::ScoringState::Instance());
    EXPECT_EQ(game::SpareFightState::Instance(), game::SpareFightState::Instance());
    // Identity alone would also hold if one class handed out another's instance; comparing the
    // runtime class rules that out.
    EXPECT_EQ(game::IdleState::Instance()->runtimeClass, ravlex::ClassOf<game::IdleState>());
    EXPECT_EQ(game::ScoringState::Instance()->runtimeClass, ravlex::ClassOf<game::ScoringState>());
    EXPECT_EQ(game::SpareFightState::Instance()->runtimeClass, ravlex::ClassOf<game::SpareFightState>());
    // Each instance is held by its class's static field, where the collector finds it.
    const ravlex::Class* classes[] = {ravlex::ClassOf<game::IdleState>(), ravlex::ClassOf<game::ScoringState>(),
                                      ravlex::ClassOf<game::SpareFightState>()};
    // Taking the instances before the loop means each slot has been filled by the time it is read,
    // even where an instance is made on first request.
    const ravlex::Object* instances[] = {game::IdleState::Instance(), game::ScoringState::Instance(),
                                         game::SpareFightState::Instance()};
    for (int i = 0; i < 3; ++i) {
        // The count is checked after the inner loop so that a class without a static field fails
        // too; the comparison inside would simply not run for it.
        int statics = 0;
        for (const ravlex::Field* field : classes[i]->fields)
            if ((field->flags & ravlex::FieldAttributes::Static) != 0) {
                ++statics;
                // The static address points at the slot and not at the object, so it is read as a
                // pointer to a reference and dereferenced once.
                EXPECT_EQ(*static_cast<ravlex::Object* const*>(field->staticAddress), instances[i]);
            }
        EXPECT_EQ(statics, 1) << classes[i]->name;
    }

    // A separate object and not the shared instance, so that the interval and timer written below
    // do not leak into other tests that use ScoringState::Instance.
    auto* scoring = ravlex::New<game::ScoringState>();
    EXPECT_EQ(FieldValue<float>(scoring, "interval"), 0.3f);
    // The values are chosen to tell outcomes apart: 0.45 is not the default 0.3, so a timer set
    // from a constant would show, and 9 is neither, so a timer left untouched would show.
    scoring->interval = 0.45f;
    scoring->timer = 9.0f;
    // The spare state does nothing on leaving; the scoring state starts a full interval on entering.
    auto* machine = ravlex::New<game::StateMachine<game::GameFlowManager>>();
    // The owner is null, so what the two states do on the path driven here must not reach through
    // it.
    machine->Configure(nullptr, game::SpareFightState::Instance());
    // Runs while the spare state is current. No update follows the change to scoring, so the timer
    // read next is exactly what entering left: 9 replaced by 0.45.
    machine->Update();
    machine->ChangeState(scoring);
    EXPECT_EQ(scoring->timer, 0.45f);
    EXPECT_EQ(machine->previousState, game::SpareFightState::Instance());
    // A value other than the interval, so that a timer set again on leaving would read 0.45 and
    // not 0.2.
    scoring->timer = 0.2f;
    machine->ChangeState(game::SpareFightState::Instance());
    EXPECT_EQ(scoring->timer, 0.2f) << "leaving keeps the timer";
}

// The two records treat their lists differently: FightStats makes an empty stepFlags itself, while
// the carrier's stepResults stays null until one is handed over.
TEST(DeclaredFightClasses, TheResultsRecordsAndTheTutorialStartEmpty)
{
    auto* stats = ravlex::New<game::FightStats>();
    auto* flags = FieldValue<ravlex::List<int32_t>*>(stats, "stepFlags");
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->Count(), 0);
    EXPECT_EQ(FieldValue<int32_t>(stats, "balance"), 0);
    auto* carrier = NewBehaviour<game::FightResultsCarrier>();
    // The score is 64 bits wide while the balance in FightStats is 32; asking for the wrong width
    // fails the test even though both hold 0.
    EXPECT_EQ(FieldValue<int64_t>(carrier, "score"), 0);
    EXPECT_EQ(FieldValue<game::LevelRecord>(carrier, "level").missions, nullptr);
    EXPECT_EQ(FieldValue<ravlex::List<int32_t>*>(carrier, "stepResults"), nullptr) << "the fight's end hands its own";
    auto* tutorial = NewBehaviour<game::FightTutorial>();
    // Reading the counters as int32_t also pins their type, since FieldValue refuses a field
    // stored as anything else.
    for (const char* counter : {"rightHitCount", "contactCount", "moveFrames", "step"})
        EXPECT_EQ(FieldValue<int32_t>(tutorial, counter), 0) << counter;
}

} // namespace
