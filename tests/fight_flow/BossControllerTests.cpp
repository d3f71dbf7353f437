// The boss's fight controller on a fight scene with the boss's own objects: its start (the machine, the references,
// the phase script's first phase and its energy), the damage through the four stages with the puffs, the tint and
// its exclusions, the freeze with its blinking, the pause of every clip, the stun and the knock-down.
#include "tests/fight_flow/GameFlowSceneFixture.h"

#include "game/fight/FightClockLabel.h"
#include "game/fight/SetPieceStates.h"

#include "game/fight/BossHitReceiver.h"
#include "game/fight/FightEffects.h"
#include "game/fight/FightTutorial.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/FightTracker.h"
#include "scripting/script/Random.h"
#include "game/fight/BossPhases.h"
#include "game/fight/BossStates.h"
#include "game/fight/PlayerMarkers.h"
#include "game/fight/StageDressingSelector.h"
#include "game/services/DepthSortItem.h"
#include "game/services/ObjectPool.h"
#include "game/sprites/sp2dAnimatedSprite.h"

#include "scripting/script/Collision.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "tests/support/LogCapture.h"
#include "tests/tween/ScriptRaised.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using game::FightController;

// Five patterns (the fewest mode 0 plays); the first step a set piece, so the boss starts with its 100 energy.
const char* const kControllerScript = R"(<script start="0">
  <p id="0"><s phase="set_piece"/><s phase="wave"/><s phase="attack"/></p>
  <p id="1"><s phase="pursuit"/></p>
  <p id="2"><s phase="wave"/></p>
  <p id="3"><s phase="attack"/></p>
  <p id="4"><s phase="pursuit"/></p>
</script>)";

constexpr float kSecondBodyX = 413.0f;
const TavixEngine::Vector3 kBossAt{300, 170, 0};

bool SameColour(TavixEngine::Color a, TavixEngine::Color b)
{
    return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f &&
           std::fabs(a.a - b.a) < 1e-5f;
}

std::string ColourText(TavixEngine::Color c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

const TavixEngine::Color kWhite{1, 1, 1, 1};
const TavixEngine::Color kFrost{0.54f, 0.78f, 1.0f, 1};
const TavixEngine::Color kHurt{1, 0.5f, 0.5f, 1};

class BossControllerTest : public GameFlowSceneTest
{
protected:
    void TearDown() override
    {
        game::ObjectPool::ClearPools();
        GameFlowSceneTest::TearDown();
    }

    // The fight scene with the boss's own objects, then the controller woken and one frame run: its start and its
    // first update.
    void StartBoss()
    {
        const std::string folder = std::string(names::kConfigFolder) + "/";
        ListText(folder + names::kPhaseScriptDoc, kControllerScript);
        // The first step's set piece lasts the whole test and places no piece.
        ListText(folder + names::kSetPieceScriptDoc,
                 "<s><level id=\"0\" duration=\"600\"><piece name=\"None\"/>"
                 "<w a=\"1\" b=\"0\" c=\"0\" d=\"0\" e=\"0\" f=\"0\" g=\"0\"/></level></s>");
        StartedScene({});
        bossObject = ObjectOf(boss);
        TransformOf(bossObject)->SetPosition(kBossAt);
        TavixEngine::GameObject* touch = ObjectOf(hud);
        bossBar = ObjectOf(AddSliced(names::kBossBarName, touch));
        AddAnimation(bossBar, {MakeClip("Blink", 0.5f)});
        hud->bossBar = bossBar;
        mover = Root(names::kBossMoverObjectName);
        TavixEngine::GameObject* second = Root(names::kSecondBodyObjectName);
        TransformOf(second)->SetPosition({kSecondBodyX, 170, 1});
        secondAnimation = AddAnimation(second, {MakeClip(names::kAnimSecondRun, 1.1f)});
        for (const char* name : {names::kBossAreaObjectName, names::kBlockObjectName})
            AddComponent(static_cast<::GameObject*>(Root(name)->m_CachedPtr), ClassIDs::BoxCollider);
        for (const char* name : {names::kFlashAObjectName, names::kFlashBObjectName}) {
            TavixEngine::GameObject* flash = Root(name, false);
            AddComponent(static_cast<::GameObject*>(flash->m_CachedPtr), ClassIDs::MeshFilter);
            AddComponent(static_cast<::GameObject*>(flash->m_CachedPtr), ClassIDs::MeshRenderer);
            AddScriptOf<game::sp2dAnimatedSprite>(flash)->sourceCollection = NewCollection({Quad({.name = "flash"})});
            flash->SetActive(true);
        }
        AddScriptOf<game::PlayerHitArea>(ObjectOf(fighter));
        follower = AddScriptOf<game::VerticalFollower>(bossObject);
        // Not registered with a sorter here: only its key is read.
        depth = Asleep<game::DepthSortItem>(bossObject);
        receiver = Asleep<game::BossHitReceiver>(bossObject);
        for (const auto& list : {std::vector<const char*>(std::begin(names::kDamage1ObjectNames),
                                                          std::end(names::kDamage1ObjectNames)),
                                 std::vector<const char*>(std::begin(names::kDamage2ObjectNames),
                                                          std::end(names::kDamage2ObjectNames)),
                                 std::vector<const char*>(std::begin(names::kDamage3ObjectNames),
                                                          std::end(names::kDamage3ObjectNames)),
                                 std::vector<const char*>(std::begin(names::kDamage4ObjectNames),
                                                          std::end(names::kDamage4ObjectNames))}) {
            stageObjects.emplace_back();
            for (const char* name : list)
                stageObjects.back().push_back(WithRenderer(ScriptObject(name, bossObject)));
        }
        for (const char* name : names::kStunEffectObjectNames)
            stunEffects.push_back(WithRenderer(ScriptObject(name, bossObject)));
        // Sprites below the boss: its body and another part tinted, the eyes, a frost overlay and a unit's part
        // left alone, and an inactive one.
        game::sp2dSpriteCollectionData* collection = NewCollection({Quad({.name = "part"})});
        for (const char* name : {"BossBody", names::kExcludedTintName, names::kFrostOverlayName3,
                                 names::kWalkerSpriteChildName, "BossArm", "Sleeping"}) {
            game::sp2dSprite* sprite = NewSprite(collection, 0, name);
            TransformOf(ObjectOf(sprite))->SetParent(TransformOf(bossObject), true);
            sprites.push_back(sprite);
        }
        ObjectOf(sprites.back())->SetActive(false);
        // The script's first phase, the set piece, copies the marker prefab at its start; its end plays the
        // marker's closing clip and finds the pieces' objects by their tag.
        boss->markerPrefab = ScriptObject("Marker", nullptr, false);
        roots.push_back(boss->markerPrefab);
        AddScriptOf<game::FightClockLabel>(boss->markerPrefab)->animation =
            AddAnimation(boss->markerPrefab, {MakeClip(names::kClockClipB, 0.5f)});
        RegisterTag(kFirstUserTag + 6, names::kSetPieceTag);
        boss->set_enabled(true);
        RunFrame();
    }
    game::sp2dSprite* SpriteNamed(const char* name)
    {
        for (game::sp2dSprite* sprite : sprites)
            if (U8(ObjectOf(sprite)->get_name()) == name)
                return sprite;
        return nullptr;
    }
    float BossBarWidth()
    {
        return game::AsClass<game::sp2dSlicedSprite>(bossBar->GetComponent(game::TypeOf<game::sp2dSlicedSprite>()))
            ->get_PanelSize()
            .x;
    }
    int32_t ShownStageObjects(int32_t stage)
    {
        int32_t shown = 0;
        for (TavixEngine::GameObject* object : stageObjects[stage])
            shown += RendererOf(object)->get_enabled() ? 1 : 0;
        return shown;
    }
    bool Invoking(const char* method) { return boss->IsInvoking(S(method)); }
    TavixEngine::Animation* BossAnimation() { return boss->GetBossAnimation(); }
    bool Playing(const char* clip) { return BossAnimation()->IsPlaying(S(clip)); }
    // A puff prefab of no pool: each spawn is a new copy.
    TavixEngine::GameObject* PuffPrefab(const char* name)
    {
        TavixEngine::GameObject* prefab = ScriptObject(name, nullptr, false);
        roots.push_back(prefab);
        return prefab;
    }
    int32_t MoverChildren() { return TransformOf(mover)->get_childCount(); }

    TavixEngine::GameObject* bossObject = nullptr;
    TavixEngine::GameObject* bossBar = nullptr;
    TavixEngine::GameObject* mover = nullptr;
    TavixEngine::Animation* secondAnimation = nullptr;
    game::VerticalFollower* follower = nullptr;
    game::DepthSortItem* depth = nullptr;
    game::BossHitReceiver* receiver = nullptr;
    std::vector<std::vector<TavixEngine::GameObject*>> stageObjects;
    std::vector<TavixEngine::GameObject*> stunEffects;
    std::vector<game::sp2dSprite*> sprites;
};

TEST_F(BossControllerTest, TheStartMakesTheMachineFindsTheSceneAndStartsTheScriptsFirstPhase)
{
    LogCapture log;
    StartBoss();
    EXPECT_FALSE(log.Contains("FightController.Start")) << log.All();
    EXPECT_FALSE(log.Contains("FightController.Update")) << log.All();
    EXPECT_FALSE(log.Contains(names::kMsgPhaseScriptRefused)) << log.All();
    ASSERT_NE(boss->GetStateMachine(), nullptr);
    // The first step's set piece runs its countdown.
    EXPECT_EQ(boss->GetCurrentState(), game::SetPieceCountdownState::Instance());
    EXPECT_EQ(boss->hudObject, ObjectOf(hud));
    EXPECT_EQ(boss->GetMoverObject(), mover);
    EXPECT_FLOAT_EQ(boss->secondBodyStartX, kSecondBodyX);
    EXPECT_EQ(boss->secondAnimation, secondAnimation);
    EXPECT_TRUE(Playing(names::kAnimIdle));
    EXPECT_FLOAT_EQ(BossAnimation()->get_Item(S(names::kAnimIdle))->get_speed(), 1.2f);
    EXPECT_NE(boss->moveArea, nullptr);
    EXPECT_EQ(boss->GetComboChallenge(), combo);
    EXPECT_TRUE(SameColour(boss->GetGroupColour(), {0.28f, 0.37f, 0.98f, 1}));
    // The script's first step: the set piece, whose energy is the boss's.
    EXPECT_EQ(boss->GetSequencer()->GetPatternCount(), 5);
    EXPECT_EQ(boss->GetSequencer()->GetCurrentPhase(), boss->GetSetPiecePhase());
    EXPECT_FLOAT_EQ(boss->GetEnergy(), 100.0f);
    EXPECT_FLOAT_EQ(boss->maxEnergy, 100.0f);
    EXPECT_FALSE(follower->get_enabled());
    EXPECT_NE(boss->blockCollider, nullptr);
    EXPECT_NE(boss->playerHitArea, nullptr);
    EXPECT_FLOAT_EQ(boss->attackClipLength, 0.8f);
    ASSERT_NE(boss->flashA, nullptr);
    EXPECT_NE(boss->flashA->onCompleted, nullptr);
    EXPECT_NE(boss->flashB, boss->flashA);
    EXPECT_EQ(boss->soundPlayer, game::GameServices::Instance()->GetSoundPlayer());
    EXPECT_EQ(boss->damageStages->Count(), 4);
    EXPECT_FLOAT_EQ(boss->remarkTimer, 10.0f);
    std::vector<std::string> remarks;
    for (int32_t i = 0; i < boss->remarks->Count(); ++i)
        remarks.push_back(U8(boss->remarks->get_Item(i)));
    EXPECT_EQ(remarks, (std::vector<std::string>{names::kRemarkA, names::kRemarkB, names::kRemarkC}));
    // Its update keys the boss's depth.
    EXPECT_FLOAT_EQ(depth->keyValue, 80.0f);
    receiver->reactionSpawner = pickups;
    EXPECT_EQ(boss->GetReactionSpawner(), pickups);
}

TEST_F(BossControllerTest, AMissingSceneObjectStopsTheStartWithTheNullReference)
{
    for (const char* missing : {names::kBossAreaObjectName, names::kSecondBodyObjectName, names::kBlockObjectName}) {
        SCOPED_TRACE(missing);
        Services({});
        Scene();
        boss->set_enabled(false);
        TavixEngine::GameObject* object = Find(missing);
        if (TavixEngine::Alive(object))
            DestroyObjectWithChecks(static_cast<::GameObject*>(object->m_CachedPtr), false);
        // Without its objects the start cannot go far: the machine is made, the rest raises.
        boss->set_enabled(true);
        LogCapture log;
        RunFrame();
        EXPECT_EQ(log.Count("FightController.Start"), 1) << log.All();
        EXPECT_NE(boss->GetStateMachine(), nullptr);
        EXPECT_EQ(boss->remarks->Count(), 0) << "the start stopped before its last step";
        TearDownScene();
    }
}

TEST_F(BossControllerTest, DamageReachesTheStagesItFallsThroughAndNeverGoesBelowZero)
{
    StartBoss();
    boss->SetEnergy(100);
    const float fullWidth = BossBarWidth();
    ASSERT_GT(fullWidth, 0.0f);
    boss->puffPrefab = PuffPrefab("Puff");
    struct HitCase {
        float before;  // energy before the hit, of 100
        float amount;
        bool wave;     // during the wave phase
        float after;
        std::vector<int32_t> shown;  // objects shown per stage
        float period;                // of the puffs, 0 for none
        bool depleted;
    };
    const HitCase cases[] = {
        {100, 95, false, 5, {4, 4, 4, 6}, 0.1f, false},
        {100, 30, false, 70, {4, 0, 0, 0}, 0.5f, false},
        {80, 35, false, 45, {4, 4, 0, 0}, 0.4f, false},
        {100, 250, false, 0, {4, 4, 4, 6}, 0.1f, true},
        {100, 100, false, 0, {4, 4, 4, 6}, 0.1f, true},
        {0, 10, false, 0, {0, 0, 0, 0}, 0, false},
        {60, 40, true, 60, {0, 0, 0, 0}, 0, false},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " - " + std::to_string(c.amount) + (c.wave ? " in the wave" : ""));
        boss->SetEnergy(100);
        boss->ResetDamageStages();
        boss->energy = c.before;
        boss->energyDepleted = false;
        boss->remarkTimer = 3.5f;
        boss->GetSequencer()->currentPhase = c.wave ? static_cast<game::BossPhase*>(boss->GetWavePhase())
                                                    : boss->GetSetPiecePhase();
        boss->TakeDamage(c.amount);
        EXPECT_FLOAT_EQ(boss->GetEnergy(), c.after);
        EXPECT_FLOAT_EQ(boss->remarkTimer, 10.0f);
        for (int32_t stage = 0; stage < 4; ++stage)
            EXPECT_EQ(ShownStageObjects(stage), c.shown[stage]) << "stage " << stage + 1;
        EXPECT_EQ(Invoking(names::kEmitPuffMethodName), c.period > 0);
        EXPECT_EQ(boss->IsEnergyDepleted(), c.depleted);
        // The bar shows the fraction left; a hit that changes nothing leaves it full.
        const float expectedWidth = c.before > 0 && !c.wave ? fullWidth * c.after / 100 : fullWidth;
        EXPECT_NEAR(BossBarWidth(), expectedWidth, 1e-3f);
    }
    boss->ResetDamageStages();
    for (int32_t stage = 0; stage < 4; ++stage)
        EXPECT_EQ(ShownStageObjects(stage), 0);
    EXPECT_FALSE(Invoking(names::kEmitPuffMethodName));
}

TEST_F(BossControllerTest, TheHitThatEmptiesTheEnergyAdvancesTheScriptOnce)
{
    StartBoss();
    game::BossPhaseSequencer* sequencer = boss->GetSequencer();
    hud->countdown->StartTicking();
    ASSERT_TRUE(hud->countdown->IsInvoking(S(names::kTickMethod)));
    boss->TakeDamage(60);
    EXPECT_TRUE(hud->countdown->IsInvoking(S(names::kTickMethod))) << "energy left: still ticking";
    boss->TakeDamage(40);
    ASSERT_TRUE(boss->IsEnergyDepleted());
    EXPECT_FALSE(hud->countdown->IsInvoking(S(names::kTickMethod)));
    EXPECT_TRUE(boss->AdvanceIfDepleted());
    EXPECT_EQ(sequencer->stepIndex, 1);
    EXPECT_EQ(sequencer->GetCurrentPhase(), boss->GetWavePhase());
    EXPECT_FALSE(boss->AdvanceIfDepleted());
    EXPECT_EQ(sequencer->stepIndex, 1);
}

TEST_F(BossControllerTest, TheDeepestStagesPuffsComeAtItsPeriodInsideTheirBoxUnderTheMover)
{
    StartBoss();
    boss->puffPrefab = PuffPrefab("Puff");
    const int32_t before = MoverChildren();
    const double hit = TavixEngine::Time::get_time();
    boss->TakeDamage(95);
    // A repeating call from 0 s is due from a second before it was made (the engine's rule), so it catches up over
    // the first frames; then one puff every 0.1 s: due at hit - 1 + 0.1 k up to now.
    RunFrames(30);
    const double elapsed = TavixEngine::Time::get_time() - hit;
    const int32_t puffs = static_cast<int32_t>(std::floor((elapsed + 1.0) / 0.1)) + 1;
    ASSERT_EQ(MoverChildren() - before, puffs) << "after " << elapsed << " s";
    // Only the fourth stage's puffs run: six frames later (0.1875 s) one or two more, never the others' periods.
    RunFrames(6);
    const double later = TavixEngine::Time::get_time() - hit;
    EXPECT_EQ(MoverChildren() - before, static_cast<int32_t>(std::floor((later + 1.0) / 0.1)) + 1);
    for (int32_t i = 0; i < puffs; ++i) {
        TavixEngine::Transform* puff = game::AsClass<TavixEngine::Transform>(TransformOf(mover)->GetChild(before + i));
        const TavixEngine::Vector3 at = puff->GetPosition();
        SCOPED_TRACE("puff " + std::to_string(i));
        EXPECT_GE(at.x, kBossAt.x - 60 + 250);
        EXPECT_LE(at.x, kBossAt.x + 60 + 250);
        EXPECT_GE(at.y, kBossAt.y - 60 + 150);
        EXPECT_LE(at.y, kBossAt.y + 60 + 150);
        EXPECT_FLOAT_EQ(at.z, -80.0f);
    }
}

TEST_F(BossControllerTest, APoolAtItsLimitGivesNoPuffAndNoFault)
{
    StartBoss();
    TavixEngine::GameObject* prefab = PuffPrefab("PoolPuff");
    AddScriptOf<game::PooledObject>(prefab);
    auto* pool = ravlex::New<game::PrefabPool>();
    pool->prefab = game::AsClass<game::PooledObject>(prefab->GetComponent(game::TypeOf<game::PooledObject>()));
    pool->preloadAmount = 0;
    pool->spawnMore = 0;
    TavixEngine::GameObject* holder = ScriptObject("pools", nullptr, false);
    roots.push_back(holder);
    auto* pools = AddScriptOf<game::ObjectPool>(holder);
    pools->pools = ArrayOfValues<game::PrefabPool*>({pool});
    holder->SetActive(true);
    boss->puffPrefab = prefab;
    const int32_t before = MoverChildren();
    EXPECT_EQ(RaisedBy([&] { boss->EmitPuff(); }), "nothing");
    EXPECT_EQ(MoverChildren(), before);
}

TEST_F(BossControllerTest, TheTintColoursOnlyActiveTintableSpritesAndAHurtFlashRestores)
{
    StartBoss();
    const TavixEngine::Color green{0.1f, 0.9f, 0.3f, 1};
    boss->SetTint(green);
    for (game::sp2dSprite* sprite : sprites) {
        const std::string name = U8(ObjectOf(sprite)->get_name());
        const bool tinted = name == "BossBody" || name == "BossArm";
        EXPECT_TRUE(SameColour(sprite->CurrentColor(), tinted ? green : kWhite))
            << name << ": " << ColourText(sprite->CurrentColor());
    }
    EXPECT_TRUE(SameColour(boss->currentTint, green));

    // The 22 names that keep their colours; others, even close ones, are tinted.
    std::vector<const char*> excluded = {
        names::kMarkerChildName,      names::kWalkerSpriteChildName, names::kTierBodyChildName,
        names::kWalkerShadowChildName, names::kDropSpriteChildName,  names::kDropExtraChildName,
        names::kDropShadowChildName,  names::kExcludedTintName,      names::kTierBadgeChildName};
    excluded.insert(excluded.end(), std::begin(names::kFrostOverlayNames), std::end(names::kFrostOverlayNames));
    ASSERT_EQ(excluded.size(), 22u);
    for (const char* name : excluded)
        EXPECT_FALSE(FightController::IsTintable(S(name))) << name;
    for (const char* name : {"BossBody", "", "bosseyes", "BossEyes ", "Frost"})
        EXPECT_TRUE(FightController::IsTintable(S(name))) << name;

    // A hurt flash, white again 0.2 s later; while frozen it goes back to the frost tint.
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "not frozen");
        boss->frozen = frozen;
        boss->FlashHurt();
        EXPECT_TRUE(SameColour(SpriteNamed("BossBody")->CurrentColor(), kHurt));
        RunFrames(6);  // 0.1875 s
        EXPECT_TRUE(SameColour(SpriteNamed("BossBody")->CurrentColor(), kHurt));
        RunFrames(2);  // 0.25 s
        EXPECT_TRUE(SameColour(SpriteNamed("BossBody")->CurrentColor(), frozen ? kFrost : kWhite))
            << ColourText(SpriteNamed("BossBody")->CurrentColor());
    }
    boss->frozen = false;
}

TEST_F(BossControllerTest, AFreezeTintsBlinksFromItsLastSecondAndAHalfAndThawsWhereTheClipWas)
{
    StartBoss();
    game::sp2dSprite* body = SpriteNamed("BossBody");
    game::sp2dSprite* frost = SpriteNamed(names::kFrostOverlayName3);
    ASSERT_TRUE(RendererOf(ObjectOf(frost))->get_enabled());
    TavixEngine::AnimationState* idle = BossAnimation()->get_Item(S(names::kAnimIdle));
    idle->set_normalizedTime(0.4f);
    const float timeBefore = idle->get_normalizedTime();
    const float speedBefore = idle->get_normalizedSpeed();
    ASSERT_NEAR(timeBefore, 0.4f, 1e-5f);
    boss->ChangeState(game::BossStunnedState::Instance());
    secondAnimation->PlayNamed(S(names::kAnimSecondRun));

    const double start = TavixEngine::Time::get_time();
    boss->Freeze(4.0f);
    EXPECT_TRUE(boss->frozen);
    EXPECT_TRUE(SameColour(body->CurrentColor(), kFrost));
    EXPECT_TRUE(Playing(names::kAnimFrozen));
    EXPECT_FALSE(secondAnimation->IsPlaying(S(names::kAnimSecondRun)));
    EXPECT_EQ(boss->GetCurrentState(), game::BossIdleState::Instance());
    EXPECT_EQ(boss->savedState, game::BossStunnedState::Instance());
    EXPECT_EQ(U8(boss->savedClipName), names::kAnimIdle);

    // A second freeze is lost.
    boss->Freeze(1.0f);
    EXPECT_EQ(boss->savedState, game::BossStunnedState::Instance());

    // From 2.5 s a blink every 0.1 s: the tint alternates, starting on white; white again at 4 s.
    int32_t checked = 0;
    float timeAtThaw = -1;
    for (int32_t frame = 1; frame <= 140; ++frame) {
        RunFrame();
        if (!boss->frozen && timeAtThaw < 0)
            timeAtThaw = idle->get_normalizedTime();
        const double t = TavixEngine::Time::get_time() - start;
        const double blinks = (t - 2.5) / 0.1;
        // Frames at a blink's own time are left out: which side they fall on is the timer's rounding.
        if (std::fabs(blinks - std::round(blinks)) < 1e-3 || std::fabs(t - 4.0) < 1e-3)
            continue;
        TavixEngine::Color expected = kFrost;
        if (t > 4.0)
            expected = kWhite;
        else if (t > 2.5)
            expected = (static_cast<int64_t>(std::floor(blinks)) + 1) % 2 == 1 ? kWhite : kFrost;
        EXPECT_TRUE(SameColour(body->CurrentColor(), expected))
            << "t " << t << ": " << ColourText(body->CurrentColor());
        ++checked;
    }
    EXPECT_GT(checked, 120);
    EXPECT_FALSE(boss->frozen);
    EXPECT_FALSE(Invoking(names::kBlinkFrozenTintMethodName));
    EXPECT_FALSE(RendererOf(ObjectOf(frost))->get_enabled()) << "the frost overlays hidden";
    EXPECT_EQ(boss->GetCurrentState(), game::BossStunnedState::Instance()) << "the saved state back";
    EXPECT_TRUE(Playing(names::kAnimIdle));
    EXPECT_FLOAT_EQ(idle->get_normalizedSpeed(), speedBefore);
    // The idle clip starts again where it was: at most the thaw's frame (1/32 s at speed 1.2 of 1.2 s) on.
    EXPECT_GE(timeAtThaw, timeBefore - 1e-5f);
    EXPECT_LE(timeAtThaw, timeBefore + 1.0f / 32 + 1e-5f);
}

TEST_F(BossControllerTest, AFreezeWhileNoClipPlaysSavesNoneAndThawsWithoutOne)
{
    StartBoss();
    TavixEngine::Animation* animation = BossAnimation();
    // An earlier freeze's clip, and a name the scene may hold for none: neither is the clip to come back to.
    for (ravlex::String* held : {S(names::kAnimIdle), S("")}) {
        animation->Stop();
        boss->savedClipName = held;
        boss->Freeze(1.0f);
        EXPECT_TRUE(boss->frozen);
        EXPECT_EQ(boss->savedClipName, nullptr);
        EXPECT_TRUE(Playing(names::kAnimFrozen));
        RunFrames(40);  // past 1 s
        EXPECT_FALSE(boss->frozen);
        EXPECT_FALSE(Playing(names::kAnimIdle)) << "no clip was playing, so none comes back";
    }
}

TEST_F(BossControllerTest, NoFreezeDuringThePhasesStartOrEndClip)
{
    StartBoss();
    for (const char* clip : {names::kAnimPhaseStart, names::kAnimPhaseEnd}) {
        SCOPED_TRACE(clip);
        BossAnimation()->PlayNamed(S(clip));
        boss->Freeze(4.0f);
        EXPECT_FALSE(boss->frozen);
        EXPECT_FALSE(Invoking(names::kUnfreezeMethodName));
        EXPECT_TRUE(Playing(clip));
    }
}

TEST_F(BossControllerTest, ThePauseHoldsEveryClipAndTheUpdateAndResumesAtTheLastStatesSpeed)
{
    StartBoss();
    TavixEngine::Animation* animation = BossAnimation();
    const int32_t count = animation->GetStateCount();
    ASSERT_EQ(count, 6);
    // Each state its own speed, the last one 0.7.
    for (int32_t i = 0; i < count; ++i)
        animation->GetStateAtIndex(i)->set_speed(0.3f + 0.1f * static_cast<float>(i) - (i == count - 1 ? 0.1f : 0));
    ASSERT_FLOAT_EQ(animation->GetStateAtIndex(count - 1)->get_speed(), 0.7f);
    boss->EnableRemarks();
    RunFrame();
    const float timer = boss->remarkTimer;
    boss->PauseAnimations();
    EXPECT_TRUE(boss->IsPaused());
    for (int32_t i = 0; i < count; ++i)
        EXPECT_FLOAT_EQ(animation->GetStateAtIndex(i)->get_speed(), 0.0f) << i;
    EXPECT_FLOAT_EQ(boss->savedAnimationSpeed, 0.7f);
    const float idleTime = animation->get_Item(S(names::kAnimIdle))->get_time();
    RunFrames(5);
    EXPECT_FLOAT_EQ(boss->remarkTimer, timer) << "the update does nothing while paused";
    EXPECT_FLOAT_EQ(animation->get_Item(S(names::kAnimIdle))->get_time(), idleTime);
    boss->ResumeAnimations();
    EXPECT_FALSE(boss->IsPaused());
    for (int32_t i = 0; i < count; ++i)
        EXPECT_FLOAT_EQ(animation->GetStateAtIndex(i)->get_speed(), 0.7f) << i;
    RunFrames(4);
    EXPECT_NEAR(boss->remarkTimer, timer - 4.0f / 32, 1e-4f);
}

TEST_F(BossControllerTest, AStunNeedsAStunnablePhaseAndEndsWithTheTwoTimers)
{
    StartBoss();
    // The set piece cannot be stunned.
    boss->Stun(2.0f);
    EXPECT_FALSE(boss->IsStunned());
    EXPECT_FALSE(Invoking(names::kTimerStunEnd));
    EXPECT_FALSE(Invoking(names::kTimerStunEndSoon));

    game::BossAttackPhase* attack = boss->GetAttackPhase();
    attack->stunnable = true;
    boss->GetSequencer()->currentPhase = attack;
    for (TavixEngine::GameObject* effect : stunEffects)
        RendererOf(effect)->set_enabled(true);
    boss->SetTint(kHurt);
    const double start = TavixEngine::Time::get_time();
    boss->Stun(2.0f);
    EXPECT_TRUE(boss->IsStunned());
    EXPECT_TRUE(Playing(names::kAnimStunned));
    EXPECT_EQ(boss->GetCurrentState(), game::BossStunnedState::Instance());
    EXPECT_TRUE(Invoking(names::kTimerStunEnd));
    EXPECT_TRUE(Invoking(names::kTimerStunEndSoon));

    // While stunned a second stun starts nothing.
    boss->CancelInvoke(S(names::kTimerStunEnd));
    boss->CancelInvoke(S(names::kTimerStunEndSoon));
    boss->Stun(2.0f);
    EXPECT_FALSE(Invoking(names::kTimerStunEnd));
    EXPECT_FALSE(Invoking(names::kTimerStunEndSoon));

    // Again from the start: the second timer 0.2 s before the first (which is the recovery).
    boss->stunned = false;
    boss->Stun(2.0f);
    while (TavixEngine::Time::get_time() - start < 1.75)
        RunFrame();
    EXPECT_TRUE(SameColour(SpriteNamed("BossBody")->CurrentColor(), kHurt));
    while (TavixEngine::Time::get_time() - start < 1.85)
        RunFrame();
    EXPECT_TRUE(SameColour(SpriteNamed("BossBody")->CurrentColor(), kWhite));
    EXPECT_TRUE(boss->IsStunned());
    while (TavixEngine::Time::get_time() - start < 2.05)
        RunFrame();
    EXPECT_FALSE(boss->IsStunned());
    for (TavixEngine::GameObject* effect : stunEffects)
        EXPECT_FALSE(RendererOf(effect)->get_enabled());
}

TEST_F(BossControllerTest, AKnockDownStopsTheSecondBodyAndWaitsForTheRecovery)
{
    StartBoss();
    follower->set_enabled(true);
    secondAnimation->PlayNamed(S(names::kAnimSecondRun));
    boss->ChangeState(game::BossStunnedState::Instance());
    BossAnimation()->PlayNamed(S(names::kAnimIdle));
    boss->KnockDown();
    EXPECT_TRUE(boss->IsStunned());
    EXPECT_FALSE(secondAnimation->IsPlaying(S(names::kAnimSecondRun)));
    EXPECT_FALSE(Playing(names::kAnimStunned)) << "already in the stunned state: no new clip";
    EXPECT_EQ(boss->GetCurrentState(), game::BossIdleState::Instance());
    EXPECT_FALSE(follower->get_enabled());
    EXPECT_TRUE(Invoking(names::kTimerKnockDownEnd));

    // From another state the stunned clip plays.
    boss->KnockDown();
    EXPECT_TRUE(Playing(names::kAnimStunned));

    boss->stunned = false;
    follower->set_enabled(true);
    secondAnimation->PlayNamed(S(names::kAnimSecondRun));
    boss->SetStunnedAndStop();
    EXPECT_TRUE(boss->IsStunned());
    EXPECT_FALSE(follower->get_enabled());
    EXPECT_FALSE(secondAnimation->IsPlaying(S(names::kAnimSecondRun)));
}

// [The boss's hit receiver] On the same scene: the combo pop-up, the hit sounds, the tutorial on the flow object and
// a fight segment in play; the hits are projectiles tagged as such with their own depth and hit values.
class BossHitTest : public BossControllerTest
{
protected:
    void SetUp() override
    {
        BossControllerTest::SetUp();
        RegisterTag(kFirstUserTag + 4, names::kProjectileTag);
    }

    void StartReceiver(float defence, bool tutorialDone = true)
    {
        for (const char* sound : {names::kSoundHitA, names::kSoundHitB, names::kSoundHitPower})
            Store(std::string(names::SoundPathPrefix) + sound, Wrap<TavixEngine::AudioClip>(NewClip(sound, 441)));
        StartBoss();
        Prefs()->SetValue(S(names::kPrefTutorialDone), ravlex::BoxValue(tutorialDone));
        AddScriptOf<game::FightTutorial>(ObjectOf(flowManager));
        popupObject = Root(names::kComboDisplayObjectName);
        TransformOf(popupObject)->SetPosition({240, 250, -5});
        popupAnimation = AddAnimation(popupObject, {MakeClip(names::ComboShowAnimation, 0.25f),
                                                    MakeClip(names::ComboHideAnimation, 0.5f)});
        AddScriptOf<game::DigitDisplay>(ScriptObject(names::ComboDigitsObjectName, popupObject));
        popup = AddScriptOf<game::ComboPopup>(popupObject);
        effectPrefab = Root("HitEffect");
        receiver->hitEffectPrefab = effectPrefab;
        boss->defenceFactor = defence;
        game::AnalyticsEvents* analytics = flowManager->analytics;
        analytics->fightTracker = ravlex::New<game::FightTracker>();
        analytics->fightTracker->analytics = analytics;
        segment = analytics->AddFightItem();
        flowManager->multiplier = 3;
        receiver->set_enabled(true);
        RunFrame();
    }
    // A hit object: tagged a projectile (unless told otherwise), with its box, its depth key fixed and its values.
    TavixEngine::Collider* Hit(const std::string& name, float key, float value = 10, int32_t count = 3,
                               const char* tag = names::kProjectileTag)
    {
        TavixEngine::GameObject* object = Root(name.c_str());
        TransformOf(object)->set_tag(S(tag));
        TransformOf(object)->SetPosition({250, 120, 0});
        // No sorter here to register with: the key is set as a fixed key would be.
        auto* item = Asleep<game::DepthSortItem>(object);
        item->fixedKey = true;
        item->keyValue = key;
        auto* carrier = AddScriptOf<game::SpawnValueCarrier>(object);
        carrier->SetFloatValue(value);
        carrier->SetIntValue(count);
        return game::AsClass<TavixEngine::Collider>(
            Wrap<TavixEngine::Object>(AddComponent(static_cast<::GameObject*>(object->m_CachedPtr), ClassIDs::BoxCollider)));
    }
    float BossKey() { return depth->GetSortKey(); }
    int32_t Balance() { return flowManager->fightStats->balance; }
    // The hit sounds played so far, by clip, under the player (the sound's anchor).
    int32_t Sounds(const char* clip)
    {
        int32_t found = 0;
        TavixEngine::Transform* player = TransformOf(ObjectOf(fighter));
        const std::string name = std::string(names::SoundObjectPrefix) + clip;
        for (int32_t i = 0; i < player->get_childCount(); ++i)
            found += U8(game::AsClass<TavixEngine::Transform>(player->GetChild(i))->GetGameObject()->get_name()) == name;
        return found;
    }
    // The random draws of one hit from the seed: the pickup spawner's chance when the hit may drop one (an even
    // combo, nothing removed), an effect's two places when it removes the hit, then the sound's.
    struct Draws {
        float chance = 1;
        float r1 = 0, r2 = 0;
        const char* sound = nullptr;
    };
    static Draws DrawsOf(int32_t seed, bool effect, bool pickupChance = false)
    {
        TavixEngine::Random::set_seed(seed);
        Draws d;
        if (pickupChance)
            d.chance = TavixEngine::Random::get_value();
        if (effect) {
            d.r1 = TavixEngine::Random::get_value();
            d.r2 = TavixEngine::Random::get_value();
        }
        d.sound = TavixEngine::Random::RandomRangeInt(0, 2) == 0 ? names::kSoundHitA : names::kSoundHitB;
        TavixEngine::Random::set_seed(seed);
        return d;
    }
    game::AbilityManager* Launcher() { return receiver->powerLauncher; }

    TavixEngine::GameObject* popupObject = nullptr;
    TavixEngine::Animation* popupAnimation = nullptr;
    game::ComboPopup* popup = nullptr;
    TavixEngine::GameObject* effectPrefab = nullptr;
    game::FightItemRecord* segment = nullptr;
};

TEST(BossHitRules, TheHeightWindowIsExclusiveAndWiderForLargeHits)
{
    struct Case {
        float offset;  // the boss's height less the reference
        bool large;
        bool counts;
    };
    const Case cases[] = {{-50, true, false}, {-49.5f, true, true}, {0, true, true}, {89.5f, true, true},
                          {90, true, false}, {-25, false, false}, {-24.5f, false, true}, {39.5f, false, true},
                          {40, false, false}, {60, false, false}, {-30, true, true}, {-30, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + (c.large ? " large" : " small"));
        EXPECT_EQ(game::InBossHitWindow(137 + c.offset, 137, c.large), c.counts);
    }
}

TEST(BossHitRules, TheCounterFollowsTheNameAndTheActivePower)
{
    const std::string returner = std::string("Runner") + names::kHitNameA;
    const std::string large = std::string(names::kHitNameB) + "Rock";
    struct Case {
        std::string name;
        int32_t kind;
        bool seenBefore;
        int32_t counter;
        bool seenAfter;
    };
    const Case cases[] = {
        {returner, -1, false, 1, false},         {returner, 1, false, 1, false},
        {large, 2, false, 2, false},             {names::kHitNameStun, 1, false, 3, true},
        {names::kHitNameStun, 1, true, 0, true}, {names::kHitNameStun, 2, false, 4, false},
        {names::kHitNameStun, 2, true, 4, true}, {names::kHitNameStun, 0, false, 0, false},
        {names::kHitNameStun, -1, false, 0, false}, {names::kHitNameExempt, 1, false, 0, false},
        {"Anything", 2, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " kind " + std::to_string(c.kind) + (c.seenBefore ? " seen" : ""));
        bool seen = c.seenBefore;
        EXPECT_EQ(game::BossHitCounter(c.name, c.kind, seen), c.counter);
        EXPECT_EQ(seen, c.seenAfter);
    }
}

TEST_F(BossHitTest, TheStartFindsTheFightsPartsHidesThePopupAndTakesTheDefence)
{
    StartReceiver(2.0f);
    EXPECT_EQ(receiver->gameFlow, flowManager);
    EXPECT_EQ(receiver->fightController, boss);
    EXPECT_EQ(receiver->soundPlayer, game::GameServices::Instance()->GetSoundPlayer());
    EXPECT_EQ(receiver->GetReactionSpawner(), pickups);
    EXPECT_NE(receiver->powerLauncher, nullptr);
    EXPECT_NE(receiver->tutorial, nullptr);
    EXPECT_EQ(receiver->playerDepth, playerDepth);
    EXPECT_EQ(receiver->comboDisplay, popup);
    EXPECT_EQ(receiver->prefs, Prefs());
    EXPECT_FALSE(popupObject->get_activeSelf());
    EXPECT_FLOAT_EQ(receiver->defenceFactor, 2.0f);
    EXPECT_TRUE(receiver->GetHitsEnabled());
    receiver->SetHitsEnabled(false);
    EXPECT_FALSE(receiver->GetHitsEnabled());
}

TEST_F(BossHitTest, AReturnedUnitIsScoredPaidRemovedWithItsEffectAndDamagesThroughTheDefence)
{
    StartReceiver(2.0f);
    const float before = boss->GetEnergy();
    const int64_t score = flowManager->GetScore();
    const int32_t balance = Balance();
    TavixEngine::Collider* unit = Hit(std::string("RunnerWalker") + names::kHitNameA, BossKey() - 10, 10, 3);
    TavixEngine::GameObject* unitObject = ObjectOf(unit);
    const Draws draws = DrawsOf(11, true);
    receiver->OnTriggerEnter(unit);
    EXPECT_FLOAT_EQ(boss->GetEnergy(), before - 10 / 2.0f);
    EXPECT_EQ(flowManager->GetScore(), score + 100 * 3);
    EXPECT_EQ(Balance(), balance + 3);
    EXPECT_FLOAT_EQ(segment->damageTotal, 5);
    EXPECT_EQ(segment->number3, 0) << "a returned unit is no hit of the player's own";
    EXPECT_EQ(receiver->GetComboCount(), 0) << "what is removed does not count towards the combo";
    EXPECT_FALSE(popupObject->get_activeSelf());
    EXPECT_TRUE(boss->IsInvoking(S(names::kRestoreTintMethodName))) << "the boss flashes";
    EXPECT_EQ(Sounds(draws.sound), 1);
    EXPECT_EQ(Sounds(draws.sound == names::kSoundHitA ? names::kSoundHitB : names::kSoundHitA), 0);
    // The effect beside the boss, before it by 150.
    TavixEngine::GameObject* effect = Find("HitEffect(Clone)");
    ASSERT_TRUE(TavixEngine::Alive(effect));
    roots.push_back(effect);
    const TavixEngine::Vector3 at = TransformOf(effect)->GetPosition();
    EXPECT_FLOAT_EQ(at.x, kBossAt.x + 50 * draws.r1);
    EXPECT_FLOAT_EQ(at.y, kBossAt.y + 50 * draws.r2);
    EXPECT_FLOAT_EQ(at.z, kBossAt.z - 150);
    RunFrame();
    EXPECT_FALSE(TavixEngine::Alive(unitObject)) << "a unit of no pool is destroyed by its despawn";
}

TEST_F(BossHitTest, ThePlayersStrikeIsMeasuredFromThePlayerAndGrowsTheCombo)
{
    StartReceiver(1.0f);
    // The strike's own key is in the window; the player's is 30 over the boss's: out of a small hit's reach.
    TransformOf(ObjectOf(fighter))->SetPosition({120, BossKey() + 30 - playerDepth->keyValue, 0});
    TavixEngine::Collider* strike = Hit(names::kHitNameExempt, BossKey(), 4, 0);
    const float before = boss->GetEnergy();
    receiver->OnTriggerEnter(strike);
    EXPECT_FLOAT_EQ(boss->GetEnergy(), before);
    EXPECT_EQ(receiver->GetComboCount(), 0);
    // 20 over: inside.
    TransformOf(ObjectOf(fighter))->SetPosition({120, BossKey() + 20 - playerDepth->keyValue, 0});
    // A first combo hit may drop a pickup: the first seed from 5 whose chance drops none (at least 0.75), so the
    // sound's draw follows the chance's alone.
    int32_t seed = 5;
    while (DrawsOf(seed, false, true).chance < 0.75f)
        ++seed;
    const Draws draws = DrawsOf(seed, false, true);
    receiver->OnTriggerEnter(strike);
    EXPECT_FLOAT_EQ(boss->GetEnergy(), before - 4);
    EXPECT_EQ(receiver->GetComboCount(), 1);
    EXPECT_TRUE(popupObject->get_activeSelf());
    EXPECT_TRUE(popupAnimation->IsPlaying(S(names::ComboShowAnimation)));
    EXPECT_EQ(segment->number3, 1);
    EXPECT_FLOAT_EQ(segment->damageTotal, 4);
    EXPECT_EQ(Sounds(draws.sound), 1);
    EXPECT_EQ(Sounds(draws.sound == names::kSoundHitA ? names::kSoundHitB : names::kSoundHitA), 0);
    EXPECT_TRUE(TavixEngine::Alive(ObjectOf(strike))) << "the strike stays";
    // Switched off, the strike by its exact name does nothing.
    receiver->SetHitsEnabled(false);
    receiver->OnTriggerEnter(strike);
    EXPECT_EQ(receiver->GetComboCount(), 1);
    receiver->SetHitsEnabled(true);
    receiver->OnTriggerEnter(strike);
    EXPECT_EQ(receiver->GetComboCount(), 2);
    EXPECT_EQ(flowManager->GetScore(), 2 * 100 * 3);
}

TEST_F(BossHitTest, OtherNamesAndOtherTagsDoNothing)
{
    StartReceiver(1.0f);
    const float before = boss->GetEnergy();
    const std::string returner = std::string("Walker") + names::kHitNameA;
    for (TavixEngine::Collider* other :
         {Hit("ThrownRock", BossKey()), Hit(names::kHitNameExempt + std::string("Copy"), BossKey()),
          Hit(returner, BossKey(), 10, 3, names::kUnitTag), Hit(names::kHitNameExempt, BossKey(), 10, 3, names::kUnitTag)}) {
        receiver->OnTriggerEnter(other);
        EXPECT_TRUE(TavixEngine::Alive(ObjectOf(other)));
    }
    EXPECT_FLOAT_EQ(boss->GetEnergy(), before);
    EXPECT_EQ(flowManager->GetScore(), 0);
    EXPECT_EQ(receiver->GetComboCount(), 0);
}

TEST_F(BossHitTest, TheComboReturnsToZeroASecondAfterItsLastHitAndThePopupHides)
{
    StartReceiver(1.0f);
    TavixEngine::Collider* strike = Hit(names::kHitNameExempt, BossKey(), 1, 0);
    for (int32_t hit = 1; hit <= 4; ++hit) {
        TransformOf(ObjectOf(fighter))->SetPosition({120, BossKey() - playerDepth->keyValue, 0});
        receiver->OnTriggerEnter(strike);
        EXPECT_EQ(receiver->GetComboCount(), hit);
        RunFrames(8);
    }
    // The last hit 8 frames ago; 1 s is 32 frames of 1/32 s, and more than a second must pass.
    RunFrames(24);
    EXPECT_EQ(receiver->GetComboCount(), 4);
    EXPECT_TRUE(popupObject->get_activeSelf());
    RunFrame();
    EXPECT_EQ(receiver->GetComboCount(), 0);
    EXPECT_TRUE(popupAnimation->IsPlaying(S(names::ComboHideAnimation)));
    RunFrames(34);
    EXPECT_FALSE(popupObject->get_activeSelf());
    // A new combo shows it from 1 again.
    TransformOf(ObjectOf(fighter))->SetPosition({120, BossKey() - playerDepth->keyValue, 0});
    receiver->OnTriggerEnter(strike);
    EXPECT_EQ(receiver->GetComboCount(), 1);
    EXPECT_TRUE(popupObject->get_activeSelf());
}

TEST_F(BossHitTest, TheStrikePowerStunsTheBossForItsStrengthAndPowerHitsReArmOnTheirContactEnd)
{
    StartReceiver(1.0f);
    auto* attackPhase = boss->GetSequencer()->GetAttackPhase();
    attackPhase->stunnable = true;
    boss->GetSequencer()->currentPhase = attackPhase;
    TransformOf(ObjectOf(fighter))->SetPosition({120, BossKey() - playerDepth->keyValue, 0});
    TavixEngine::Collider* box = Hit(names::kHitNameStun, BossKey() + 500, 0, 0);
    // Without a power in use the box hurts and stuns nothing.
    receiver->OnTriggerEnter(box);
    EXPECT_FALSE(boss->IsStunned());
    // The manager's own strike and timed powers (their parts found at the fight's start), made active as a use
    // makes them: the manager ticks the active one every frame.
    auto* strike = dynamic_cast<game::StrikeAbility*>(Launcher()->abilities->get_Item(2));
    ASSERT_NE(strike, nullptr);
    ASSERT_EQ(strike->kindId, 2);
    strike->strength = 2.5f;
    Launcher()->active = strike;
    receiver->OnTriggerEnter(box);
    EXPECT_TRUE(boss->IsStunned());
    EXPECT_TRUE(Invoking(names::kTimerStunEnd));
    // The stun ends after the strength's 2.5 s: 80 frames.
    RunFrames(79);
    EXPECT_TRUE(Invoking(names::kTimerStunEnd));
    RunFrames(2);
    EXPECT_FALSE(Invoking(names::kTimerStunEnd));

    // A kind-1 power's first hit marks the use; its contact's end re-arms it.
    TransformOf(ObjectOf(fighter))->SetPosition({120, BossKey() - playerDepth->keyValue, 0});
    auto* timed = dynamic_cast<game::TimedAbility*>(Launcher()->abilities->get_Item(1));
    ASSERT_NE(timed, nullptr);
    ASSERT_EQ(timed->kindId, 1);
    Launcher()->active = timed;
    receiver->OnTriggerEnter(box);
    EXPECT_TRUE(receiver->kindOneHitSeen);
    receiver->OnTriggerExit(Hit("Bystander", 0));
    EXPECT_TRUE(receiver->kindOneHitSeen) << "only a power's contact end re-arms";
    receiver->OnTriggerExit(nullptr);  // a released shape's end names no collider
    EXPECT_TRUE(receiver->kindOneHitSeen);
    receiver->OnTriggerExit(box);
    EXPECT_FALSE(receiver->kindOneHitSeen);
    receiver->OnTriggerEnter(box);
    EXPECT_TRUE(receiver->kindOneHitSeen);
    receiver->ResetKindOneHit();
    EXPECT_FALSE(receiver->kindOneHitSeen);
}

TEST_F(BossHitTest, AHitWithoutItsValuesOrDepthRaisesTheNullReferenceWhereItIsRead)
{
    StartReceiver(1.0f);
    const std::string returner = std::string("Walker") + names::kHitNameA;
    // No depth item: the window cannot be measured, nothing is counted.
    TavixEngine::GameObject* bare = Root(returner.c_str());
    TransformOf(bare)->set_tag(S(names::kProjectileTag));
    auto* box = game::AsClass<TavixEngine::Collider>(
        Wrap<TavixEngine::Object>(AddComponent(static_cast<::GameObject*>(bare->m_CachedPtr), ClassIDs::BoxCollider)));
    EXPECT_EQ(RaisedBy([&] { receiver->OnTriggerEnter(box); }), "System.NullReferenceException");
    EXPECT_EQ(flowManager->GetScore(), 0);
    // A depth but no values: the damage cannot be read.
    auto* item = Asleep<game::DepthSortItem>(bare);
    item->fixedKey = true;
    item->keyValue = BossKey();
    const float before = boss->GetEnergy();
    EXPECT_EQ(RaisedBy([&] { receiver->OnTriggerEnter(box); }), "System.NullReferenceException");
    EXPECT_FLOAT_EQ(boss->GetEnergy(), before);
}

} // namespace
